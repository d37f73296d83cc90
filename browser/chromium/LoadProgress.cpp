/*
 * Turns the main document's network and parsing events into a percentage that only rises between
 * two resets. A document request opens the count, the response gives the length, the data is
 * weighed against it, and the parsed content closes it. PageEvent returns false throughout, so the
 * events stay free for others.
 */
#include "LoadProgress.h"

namespace {

constexpr int Asked = 10;
constexpr int Answered = 20;
constexpr int Parsed = 80;

// Header names may come in any case. A missing or unreadable length gives 0, and then the bytes
// move nothing.
double ContentLength(const QJsonObject &headers)
{
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(QLatin1String("content-length"), Qt::CaseInsensitive) == 0)
            return it.value().toString().toDouble();
    }
    return 0;
}

} // namespace

TChromiumLoadProgress::TChromiumLoadProgress(Send send, QObject *parent, MainFrame mainFrame)
    : TChromiumPart(std::move(send), parent)
    , FMainFrame(std::move(mainFrame))
{
}

bool TChromiumLoadProgress::PageEvent(const QString &method, const QJsonObject &params)
{
    const QString request = params.value(QStringLiteral("requestId")).toString();
    if (method == QLatin1String("Network.requestWillBeSent")
        && params.value(QStringLiteral("type")).toString() == QLatin1String("Document")
        && params.value(QStringLiteral("frameId")).toString() == FMainFrame()) {
        // The count is reset before Reach, which would otherwise drop the first stage as no
        // advance on the last load.
        FRequest = request;
        FAnswered = false;
        FLength = FReceived = 0;
        FPercent = 0;
        Reach(Asked);
    } else if (method == QLatin1String("Page.frameStartedLoading")
               && params.value(QStringLiteral("frameId")).toString() == FMainFrame()) {
        // The host tells the start as 0 %, also when the request went out before.
        FPercent = 0;
    } else if (method == QLatin1String("Network.responseReceived") && request == FRequest) {
        FAnswered = true;
        FLength = ContentLength(
            params.value(QStringLiteral("response")).toObject().value(QStringLiteral("headers")).toObject());
        Reach(Answered);
    } else if (method == QLatin1String("Network.dataReceived") && request == FRequest && FLength > 0) {
        FReceived += params.value(QStringLiteral("dataLength")).toDouble();
        // With 30000 of 60000 bytes this is 20 + int(60 * 0.5) = 50. The share is capped at 1, as
        // unpacked data can outgrow the announced length.
        Reach(Answered + int((Parsed - Answered) * qMin(1.0, FReceived / FLength)));
    } else if (method == QLatin1String("Page.domContentEventFired") && FAnswered) {
        // Only the document asked for last: the one before may still tell its own.
        Reach(Parsed);
    }
    return false;
}

void TChromiumLoadProgress::Reach(int percent)
{
    if (percent <= FPercent)
        return;
    FPercent = percent;
    Q_EMIT Progress(percent);
}
