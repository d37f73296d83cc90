#include "Trace.h"

#include "ProcessClock.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMutex>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

// Where the process start time cannot be read: time from the first milestone, which is main().
qint64 MsSinceFirstMilestone()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Waits for the window's first paint while it is exposed. The window flushes that paint to the window
// system when the paint returns, so the milestone is printed from a queued call, which runs after it.
class FirstPictureWatch : public QObject
{
public:
    FirstPictureWatch(QWidget *window, const char *name)
        : QObject(window)
        , FName(name)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && window->windowHandle() && window->windowHandle()->isExposed()) {
            window->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    TraceMilestone(FName);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    const char *FName;
};

} // namespace

bool TraceEnabled()
{
    static const bool enabled = qgetenv("ZORVEK_TRACE") == "1";
    return enabled;
}

void TraceMilestone(const char *name)
{
    if (!TraceEnabled())
        return;
    static QMutex lock;
    static QSet<QByteArray> printed;
    const QMutexLocker locker(&lock);
    const qint64 fallback = MsSinceFirstMilestone();
    if (printed.contains(name))
        return;
    printed.insert(name);
    const qint64 age = ProcessAgeMs();
    std::fprintf(stderr, "zorvek-trace: %s %lld\n", name, static_cast<long long>(age >= 0 ? age : fallback));
    std::fflush(stderr);
}

void TraceFirstPicture(QWidget *window, const char *name)
{
    if (TraceEnabled() && window)
        new FirstPictureWatch(window, name); // owned by the window
}
