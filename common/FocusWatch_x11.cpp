#include "FocusWatch.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <array>
#include <cstdlib>

namespace {

constexpr uint32_t InputHint = 1;
constexpr int HintsLength = 9; // flags, input, initial state, icon pixmap, window, x, y, mask, group

// The window takes the keyboard itself when told (WM_TAKE_FOCUS), instead of being given it: the
// "globally active" model of window managers, kept whatever Qt writes into the hints later.
void AskToBeTold(xcb_connection_t *x, xcb_window_t window)
{
    auto *reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, HintsLength), nullptr);
    std::array<uint32_t, HintsLength> hints {};
    if (reply && reply->format == 32) {
        const int length = std::min<int>(HintsLength, xcb_get_property_value_length(reply) / 4);
        std::copy_n(static_cast<const uint32_t *>(xcb_get_property_value(reply)), length, hints.begin());
    }
    std::free(reply);
    if ((hints[0] & InputHint) && hints[1] == 0)
        return;
    hints[0] |= InputHint;
    hints[1] = 0;
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, HintsLength,
                        hints.data());
    xcb_flush(x);
}

} // namespace

class TFocusWatch::TFilter : public QAbstractNativeEventFilter
{
public:
    TFilter(std::function<quintptr()> topLevel, std::function<quintptr()> inside)
        : FTopLevel(std::move(topLevel))
        , FInside(std::move(inside))
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_FOCUS_IN:
            FocusIn(static_cast<const xcb_focus_in_event_t *>(message));
            break;
        case XCB_CLIENT_MESSAGE:
            TakeFocus(static_cast<const xcb_client_message_event_t *>(message));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
            if (change->atom == XCB_ATOM_WM_HINTS && change->window == xcb_window_t(FTopLevel()))
                AskToBeTold(QtXcbConnection(), change->window);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void FocusIn(const xcb_focus_in_event_t *focus)
    {
        // Pointer: not the keyboard's focus. Virtual: it is inside the window already. Grab: a menu has it for
        // now (its ungrab gives it back to the window, to be handed on). Inferior: it came back from the page's
        // window to ours itself (an activation of a window that is active already), and goes on again.
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->detail == XCB_NOTIFY_DETAIL_VIRTUAL
            || focus->detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL || focus->mode == XCB_NOTIFY_MODE_GRAB
            || focus->event != xcb_window_t(FTopLevel()))
            return;
        xcb_connection_t *x = QtXcbConnection();
        // A window manager that gave it before we asked to be told.
        AskToBeTold(x, focus->event);
        if (const quintptr inside = FInside()) {
            xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, xcb_window_t(inside), XCB_CURRENT_TIME);
            xcb_flush(x);
        }
    }

    void TakeFocus(const xcb_client_message_event_t *told)
    {
        xcb_connection_t *x = QtXcbConnection();
        if (told->format != 32 || told->window != xcb_window_t(FTopLevel()) || !x)
            return;
        if (!FProtocols)
            FProtocols = InternAtom(x, "WM_PROTOCOLS");
        if (!FTakeFocus)
            FTakeFocus = InternAtom(x, "WM_TAKE_FOCUS");
        if (told->type != FProtocols || told->data.data32[0] != FTakeFocus)
            return;
        // A dialog of ours that blocks the window gets it from Qt next.
        const quintptr inside = FInside();
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, inside ? xcb_window_t(inside) : told->window,
                            told->data.data32[1]);
        xcb_flush(x);
    }

    std::function<quintptr()> FTopLevel;
    std::function<quintptr()> FInside;
    xcb_atom_t FProtocols = XCB_ATOM_NONE;
    xcb_atom_t FTakeFocus = XCB_ATOM_NONE;
};

TFocusWatch::TFocusWatch(std::function<quintptr()> topLevel, std::function<quintptr()> inside, QObject *parent)
    : QObject(parent)
    , FFilter(std::make_unique<TFilter>(std::move(topLevel), std::move(inside)))
{
    QCoreApplication::instance()->installNativeEventFilter(FFilter.get());
}

TFocusWatch::~TFocusWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(FFilter.get());
}
