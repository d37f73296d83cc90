#include "WindowHints.h"
#include "X11Connection.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

void SkipTaskbar(QWindow *window)
{
    xcb_connection_t *connection = QtXcbConnection();
    if (!window || !connection)
        return;
    // Written onto the unmapped window; Qt keeps states it does not manage when it maps the window, and
    // the window manager reads them then. Added to what is there, never twice: the window is shown often.
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t property = InternAtom(connection, "_NET_WM_STATE");
    QList<xcb_atom_t> states;
    auto *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        states = QList<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = InternAtom(connection, name);
        if (!states.contains(state))
            states.append(state);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.constData());
    xcb_flush(connection);
}

bool CompositorRunning()
{
    xcb_connection_t *connection = QtXcbConnection();
    if (!connection)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const xcb_atom_t selection = InternAtom(connection, "_NET_WM_CM_S0");
    auto *reply = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool running = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return running;
}
