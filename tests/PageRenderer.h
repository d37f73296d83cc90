#pragma once

#include "PageTestHelpers.h"
#include "ProcessTree.h"
#include "chromium/Browser.h"

#include <QFile>
#include <QHash>
#include <QList>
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

} // namespace PageRenderer
