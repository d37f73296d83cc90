#include "ChromiumCookies.h"

#include "WebProfile.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

// The shared profile's cookies as its store has told them, for every game window's browser.
class TLauncherCookies : public QObject
{
    Q_OBJECT
public:
    static TLauncherCookies *Instance()
    {
        static TLauncherCookies *jar = new TLauncherCookies(QCoreApplication::instance());
        return jar;
    }
    const QList<QNetworkCookie> &All() const { return FCookies; }

Q_SIGNALS:
    void Added(const QNetworkCookie &cookie);
    void Removed(const QNetworkCookie &cookie);

private:
    explicit TLauncherCookies(QObject *parent)
        : QObject(parent)
    {
        QWebEngineCookieStore *store = SharedWebProfile()->cookieStore();
        connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &cookie) {
            Forget(cookie);
            FCookies.append(cookie);
            Q_EMIT Added(cookie);
        });
        connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &cookie) {
            Forget(cookie);
            Q_EMIT Removed(cookie);
        });
        store->loadAllCookies();
    }
    void Forget(const QNetworkCookie &cookie)
    {
        FCookies.removeIf([&](const QNetworkCookie &known) { return known.hasSameIdentifier(cookie); });
    }

    QList<QNetworkCookie> FCookies;
};

// A host-only cookie is set for the address it came from; a domain one (".example.com") for its domain.
QJsonObject CookieParam(const QNetworkCookie &cookie)
{
    const QString domain = cookie.domain();
    const QString host = domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
    const QString path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    QJsonObject param {
        {QStringLiteral("name"), QString::fromUtf8(cookie.name())},
        {QStringLiteral("value"), QString::fromUtf8(cookie.value())},
        {QStringLiteral("url"),
         (cookie.isSecure() ? QStringLiteral("https://") : QStringLiteral("http://")) + host + path},
        {QStringLiteral("path"), path},
        {QStringLiteral("secure"), cookie.isSecure()},
        {QStringLiteral("httpOnly"), cookie.isHttpOnly()},
    };
    if (domain.startsWith(QLatin1Char('.')))
        param.insert(QStringLiteral("domain"), domain);
    if (cookie.expirationDate().isValid())
        param.insert(QStringLiteral("expires"), double(cookie.expirationDate().toSecsSinceEpoch()));
    switch (cookie.sameSitePolicy()) {
    case QNetworkCookie::SameSite::Strict:
        param.insert(QStringLiteral("sameSite"), QStringLiteral("Strict"));
        break;
    case QNetworkCookie::SameSite::Lax:
        param.insert(QStringLiteral("sameSite"), QStringLiteral("Lax"));
        break;
    case QNetworkCookie::SameSite::None:
        param.insert(QStringLiteral("sameSite"), QStringLiteral("None"));
        break;
    default:
        break;
    }
    return param;
}

} // namespace

TChromiumCookies::TChromiumCookies(Send send, QObject *parent)
    : TChromiumPart(std::move(send), parent)
{
    TLauncherCookies *jar = TLauncherCookies::Instance();
    connect(jar, &TLauncherCookies::Added, this, [this](const QNetworkCookie &cookie) {
        if (FAttached)
            Set({cookie});
    });
    connect(jar, &TLauncherCookies::Removed, this, [this](const QNetworkCookie &cookie) {
        if (FAttached)
            Remove(cookie);
    });
}

void TChromiumCookies::FollowLauncher()
{
    TLauncherCookies::Instance();
}

void TChromiumCookies::Attached()
{
    FAttached = true;
    Set(TLauncherCookies::Instance()->All());
}

void TChromiumCookies::Set(const QList<QNetworkCookie> &cookies)
{
    if (cookies.isEmpty())
        return;
    QJsonArray params;
    for (const QNetworkCookie &cookie : cookies)
        params.append(CookieParam(cookie));
    Command(QStringLiteral("Network.setCookies"), {{QStringLiteral("cookies"), params}});
}

void TChromiumCookies::Remove(const QNetworkCookie &cookie)
{
    const QJsonObject param = CookieParam(cookie);
    QJsonObject which {{QStringLiteral("name"), param.value(QStringLiteral("name"))},
                       {QStringLiteral("url"), param.value(QStringLiteral("url"))},
                       {QStringLiteral("path"), param.value(QStringLiteral("path"))}};
    if (param.contains(QStringLiteral("domain")))
        which.insert(QStringLiteral("domain"), param.value(QStringLiteral("domain")));
    Command(QStringLiteral("Network.deleteCookies"), which);
}

#include "ChromiumCookies.moc"
