#pragma once

#include "PageHost.h"

#include <QHash>
#include <QJsonObject>

class QTimer;
class TBrowser;
class TChromiumCapture;
class TChromiumRepair;
class TChromiumSignIn;
class TChromiumFrames;
class TChromiumLeave;
class TChromiumNewWindows;
class TChromiumPart;
class TChromiumStartPage;
class TChromiumWindowRequests;
class TChromiumZoom;
class TDevToolsPipe;
class TPageWindow;
class TRetrySchedule;

// The page host on the system's Chromium: a page of the program's one browser (TBrowser), driven over the
// DevTools protocol on its pipe, its window placed inside ours. The page goes with the host.
class TChromiumHost : public TPageHost
{
    Q_OBJECT
public:
    TChromiumHost(Role role, QWidget *parent);
    ~TChromiumHost() override;

    void Load(const QUrl &address) override;
    QUrl Address() const override { return FAddress; }
    QUrl RequestedAddress() const override { return FRequested; }
    void ReloadOrRetry() override;
    void SetZoomFactor(qreal factor) override;
    void SetMuted(bool muted) override;
    void ExitFullScreen() override;
    // The browser gives its page the screen at once, its window taking the screen's size, and tells the
    // page when it gives the screen back by itself: only the window's own leaving waits for this.
    void AcceptFullScreen() override;
    void RunPageScript() override;
    void RunScript(const QString &code, ScriptDone done) override;
    qreal ZoomFactor() const override;
    bool DrawsInItsOwnWindow() const override { return true; }
    void ClearHistory() override;
    void Capture(const QRect &area, Captured done) override;
    void ClearAndReload(bool everything, Repaired done) override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void WindowPlaced();
    void Command(const QString &method, const QJsonObject &params = {},
                 std::function<void(const QJsonObject &)> done = {});
    void RunInOurWorld(const QString &expression);
    void Navigate(const QUrl &address);
    void SessionEvent(const QString &method, const QJsonObject &params, const QString &session);
    void TargetEvent(const QString &method, const QJsonObject &params);
    void PageEvent(const QString &method, const QJsonObject &params);
    void Attach(const QString &targetId);
    void AskForPage();
    void BrowserDied();
    void NavigationFailed(const QUrl &address, const QString &error);

    TBrowser *FBrowser;
    TDevToolsPipe *FPipe;
    TPageWindow *FWindow; // the browser's window of the page, in ours
    TRetrySchedule *FRetry;
    Role FRole;
    QString FMark; // what its window's title holds until its first address
    TChromiumStartPage *FStartPage;
    QString FTarget;
    QString FSession;
    QUrl FPending; // asked for before the page could take it
    QUrl FAddress;
    QUrl FRequested;
    QUrl FNavigating; // sent, not loaded yet
    bool FShowingOurPage = false;
    bool FMuted = false;
    bool FLoadFailed = false;
    bool FReloadAfterCrash = false;
    QHash<QString, QUrl> FDocuments; // main-frame document requests by id
    TChromiumZoom *FZoom;
    TChromiumWindowRequests *FRequests;
    TChromiumLeave *FLeave = nullptr;
    TChromiumFrames *FFrames;
    TChromiumNewWindows *FNewWindows;
    TChromiumSignIn *FSignIn;
    TChromiumCapture *FCapture;
    TChromiumRepair *FRepair;
    QList<TChromiumPart *> FParts; // hear the page's events first
};
