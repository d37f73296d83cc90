/*
 * Polls the page's frame tree until the document whose address holds the mark is committed, or the
 * checks run out, then asks the owner whether a navigation follows. Begin opens a round, Look
 * repeats itself within it, and PageEvent swallows the frame's loading events until a navigation
 * without the mark starts.
 */
#include "StartPage.h"

#include <QTimer>

namespace {

// How often, and how long, the start page is looked for before the page is used anyway.
constexpr int CheckMs = 50;
// With 50 ms between them, 200 checks wait about 10 seconds, plus the time the replies take.
constexpr int Checks = 200;

} // namespace

TChromiumStartPage::TChromiumStartPage(Send send, std::function<bool()> started, QObject *parent)
    : TChromiumPart(std::move(send), parent)
    , FStarted(std::move(started))
{
}

void TChromiumStartPage::Begin(const QString &frame, const QString &mark)
{
    FFrame = frame;
    FMark = mark;
    FIn = false;
    FOnIt = true;
    ++FRound;
    Look(Checks);
}

void TChromiumStartPage::Look(int checksLeft)
{
    // A reply or timer that outlasts another Begin finds FRound moved on and drops out.
    const int round = FRound;
    Command(QStringLiteral("Page.getFrameTree"), {}, [this, checksLeft, round](const QJsonObject &result) {
        if (round != FRound)
            return;
        const QJsonObject frame
            = result.value(QStringLiteral("frameTree")).toObject().value(QStringLiteral("frame")).toObject();
        // The protocol reports the fragment apart from the url, so a mark behind the # shows only
        // in both joined.
        const QString committed
            = frame.value(QStringLiteral("url")).toString() + frame.value(QStringLiteral("urlFragment")).toString();
        if (!committed.contains(FMark) && checksLeft > 0) {
            QTimer::singleShot(CheckMs, this, [this, checksLeft, round] {
                if (round == FRound)
                    Look(checksLeft - 1);
            });
            return;
        }
        // Set before the callback, which may already rely on IsIn().
        FIn = true;
        if (!FStarted())
            FOnIt = false;
    });
}

bool TChromiumStartPage::PageEvent(const QString &method, const QJsonObject &params)
{
    if (!FOnIt || params.value(QStringLiteral("frameId")).toString() != FFrame)
        return false;
    // The start page's own navigation is told too.
    if (method == QLatin1String("Page.frameStartedNavigating")) {
        FOnIt = params.value(QStringLiteral("url")).toString().contains(FMark);
        return false;
    }
    return method == QLatin1String("Page.frameStartedLoading") || method == QLatin1String("Page.frameStoppedLoading");
}
