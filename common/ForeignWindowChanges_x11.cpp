/*
 * Turns the X server's configure, unmap and reparent events for one window into calls of a
 * callback. The native filter picks out those events and lets them go on to Qt; the lambda it
 * calls merges a burst of them into one queued call, with FPending as the flag. Without an X
 * connection no filter is made and nothing is reported.
 */
#include "ForeignWindow.h"
#include "X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <utility>

class TForeignWindowChanges::TFilter : public QAbstractNativeEventFilter
{
public:
    TFilter(xcb_window_t window, std::function<void()> changed)
        : FWindow(window)
        , FChanged(std::move(changed))
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        xcb_window_t window = XCB_WINDOW_NONE;
        // The top bit marks an event another client sent with SendEvent; masked off, such an event
        // counts like the server's own.
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
            window = static_cast<const xcb_configure_notify_event_t *>(message)->window;
            break;
        case XCB_UNMAP_NOTIFY:
            window = static_cast<const xcb_unmap_notify_event_t *>(message)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            window = static_cast<const xcb_reparent_notify_event_t *>(message)->window;
            break;
        default:
            return false;
        }
        if (window == FWindow)
            FChanged();
        return false;
    }

    const xcb_window_t FWindow;

private:
    std::function<void()> FChanged;
};

TForeignWindowChanges::TForeignWindowChanges(quintptr window, std::function<void()> changed, QObject *parent)
    : QObject(parent)
{
    xcb_connection_t *x = QtXcbConnection();
    if (!x)
        return;
    // Told once the event loop runs again: one change brings several events, and what is told may change it.
    FFilter = std::make_unique<TFilter>(xcb_window_t(window), [this, changed = std::move(changed)] {
        if (std::exchange(FPending, true))
            return;
        // With this object as the context, a call still queued when the object is destroyed is
        // dropped.
        QMetaObject::invokeMethod(
            this,
            [this, changed] {
                // Cleared before the call: an event handled while changed() runs, as in a nested
                // event loop, still queues another call.
                FPending = false;
                changed();
            },
            Qt::QueuedConnection);
    });
    ChangeEventMask(x, FFilter->FWindow, XCB_EVENT_MASK_STRUCTURE_NOTIFY, true);
    QCoreApplication::instance()->installNativeEventFilter(FFilter.get());
}

TForeignWindowChanges::~TForeignWindowChanges()
{
    // Null when the constructor found no X connection, so neither filter nor event mask was set.
    if (!FFilter)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(FFilter.get());
    if (xcb_connection_t *x = QtXcbConnection())
        ChangeEventMask(x, FFilter->FWindow, XCB_EVENT_MASK_STRUCTURE_NOTIFY, false);
}
