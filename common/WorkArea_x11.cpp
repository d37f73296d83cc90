/*
 * Reads the panels' struts and the desktop's work area from window properties over Qt's own X
 * connection. DesktopStruts goes through one cache, made on the first call with a connection and
 * owned by the application. The cache listens for property changes on the root window and merely
 * marks its list stale, so the next request does the reading. DesktopWorkArea asks the server anew
 * on each call. Without an X connection both return empty results.
 */
#include "WorkArea.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

// A missing property, another type or a failed request gives an empty list, so callers test the
// size before indexing. The count is in 32-bit units while the reply's length is in bytes: 48
// bytes make 12 values.
std::vector<uint32_t> Cardinals(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                uint32_t count)
{
    std::vector<uint32_t> values;
    if (property == XCB_ATOM_NONE)
        return values;
    auto *reply = xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, count),
                                         nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

QList<PanelStrut> ReadStruts(xcb_connection_t *connection, xcb_window_t root)
{
    QList<PanelStrut> struts;
    const xcb_atom_t partial = InternAtom(connection, "_NET_WM_STRUT_PARTIAL", true);
    const xcb_atom_t whole = InternAtom(connection, "_NET_WM_STRUT", true);
    // The window manager lists the windows it manages, panels among them.
    const std::vector<uint32_t> clients
        = Cardinals(connection, root, InternAtom(connection, "_NET_CLIENT_LIST", true), XCB_ATOM_WINDOW, 4096);
    for (const uint32_t client : clients) {
        std::vector<uint32_t> s = Cardinals(connection, client, partial, XCB_ATOM_CARDINAL, 12);
        if (s.size() < 12) {
            // The older form reserves the whole length of its edge.
            const std::vector<uint32_t> old = Cardinals(connection, client, whole, XCB_ATOM_CARDINAL, 4);
            if (old.size() < 4)
                continue;
            // The depths keep their order of left, right, top, bottom, each paired with an
            // open-ended span that WorkAreaWithin later cuts to the desktop: 1919 on one 1920
            // wide.
            s = {old[0], old[1], old[2], old[3], 0, 0x7fffffff, 0, 0x7fffffff, 0, 0x7fffffff, 0, 0x7fffffff};
        }
        const auto add = [&struts](PanelStrut::Edge edge, uint32_t depth, uint32_t start, uint32_t end) {
            // Depth 0 means no strip on that edge. The limits also keep the casts to int from
            // turning negative: a span end of 0xffffffff becomes 0x7fffffff.
            if (depth > 0 && depth < 0x10000)
                struts.append(
                    {edge, int(depth), int(qMin<uint32_t>(start, 0x7fffffff)), int(qMin<uint32_t>(end, 0x7fffffff))});
        };
        add(PanelStrut::Left, s[0], s[4], s[5]);
        add(PanelStrut::Right, s[1], s[6], s[7]);
        add(PanelStrut::Top, s[2], s[8], s[9]);
        add(PanelStrut::Bottom, s[3], s[10], s[11]);
    }
    return struts;
}

// The struts as last read, read again once the window manager changes its client list (a panel comes or
// goes) or its work area (a panel changes its strut): a window being resized asks at every step.
class StrutCache : public QObject, public QAbstractNativeEventFilter
{
public:
    // Both atoms are created if missing, so they match even when a window manager first sets these
    // properties later.
    StrutCache(xcb_connection_t *connection, QObject *parent)
        : QObject(parent)
        , m_connection(connection)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
        , m_clientList(InternAtom(connection, "_NET_CLIENT_LIST"))
        , m_workArea(InternAtom(connection, "_NET_WORKAREA"))
    {
        // Keeps every event Qt asked for on the root window.
        auto *attributes
            = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_root), nullptr);
        // Setting a mask replaces this client's previous one, so the new bit is merged with those
        // already selected.
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~StrutCache() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    QList<PanelStrut> struts()
    {
        if (!m_valid) {
            m_struts = ReadStruts(m_connection, m_root);
            m_valid = true;
        }
        return m_struts;
    }

    // Returns false throughout, so Qt still handles each event itself.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks an event sent by another client; without it 0x9c and 0x1c are both a
        // property change.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
            // Marking without reading lets a burst of changes cost one read.
            if (change->window == m_root && (change->atom == m_clientList || change->atom == m_workArea))
                m_valid = false;
        }
        return false;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_clientList;
    xcb_atom_t m_workArea;
    QList<PanelStrut> m_struts;
    bool m_valid = false;
};

} // namespace

QList<PanelStrut> DesktopStruts()
{
    xcb_connection_t *connection = QtXcbConnection();
    if (!connection)
        return {};
    // Becomes null when the application deletes the cache, so no dangling pointer is used.
    static QPointer<StrutCache> cache;
    if (!cache)
        cache = new StrutCache(connection, QCoreApplication::instance());
    return cache->struts();
}

QRect DesktopWorkArea()
{
    xcb_connection_t *connection = QtXcbConnection();
    if (!connection)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The property holds x, y, width and height per virtual desktop; four values are the first
    // one's.
    const std::vector<uint32_t> area
        = Cardinals(connection, root, InternAtom(connection, "_NET_WORKAREA", true), XCB_ATOM_CARDINAL, 4);
    if (area.size() < 4)
        return {};
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

bool WindowManagerMaximises()
{
    return QtXcbConnection() || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
