#include "Mywinex.h"

#include "Exceptions.h"
#include "LaunchProfile.h"
#include "SettingsFile.h"
#include "WorkArea.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <memory>

static const LaunchProfile Profile;

void ShowAndRaise(QWidget *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void ActivateAndMaximize(QWidget *window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
    // Posted, so that the window is maximised after its creation handlers have run.
    QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
        if (w)
            w->showMaximized();
    });
}

void FitToWorkArea(QWidget *window)
{
    if (!window || window->isMinimized() || window->isFullScreen())
        return;
    // The window's own screen: fitted to another screen's work area, a window maximised on a second
    // monitor would be moved back and forth between the two by us and the window manager. Its own is the
    // one under it: Qt tells the window of a new screen only after the resize that took it there, and,
    // while the window manager takes a window into its frame, from the frame's passing place (0,0).
    const QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    if (window->isMaximized() && NoteMaximisedGeometry(screen, window->geometry()))
        return;
    const QRect area = WorkAreaOf(screen);
    if (!window->isMaximized()) {
        if (area.isEmpty() || area.contains(window->geometry()))
            return;
        QRect within(window->geometry().topLeft(), window->size().boundedTo(area.size()));
        within.moveLeft(qBound(area.left(), within.left(), area.right() - within.width() + 1));
        within.moveTop(qBound(area.top(), within.top(), area.bottom() - within.height() + 1));
        window->setGeometry(within);
        return;
    }
    if (window->geometry() == area)
        return;
    // QWidget::setGeometry drops the maximised state; the window stays maximised.
    const Qt::WindowStates state = window->windowState();
    window->setGeometry(area);
    window->setWindowState(state);
}

QScreen *ScreenWithPointer()
{
    // No screen is found when the pointer's position lies on none of them, such as in a gap
    // between monitors.
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void CentreOnWorkArea(QWidget *window, const QScreen *screen)
{
    if (!window || !screen)
        return;
    // The size is centred first and its corner then used as the position. An 800x600 window on a
    // 1920x1040 area at the origin has its centre put at (959, 519), so it moves to (560, 220).
    QRect frame(QPoint(), window->size());
    frame.moveCenter(WorkAreaOf(screen).center());
    window->move(frame.topLeft());
}

void MinimizeWindow(QWidget *window)
{
    if (window)
        window->showMinimized();
}

void ToggleMaximize(QWidget *window)
{
    if (!window)
        return;
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

bool LoadResourceImage(const QString &name, const QString &type, QImage &image)
{
    // Resource paths are case-sensitive, so the folder is listed and its names compared rather
    // than the path opened directly. The first match decides: if it cannot be opened, the search
    // ends with false.
    const QDir folder(QStringLiteral(":/") + type);
    const QStringList entries = folder.entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(folder.filePath(entry));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        image = QImage::fromData(file.readAll());
        return true;
    }
    return false;
}

void ShellOpen(const QString &target)
{
    if (target.isEmpty())
        return;
    QUrl url(target);
    // A plain path such as "/tmp/a.txt" is a valid URL without a scheme, so validity alone would
    // not tell it from an address.
    if (!url.isValid() || url.scheme().isEmpty())
        url = QUrl::fromLocalFile(target);
    QDesktopServices::openUrl(url);
}

bool IsWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

#ifdef Q_OS_WIN
static std::unique_ptr<QSettings> OpenKey(const QString &keyPath)
{
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + keyPath, QSettings::NativeFormat);
}
#endif

// "Software\A\B\C\" → <config>/A/B/C.conf, the leading "Software" dropped, as QSettings does for an
// organisation/application pair. On Windows the same key is the native registry's.
QString RegistryKeyFile(const QString &keyPath, const QString &configRoot)
{
    // Both kinds of slash separate parts, and empty parts are skipped, so a trailing backslash
    // changes nothing. "Software" is dropped only as the first part, in any case.
    QStringList parts
        = QString(keyPath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString root
        = configRoot.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : configRoot;
    // A path that is empty or just "Software\" leaves no part to name the file after, so it gets a
    // fixed name in the root.
    if (parts.isEmpty())
        return root + QStringLiteral("/settings.conf");
    const QString leaf = parts.takeLast();
    QString path = root;
    for (const QString &part : std::as_const(parts))
        path += QLatin1Char('/') + part;
    return path + QLatin1Char('/') + leaf + QStringLiteral(".conf");
}

QString ReadRegString(const QString &keyPath, const QString &valueName, const QString &configRoot)
{
#ifdef Q_OS_WIN
    Q_UNUSED(configRoot);
    const QVariant value = OpenKey(keyPath)->value(valueName);
#else
    // Reading never creates anything: a missing file is a missing key.
    const QVariant value = SettingsFile(RegistryKeyFile(keyPath, configRoot)).value(valueName);
#endif
    if (!value.isValid())
        return QString();
    // QSettings reads an unquoted INI value with commas as a string list, which is refused here;
    // strings it writes itself are quoted where needed and read back as strings.
    if (value.typeId() != QMetaType::QString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(valueName));
    const QString text = value.toString();
    // Text ends at the first NUL character, so "ab", NUL, "cd" reads as "ab".
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

void WriteRegString(const QString &keyPath, const QString &valueName, const QString &value, const QString &configRoot)
{
#ifdef Q_OS_WIN
    Q_UNUSED(configRoot);
    const auto settings = OpenKey(keyPath);
    settings->setValue(valueName, value);
    // setValue only changes the copy in memory; sync writes it out, so that status can report a
    // failure before this returns.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(valueName));
#else
    const QFileInfo file(RegistryKeyFile(keyPath, configRoot));
    // The folder is made and checked first, so that failing to create it raises a different
    // message from failing to store the value.
    if (!QDir().mkpath(file.absolutePath()) || !QFileInfo(file.absolutePath()).isDir())
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(keyPath));
    if (!SettingsFile(file.absoluteFilePath()).setValue(valueName, value))
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(valueName));
#endif
}

bool IsStartPageUrl(const QString &address)
{
    // The marker may stand anywhere in the address, but its case must match exactly.
    return address.contains(Profile.StartPageMarker, Qt::CaseSensitive);
}
