#include "LoadRecovery.h"

#include "OfflinePage.h"

#include <QNetworkInformation>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

const QUrl TLoadRecovery::RetryAddress(QStringLiteral("zorvek-retry:now"));

TLoadRecovery::TLoadRecovery(QWebEnginePage *page)
    : QObject(page)
    , FPage(page)
    , FTimer(new QTimer(this))
{
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TLoadRecovery::retryNow);
    connect(page, &QWebEnginePage::loadingChanged, this, &TLoadRecovery::LoadingChanged);
    WatchNetwork();
}

void TLoadRecovery::WatchNetwork()
{
    // Where the desktop reports reachability; elsewhere the timer alone tries again. Looked for once: the
    // search goes through the plugin folders.
    static const bool available = QNetworkInformation::instance()
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!available)
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (isShowingOurPage() && reachability == QNetworkInformation::Reachability::Online)
                    retryNow();
            });
}

void TLoadRecovery::LoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !FShowing && !info.isErrorPage()) {
        // The page is back, exactly as a normal load.
        FFailed.clear();
        FDelayMs = FirstDelayMs;
        FTimer->stop();
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && FShowing) {
        FShowing = false;
        return;
    }
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    constexpr int Aborted = -3;
    if (info.errorCode() == Aborted || info.url() == RetryAddress)
        return;
    if (!IsTransientNetError(info.errorCode())) {
        // The engine's page stands; a retry under way ends here.
        FFailed.clear();
        FDelayMs = FirstDelayMs;
        FTimer->stop();
        return;
    }
    FFailed = info.url();
    ShowOurPage();
}

void TLoadRecovery::ShowOurPage()
{
    FShowing = true;
    FPage->setHtml(OfflinePageHtml((FDelayMs + 999) / 1000, RetryAddress.toString()),
                   QUrl(QStringLiteral("about:blank")));
    FTimer->start(FDelayMs);
    FDelayMs = qMin(FDelayMs * 2, LongestDelayMs);
}

void TLoadRecovery::retryNow()
{
    if (FFailed.isEmpty())
        return;
    FTimer->stop();
    FPage->load(FFailed);
}
