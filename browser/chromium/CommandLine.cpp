#include "CommandLine.h"

#include "LaunchProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <unistd.h>

namespace {

// A new profile's settings: no offer to translate the portal's Chinese pages, nor to save a password the
// portal's sign-in form took, over the game. A player's own file is never written over.
void WriteFirstPreferences(const QString &profile)
{
    QFile file(QDir(profile).filePath(QStringLiteral("Default/Preferences")));
    if (file.exists() || !QDir().mkpath(QFileInfo(file).path()) || !file.open(QIODevice::WriteOnly))
        return;
    file.write(R"({"translate":{"enabled":false},"credentials_enable_service":false,)"
               R"("profile":{"password_manager_enabled":false}})");
}

// The browser's log is kept to about this much: the older half goes at each start past it.
constexpr qint64 LogLimit = 1 << 20;

} // namespace

namespace ChromiumCommandLine {

QString ProfileName()
{
    // A build for another portal keeps its own login, and its browser never hands itself to ours.
    const QUrl page(LaunchProfile().LauncherPageUrl);
    QString site = page.host();
    if (page.port() > 0)
        site += QLatin1Char('-') + QString::number(page.port());
    site.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("_"));
    return QStringLiteral("chromium-") + site;
}

QString PreparedProfile()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString profile = QDir(data).filePath(ProfileName());
    WriteFirstPreferences(profile);
    return profile;
}

QString PreparedLog(const QString &profile)
{
    const QString log = QDir(profile).filePath(QStringLiteral("zorvek-browser.log"));
    if (QFileInfo(log).size() > LogLimit) {
        const QString older = log + QStringLiteral(".old");
        QFile::remove(older);
        QFile::rename(log, older);
    }
    return log;
}

QStringList Arguments(const QString &profile, const QByteArray &windowClass, QSize size, qreal scale,
                      const QString &firstPage)
{
    QStringList arguments {
        QStringLiteral("--user-data-dir=") + profile,
        QStringLiteral("--remote-debugging-pipe"),
        // Our sound extension loads over the pipe, which only we hold.
        QStringLiteral("--enable-unsafe-extension-debugging"),
        QStringLiteral("--class=") + QString::fromLatin1(windowClass),
        // Its window goes inside ours, which only X11 allows (XWayland in a Wayland session).
        QStringLiteral("--ozone-platform=x11"),
        QStringLiteral("--app=") + firstPage,
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--noerrdialogs"),
        QStringLiteral("--hide-crash-restore-bubble"),
        QStringLiteral("--password-store=basic"),
        QStringLiteral("--disable-features=Translate,MediaRouter,DownloadBubble,DownloadBubbleV2"),
        // The game's music starts with the game, before any click.
        QStringLiteral("--autoplay-policy=no-user-gesture-required"),
        // A game keeps its timers and its connection while its window is covered or hidden.
        QStringLiteral("--disable-background-timer-throttling"),
        QStringLiteral("--disable-renderer-backgrounding"),
        QStringLiteral("--disable-backgrounding-occluded-windows"),
        QStringLiteral("--window-size=%1,%2").arg(qMax(size.width(), 100)).arg(qMax(size.height(), 100)),
        // The pipe would tell every page it is driven by automation (navigator.webdriver), which portals'
        // checks for robots read.
        QStringLiteral("--disable-blink-features=AutomationControlled"),
        // The bar that warns of the switch above, or of the missing sandbox below, would cover the page.
        QStringLiteral("--test-type"),
        QStringLiteral("--force-device-scale-factor=") + QString::number(scale, 'g', 6),
    };
    // Its sandbox refuses to run as root.
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

} // namespace ChromiumCommandLine
