#include "Host.h"

#include "Browser.h"
#include "Capture.h"
#include "ComingBack.h"
#include "DevToolsPipe.h"
#include "Dialogs.h"
#include "Downloads.h"
#include "Drops.h"
#include "FirstPaint.h"
#include "ForeignWindow.h"
#include "Frames.h"
#include "Keys.h"
#include "Leave.h"
#include "LoadProgress.h"
#include "NewWindows.h"
#include "Notifications.h"
#include "OfflinePage.h"
#include "PageScript.h"
#include "PageWindow.h"
#include "Repair.h"
#include "RetrySchedule.h"
#include "SchemeGuard.h"
#include "SignIn.h"
#include "Sound.h"
#include "StartPage.h"
#include "ViewSize.h"
#include "WindowRequests.h"
#include "Zoom.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

namespace {

// The script world of ours in every document: the style sheet calls for the page script, and our
// offline page's button, whose address no engine could go to.
const QString OurWorld = QStringLiteral("zorvek");
const QString RetryBinding = QStringLiteral("zorvekRetry");
const char RetryHook[] = R"JS(document.addEventListener('click', function (e) {
    var link = e.target.closest && e.target.closest('a[href^="zorvek-retry:"]');
    if (link && location.protocol === 'data:') { e.preventDefault(); zorvekRetry(''); }
}, true);)JS";

QUrl FrameAddress(const QJsonObject &frame)
{
    return QUrl(frame.value(QStringLiteral("url")).toString() + frame.value(QStringLiteral("urlFragment")).toString());
}

} // namespace

TChromiumHost::TChromiumHost(Role role, QWidget *parent)
    : TPageHost(parent)
    , FBrowser(TBrowser::Instance())
    , FPipe(FBrowser->Pipe())
    , FWindow(new TPageWindow(this))
    , FRetry(new TRetrySchedule(this))
    , FRole(role)
{
    // A window of our own, for the browser's to sit in; only its ancestors get one too. The window's other
    // widgets stay in the top-level's, whose system move starts from where the pointer last was in it.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_NativeWindow);
    setFocusPolicy(Qt::StrongFocus);
    // Every page's downloads, as the host's face tells.
    connect(FBrowser->Downloads(), &TChromiumDownloads::Progress, this, &TPageHost::DownloadProgress);
    connect(FBrowser->Downloads(), &TChromiumDownloads::Finished, this, &TPageHost::DownloadFinished);

    connect(FWindow, &TPageWindow::Placed, this, &TChromiumHost::WindowPlaced);
    connect(FRetry, &TRetrySchedule::Retry, this, &TChromiumHost::Navigate);
    connect(FBrowser, &TBrowser::TargetEvent, this, &TChromiumHost::TargetEvent);
    connect(FBrowser, &TBrowser::SessionEvent, this, &TChromiumHost::SessionEvent);
    const TChromiumPart::Send send = [this](const QString &method, const QJsonObject &params,
                                            TChromiumPart::Done done) { Command(method, params, std::move(done)); };
    FZoom = new TChromiumZoom(send, this);
    FRequests = new TChromiumWindowRequests(
        send, this, [this] { return FZoom->Viewport(); }, [this](const QString &code) { RunInOurWorld(code); });
    connect(FRequests, &TChromiumWindowRequests::FullScreenRequested, this, &TPageHost::FullScreenRequested);
    connect(FRequests, &TChromiumWindowRequests::CloseRequested, this, &TPageHost::CloseRequested);
    FLeave = new TChromiumLeave(send, this);
    FSignIn = new TChromiumSignIn(send, this);
    FCapture = new TChromiumCapture(send, this);
    FRepair = new TChromiumRepair(
        send, FPipe, [this] { return FSession; }, [this] { FBrowser->ForgetCookies(); }, this);
    FParts = {FLeave,
              new TChromiumDialogs(send, this),
              new TChromiumKeys(send, this, role == Role::Game ? FZoom : nullptr),
              FZoom,
              FRequests,
              FSignIn,
              new TChromiumDrops(send, this, FZoom),
              new TChromiumNotifications(send, this),
              new TChromiumViewSize(
                  send, FPipe, [this] { return FTarget; },
                  [this] { return (QSizeF(size()) * devicePixelRatioF() / FBrowser->Scale()).toSize(); }, this)};
    FNewWindows = new TChromiumNewWindows(
        send,
        [this](const QString &id) {
            FPipe->Send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), id}});
        },
        this);
    connect(FNewWindows, &TChromiumNewWindows::Requested, this, &TPageHost::NewWindowRequested);
    FStartPage = new TChromiumStartPage(
        send,
        [this] {
            if (FPending.isEmpty())
                return false;
            // Or once its window is ours.
            if (FWindow->Window())
                Navigate(std::exchange(FPending, QUrl()));
            return true;
        },
        this);
    FParts.prepend(FStartPage);
    auto *progress = new TChromiumLoadProgress(send, this, [this] { return FTarget; });
    connect(progress, &TChromiumLoadProgress::Progress, this, &TPageHost::LoadProgress);
    FParts << progress << new TChromiumSchemeGuard(send, this) << FNewWindows
           << new TChromiumFirstPaint(send, FWindow, [this] { return FTarget; });
    // Made last: every other part is told of the page's frames of other sites, and of their events.
    FParts.append(FFrames = new TChromiumFrames(send, FPipe, FParts, this));
    connect(FBrowser, &TBrowser::Died, this, &TChromiumHost::BrowserDied);
    auto *comingBack = new TComingBack(this);
    connect(FBrowser, &TBrowser::Died, comingBack, &TComingBack::Show);
    connect(FWindow, &TPageWindow::Shown, comingBack, &TComingBack::Hide);
    if (!ForeignWindow::Supported())
        comingBack->ShowUnavailable();
    // What a new browser's page needs to come back as it was.
    connect(this, &TPageHost::LoadFinished, FBrowser, &TBrowser::KeepCookies);
    AskForPage();
}

