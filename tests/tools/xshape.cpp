// Prints what the X server holds as a window's outline, for the outline tests: the bounding shape's
// rectangles in device pixels, one "x y w h" a line, or "unshaped" when the window has none.
//   xshape WINDOW
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <xcb/shape.h>
#include <xcb/xcb.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xshape WINDOW\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    std::unique_ptr<xcb_shape_query_extents_reply_t, decltype(&std::free)> extents(
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr), &std::free);
    if (!extents)
        return 4;
    if (!extents->bounding_shaped) {
        std::puts("unshaped");
        return 0;
    }
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), nullptr),
        &std::free);
    if (!reply)
        return 4;
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        std::printf("%d %d %u %u\n", rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    xcb_disconnect(c);
    return 0;
}
