/*
 * Keeps a minimised flag in step with the window's WM_STATE property. With an X connection,
 * TFilter reads the property once at the start and again when a native event reports a new value,
 * and emits Changed only when the flag flips. Without one there is no TFilter, and Qt's state
 * events and isMinimized serve instead.
 */
#include "MinimisedWatch.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

constexpr uint32_t IconicState = 3;

bool ReadIconic(xcb_connection_t *x, xcb_window_t window, xcb_atom_t wmState)
{
    // The length 2 counts 32-bit units; only the first, the state, is used, so 4 bytes are enough
    // below.
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, wmState, wmState, 0, 2), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get())) == IconicState;
}

} // namespace

// The window manager sets WM_STATE on our window as it minimises or restores it; Qt asks for the window's
// property changes itself.
class TMinimisedWatch::TFilter : public QAbstractNativeEventFilter
{
public:
    TFilter(TMinimisedWatch *watch, xcb_connection_t *x)
        : FWatch(watch)
        , FX(x)
        , FWmState(InternAtom(x, "WM_STATE"))
    {
        // internalWinId is 0 until the native window exists and, unlike winId, does not create it;
        // the flag then starts false.
        if (const WId id = watch->FWindow->internalWinId())
            FIconic = ReadIconic(x, xcb_window_t(id), FWmState);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks an event sent by a client with SendEvent, so it is masked off before
        // comparing types.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        const WId id = FWatch->FWindow->internalWinId();
        if (!id || change->window != xcb_window_t(id) || change->atom != FWmState)
            return false;
        // A deleted property counts as not minimised, without a round trip to the server.
        const bool iconic = change->state == XCB_PROPERTY_NEW_VALUE && ReadIconic(FX, change->window, FWmState);
        // A change from state 1 to 0, for example, leaves the flag false and emits nothing.
        if (iconic != FIconic) {
            FIconic = iconic;
            Q_EMIT FWatch->Changed();
        }
        return false;
    }

    TMinimisedWatch *FWatch;
    xcb_connection_t *FX;
    xcb_atom_t FWmState;
    bool FIconic = false;
};

TMinimisedWatch::TMinimisedWatch(QWidget *window)
    : QObject(window)
    , FWindow(window)
{
    if (xcb_connection_t *x = QtXcbConnection())
        FFilter = std::make_unique<TFilter>(this, x);
    else
        window->installEventFilter(this);
}

TMinimisedWatch::~TMinimisedWatch() = default;

bool TMinimisedWatch::IsMinimised() const
{
    return FFilter ? FFilter->FIconic : FWindow->isMinimized();
}

bool TMinimisedWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (!FFilter && watched == FWindow && event->type() == QEvent::WindowStateChange)
        Q_EMIT Changed();
    return false;
}
