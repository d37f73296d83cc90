#include "ZorvekApplication.h"

#include "ErrorBox.h"
#include "QtTranslations.h"

#include <QIcon>
#include <QLocale>

ZorvekApplication::ZorvekApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Zorvek"));
    setApplicationVersion(QStringLiteral(ZORVEK_VERSION));
    setWindowIcon(QIcon(QStringLiteral(":/ICON/MAINICON")));
    // The launcher ends the application itself, after its confirmation; hiding it for the game window
    // must not.
    setQuitOnLastWindowClosed(false);
    InstallQtTranslations(this, QLocale::system());
}

bool ZorvekApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException(std::current_exception());
    }
    return false;
}
