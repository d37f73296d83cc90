#include "WebProfile.h"

#include "Downloads.h"
#include "EngineSwitches.h"
#include "ProfileCookies.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

QWebEngineProfile *SharedWebProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    // A named profile is a disk-backed one; its storage name keeps it apart from other programs' profiles.
    ChooseEngineSwitches(); // the first profile starts the engine
    profile = new QWebEngineProfile(QStringLiteral("Zorvek"), QCoreApplication::instance());
    EngineSwitchesApplied();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!data.isEmpty()) {
        QDir().mkpath(data + QStringLiteral("/web"));
        profile->setPersistentStoragePath(data + QStringLiteral("/web"));
    }
    if (!cache.isEmpty()) {
        QDir().mkpath(cache + QStringLiteral("/web"));
        profile->setCachePath(cache + QStringLiteral("/web"));
    }
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    // A page asks for new windows only from a click, one per click: a page that asks by itself (a storm of
    // window.open calls at load) would hand the desktop's browser a window for each and stall while it does.
    profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    new TDownloads(profile);
    new TProfileCookies(profile); // the game page's Chromium shares the login
    return profile;
}

bool IsEngineAddress(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
                                        QStringLiteral("data"), QStringLiteral("blob")};
    return schemes.contains(url.scheme().toLower());
}
