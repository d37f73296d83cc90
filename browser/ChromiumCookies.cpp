#include "ChromiumCookies.h"

#include "ProfileCookies.h"
#include "WebProfile.h"

#include <QJsonArray>
#include <QWebEngineProfile>

namespace {

// Where the cookie is: a domain cookie by its domain, a host's own by an address of that host, which
// keeps it the host's alone.
QJsonObject CookiePlace(const QNetworkCookie &cookie)
{
    const QString path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    QJsonObject place {{QStringLiteral("name"), QString::fromUtf8(cookie.name())}, {QStringLiteral("path"), path}};
    if (cookie.domain().startsWith(QLatin1Char('.')))
        place.insert(QStringLiteral("domain"), cookie.domain());
    else
        place.insert(QStringLiteral("url"),
                     (cookie.isSecure() ? QStringLiteral("https://") : QStringLiteral("http://")) + cookie.domain()
                         + path);
    return place;
}

QJsonObject CookieParam(const QNetworkCookie &cookie)
{
    QJsonObject param = CookiePlace(cookie);
    param.insert(QStringLiteral("value"), QString::fromUtf8(cookie.value()));
    param.insert(QStringLiteral("secure"), cookie.isSecure());
    param.insert(QStringLiteral("httpOnly"), cookie.isHttpOnly());
    if (!cookie.isSessionCookie())
        param.insert(QStringLiteral("expires"), double(cookie.expirationDate().toSecsSinceEpoch()));
    switch (cookie.sameSitePolicy()) {
    case QNetworkCookie::SameSite::None:
        param.insert(QStringLiteral("sameSite"), QStringLiteral("None"));
        break;
    case QNetworkCookie::SameSite::Lax:
        param.insert(QStringLiteral("sameSite"), QStringLiteral("Lax"));
        break;
    case QNetworkCookie::SameSite::Strict:
        param.insert(QStringLiteral("sameSite"), QStringLiteral("Strict"));
        break;
    case QNetworkCookie::SameSite::Default:
        break;
    }
    return param;
}

} // namespace

TChromiumCookies::TChromiumCookies(Send send, QObject *parent)
    : TChromiumPart(std::move(send), parent)
{
    TProfileCookies *cookies = TProfileCookies::Of(SharedWebProfile());
    if (!cookies)
        return;
    connect(cookies, &TProfileCookies::Added, this, [this](const QNetworkCookie &cookie) {
        if (FAttached)
            Command(QStringLiteral("Network.setCookies"),
                    {{QStringLiteral("cookies"), QJsonArray {CookieParam(cookie)}}});
    });
    connect(cookies, &TProfileCookies::Removed, this, [this](const QNetworkCookie &cookie) {
        if (FAttached)
            Command(QStringLiteral("Network.deleteCookies"), CookiePlace(cookie));
    });
}

void TChromiumCookies::Attached()
{
    FAttached = true;
    const TProfileCookies *known = TProfileCookies::Of(SharedWebProfile());
    QJsonArray cookies;
    for (const QNetworkCookie &cookie : known ? known->Cookies() : QList<QNetworkCookie>())
        cookies.append(CookieParam(cookie));
    // Sent before the first navigation, which the browser handles after it.
    if (!cookies.isEmpty())
        Command(QStringLiteral("Network.setCookies"), {{QStringLiteral("cookies"), cookies}});
}
