#include "PageView.h"

#include "GameKeys.h"
#include "WebPage.h"
#include "ZoomStore.h"

#include <QChildEvent>
#include <QWheelEvent>

TPageView::TPageView(QWidget *parent)
    : QWebEngineView(parent)
{
}

// A page whose dialog is open (its window closing under it) goes once the dialog has returned.
TPageView::~TPageView()
{
    if (FPage)
        FPage->outliveView();
}

void TPageView::setWebPage(TWebPage *page)
{
    FPage = page;
    page->setParent(this);
    setPage(page);
    if (page->role() == TWebPage::Role::Game) {
        AddGameKeys(this,
                    {[this](bool bypassCache) { FPage->reloadOrRetry(bypassCache); },
                     [this](int percent) { setZoomPercent(percent); }, [this] { return zoomPercent(); }});
        FZoom = StoredZoomPercent();
        page->setZoomFactor(FZoom / 100.0);
        // The engine resets the factor for a new site; the user's choice holds for every page.
        connect(page, &QWebEnginePage::loadFinished, this, [this] { FPage->setZoomFactor(FZoom / 100.0); });
    }
}

int TPageView::zoomPercent() const
{
    return FZoom;
}

void TPageView::setZoomPercent(int percent)
{
    FZoom = ZoomStore::Store(percent);
    if (FPage)
        FPage->setZoomFactor(FZoom / 100.0);
}

int TPageView::StoredZoomPercent()
{
    return ZoomStore::Stored();
}

// The engine's input widget comes and goes with the page process: Ctrl+wheel is watched on whichever is
// there.
bool TPageView::event(QEvent *event)
{
    if (event->type() == QEvent::ChildPolished && FPage && FPage->role() == TWebPage::Role::Game) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool TPageView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A notch is 120; touch pads send it in small parts.
            FWheelRest += wheel->angleDelta().y();
            const int steps = FWheelRest / 120;
            FWheelRest -= steps * 120;
            if (steps != 0)
                setZoomPercent(FZoom + steps * ZoomStep);
            return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}
