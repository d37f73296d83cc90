/*
 * Gives the page a replaced Notification API and passes its notices on as the host's Notified
 * signal. The script put into new documents decides the permission from the host's notification
 * site and sends title and body as JSON through a binding. PageEvent keeps the origin of each
 * context of the page's own world and checks a binding call against it before anything is emitted.
 * Attached starts this afresh for each session, and a change of site replaces the script.
 */
#include "Notifications.h"

#include "PageHost.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString NotifyBinding = QStringLiteral("zorvekNotify");
// Both limits count UTF-16 units and are applied on our side, whatever length the page sends.
constexpr int TitleLength = 120;
constexpr int BodyLength = 400;

// In the page's own world, where the page calls them; the binding is taken from the page's reach first.
// Permission is the document's own origin's, read before any script of the page's runs. Where the
// binding is missing (a frame of another site) nothing is granted.
const char NotifyScript[] = R"JS((function () {
    var site = %1[0], tell = window.zorvekNotify;
    delete window.zorvekNotify;
    var permission = typeof tell === 'function' && site !== '' && self.origin === site ? 'granted' : 'denied';
    function text(value) { return value === undefined || value === null ? '' : String(value); }
    function show(title, options) {
        if (permission !== 'granted') return false;
        options = options || {};
        tell(JSON.stringify({title: text(title), body: text(options.body)}));
        return true;
    }
    function fire(target, type) {
        var event = new Event(type);
        target.dispatchEvent(event);
        var handler = target['on' + type];
        if (typeof handler === 'function') handler.call(target, event);
    }
    class Notification extends EventTarget {
        constructor(title, options) {
            if (arguments.length < 1)
                throw new TypeError("Failed to construct 'Notification': 1 argument required, but only 0 present.");
            super();
            options = options || {};
            var self = this;
            this.title = String(title);
            this.body = text(options.body);
            this.tag = text(options.tag);
            this.icon = text(options.icon);
            this.data = options.data === undefined ? null : options.data;
            this.silent = !!options.silent;
            this.onclick = this.onshow = this.onerror = this.onclose = null;
            setTimeout(function () { fire(self, show(self.title, options) ? 'show' : 'error'); }, 0);
        }
        close() {}
        static get permission() { return permission; }
        static get maxActions() { return 2; }
        static requestPermission(done) {
            if (typeof done === 'function') setTimeout(function () { done(permission); }, 0);
            return Promise.resolve(permission);
        }
    }
    Object.defineProperty(window, 'Notification', {value: Notification, writable: true, configurable: true});
    var registration = window.ServiceWorkerRegistration && ServiceWorkerRegistration.prototype;
    if (!registration) return;
    Object.defineProperty(registration, 'showNotification', {writable: true, configurable: true,
        value: function showNotification(title, options) {
            if (!show(title, options))
                return Promise.reject(new TypeError('No notification permission has been granted for this origin.'));
            return Promise.resolve();
        }});
    Object.defineProperty(registration, 'getNotifications', {writable: true, configurable: true,
        value: function getNotifications() { return Promise.resolve([]); }});
})();)JS";

// The site goes into the script as JSON, so that quotes or backslashes in it cannot break the
// code. It is wrapped in an array, which the script unwraps with [0]: a site x gives ["x"][0].
QString Script(const QString &site)
{
    const QByteArray quoted = QJsonDocument(QJsonArray {site}).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(NotifyScript).arg(QString::fromUtf8(quoted));
}

} // namespace

TChromiumNotifications::TChromiumNotifications(Send send, TPageHost *host)
    : TChromiumPart(std::move(send), host)
    , FHost(host)
{
    // The site is written into the script's text, so a new site needs a new script. Before a
    // session there is nothing to replace, and Attached will read the site then. Documents already
    // open keep the permission they started with, as the script runs only in new ones.
    connect(host, &TPageHost::NotificationSiteChanged, this, [this] {
        if (!FAttached)
            return;
        if (!FScript.isEmpty())
            Command(QStringLiteral("Page.removeScriptToEvaluateOnNewDocument"),
                    {{QStringLiteral("identifier"), FScript}});
        AddScript();
    });
}

void TChromiumNotifications::Attached()
{
    // A new session: the old one's contexts and script went with it.
    FAttached = true;
    FScript.clear();
    FOrigins.clear();
    // Asked for before the script, which looks for the binding once, as it starts, and denies
    // permission when it is not there.
    Command(QStringLiteral("Runtime.addBinding"), {{QStringLiteral("name"), NotifyBinding}});
    AddScript();
}

void TChromiumNotifications::AddScript()
{
    // The identifier comes with the reply and is kept because the script can only be removed by
    // it.
    Command(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
            {{QStringLiteral("source"), Script(FHost->NotificationSite())}},
            [this](const QJsonObject &result) { FScript = result.value(QStringLiteral("identifier")).toString(); });
}

// No binding there: the frame's documents are denied whatever their site.
void TChromiumNotifications::FrameAttached(const Send &frame)
{
    // The script still goes in, so that the frame's pages find the replaced functions and a plain
    // refusal.
    frame(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"), {{QStringLiteral("source"), Script(QString())}}, {});
}

bool TChromiumNotifications::PageEvent(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("Runtime.executionContextCreated")) {
        const QJsonObject context = params.value(QStringLiteral("context")).toObject();
        // Only the page's own world is kept. A call from an isolated world, ours included, finds
        // no origin below and is dropped.
        if (context.value(QStringLiteral("auxData")).toObject().value(QStringLiteral("isDefault")).toBool())
            FOrigins.insert(context.value(QStringLiteral("id")).toInt(),
                            context.value(QStringLiteral("origin")).toString());
        return false;
    }
    if (method == QLatin1String("Runtime.executionContextDestroyed")) {
        // Entries go with their contexts, so that an id never answers for a document that is gone.
        FOrigins.remove(params.value(QStringLiteral("executionContextId")).toInt());
        return false;
    }
    if (method == QLatin1String("Runtime.executionContextsCleared")) {
        FOrigins.clear();
        return false;
    }
    const QString payload = BindingCall(method, params, NotifyBinding);
    // Null means another event or another binding's call, left for others to take.
    if (payload.isNull())
        return false;
    // Whose it is, is the browser's word: a page of another site calling the binding itself is not heard.
    const QString origin = FOrigins.value(params.value(QStringLiteral("executionContextId")).toInt());
    // Compared with the site as it is now: a document granted under an earlier site is no longer
    // heard once the site has changed. An unknown context has an empty origin and is refused too.
    // The call was still ours, hence true.
    if (origin.isEmpty() || origin != FHost->NotificationSite())
        return true;
    // The payload is the page's text and may be anything. What does not parse gives an empty
    // object, so both texts come out empty and nothing is told.
    const QJsonObject notice = QJsonDocument::fromJson(payload.toUtf8()).object();
    // A title of 130 units keeps its first 120; a shorter one stays whole.
    const QString title = notice.value(QStringLiteral("title")).toString().left(TitleLength);
    const QString body = notice.value(QStringLiteral("body")).toString().left(BodyLength);
    // One of the two is enough: a notice with a body and no title is still told.
    if (!title.isEmpty() || !body.isEmpty())
        Q_EMIT FHost->Notified(title, body);
    return true;
}
