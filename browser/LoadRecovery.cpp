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

// The engine's network errors that pass by themselves: the server or the network is not there now. A
// permanent failure (a TLS handshake refused, a proxy that will not tunnel, an invalid address) keeps the
// engine's own page, which says what went wrong; retrying would never end.
bool IsTransient(int errorCode)
{
    switch (errorCode) {
    case -7: // TIMED_OUT
    case -15: // SOCKET_NOT_CONNECTED: a connection reset while it was still being made
    case -21: // NETWORK_CHANGED
    case -100: // CONNECTION_CLOSED
    case -101: // CONNECTION_RESET
    case -102: // CONNECTION_REFUSED
    case -103: // CONNECTION_ABORTED
    case -104: // CONNECTION_FAILED
    case -105: // NAME_NOT_RESOLVED
    case -106: // INTERNET_DISCONNECTED
    case -109: // ADDRESS_UNREACHABLE
    case -118: // CONNECTION_TIMED_OUT
    case -137: // NAME_RESOLUTION_FAILED
    case -324: // EMPTY_RESPONSE: taken and closed unanswered, as by a server going down
        return true;
    default:
        return false;
    }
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
    constexpr int Aborted = -3;
    if (info.errorCode() == Aborted || info.url() == RetryAddress)
        return;
    if (!IsTransient(info.errorCode())) {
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
