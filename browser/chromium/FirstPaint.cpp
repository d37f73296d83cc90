/*
 * Turns the browser's lifecycle events for the main frame into calls of the window's Drawn. A
 * first paint calls it at once. The load of a document not marked as ours starts a one second
 * timer that calls it, unless a paint, a navigation or a new session stops the timer first.
 */
#include "FirstPaint.h"

#include "PageWindow.h"

#include <QTimer>
#include <QUrl>

namespace {

// How long a loaded document that has painted nothing is waited for.
constexpr int BlankAfterLoadMs = 1000;

} // namespace

TChromiumFirstPaint::TChromiumFirstPaint(Send send, TPageWindow *window, MainFrame mainFrame)
    : TChromiumPart(std::move(send), window)
    , FMainFrame(std::move(mainFrame))
    , FWindow(window)
    , FBlank(new QTimer(this))
{
    FBlank->setSingleShot(true);
    FBlank->setInterval(BlankAfterLoadMs);
    connect(FBlank, &QTimer::timeout, FWindow, &TPageWindow::Drawn);
}

void TChromiumFirstPaint::Attached()
{
    // A new session counts as showing a blank document until a main frame navigation tells
    // otherwise, so a load before that starts no timer.
    FOurs = true;
    FBlank->stop();
    Command(QStringLiteral("Page.setLifecycleEventsEnabled"), {{QStringLiteral("enabled"), true}});
}

bool TChromiumFirstPaint::PageEvent(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        if (frame.value(QStringLiteral("id")).toString() == FMainFrame()) {
            // about:blank, and the data: page a new browser opens with, are white; our offline page paints.
            const QString scheme = QUrl(frame.value(QStringLiteral("url")).toString()).scheme();
            FOurs = scheme == QLatin1String("about") || scheme == QLatin1String("data");
            FBlank->stop();
        }
    } else if (method == QLatin1String("Page.lifecycleEvent")
               && params.value(QStringLiteral("frameId")).toString() == FMainFrame()) {
        const QString name = params.value(QStringLiteral("name")).toString();
        if (name == QLatin1String("firstPaint")) {
            FBlank->stop();
            FWindow->Drawn();
        } else if (name == QLatin1String("load") && !FOurs) {
            FBlank->start();
        }
    }
    // Nothing is consumed here: the host goes on to handle Page.frameNavigated itself.
    return false;
}