void TChromiumHost::AskForPage()
{
    FBrowser->RequestPage(
        this, size(), devicePixelRatioF(),
        [this](const QString &target, const QString &mark) {
            FMark = mark;
            FZoom->SetBrowserScale(FBrowser->Scale());
            Attach(target);
            FBrowser->WindowFor(mark.toUtf8(), this, [this](quintptr window) { FWindow->Take(window); });
            FWindow->Expect();
        },
        FRole == Role::Launcher);
}

// The page went with its browser: the next browser gets a page of ours again, which goes back to where
// this one was.
void TChromiumHost::BrowserDied()
{
    FTarget.clear();
    FSession.clear();
    FNavigating.clear();
    FWindow->Lost();
    const bool ours = FAddress.isEmpty() || FAddress == QUrl(QStringLiteral("about:blank"));
    if (FPending.isEmpty())
        FPending = ours || FRetry->HasFailed() ? FRequested : FAddress;
    Q_EMIT PageCrashed();
    AskForPage();
}

TChromiumHost::~TChromiumHost()
{
    FBrowser->GiveBack(FWindow->Window());
    if (!FSession.isEmpty())
        FBrowser->RemoveAnswer(FSession);
    FBrowser->ClosePage(FTarget);
}

void TChromiumHost::WindowPlaced()
{
    // Its first address named it; the page may go where it was asked to now.
    if (!FPending.isEmpty() && !FSession.isEmpty() && FStartPage->IsIn())
        Navigate(std::exchange(FPending, QUrl()));
}

void TChromiumHost::resizeEvent(QResizeEvent *event)
{
    TPageHost::resizeEvent(event);
    FWindow->Fit();
    FZoom->Follow();
}

bool TChromiumHost::event(QEvent *event)
{
    // On a screen of another scale the browser's window keeps its size in our pixels, and its page its
    // size in CSS pixels.
    if (event->type() == QEvent::ScreenChangeInternal) {
        FWindow->Fit();
        FZoom->Follow();
    }
    return TPageHost::event(event);
}

void TChromiumHost::focusInEvent(QFocusEvent *event)
{
    TPageHost::focusInEvent(event);
    FWindow->HostFocused();
}

