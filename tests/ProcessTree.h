#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <sys/types.h>

// The processes under one, as /proc tells them now.
namespace ProcessTree {

// The command line of a process, empty once it is gone. A process may rewrite it (chromium's forked ones
// join their arguments with spaces).
inline QByteArray CommandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processor time a process has had so far, its own and the kernel's for it, in clock ticks; -1 once it
// is gone.
inline qint64 CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // After "pid (name)": state, ppid, ... utime is the 12th field from there, stime the 13th.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 12 ? rest.at(11).toLongLong() + rest.at(12).toLongLong() : -1;
}

// `root` and every process it started, and those they started, ...: root first.
inline QList<qint64> WithDescendants(qint64 root)
{
    QHash<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            parentOf.insert(pid, rest.at(1).toLongLong());
    }
    QList<qint64> tree {root};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
            if (it.value() == tree.at(i))
                tree.append(it.key());
        }
    }
    return tree;
}

// The processes under `root` (not root itself) with `argument` in their command line.
inline QList<pid_t> Descendants(pid_t root, const QByteArray &argument)
{
    QList<pid_t> found;
    if (root <= 0)
        return found;
    const QList<qint64> tree = WithDescendants(root);
    for (qsizetype i = 1; i < tree.size(); ++i) {
        if (CommandLine(tree.at(i)).contains(argument))
            found.append(pid_t(tree.at(i)));
    }
    return found;
}

} // namespace ProcessTree
