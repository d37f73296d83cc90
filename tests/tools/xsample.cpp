// Samples the screen's pixels of a rectangle of the root every few milliseconds, for the tests that look
// for a frame a screenshot would miss (a white or grey flash of a few milliseconds).
//   xsample X Y WIDTH HEIGHT [INTERVAL_MS]
// Looks at 4 rows across the rectangle, 16 points each. Prints "ready" once, then "T W C1 ... C64" (the
// milliseconds since the start, the deepest shown window at the rectangle's centre, each point's colour as
// rrggbb) each time one of them changes; ends on SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr int Rows = 4;
constexpr int Columns = 16;
volatile std::sig_atomic_t stop = 0;

// The deepest shown window at x, y of the root: which one the screen shows there.
xcb_window_t WindowAt(xcb_connection_t *c, xcb_window_t root, int x, int y)
{
    xcb_window_t window = root;
    for (int depth = 0; depth < 32; ++depth) {
        xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, root, window, int16_t(x), int16_t(y)), nullptr);
        if (!at)
            return window;
        xcb_window_t child = at->child;
        std::free(at);
        if (child == XCB_WINDOW_NONE)
            return window;
        window = child;
    }
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: xsample X Y WIDTH HEIGHT [INTERVAL_MS]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    const int interval = argc > 5 ? std::atoi(argv[5]) : 3;
    if (width < Columns || height < Rows) {
        std::fprintf(stderr, "xsample: the rectangle is too small\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xsample: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::signal(SIGINT, [](int) { stop = 1; });
    const auto start = std::chrono::steady_clock::now();
    std::string last;
    std::printf("ready\n");
    std::fflush(stdout);
    while (!stop) {
        // Every row asked for at once: one round trip a sample.
        xcb_get_image_cookie_t cookies[Rows];
        for (int row = 0; row < Rows; ++row)
            cookies[row] = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x),
                                         int16_t(y + height * (2 * row + 1) / (2 * Rows)), uint16_t(width), 1, ~0u);
        char under[16];
        std::snprintf(under, sizeof under, " %x", WindowAt(c, root, x + width / 2, y + height / 2));
        std::string line = under;
        for (int row = 0; row < Rows; ++row) {
            xcb_get_image_reply_t *image = xcb_get_image_reply(c, cookies[row], nullptr);
            if (!image)
                return 1;
            const uint8_t *pixels = xcb_get_image_data(image);
            const int length = xcb_get_image_data_length(image);
            for (int column = 0; column < Columns; ++column) {
                const int at = (width * (2 * column + 1) / (2 * Columns)) * 4;
                char colour[8];
                if (at + 2 < length)
                    std::snprintf(colour, sizeof colour, " %02x%02x%02x", pixels[at + 2], pixels[at + 1], pixels[at]);
                else
                    std::snprintf(colour, sizeof colour, " ??????");
                line += colour;
            }
            std::free(image);
        }
        if (line != last) {
            const auto ms
                = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                      .count();
            std::printf("%lld%s\n", static_cast<long long>(ms), line.c_str());
            std::fflush(stdout);
            last = line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
    }
    xcb_disconnect(c);
    return 0;
}
