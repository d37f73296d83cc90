#include "PageHost.h"

#include "ShownGate.h"
#include "chromium/Host.h"

TPageHost *TPageHost::Create(Role role, QWidget *parent)
{
    auto *host = new TChromiumHost(role, parent);
    // Every page window's, from the start: the launcher's follows whether the program shows at all.
    TShownGate *gate = TShownGate::Of(host);
    // Only the game window can give a page the whole screen.
    if (role == Role::Launcher) {
        gate->OpenWithTheProgram();
        QObject::connect(host, &TPageHost::FullScreenRequested, host, [host](bool on) {
            if (on)
                host->ExitFullScreen();
        });
    }
    return host;
}
