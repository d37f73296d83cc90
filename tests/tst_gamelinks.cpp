#include "BrowserWindowsGone.h"
#include "DesktopInput.h"
#include "DesktopPopups.h"
#include "GameForm.h"
#include "GameWinInput.h"
#include "GameWindowTestHelpers.h"
#include "PageHost.h"
#include "PageTestHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace GameWinInput;

// What leaves the game window for the desktop: new windows and link buttons to the default browser, only
// from a click; other schemes to nothing. On the test desktop (openbox, tint2) with the demo portal.
class TestGameLinks : public QObject
{
    Q_OBJECT

    QString base;
    std::unique_ptr<QWidget> launcherPage;

    QString gameAddress() const { return GameAddress(); }

private Q_SLOTS:
    void initTestCase()
    {
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        // The browser lets every page's pop-up through, as a system's chromium flags (/etc/chromium.d) or
        // policy can: what reaches the desktop is then the program's own rule.
        const QString bin = qEnvironmentVariable("ZORVEK_TEST_ROOT") + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin));
        QFile wrapper(bin + QStringLiteral("/chromium"));
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\nexec " + QStandardPaths::findExecutable(QStringLiteral("chromium")).toUtf8()
                      + " --disable-popup-blocking \"$@\"\n");
        wrapper.close();
        QVERIFY(wrapper.setPermissions(wrapper.permissions() | QFileDevice::ExeOwner));
        qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
        // A handler for a custom scheme in the test's own desktop settings: anything that hands such an
        // address to the desktop shows up in the opened log.
        QFile list(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
        QVERIFY(list.open(QIODevice::Append));
        list.write("x-scheme-handler/zorvektest=zorvek-test-browser.desktop\n");
        list.close();
        // The launcher page, which gives the session cookie.
        launcherPage = LauncherPageOn(QUrl(base + QStringLiteral("/ztweb/launcher/")));
        QVERIFY(launcherPage);
    }

    void newWindowsGoToTheDefaultBrowser()
    {
        maximisedWindow();
        if (QTest::currentTestFailed())
            return;
        clearOpened();
        const int windows = visibleWindows();
        const QWidgetList views = QApplication::allWidgets();
        const QList<TDesktopPopup> clients = DesktopClients();
        const int pages = BrowserPageCount();
        clickAt(pagePoint(111, 271)); // #ext, target="_blank"
        QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, 10000);
        clickAt(pagePoint(283, 271)); // #wopen, window.open
        QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 2, 10000);
        const QStringList got = opened();
        QCOMPARE(got.at(0),
                 QStringLiteral("http://127.0.0.1:%1/gift/?gname=222")
                     .arg(qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT").toInt() + 2));
        QCOMPARE(got.at(1),
                 QStringLiteral("http://127.0.0.1:%1/?from=game")
                     .arg(qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT").toInt() + 3));
        // The browser's new windows are closed once handed over, and none is one the window manager has.
        QString seen;
        QVERIFY2(BrowserWindowsGone(pages, clients, &seen), qPrintable(seen));
        QCOMPARE(visibleWindows(), windows);
        // No browser window of ours, not even hidden: no page host or game window was made for them.
        const QString made = MadeForNewWindows(views);
        QVERIFY2(made.isEmpty(), qPrintable(QStringLiteral("made for the new windows: ") + made));
    }

    // A window the page asks for reaches the desktop's browser only from a click, in the page and in a
    // frame of another site alike: one a timer asks for, with no click before it, never does.
    void onlyClicksOpenWindows_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QPoint>("button");
        QTest::newRow("page") << QStringLiteral("main") << QPoint(420, 450);
        QTest::newRow("frame of another site") << QStringLiteral("frame") << QPoint(85, 560);
    }

    void onlyClicksOpenWindows()
    {
        QFETCH(QString, who);
        QFETCH(QPoint, button);
        maximisedWindow();
        if (QTest::currentTestFailed())
            return;
        const QString timerReport = QStringLiteral("/test/echo/report/%1-timer?").arg(who);
        const auto timerReports = [&] {
            QStringList seen;
            for (const QString &line : PortalRequests()) {
                if (line.contains(timerReport))
                    seen.append(line.mid(line.indexOf(timerReport) + timerReport.size()));
            }
            return seen;
        };
        const qsizetype before = timerReports().size();
        clearOpened();
        gameWin->Navigate(base + QStringLiteral("/test/host?timer=1"));
        // The timer has asked, and heard the browser's answer.
        QVERIFY2(QTest::qWaitFor([&] { return timerReports().size() > before; }, 20000), "the timer never ran");
        const QString timer = timerReports().constLast();
        clickAt(pagePoint(button.x(), button.y()));
        const QString clicked = QStringLiteral("http://127.0.0.1:%1/?from=%2-click")
                                    .arg(qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT").toInt() + 3)
                                    .arg(who);
        // The timer's, handed over before the click, would be there by then.
        QVERIFY2(QTest::qWaitFor([&] { return opened().contains(clicked); }, 10000),
                 qPrintable(QStringLiteral("opened: ") + opened().join(QLatin1Char(' '))));
        QVERIFY2(
            opened() == QStringList {clicked},
            qPrintable(
                QStringLiteral("the timer's window.open: %1; opened: %2").arg(timer, opened().join(QLatin1Char(' ')))));
    }

    // file:, javascript:, data: and a custom scheme, by every way a page can ask: none reaches the desktop.
    void otherSchemesReachNothing()
    {
        maximisedWindow();
        if (QTest::currentTestFailed())
            return;
        const auto load = [this] {
            QSignalSpy loads(gameWin->GamePage(), &TPageHost::LoadFinished);
            gameWin->Navigate(base + QStringLiteral("/test/schemes"));
            return QTest::qWaitFor([&] { return !loads.isEmpty(); }, 20000);
        };
        QVERIFY(load());
        clearOpened();
        const int windows = visibleWindows();
        const QList<TDesktopPopup> clients = DesktopClients();
        const QString last = ClickEverySchemeControl(gameWin->GamePage(), load);
        QVERIFY(!last.isEmpty());
        // Handed over after every click: any of theirs would be there before it.
        QVERIFY2(opened() == QStringList {last}, qPrintable(opened().join(QLatin1Char(' '))));
        QCOMPARE(visibleWindows(), windows);
        QCOMPARE(NewDesktopClients(clients, DesktopClients()), QStringLiteral("none"));
    }

    void linkButtonsOpenTheirAddresses()
    {
        maximisedWindow();
        if (QTest::currentTestFailed())
            return;
        const int port = qEnvironmentVariable("ZORVEK_DEMO_BASE_PORT").toInt();
        const struct
        {
            const char *button;
            QString address;
        } links[] = {
            {"ButtonSite", QStringLiteral("http://127.0.0.1:%1/").arg(port)},
            {"ButtonPay", QStringLiteral("http://127.0.0.1:%1/?chargegame=222").arg(port + 1)},
            {"ButtonBBs", QStringLiteral("http://127.0.0.1:%1/").arg(port + 3)},
            {"btn1", QStringLiteral("http://127.0.0.1:%1/gift/?gname=222").arg(port + 2)},
            {"btn3", QStringLiteral("http://127.0.0.1:%1/tg/").arg(port + 2)},
        };
        const QRect before = gameWin->geometry();
        for (const auto &link : links) {
            clearOpened();
            clickAt(centreOf(control(link.button)));
            QTRY_COMPARE_WITH_TIMEOUT(opened(), QStringList {link.address}, 10000);
        }
        clearOpened();
        clickAt(centreOf(control("btn2")));
        QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, 10000);
        QVERIFY(opened().first().startsWith(QStringLiteral("http://127.0.0.1:%1/wpa/qunwpa?idkey=").arg(port + 4)));
        QCOMPARE(gameWin->geometry(), before);
        QVERIFY(gameWin->isVisible());
    }
};

QTEST_MAIN(TestGameLinks)
#include "tst_gamelinks.moc"