void TChromiumHost::Command(const QString &method, const QJsonObject &params,
                            std::function<void(const QJsonObject &)> done)
{
    if (FLeave && (method == QLatin1String("Page.navigate") || method == QLatin1String("Page.reload")))
        FLeave->Departing(method, params);
    TDevToolsPipe::Reply reply;
    // The browser outlives its pages' hosts.
    if (done)
        reply = [done = std::move(done), alive = QPointer<TChromiumHost>(this)](const QJsonObject &result,
                                                                                const QString &) {
            if (alive)
                done(result);
        };
    FPipe->Send(method, params, FSession, std::move(reply));
}

void TChromiumHost::RunInOurWorld(const QString &expression)
{
    if (FSession.isEmpty())
        return;
    Command(QStringLiteral("Page.createIsolatedWorld"),
            {{QStringLiteral("frameId"), FTarget}, {QStringLiteral("worldName"), OurWorld}},
            [this, expression](const QJsonObject &world) {
                const int context = world.value(QStringLiteral("executionContextId")).toInt();
                if (context)
                    Command(QStringLiteral("Runtime.evaluate"),
                            {{QStringLiteral("expression"), expression}, {QStringLiteral("contextId"), context}});
            });
}

void TChromiumHost::SessionEvent(const QString &method, const QJsonObject &params, const QString &session)
{
    // The page's session tells of its frames' sessions.
    if (session == FSession)
        PageEvent(method, params);
    else if (FFrames->Has(session))
        FFrames->SessionEvent(session, method, params);
}

void TChromiumHost::TargetEvent(const QString &method, const QJsonObject &params)
{
    const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
    const QString id = info.isEmpty() ? params.value(QStringLiteral("targetId")).toString()
                                      : info.value(QStringLiteral("targetId")).toString();
    const QUrl address(info.value(QStringLiteral("url")).toString());
    const bool page = info.value(QStringLiteral("type")).toString() == QLatin1String("page");
    if (method == QLatin1String("Target.targetCreated") && page) {
        // Only the windows our page opens (or a frame of it: the page is their opener too) are ours to close.
        if (!FTarget.isEmpty() && id != FTarget && info.value(QStringLiteral("openerId")).toString() == FTarget)
            FNewWindows->Created(id);
    } else if (method == QLatin1String("Target.targetInfoChanged") && id != FTarget) {
        // Another page's, or a window of the page's, closed as it was made.
    } else if (method == QLatin1String("Target.targetInfoChanged") && !address.isEmpty()) {
        // The page's committed address, for an error page the one it could not load: the page tells no
        // frameNavigated for a document committed while its renderer was still starting (a new browser's
        // first page).
        const bool ours = address.scheme() == QLatin1String("data") || address.scheme() == QLatin1String("about");
        FAddress = ours ? QUrl(QStringLiteral("about:blank")) : address;
    } else if (method == QLatin1String("Target.targetDestroyed") && id == FTarget) {
        FTarget.clear();
        FSession.clear();
        Q_EMIT CloseRequested();
    } else if (method == QLatin1String("Target.targetCrashed") && id == FTarget) {
        Q_EMIT PageCrashed();
        // Once per page that came up, so that a page that brings its process down at every load does not
        // load for ever.
        if (FReloadAfterCrash) {
            FReloadAfterCrash = false;
            Command(QStringLiteral("Page.reload"));
        }
    }
}

void TChromiumHost::Attach(const QString &targetId)
{
    FTarget = targetId;
    FPipe->Send(QStringLiteral("Target.attachToTarget"),
                {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}}, {},
                [this, alive = QPointer<TChromiumHost>(this)](const QJsonObject &result, const QString &) {
                    if (!alive)
                        return;
                    FSession = result.value(QStringLiteral("sessionId")).toString();
                    if (FSession.isEmpty())
                        return;
                    FBrowser->SetAnswer(FSession, FSignIn->Answer());
                    FBrowser->Sound()->SetMuted(FTarget, FMuted);
                    Command(QStringLiteral("Page.enable"));
                    Command(QStringLiteral("Runtime.enable"));
                    Command(QStringLiteral("Network.enable"));
                    // The Fetch domain, which holds the documents for the navigation filter, is the sign-in part's.
                    Command(
                        QStringLiteral("Runtime.addBinding"),
                        {{QStringLiteral("name"), RetryBinding}, {QStringLiteral("executionContextName"), OurWorld}});
                    Command(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
                            {{QStringLiteral("source"), StyleSheetShimSource() + QString::fromLatin1(RetryHook)},
                             {QStringLiteral("worldName"), OurWorld}});
                    for (TChromiumPart *part : std::as_const(FParts))
                        part->Attached();
                    FStartPage->Begin(FTarget, FMark);
                });
}

