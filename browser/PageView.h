#pragma once

#include "ZoomStore.h"

#include <QWebEngineView>

class TWebPage;

// The browser of a window: one of our pages in a view. For the game page it also keeps the keys players
// expect of a browser (F5 and Ctrl+R reload, Ctrl+F5 past the cache, Ctrl with plus, minus, 0 or the
// wheel zooms in steps of 10 %, kept per user).
class TPageView : public QWebEngineView
{
    Q_OBJECT
public:
    static constexpr int MinZoom = ZoomStore::MinZoom;
    static constexpr int MaxZoom = ZoomStore::MaxZoom;
    static constexpr int ZoomStep = ZoomStore::ZoomStep;

    explicit TPageView(QWidget *parent = nullptr);
    ~TPageView() override;

    // Takes the page (owned by this view) and what goes with its role.
    void setWebPage(TWebPage *page);
    TWebPage *webPage() const { return FPage; }

    int zoomPercent() const;
    void setZoomPercent(int percent); // clamped to MinZoom..MaxZoom, and kept for the next game window
    void zoomIn() { setZoomPercent(zoomPercent() + ZoomStep); }
    void zoomOut() { setZoomPercent(zoomPercent() - ZoomStep); }
    void zoomReset() { setZoomPercent(100); }

    // The zoom the user last chose; 100 when there is none or the stored value is not ours.
    static int StoredZoomPercent();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TWebPage *FPage = nullptr;
    int FZoom = 100;
    int FWheelRest = 0;
};
