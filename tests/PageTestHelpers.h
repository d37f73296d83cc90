#pragma once

#include "PageHost.h"
#include "ProcessTree.h"
#include "chromium/Browser.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <memory>
#include <optional>
#include <unistd.h>

// The result of a script run in the page's own script world, as the page's scripts see it.
inline QVariant RunPageScriptAndWait(TPageHost *host, const QString &code, int timeout = 10000)
{
    const auto answer = std::make_shared<std::optional<QVariant>>();
    host->RunScript(code, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeout))
        qWarning("page script did not answer");
    return answer->value_or(QVariant());
}

// The demo portal's request log, one "PORT METHOD PATH" line a request.
inline QStringList PortalRequests()
{
    QFile log(qEnvironmentVariable("ZORVEK_PORTAL_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How many requests for exactly this path and query the portal has logged.
inline qsizetype PortalRequestCount(const QString &pathAndQuery)
{
    qsizetype n = 0;
    for (const QString &line : PortalRequests())
        n += line.endsWith(QLatin1Char(' ') + pathAndQuery) ? 1 : 0;
    return n;
}

// The schemes test page reports each click on one of its controls (its id) to the portal.
inline QString SchemesClickBeacon(const QString &id)
{
    return QStringLiteral("/ztweb/beacon?page=schemes&ev=click&id=") + id;
}

// "free" or "taken": whether another X client can grab KEYSYM with MODMASK now.
inline QString ProbeKey(const QString &keysym, int modifiers)
{
    QProcess probe;
    probe.start(qEnvironmentVariable("ZORVEK_XGRABKEY"),
                {QStringLiteral("--probe"), keysym, QString::number(modifiers)});
    probe.waitForFinished(10000);
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}

// A picture of the desktop for a person to look at, when ZORVEK_SHOTS names a folder.
inline void SaveDesktopPicture(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORVEK_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QProcess import;
    import.start(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + name + QStringLiteral(".png")});
    if (!import.waitForFinished(30000))
        qWarning("no desktop picture %s: import did not end", qPrintable(name));
}

// The process the page's documents run in now: of the renderers of the one browser (which hold the
// program's other pages too, and name none), the one that works while the page's script does. None while
// the page cannot run a script (its process has just died, say).
inline QList<pid_t> PageProcesses(TPageHost *host)
{
    const QList<pid_t> renderers
        = ProcessTree::Descendants(pid_t(TBrowser::Instance()->ProcessId()), QByteArrayLiteral("--type=renderer"));
    QHash<pid_t, qint64> before;
    for (pid_t pid : renderers)
        before.insert(pid, ProcessTree::CpuTicks(pid));
    const QVariant busy = RunPageScriptAndWait(
        host,
        QStringLiteral(
            "(() => { const end = performance.now() + 300; while (performance.now() < end); return true; })()"),
        2000);
    if (!busy.toBool())
        return {};
    pid_t busiest = 0;
    qint64 most = 0;
    qint64 next = 0;
    for (pid_t pid : renderers) {
        const qint64 used = ProcessTree::CpuTicks(pid) - before.value(pid);
        if (used > most) {
            next = most;
            most = used;
            busiest = pid;
        } else {
            next = qMax(next, used);
        }
    }
    // A third of the script's time at least, and clearly more than any other renderer had meanwhile.
    if (busiest == 0 || most * 10 < sysconf(_SC_CLK_TCK) || most < 3 * next)
        return {};
    return {busiest};
}

// The pages of the program's browser, as it counts them; -1 without its answer.
inline int BrowserPageCount(int timeout = 10000)
{
    const auto count = std::make_shared<std::optional<int>>();
    TBrowser::Instance()->Pipe()->Send(
        QStringLiteral("Target.getTargets"), {}, {}, [count](const QJsonObject &result, const QString &error) {
            int pages = 0;
            for (const QJsonValue &target : result.value(QStringLiteral("targetInfos")).toArray())
                pages += target.toObject().value(QStringLiteral("type")).toString() == QLatin1String("page");
            *count = error.isEmpty() ? pages : -1;
        });
    if (!QTest::qWaitFor([&] { return count->has_value(); }, timeout))
        qWarning("the browser did not tell its pages");
    return count->value_or(-1);
}

// The launcher's page on `address`, in a hidden window of its own, as the program has it before any game
// window: it logs in (the cookie the game page wants), and it is the page the browser starts with, which
// opens the others, so it is kept while there are others. Null when it did not load.
inline std::unique_ptr<QWidget> LauncherPageOn(const QUrl &address, int timeout = 30000)
{
    auto holder = std::make_unique<QWidget>();
    holder->resize(800, 600);
    TPageHost *page = TPageHost::Create(TPageHost::Role::Launcher, holder.get());
    page->resize(holder->size());
    QSignalSpy loads(page, &TPageHost::LoadFinished);
    page->Load(address);
    if (!QTest::qWaitFor([&] { return !loads.isEmpty() && loads.last().at(0).toBool() && page->Address() == address; },
                         timeout)) {
        qWarning("the launcher page did not load: %s", qPrintable(page->Address().toString()));
        return nullptr;
    }
    return holder;
}
