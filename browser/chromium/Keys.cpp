#include "Keys.h"

#include "GameKeys.h"
#include "PageHost.h"
#include "Zoom.h"
#include "ZoomStore.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <cmath>

namespace {

const QString KeyBinding = QStringLiteral("zorvekKey");

// Keys are named as QKeySequence's portable text: letters and digits by their place on the keyboard
// (whatever the layout), other printable keys by their character, Shift then in the character.
const char KeyScript[] = R"JS((function () {
    // The game window's: done there, never seen by the page.
    var windowKeys = ['F5', 'Ctrl+R', 'Ctrl+F5', 'F11', 'F12', 'Ctrl++', 'Ctrl+=', 'Ctrl+-', 'Ctrl+0'];
    // The browser's own, that would open its windows and tools over the game or take the page away: the
    // page still sees them.
    var browserKeys = ['Ctrl+Shift+I', 'Ctrl+Shift+J', 'Ctrl+Shift+C', 'Ctrl+U', 'Ctrl+N', 'Ctrl+Shift+N',
        'Ctrl+T', 'Ctrl+Shift+T', 'Ctrl+W', 'Ctrl+Shift+W', 'Ctrl+F4', 'Ctrl+Q', 'Ctrl+Shift+Q', 'Ctrl+P',
        'Ctrl+Shift+P', 'Ctrl+S', 'Ctrl+O', 'Ctrl+F', 'Ctrl+G', 'Ctrl+Shift+G', 'Ctrl+H', 'Ctrl+J', 'Ctrl+D',
        'Ctrl+Shift+D', 'Ctrl+L', 'Ctrl+E', 'Ctrl+K', 'Ctrl+Shift+B', 'Ctrl+Shift+O', 'Ctrl+Shift+M',
        'Ctrl+Shift+Del', 'Ctrl+Shift+R', 'Shift+F5', 'Ctrl+Shift+F5', 'Shift+Esc', 'Alt+Left', 'Alt+Right',
        'Alt+Home', 'Alt+F', 'Alt+E', 'F3', 'Shift+F3', 'F6', 'Shift+F6', 'F7', 'F10', 'Back', 'Forward',
        'Ctrl+Shift++', 'Ctrl+Shift+-', 'Ctrl+Shift+0'];
    // Both the window's (leaving its full screen) and the page's.
    var sharedKeys = ['Esc'];
    var names = {Escape: 'Esc', ArrowLeft: 'Left', ArrowRight: 'Right', Delete: 'Del', BrowserBack: 'Back',
        BrowserForward: 'Forward'};
    function name(e) {
        var key, shifted = true;
        if (/^Key[A-Z]$/.test(e.code)) key = e.code.slice(3);
        else if (/^(Digit|Numpad)[0-9]$/.test(e.code)) key = e.code.slice(-1);
        else if (e.key.length === 1) { key = e.key; shifted = false; }
        else key = names[e.key] || e.key;
        return (e.ctrlKey ? 'Ctrl+' : '') + (e.altKey ? 'Alt+' : '') + (e.shiftKey && shifted ? 'Shift+' : '') + key;
    }
    window.addEventListener('keydown', function (e) {
        var keys = name(e);
        if (windowKeys.indexOf(keys) >= 0) {
            e.preventDefault();
            e.stopImmediatePropagation();
        } else if (browserKeys.indexOf(keys) >= 0) {
            e.preventDefault();
            return;
        } else if (sharedKeys.indexOf(keys) < 0) {
            return;
        }
        zorvekKey(keys);
    }, true);
    // Ctrl with the wheel (and a touch pad's pinch) zooms the game window's way, in notches of 120.
    window.addEventListener('wheel', function (e) {
        if (!e.ctrlKey) return;
        e.preventDefault();
        e.stopImmediatePropagation();
        zorvekKey('Wheel ' + e.wheelDeltaY + ' ' + e.deltaY + ' ' + devicePixelRatio);
    }, {capture: true, passive: false});
})();)JS";

} // namespace

TChromiumKeys::TChromiumKeys(Send send, TPageHost *host, TChromiumZoom *zoom)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
    , FZoom(zoom)
{
    // The game page's keys, for the times the window, not the browser, has the keyboard, and for those the
    // page's listener hands over; the launcher page has none.
    if (!zoom)
        return;
    AddGameKeys(host,
                {[this](bool bypassCache) { Reload(bypassCache); }, [this](int percent) { FZoom->SetPercent(percent); },
                 [this] { return FZoom->Percent(); }});
}

// Past the cache only for a page of the site's: our page for an unreachable one (about:blank to the
// windows) tries the site again.
void TChromiumKeys::Reload(bool bypassCache)
{
    if (bypassCache && FHost->Address().scheme() != QLatin1String("about"))
        Command(QStringLiteral("Page.reload"), {{QStringLiteral("ignoreCache"), true}});
    else
        FHost->ReloadOrRetry();
}

void TChromiumKeys::Attached()
{
    AddToWorld(OurWorld(), KeyBinding, QString::fromLatin1(KeyScript));
}

void TChromiumKeys::FrameAttached(const Send &frame)
{
    AddToWorld(frame, OurWorld(), KeyBinding, QString::fromLatin1(KeyScript));
}

bool TChromiumKeys::PageEvent(const QString &method, const QJsonObject &params)
{
    const QString keys = BindingCall(method, params, KeyBinding);
    if (keys.isNull())
        return false;
    if (!FZoom)
        return true;
    if (keys.startsWith(QLatin1String("Wheel "))) {
        const int steps = WheelSteps(keys.split(QLatin1Char(' ')));
        if (steps != 0)
            FZoom->SetPercent(FZoom->Percent() + steps * ZoomStore::ZoomStep);
        return true;
    }
    ActivateShortcut(FHost->window(), QKeySequence::fromString(keys, QKeySequence::PortableText));
    return true;
}

// A notch is 120 of the browser's pixels, told to the page in its own whole pixels: fewer at a zoom, and
// rounded down. A wheel's notches come whole; a touch pad's in small parts, which add up.
int TChromiumKeys::WheelSteps(const QStringList &parts)
{
    const qreal wheel = parts.value(1).toDouble();
    const qreal delta = parts.value(2).toDouble();
    const qreal pageScale = parts.value(3).toDouble();
    const qreal ratio = pageScale > 0 && FZoom->BrowserScale() > 0 ? pageScale / FZoom->BrowserScale() : 1;
    const qreal value = wheel != 0 ? wheel * ratio : delta != 0 ? -std::copysign(120.0, delta) : 0;
    if (qAbs(value) >= 60)
        return qRound(value / 120);
    FWheelRest += value;
    const int steps = int(FWheelRest / 120);
    FWheelRest -= steps * 120;
    return steps;
}

bool TChromiumKeys::ActivateShortcut(QWidget *window, const QKeySequence &keys)
{
    if (!window || keys.isEmpty())
        return false;
    for (QShortcut *shortcut : window->findChildren<QShortcut *>()) {
        const auto *owner = qobject_cast<QWidget *>(shortcut->parent());
        if (shortcut->isEnabled() && shortcut->keys().contains(keys) && owner && owner->window() == window
            && owner->isVisible()) {
            Q_EMIT shortcut->activated();
            return true;
        }
    }
    return false;
}
