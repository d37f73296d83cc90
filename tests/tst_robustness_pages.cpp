#include "BrowserWindowsGone.h"
#include "DesktopInput.h"
#include "DesktopPopups.h"
#include "ExImageButton.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageRenderer.h"
#include "PageTestHelpers.h"
#include "ProgramWindows.h"
#include "SetupForm.h"
#include "followForm.h"
#include "startForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <optional>

// The launcher and the game window of the real program, in this process, against hostile and failing
// pages: each case leaves the program running, shows no message, and opens nothing on the desktop.
class TestRobustnessPages : public QObject
{
    Q_OBJECT

    QString base;
    ProgramWindows program;
    std::unique_ptr<QSignalSpy> gameLoads;

    // A click whose effect the caller waits for.
    static void clickOnce(QPoint global)
    {
        QVERIFY(DesktopInput::movePointer(global));
        QTest::qWait(100);
        QVERIFY(DesktopInput::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    }
    static void clickAt(QPoint global)
    {
        clickOnce(global);
        QTest::qWait(150);
    }

    // `nudge` pixels right of the button's centre: clicks that follow each other at places apart are no
    // double click, whose second click is none of its own.
    static void clickRefresh(int nudge = 0)
    {
        auto *button = gameWin->findChild<ExImageButton *>(QStringLiteral("ButtonRefrush"));
        clickAt(button->mapToGlobal(button->rect().center() + QPoint(nudge, 0)));
    }

    static QVariant runScript(TPageHost *page, const QString &code, int timeout = 10000)
    {
        return RunPageScriptAndWait(page, code, timeout);
    }
    static TPageHost *gameView() { return gameWin ? gameWin->GamePage() : nullptr; }
    static TPageHost *launcherView() { return followWin->startWeb; }
    // The renderer the game page's documents run in (not the launcher page's, a page of the same browser).
    static bool pageRendererUp() { return gameView() && PageRenderer::Of(gameView(), 1000) > 0; }
    static bool killPageRenderer() { return gameView() && PageRenderer::Kill(gameView()); }
    static bool gamePageUp() { return gameView() && !GamePageState(gameView(), 1000).isEmpty(); }
    static int visibleWindows()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->isVisible() ? 1 : 0;
        return n;
    }
    // A message box of any kind, shown now.
    static bool anyBoxShown()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                return true;
        }
        return false;
    }

    bool loadIn(TPageHost *view, const QString &path, int timeout = 20000)
    {
        QSignalSpy loads(view, &TPageHost::LoadFinished);
        view->Load(QUrl(base + path));
        return QTest::qWaitFor([&] { return !loads.isEmpty(); }, timeout) && loads.last().at(0).toBool();
    }

    // A game window on `path`, shown; gameLoaded() waits for the end of its page's load.
    void openGame(const QString &path)
    {
        CloseGameWindowAnsweringOk();
        OpenGameWindow(base + path);
        QVERIFY(gameWin);
        gameLoads = std::make_unique<QSignalSpy>(gameView(), &TPageHost::LoadFinished);
        QTRY_VERIFY(gameWin->isVisible());
    }
    // A look into the page while its address is still being committed may go unanswered and wait its whole
    // second for nothing: the first look comes once the load has ended.
    bool gameLoaded()
    {
        return gameLoads && QTest::qWaitFor([&] { return !gameLoads->isEmpty(); }, 20000);
    }

    // Recording handlers for everything that is not http: a hand-over of file:, javascript:, data: or a
    // custom scheme to the desktop lands in the opened log like a web address does.
    static void recordEveryScheme()
    {
        const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QFile entry(apps + QStringLiteral("/zorvek-test-any.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        const QByteArray types = "x-scheme-handler/zorvektest;x-scheme-handler/file;x-scheme-handler/javascript;"
                                 "x-scheme-handler/data;text/plain;application/octet-stream;inode/directory;";
        entry.write("[Desktop Entry]\nType=Application\nName=Recording opener\nNoDisplay=true\nExec="
                    + qEnvironmentVariable("ZORVEK_TEST_ROOT").toUtf8() + "/record-browser %u\nMimeType=" + types
                    + "\n");
        entry.close();
        QFile list(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
        QVERIFY(list.open(QIODevice::Append));
        for (const QByteArray &type : types.split(';')) {
            if (!type.isEmpty())
                list.write(type + "=zorvek-test-any.desktop\n");
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        recordEveryScheme();
        // The handlers really record: a custom scheme and a local file handed to the desktop show up.
        QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("zorvektest://probe"))));
        QVERIFY(QDesktopServices::openUrl(QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))));
        QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 2, 10000);
        clearOpened();

        // The windows as the program's entry makes them.
        QVERIFY(program.start());
        QVERIFY(QTest::qWaitFor(
            [] {
                return followWin && followWin->startWeb
                    && runScript(launcherView(), QStringLiteral("!!window.launcherState"), 1000).toBool();
            },
            30000));
    }

    void cleanupTestCase() { program.stop(); }

    void cleanup() { QVERIFY2(!anyBoxShown(), "a message box is showing"); }

    // A page that never completes: the window works all the while, refresh and navigation go on, and it
    // closes at once. Many abandoned loads do not use up the engine's connections to the host.
    void neverEndingPage()
    {
        const auto requests = [] { return PortalRequests().filter(QStringLiteral("/test/never")).size(); };
        const int earlier = requests();
        openGame(QStringLiteral("/test/never?seconds=120"));
        QSignalSpy finished(gameView(), &TPageHost::LoadFinished);
        // The page hangs at the portal; a browser of its own may take a while to start on a busy machine.
        QVERIFY(QTest::qWaitFor([&] { return requests() > earlier; }, 30000));
        QTest::qWait(2500);
        QCOMPARE(finished.count(), 0);
        QVERIFY(gameWin->isVisible());
        const int before = requests();
        // Each refresh reaches the portal while the ones before still hang there (one given no time to go
        // out may be dropped by the next: an engine that holds each request for its filter first).
        for (int i = 0; i < 8; ++i) {
            clickRefresh(i % 2 ? 10 : -10);
            QVERIFY2(QTest::qWaitFor([&] { return requests() >= before + i + 1; }, 10000),
                     qPrintable(QStringLiteral("refresh %1").arg(i + 1)));
        }
        QVERIFY(loadIn(gameView(), QStringLiteral("/test/echo/after-never")));

        // Closed while loading: gone, and the launcher is back.
        gameView()->Load(QUrl(base + QStringLiteral("/test/never?seconds=120")));
        QTRY_VERIFY_WITH_TIMEOUT(requests() >= before + 9, 10000);
        CloseGameWindowAnsweringOk();
        QVERIFY(program.launcher->isVisible());
    }

    // A start while the window built ahead still loads its blank page (a quick player on a slow machine):
    // that window goes, its page with it, and the game loads in a new one, a page of the same browser.
    void startWhileTheWindowBuiltAheadLoads()
    {
        openGame(QStringLiteral("/test/echo/first"));
        QVERIFY(gameLoaded());
        const qint64 browser = TBrowser::Instance()->ProcessId();
        const int pages = BrowserPageCount();
        // The launcher builds the next window ahead in the turn after the close; the start comes in the
        // turn after that, before anything of the browser about the new window's blank page has been read.
        bool started = false;
        bool wasBuilt = false;
        bool wasWarm = false;
        QPointer<TgameWin> ahead;
        connect(gameWin.data(), &QObject::destroyed, this, [&] {
            QTimer::singleShot(0, this, [&] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (auto *game = qobject_cast<TgameWin *>(w); game && !game->IsOpen())
                        ahead = game;
                }
                wasBuilt = !ahead.isNull();
                wasWarm = ahead && ahead->IsWarm();
                OpenGameWindow(base + QStringLiteral("/test/echo/second"));
                gameLoads = std::make_unique<QSignalSpy>(gameView(), &TPageHost::LoadFinished);
                started = true;
            });
        });
        CloseGameWindowAnsweringOk();
        QVERIFY2(QTest::qWaitFor([&] { return started; }, 10000), "no start after the close");
        QVERIFY2(wasBuilt, "no window was built ahead before the start");
        QVERIFY2(!wasWarm, "the window built ahead was up before the start");
        QVERIFY(ahead.isNull());
        QVERIFY(gameWin && gameWin->isVisible());
        QVERIFY(gameLoaded());
        QCOMPARE(gameView()->Address().path(), QStringLiteral("/test/echo/second"));
        QCOMPARE(TBrowser::Instance()->ProcessId(), browser);
        // The launcher's page and the game's: the page begun for the window that went is gone too.
        QVERIFY(QTest::qWaitFor([&] { return BrowserPageCount(1000) == pages; }, 10000));
    }

    // 50 windows asked for at once, when the page loads and from one click: none is a window of ours, and
    // the desktop's browser opens none without a click and at most one for a click.
    void popupStorm()
    {
        clearOpened();
        const QList<TDesktopPopup> clients = DesktopClients();
        openGame(QStringLiteral("/test/storm?n=50"));
        const int windows = visibleWindows();
        const QWidgetList widgets = QApplication::allWidgets();
        QVERIFY(gameLoaded());
        const int pages = BrowserPageCount();
        const QString refused = QStringLiteral("document.getElementById('refused').textContent");
        (void)QTest::qWaitFor([&] { return runScript(gameView(), refused, 1000).toString() == QStringLiteral("50"); },
                              20000);
        QCOMPARE(runScript(gameView(), refused).toString(), QStringLiteral("50"));
        QVERIFY2(opened().isEmpty(), qPrintable(QString::number(opened().size()) + QStringLiteral(" opened")));

        // The same storm from a click on the page.
        runScript(gameView(),
                  QStringLiteral("var b = document.createElement('button'); b.id = 'storm';"
                                 "b.style = 'position:fixed;left:0;top:0;width:400px;height:300px';"
                                 "b.onclick = function () { for (var i = 0; i < 50; i++) window.open("
                                 "'http://127.0.0.1:%1/?click=' + i); };"
                                 "document.body.appendChild(b);")
                      .arg(qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT").toInt() + 3));
        clickOnce(gameView()->mapToGlobal(QPoint(200, 150)));
        QTRY_VERIFY_WITH_TIMEOUT(!opened().isEmpty(), 10000);
        // Neither a second one of the click nor any of the storm on load: all of them asked before the
        // window handed over last.
        const QString last = HandOverLast(gameView());
        QVERIFY(!last.isEmpty());
        QCOMPARE(opened().size(), 2);
        QVERIFY2(opened().first().contains(QStringLiteral("/?click=")), qPrintable(opened().first()));
        QCOMPARE(opened().last(), last);
        // None of the browser's new windows stays, nor was one the window manager has.
        QString seen;
        QVERIFY2(BrowserWindowsGone(pages, clients, &seen), qPrintable(seen));
        QCOMPARE(visibleWindows(), windows);
        const QString made = MadeForNewWindows(widgets);
        QVERIFY2(made.isEmpty(), qPrintable(QStringLiteral("made for the new windows: ") + made));

        // The launcher page shares the rule; it is clicked once the game window has gone.
        CloseGameWindowAnsweringOk();
        QWidget *launcher = followWin->window();
        launcher->raise();
        launcher->activateWindow();
        QTRY_VERIFY(launcher->isVisible() && launcher->isActiveWindow());
        clearOpened();
        QVERIFY(loadIn(launcherView(), QStringLiteral("/test/storm?n=50")));
        QVERIFY(QTest::qWaitFor(
            [] {
                return runScript(launcherView(), QStringLiteral("document.getElementById('refused').textContent"), 1000)
                    == QStringLiteral("50");
            },
            20000));
        const QString launcherLast = HandOverLast(launcherView(), launcherView()->ZoomFactor());
        QVERIFY(!launcherLast.isEmpty());
        QCOMPARE(opened(), QStringList {launcherLast});
        QVERIFY(loadIn(launcherView(), QStringLiteral("/ztweb/launcher/")));
    }

    // Every way a page can ask for file:, javascript:, data: or a custom scheme, on both pages: none
    // reaches the desktop, where each of them would be recorded.
    void otherSchemesReachNothing_data()
    {
        QTest::addColumn<bool>("launcherPage");
        QTest::newRow("game page") << false;
        QTest::newRow("launcher page") << true;
    }

    void otherSchemesReachNothing()
    {
        QFETCH(bool, launcherPage);
        if (!launcherPage) {
            openGame(QStringLiteral("/test/schemes"));
            QVERIFY(gameLoaded());
            QVERIFY(QTest::qWaitFor(
                [] {
                    return runScript(gameView(), QStringLiteral("!!document.getElementById('nav-file')"), 1000)
                        .toBool();
                },
                20000));
        }
        // The launcher's page is under the game window of the row before: the clicks must reach it.
        if (launcherPage) {
            CloseGameWindowAnsweringOk();
            QWidget *launcher = followWin->window();
            launcher->raise();
            launcher->activateWindow();
            QTRY_VERIFY(launcher->isVisible() && launcher->isActiveWindow());
        }
        TPageHost *view = launcherPage ? launcherView() : gameView();
        clearOpened();
        const int windows = visibleWindows();
        const QList<TDesktopPopup> clients = DesktopClients();
        // The launcher page is smaller than the test page: shown smaller.
        const QString last = ClickEverySchemeControl(
            view, [&] { return loadIn(view, QStringLiteral("/test/schemes")); }, launcherPage ? 0.8 : 1.0);
        QVERIFY(!last.isEmpty());
        // Handed over after every click: any of theirs would be there before it.
        QVERIFY2(opened() == QStringList {last}, qPrintable(opened().join(QLatin1Char(' '))));
        QCOMPARE(visibleWindows(), windows);
        QCOMPARE(NewDesktopClients(clients, DesktopClients()), QStringLiteral("none"));
        QVERIFY(gameWin || launcherPage);
        view->SetZoomFactor(1.0);
        if (launcherPage)
            QVERIFY(loadIn(view, QStringLiteral("/ztweb/launcher/")));
    }

    // An address of 100,000 characters: as the game address handed over by the launcher page, as the
    // game page's address, and as a new window's address for the default browser.
    void longAddress()
    {
        CloseGameWindowAnsweringOk();
        const QString tail = QString(100000, QLatin1Char('a'));
        const QString path = QStringLiteral("/test/echo/") + tail + QStringLiteral("?start.php");
        runScript(launcherView(), QStringLiteral("location.href = '%1'").arg(path));
        QTRY_VERIFY_WITH_TIMEOUT(gameWin, 10000);
        const QString len = QStringLiteral("(document.getElementById('len') || {}).textContent");
        (void)QTest::qWaitFor(
            [&] { return runScript(gameView(), len, 1000).toString() == QString::number(path.size()); }, 20000);
        QCOMPARE(runScript(gameView(), len).toString(), QString::number(path.size()));
        QVERIFY(gameWin->isVisible());

        clearOpened();
        const QString address
            = QStringLiteral("http://127.0.0.1:%1/?x=").arg(qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT").toInt() + 3)
            + tail;
        runScript(gameView(),
                  QStringLiteral("var b = document.createElement('button');"
                                 "b.style = 'position:fixed;left:0;top:0;width:400px;height:300px';"
                                 "b.onclick = function () { window.open('%1'); };"
                                 "document.body.appendChild(b);")
                      .arg(address));
        clickAt(gameView()->mapToGlobal(QPoint(200, 150)));
        QTRY_COMPARE_WITH_TIMEOUT(opened(), QStringList {address}, 10000);
        CloseGameWindowAnsweringOk();
    }

    // The page asks, well after it came up, to move and shrink its window: it keeps the whole page area.
    void pageCannotMoveOrShrinkItsWindow()
    {
        openGame(QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(QTest::qWaitFor(gamePageUp, 20000));
        runScript(gameView(),
                  QStringLiteral("window.seen = []; addEventListener('resize', () => "
                                 "seen.push(innerWidth + 'x' + innerHeight)); setTimeout(() => { "
                                 "resizeTo(400, 300); moveTo(50, 50); window.asked = true; }, 2000); 1"));
        QTRY_VERIFY_WITH_TIMEOUT(runScript(gameView(), QStringLiteral("window.asked === true")).toBool(), 10000);
        // The browser may take the page's size (and the page see it) before it is put back.
        (void)QTest::qWaitFor([] { return runScript(gameView(), QStringLiteral("seen.length"), 1000).toInt() > 0; },
                              3000);
        const QString whole = QStringLiteral("%1x%2").arg(gameView()->width()).arg(gameView()->height());
        QTRY_COMPARE(runScript(gameView(), QStringLiteral("innerWidth + 'x' + innerHeight")).toString(), whole);
        CloseGameWindowAnsweringOk();
    }

    // The page process dies under the game page: the window stays and the game comes back by itself;
    // a page that dies again before it is up is left for the refresh button, which brings it back.
    void pageProcessKilled()
    {
        QSignalSpy launcherCrashes(launcherView(), &TPageHost::PageCrashed);
        openGame(QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameLoaded());
        for (int round = 0; round < 2; ++round) {
            PageRenderer::KillAndSeeTheGameComeBack(gameView());
            if (QTest::currentTestFailed())
                return;
            QVERIFY(gameWin && gameWin->isVisible());
        }

        // Killed, reloaded, killed again before the page is up: no endless reloading, Refresh recovers.
        // Requests are counted from a mark taken before each step, and reloads by the page's own load starts:
        // the network stack may repeat a request by itself.
        const auto requests = [] { return PortalRequests().filter(QStringLiteral("/test/never")).size(); };
        qsizetype mark = requests();
        // The window built ahead, whose blank page came up: its page is reloaded after the first crash.
        CloseGameWindowAnsweringOk();
        QVERIFY(WaitForGameWindowBuiltAhead());
        openGame(QStringLiteral("/test/never?seconds=60"));
        // By the clock: QTRY_* counts its steps, not the time a blocking look takes.
        QVERIFY(QTest::qWaitFor([&] { return requests() > mark && pageRendererUp(); }, 10000));
        QTest::qWait(500);
        mark = requests();
        QSignalSpy starts(gameView(), &TPageHost::LoadStarted);
        QVERIFY(killPageRenderer());
        QTRY_VERIFY_WITH_TIMEOUT(requests() > mark, 10000); // the one automatic reload
        QVERIFY(QTest::qWaitFor(pageRendererUp, 10000));
        QTest::qWait(500);
        mark = requests();
        starts.clear();
        QVERIFY(killPageRenderer());
        QVERIFY2(!QTest::qWaitFor([&] { return !starts.isEmpty() || requests() > mark + 1; }, 2000),
                 "reloaded again after the second crash");
        QVERIFY(gameWin && gameWin->isVisible());
        mark = requests();
        clickRefresh();
        QTRY_VERIFY_WITH_TIMEOUT(requests() > mark, 10000);
        QVERIFY(QTest::qWaitFor(pageRendererUp, 10000));
        QVERIFY(loadIn(gameView(), QStringLiteral("/ztweb/start.php?server=1")));
        QVERIFY(QTest::qWaitFor(gamePageUp, 20000));
        // The launcher page, in a process of its own, is untouched.
        QCOMPARE(launcherCrashes.count(), 0);
        QVERIFY(runScript(launcherView(), QStringLiteral("!!window.launcherState")).toBool());
        CloseGameWindowAnsweringOk();
    }
};

QTEST_MAIN(TestRobustnessPages)
#include "tst_robustness_pages.moc"
