#include "OfflinePage.h"

#include <QFile>
#include <QLatin1StringView>
#include <algorithm>
#include <iterator>

namespace {

struct TNetError
{
    int code;
    QLatin1StringView name;
};

constexpr TNetError TransientErrors[] = {
    {-7, QLatin1StringView("net::ERR_TIMED_OUT")},
    // A connection reset while it was still being made.
    {-15, QLatin1StringView("net::ERR_SOCKET_NOT_CONNECTED")},
    {-21, QLatin1StringView("net::ERR_NETWORK_CHANGED")},
    {-100, QLatin1StringView("net::ERR_CONNECTION_CLOSED")},
    {-101, QLatin1StringView("net::ERR_CONNECTION_RESET")},
    {-102, QLatin1StringView("net::ERR_CONNECTION_REFUSED")},
    {-103, QLatin1StringView("net::ERR_CONNECTION_ABORTED")},
    {-104, QLatin1StringView("net::ERR_CONNECTION_FAILED")},
    {-105, QLatin1StringView("net::ERR_NAME_NOT_RESOLVED")},
    {-106, QLatin1StringView("net::ERR_INTERNET_DISCONNECTED")},
    {-109, QLatin1StringView("net::ERR_ADDRESS_UNREACHABLE")},
    {-118, QLatin1StringView("net::ERR_CONNECTION_TIMED_OUT")},
    {-137, QLatin1StringView("net::ERR_NAME_RESOLUTION_FAILED")},
    // Taken and closed unanswered, as by a server going down.
    {-324, QLatin1StringView("net::ERR_EMPTY_RESPONSE")},
};

} // namespace

const QUrl &OfflineRetryAddress()
{
    static const QUrl address(QStringLiteral("zorvek-retry:now"));
    return address;
}

QString OfflinePageHtml(int delaySeconds)
{
    static const QString page = [] {
        QFile file(QStringLiteral(":/pages/offline.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    static const QString emblem = [] {
        QFile file(QStringLiteral(":/ICON/MAINICON"));
        return file.open(QIODevice::ReadOnly)
            ? QStringLiteral("data:image/png;base64,") + QString::fromLatin1(file.readAll().toBase64())
            : QString();
    }();
    QString html = page;
    html.replace(QStringLiteral("{{EMBLEM}}"), emblem);
    html.replace(QStringLiteral("{{DELAY}}"), QString::number(delaySeconds));
    html.replace(QStringLiteral("{{RETRY}}"), OfflineRetryAddress().toString());
    return html;
}

bool IsTransientNetError(int errorCode)
{
    return std::any_of(std::begin(TransientErrors), std::end(TransientErrors),
                       [errorCode](const TNetError &error) { return error.code == errorCode; });
}

bool IsTransientNetError(const QString &errorName)
{
    return std::any_of(std::begin(TransientErrors), std::end(TransientErrors),
                       [&errorName](const TNetError &error) { return error.name == errorName; });
}
