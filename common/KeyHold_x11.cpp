#include "KeyHold.h"
#include "X11Connection.h"

#include <xcb/xcb_keysyms.h>

namespace KeyHold {

// A passive grab on our window: the key goes to it whichever window inside it has the focus.
void HoldEscape(quintptr window, bool held)
{
    constexpr xcb_keysym_t XK_Escape = 0xff1b;
    xcb_connection_t *x = QtXcbConnection();
    if (!x || !window)
        return;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(x);
    xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, XK_Escape) : nullptr;
    for (xcb_keycode_t *code = codes; code && *code != XCB_NO_SYMBOL; ++code) {
        if (held)
            xcb_grab_key(x, 1, xcb_window_t(window), XCB_MOD_MASK_ANY, *code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        else
            xcb_ungrab_key(x, *code, xcb_window_t(window), XCB_MOD_MASK_ANY);
    }
    std::free(codes);
    if (symbols)
        xcb_key_symbols_free(symbols);
    xcb_flush(x);
}

} // namespace KeyHold
