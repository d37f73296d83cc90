#include "LoadRecovery.h"

#include <QBuffer>
#include <QFile>
#include <QNetworkInformation>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

const QUrl TLoadRecovery::RetryAddress(QStringLiteral("zorvek-retry:now"));

namespace {

QString OfflinePageHtml(int delaySeconds)
{
    static const QString page = [] {
        QFile file(QStringLiteral(":/pages/offline.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    static const QString emblem = [] {
        QFile file(QStringLiteral(":/ICON/MAINICON"));
        return file.open(QIODevice::ReadOnly)
            ? QStringLiteral("data:image/png;base64,") + QString::fromLatin1(file.readAll().toBase64())
            : QString();
    }();
    QString html = page;
    html.replace(QStringLiteral("{{EMBLEM}}"), emblem);
    html.replace(QStringLiteral("{{DELAY}}"), QString::number(delaySeconds));
    html.replace(QStringLiteral("{{RETRY}}"), TLoadRecovery::RetryAddress.toString());
    return html;
}

} // namespace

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
    // A load given up for another one (a new address, a reload) is no failure of the network.
    constexpr int Aborted = -3;
    constexpr int TimedOut = -7;
    const bool unreachable = info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain
        || info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain || info.errorCode() == TimedOut;
    if (!unreachable || info.errorCode() == Aborted || info.url() == RetryAddress)
        return;
    FFailed = info.url();
    ShowOurPage();
}

void TLoadRecovery::ShowOurPage()
{
    FShowing = true;
    FPage->setHtml(OfflinePageHtml((FDelayMs + 999) / 1000), QUrl(QStringLiteral("about:blank")));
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
