#include "LoadRecovery.h"

#include "OfflinePage.h"
#include "RetrySchedule.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

TLoadRecovery::TLoadRecovery(QWebEnginePage *page)
    : QObject(page)
    , FPage(page)
    , FSchedule(new TRetrySchedule(this))
{
    connect(FSchedule, &TRetrySchedule::Retry, page, [page](const QUrl &address) { page->load(address); });
    connect(page, &QWebEnginePage::loadingChanged, this, &TLoadRecovery::LoadingChanged);
}

bool TLoadRecovery::isShowingOurPage() const
{
    return FSchedule->HasFailed();
}

QUrl TLoadRecovery::failedAddress() const
{
    return FSchedule->FailedAddress();
}

int TLoadRecovery::nextDelayMs() const
{
    return FSchedule->NextDelayMs();
}

void TLoadRecovery::retryNow()
{
    FSchedule->RetryNow();
}

void TLoadRecovery::LoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !FShowing && !info.isErrorPage()) {
        // The page is back, exactly as a normal load.
        FSchedule->Reset();
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && FShowing) {
        FShowing = false;
        return;
    }
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    constexpr int Aborted = -3;
    if (info.errorCode() == Aborted || info.url() == OfflineRetryAddress())
        return;
    if (!IsTransientNetError(info.errorCode())) {
        // The engine's page stands; a retry under way ends here.
        FSchedule->Reset();
        return;
    }
    FShowing = true;
    const int delay = FSchedule->Failed(info.url());
    FPage->setHtml(OfflinePageHtml((delay + 999) / 1000), QUrl(QStringLiteral("about:blank")));
}
