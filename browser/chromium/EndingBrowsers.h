#pragma once

#include <QObject>
#include <functional>

class QProcess;

// Browsers of ours on their way out, ended without keeping the program waiting: each is asked to end
// (SIGTERM: it closes its windows and profile cleanly, its page processes with it) and made to 3 s later,
// by its process id. At the program's end the ones still ending are waited for.
namespace EndingBrowsers {

// Takes `process` over from its owner and ends it.
void End(QProcess *process);
// Calls `then` once no browser of ours is ending, at once when none is: a browser started on a profile that
// one of them still holds would hand its address over to that one and go. Not called if `context` goes first.
void WhenNoneEnding(QObject *context, std::function<void()> then);

} // namespace EndingBrowsers
