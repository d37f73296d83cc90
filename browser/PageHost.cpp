#include "PageHost.h"

#include "chromium/Host.h"

TPageHost *TPageHost::Create(Role role, QWidget *parent)
{
    auto *host = new TChromiumHost(role, parent);
    // Only the game window can give a page the whole screen.
    if (role == Role::Launcher)
        QObject::connect(host, &TPageHost::FullScreenRequested, host, [host](bool on) {
            if (on)
                host->ExitFullScreen();
        });
    return host;
}
