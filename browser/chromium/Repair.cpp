/*
 * Clears a site's stored data by DevTools commands, then reloads the page. Run sends the commands
 * with one shared Clearing, Answered counts their replies down, and the last reply starts the
 * reload, whose own reply reports the outcome. The deadline timer holds the same Clearing, and
 * whichever reports first takes the callback out of it.
 */
#include "Repair.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// A browser that hangs or dies meanwhile answers nothing.
constexpr int AnswerWithinMs = 15000;

} // namespace

TChromiumRepair::TChromiumRepair(Send send, TDevToolsPipe *pipe, std::function<QString()> session,
                                 std::function<void()> forgetCookies, QObject *parent)
    : TChromiumPart(std::move(send), parent)
    , FPipe(pipe)
    , FSession(std::move(session))
    , FForgetCookies(std::move(forgetCookies))
{
}

void TChromiumRepair::Run(const QUrl &address, bool everything, TPageHost::Repaired done)
{
    auto clearing = std::make_shared<Clearing>();
    // A missing callback becomes one that does nothing, because an empty Done is what tells
    // Answered that the result has been reported already.
    clearing->Done = done ? std::move(done) : [](bool, const QString &) {};
    const QString session = FSession();
    if (session.isEmpty())
        return clearing->Finish(false, QStringLiteral("游戏页面还没有打开"));
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))
        return clearing->Finish(false, QStringLiteral("没有打开游戏网站的页面"));
    QTimer::singleShot(AnswerWithinMs, this, [clearing] { clearing->Finish(false, QStringLiteral("浏览器没有回应")); });
    QList<QPair<QString, QJsonObject>> steps;
    if (everything) {
        FForgetCookies();
        steps << qMakePair(QStringLiteral("Network.clearBrowserCookies"), QJsonObject())
              << qMakePair(QStringLiteral("Network.clearBrowserCache"), QJsonObject());
    }
    const QString origin = address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    const QString types = everything ? QStringLiteral("all") : QStringLiteral("service_workers,cache_storage");
    steps << qMakePair(QStringLiteral("Storage.clearDataForOrigin"),
                       QJsonObject {{QStringLiteral("origin"), origin}, {QStringLiteral("storageTypes"), types}});
    // Set before the first command goes out, so that no reply can find the count at zero: 3 with
    // `everything`, otherwise 1.
    clearing->Waiting = int(steps.size());
    for (const auto &[method, params] : std::as_const(steps)) {
        FPipe->Send(
            method, params, session,
            [this, alive = QPointer<TChromiumRepair>(this), clearing](const QJsonObject &, const QString &error) {
                if (alive)
                    Answered(clearing, error);
            });
    }
}

void TChromiumRepair::Answered(const std::shared_ptr<Clearing> &clearing, const QString &error)
{
    if (clearing->Error.isEmpty())
        clearing->Error = error;
    // After the deadline Done is empty, so a late last reply no longer reloads the page under the
    // player.
    if (--clearing->Waiting > 0 || !clearing->Done)
        return;
    // Loaded again also when the browser refused: the page is fresh, whatever it kept.
    Command(QStringLiteral("Page.reload"), {{QStringLiteral("ignoreCache"), true}},
            [clearing](const QJsonObject &) { clearing->Finish(clearing->Error.isEmpty(), clearing->Error); });
}
