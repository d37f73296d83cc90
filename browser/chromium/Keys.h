#pragma once

#include "Part.h"

#include <QStringList>

class QKeySequence;
class QWidget;
class TChromiumZoom;
class TPageHost;

// The game window's keys while Chromium has the keyboard. A listener in our script world, first of all
// the document's, takes the window's own keys from the page (F5, F11, F12, the zoom keys and the like)
// and hands them to the window's shortcuts; the browser's own
// accelerators (its developer tools, new windows and tabs, printing, its zoom, going back) are kept from
// the browser but left to the page; Ctrl with the wheel zooms. The host's own keys, reload and zoom, are
// shortcuts of its window.
class TChromiumKeys : public TChromiumPart
{
    Q_OBJECT
public:
    // Without `zoom` (the launcher page), the page keeps the browser's keys from it and the window takes none.
    TChromiumKeys(Send send, TPageHost *host, TChromiumZoom *zoom);

    void Attached() override;
    bool PageEvent(const QString &method, const QJsonObject &params) override;
    // A cross-site frame's keys the same way: the window's keys act on the page, not on the frame.
    void FrameAttached(const Send &frame) override;
    bool FrameEvent(const QString &method, const QJsonObject &params, const Send &) override
    {
        return PageEvent(method, params);
    }

    // The enabled shortcut of `window` for `keys` is activated, as the key pressed in the window would;
    // false when it has none.
    static bool ActivateShortcut(QWidget *window, const QKeySequence &keys);

private:
    void Reload(bool bypassCache);
    // Zoom steps of a wheel event's "Wheel <wheelDeltaY> <deltaY> <devicePixelRatio>".
    int WheelSteps(const QStringList &parts);

    TPageHost *FHost;
    TChromiumZoom *FZoom;
    qreal FWheelRest = 0;
};