void TChromiumHost::PageEvent(const QString &method, const QJsonObject &params)
{
    for (TChromiumPart *part : std::as_const(FParts)) {
        if (part->PageEvent(method, params))
            return;
    }
    const QString frameId = params.value(QStringLiteral("frameId")).toString();
    if (method == QLatin1String("Page.frameStartedLoading") && frameId == FTarget) {
        FLoadFailed = false;
        Q_EMIT LoadStarted();
        Q_EMIT LoadProgress(0);
    } else if (method == QLatin1String("Page.frameStartedNavigating") && frameId == FTarget
               && params.value(QStringLiteral("url")).toString() == QLatin1String("about:blank")) {
        // The browser tells no frameNavigated for about:blank, which nothing can hold up or refuse.
        FAddress = QUrl(QStringLiteral("about:blank"));
    } else if (method == QLatin1String("Page.loadEventFired")) {
        // Up: not merely stopped, as a page is when its process dies.
        if (!FLoadFailed && !FShowingOurPage)
            FReloadAfterCrash = true;
    } else if (method == QLatin1String("Page.frameStoppedLoading") && frameId == FTarget) {
        // about:blank tells no load event.
        if (FAddress == QUrl(QStringLiteral("about:blank")) && !FLoadFailed && !FShowingOurPage)
            FReloadAfterCrash = true;
        FNavigating.clear();
        Q_EMIT LoadProgress(100);
        Q_EMIT LoadFinished(!FLoadFailed);
    } else if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        if (frame.value(QStringLiteral("id")).toString() != FTarget)
            return;
        // Committed: the same address asked for again is a new load.
        FNavigating.clear();
        const QUrl address = FrameAddress(frame);
        // Our own pages (the blank one it starts on, the offline one) are data: addresses, which no page may
        // go to by itself.
        const bool ours = address.scheme() == QLatin1String("data");
        FShowingOurPage = ours && FRetry->HasFailed();
        // An error page stands for the address it could not load.
        const QString unreachable = frame.value(QStringLiteral("unreachableUrl")).toString();
        FAddress = ours ? QUrl(QStringLiteral("about:blank")) : unreachable.isEmpty() ? address : QUrl(unreachable);
        if (!ours && !frame.contains(QStringLiteral("unreachableUrl"))) {
            // The page is back, exactly as a normal load.
            FRetry->Reset();
        }
    } else if (method == QLatin1String("Page.navigatedWithinDocument") && frameId == FTarget) {
        FAddress = QUrl(params.value(QStringLiteral("url")).toString());
    } else if (method == QLatin1String("Network.requestWillBeSent") && frameId == FTarget
               && params.value(QStringLiteral("type")).toString() == QLatin1String("Document")) {
        const QUrl address(params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString());
        FDocuments.insert(params.value(QStringLiteral("requestId")).toString(), address);
        if (address.scheme() != QLatin1String("data"))
            FRequested = address;
    } else if (method == QLatin1String("Network.loadingFinished")) {
        FDocuments.remove(params.value(QStringLiteral("requestId")).toString());
    } else if (method == QLatin1String("Network.loadingFailed")) {
        const QString request = params.value(QStringLiteral("requestId")).toString();
        if (FDocuments.contains(request))
            NavigationFailed(FDocuments.take(request), params.value(QStringLiteral("errorText")).toString());
    } else if (method == QLatin1String("Fetch.requestPaused")) {
        const QUrl address(params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString());
        const QString request = params.value(QStringLiteral("requestId")).toString();
        // Documents come here only for a filter set on the host (the sign-in part lets the others go at
        // once); our own page is always let through.
        if (address.scheme() == QLatin1String("data") || NavigationAllowed(address))
            Command(QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), request}});
        else
            Command(
                QStringLiteral("Fetch.failRequest"),
                {{QStringLiteral("requestId"), request}, {QStringLiteral("errorReason"), QStringLiteral("Aborted")}});
    } else if (method == QLatin1String("Runtime.bindingCalled")
               && params.value(QStringLiteral("name")).toString() == RetryBinding) {
        FRetry->RetryNow();
    }
}

