#include "BrowserCheck.h"
#include "ErrorBox.h"
#include "GameForm.h"
#include "Mywinex.h"
#include "QtPlatform.h"
#include "SetupForm.h"
#include "SingleInstance.h"
#include "Trace.h"
#include "ZorvekApplication.h"
#include "chromium/CommandLine.h"
#include "startForm.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

// The window the player has: the game window when there is one, else the launcher.
static void BringRunningWindowForward()
{
    if (gameWin && !gameWin->IsClosing()) {
        gameWin->BringToFront();
    } else if (startWin) {
        startWin->showNormal();
        ShowAndRaise(startWin);
    }
}

int main(int argc, char *argv[])
{
    TraceMilestone("main");
#ifdef Q_OS_UNIX
    // The browser's sandbox refuses to run as root; only then is it switched off (ChromiumCommandLine).
    if (geteuid() == 0) {
        std::fputs("Zorvek: running as root, so the web pages run without the browser sandbox; run it as an "
                   "ordinary user to keep them sandboxed.\n",
                   stderr);
    }
#endif
    // The program takes no arguments; only the first (its name) reaches Qt, with the platform when one
    // is chosen here: an argument, so that programs started from here do not inherit it.
    const QtPlatformChoice platform = ChooseQtPlatform();
    if (platform.notice)
        std::fputs(platform.notice, stderr);
    char platformOption[] = "-platform";
    char *qtArgv[] = {argc > 0 ? argv[0] : nullptr, platformOption, nullptr, nullptr};
    QByteArray platformName = platform.platform;
    int qtArgc = argc > 0 ? 1 : 0;
    if (qtArgc == 1 && !platformName.isEmpty()) {
        qtArgv[2] = platformName.data();
        qtArgc = 3;
    }
    ZorvekApplication app(qtArgc, qtArgv);

    // A second start (a double click on the shortcut) brings the running copy forward and ends, before it
    // shows anything or opens the browser profile the running copy uses. A build for another portal has a
    // profile of its own, and runs beside it.
    SingleInstance instance(QStringLiteral("zorvek-") + ChromiumCommandLine::ProfileName());
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::Forwarded:
        return 0;
    case SingleInstance::Claim::StillEnding:
        std::fputs("Zorvek: the copy that was closing has not ended; start again once it has.\n", stderr);
        return 1;
    }
    if (!BrowserAtHand())
        return 1;
    PreloadLauncherBackground();
    QObject::connect(&instance, &SingleInstance::raiseRequested, [] { BringRunningWindowForward(); });

    std::unique_ptr<TstartWin> launcher;
    std::unique_ptr<TsetupWin> settings;
    try {
        launcher = std::make_unique<TstartWin>();
        settings = std::make_unique<TsetupWin>();
        launcher->show();
        SayWhenNoPageCanShow(launcher.get());
        app.exec();
    } catch (...) {
        ShowCurrentException(std::current_exception());
    }
    // Last created first: the settings window, then the launcher.
    settings.reset();
    launcher.reset();
    return 0;
}
