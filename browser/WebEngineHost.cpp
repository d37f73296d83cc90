#include "WebEngineHost.h"

#include "ChromiumHost.h"
#include "Downloads.h"
#include "EngineView.h"
#include "LoadRecovery.h"
#include "PageScript.h"
#include "PageView.h"
#include "SiteData.h"
#include "WebPage.h"
#include "WebProfile.h"

#include <QPointer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>

namespace {

// Our page, with the host's say over its navigations.
class THostPage : public TWebPage
{
public:
    THostPage(Role role, const TPageHost *host, QObject *parent)
        : TWebPage(role, SharedWebProfile(), parent)
        , FHost(host)
    {
    }

protected:
    bool acceptEngineNavigation(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return FHost->NavigationAllowed(url) && TWebPage::acceptEngineNavigation(url, type, isMainFrame);
    }

private:
    const TPageHost *FHost;
};

} // namespace

TPageHost *TPageHost::Create(Role role, QWidget *parent)
{
    // Both pages are pages of the system's Chromium, unless ZORVEK_ENGINE=webengine asks for ours.
    if (!TChromiumHost::ChosenProgram().isEmpty()) {
        auto *host = new TChromiumHost(role, parent);
        // Only the game window can give a page the whole screen.
        if (role == Role::Launcher)
            QObject::connect(host, &TPageHost::FullScreenRequested, host, [host](bool on) {
                if (on)
                    host->ExitFullScreen();
            });
        return host;
    }
    return new TWebEngineHost(role, parent);
}

TWebEngineHost::TWebEngineHost(Role role, QWidget *parent)
    : TPageHost(parent)
    , FView(new TPageView(this))
{
    setFocusProxy(FView);

    const bool game = role == Role::Game;
    auto *page = new THostPage(game ? TWebPage::Role::Game : TWebPage::Role::Launcher, this, FView);
    if (game)
        InstallStyleSheetShim(page);
    FView->setWebPage(page);
    // The engine resets the factor for a new site.
    connect(page, &QWebEnginePage::loadFinished, this, [this] {
        if (FZoomFactor > 0)
            FView->page()->setZoomFactor(FZoomFactor);
    });

    connect(page, &QWebEnginePage::loadStarted, this, &TPageHost::LoadStarted);
    connect(page, &QWebEnginePage::loadProgress, this, &TPageHost::LoadProgress);
    connect(page, &QWebEnginePage::loadFinished, this, &TPageHost::LoadFinished);
    // The request is simply not taken up: the engine opens nothing.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { Q_EMIT NewWindowRequested(request.requestedUrl()); });
    if (game) {
        connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
            AcceptFullScreen();
            const bool on = request.toggleOn();
            FFullScreenRequest = std::move(request);
            Q_EMIT FullScreenRequested(on);
        });
    }
    // Ours first; the engine's for a close that went past ours.
    connect(page, &TWebPage::closeRequested, this, &TPageHost::CloseRequested);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &TPageHost::CloseRequested);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    Q_EMIT PageCrashed();
            });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            Q_EMIT LoadFailed(info.url());
    });
    if (auto *downloads = SharedWebProfile()->findChild<TDownloads *>()) {
        connect(downloads, &TDownloads::progress, this, &TPageHost::DownloadProgress);
        connect(downloads, &TDownloads::finished, this, &TPageHost::DownloadFinished);
    }
}

void TWebEngineHost::resizeEvent(QResizeEvent *event)
{
    TPageHost::resizeEvent(event);
    FView->setGeometry(rect());
}

void TWebEngineHost::Load(const QUrl &address)
{
    FView->load(address);
}

QUrl TWebEngineHost::Address() const
{
    return FView->url();
}

QUrl TWebEngineHost::RequestedAddress() const
{
    // Our page, which the engine was asked for as HTML of its own, stands for the address that failed.
    if (const TLoadRecovery *recovery = FView->webPage()->recovery(); recovery->isShowingOurPage())
        return recovery->failedAddress();
    return FView->page()->requestedUrl();
}

void TWebEngineHost::ReloadOrRetry()
{
    FView->webPage()->reloadOrRetry();
}

void TWebEngineHost::SetZoomFactor(qreal factor)
{
    FZoomFactor = factor;
    if (!qFuzzyCompare(FView->page()->zoomFactor(), factor))
        FView->page()->setZoomFactor(factor);
}

void TWebEngineHost::SetMuted(bool muted)
{
    FView->page()->setAudioMuted(muted);
}

void TWebEngineHost::ExitFullScreen()
{
    FView->page()->triggerAction(QWebEnginePage::ExitFullScreen);
}

void TWebEngineHost::AcceptFullScreen()
{
    if (!FFullScreenRequest)
        return;
    QWebEngineFullScreenRequest request = std::move(*FFullScreenRequest);
    FFullScreenRequest.reset();
    request.accept();
}

void TWebEngineHost::RunPageScript()
{
    ::RunPageScript(FView->page());
}

void TWebEngineHost::RunScript(const QString &code, ScriptDone done)
{
    FView->page()->runJavaScript(code, [done = std::move(done)](const QVariant &value) {
        if (done)
            done(value);
    });
}

qreal TWebEngineHost::ZoomFactor() const
{
    return FView->page()->zoomFactor();
}

void TWebEngineHost::ClearHistory()
{
    FView->history()->clear();
}

void TWebEngineHost::ClearAndReload(bool everything)
{
    ClearSiteData(FView->page(), everything ? SiteClear::Everything : SiteClear::KeepLogin,
                  [view = QPointer<TPageView>(FView)] {
                      if (view)
                          view->webPage()->reloadOrRetry(true);
                  });
}

QWebEngineView *EngineViewOf(const TPageHost *host)
{
    const auto *engineHost = qobject_cast<const TWebEngineHost *>(host);
    return engineHost ? engineHost->View() : nullptr;
}
