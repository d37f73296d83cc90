#include "ForeignWindow.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

template<typename T> using Reply = XcbReply<T>;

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

// Top-level windows sit under the root, or below it in a window manager's frames.
xcb_window_t Search(xcb_connection_t *x, xcb_window_t under, const std::function<bool(xcb_window_t)> &wanted, int depth)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, under), nullptr));
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (wanted(children[i]))
            return children[i];
        if (depth > 1) {
            if (const xcb_window_t found = Search(x, children[i], wanted, depth - 1))
                return found;
        }
    }
    return XCB_WINDOW_NONE;
}

xcb_window_t RootOf(xcb_connection_t *x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

// The window manager has the window: in a frame of its own, or in a state it gave it (WM_STATE normal or
// iconic), which it takes away once it has let the window go.
bool Managed(xcb_connection_t *x, xcb_window_t window)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
    if (!tree)
        return false;
    const xcb_atom_t wmState = InternAtom(x, "WM_STATE");
    Reply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, wmState, wmState, 0, 1), nullptr));
    constexpr uint32_t Withdrawn = 0;
    const bool stated = state && xcb_get_property_value_length(state.get()) >= 4
        && *static_cast<const uint32_t *>(xcb_get_property_value(state.get())) != Withdrawn;
    // A window of another client's holds it: a frame (ours are made with our ids).
    const xcb_setup_t *setup = xcb_get_setup(x);
    const bool framed
        = tree->parent != tree->root && (tree->parent & ~setup->resource_id_mask) != setup->resource_id_base;
    return stated || framed;
}

// As its program would withdraw it: unmapped, and the window manager told (the unmap of a framed window
// reaches it as its frame's).
void Withdraw(xcb_connection_t *x, xcb_window_t window)
{
    xcb_unmap_window(x, window);
    TellWithdrawn(x, window);
}

} // namespace

namespace ForeignWindow {

// Qt's offscreen platform (the unit tests) has no windows to show either way; only Wayland's are not X's.
bool Supported()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

quintptr HiddenParent()
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    // Never mapped; as big as a page may be, so that nothing in it is clipped before it is placed.
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, -10000, -10000, 16, 16, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_flush(x);
    return window;
}

void Park(quintptr window, quintptr parent)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return;
    // Parked already as it was made (TForeignWindowParking): moved again, a shown one would flicker.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, xcb_window_t(window)), nullptr));
    if (tree && tree->parent == xcb_window_t(parent))
        return;
    xcb_reparent_window(x, xcb_window_t(window), xcb_window_t(parent), 0, 0);
    xcb_flush(x);
}

QByteArray Title(quintptr window)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return {};
    for (const xcb_atom_t property : {InternAtom(x, "_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            x, xcb_get_property(x, 0, xcb_window_t(window), property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                              xcb_get_property_value_length(reply.get()));
    }
    return {};
}

bool Exists(quintptr window)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, xcb_window_t(window)), nullptr));
    return bool(attributes);
}

void Embed(quintptr window, quintptr parent, QSize size, QPoint at)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return;
    const auto id = xcb_window_t(window);
    // One the window manager has is withdrawn first, and taken once it has let it go: taken at once, it is
    // taken back to the root as the window manager takes its frame away, and framed again when shown.
    if (Managed(x, id)) {
        Withdraw(x, id);
        return;
    }
    xcb_unmap_window(x, id);
    // Its program's background (a browser's is its theme's light grey) is what the X server fills it with
    // where it is newly shown, mapped or grown, before the program has drawn there: with none, the screen
    // keeps what it showed.
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(x, id, XCB_CW_BACK_PIXMAP, &none);
    xcb_reparent_window(x, id, xcb_window_t(parent), int16_t(at.x()), int16_t(at.y()));
    Resize(window, size, at);
    xcb_map_window(x, id);
    TellWithdrawn(x, id);
}

