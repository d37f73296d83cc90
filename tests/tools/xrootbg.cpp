// Sets the desktop's background picture the way desktop background setters do, for the tests of windows
// that blend their edge with it: a pixmap of the root's size as the root's background, published as
// _XROOTPMAP_ID (and ESETROOT_PMAP_ID), kept after this program ends; or a plain colour, published as
// nothing, the way a desktop without a background setter is.
//   xrootbg publish|plain RRGGBB
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Frees the pixmap an earlier run left behind: its connection's resources were kept on purpose.
void FreeEarlier(xcb_connection_t *c, xcb_window_t root, xcb_atom_t published)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, published, XCB_ATOM_PIXMAP, 0, 1), nullptr), &std::free);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4)
        xcb_kill_client(c, *static_cast<uint32_t *>(xcb_get_property_value(reply.get())));
}

} // namespace

int main(int argc, char **argv)
{
    const bool publish = argc == 3 && std::strcmp(argv[1], "publish") == 0;
    if (argc != 3 || (!publish && std::strcmp(argv[1], "plain") != 0)) {
        std::fprintf(stderr, "usage: xrootbg publish|plain RRGGBB\n");
        return 2;
    }
    const auto colour = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16));
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    const xcb_atom_t rootmap = Atom(c, "_XROOTPMAP_ID");
    const xcb_atom_t esetroot = Atom(c, "ESETROOT_PMAP_ID");
    FreeEarlier(c, root, esetroot);

    if (!publish) {
        xcb_delete_property(c, root, rootmap);
        xcb_delete_property(c, root, esetroot);
        xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &colour);
    } else {
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, pixmap, root, screen->width_in_pixels, screen->height_in_pixels);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t all {0, 0, screen->width_in_pixels, screen->height_in_pixels};
        xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
        xcb_free_gc(c, gc);
        xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, rootmap, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, esetroot, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        // The pixmap outlives this connection, as the published one must.
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    }
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    // A round trip: everything above has been done when this returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
