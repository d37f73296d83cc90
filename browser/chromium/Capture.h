#pragma once

#include "PageHost.h"
#include "Part.h"

// Pictures of the page from the browser itself, as its compositor has drawn it. The screen is no source:
// a menu or message of ours may lie over the page there, and a Wayland session's X server has no picture
// of its windows at all.
class TChromiumCapture : public TChromiumPart
{
    Q_OBJECT
public:
    // `host` is the page's, which the browser's view fills.
    TChromiumCapture(Send send, QWidget *host);

    // The part `area` of the host, in device pixels.
    void Take(const QRect &area, TPageHost::Captured done);

    bool PageEvent(const QString &, const QJsonObject &) override { return false; }

private:
    QWidget *FHost;
};
