#pragma once

#include "DevToolsPipe.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>

class QWidget;
class TChromiumDownloads;
class TChromiumSound;
class TForeignWindowCatch;
class TForeignWindowParking;
class QTimer;

// The program's one browser: the system's Chromium, started with the program's first page, every page of
// the program a page of it. Its pages share its login as a browser's tabs do. It lives as long as the
// program; a page that goes closes its page, not the browser.
class TBrowser : public QObject
{
    Q_OBJECT
public:
    // The system's Chromium, whose security fixes come with its updates; empty (said once) when there is none.
    static QString Program();
    // The program's browser, made (not yet started) at the first call.
    static TBrowser *Instance();

    TDevToolsPipe *Pipe() const { return FPipe; }
    TChromiumSound *Sound() const { return FSound; }
    TChromiumDownloads *Downloads() const { return FDownloads; }
    qint64 ProcessId() const;
    // The window class of every window of it, which tells them from every other program's.
    QByteArray WindowClass() const { return FClass; }
    // The device pixel ratio its pages start with.
    qreal Scale() const { return FScale; }

    // A page for `host`, `size` big at `scale` (device pixels per logical one), which the first page
    // starts the browser with; `ready` gets its target and the mark its window's title holds until it
    // first navigates. Not called once `host` has gone.
    using PageReady = std::function<void(const QString &target, const QString &mark)>;
    // The `opener`'s page (the launcher's, which lives as long as the program) is the first one whenever
    // the browser starts: the others are opened from it.
    void RequestPage(QWidget *host, QSize size, qreal scale, PageReady ready, bool opener = false);
    void ClosePage(const QString &target);
    // The main frame `frameId`'s page is shown in `host` (save dialogs go over it).
    void SetHost(const QString &target, QWidget *host);

    // Its window for the page whose mark is `mark`, once the browser has made it (never shown outside
    // ours); `taken` is not called once `context` has gone.
    void WindowFor(const QByteArray &mark, QObject *context, std::function<void(quintptr window)> taken);
    // A page's window back in hiding, before the window it was placed in goes (and would take it along).
    void GiveBack(quintptr window);

    // The login as it stands, kept here (as pages load, and every few seconds) for a browser that has to be
    // started again: what it had not written down yet (the session's cookies never are) would be gone, and
    // what it had may be older. Forgotten when the player clears it, and never taken back from before.
    void KeepCookies();
    void ForgetCookies();
    // What a browser started again gets.
    QJsonArray KeptCookies() const { return FCookies; }

    // On the pipe's thread: what answers an event of `session` at once (DevToolsPipe::Answer).
    void SetAnswer(const QString &session, TDevToolsPipe::Answer answer);
    void RemoveAnswer(const QString &session);

Q_SIGNALS:
    // The browser's own Target events that are not about a page being made for a host.
    void TargetEvent(const QString &method, const QJsonObject &params);
    // Events of a page's or a frame's session.
    void SessionEvent(const QString &method, const QJsonObject &params, const QString &session);
    // The browser died (a crash, the system's memory killer, a player's killall), and every page with it;
    // it is started again, and each host asks for its page again.
    void Died();

private:
    explicit TBrowser(QObject *parent);
    ~TBrowser() override;

    struct TRequest
    {
        QPointer<QWidget> Host;
        QString Mark;
        PageReady Ready;
        bool Opener = false;
    };
    void Start(QSize size, qreal scale);
    void Ended();
    void Restart();
    void Event(const QString &method, const QJsonObject &params, const QString &session);
    bool PageMade(const QString &method, const QJsonObject &params);
    void Hand(const QString &target);
    void ReleaseHeld();
    void Park(quintptr window);
    void HandWindows();
    void OpenNext();
    void OpenFromFirstPage(const QString &mark, int attempt);

    TDevToolsPipe *FPipe;
    TChromiumSound *FSound;
    TChromiumDownloads *FDownloads;
    QByteArray FClass;
    bool FStarted = false;
    bool FRestarting = false;
    QList<qint64> FDeaths; // when it died, in the last minute
    QJsonArray FCookies;
    bool FCookiesKept = false; // FCookies is the whole login, none kept yet otherwise
    int FCookiesCleared = 0; // how often the player cleared it
    QTimer *FKeepCookies;
    qreal FScale = 1;
    QString FFirstPage; // the page the browser started with, which opens the others
    QString FOpener; // our session on it
    QList<TRequest> FRequests; // the first one waits for its page, the others for their turn
    bool FOpening = false;
    QHash<QString, QJsonObject> FHeld; // windows of the first page's that may be the one being opened
    QHash<QString, QPointer<QWidget>> FHosts; // by target
    struct TWindowWanted
    {
        QByteArray Mark;
        QPointer<QObject> Context;
        std::function<void(quintptr)> Taken;
    };
    quintptr FParking = 0; // a hidden window of ours the browser's windows wait in
    std::unique_ptr<TForeignWindowParking> FParkedAsMade; // before the window manager sees them
    TForeignWindowCatch *FCatch = nullptr;
    QList<quintptr> FParked;
    QList<TWindowWanted> FWindowsWanted;
    QTimer *FTitles; // a parked window's title may name its page only a moment after it was made
    QMutex FAnswering;
    QHash<QString, TDevToolsPipe::Answer> FAnswers; // by session
};
