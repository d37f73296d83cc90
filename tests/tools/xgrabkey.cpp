// Another X client for the hot-key tests: grabs a key on the root window like any program holding a
// global shortcut would.
//   xgrabkey KEYSYM MODMASK           grab, print "grabbed" or "refused", hold until stdin closes
//   xgrabkey --probe KEYSYM MODMASK   print "free" or "taken" and exit
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

int main(int argc, char **argv)
{
    const bool probe = argc == 4 && std::strcmp(argv[1], "--probe") == 0;
    if (argc != 3 && !probe) {
        std::fprintf(stderr, "usage: xgrabkey [--probe] KEYSYM MODMASK\n");
        return 2;
    }
    const KeySym keysym = XStringToKeysym(argv[probe ? 2 : 1]);
    const auto modifiers = static_cast<uint16_t>(std::strtoul(argv[probe ? 3 : 2], nullptr, 0));
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
        xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(keysym)), &std::free);
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL)
        return 4;
    const xcb_keycode_t keycode = codes.get()[0];
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool grabbed = error == nullptr;
    std::free(error);
    if (probe) {
        std::puts(grabbed ? "free" : "taken");
        return 0;
    }
    std::puts(grabbed ? "grabbed" : "refused");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return 0;
}
