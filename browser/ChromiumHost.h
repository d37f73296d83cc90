#pragma once

#include "PageHost.h"

#include <QHash>
#include <QJsonObject>

class TChromiumDownloads;
class TChromiumFrames;
class TChromiumLeave;
class TChromiumNewWindows;
class TChromiumPart;
class TChromiumSound;
class TChromiumStartPage;
class TChromiumWindowRequests;
class TChromiumZoom;
class TDevToolsPipe;
class TPageWindow;
class TRetrySchedule;

// The page host on the system's Chromium: its own process, driven over the DevTools protocol on a pipe,
// its window placed inside ours. The browser and its profile are ours alone and end with the host.
class TChromiumHost : public TPageHost
{
    Q_OBJECT
public:
    // The Chromium the game page runs on: the system's, whose security fixes come with its updates, unless
    // ZORVEK_ENGINE=webengine asks for Qt WebEngine; empty for that, and (said once) when there is none.
    static QString ChosenProgram();

    TChromiumHost(const QString &program, QWidget *parent);
    ~TChromiumHost() override;

    qint64 ProcessId() const;

    void Load(const QUrl &address) override;
    QUrl Address() const override;
    QUrl RequestedAddress() const override;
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
    void ClearAndReload(bool everything) override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void Launch(const QString &program);
    void Command(const QString &method, const QJsonObject &params = {},
                 std::function<void(const QJsonObject &)> done = {});
    void RunInOurWorld(const QString &expression);
    void Navigate(const QUrl &address);
    void BrowserEvent(const QString &method, const QJsonObject &params, const QString &session);
    void TargetEvent(const QString &method, const QJsonObject &params);
    void PageEvent(const QString &method, const QJsonObject &params);
    void Attach(const QString &targetId);
    void NavigationFailed(const QUrl &address, const QString &error);

    TDevToolsPipe *FPipe;
    TPageWindow *FWindow; // the browser's window of the page, in ours
    TRetrySchedule *FRetry;
    TChromiumSound *FSound;
    TChromiumStartPage *FStartPage;
    TChromiumDownloads *FDownloads;
    QByteArray FClass; // the window class that tells its window from every other
    QString FTarget;
    QString FSession;
    QUrl FPending; // asked for before the page could take it
    QUrl FAddress;
    QUrl FRequested;
    bool FShowingOurPage = false;
    bool FLoadFailed = false;
    bool FReloadAfterCrash = false;
    QHash<QString, QUrl> FDocuments; // main-frame document requests by id
    TChromiumZoom *FZoom;
    TChromiumWindowRequests *FRequests;
    TChromiumLeave *FLeave = nullptr;
    TChromiumFrames *FFrames;
    TChromiumNewWindows *FNewWindows;
    QList<TChromiumPart *> FParts; // hear the page's events first
};
