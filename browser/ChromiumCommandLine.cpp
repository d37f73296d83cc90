#include "ChromiumCommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// A new profile's settings: no offer to translate the portal's Chinese pages over the game.
void WriteFirstPreferences(const QString &profile)
{
    QFile file(QDir(profile).filePath(QStringLiteral("Default/Preferences")));
    if (file.exists() || !QDir().mkpath(QFileInfo(file).path()) || !file.open(QIODevice::WriteOnly))
        return;
    file.write(R"({"translate":{"enabled":false}})");
}

} // namespace

namespace ChromiumCommandLine {

QString PreparedProfile()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString profile = QDir(data).filePath(QStringLiteral("chromium"));
    WriteFirstPreferences(profile);
    return profile;
}

QStringList Arguments(const QString &profile, const QByteArray &windowClass, QSize size)
{
    QStringList arguments {
        QStringLiteral("--user-data-dir=") + profile,
        QStringLiteral("--remote-debugging-pipe"),
        // Our sound extension loads over the pipe, which only we hold.
        QStringLiteral("--enable-unsafe-extension-debugging"),
        QStringLiteral("--class=") + QString::fromLatin1(windowClass),
        // Its window goes inside ours, which only X11 allows (XWayland in a Wayland session).
        QStringLiteral("--ozone-platform=x11"),
        QStringLiteral("--app=data:text/html,"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--noerrdialogs"),
        QStringLiteral("--hide-crash-restore-bubble"),
        QStringLiteral("--password-store=basic"),
        QStringLiteral("--disable-features=Translate,MediaRouter,DownloadBubble,DownloadBubbleV2"),
        // The game's music starts with the game, as in the launcher's own engine.
        QStringLiteral("--autoplay-policy=no-user-gesture-required"),
        // A game keeps its timers and its connection while its window is covered or hidden.
        QStringLiteral("--disable-background-timer-throttling"),
        QStringLiteral("--disable-renderer-backgrounding"),
        QStringLiteral("--disable-backgrounding-occluded-windows"),
        QStringLiteral("--window-size=%1,%2").arg(qMax(size.width(), 100)).arg(qMax(size.height(), 100)),
    };
    // Its sandbox refuses to run as root; its bar that says so would cover the page.
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox") << QStringLiteral("--test-type");
    return arguments;
}

} // namespace ChromiumCommandLine
