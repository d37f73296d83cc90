#include "DesktopInput.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "Mywinex.h"
#include "PageRenderer.h"
#include "PageTestHelpers.h"
#include "ProgramWindows.h"
#include "ProgressLine.h"
#include "RetrySchedule.h"
#include "RunProgram.h"
#include "SetupForm.h"
#include "followForm.h"
#include "startForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <memory>

// When the portal cannot be reached: our own page in both windows, recovery without any input once the
// portal is back, the retry button at once, the portal's own error pages left alone, and the progress
// line while the game page loads.
class TestRecovery : public QObject
{
    Q_OBJECT
    QString base;
    ProgramWindows program;
    QTemporaryDir served;

    // A port nobody listens on yet.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }
    // A small web server for `served` on `port`, started and ended by this test.
    std::unique_ptr<QProcess> startServer(quint16 port)
    {
        auto server = std::make_unique<QProcess>();
        server->start(QStringLiteral("python3"),
                      {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                       QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                       served.path()});
        if (!server->waitForStarted(10000)) {
            qWarning().noquote() << "the web server did not start:" << server->errorString();
            return nullptr;
        }
        return server;
    }
    static void stopServer(std::unique_ptr<QProcess> &server)
    {
        server->terminate();
        if (!server->waitForFinished(10000)) {
            server->kill();
            server->waitForFinished(10000);
        }
    }
    // Our page, on the launcher's host or the game page's.
    static bool showsOurPage(TPageHost *page)
    {
        return RunPageScriptAndWait(page,
                                    QStringLiteral("document.getElementById('title') ? "
                                                   "document.getElementById('title').textContent : ''"),
                                    2000)
                   .toString()
            == QStringLiteral("无法连接到服务器");
    }
    static bool showsServedPage(TPageHost *page)
    {
        return RunPageScriptAndWait(page, QStringLiteral("!!document.getElementById('served')"), 2000).toBool();
    }

    // The wait, in seconds, our page was shown with (it counts down from there), 0 for any other page.
    static int shownDelay(TPageHost *host)
    {
        return RunPageScriptAndWait(host,
                                    QStringLiteral("(function () { var m = document.getElementById('count') && "
                                                   "/var left = (\\d+)/.exec(document.scripts[0].textContent); "
                                                   "return m ? Number(m[1]) : 0; })()"),
                                    2000)
            .toInt();
    }
    static QString pageText(TPageHost *host)
    {
        return RunPageScriptAndWait(host, QStringLiteral("document.body ? document.body.innerText : ''"), 2000)
            .toString();
    }
    // Marks the document shown, to tell it from the next one.
    static void markDocument(TPageHost *host)
    {
        RunPageScriptAndWait(host, QStringLiteral("window.zorvekSeen = true"), 2000);
    }
    static bool showsNewOurPage(TPageHost *host)
    {
        return showsOurPage(host)
            && RunPageScriptAndWait(host, QStringLiteral("window.zorvekSeen !== true"), 2000).toBool();
    }

