#include "WebPage.h"

#include "WebProfile.h"

#include <QTimer>

TWebPage::TWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            FReloadAfterCrash = true;
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &TWebPage::RenderProcessGone);
}

bool TWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return IsEngineAddress(url) && acceptEngineNavigation(url, type, isMainFrame);
}

bool TWebPage::acceptEngineNavigation(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

// A page process that crashed or was killed leaves an empty view: the page is loaded again. Once per page
// that came up, so that a page that brings its process down at every load does not load for ever.
void TWebPage::RenderProcessGone(RenderProcessTerminationStatus status)
{
    if (status == NormalTerminationStatus || !FReloadAfterCrash)
        return;
    FReloadAfterCrash = false;
    // From the event loop, outside the engine's notification.
    QTimer::singleShot(0, this, [this] { triggerAction(Reload); });
}
