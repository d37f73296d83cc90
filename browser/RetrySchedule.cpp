#include "RetrySchedule.h"

#include <QTimer>

TRetrySchedule::TRetrySchedule(QObject *parent, int firstDelayMs, int longestDelayMs)
    : QObject(parent)
    , FTimer(new QTimer(this))
    , FFirstDelayMs(firstDelayMs)
    , FLongestDelayMs(longestDelayMs)
    , FDelayMs(firstDelayMs)
{
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TRetrySchedule::RetryNow);
    // Where the desktop reports reachability; elsewhere the timer alone tries again. Looked for once: the
    // search goes through the plugin folders.
    static const bool available = QNetworkInformation::instance()
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (available)
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &TRetrySchedule::ReachabilityChanged);
}

int TRetrySchedule::Failed(const QUrl &address)
{
    FFailed = address;
    const int delay = FDelayMs;
    FTimer->start(delay);
    FDelayMs = qMin(FDelayMs * 2, FLongestDelayMs);
    return delay;
}

void TRetrySchedule::Reset()
{
    Cancel();
    FDelayMs = FFirstDelayMs;
}

void TRetrySchedule::Cancel()
{
    FFailed.clear();
    FTimer->stop();
}

void TRetrySchedule::RetryNow()
{
    if (FFailed.isEmpty())
        return;
    FTimer->stop();
    Q_EMIT Retry(FFailed);
}

void TRetrySchedule::ReachabilityChanged(QNetworkInformation::Reachability reachability)
{
    if (reachability == QNetworkInformation::Reachability::Online)
        RetryNow();
}
