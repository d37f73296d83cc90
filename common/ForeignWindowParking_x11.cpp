#include "ForeignWindow.h"
#include "X11Connection.h"

#include <QList>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <sys/socket.h>
#include <thread>

namespace {

template<typename T> using Reply = XcbReply<T>;

} // namespace

class TForeignWindowParking::TThread
{
public:
    TThread(qint64 pid, const QByteArray &windowClass, xcb_window_t parent)
        : FPid(uint32_t(pid))
        , FClass(windowClass)
        , FParent(parent)
        , FX(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(FX))
            return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FX)).data->root;
        FPidAtom = InternAtom(FX, "_NET_WM_PID");
        FType = InternAtom(FX, "_NET_WM_WINDOW_TYPE");
        FNormal = InternAtom(FX, "_NET_WM_WINDOW_TYPE_NORMAL");
        FNotification = InternAtom(FX, "_NET_WM_WINDOW_TYPE_NOTIFICATION");
        // Each client has its own events of a window: these are this connection's alone.
        const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(FX, FRoot, XCB_CW_EVENT_MASK, events);
        xcb_flush(FX);
        FRunning = std::thread([this] { Run(); });
    }

    ~TThread()
    {
        if (FRunning.joinable()) {
            // Wakes the thread from its wait for the next event, which then sees the connection gone.
            shutdown(xcb_get_file_descriptor(FX), SHUT_RDWR);
            FRunning.join();
        }
        xcb_disconnect(FX);
    }

private:
    void Run()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(FX)) {
            Handle(event);
            std::free(event);
        }
    }

    void Handle(const xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            if (created->parent != FRoot)
                return;
            if (created->override_redirect) {
                Listen(created->window, XCB_EVENT_MASK_PROPERTY_CHANGE);
                FPendingNotes.insert(created->window);
                LookAtNote(created->window);
                return;
            }
            // Its class, process and type may come a moment after it: heard of from now on, and read now.
            Listen(created->window, XCB_EVENT_MASK_PROPERTY_CHANGE);
            FPending.insert(created->window);
            Look(created->window);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *changed = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (FPending.contains(changed->window)
                && (changed->atom == XCB_ATOM_WM_CLASS || changed->atom == FPidAtom || changed->atom == FType))
                Look(changed->window);
            else if (FPendingNotes.contains(changed->window) && (changed->atom == FPidAtom || changed->atom == FType))
                LookAtNote(changed->window);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            // A window manager that had its map request before it was parked frames it even so, late: back
            // it goes, and the window manager is told to let go.
            const auto *moved = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (FParked.contains(moved->window) && moved->event == moved->window && !Ours(moved->parent))
                Park(moved->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            FPending.remove(destroyed->window);
            FPendingNotes.remove(destroyed->window);
            FParked.remove(destroyed->window);
            break;
        }
        default:
            break;
        }
    }

    void Listen(xcb_window_t window, uint32_t events)
    {
        const uint32_t values[] = {events};
        xcb_change_window_attributes(FX, window, XCB_CW_EVENT_MASK, values);
    }

    void Look(xcb_window_t window)
    {
        if (!Wanted(window))
            return;
        FPending.remove(window);
        FParked.insert(window);
        // Where it goes from here on, and its end.
        Listen(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        Park(window);
    }

    // The browser's notes over its page (press Esc to leave full screen, save the password, ...) are
    // override-redirect windows no window manager hears of: parked as they are, never seen. Its menus
    // and tooltips (the page's <select>, title) are of other types and stay where it puts them.
    void LookAtNote(xcb_window_t window)
    {
        const auto pidCookie = xcb_get_property(FX, 0, window, FPidAtom, XCB_ATOM_CARDINAL, 0, 1);
        const auto typeCookie = xcb_get_property(FX, 0, window, FType, XCB_ATOM_ATOM, 0, 32);
        Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(FX, pidCookie, nullptr));
        Reply<xcb_get_property_reply_t> types(xcb_get_property_reply(FX, typeCookie, nullptr));
        if (!pid || !types) {
            FPendingNotes.remove(window); // gone already
            return;
        }
        const bool hasPid = pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4;
        if (hasPid && *static_cast<const uint32_t *>(xcb_get_property_value(pid.get())) != FPid) {
            FPendingNotes.remove(window);
            return;
        }
        if (types->format != 32 || !hasPid)
            return; // told apart once both are set
        FPendingNotes.remove(window);
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(types.get()));
        const int count = xcb_get_property_value_length(types.get()) / 4;
        if (std::find(atoms, atoms + count, FNotification) != atoms + count) {
            xcb_reparent_window(FX, window, FParent, 0, 0);
            xcb_flush(FX);
        }
    }

    // As it is, shown or not: in the hidden parent nothing of it is seen.
    void Park(xcb_window_t window)
    {
        xcb_reparent_window(FX, window, FParent, 0, 0);
        TellWithdrawn(FX, window);
    }

    // A window of the program's (the parent's connection): the parking, or a page's place.
    bool Ours(xcb_window_t window) const
    {
        const uint32_t mask = xcb_get_setup(FX)->resource_id_mask;
        return (window & ~mask) == (FParent & ~mask);
    }

    bool Wanted(xcb_window_t window) const
    {
        const auto classCookie = xcb_get_property(FX, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        const auto pidCookie = xcb_get_property(FX, 0, window, FPidAtom, XCB_ATOM_CARDINAL, 0, 1);
        const auto typeCookie = xcb_get_property(FX, 0, window, FType, XCB_ATOM_ATOM, 0, 32);
        Reply<xcb_get_property_reply_t> cls(xcb_get_property_reply(FX, classCookie, nullptr));
        Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(FX, pidCookie, nullptr));
        Reply<xcb_get_property_reply_t> types(xcb_get_property_reply(FX, typeCookie, nullptr));
        if (!cls || !pid || !types || pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4
            || types->format != 32)
            return false;
        // WM_CLASS is "instance\0class\0".
        const QList<QByteArray> parts = QByteArray(static_cast<const char *>(xcb_get_property_value(cls.get())),
                                                   xcb_get_property_value_length(cls.get()))
                                            .split('\0');
        if (parts.size() < 2 || parts.at(1) != FClass
            || *static_cast<const uint32_t *>(xcb_get_property_value(pid.get())) != FPid)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(types.get()));
        const int count = xcb_get_property_value_length(types.get()) / 4;
        return std::find(atoms, atoms + count, FNormal) != atoms + count;
    }

    const uint32_t FPid;
    const QByteArray FClass;
    const xcb_window_t FParent;
    xcb_connection_t *const FX;
    xcb_window_t FRoot = XCB_WINDOW_NONE;
    xcb_atom_t FPidAtom = XCB_ATOM_NONE;
    xcb_atom_t FType = XCB_ATOM_NONE;
    xcb_atom_t FNormal = XCB_ATOM_NONE;
    xcb_atom_t FNotification = XCB_ATOM_NONE;
    QSet<xcb_window_t> FPending; // made on the root, not yet told apart
    QSet<xcb_window_t> FParked; // the program's, parked here once
    QSet<xcb_window_t> FPendingNotes; // override-redirect ones made on the root, not yet told apart
    std::thread FRunning;
};

TForeignWindowParking::TForeignWindowParking(qint64 pid, const QByteArray &windowClass, quintptr parent)
{
    // Only where the program itself is on X: the same server as Qt's connection.
    if (QtXcbConnection() && parent)
        FThread = std::make_unique<TThread>(pid, windowClass, xcb_window_t(parent));
}

TForeignWindowParking::~TForeignWindowParking() = default;
