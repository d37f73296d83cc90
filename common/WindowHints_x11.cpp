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
    QList<xcb_atom_t> states = WindowStates(connection, id);
    for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = InternAtom(connection, name);
        if (!states.contains(state))
            states.append(state);
    }
    SetWindowStates(connection, id, states);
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
