/*
 * Sets the sound of tabs through an extension it writes into the profile and loads over DevTools.
 * BrowserEvent notices the extension's service worker appear, attaches to it and keeps the
 * session, in which Apply calls the worker's function. FMuted holds the wanted state of each
 * target, so a call of SetMuted made before there is a session is not lost: it is applied on
 * attaching, and again when a new worker takes the place of one that ended.
 */
#include "Sound.h"

#include "DevToolsPipe.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int WorkerStartMs = 50;
// 100 retries 50 ms apart give the worker about five seconds, besides the time its answers take.
constexpr int WorkerStartChecks = 100;
// The manifest spells this name out again and BrowserEvent looks for it in the target's address,
// so the two have to change together.
const QString WorkerName = QStringLiteral("zorvek-sound.js");

const char Manifest[] = R"({"manifest_version": 3, "name": "Zorvek sound", "version": "1",
 "permissions": ["tabs", "debugger"], "background": {"service_worker": "zorvek-sound.js"}})";

// Each page by its target, the protocol's name for it, which the debugger's list ties to its tab; listing
// attaches nothing.
const char Worker[] = R"JS(self.zorvekMute = function (target, on) {
    return chrome.debugger.getTargets().then(function (targets) {
        var found = targets.find(function (t) { return t.id === target && t.tabId !== undefined; });
        if (!found) throw new Error('no tab for ' + target);
        return chrome.tabs.update(found.tabId, {muted: on});
    }).then(function () { return on; }, function (e) {
        // A page closed meanwhile has no sound to set.
        if (/^No tab with id/.test(e.message)) return on;
        throw e;
    });
};)JS";

bool WriteFile(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) >= 0;
}

} // namespace

TChromiumSound::TChromiumSound(TDevToolsPipe *pipe, QObject *parent)
    : QObject(parent)
    , FPipe(pipe)
{
}

void TChromiumSound::Start(const QString &profile)
{
    const QDir folder(QDir(profile).filePath(QStringLiteral("ZorvekSound")));
    if (!QDir().mkpath(folder.path()) || !WriteFile(folder.filePath(QStringLiteral("manifest.json")), Manifest)
        || !WriteFile(folder.filePath(WorkerName), Worker)) {
        qWarning("chromium: the sound extension could not be written to %s", qPrintable(folder.path()));
        return;
    }
    FPipe->Send(QStringLiteral("Extensions.loadUnpacked"), {{QStringLiteral("path"), folder.path()}}, {},
                [](const QJsonObject &, const QString &error) {
                    if (!error.isEmpty())
                        qWarning("chromium: the sound extension did not load: %s", qPrintable(error));
                });
}

void TChromiumSound::SetMuted(const QString &target, bool muted)
{
    if (target.isEmpty())
        return;
    // Recorded before Apply, which reads the state from FMuted and does nothing for a target
    // missing there.
    FMuted.insert(target, muted);
    Apply(target);
}

void TChromiumSound::Forget(const QString &target)
{
    // A retry still pending for this target finds no entry in Apply and ends there; the tab itself
    // is left as it is.
    FMuted.remove(target);
}

bool TChromiumSound::BrowserEvent(const QString &method, const QJsonObject &params)
{
    const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
    if (method == QLatin1String("Target.targetDestroyed")) {
        // Without the check for an empty FWorker, an event lacking a targetId would match while no
        // worker is known.
        if (params.value(QStringLiteral("targetId")).toString() != FWorker || FWorker.isEmpty())
            return false;
        FWorker.clear();
        FSession.clear();
        return true;
    }
    const QUrl address(info.value(QStringLiteral("url")).toString());
    // The worker's address has the path /zorvek-sound.js; its host, the extension's id, is not
    // compared.
    if (method != QLatin1String("Target.targetCreated")
        || info.value(QStringLiteral("type")).toString() != QLatin1String("service_worker")
        || address.scheme() != QLatin1String("chrome-extension") || address.path() != QLatin1Char('/') + WorkerName)
        return false;
    FWorker = info.value(QStringLiteral("targetId")).toString();
    FPipe->Send(QStringLiteral("Target.attachToTarget"),
                {{QStringLiteral("targetId"), FWorker}, {QStringLiteral("flatten"), true}}, {},
                [this](const QJsonObject &result, const QString &) {
                    FSession = result.value(QStringLiteral("sessionId")).toString();
                    // Apply only reads FMuted, so the iterators stay valid through the loop.
                    for (auto it = FMuted.cbegin(); it != FMuted.cend(); ++it)
                        Apply(it.key());
                });
    return true;
}

void TChromiumSound::Apply(const QString &target, int attempt)
{
    if (FSession.isEmpty() || !FMuted.contains(target))
        return;
    // Read again on each attempt, so a retry sends the latest wish and not the one it started
    // with.
    const bool muted = FMuted.value(target);
    FPipe->Send(
        QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"),
          QStringLiteral("zorvekMute('%1', %2)").arg(target, muted ? QStringLiteral("true") : QStringLiteral("false"))},
         {QStringLiteral("awaitPromise"), true}},
        FSession, [this, target, attempt](const QJsonObject &result, const QString &error) {
            // A script that throws, or whose awaited promise is rejected, still counts as an
            // answered command: `error` stays empty and the failure is found in exceptionDetails.
            const QString thrown = result.value(QStringLiteral("exceptionDetails"))
                                       .toObject()
                                       .value(QStringLiteral("exception"))
                                       .toObject()
                                       .value(QStringLiteral("description"))
                                       .toString();
            // The worker is a target before its script has run.
            if (error.isEmpty() && thrown.startsWith(QLatin1String("ReferenceError")) && attempt < WorkerStartChecks) {
                QTimer::singleShot(WorkerStartMs, this, [this, target, attempt] { Apply(target, attempt + 1); });
                return;
            }
            if (!error.isEmpty() || !thrown.isEmpty())
                qWarning("chromium: the page's sound could not be set: %s",
                         qPrintable(error.isEmpty() ? thrown : error));
        });
}
