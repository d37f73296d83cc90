#pragma once

#include <QObject>
#include <QUrl>

class QTimer;
class QWebEngineLoadingInfo;
class QWebEnginePage;

// A page whose main frame cannot be reached for now (connection refused, reset or closed unanswered, name not
// resolved, timed out, no route, no network) shows a page of ours instead of the engine's, and the address is tried
// again by itself: after 2 s, then twice as long each time up to 30 s, and at once when the desktop says
// the network is back. Permanent failures (TLS, proxy) keep the engine's page, which explains them; HTTP
// error statuses are the portal's own pages and stay as they come.
class TLoadRecovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstDelayMs = 2000;
    static constexpr int LongestDelayMs = 30000;
    // The address our page's button goes to; the page refuses it and tries again instead.
    static const QUrl RetryAddress;

    explicit TLoadRecovery(QWebEnginePage *page);

    bool isShowingOurPage() const { return !FFailed.isEmpty(); }
    QUrl failedAddress() const { return FFailed; }
    int nextDelayMs() const { return FDelayMs; }
    // Tries the failed address now (the page's button, Refresh, F5).
    void retryNow();

private:
    void LoadingChanged(const QWebEngineLoadingInfo &info);
    void ShowOurPage();
    void WatchNetwork();

    QWebEnginePage *FPage;
    QTimer *FTimer;
    QUrl FFailed; // empty while the page shows what it should
    int FDelayMs = FirstDelayMs;
    bool FShowing = false; // our own page is being put in
};
