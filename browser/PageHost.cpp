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

void TPageHost::SetNotificationSite(const QUrl &address)
{
    const QString site = address.isValid() && !address.host().isEmpty() ? OriginOf(address) : QString();
    if (site == FNotificationSite)
        return;
    FNotificationSite = site;
    Q_EMIT NotificationSiteChanged();
}

QString TPageHost::OriginOf(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    const int port = address.port();
    const bool usual = port == -1 || (scheme == QLatin1String("http") && port == 80)
        || (scheme == QLatin1String("https") && port == 443);
    return scheme + QStringLiteral("://") + address.host(QUrl::FullyEncoded)
        + (usual ? QString() : QLatin1Char(':') + QString::number(port));
}