bool Hold(quintptr window, quintptr parent, QSize size, QPoint at)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return true;
    const auto id = xcb_window_t(window);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, id), nullptr));
    if (!tree)
        return true; // gone
    if (tree->parent != xcb_window_t(parent)) {
        Embed(window, parent, size, at);
        return false;
    }
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr));
    bool held = true;
    if (geometry
        && (geometry->x != at.x() || geometry->y != at.y() || geometry->width != size.width()
            || geometry->height != size.height())) {
        Resize(window, size, at);
        held = false;
    }
    if (attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
        xcb_map_window(x, id);
        xcb_flush(x);
        held = false;
    }
    return held;
}

void Resize(quintptr window, QSize size, QPoint at)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x || size.isEmpty())
        return;
    const uint32_t values[] = {uint32_t(at.x()), uint32_t(at.y()), uint32_t(size.width()), uint32_t(size.height())};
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

class TForeignWindowCatch::TWatch
{
public:
    qint64 Pid;
    QByteArray Class;
    QByteArray Mark;
    std::function<void(quintptr)> Caught;
    bool Every = false; // goes on catching after the first
    bool Done = false;
};

namespace {

// One watch of the root for every catch under way: it tells of each window made on it. The events of the
// root's other windows this brings in, which Qt did not ask for, stop here.
class TRootWatch : public QAbstractNativeEventFilter
{
public:
    static void Add(TForeignWindowCatch::TWatch *watch)
    {
        xcb_connection_t *x = QtXcbConnection();
        if (!x)
            return;
        if (!Instance)
            Instance = new TRootWatch(x);
        Instance->FWatches.append(watch);
        // One made before the watch began.
        const xcb_window_t root = Instance->FRoot;
        if (const xcb_window_t found = Search(
                x, root, [watch](xcb_window_t w) { return Instance->Marked(w, *watch); }, 4))
            Instance->Take(found, watch);
    }

    static void Remove(TForeignWindowCatch::TWatch *watch)
    {
        if (!Instance)
            return;
        Instance->FWatches.removeAll(watch);
        if (!Instance->FWatches.isEmpty())
            return;
        if (Instance->FInside)
            Instance->FEnded = true;
        else
            delete std::exchange(Instance, nullptr);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        FInside = true;
        const bool eaten = Handle(static_cast<const xcb_generic_event_t *>(message));
        FInside = false;
        if (FEnded)
            delete std::exchange(Instance, nullptr);
        return eaten;
    }

private:
    explicit TRootWatch(xcb_connection_t *x)
        : FX(x)
        , FRoot(RootOf(x))
        , FPid(InternAtom(x, "_NET_WM_PID"))
        , FType(InternAtom(x, "_NET_WM_WINDOW_TYPE"))
        , FNormal(InternAtom(x, "_NET_WM_WINDOW_TYPE_NORMAL"))
        , FName(InternAtom(x, "_NET_WM_NAME"))
    {
        Reply<xcb_get_window_attributes_reply_t> root(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, FRoot), nullptr));
        FQtHasThem = root && (root->your_event_mask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        ChangeMask(FRoot, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, true);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~TRootWatch() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        for (const xcb_window_t window : std::as_const(FListened))
            ChangeMask(window, XCB_EVENT_MASK_PROPERTY_CHANGE, false);
        if (!FQtHasThem)
            ChangeMask(FRoot, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, false);
    }

    void ChangeMask(xcb_window_t window, uint32_t events, bool add) { ChangeEventMask(FX, window, events, add); }

    bool Ours(xcb_window_t window) const
    {
        const xcb_setup_t *setup = xcb_get_setup(FX);
        return (window & ~setup->resource_id_mask) == setup->resource_id_base;
    }

