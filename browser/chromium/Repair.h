#pragma once

#include "DevToolsPipe.h"
#include "PageHost.h"
#include "Part.h"

#include <memory>

// A stale game made good: its site's stored data cleared as asked, then the page loaded again from the
// network. The browser answers in order, so the page loads once the data is gone; how the clearing went
// is told from its answers.
class TChromiumRepair : public TChromiumPart
{
    Q_OBJECT
public:
    // `session` is the page's, where the clearing goes straight on `pipe` to hear the browser's errors;
    // `forgetCookies` drops the login the program keeps for a browser started again.
    TChromiumRepair(Send send, TDevToolsPipe *pipe, std::function<QString()> session,
                    std::function<void()> forgetCookies, QObject *parent);

    // The data of the site of `address`: its service workers and cache storage, or with `everything` all of
    // it, the browser's cookies and HTTP cache too.
    void Run(const QUrl &address, bool everything, TPageHost::Repaired done);

    bool PageEvent(const QString &, const QJsonObject &) override { return false; }

private:
    // One repair's answers still to come; told once, by the last of them or by the deadline.
    struct Clearing
    {
        TPageHost::Repaired Done;
        int Waiting = 0;
        QString Error; // the first refusal
        void Finish(bool cleared, const QString &error)
        {
            if (auto told = std::exchange(Done, {}))
                told(cleared, error);
        }
    };
    void Answered(const std::shared_ptr<Clearing> &clearing, const QString &error);

    TDevToolsPipe *FPipe;
    std::function<QString()> FSession;
    std::function<void()> FForgetCookies;
};
