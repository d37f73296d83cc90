/*
 * After each load event, compares the outer size the page reports with the size the owner expects,
 * and resizes the browser's window twice when they differ. Check asks through the page's session,
 * while Refit goes through Browser, straight to the pipe. The steps are asynchronous, each
 * starting from the reply to the one before.
 */
#include "ViewSize.h"

#include "DevToolsPipe.h"

#include <QJsonArray>
#include <QPointer>

TChromiumViewSize::TChromiumViewSize(Send send, TDevToolsPipe *pipe, std::function<QString()> target,
                                     std::function<QSize()> size, QObject *parent)
    : TChromiumPart(std::move(send), parent)
    , FPipe(pipe)
    , FTarget(std::move(target))
    , FSize(std::move(size))
{
}

bool TChromiumViewSize::PageEvent(const QString &method, const QJsonObject &)
{
    if (method == QLatin1String("Page.loadEventFired"))
        Check();
    return false;
}

void TChromiumViewSize::Browser(const QString &method, const QJsonObject &params, Done done)
{
    // The pipe outlives the page's host.
    FPipe->Send(method, params, {},
                [done = std::move(done), alive = QPointer<TChromiumViewSize>(this)](const QJsonObject &result,
                                                                                    const QString &) {
                    // The callbacks handed in hold a bare this, so a reply that comes after the
                    // object's end must not reach them. The last step of a refit passes no
                    // callback at all.
                    if (done && alive)
                        done(result);
                });
}

void TChromiumViewSize::Check()
{
    Command(QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), QStringLiteral("[outerWidth, outerHeight]")},
             {QStringLiteral("returnByValue"), true}},
            [this](const QJsonObject &reply) {
                const QJsonArray seen
                    = reply.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toArray();
                // Read when the reply is in, so a resize made meanwhile counts. With 1280
                // expected, a reported 1279 passes and 1278 leads to a refit; a reply without two
                // values, or an empty size, ends the check.
                const QSize size = FSize();
                if (seen.size() != 2 || size.isEmpty())
                    return;
                // A pixel off is the rounding of a scale that is not whole.
                if (qAbs(seen.at(0).toInt() - size.width()) > 1 || qAbs(seen.at(1).toInt() - size.height()) > 1)
                    Refit(size);
            });
}

// One size after the other, each at once: the window's own resizes reach the page's view, where the same
// pair of sizes from outside would be merged into none.
void TChromiumViewSize::Refit(const QSize &size)
{
    Browser(QStringLiteral("Browser.getWindowForTarget"), {{QStringLiteral("targetId"), FTarget()}},
            [this, size](const QJsonObject &window) {
                const QJsonValue id = window.value(QStringLiteral("windowId"));
                if (id.isUndefined())
                    return;
                // Only width and height are given, which leaves the window's position as it is.
                const auto bounds = [id](QSize to) {
                    return QJsonObject {
                        {QStringLiteral("windowId"), id},
                        {QStringLiteral("bounds"),
                         QJsonObject {{QStringLiteral("width"), to.width()}, {QStringLiteral("height"), to.height()}}}};
                };
                // From 1280x720 the window goes to 1279x719, and back to 1280x720 only once that
                // is answered.
                Browser(QStringLiteral("Browser.setWindowBounds"), bounds(size - QSize(1, 1)),
                        [this, bounds, size](const QJsonObject &) {
                            Browser(QStringLiteral("Browser.setWindowBounds"), bounds(size), {});
                        });
            });
}
