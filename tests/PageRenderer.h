#pragma once

#include "PageTestHelpers.h"
#include "ProcessTree.h"
#include "chromium/Browser.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <unistd.h>

// The process that runs a page's document: the one renderer of the program's browser that holds this page
// now (the browser runs both pages and tells nobody which of its renderers holds which). 0 while the page
// has none, or its document does not answer.
namespace PageRenderer {

// The processor time a process has had, in clock ticks; -1 once it is gone.
inline qint64 Ticks(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": user and system time are the 14th and 15th fields.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 12 ? rest.at(11).toLongLong() + rest.at(12).toLongLong() : -1;
}

// The renderer that works while the page's own script keeps its thread busy for half a second: by far the
// busiest one then.
inline pid_t Of(TPageHost *host, int timeout = 10000)
{
    const QList<pid_t> renderers
        = ProcessTree::Descendants(pid_t(TBrowser::Instance()->ProcessId()), QByteArrayLiteral("--type=renderer"));
    QHash<pid_t, qint64> before;
    for (pid_t pid : renderers)
        before.insert(pid, Ticks(pid));
    const QVariant busy
        = RunPageScriptAndWait(host,
                               QStringLiteral("(() => { let x = 0; for (const t = Date.now(); Date.now() - t < 500;)"
                                              " for (let n = 0; n < 100000; ++n) x += n & 7; return x > 0; })()"),
                               timeout);
    if (!busy.toBool())
        return 0;
    pid_t found = 0;
    qint64 most = 0;
    qint64 next = 0;
    for (pid_t pid : renderers) {
        const qint64 now = Ticks(pid);
        const qint64 worked = before.value(pid) >= 0 && now >= 0 ? now - before.value(pid) : 0;
        if (worked > most) {
            next = most;
            most = worked;
            found = pid;
        } else {
            next = qMax(next, worked);
        }
    }
    // A tenth of a second at least, however busy the machine is, and twice what any other renderer did.
    return most >= sysconf(_SC_CLK_TCK) / 10 && most >= 2 * next ? found : 0;
}

// Kills the page's renderer once one answers within `timeout`; false without one, or when it could not.
inline bool Kill(TPageHost *host, int timeout = 10000)
{
    pid_t pid = 0;
    if (!QTest::qWaitFor([&] { return (pid = Of(host, 1000)) > 0; }, timeout)) {
        qWarning("the page has no renderer that answers");
        return false;
    }
    // The browser may have ended it itself meanwhile.
    if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) {
        qWarning("could not kill renderer %d: %s", int(pid), qPrintable(qt_error_string(errno)));
        return false;
    }
    return true;
}

// The demo game page on `host` loses its renderer: it tells its crash once, and comes back by itself, as a
// new document of the game page (not the one before, held somewhere), in a renderer that answers.
inline void KillAndSeeTheGameComeBack(TPageHost *host)
{
    const auto up = [host] {
        return RunPageScriptAndWait(host, QStringLiteral("!!window.ztState && window.zorvekSeen !== true"), 1000)
            .toBool();
    };
    QVERIFY2(QTest::qWaitFor(up, 20000), "the game page is not up");
    RunPageScriptAndWait(host, QStringLiteral("window.zorvekSeen = true"), 2000);
    QSignalSpy crashed(host, &TPageHost::PageCrashed);
    QVERIFY(Kill(host));
    QTRY_COMPARE_WITH_TIMEOUT(crashed.count(), 1, 10000);
    QVERIFY2(QTest::qWaitFor(up, 20000), "the game page did not come back by itself");
    QVERIFY(QTest::qWaitFor([host] { return Of(host, 1000) > 0; }, 10000));
}

} // namespace PageRenderer
