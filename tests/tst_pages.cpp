#include "DesktopInput.h"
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

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <csignal>
#include <memory>

// The launcher page and the game page of the real program, in this process, on the test desktop: what a
// start address does when it comes twice, a launcher page whose process dies, and what the portal's own
// scripts see of ours.
class TestPages : public QObject
{
    Q_OBJECT
    const LaunchProfile Profile;
    QString base;
    ProgramWindows program;

    static TPageHost *launcherView() { return followWin ? followWin->startWeb : nullptr; }
    // The game windows the player has: opened ones, not the hidden one built ahead for the next start.
    static QList<TgameWin *> gameWindows(bool opened = true)
    {
        QList<TgameWin *> found;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *game = qobject_cast<TgameWin *>(w); game && game->IsOpen() == opened)
                found.append(game);
        }
        return found;
    }
    static TgameWin *builtAhead()
    {
        const QList<TgameWin *> found = gameWindows(false);
        return found.size() == 1 ? found.first() : nullptr;
    }
    // Inside a wait, a look at a page that is not up yet gives up after `timeout`, and the wait looks again.
    bool launcherPageUp(int timeout = 10000) const
    {
        return launcherView()
            && RunPageScriptAndWait(launcherView(), QStringLiteral("!!window.launcherState"), timeout).toBool();
    }
    bool waitForLauncherPage(int timeout) const
    {
        return QTest::qWaitFor([this] { return launcherPageUp(1000); }, timeout);
    }
    bool loadLauncherPage(const QString &path)
    {
        QSignalSpy loads(launcherView(), &TPageHost::LoadFinished);
        launcherView()->Load(QUrl(base + path));
        return QTest::qWaitFor([&] { return !loads.isEmpty(); }, 20000) && loads.last().at(0).toBool();
    }
    // A click at a point of the page, in its own (CSS) pixels: the host's at the page's zoom.
    static void realClick(TPageHost *view, QPointF at)
    {
        const qreal zoom = view->ZoomFactor();
        const QPoint global = view->mapToGlobal(QPoint(qRound(at.x() * zoom), qRound(at.y() * zoom)));
        QVERIFY(DesktopInput::xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                       QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        WriteRegString(Profile.RegistryKey, Profile.HotKeyValueName, QStringLiteral("Ctrl+Alt+Q"));
        QVERIFY(program.start());
        QVERIFY(waitForLauncherPage(30000));
    }

    void cleanupTestCase() { program.stop(); }

    // Once the launcher page is up, the next game window waits built ahead and hidden, with its page's
    // renderer running. A start opens that very window; its page's history starts with the game, and
    // closed, the next one is built.
    void startOpensTheWindowBuiltAhead()
    {
        QTRY_VERIFY_WITH_TIMEOUT(builtAhead(), 20000);
        // Watched: the next window may be made where the closed one was.
        const QPointer<TgameWin> ahead = builtAhead();
        QVERIFY(!ahead->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(ahead->GamePage()->Address(), QUrl(QStringLiteral("about:blank")), 10000);
        pid_t process = 0;
        QVERIFY(QTest::qWaitFor([&] { return (process = PageRenderer::Of(ahead->GamePage(), 1000)) > 0; }, 10000));

        QVERIFY(loadLauncherPage(QStringLiteral("/test/double-start")));
        launcherView()->RunScript(QStringLiteral("location.href = document.getElementById('twice').href;"), {});
        QTRY_VERIFY_WITH_TIMEOUT(gameWin && gameWin->isVisible(), 10000);
        QCOMPARE(gameWin.data(), ahead.data());
        QTRY_COMPARE_WITH_TIMEOUT(gameWin->GamePage()->Address().query(), QStringLiteral("server=7"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(RunPageScriptAndWait(gameWin->GamePage(), QStringLiteral("history.length"), 1000), 1,
                                  20000);
        QCOMPARE(PageRenderer::Of(gameWin->GamePage()), process);
        QTRY_VERIFY_WITH_TIMEOUT(gameWin->isMaximized(), 10000);
        QVERIFY(!program.launcher->isVisible());
        QVERIFY(!builtAhead());

        CloseGameWindowAnsweringOk();
        QVERIFY(program.launcher->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(builtAhead(), 20000);
        QVERIFY(builtAhead() != ahead);
        QVERIFY(!builtAhead()->isVisible());
    }

    // Two start addresses at once open one game window, which shows the later one; the launcher stays
    // hidden and the boss key stays held. Closed, it brings the launcher back and lets the key go.
    void oneStartOneGameWindow_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("scriptClicks"); // 0: one real click (a new window needs a user's click)
        QTest::addColumn<QStringList>("servers"); // the start addresses asked for, the last one last
        QTest::newRow("link that also sets the location")
            << QStringLiteral("both") << 1 << QStringList {QStringLiteral("4"), QStringLiteral("3")};
        QTest::newRow("double click") << QStringLiteral("twice") << 2
                                      << QStringList {QStringLiteral("7"), QStringLiteral("7")};
        QTest::newRow("new window and navigation")
            << QStringLiteral("open-and-go") << 0 << QStringList {QStringLiteral("5"), QStringLiteral("6")};
    }

    void oneStartOneGameWindow()
    {
        QFETCH(QString, element);
        QFETCH(int, scriptClicks);
        QFETCH(QStringList, servers);
        QVERIFY(gameWindows().isEmpty());
        QVERIFY(loadLauncherPage(QStringLiteral("/test/double-start")));

        if (scriptClicks > 0) {
            launcherView()->RunScript(
                QStringLiteral("for (let i = 0; i < %1; ++i) document.getElementById('%2').click();")
                    .arg(scriptClicks)
                    .arg(element),
                {});
        } else {
            const QVariantList centre
                = RunPageScriptAndWait(launcherView(),
                                       QStringLiteral("(() => { const r = document.getElementById('%1')"
                                                      ".getBoundingClientRect(); return [r.x + r.width / 2, "
                                                      "r.y + r.height / 2]; })()")
                                           .arg(element))
                      .toList();
            QCOMPARE(centre.size(), 2);
            realClick(launcherView(), QPointF(centre[0].toDouble(), centre[1].toDouble()));
        }
        // The launcher refuses each start address as it comes, within the click's own handling; by the time
        // the game page has loaded, every hand-over has been made.
        QTRY_VERIFY_WITH_TIMEOUT(gameWin && gameWin->isVisible(), 10000);
        QSignalSpy loaded(gameWin->GamePage(), &TPageHost::LoadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(servers.contains(gameWin->GamePage()->Address().query().section(QLatin1Char('='), 1)),
                                 20000);
        // Asked only once the page is there: scripts sent into a page that is still being replaced are lost.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !loaded.isEmpty()
                    || RunPageScriptAndWait(gameWin->GamePage(), QStringLiteral("document.readyState"), 1000).toString()
                    == QStringLiteral("complete");
            },
            20000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        QCOMPARE(gameWindows().size(), 1);
        QCOMPARE(gameWindows().first(), gameWin.data());
        QVERIFY(!program.launcher->isVisible());
        QCOMPARE(ProbeKey(QStringLiteral("q"), 12), QStringLiteral("taken"));

        CloseGameWindowAnsweringOk();
        QVERIFY(gameWindows().isEmpty());
        QVERIFY(program.launcher->isVisible());
        QCOMPARE(ProbeKey(QStringLiteral("q"), 12), QStringLiteral("free"));
        QVERIFY(loadLauncherPage(QStringLiteral("/ztweb/launcher/")));
    }

    // A new window asked for a non-web address that carries the marker is no game start: no game window
    // opens, not even a blank one. (This engine never asks for file: and asks for javascript: as
    // about:blank#blocked; a custom scheme comes as it is.)
    void nonWebStartAddressIsNoStart()
    {
        const QString address = QStringLiteral("zorvektest://x/start.php");
        QVERIFY(gameWindows().isEmpty());
        QVERIFY(loadLauncherPage(QStringLiteral("/test/double-start")));
        QStringList asked;
        const QMetaObject::Connection watch = connect(launcherView(), &TPageHost::NewWindowRequested, this,
                                                      [&](const QUrl &requested) { asked << requested.toString(); });
        const auto unwatch = qScopeGuard([&] { disconnect(watch); });
        RunPageScriptAndWait(launcherView(),
                             QStringLiteral("const b = document.createElement('a'); b.target = '_blank';"
                                            "b.style = 'position:fixed;left:0;top:0;width:300px;height:200px;"
                                            "display:block;background:red'; b.href = \"%1\"; b.textContent = 'x';"
                                            "document.body.appendChild(b); 1")
                                 .arg(address));
        realClick(launcherView(), QPoint(150, 100));
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        QVERIFY2(asked.first().contains(QStringLiteral("start.php")), qPrintable(asked.first()));
        // The hand-over would come from the event loop at once.
        QVERIFY(!QTest::qWaitFor([] { return !gameWindows().isEmpty(); }, 1500));
        QVERIFY(program.launcher->isVisible());
        QVERIFY(loadLauncherPage(QStringLiteral("/ztweb/launcher/")));
    }

    // The start address the game shows, again (a second click on a start link with a one-time token):
    // the window comes forward, and the game is not loaded again.
    void sameStartAddressOnlyBringsTheGameForward()
    {
        QVERIFY(gameWindows().isEmpty());
        QVERIFY(loadLauncherPage(QStringLiteral("/test/double-start")));
        const auto cleanup = qScopeGuard([this] {
            CloseGameWindowAnsweringOk();
            loadLauncherPage(QStringLiteral("/ztweb/launcher/"));
        });
        const auto requests = [] { return PortalRequests().filter(QStringLiteral("start.php?server=7")).size(); };
        const int before = requests();
        const QString click = QStringLiteral("document.getElementById('twice').click();");
        launcherView()->RunScript(click, {});
        QTRY_VERIFY_WITH_TIMEOUT(gameWin && gameWin->isVisible(), 10000);
        TPageHost *game = gameWin->GamePage();
        QTRY_COMPARE_WITH_TIMEOUT(game->Address().query(), QStringLiteral("server=7"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(requests(), before + 1, 20000);
        gameWin->showMinimized();
        QTRY_VERIFY(gameWin->isMinimized());

        QSignalSpy loads(game, &TPageHost::LoadStarted);
        launcherView()->RunScript(click, {});
        QTRY_VERIFY_WITH_TIMEOUT(!gameWin->isMinimized() && gameWin->isActiveWindow(), 10000);
        QVERIFY(!QTest::qWaitFor([&] { return requests() > before + 1 || !loads.isEmpty(); }, 1500));
    }

    // A game the boss key hid, then closed (the quit question was open, the page closed itself): the
    // launcher comes back with its tray icon, which a game started later and hidden by its Hide button needs.
    void closedWhileHiddenByTheKeyLeavesTheTrayIcon()
    {
        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        QTRY_VERIFY_WITH_TIMEOUT(gameWin->isActiveWindow(), 10000);
        QTRY_COMPARE(ProbeKey(QStringLiteral("q"), 12), QStringLiteral("taken"));
        QVERIFY(DesktopInput::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+q")}));
        QTRY_VERIFY_WITH_TIMEOUT(!gameWin->isVisible() && !startWin->TrayIcon1->isVisible(), 5000);
        CloseGameWindowAnsweringOk();
        QVERIFY(program.launcher->isVisible());
        QVERIFY(startWin->TrayIcon1->isVisible());
    }

    // The launcher page comes back after its page process dies, once per crash; a page that dies again
    // before it is up is not loaded over and over.
    void launcherPageReloadsAfterCrash()
    {
        QVERIFY(launcherPageUp());
        for (int round = 0; round < 2; ++round) {
            const pid_t pid = PageRenderer::Of(launcherView());
            QVERIFY(pid > 0);
            QSignalSpy gone(launcherView(), &TPageHost::PageCrashed);
            QSignalSpy loads(launcherView(), &TPageHost::LoadFinished);
            QCOMPARE(::kill(pid, SIGKILL), 0);
            QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 10000);
            QVERIFY(waitForLauncherPage(20000));
            const pid_t now = PageRenderer::Of(launcherView());
            QVERIFY2(now > 0 && now != pid, qPrintable(QStringLiteral("%1, was %2").arg(now).arg(pid)));
            // Up for the program too: its page has come up again once the load has ended, which its scripts
            // answering does not wait for; only a page that came up is reloaded after the next crash.
            QVERIFY(QTest::qWaitFor([&] { return !loads.isEmpty(); }, 20000));
            QVERIFY(loads.last().at(0).toBool());
        }

        const auto requests = [] { return PortalRequests().filter(QStringLiteral("/test/never?seconds=61")).size(); };
        const int before = requests();
        const QUrl never(base + QStringLiteral("/test/never?seconds=61"));
        // Killed once the never-ending page is the page's own (committed), not while it is still asked for.
        pid_t pid = 0;
        const auto neverCommitted = [&](int asked) {
            return QTest::qWaitFor(
                [&] {
                    return requests() == asked && launcherView()->Address() == never
                        && (pid = PageRenderer::Of(launcherView(), 1000)) > 0;
                },
                10000);
        };
        launcherView()->Load(never);
        QVERIFY(neverCommitted(before + 1));
        QCOMPARE(::kill(pid, SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(requests(), before + 2, 10000); // the one reload
        QVERIFY(neverCommitted(before + 2));
        QSignalSpy gone(launcherView(), &TPageHost::PageCrashed);
        QCOMPARE(::kill(pid, SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 10000);
        QVERIFY(!QTest::qWaitFor([&] { return requests() > before + 2; }, 2000));

        QVERIFY(loadLauncherPage(QStringLiteral("/ztweb/launcher/")));
        QVERIFY(launcherPageUp());
    }

    // The portal's scripts see the engine as it is: no old-engine style sheet calls of ours, the engine's
    // own addRule. The game page's script still hides the scroll bars.
    void pageScriptsDoNotSeeTheShim()
    {
        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        TPageHost *view = gameWin->GamePage();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return RunPageScriptAndWait(view, QStringLiteral("window.ztState ? window.ztState() : ''"), 1000)
                    .toString()
                    .contains(QStringLiteral("\"bodyOverflow\":\"hidden\""));
            },
            20000));
        const QString state = RunPageScriptAndWait(view, QStringLiteral("window.ztState()")).toString();
        QVERIFY2(state.contains(QStringLiteral("\"htmlOverflow\":\"hidden\"")), qPrintable(state));
        QCOMPARE(RunPageScriptAndWait(view, QStringLiteral("typeof document.createStyleSheet")).toString(),
                 QStringLiteral("undefined"));
        QVERIFY(RunPageScriptAndWait(view, QStringLiteral("String(CSSStyleSheet.prototype.addRule)"))
                    .toString()
                    .contains(QStringLiteral("[native code]")));
        CloseGameWindowAnsweringOk();
    }

    // Both pages are the system chromium's as the player's own would be to the portal: its User-Agent in
    // the page and on the wire, of the installed version, and no word of being driven.
    void pagesAreThePlayersChromium()
    {
        QProcess version;
        version.start(QStringLiteral("chromium"), {QStringLiteral("--version")});
        QVERIFY(version.waitForFinished(20000));
        const QString major = QRegularExpression(QStringLiteral("^Chromium (\\d+)\\."))
                                  .match(QString::fromUtf8(version.readAllStandardOutput()))
                                  .captured(1);
        QVERIFY(!major.isEmpty());
        const QRegularExpression chromium(QStringLiteral("^Mozilla/5\\.0 \\(X11; Linux [^)]+\\) AppleWebKit/537\\.36 "
                                                         "\\(KHTML, like Gecko\\) Chrome/%1\\.\\d+\\.\\d+\\.\\d+ "
                                                         "Safari/537\\.36$")
                                              .arg(major));
        // What the portal was sent, read back from its echo.
        const QString sent
            = QStringLiteral("(() => { const x = new XMLHttpRequest(); x.open('GET', '/test/echo', false); "
                             "x.send(); return new DOMParser().parseFromString(x.responseText, "
                             "'text/html').getElementById('agent').textContent; })()");
        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        QVERIFY(QTest::qWaitFor(
            [] {
                return RunPageScriptAndWait(gameWin->GamePage(), QStringLiteral("document.readyState"), 1000)
                    == QStringLiteral("complete");
            },
            20000));
        for (TPageHost *page : {launcherView(), gameWin->GamePage()}) {
            const QString name = page == launcherView() ? QStringLiteral("launcher page") : QStringLiteral("game page");
            const QString agent = RunPageScriptAndWait(page, QStringLiteral("navigator.userAgent")).toString();
            QVERIFY2(chromium.match(agent).hasMatch(), qPrintable(name + QStringLiteral(": ") + agent));
            QCOMPARE(RunPageScriptAndWait(page, sent).toString(), agent);
            QCOMPARE(RunPageScriptAndWait(page, QStringLiteral("String(navigator.webdriver)")).toString(),
                     QStringLiteral("false"));
        }
        CloseGameWindowAnsweringOk();
    }

    // The settings window stays out of the taskbar however often it is shown, and says so once.
    void settingsWindowStateIsSetNotGrown()
    {
        QVERIFY(setupWin);
        const auto skipStates = [] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(setupWin->winId()), QStringLiteral("_NET_WM_STATE")});
            xprop.waitForFinished(10000);
            return QString::fromLatin1(xprop.readAllStandardOutput())
                .count(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
        };
        const auto windowManaged = [] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(setupWin->winId()), QStringLiteral("WM_STATE")});
            xprop.waitForFinished(10000);
            return QString::fromLatin1(xprop.readAllStandardOutput()).contains(QStringLiteral("Normal"));
        };
        for (int round = 0; round < 4; ++round) {
            setupWin->show();
            QVERIFY(QTest::qWaitForWindowExposed(setupWin));
            QTRY_COMPARE(skipStates(), 1);
            setupWin->hide();
            QTRY_VERIFY(!setupWin->isVisible());
            QVERIFY(skipStates() <= 1);
            // Shown again once the window manager has let it go, as a player's next opening is: one that
            // lets go later drops the states written for the next showing.
            QTRY_VERIFY(!windowManaged());
        }
    }
};

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
