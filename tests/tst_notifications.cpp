/*
 * Drives the real start window and game window with a page that sends notifications, and checks
 * where each one ends: in the tray's balloon, in the window's held list, in a line over the title
 * bar, or refused. The cases share one start window, one game window that the first page opened
 * creates and later ones navigate, and the player's switch, which has to be left on because
 * several cases rely on it without setting it. A typical case opens the page, clears the old
 * balloon, puts the window in some state, lets the page notify and then compares the page's
 * events, the window's signal and the balloon.
 */
#include "DesktopInput.h"
#include "GameForm.h"
#include "GameNotices.h"
#include "GameWindowTestHelpers.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageHost.h"
#include "PageTestHelpers.h"
#include "RunProgram.h"
#include "TrayMenu.h"
#include "TrayTestHelpers.h"
#include "startForm.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

// The game page's notifications as the player gets them, on the test desktop (openbox, tint2's tray) with
// the demo portal: the tray icon's message and its click, held while the game is hidden, the menu's
// switch, and every other site refused.
class TestNotifications : public QObject
{
    Q_OBJECT

    const LaunchProfile Profile;
    QString port;

    static TTrayMenu *menu() { return startWin->TrayMenu(); }
    // Needs a game window, so openPage comes first in every case.
    static QVariant script(const QString &code) { return RunPageScriptAndWait(gameWin->GamePage(), code); }
    // The value of `code` in the page, as JSON.
    static QString json(const QString &code)
    {
        // One string compare then covers a whole array. A plain string comes back with its quotes,
        // which is why the expected values below carry them.
        return script(QStringLiteral("JSON.stringify(%1)").arg(code)).toString();
    }
    static QWidget *balloon() { return Balloon(); }
    static QString balloonText() { return BalloonText(); }
    static void closeBalloon()
    {
        // Waited for until it is really gone, so that a balloon seen later can only belong to the
        // notification that follows.
        CloseBalloon();
        QTRY_VERIFY(!balloon());
    }
    static QLabel *line() { return gameWin->Notices()->Line(); }
    // As the player sets it, through the menu.
    static void setNoticesOn(bool on)
    {
        menu()->Refresh();
        // Triggering flips a checkable item, so it is done only when the mark differs from what is
        // wanted.
        if (menu()->Notices->isChecked() != on)
            menu()->Notices->trigger();
        // Asks the setting itself, not the menu item that was just clicked.
        QCOMPARE(PlayerNoticesOn(), on);
    }
    void openPage(const QString &host, const QString &query = {})
    {
        // Both hosts use the same port, so the name alone makes the page another site.
        const QString address = QStringLiteral("http://%1:%2/test/notify%3").arg(host, port, query);
        if (!gameWin)
            OpenGameWindow(address);
        else
            gameWin->Navigate(address);
        QVERIFY(gameWin);
        gameWin->BringToFront();
        QTRY_VERIFY_WITH_TIMEOUT(gameWin->isVisible() && !gameWin->isMinimized(), 10000);
        // The address can match before the page's script has run, so its function is waited for
        // too. With typeof a missing name gives "undefined" and no exception.
        QTRY_VERIFY_WITH_TIMEOUT(gameWin->GamePage()->Address().toString() == address
                                     && script(QStringLiteral("typeof notifyAll")).toString()
                                         == QLatin1String("function"),
                                 20000);
    }
    // Shows `count` notifications at once; the page's show or error events tell they went.
    static void notify(int count)
    {
        // Emptying the list first makes the count below that of this call alone. The closing 1
        // gives the script a plain result.
        script(QStringLiteral("window.__events = []; notifyAll(%1, 0); 1").arg(count));
        QTRY_VERIFY_WITH_TIMEOUT(script(QStringLiteral("window.__events.length")).toInt() == count, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tray, the pointer and the xdotool click all go through the X server, so another
        // platform plugin would not do.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        port = qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT");
        // As the program has it.
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/ICON/MAINICON")));
        // Reached through startWin from here on, and deleted in cleanupTestCase.
        new TstartWin;
        startWin->show();
        QTRY_VERIFY_WITH_TIMEOUT(startWin->TrayAvailable(), 10000);
    }

    void cleanupTestCase()
    {
        CloseGameWindowAnsweringOk();
        delete startWin.data();
    }

    // Runs before each data row as well, so a case that took the icon away and failed midway does
    // not spoil the next one.
    void init() { SetTrayIconShown(true); }

    void shownHeldOrRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("window"); // as it is while the page notifies
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("shown"); // in the tray's message, once the window is back
        QTest::addColumn<QStringList>("left");
        const QString own = QStringLiteral("127.0.0.1"), other = QStringLiteral("localhost");
        const auto n = [](int i) { return QStringLiteral("建筑完成 %1").arg(i); };
        // The only row that looks for the body as well as the title.
        QTest::newRow("shown at once") << own << QStringLiteral("shown") << 1 << true
                                       << QStringList {n(1), QStringLiteral("第 1 座建筑已经完成")} << QStringList();
        QTest::newRow("minimised: at once")
            << own << QStringLiteral("minimised") << 1 << true << QStringList {n(1)} << QStringList();
        // Of five, 1 and 2 are the oldest and are dropped; 3, 4 and 5 come back together in one
        // message.
        QTest::newRow("boss key: held, the newest three on return")
            << own << QStringLiteral("boss") << 5 << true << QStringList {n(3), n(4), n(5)} << QStringList {n(1), n(2)};
        QTest::newRow("hidden to the tray: held")
            << own << QStringLiteral("hide") << 1 << true << QStringList {n(1)} << QStringList();
        QTest::newRow("off") << own << QStringLiteral("shown") << 1 << false << QStringList() << QStringList {n(1)};
        QTest::newRow("off: none held") << own << QStringLiteral("boss") << 2 << false << QStringList()
                                        << QStringList {n(1), n(2)};
        // Turned off from the tray menu while the Hide button hides the game, those held go.
        QTest::newRow("off while held") << own << QStringLiteral("hide") << 2 << true << QStringList()
                                        << QStringList {n(1), n(2)};
        QTest::newRow("another site") << other << QStringLiteral("shown") << 1 << true << QStringList()
                                      << QStringList {n(1)};
    }
    void shownHeldOrRefused()
    {
        QFETCH(QString, host);
        QFETCH(QString, window);
        QFETCH(int, count);
        QFETCH(bool, on);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, left);
        openPage(host);
        const bool own = host == QLatin1String("127.0.0.1");
        // Checked in the script's value and in what the page wrote from it.
        QCOMPARE(json(QStringLiteral("[Notification.permission, document.getElementById('permission').textContent]")),
                 own ? QStringLiteral(R"(["granted","granted"])") : QStringLiteral(R"(["denied","denied"])"));
        setNoticesOn(on);
        closeBalloon();
        // Created after the page has loaded, so it counts this row's notifications only.
        QSignalSpy told(gameWin->GamePage(), &TPageHost::Notified);
        if (window == QLatin1String("minimised")) {
            gameWin->showMinimized();
            QTRY_VERIFY(gameWin->isMinimized());
        } else if (window != QLatin1String("shown")) {
            // The boss key takes the tray icon too; Hide leaves it.
            ToggleWithTrayIcon(gameWin, window == QLatin1String("boss"));
            QTRY_VERIFY(!gameWin->isVisible());
        }
        notify(count);
        // The page learns "show" even when the message is held or the switch is off; only another
        // site gets "error".
        QCOMPARE(json(QStringLiteral("window.__events[0]")),
                 own ? QStringLiteral(R"("show")") : QStringLiteral(R"("error")"));
        // Every one of its own site's reaches the window, whether it shows or not.
        QCOMPARE(told.count(), own ? count : 0);
        const bool held = window == QLatin1String("boss") || window == QLatin1String("hide");
        if (held) {
            QVERIFY2(!balloon(), qPrintable(balloonText()));
            // With the switch on, the boss key row sends 5 and keeps no more than Kept; with it
            // off nothing is kept, so nothing can turn up later. The cast gives qMin two arguments
            // of one type.
            QCOMPARE(gameWin->Notices()->HeldCount(), on ? qMin(count, int(TGameNotices::Kept)) : 0);
            // True only for the "off while held" row: its two are held at this point, and
            // switching off has to empty the list before the window returns.
            if (shown.isEmpty() && on)
                setNoticesOn(false);
            gameWin->BringToFront();
            QTRY_VERIFY(gameWin->isVisible() && !gameWin->isMinimized());
        }
        if (shown.isEmpty()) {
            QCOMPARE(gameWin->Notices()->HeldCount(), 0);
            QVERIFY2(!balloon(), qPrintable(balloonText()));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(balloon(), 5000);
            for (const QString &text : std::as_const(shown))
                QVERIFY2(balloonText().contains(text), qPrintable(balloonText()));
            // With the game's icon.
            const QList<QLabel *> labels = balloon()->findChildren<QLabel *>();
            QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *l) { return !l->pixmap().isNull(); }));
            SaveDesktopPicture(QStringLiteral("notice-%1")
                                   .arg(QString::fromUtf8(QTest::currentDataTag()))
                                   .replace(QLatin1Char(' '), QLatin1Char('_')));
        }
        // For the boss key row this proves that the two oldest were dropped, not just that the
        // newest were added.
        for (const QString &text : std::as_const(left))
            QVERIFY2(!balloonText().contains(text), qPrintable(balloonText()));
        // The line stands in for the tray, so it stays hidden as long as the tray icon is there.
        QVERIFY(!line()->isVisible());
        // Left minimised until now, which shows that the balloon did not wait for the window to
        // return.
        if (window == QLatin1String("minimised"))
            gameWin->BringToFront();
        // The cases after this one expect the switch on.
        setNoticesOn(true);
    }

    void keptPerUser()
    {
        openPage(QStringLiteral("127.0.0.1"));
        setNoticesOn(false);
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("Notifications")), QStringLiteral("0"));
        // Refreshed again so that the mark is compared as the menu sets it up, not as the click
        // left it.
        menu()->Refresh();
        QVERIFY(!menu()->Notices->isChecked());
        QCOMPARE(menu()->Notices->text(), QStringLiteral("游戏通知"));
        setNoticesOn(true);
        QCOMPARE(ReadRegString(Profile.RegistryKey, QStringLiteral("Notifications")), QStringLiteral("1"));
    }

    // The player's click on the message, the game minimised meanwhile.
    void clickBringsTheGameForward()
    {
        openPage(QStringLiteral("127.0.0.1"));
        closeBalloon();
        gameWin->showMinimized();
        QTRY_VERIFY(gameWin->isMinimized());
        notify(1);
        QTRY_VERIFY_WITH_TIMEOUT(balloon(), 5000);
        QWidget *tip = balloon();
        // The pointer is really moved and the button really pressed on the desktop, so the click
        // takes the player's path through the X server and not a Qt event made up here.
        QVERIFY(DesktopInput::movePointer(tip->mapToGlobal(tip->rect().center())));
        QCOMPARE(RunProgram(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!gameWin->isMinimized() && gameWin->isActiveWindow(), 10000);
    }

    // The frame of another site is refused without a question; a new frame of the page's own has ours. The
    // browser's own permission, which its Notification would ask, stays refused to the game's site too.
    void framesAndTheBrowsersOwn()
    {
        openPage(QStringLiteral("127.0.0.1"), QStringLiteral("?frame=1"));
        closeBalloon();
        QSignalSpy told(gameWin->GamePage(), &TPageHost::Notified);
        // The frame asks on its own as it loads; the wait covers its permission, the answer to its
        // request and the event of its notification.
        QTRY_COMPARE_WITH_TIMEOUT(json(QStringLiteral("window.__frame")),
                                  QStringLiteral(R"({"permission":"denied","answer":"denied","events":["error"]})"),
                                  20000);
        // The refused frame's attempt never reached the window, so the one counted further down is
        // the new frame's.
        QCOMPARE(told.count(), 0);
        // The three entries are pushed in a fixed order: the permission at once, the answer when
        // the request resolves, then the notification's event. The browser's own state arrives
        // separately in window.__browsers, so it gets a wait of its own.
        script(QStringLiteral("var f = document.createElement('iframe'); document.body.appendChild(f);"
                              "var Its = f.contentWindow.Notification; window.__its = [Its.permission];"
                              "Its.requestPermission().then(function (a) { window.__its.push(a);"
                              "var n = new Its('框架的', {body: 'x'}); n.onshow = n.onerror = function (e) {"
                              "window.__its.push(e.type); }; });"
                              "navigator.permissions.query({name: 'notifications'}).then(function (s) {"
                              "window.__browsers = s.state; }); 1"));
        QTRY_COMPARE_WITH_TIMEOUT(json(QStringLiteral("window.__its")),
                                  QStringLiteral(R"(["granted","granted","show"])"), 10000);
        QCOMPARE(told.count(), 1);
        QTRY_VERIFY(balloonText().contains(QStringLiteral("框架的")));
        QTRY_COMPARE(json(QStringLiteral("window.__browsers")), QStringLiteral(R"("denied")"));
    }

    // Where the tray cannot say it, a line over the title bar says it and goes.
    void withoutTrayALineOverTheTitleBar()
    {
        openPage(QStringLiteral("127.0.0.1"));
        closeBalloon();
        // Taken away only now, since init puts the icon back before each case.
        SetTrayIconShown(false);
        notify(1);
        QTRY_VERIFY(line()->isVisible());
        // Title and body share the one line, joined by a full-width colon.
        QVERIFY2(line()->text().startsWith(QStringLiteral("建筑完成 1：第 1 座建筑")), qPrintable(line()->text()));
        const QRect placed(line()->mapTo(gameWin, QPoint()), line()->size());
        // Over the title bar, not under the page's own window.
        const QRect page = gameWin->GamePage()->parentWidget()->geometry();
        // QRect's bottom is top plus height minus one, so a line at y 0 and 20 high ends at 19 and
        // may touch a page starting at 20. The minimum sizes rule out a label that is visible but
        // squeezed to nothing.
        QVERIFY2(placed.bottom() < page.top() && placed.height() > 10 && placed.width() > 300,
                 qPrintable(QStringLiteral("line %1,%2 %3x%4, page from y %5")
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(placed.width())
                                .arg(placed.height())
                                .arg(page.top())));
        QVERIFY(!balloon());
        SaveDesktopPicture(QStringLiteral("notice-line"));
        // The line goes by itself after LineMs; the extra five seconds are slack for a slow
        // desktop.
        QTRY_VERIFY_WITH_TIMEOUT(!line()->isVisible(), TGameNotices::LineMs + 5000);
        SetTrayIconShown(true);
    }
};

// Supplies main with the application object that the windows need. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
