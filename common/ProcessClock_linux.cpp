#include "ProcessClock.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <time.h>
#include <unistd.h>

namespace {

// Field 22 of /proc/self/stat: the start in clock ticks after boot. The command name (field 2) may hold
// spaces and parentheses, so the fields are counted from its closing parenthesis.
qint64 StartTicks()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' '); // fields[0] is field 3
    bool ok = false;
    const qint64 ticks = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : -1;
    return ok ? ticks : -1;
}

} // namespace

qint64 ProcessAgeMs()
{
    // The kernel takes the start from the boot-time clock (suspend included) and truncates it to whole
    // ticks; the middle of that tick is the best guess, within half a tick (5 ms at 100 Hz).
    static const qint64 ticks = StartTicks();
    const long hz = sysconf(_SC_CLK_TCK);
    timespec now {};
    if (ticks < 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double startMs = (double(ticks) + 0.5) * 1000.0 / double(hz);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return qMax<qint64>(0, qint64(nowMs - startMs));
}
