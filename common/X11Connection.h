#pragma once

#include <QGuiApplication>
#include <QList>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

// A reply of xcb's, freed with it.
struct XcbFree
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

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

// Tells the window manager that `window`, taken from the root, is not its client (ICCCM's withdrawal: a
// synthetic UnmapNotify on the root). Framed before it was taken, the window would stay its client as long
// as it lives, listed on the taskbar wherever it is: KWin lets go only when told so (or when its frame
// hears of an unmap, which a window not yet mapped in it never makes). Nothing to a window it never had.
inline void TellWithdrawn(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_unmap_notify_event_t event {};
    event.response_type = XCB_UNMAP_NOTIFY;
    event.event = root;
    event.window = window;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

// Our client's events of the window, with `events` added or taken away: the rest is Qt's.
inline void ChangeEventMask(xcb_connection_t *x, xcb_window_t window, uint32_t events, bool add)
{
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
    if (!attributes)
        return; // gone
    const uint32_t values[] = {add ? attributes->your_event_mask | events : attributes->your_event_mask & ~events};
    xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, values);
    xcb_flush(x);
}

// The window's _NET_WM_STATE atoms, and all of them written back: a change of one state keeps the others.
inline QList<xcb_atom_t> WindowStates(xcb_connection_t *connection, xcb_window_t window)
{
    QList<xcb_atom_t> states;
    const xcb_atom_t property = InternAtom(connection, "_NET_WM_STATE");
    auto *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        states = QList<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

inline void SetWindowStates(xcb_connection_t *connection, xcb_window_t window, const QList<xcb_atom_t> &states)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, InternAtom(connection, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.constData());
    xcb_flush(connection);
}
