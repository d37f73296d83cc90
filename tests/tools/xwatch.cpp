// Prints what happens at the top of the X window tree, one line an event, for the tests that watch where
// another program's windows go: a look from outside misses a window that is framed or listed a moment only.
//   xwatch
// Lines: "setup MASK WM" once (the server's client id mask, the window manager's check window), then
// "ready"; then "create W X Y WIDTH HEIGHT OVERRIDE_REDIRECT", "class W CLASS", "pid W PID" (a window made on the root
// and what it says it is), "map W OVERRIDE_REDIRECT" (mapped on the root: a top-level window, a window manager's frame,
// or a menu or bubble of its own), "reparent W PARENT" (taken from the root, or put on it) and "clients W..." (the
// window manager's _NET_CLIENT_LIST), "configure W X Y WIDTH HEIGHT" (a window on the root moved or resized:
// where a top-level window or its frame stands).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t *c = nullptr;

xcb_atom_t Atom(const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Reply<xcb_get_property_reply_t> Property(xcb_window_t window, xcb_atom_t property)
{
    return {xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                                   nullptr),
            &std::free};
}

xcb_atom_t clientList, wmPid, wmCheck;

void PrintClass(xcb_window_t window)
{
    const auto value = Property(window, XCB_ATOM_WM_CLASS);
    if (!value || xcb_get_property_value_length(value.get()) == 0)
        return;
    // "instance\0class\0": the class.
    const std::string text(static_cast<const char *>(xcb_get_property_value(value.get())),
                           size_t(xcb_get_property_value_length(value.get())));
    const size_t split = text.find('\0');
    if (split != std::string::npos)
        std::printf("class %u %s\n", window, text.c_str() + split + 1);
}

void PrintPid(xcb_window_t window)
{
    const auto value = Property(window, wmPid);
    if (value && value->format == 32 && xcb_get_property_value_length(value.get()) >= 4)
        std::printf("pid %u %u\n", window, *static_cast<const uint32_t *>(xcb_get_property_value(value.get())));
}

void PrintClients(xcb_window_t root)
{
    const auto value = Property(root, clientList);
    std::printf("clients");
    if (value && value->format == 32) {
        const auto *windows = static_cast<const uint32_t *>(xcb_get_property_value(value.get()));
        for (int i = 0; i < xcb_get_property_value_length(value.get()) / 4; ++i)
            std::printf(" %u", windows[i]);
    }
    std::printf("\n");
}

} // namespace

int main()
{
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    clientList = Atom("_NET_CLIENT_LIST");
    wmPid = Atom("_NET_WM_PID");
    wmCheck = Atom("_NET_SUPPORTING_WM_CHECK");
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
    const auto check = Property(root, wmCheck);
    const xcb_window_t wm = check && xcb_get_property_value_length(check.get()) >= 4
        ? *static_cast<const uint32_t *>(xcb_get_property_value(check.get()))
        : 0;
    std::printf("setup %u %u\n", setup->resource_id_mask, wm);
    PrintClients(root);
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (e->parent != root)
                break;
            std::printf("create %u %d %d %u %u %u\n", e->window, e->x, e->y, e->width, e->height,
                        unsigned(e->override_redirect));
            // Watched before it is read: a class set after the read comes as a change.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, e->window, XCB_CW_EVENT_MASK, &events);
            PrintClass(e->window);
            PrintPid(e->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (e->event == root)
                std::printf("map %u %u\n", e->window, unsigned(e->override_redirect));
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_configure_notify_event_t *>(event);
            if (e->event == root && e->window != root)
                std::printf("configure %u %d %d %u %u\n", e->window, e->x, e->y, e->width, e->height);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
            if (e->event == root)
                std::printf("reparent %u %u\n", e->window, e->parent);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (e->window == root && e->atom == clientList)
                PrintClients(root);
            else if (e->window != root && e->atom == XCB_ATOM_WM_CLASS)
                PrintClass(e->window);
            else if (e->window != root && e->atom == wmPid)
                PrintPid(e->window);
            break;
        }
        default:
            break;
        }
        std::free(event);
        std::fflush(stdout);
    }
    xcb_disconnect(c);
    return 0;
}
