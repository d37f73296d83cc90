#include "Zoom.h"

#include "ZoomStore.h"

#include <QWidget>
#include <cmath>

TChromiumZoom::TChromiumZoom(Send send, QWidget *host)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
    , FFactor(ZoomStore::Stored() / 100.0)
{
}

void TChromiumZoom::SetPercent(int percent)
{
    SetFactor(ZoomStore::Store(percent) / 100.0);
}

void TChromiumZoom::SetFactor(qreal factor)
{
    if (factor <= 0 || qFuzzyCompare(factor, FFactor))
        return;
    FFactor = factor;
    Apply();
}

void TChromiumZoom::Follow()
{
    Apply();
}

QSize TChromiumZoom::Viewport() const
{
    return FApplied.isEmpty() ? FHost->size() : FApplied;
}

void TChromiumZoom::Attached()
{
    FAttached = true;
    Apply();
}

void TChromiumZoom::Apply()
{
    if (!FAttached)
        return;
    if (qFuzzyCompare(FFactor, 1.0) && qFuzzyCompare(FHost->devicePixelRatioF(), FBrowserScale)) {
        // The browser's own viewport, exactly as without a zoom.
        if (!FApplied.isEmpty())
            Command(QStringLiteral("Emulation.clearDeviceMetricsOverride"));
        FApplied = QSize();
        return;
    }
    // Rounded up: the page's last pixels may be cut off, but no strip of the view stays empty.
    const QSize viewport(int(std::ceil(FHost->width() / FFactor)), int(std::ceil(FHost->height() / FFactor)));
    FApplied = viewport.expandedTo(QSize(1, 1));
    // The view keeps its own size (dontSetVisibleSize); the page's viewport is drawn scaled to it.
    Command(QStringLiteral("Emulation.setDeviceMetricsOverride"),
            {{QStringLiteral("width"), FApplied.width()},
             {QStringLiteral("height"), FApplied.height()},
             {QStringLiteral("deviceScaleFactor"), FHost->devicePixelRatioF() * FFactor},
             {QStringLiteral("mobile"), false},
             {QStringLiteral("scale"), FFactor},
             {QStringLiteral("dontSetVisibleSize"), true}});
}
