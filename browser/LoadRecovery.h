#pragma once

#include <QObject>
#include <QUrl>

class QWebEngineLoadingInfo;
class QWebEnginePage;
class TRetrySchedule;

// A page whose main frame cannot be reached for now (connection refused, reset or closed unanswered, name not
// resolved, timed out, no route, no network) shows a page of ours instead of the engine's, and the address is tried
// again by itself on the schedule of TRetrySchedule. Permanent failures (TLS, proxy) keep the engine's page,
// which explains them; HTTP error statuses are the portal's own pages and stay as they come.
class TLoadRecovery : public QObject
{
    Q_OBJECT
public:
    explicit TLoadRecovery(QWebEnginePage *page);

    bool isShowingOurPage() const;
    QUrl failedAddress() const;
    int nextDelayMs() const;
    // Tries the failed address now (the page's button, Refresh, F5).
    void retryNow();

private:
    void LoadingChanged(const QWebEngineLoadingInfo &info);

    QWebEnginePage *FPage;
    TRetrySchedule *FSchedule;
    bool FShowing = false; // our own page is being put in
};
