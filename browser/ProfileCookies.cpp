#include "ProfileCookies.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

TProfileCookies::TProfileCookies(QWebEngineProfile *profile)
    : QObject(profile)
{
    QWebEngineCookieStore *store = profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &cookie) {
        Forget(cookie);
        FCookies.append(cookie);
        Q_EMIT Added(cookie);
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &cookie) {
        Forget(cookie);
        Q_EMIT Removed(cookie);
    });
}

TProfileCookies *TProfileCookies::Of(const QWebEngineProfile *profile)
{
    return profile->findChild<TProfileCookies *>(QString(), Qt::FindDirectChildrenOnly);
}

void TProfileCookies::Forget(const QNetworkCookie &cookie)
{
    FCookies.removeIf([&cookie](const QNetworkCookie &known) { return known.hasSameIdentifier(cookie); });
}
