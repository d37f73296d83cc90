#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// Qt's own X connection, or null where the program does not run on X11 (Wayland, offscreen, Windows).
inline xcb_connection_t *QtXcbConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atom of `name`, XCB_ATOM_NONE when there is none; with `onlyIfExists` none is created.
inline xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name, bool onlyIfExists = false)
{
    const auto cookie
        = xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
