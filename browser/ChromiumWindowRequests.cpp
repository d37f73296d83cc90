#include "ChromiumWindowRequests.h"

#include "KeyHold.h"

#include <QTimer>
#include <QWidget>

namespace {

constexpr int SizeCheckMs = 25;
constexpr int SizeChecks = 40;
const QString FullScreenBinding = QStringLiteral("zorvekFullScreen");
const QString CloseBinding = QStringLiteral("zorvekClose");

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

} // namespace

TChromiumWindowRequests::TChromiumWindowRequests(Send send, QWidget *host, std::function<QSize()> viewport)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
    , FViewport(std::move(viewport))
{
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
    Command(
        QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), QStringLiteral("document.fullscreenElement && document.exitFullscreen()")}});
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
}

bool TChromiumWindowRequests::PageEvent(const QString &method, const QJsonObject &params)
{
    // A new document in the main frame has no element in full screen, and its old one was not told.
    if (method == QLatin1String("Page.frameNavigated")
        && !params.value(QStringLiteral("frame")).toObject().contains(QStringLiteral("parentId"))) {
        SetFullScreen(false);
        return false;
    }
    const QString fullScreen = BindingCall(method, params, FullScreenBinding);
    if (!fullScreen.isNull()) {
        SetFullScreen(fullScreen == QLatin1String("on"));
        return true;
    }
    if (!BindingCall(method, params, CloseBinding).isNull()) {
        Q_EMIT CloseRequested();
        return true;
    }
    return false;
}