    bool Handle(const xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            if (created->parent != FRoot)
                return false;
            // Its properties come after it: heard of from now on, and read once now for those set already.
            if (!created->override_redirect && !Ours(created->window)) {
                ChangeMask(created->window, XCB_EVENT_MASK_PROPERTY_CHANGE, true);
                FListened.insert(created->window);
                Look(created->window);
            }
            return !FQtHasThem;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *changed = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (FListened.contains(changed->window)
                && (changed->atom == XCB_ATOM_WM_CLASS || changed->atom == FPid || changed->atom == FType
                    || changed->atom == XCB_ATOM_WM_NAME || changed->atom == FName))
                Look(changed->window);
            return false;
        }
        case XCB_DESTROY_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY: {
            // All of these start with the window told (the root, for a window under it) and the window.
            const auto *told = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            if (told->event != FRoot || told->window == FRoot)
                return false;
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY)
                FListened.remove(told->window);
            return !FQtHasThem;
        }
        default:
            return false;
        }
    }

    // The window's class, process and type as they are now.
    bool Marked(xcb_window_t window, const TForeignWindowCatch::TWatch &watch) const
    {
        const auto pidCookie = xcb_get_property(FX, 0, window, FPid, XCB_ATOM_CARDINAL, 0, 1);
        const auto typeCookie = xcb_get_property(FX, 0, window, FType, XCB_ATOM_ATOM, 0, 32);
        if (!HasClass(FX, window, watch.Class)) {
            std::free(xcb_get_property_reply(FX, pidCookie, nullptr));
            std::free(xcb_get_property_reply(FX, typeCookie, nullptr));
            return false;
        }
        Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(FX, pidCookie, nullptr));
        Reply<xcb_get_property_reply_t> types(xcb_get_property_reply(FX, typeCookie, nullptr));
        if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4
            || *static_cast<const uint32_t *>(xcb_get_property_value(pid.get())) != uint32_t(watch.Pid))
            return false;
        if (!types || types->format != 32)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(types.get()));
        const int count = xcb_get_property_value_length(types.get()) / 4;
        if (std::find(atoms, atoms + count, FNormal) == atoms + count)
            return false;
        return watch.Mark.isEmpty() || Title(window, FName).contains(watch.Mark)
            || Title(window, XCB_ATOM_WM_NAME).contains(watch.Mark);
    }

    QByteArray Title(xcb_window_t window, xcb_atom_t property) const
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            FX, xcb_get_property(FX, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (!reply)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    void Look(xcb_window_t window)
    {
        for (TForeignWindowCatch::TWatch *watch : QList(FWatches)) {
            if (FWatches.contains(watch) && !watch->Done && Marked(window, *watch)) {
                Take(window, watch);
                return;
            }
        }
    }

    void Take(xcb_window_t window, TForeignWindowCatch::TWatch *watch)
    {
        // Its events are its new owner's business from here on.
        if (FListened.remove(window))
            ChangeMask(window, XCB_EVENT_MASK_PROPERTY_CHANGE, false);
        watch->Done = !watch->Every;
        watch->Caught(window);
    }

    static inline TRootWatch *Instance = nullptr;
    xcb_connection_t *FX;
    xcb_window_t FRoot;
    xcb_atom_t FPid;
    xcb_atom_t FType;
    xcb_atom_t FNormal;
    xcb_atom_t FName;
    bool FQtHasThem = false;
    bool FInside = false;
    bool FEnded = false;
    QList<TForeignWindowCatch::TWatch *> FWatches;
    QSet<xcb_window_t> FListened; // windows made since, not yet told apart
};

} // namespace

TForeignWindowCatch::TForeignWindowCatch(qint64 pid, const QByteArray &windowClass, const QByteArray &mark,
                                         std::function<void(quintptr)> caught, QObject *parent)
    : QObject(parent)
    , FWatch(std::make_unique<TWatch>(TWatch {pid, windowClass, mark, std::move(caught)}))
{
    TRootWatch::Add(FWatch.get());
}

TForeignWindowCatch::TForeignWindowCatch(qint64 pid, const QByteArray &windowClass,
                                         std::function<void(quintptr)> caughtEach, QObject *parent)
    : QObject(parent)
    , FWatch(std::make_unique<TWatch>(TWatch {pid, windowClass, {}, std::move(caughtEach), true}))
{
    TRootWatch::Add(FWatch.get());
}

TForeignWindowCatch::~TForeignWindowCatch()
{
    TRootWatch::Remove(FWatch.get());
}
