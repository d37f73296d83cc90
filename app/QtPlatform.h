#pragma once

#include <QByteArray>

// The window system the program asks Qt for. Shaped windows, window placement and the key grab need X11,
// so in a Wayland session the program runs through XWayland unless the user names a platform
// (QT_QPA_PLATFORM). Without XWayland (no DISPLAY) Qt picks, and `notice` says what is lost.
struct QtPlatformChoice
{
    QByteArray platform; // empty: Qt's own choice
    const char *notice = nullptr;
};

QtPlatformChoice ChooseQtPlatform(const QByteArray &waylandDisplay, const QByteArray &display,
                                  const QByteArray &forcedPlatform);

// The same for the running process's environment.
QtPlatformChoice ChooseQtPlatform();
