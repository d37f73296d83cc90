#include "QtPlatform.h"

#include <QtGlobal>

QtPlatformChoice ChooseQtPlatform(const QByteArray &waylandDisplay, const QByteArray &display,
                                  const QByteArray &forcedPlatform)
{
    QtPlatformChoice choice;
    if (waylandDisplay.isEmpty() || !forcedPlatform.isEmpty())
        return choice;
    if (display.isEmpty()) {
        choice.notice = "Zorvek: this Wayland session has no XWayland (DISPLAY is not set), so the program runs "
                        "on Wayland: the launcher's outline, window placement and the boss key may not work as "
                        "they do on X11.\n";
        return choice;
    }
    choice.platform = QByteArrayLiteral("xcb");
    return choice;
}

QtPlatformChoice ChooseQtPlatform()
{
    return ChooseQtPlatform(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
}