    static bool gamePageUp(TPageHost *host)
    {
        return RunPageScriptAndWait(host, QStringLiteral("!!window.ztState && window.zorvekSeen !== true"), 1000)
            .toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        base = QStringLiteral("http://127.0.0.1:") + qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT");
        QFile page(served.filePath(QStringLiteral("index.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><meta charset=\"utf-8\"><body style=\"background:#203040\">"
                   "<h1 id=\"served\">back</h1></body>");
        page.close();
        QVERIFY(program.start());
    }

    void cleanupTestCase() { program.stop(); }

    // The launcher's page area shows our page while the portal is down and the portal's page as soon as
    // it is up again, with no input.
    void launcherRecoversByItself()
    {
        const quint16 port = freePort();
        const QUrl address(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        TPageHost *page = followWin->startWeb;
        QSignalSpy failures(page, &TPageHost::LoadFailed);
        page->Load(address);
        QTRY_VERIFY_WITH_TIMEOUT(showsOurPage(page), 15000);
        QTRY_VERIFY(followWin->Panel1->isVisible());
        // Our page stands for the address that failed: the one a refresh tries.
        QVERIFY(!failures.isEmpty());
        QCOMPARE(failures.constFirst().at(0).toUrl(), address);
        QCOMPARE(page->RequestedAddress(), address);
        SaveDesktopPicture(QStringLiteral("offline-launcher"));

        auto server = startServer(port);
        QVERIFY(server);
        // The next tries come at most 30 s apart; the first ones much sooner. By the clock: QTRY_* counts
        // its steps, not the time a blocking look takes.
        QVERIFY(QTest::qWaitFor([&] { return showsServedPage(page); }, 20000));
        QVERIFY(!showsOurPage(page));
        QCOMPARE(page->Address(), address);
        stopServer(server);
        page->Load(QUrl(base + QStringLiteral("/ztweb/launcher/")));
    }

    // In the game window the retry button tries at once, long before the next scheduled try.
    void gameRetriesAtOnce()
    {
        const quint16 port = freePort();
        OpenGameWindow(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QVERIFY(gameWin);
        TPageHost *host = gameWin->GamePage();
        QTRY_VERIFY_WITH_TIMEOUT(showsOurPage(host), 15000);
        // Fail through Refresh until the next wait is the longest, then once more: the next scheduled try
        // comes 30 s after `failed` or later (our page counts down from 30).
        int shown = shownDelay(host);
        QCOMPARE(shown, TRetrySchedule::FirstDelayMs / 1000);
        while (2 * shown * 1000 < TRetrySchedule::LongestDelayMs) {
            markDocument(host);
            host->ReloadOrRetry();
            QTRY_VERIFY_WITH_TIMEOUT(showsNewOurPage(host), 15000);
            // Twice the last, or more where a scheduled try failed as well.
            QVERIFY(shownDelay(host) > shown);
            shown = shownDelay(host);
        }
        QElapsedTimer failed;
        failed.start();
        markDocument(host);
        host->ReloadOrRetry();
        QTRY_VERIFY_WITH_TIMEOUT(showsNewOurPage(host), 15000);
        QCOMPARE(shownDelay(host), TRetrySchedule::LongestDelayMs / 1000);
        SaveDesktopPicture(QStringLiteral("offline-game"));

        auto server = startServer(port);
        QVERIFY(server);
        QTRY_VERIFY_WITH_TIMEOUT(RunProgram(QStringLiteral("python3"),
                                            {QStringLiteral("-c"),
                                             QStringLiteral("import urllib.request;urllib.request.urlopen("
                                                            "'http://127.0.0.1:%1/', timeout=5)")
                                                 .arg(port)})
                                     == 0,
                                 10000);
        QVERIFY(showsOurPage(host));
        QElapsedTimer clicked;
        clicked.start();
        // A real click: the engine opens an address of our own scheme only from a user's gesture.
        const QVariantList centre
            = RunPageScriptAndWait(host,
                                   QStringLiteral("(function () { var r = document.getElementById('retry')"
                                                  ".getBoundingClientRect(); return [r.left + r.width / 2, "
                                                  "r.top + r.height / 2]; })()"))
                  .toList();
        QCOMPARE(centre.size(), 2);
        gameWin->raise();
        gameWin->activateWindow();
        QTRY_VERIFY(gameWin->isActiveWindow());
        QVERIFY(DesktopInput::movePointer(
            host->mapToGlobal(QPointF(centre.at(0).toDouble(), centre.at(1).toDouble()).toPoint())));
        QVERIFY(DesktopInput::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        // In real time, as each look at the page may take a while: before any scheduled try could come.
        QVERIFY(QTest::qWaitFor([&] { return showsServedPage(host); }, 20000));
        QVERIFY2(failed.elapsed() < TRetrySchedule::LongestDelayMs,
                 qPrintable(QStringLiteral("served %1 ms after the click, %2 ms after the last failure")
                                .arg(clicked.elapsed())
                                .arg(failed.elapsed())));
        stopServer(server);
        CloseGameWindowAnsweringOk();
    }

    // A server going down takes the request and closes without an answer: our page, tried again.
    void unansweredRequestIsTriedAgain()
    {
        QTcpServer dropper;
        QVERIFY(dropper.listen(QHostAddress::LocalHost));
        connect(&dropper, &QTcpServer::newConnection, &dropper, [&dropper] {
            while (QTcpSocket *socket = dropper.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->setProperty("request", socket->property("request").toByteArray() + socket->readAll());
                    if (socket->property("request").toByteArray().contains("\r\n\r\n"))
                        socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        OpenGameWindow(QStringLiteral("http://127.0.0.1:%1/").arg(dropper.serverPort()));
        QVERIFY(gameWin);
        TPageHost *host = gameWin->GamePage();
        QTRY_VERIFY_WITH_TIMEOUT(showsOurPage(host), 15000);
        // Failed again after the first try of its own, and still our page.
        QTRY_VERIFY_WITH_TIMEOUT(shownDelay(host) >= 2 * TRetrySchedule::FirstDelayMs / 1000, 15000);
        CloseGameWindowAnsweringOk();
    }

    // A failure that waiting does not mend (TLS spoken to a plain web server) keeps the engine's page,
    // which names it, and is not tried again.
    void permanentFailureIsTheEngines()
    {
        const QUrl address(QStringLiteral("https://127.0.0.1:%1/").arg(qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT")));
        OpenGameWindow(address.toString());
        QVERIFY(gameWin);
        TPageHost *host = gameWin->GamePage();
        // What the host told, to show with a failure.
        QElapsedTimer clock;
        clock.start();
        QStringList told;
        QObject listening; // ends the connections below with the test, however it ends
        const auto tell = [&](const QString &what) {
            told << QStringLiteral("%1 ms %2 at %3").arg(clock.elapsed()).arg(what, host->Address().toString());
        };
        connect(host, &TPageHost::LoadStarted, &listening, [&] { tell(QStringLiteral("started")); });
        connect(host, &TPageHost::LoadFinished, &listening,
                [&](bool ok) { tell(ok ? QStringLiteral("finished") : QStringLiteral("finished, failed")); });
        connect(host, &TPageHost::LoadFailed, &listening,
                [&](const QUrl &failed) { tell(QStringLiteral("failed for ") + failed.toString()); });
        QTRY_VERIFY_WITH_TIMEOUT(pageText(host).contains(QStringLiteral("ERR_SSL_PROTOCOL_ERROR")), 15000);
        QVERIFY(!showsOurPage(host));
        SaveDesktopPicture(QStringLiteral("tls-failure"));
        tell(QStringLiteral("error page shown"));
        // Past the first scheduled retry: still the engine's page, loaded no more.
        QSignalSpy starts(host, &TPageHost::LoadStarted);
        QString seen;
        const bool changed = QTest::qWaitFor(
            [&] {
                if (!starts.isEmpty())
                    seen = QStringLiteral("loaded again (%1 starts)").arg(starts.count());
                else if (host->Address() != address)
                    seen = QStringLiteral("the address became '%1'").arg(host->Address().toString());
                else if (showsOurPage(host))
                    seen = QStringLiteral("our offline page shown");
                return !seen.isEmpty();
            },
            TRetrySchedule::FirstDelayMs + 1000);
        QVERIFY2(!changed,
                 qPrintable(seen + QStringLiteral(" at %1 ms; told: ").arg(clock.elapsed())
                            + told.join(QStringLiteral("; "))));
        CloseGameWindowAnsweringOk();
    }

    // An HTTP error status is the portal's own page, shown as it comes.
    void httpErrorIsThePortals()
    {
        OpenGameWindow(base + QStringLiteral("/test/status?code=500"));
        TPageHost *host = gameWin->GamePage();
        QTRY_VERIFY_WITH_TIMEOUT(
            RunPageScriptAndWait(host, QStringLiteral("!!document.getElementById('status-500')"), 2000).toBool(),
            15000);
        QVERIFY(!showsOurPage(host));
        CloseGameWindowAnsweringOk();
    }

    // The game page's process dies: the window stays and the game comes back by itself, again after it came
    // up once more.
    void gamePageComesBackAfterItsProcessDies()
    {
        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        TPageHost *host = gameWin->GamePage();
        // By the clock: QTRY_* counts its steps, not the time a blocking look takes.
        for (int round = 0; round < 2; ++round) {
            PageRenderer::KillAndSeeTheGameComeBack(host);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(gameWin && gameWin->isVisible());
        }
        // The launcher page is there too: untouched, or back by itself where it shared the process.
        QVERIFY(QTest::qWaitFor(
            [] {
                return RunPageScriptAndWait(followWin->startWeb, QStringLiteral("document.readyState"), 1000).toString()
                    == QStringLiteral("complete");
            },
            20000));
        CloseGameWindowAnsweringOk();
    }

    // The browser itself is killed mid-game (a crash, the system's memory killer, a player's killall): it
    // comes back by itself, both pages with it, the game where it was and still logged in.
    void browserKilledComesBack()
    {
        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        TPageHost *host = gameWin->GamePage();
        QVERIFY(QTest::qWaitFor([host] { return gamePageUp(host); }, 20000));
        const QString login = QStringLiteral("(document.cookie.match(/(?:^|; )zt_session=([^;]*)/) || [])[1] || ''");
        const QString session = RunPageScriptAndWait(host, login).toString();
        QVERIFY(!session.isEmpty());
        const QUrl where = host->Address();
        markDocument(host);
        const auto browser = pid_t(TBrowser::Instance()->ProcessId());
        QSignalSpy crashed(host, &TPageHost::PageCrashed);
        // Meanwhile the page area shows our offline page's colours: the glow's centre, on the screen.
        const QPoint glow = host->mapToGlobal(QPoint(host->width() / 2, host->height() * 3 / 10));
        const auto styled = [glow] {
            const QColor seen
                = QGuiApplication::primaryScreen()->grabWindow(0, glow.x(), glow.y(), 1, 1).toImage().pixelColor(0, 0);
            return qAbs(seen.red() - 0x3a) < 12 && qAbs(seen.green() - 0x26) < 12 && qAbs(seen.blue() - 0x12) < 12;
        };
        QVERIFY(!styled());
        QCOMPARE(::kill(browser, SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(crashed.count() >= 1, 10000);
        bool comingBackSeen = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                comingBackSeen = comingBackSeen || styled();
                return comingBackSeen || gamePageUp(host);
            },
            30000));
        SaveDesktopPicture(QStringLiteral("browser-coming-back"));
        QVERIFY2(comingBackSeen, "the page came back before the page area showed that it was coming back");
        QVERIFY(QTest::qWaitFor([host] { return gamePageUp(host); }, 30000));
        const auto again = pid_t(TBrowser::Instance()->ProcessId());
        QVERIFY(again > 0 && again != browser);
        QCOMPARE(host->Address(), where);
        QCOMPARE(RunPageScriptAndWait(host, login).toString(), session);
        QVERIFY(QTest::qWaitFor(
            [] {
                return RunPageScriptAndWait(followWin->startWeb, QStringLiteral("!!window.launcherState"), 1000)
                    .toBool();
            },
            20000));
        CloseGameWindowAnsweringOk();
    }

    // The full clear logs out, and the next game start is logged out too. A login after it that no page's
    // loading brought (a script's request) is the one a browser started again gets back: neither the one
    // from before the clear nor none.
    void clearedLoginStaysClearedAndTheNewestComesBack()
    {
        const QString login = QStringLiteral("(document.cookie.match(/(?:^|; )zt_session=([^;]*)/) || [])[1] || ''");
        const auto kept = [] {
            for (const QJsonValue &cookie : TBrowser::Instance()->KeptCookies()) {
                if (cookie[QStringLiteral("name")].toString() == QLatin1String("zt_session"))
                    return cookie[QStringLiteral("value")].toString();
            }
            return QString();
        };
        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        TPageHost *host = gameWin->GamePage();
        QVERIFY(QTest::qWaitFor([host] { return gamePageUp(host); }, 20000));
        const QString before = RunPageScriptAndWait(host, login).toString();
        QVERIFY(!before.isEmpty());
        markDocument(host);
        host->ClearAndReload(true, {});
        QVERIFY(QTest::qWaitFor([host] { return gamePageUp(host); }, 20000));
        QCOMPARE(RunPageScriptAndWait(host, login).toString(), QString());
        CloseGameWindowAnsweringOk();

        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        host = gameWin->GamePage();
        QVERIFY(QTest::qWaitFor([host] { return gamePageUp(host); }, 20000));
        QCOMPARE(RunPageScriptAndWait(host, login).toString(), QString());
        // The portal gives a session to a request for the launcher page without one.
        RunPageScriptAndWait(
            host, QStringLiteral("fetch('/ztweb/launcher/', {cache: 'no-store'}).then(function () { return 1; })"));
        const QString fresh = RunPageScriptAndWait(host, login).toString();
        QVERIFY(!fresh.isEmpty() && fresh != before);
        QVERIFY2(
            QTest::qWaitFor([&] { return kept() == fresh; }, 10000),
            qPrintable(QStringLiteral("kept for a browser started again: '%1', the page's: '%2'").arg(kept(), fresh)));

        markDocument(host);
        QSignalSpy crashed(host, &TPageHost::PageCrashed);
        const auto browser = pid_t(TBrowser::Instance()->ProcessId());
        QCOMPARE(::kill(browser, SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(crashed.count() >= 1, 10000);
        QVERIFY(QTest::qWaitFor([host] { return gamePageUp(host); }, 30000));
        QCOMPARE(RunPageScriptAndWait(host, login).toString(), fresh);
        CloseGameWindowAnsweringOk();
    }

    // The gold line runs along the title bar's bottom edge while the game page loads, and goes with it.
    void progressLineWhileLoading()
    {
        OpenGameWindow(base + QStringLiteral("/test/slow?seconds=4"));
        auto *line = gameWin->findChild<TProgressLine *>(QStringLiteral("ProgressLine"));
        QVERIFY(line);
        QTRY_VERIFY_WITH_TIMEOUT(line->isVisible() && line->percent() > 0 && line->percent() < 100, 10000);
        SaveDesktopPicture(QStringLiteral("progress-line"));
        // By the clock: QTRY_* counts its steps, not the time a blocking look takes.
        QVERIFY(QTest::qWaitFor(
            [] {
                return RunPageScriptAndWait(gameWin->GamePage(), QStringLiteral("!!document.getElementById('done')"),
                                            1000)
                    .toBool();
            },
            20000));
        QTRY_VERIFY(!line->isVisible());
        CloseGameWindowAnsweringOk();
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
