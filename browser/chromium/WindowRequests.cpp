#include "WindowRequests.h"

#include "KeyHold.h"
#include "ShownGate.h"

#include <QTimer>
#include <QUuid>
#include <QWidget>

namespace {

constexpr int SizeCheckMs = 25;
constexpr int SizeChecks = 40;
const QString FullScreenBinding = QStringLiteral("zorvekFullScreen");
const QString CloseBinding = QStringLiteral("zorvekClose");
const QString LeaveBinding = QStringLiteral("zorvekLeaveFullScreen");
const char LeaveNow[] = "document.fullscreenElement && document.exitFullscreen()";

const char FullScreenScript[] = R"JS(if (window === top) {
    document.addEventListener('fullscreenchange', function () {
        zorvekFullScreen(document.fullscreenElement ? 'on' : 'off');
    }, true);
})JS";

// In the page's own world, where the page calls it; the binding is taken from the page's reach first.
const char CloseScript[] = R"JS((function () {
    var ask = window.zorvekClose;
    delete window.zorvekClose;
    if (window !== top || typeof ask !== 'function') return;
    Object.defineProperty(window, 'close', {value: function close() { ask(''); }, writable: true,
        configurable: true, enumerable: true});
})();)JS";

// In the page's own world too: the page's leaving asks the window to go first, so that its
// fullscreenchange handler reads the size the window gives back. Answered as the browser's own function
// would be, once the page has left.
const char LeaveScript[] = R"JS((function () {
    var ask = window.zorvekLeaveFullScreen;
    delete window.zorvekLeaveFullScreen;
    if (window !== top || typeof ask !== 'function') return;
    function replace(name, promised) {
        var own = Document.prototype[name];
        if (typeof own !== 'function') return;
        var f = {[name]: function () {
            if (this !== document || !document.fullscreenElement) return own.apply(this, arguments);
            ask('');
            if (!promised) return undefined;
            return new Promise(function (done) {
                document.addEventListener('fullscreenchange', function () { done(); }, {once: true});
            });
        }}[name];
        Object.defineProperty(Document.prototype, name, {value: f, writable: true, configurable: true,
            enumerable: true});
    }
    replace('exitFullscreen', true);
    replace('webkitExitFullscreen', false);
    replace('webkitCancelFullScreen', false);
})();)JS";

// In the page's own world too: while the window is hidden the page's request is refused as the browser
// refuses one it does not allow. The browser would grant it at once, and the page would learn of it only once
// it draws again, shown. Told by events whose names the page cannot know.
const char HiddenScript[] = R"JS((function (word) {
    if (window !== top) return;
    var hidden = false;
    document.addEventListener(word + '-hidden', function () { hidden = true; }, true);
    document.addEventListener(word + '-shown', function () { hidden = false; }, true);
    function refuse(name, promised) {
        var own = Element.prototype[name];
        if (typeof own !== 'function') return;
        var f = {[name]: function () {
            if (!hidden) return own.apply(this, arguments);
            var element = this;
            setTimeout(function () {
                element.dispatchEvent(new Event('fullscreenerror', {bubbles: true, composed: true}));
            });
            return promised ? Promise.reject(new TypeError('Permissions check failed')) : undefined;
        }}[name];
        Object.defineProperty(Element.prototype, name, {value: f, writable: true, configurable: true,
            enumerable: true});
    }
    refuse('requestFullscreen', true);
    refuse('webkitRequestFullscreen', false);
    refuse('webkitRequestFullScreen', false);
})('%1');)JS";

} // namespace

TChromiumWindowRequests::TChromiumWindowRequests(Send send, QWidget *host, std::function<QSize()> viewport,
                                                 std::function<void(const QString &)> runInOurWorld)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
    , FViewport(std::move(viewport))
    , FRunInOurWorld(std::move(runInOurWorld))
    , FWord(QStringLiteral("zorvek-shown-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

void TChromiumWindowRequests::TellShown()
{
    FRunInOurWorld(QStringLiteral("document.dispatchEvent(new Event('%1-%2'))")
                       .arg(FWord, FGate->IsOpen() ? QStringLiteral("shown") : QStringLiteral("hidden")));
}

void TChromiumWindowRequests::Exit()
{
    if (!FFullScreen)
        return;
    FExiting = true;
    SetFullScreen(false);
}

void TChromiumWindowRequests::Accept()
{
    if (!std::exchange(FExiting, false))
        return;
    // Where the page's own replacement of the function cannot answer it.
    FRunInOurWorld(QString::fromLatin1(LeaveNow));
}

void TChromiumWindowRequests::SetFullScreen(bool on)
{
    if (on == FFullScreen)
        return;
    FFullScreen = on;
    KeyHold::HoldEscape(FHost->window()->winId(), on);
    Q_EMIT FullScreenRequested(on);
}

void TChromiumWindowRequests::Attached()
{
    AddToWorld(OurWorld(), FullScreenBinding, QString::fromLatin1(FullScreenScript));
    AddToWorld(QString(), CloseBinding, QString::fromLatin1(CloseScript));
    AddToWorld(QString(), LeaveBinding, QString::fromLatin1(LeaveScript));
    Command(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
            {{QStringLiteral("source"), QString::fromLatin1(HiddenScript).arg(FWord)}});
    if (!FGate) {
        FGate = TShownGate::Of(FHost);
        connect(FGate, &TShownGate::Changed, this, &TChromiumWindowRequests::TellShown);
    }
}

bool TChromiumWindowRequests::PageEvent(const QString &method, const QJsonObject &params)
{
    // A new document in the main frame has no element in full screen, and its old one was not told.
    if (method == QLatin1String("Page.frameNavigated")
        && !params.value(QStringLiteral("frame")).toObject().contains(QStringLiteral("parentId"))) {
        SetFullScreen(false);
        // A document that came while the window is hidden starts out hidden too.
        if (FGate && !FGate->IsOpen())
            TellShown();
        return false;
    }
    const QString fullScreen = BindingCall(method, params, FullScreenBinding);
    if (!fullScreen.isNull()) {
        SetFullScreen(fullScreen == QLatin1String("on"));
        return true;
    }
    if (!BindingCall(method, params, LeaveBinding).isNull()) {
        // A full screen the window never took is left at once.
        if (FFullScreen)
            Exit();
        else
            FRunInOurWorld(QString::fromLatin1(LeaveNow));
        return true;
    }
    if (!BindingCall(method, params, CloseBinding).isNull()) {
        Q_EMIT CloseRequested();
        return true;
    }
    return false;
}
