/*
 * Follows the X11 tray through the owner of its selection. The constructor looks up the atoms,
 * selects structure events on the root window and the current owner, and then installs the object
 * as a native event filter. The filter only picks out the events that can mean a new or lost
 * owner; each queues a check, which asks for the owner anew and hands the result to setAvailable.
 */
#include "TrayWatch.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// The tray is the owner of the selection _NET_SYSTEM_TRAY_S<screen>. A new owner announces itself with a
// MANAGER client message on the root window; an owner that goes is destroyed. Either way the owner is
// asked again.
class X11TrayWatch : public TrayWatch, public QAbstractNativeEventFilter
{
public:
    X11TrayWatch(xcb_connection_t *connection, QObject *parent)
        : TrayWatch(parent)
        , m_connection(connection)
    {
        // The first screen, to match the "_S0" in the selection's name.
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        m_root = screen->root;
        m_manager = atom("MANAGER");
        m_selection = atom("_NET_SYSTEM_TRAY_S0");
        // Selected before the owner is asked, so that a tray starting in between still has its
        // MANAGER message delivered here.
        addStructureEvents(m_root);
        setAvailable(watchOwner());
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11TrayWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks events sent by another client, as MANAGER messages are; with it left
        // in, they would match no case.
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
            // Owners of other manager selections send the same message type; the second data word
            // says which selection was taken.
            if (client->window == m_root && client->type == m_manager && client->data.data32[1] == m_selection)
                scheduleCheck();
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == m_owner)
                scheduleCheck();
            break;
        default:
            break;
        }
        // False lets Qt go on handling the event.
        return false;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
        auto *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // Whether there is a tray; its window's structure events tell when it goes.
    bool watchOwner()
    {
        auto *reply
            = xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
        m_owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        if (m_owner == XCB_WINDOW_NONE)
            return false;
        addStructureEvents(m_owner);
        // The mask change has no reply to wait for, so it could otherwise stay in the output
        // buffer.
        xcb_flush(m_connection);
        return true;
    }

    // Keeps every event Qt asked for on the window.
    void addStructureEvents(xcb_window_t window)
    {
        auto *attributes
            = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        if (!attributes)
            return;
        // Setting a mask replaces this client's earlier one on the window, so the bits are merged:
        // property changes (0x400000) with structure events (0x20000) give 0x420000.
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        std::free(attributes);
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    }

    // Queued, so that the filter returns before the check waits for the server; Qt drops the call
    // if the object is destroyed first.
    void scheduleCheck()
    {
        QMetaObject::invokeMethod(
            this, [this] { setAvailable(watchOwner()); }, Qt::QueuedConnection);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
};

} // namespace

TrayWatch *CreateX11TrayWatch(QObject *parent)
{
    xcb_connection_t *connection = QtXcbConnection();
    return connection ? new X11TrayWatch(connection, parent) : nullptr;
}
