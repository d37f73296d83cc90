#include "QtPlatform.h"

#include <QtGlobal>

QtPlatformChoice ChooseQtPlatform(const QByteArray &waylandDisplay, const QByteArray &display,
                                  const QByteArray &forcedPlatform)
{
    QtPlatformChoice choice;
    // Only Wayland is overruled: an X11 platform or the offscreen one named by the user stays.
    const bool forcedWayland = forcedPlatform.startsWith("wayland");
    if (!forcedPlatform.isEmpty() && !forcedWayland)
        return choice;
    if (waylandDisplay.isEmpty() && !forcedWayland)
        return choice;
    if (display.isEmpty()) {
        choice.notice = "Zorvek: this Wayland session has no XWayland (DISPLAY is not set), so the program runs "
                        "on Wayland, where no game page can be shown.\n";
        return choice;
    }
    choice.platform = QByteArrayLiteral("xcb");
    if (forcedWayland) {
        choice.notice = "Zorvek: QT_QPA_PLATFORM asks for Wayland, but the game pages are X windows: the program "
                        "runs through XWayland.\n";
    }
    return choice;
}

QtPlatformChoice ChooseQtPlatform()
{
    return ChooseQtPlatform(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
}
