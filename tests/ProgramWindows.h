#pragma once

#include "GameWindowTestHelpers.h"
#include "SetupForm.h"
#include "followForm.h"
#include "startForm.h"

#include <QTest>
#include <memory>

// The program's windows as main() makes them: the launcher, shown, and the settings window. start() returns
// once the launcher page's browser is there; stop() closes a game window and then goes in main()'s order.
struct ProgramWindows
{
    std::unique_ptr<TstartWin> launcher;
    std::unique_ptr<TsetupWin> settings;

    bool start()
    {
        launcher = std::make_unique<TstartWin>();
        settings = std::make_unique<TsetupWin>();
        launcher->show();
        return QTest::qWaitFor([] { return followWin && followWin->startWeb; }, 30000);
    }
    void stop()
    {
        CloseGameWindowAnsweringOk();
        settings.reset();
        launcher.reset();
    }
};
