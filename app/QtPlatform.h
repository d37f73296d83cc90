#pragma once

#include <QByteArray>

// The window system the program asks Qt for. The pages (the browser's X windows inside ours), shaped
// windows, window placement and the key grab need X11, so in a Wayland session the program runs through
// XWayland, also where QT_QPA_PLATFORM names Wayland (said in `notice`); another platform the user names
// stays. Without XWayland (no DISPLAY) Qt picks, and `notice` says that no page can be shown.
struct QtPlatformChoice
{
    QByteArray platform; // empty: Qt's own choice
    const char *notice = nullptr;
};

QtPlatformChoice ChooseQtPlatform(const QByteArray &waylandDisplay, const QByteArray &display,
                                  const QByteArray &forcedPlatform);

// The same for the running process's environment.
QtPlatformChoice ChooseQtPlatform();
