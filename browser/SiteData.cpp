#include "SiteData.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

namespace {

// Sets window.__zorvekCleared once every job has settled, failed ones too (an opaque origin has no cache
// storage, an insecure one no service workers).
const char ClearScript[] = R"JS((function (everything) {
    var jobs = [];
    function each(list, job) { return Promise.all(list.map(job)); }
    if (navigator.serviceWorker)
        jobs.push(navigator.serviceWorker.getRegistrations().then(function (rs) {
            return each(rs, function (r) { return r.unregister(); });
        }));
    if (window.caches)
        jobs.push(caches.keys().then(function (ks) { return each(ks, function (k) { return caches.delete(k); }); }));
    if (everything) {
        try { localStorage.clear(); sessionStorage.clear(); } catch (e) {}
        if (window.indexedDB && indexedDB.databases)
            jobs.push(indexedDB.databases().then(function (ds) {
                return each(ds, function (d) {
                    return new Promise(function (settled) {
                        var r = indexedDB.deleteDatabase(d.name);
                        // Blocked by the page's own open connection: it goes through once the page reloads.
                        r.onsuccess = r.onerror = r.onblocked = function () { settled(); };
                    });
                });
            }));
    }
    window.__zorvekCleared = false;
    Promise.all(jobs.map(function (j) { return j.catch(function () {}); })).then(function () {
        window.__zorvekCleared = true;
    });
})(%1);)JS";

constexpr quint32 ClearWorld = QWebEngineScript::ApplicationWorld;
constexpr int PollInterval = 50; // ms
constexpr int PollLimit = 100; // polls: five seconds

void WaitForScript(QPointer<QWebEnginePage> page, int polls, std::function<void()> done)
{
    if (!page)
        return;
    page->runJavaScript(QStringLiteral("window.__zorvekCleared"), ClearWorld,
                        [page, polls, done = std::move(done)](const QVariant &value) mutable {
                            // Anything but false: done, or the script never ran (a page without script).
                            const bool busy = value.typeId() == QMetaType::Bool && !value.toBool();
                            if (!busy || polls >= PollLimit) {
                                done();
                                return;
                            }
                            QTimer::singleShot(PollInterval, page, [page, polls, done = std::move(done)]() mutable {
                                WaitForScript(page, polls + 1, std::move(done));
                            });
                        });
}

} // namespace

void ClearSiteData(QWebEnginePage *page, SiteClear what, std::function<void()> done)
{
    QWebEngineProfile *profile = page->profile();
    const bool everything = what == SiteClear::Everything;
    // First, so that they are gone by the time the script has answered. The engine's clearing of the HTTP
    // cache takes the cookies with it: the repair that keeps the login leaves the cache to the reload, which
    // bypasses it and so replaces every entry the page uses.
    if (everything) {
        profile->cookieStore()->deleteAllCookies();
        profile->clearAllVisitedLinks();
        profile->clearHttpCache();
    }
    page->runJavaScript(
        QString::fromLatin1(ClearScript).arg(everything ? QStringLiteral("true") : QStringLiteral("false")),
        ClearWorld);
    WaitForScript(QPointer<QWebEnginePage>(page), 0, std::move(done));
}
