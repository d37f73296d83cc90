#pragma once

#include "Part.h"

#include <QSize>

class QWidget;

// The game page's zoom on Chromium, whose protocol has no page zoom: the page is given a viewport of the
// view's size over the zoom at a device pixel ratio times the zoom, drawn scaled up to fill the view. As
// with a browser's zoom, the page's innerWidth and devicePixelRatio change and it still fills its window.
class TChromiumZoom : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumZoom(Send send, QWidget *host);

    qreal Factor() const { return FFactor; }
    int Percent() const { return qRound(FFactor * 100); }
    // Kept for the next game window.
    void SetPercent(int percent);
    // This host's pages only.
    void SetFactor(qreal factor);
    // The view has a new size, or a new device pixel ratio on another screen.
    void Follow();
    // The device pixel ratio the browser was started with, which its pages get without being told.
    void SetBrowserScale(qreal scale) { FBrowserScale = scale; }
    qreal BrowserScale() const { return FBrowserScale; }
    // The page's size in CSS pixels.
    QSize Viewport() const;

    void Attached() override;
    bool PageEvent(const QString &, const QJsonObject &) override { return false; }

private:
    void Apply();

    QWidget *FHost;
    qreal FFactor;
    qreal FBrowserScale = 1;
    bool FAttached = false;
    QSize FApplied; // the viewport given to the page, empty without one
};
