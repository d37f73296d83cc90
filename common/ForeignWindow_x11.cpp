#include "ForeignWindow.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <cstdlib>
#include <memory>

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

// WM_CLASS is "instance\0class\0".
bool HasClass(xcb_connection_t *x, xcb_window_t window, const QByteArray &windowClass)
{
    Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!property)
        return false;
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(property.get())),
                           xcb_get_property_value_length(property.get()));
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() >= 2 && parts.at(1) == windowClass;
}

// A text property's value, empty when it is not set.
QByteArray TextProperty(xcb_connection_t *x, xcb_window_t window, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

quint32 WindowPid(xcb_connection_t *x, xcb_window_t window)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, InternAtom(x, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

struct TWanted
{
    QByteArray Class;
    quint32 Pid;
    QByteArray Mark;
};

bool IsWanted(xcb_connection_t *x, xcb_window_t window, const TWanted &wanted)
{
    if (!HasClass(x, window, wanted.Class) || WindowPid(x, window) != wanted.Pid)
        return false;
    return TextProperty(x, window, InternAtom(x, "_NET_WM_NAME")).contains(wanted.Mark)
        || TextProperty(x, window, XCB_ATOM_WM_NAME).contains(wanted.Mark);
}

// Top-level windows sit under the root, or below it in a window manager's frame, however deep it nests
// them (openbox one level, KWin two).
xcb_window_t Search(xcb_connection_t *x, xcb_window_t under, const TWanted &wanted, int depth)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, under), nullptr));
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (IsWanted(x, children[i], wanted))
            return children[i];
        if (depth > 1) {
            if (const xcb_window_t found = Search(x, children[i], wanted, depth - 1))
                return found;
        }
    }
    return XCB_WINDOW_NONE;
}

} // namespace

namespace ForeignWindow {

quintptr Find(const QByteArray &windowClass, qint64 pid, const QByteArray &mark)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x || pid <= 0)
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    return Search(x, screen->root, {windowClass, quint32(pid), mark}, 4);
}

void Embed(quintptr window, quintptr parent, QSize size)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return;
    const auto id = xcb_window_t(window);
    // Withdrawn first: the window manager lets it go (and takes its frame away) instead of holding on to it.
    xcb_unmap_window(x, id);
    xcb_reparent_window(x, id, xcb_window_t(parent), 0, 0);
    Resize(window, size);
    xcb_map_window(x, id);
    xcb_flush(x);
}

bool Hold(quintptr window, quintptr parent, QSize size)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return true;
    const auto id = xcb_window_t(window);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, id), nullptr));
    if (!tree)
        return true; // gone
    if (tree->parent != xcb_window_t(parent)) {
        Embed(window, parent, size);
        return false;
    }
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr));
    bool held = true;
    if (geometry
        && (geometry->x != 0 || geometry->y != 0 || geometry->width != size.width()
            || geometry->height != size.height())) {
        Resize(window, size);
        held = false;
    }
    if (attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
        xcb_map_window(x, id);
        xcb_flush(x);
        held = false;
    }
    return held;
}

void Resize(quintptr window, QSize size)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x || size.isEmpty())
        return;
    const uint32_t values[] = {0, 0, uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(x, xcb_window_t(window),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(x);
}

void Focus(quintptr window)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return;
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    xcb_flush(x);
}

void SetHidden(quintptr window, bool hidden)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return;
    const auto id = xcb_window_t(window);
    const xcb_atom_t hiddenState = InternAtom(x, "_NET_WM_STATE_HIDDEN");
    QList<xcb_atom_t> states = WindowStates(x, id);
    states.removeAll(hiddenState);
    if (hidden)
        states << hiddenState;
    SetWindowStates(x, id, states);
}

} // namespace ForeignWindow

class TFocusWatch::TFilter : public QAbstractNativeEventFilter
{
public:
    TFilter(std::function<quintptr()> topLevel, std::function<void()> focused)
        : FTopLevel(std::move(topLevel))
        , FFocused(std::move(focused))
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN)
            return false;
        const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
        // Inferior: it left a window inside, which is ours already; pointer: not the keyboard's focus.
        if (focus->detail == XCB_NOTIFY_DETAIL_INFERIOR || focus->detail == XCB_NOTIFY_DETAIL_POINTER
            || focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB)
            return false;
        if (focus->event == xcb_window_t(FTopLevel()))
            FFocused();
        return false;
    }

private:
    std::function<quintptr()> FTopLevel;
    std::function<void()> FFocused;
};

TFocusWatch::TFocusWatch(std::function<quintptr()> topLevel, std::function<void()> focused, QObject *parent)
    : QObject(parent)
    , FFilter(std::make_unique<TFilter>(std::move(topLevel), std::move(focused)))
{
    QCoreApplication::instance()->installNativeEventFilter(FFilter.get());
}

TFocusWatch::~TFocusWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(FFilter.get());
}
