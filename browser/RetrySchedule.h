#pragma once

#include <QNetworkInformation>
#include <QObject>
#include <QUrl>

class QTimer;

// The tries of an address that could not be reached for now, whatever engine loads it: after 2 s, then
// twice as long each time up to 30 s, at once on the player's word, and at once when the desktop says the
// network is back. A load that comes up, or fails for good, ends them and starts the waits from the first.
class TRetrySchedule : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstDelayMs = 2000;
    static constexpr int LongestDelayMs = 30000;

    explicit TRetrySchedule(QObject *parent, int firstDelayMs = FirstDelayMs, int longestDelayMs = LongestDelayMs);

    bool HasFailed() const { return !FFailed.isEmpty(); }
    QUrl FailedAddress() const { return FFailed; }
    // The wait before the try after the next failure.
    int NextDelayMs() const { return FDelayMs; }

    // `address` could not be reached for now: tried again after the wait returned, each wait twice the last.
    int Failed(const QUrl &address);
    // The page came up, or failed for good: no more tries, and the next failure waits the first delay.
    void Reset();
    // Another address was asked for: the failed one is no longer tried, the waits keep their length.
    void Cancel();
    // Tries the failed address now (the page's button, Refresh, F5); nothing while none failed.
    void RetryNow();
    // The desktop's word on the network: back online, the failed address is tried at once.
    void ReachabilityChanged(QNetworkInformation::Reachability reachability);

Q_SIGNALS:
    void Retry(const QUrl &address);

private:
    QTimer *FTimer;
    QUrl FFailed; // empty while nothing is to be tried
    const int FFirstDelayMs;
    const int FLongestDelayMs;
    int FDelayMs;
};
