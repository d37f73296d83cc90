#pragma once

#include <QGuiApplication>
#include <xcb/xcb.h>

// Qt's own X connection, or null where the program does not run on X11 (Wayland, offscreen, Windows).
inline xcb_connection_t *QtXcbConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