void TChromiumHost::NavigationFailed(const QUrl &address, const QString &error)
{
    if (error == QLatin1String("net::ERR_ABORTED") || address.scheme() == QLatin1String("data"))
        return;
    FLoadFailed = true;
    Q_EMIT LoadFailed(address);
    if (!IsTransientNetError(error)) {
        // The engine's page stands; a retry under way ends here.
        FRetry->Reset();
        return;
    }
    const QString html = OfflinePageHtml((FRetry->Failed(address) + 999) / 1000);
    Navigate(
        QUrl(QStringLiteral("data:text/html;charset=utf-8;base64,") + QString::fromLatin1(html.toUtf8().toBase64())));
}

void TChromiumHost::Navigate(const QUrl &address)
{
    // Its window is known by its first address until it is ours.
    if (FSession.isEmpty() || !FStartPage->IsIn() || !FWindow->Window()) {
        FPending = address;
        return;
    }
    // On its way, not committed: the browser lost the second of two such loads, and every load after it.
    if (address == FNavigating)
        return;
    FNavigating = address;
    Command(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), address.toString(QUrl::FullyEncoded)}},
            [this](const QJsonObject &result) {
                if (result.contains(QStringLiteral("errorText")))
                    FNavigating.clear();
            });
}

void TChromiumHost::Load(const QUrl &address)
{
    FRequested = address;
    FRetry->Cancel();
    Navigate(address);
}

void TChromiumHost::ReloadOrRetry()
{
    if (FSession.isEmpty())
        return; // the page comes back by itself, where it was
    if (FRetry->HasFailed())
        FRetry->RetryNow();
    else
        Command(QStringLiteral("Page.reload"));
}

void TChromiumHost::SetZoomFactor(qreal factor)
{
    FZoom->SetFactor(factor);
}

void TChromiumHost::SetMuted(bool muted)
{
    FMuted = muted;
    FBrowser->Sound()->SetMuted(FTarget, muted);
}

void TChromiumHost::ExitFullScreen()
{
    FRequests->Exit();
}

void TChromiumHost::AcceptFullScreen()
{
    FRequests->Accept();
}

void TChromiumHost::RunPageScript()
{
    // With the old engine's style sheet calls it needs: a document that commits while a new browser's
    // renderer is still starting may have missed the scripts every new document gets.
    RunInOurWorld(StyleSheetShimSource() + PageScriptSource());
}

void TChromiumHost::RunScript(const QString &code, ScriptDone done)
{
    if (FSession.isEmpty()) {
        if (done)
            done({});
        return;
    }
    Command(QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), code},
             {QStringLiteral("returnByValue"), true},
             {QStringLiteral("awaitPromise"), true}},
            [done = std::move(done)](const QJsonObject &reply) {
                if (!done)
                    return;
                if (reply.contains(QStringLiteral("exceptionDetails")))
                    done({});
                else
                    done(reply.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toVariant());
            });
}

qreal TChromiumHost::ZoomFactor() const
{
    return FZoom->Factor();
}

void TChromiumHost::ClearHistory()
{
    Command(QStringLiteral("Page.resetNavigationHistory"));
}

void TChromiumHost::Capture(const QRect &area, Captured done)
{
    if (FSession.isEmpty() || !FWindow->Window())
        return done({}, QStringLiteral("游戏画面还没有显示出来"));
    FCapture->Take(area, std::move(done));
}

void TChromiumHost::ClearAndReload(bool everything, Repaired done)
{
    // Our offline page stands for the address it could not load.
    FRepair->Run(FAddress.scheme().startsWith(QLatin1String("http")) ? FAddress : FRequested, everything,
                 std::move(done));
}
