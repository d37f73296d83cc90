/*
 * Ends browser processes in the background and holds back work that must wait until they are gone.
 * End hands a running process to one shared object, which counts it until its finished signal.
 * When the count is back at zero, the callbacks queued by WhenNoneEnding run in the order they
 * came.
 */
#include "EndingBrowsers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <utility>
#include <vector>

namespace {

constexpr int GraceMs = 3000;

class TEnding : public QObject
{
public:
    explicit TEnding(QObject *parent)
        : QObject(parent)
    {
    }

    ~TEnding() override
    {
        // The program ends: the browsers still ending get the rest of their time, then go.
        for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
            // A finish during the wait below would otherwise run the handler from End, and the
            // waiting callbacks, in the middle of destruction.
            process->disconnect(this);
            if (!process->waitForFinished(GraceMs)) {
                process->kill();
                process->waitForFinished(1000);
            }
        }
    }

    void End(QProcess *process)
    {
        process->setParent(this);
        connect(process, &QProcess::finished, this, [this, process] {
            process->deleteLater();
            if (--FEnding == 0)
                RunWaiting();
        });
        ++FEnding;
        process->terminate();
        // With the process as its context, the timer does nothing once the process has finished
        // and been deleted.
        QTimer::singleShot(GraceMs, process, [process] { process->kill(); });
    }

    void WhenNoneEnding(QObject *context, std::function<void()> then)
    {
        if (FEnding == 0) {
            then();
            return;
        }
        FWaiting.emplace_back(context, std::move(then));
    }

private:
    void RunWaiting()
    {
        // The list is emptied first, so a callback that queues another does not change the one
        // being walked.
        for (auto &[context, then] : std::exchange(FWaiting, {})) {
            if (context)
                then();
        }
    }

    int FEnding = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> FWaiting;
};

TEnding *Ending()
{
    static QPointer<TEnding> ending;
    if (!ending)
        ending = new TEnding(QCoreApplication::instance());
    return ending;
}

} // namespace

namespace EndingBrowsers {

void End(QProcess *process)
{
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    Ending()->End(process);
}

void WhenNoneEnding(QObject *context, std::function<void()> then)
{
    Ending()->WhenNoneEnding(context, std::move(then));
}

} // namespace EndingBrowsers
