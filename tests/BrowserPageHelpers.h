#pragma once

#include "DesktopInput.h"
#include "GameForm.h"
#include "GameWindows.h"
#include "OpenedLog.h"
#include "PageTestHelpers.h"
#include "chromium/DevToolsPipe.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

// The game window's page for tst_browser: its state as demo/pages/browser.html reports it, real clicks on
// its elements and keys to its window, and answers to the dialogs it opens.
inline TPageHost *view()
{
    return gameWin ? gameWin->GamePage() : nullptr;
}
inline QString state(const QString &key, int timeout = 10000)
{
    const QString json
        = RunPageScriptAndWait(view(), QStringLiteral("window.browserState ? browserState() : '{}'"), timeout)
              .toString();
    const QRegularExpression field(QStringLiteral("\"%1\":(\"[^\"]*\"|true|false)").arg(key));
    return field.match(json).captured(1).remove(QLatin1Char('"'));
}
// Waits by the clock (QTRY_* counts its steps, not the time a blocking look takes) until the page's
// state under `key` passes `test`; each look waits a second at most for the page's answer.
inline bool stateBecomes(const QString &key, const std::function<bool(const QString &)> &test, int timeout = 10000)
{
    return QTest::qWaitFor([&] { return test(state(key, 1000)); }, timeout);
}
inline bool stateBecomes(const QString &key, const QString &value, int timeout = 10000)
{
    return stateBecomes(
        key, [&](const QString &now) { return now == value; }, timeout);
}
inline void xdo(const QStringList &args)
{
    QVERIFY2(DesktopInput::xdotool(args), qPrintable(QStringLiteral("xdotool ") + args.join(QLatin1Char(' '))));
}
// A real click on an element of the game page, so that the page counts it as the user's.
inline void clickElement(const QString &id)
{
    // A player clicks the game where it shows: over another window of ours (the launcher), say.
    if (!gameWin->isActiveWindow()) {
        gameWin->raise();
        gameWin->activateWindow();
    }
    QVERIFY(QTest::qWaitForWindowActive(gameWin));
    // And the page has the keyboard, which the window hands on a moment after it is active: a click before
    // reaches a page without it (no selection, no copy), as only the very click that activates a window would.
    QVERIFY(QTest::qWaitFor(
        [] { return RunPageScriptAndWait(view(), QStringLiteral("document.hasFocus()"), 1000).toBool(); }, 10000));
    // Its centre once the element is laid out there, nothing of the page over it.
    QVariantList centre;
    const bool laidOut = QTest::qWaitFor(
        [&] {
            centre = RunPageScriptAndWait(view(),
                                          QStringLiteral("(() => { const e = document.getElementById('%1'); const r = "
                                                         "e.getBoundingClientRect(); const x = r.x + r.width / 2, "
                                                         "y = r.y + r.height / 2; return e.contains("
                                                         "document.elementFromPoint(x, y)) ? [x, y] : []; })()")
                                              .arg(id),
                                          1000)
                         .toList();
            return centre.size() == 2;
        },
        10000);
    QVERIFY2(laidOut, qPrintable(id));
    // Page pixels are the host's at the page's zoom; the page fills the host.
    const qreal zoom = view()->ZoomFactor();
    const QPoint global
        = view()->mapToGlobal(QPoint(qRound(centre[0].toDouble() * zoom), qRound(centre[1].toDouble() * zoom)));
    xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()), QStringLiteral("click"),
         QStringLiteral("1")});
}
inline void pressKeys(const QString &keys)
{
    // Activated only when it is not: activating again takes the keyboard from the page's own window
    // (Chromium's) for a moment, and a key pressed then goes astray.
    if (!gameWin->isActiveWindow())
        gameWin->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(gameWin));
    // The page has the keyboard once the window has handed it on (Chromium's window, inside ours).
    QVERIFY(QTest::qWaitFor(
        [] { return RunPageScriptAndWait(view(), QStringLiteral("document.hasFocus()"), 1000).toBool(); }, 10000));
    xdo({QStringLiteral("key"), keys});
}
// Answers the next modal dialog of type T with `answer` once it shows, within `timeout`; one that does not
// show by then is no longer waited for (the test's own wait for the answer's effect fails), and told.
template<typename T> void answerNext(std::function<void(T *)> answer, int timeout = 20000)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, deadline = QDeadlineTimer(timeout)] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && !deadline.hasExpired())
            return;
        timer->deleteLater();
        timer->stop();
        if (dialog)
            answer(dialog);
        else
            qWarning("no %s came to answer; the modal window was %s", T::staticMetaObject.className(),
                     QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className()
                                                       : "none");
    });
    timer->start();
}
// The game window on `address`, maximised to the work area and in front, so that clicks land where the
// page says; a new one when there is none.
inline void OpenBrowserPage(const QString &address)
{
    if (!gameWin)
        OpenGameWindow(address);
    else
        view()->Load(QUrl(address));
    QVERIFY(gameWin);
    QTRY_VERIFY_WITH_TIMEOUT(gameWin->isVisible() && gameWin->isMaximized()
                                 && gameWin->geometry() == gameWin->screen()->availableGeometry(),
                             10000);
    gameWin->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(gameWin));
    const bool up = stateBecomes(
        QStringLiteral("audio"), [](const QString &now) { return !now.isEmpty(); }, 20000);
    QVERIFY2(up,
             qPrintable(QStringLiteral("the page is at %1 (asked for %2), its document says %3")
                            .arg(view()->Address().toString(), view()->RequestedAddress().toString(),
                                 RunPageScriptAndWait(view(),
                                                      QStringLiteral("location.href + ' ' + "
                                                                     "document.readyState"),
                                                      1000)
                                     .toString())));
}
// The window's place and size on the X server, what the player sees.
inline QRect ShownGeometry(const QWidget *window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    info.waitForFinished(10000);
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto field = [&](const QString &name) {
        return QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(name)).match(text).captured(1).toInt();
    };
    return QRect(field(QStringLiteral("Absolute upper-left X")), field(QStringLiteral("Absolute upper-left Y")),
                 field(QStringLiteral("Width")), field(QStringLiteral("Height")));
}
// What the host tells of the downloads while it lives: the last share, and how the last one ended. And the
// browser's id of the last download begun, to cancel it as its own download bar would: the program offers
// no cancel of its own.
struct TDownloadWatch : QObject
{
    int Percent = -2;
    std::optional<bool> Finished;
    QString Guid;

    explicit TDownloadWatch(TPageHost *host)
    {
        connect(host, &TPageHost::DownloadProgress, this, [this](const QString &, int now) { Percent = now; });
        connect(host, &TPageHost::DownloadFinished, this, [this](const QString &, bool ok) { Finished = ok; });
        connect(TBrowser::Instance()->Pipe(), &TDevToolsPipe::Event, this,
                [this](const QString &method, const QJsonObject &params) {
                    if (method == QLatin1String("Browser.downloadWillBegin"))
                        Guid = params.value(QStringLiteral("guid")).toString();
                });
    }
    void Cancel() const
    {
        TBrowser::Instance()->Pipe()->Send(QStringLiteral("Browser.cancelDownload"), {{QStringLiteral("guid"), Guid}});
    }
};
