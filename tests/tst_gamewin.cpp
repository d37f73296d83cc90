#include "DesktopInput.h"
#include "ExImageButton.h"
#include "GameForm.h"
#include "GameWinInput.h"
#include "GameWindowTestHelpers.h"
#include "Mywinex.h"
#include "PageHost.h"
#include "PageTestHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cfenv>
#include <memory>

using namespace GameWinInput;

// The game window on the test desktop (openbox, tint2) with the demo portal, driven by real X input.
// Each function brings the window into the state it needs first, so they run alone or in any order.
class TestGameWin : public QObject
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
        // The launcher page, which gives the session cookie.
        launcherPage = LauncherPageOn(QUrl(base + QStringLiteral("/ztweb/launcher/")));
        QVERIFY(launcherPage);
    }

    void opensMaximisedInFrontWithExceptionsMasked()
    {
        CloseGameWindowAnsweringOk();
        // Some exception unmasked before, to see the window mask them all.
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(FE_DIVBYZERO);
        OpenGameWindow(gameAddress());
        const int traps = fegetexcept();
        CloseGameWindowAnsweringOk(); // gives the trap back
        fedisableexcept(FE_ALL_EXCEPT);
        QCOMPARE(traps, 0);
        OpenGameWindow(gameAddress());

        QVERIFY(gameWin);
        QCOMPARE(gameWin->windowTitle(), QStringLiteral("TamberlyOrrinath"));
        QVERIFY(!gameWin->parentWidget()); // its own taskbar entry
        QTRY_VERIFY(gameWin->isMaximized());
        QTRY_COMPARE(gameWin->geometry(), workArea()); // the panel stays visible
        QTRY_VERIFY(gameWin->isActiveWindow());
        QCOMPARE(gameWin->BorderInset(), 0);
        QVERIFY(control<ExImageButton>("ButtonRestore")->isVisible());
        QVERIFY(!control<ExImageButton>("ButtonMax")->isVisible());
        QCOMPARE(control("TitlebarLeft")->pos(), QPoint(0, 0));
        QCOMPARE(control<QWidget>("TitlebarRight")->pos(), QPoint(workArea().width() - 550, 0));
        waitForPage();
        // The login of the launcher page carried into the game.
        QVERIFY(!pageState().value(QStringLiteral("session")).toString().isEmpty());
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZORVEK_TEST_ROOT")
                                                             + QStringLiteral("/maximised.png"));
        // Maximised, nothing of the form is exposed: the corner shows the title bar.
        QVERIFY(screenColour(gameWin->mapToGlobal(QPoint(0, 0))) != QColor(128, 97, 66));
    }

    // Nothing tells the page it is driven by a program, as a browser the player starts tells it nothing.
    void notDrivenByAutomation()
    {
        maximisedWindow();
        QCOMPARE(runScript(QStringLiteral("String(navigator.webdriver)")).toString(), QStringLiteral("false"));
    }

    void pageHasNoScrollBarsAfterLoadAndRefresh()
    {
        maximisedWindow();
        if (QTest::currentTestFailed())
            return;
        pageStateBecomes(QStringLiteral("htmlOverflow"), QStringLiteral("hidden"));
        QJsonObject state = pageState();
        QCOMPARE(state.value(QStringLiteral("htmlOverflow")).toString(), QStringLiteral("hidden"));
        QCOMPARE(state.value(QStringLiteral("bodyOverflow")).toString(), QStringLiteral("hidden"));
        QCOMPARE(state.value(QStringLiteral("scrollbarWidth")).toInt(), 0);
        QCOMPARE(state.value(QStringLiteral("scrollbarHeight")).toInt(), 0);
        QVERIFY(state.value(QStringLiteral("scrollHeight")).toInt()
                > state.value(QStringLiteral("innerHeight")).toInt());

        // Refresh: a new document, which gets the script again.
        runScript(QStringLiteral("window.zorvekMark = 1"));
        QSignalSpy loads(gameWin->GamePage(), &TPageHost::LoadFinished);
        clickAt(centreOf(control("ButtonRefrush")));
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1, 20000);
        QCOMPARE(runScript(QStringLiteral("typeof window.zorvekMark")).toString(), QStringLiteral("undefined"));
        pageStateBecomes(QStringLiteral("htmlOverflow"), QStringLiteral("hidden"));
        state = pageState();
        QCOMPARE(state.value(QStringLiteral("htmlOverflow")).toString(), QStringLiteral("hidden"));
        QCOMPARE(state.value(QStringLiteral("bodyOverflow")).toString(), QStringLiteral("hidden"));
        QCOMPARE(state.value(QStringLiteral("scrollbarWidth")).toInt(), 0);
        QCOMPARE(state.value(QStringLiteral("scrollbarHeight")).toInt(), 0);
    }

    void enterTabAndArrowsReachThePage()
    {
        maximisedWindow();
        if (QTest::currentTestFailed())
            return;
        runScript(QStringLiteral("window.scrollTo(0, 0)"));
        clickAt(pagePoint(197, 119)); // #chat
        pageStateBecomes(QStringLiteral("focused"), QStringLiteral("chat"));
        QCOMPARE(pageState().value(QStringLiteral("focused")).toString(), QStringLiteral("chat"));
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("hi")});
        keys({QStringLiteral("Return"), QStringLiteral("Tab"), QStringLiteral("Left"), QStringLiteral("Right"),
              QStringLiteral("Up"), QStringLiteral("Down")});
        (void)QTest::qWaitFor([] { return pageState(1000).value(QStringLiteral("keys")).toArray().size() >= 8; }, 5000);
        const QJsonObject state = pageState();
        QStringList seen;
        for (const QJsonValue &k : state.value(QStringLiteral("keys")).toArray())
            seen << k.toString();
        QCOMPARE(seen.mid(seen.size() - 8),
                 QStringList({QStringLiteral("h"), QStringLiteral("i"), QStringLiteral("Enter"), QStringLiteral("Tab"),
                              QStringLiteral("ArrowLeft"), QStringLiteral("ArrowRight"), QStringLiteral("ArrowUp"),
                              QStringLiteral("ArrowDown")}));
        // The page keeps Tab for itself, so the field keeps the focus; the window's controls took none.
        QCOMPARE(state.value(QStringLiteral("focused")).toString(), QStringLiteral("chat"));
        QVERIFY(runScript(QStringLiteral("document.hasFocus()")).toBool());
        const QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == gameWin->GamePage() || gameWin->GamePage()->isAncestorOf(focus)));
    }

    void restoreGivesTheDesignedSizeWithItsStrip()
    {
        // A window of its own: the restored geometry is the one it was first shown with, not one left
        // behind by moves and resizes.
        restoredWindow();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(gameWin->BorderInset(), 2);
        QVERIFY(!control<ExImageButton>("ButtonRestore")->isVisible());
        QCOMPARE(control("TitlebarLeft")->pos(), QPoint(2, 2));
        QTest::qWait(400);
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZORVEK_TEST_ROOT")
                                                             + QStringLiteral("/restored.png"));
        const QColor form(128, 97, 66);
        const int w = gameWin->width();
        const int h = gameWin->height();
        // Two pixels on the left, top and right, one at the bottom.
        for (const QPoint p : {QPoint(0, 300), QPoint(1, 300), QPoint(w - 1, 300), QPoint(w - 2, 300), QPoint(600, 0),
                               QPoint(600, 1), QPoint(300, 0), QPoint(600, h - 1)})
            QCOMPARE(screenColour(gameWin->mapToGlobal(p)), form);
        for (const QPoint p : {QPoint(2, 300), QPoint(w - 3, 300), QPoint(600, 2), QPoint(600, h - 2)})
            QVERIFY2(screenColour(gameWin->mapToGlobal(p)) != form,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }

    void edgeStripsShowSizingCursors()
    {
        restoredWindow();
        if (QTest::currentTestFailed())
            return;
        const int w = gameWin->width();
        const int h = gameWin->height();
        const struct
        {
            QPoint pos;
            int zone;
            Qt::CursorShape cursor;
        } rows[] = {
            {{0, 0}, 1, Qt::SizeFDiagCursor},         {{300, 0}, 2, Qt::SizeVerCursor},
            {{w - 1, 1}, 3, Qt::SizeBDiagCursor},     {{w - 1, 300}, 4, Qt::SizeHorCursor},
            {{w - 2, h - 1}, 5, Qt::SizeFDiagCursor}, {{600, h - 1}, 6, Qt::SizeVerCursor},
            {{1, h - 1}, 7, Qt::SizeBDiagCursor},     {{0, 300}, 8, Qt::SizeHorCursor},
        };
        for (const auto &row : rows) {
            moveMouse(gameWin->mapToGlobal(row.pos));
            QTRY_COMPARE(gameWin->ResizeZone(), row.zone);
            QCOMPARE(gameWin->cursor().shape(), row.cursor);
        }
        // img1 covers row 1 there: that is not the form's surface. Looked at once the window has had the move.
        moveMouse(gameWin->mapToGlobal(QPoint(0, 300)));
        QTRY_COMPARE(gameWin->ResizeZone(), 8);
        LastPointerMove moves;
        gameWin->windowHandle()->installEventFilter(&moves);
        const QPoint overImg1 = gameWin->mapToGlobal(QPoint(150, 1));
        moveMouse(overImg1);
        QTRY_COMPARE(moves.at, overImg1);
        QCoreApplication::processEvents();
        QCOMPARE(gameWin->ResizeZone(), 8);
        // A right press on a strip does nothing.
        const QRect before = gameWin->geometry();
        clickAt(gameWin->mapToGlobal(QPoint(w - 1, 300)), 3);
        QTest::qWait(300);
        QCOMPARE(gameWin->geometry(), before);
    }

    void resizingStopsAtTheMinimum()
    {
        restoredWindow();
        if (QTest::currentTestFailed())
            return;
        const QRect before = gameWin->geometry();
        // Bottom-right corner, dragged far up and left.
        dragFromTo(gameWin->mapToGlobal(QPoint(before.width() - 2, before.height() - 1)),
                   gameWin->mapToGlobal(QPoint(200, 150)));
        QTRY_COMPARE(gameWin->size(), QSize(970, 700));
        QCOMPARE(gameWin->pos(), before.topLeft());
        QCOMPARE(control<QWidget>("TitlebarRight")->pos(), QPoint(418, 2));
        QCOMPARE(control("TitlebarMid")->width(), 0);
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZORVEK_TEST_ROOT")
                                                             + QStringLiteral("/minimum.png"));
        // The right edge, dragged outwards: it grows again.
        dragFromTo(gameWin->mapToGlobal(QPoint(969, 300)), gameWin->mapToGlobal(QPoint(1069, 300)));
        QTRY_VERIFY(qAbs(gameWin->width() - 1070) <= 1);
        QCOMPARE(gameWin->height(), 700);
        // The left edge, dragged far right: the right edge stays put.
        const int right = gameWin->geometry().right();
        dragFromTo(gameWin->mapToGlobal(QPoint(0, 300)), gameWin->mapToGlobal(QPoint(600, 300)));
        QTRY_COMPARE(gameWin->size(), QSize(970, 700));
        QCOMPARE(gameWin->geometry().right(), right);
    }

    void titleBarMovesAndDoubleClickToggles()
    {
        restoredWindow();
        if (QTest::currentTestFailed())
            return;
        // At its smallest, so that the move keeps clear of the screen's edges, where the window manager
        // holds a window back.
        gameWin->resize(970, 700);
        QTRY_COMPARE(gameWin->width(), 970);
        const QPoint start = gameWin->pos();
        dragFromTo(centreOf(control("TitlebarLeft")), centreOf(control("TitlebarLeft")) + QPoint(40, 30));
        QTRY_VERIFY2((gameWin->pos() - (start + QPoint(40, 30))).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("moved from %1,%2 to %3,%4")
                                    .arg(start.x())
                                    .arg(start.y())
                                    .arg(gameWin->x())
                                    .arg(gameWin->y())));
        const QPoint moved = gameWin->pos();

        // The logos neither move nor maximise.
        clickAt(centreOf(control("AppLogo")), 1, 2);
        clickAt(centreOf(control("img1")), 1, 2);
        QTest::qWait(400);
        QVERIFY(!gameWin->isMaximized());
        QCOMPARE(gameWin->pos(), moved);

        // A spot of each piece that no other control covers, in its own coordinates.
        gameWin->resize(1219, 700);
        QTRY_COMPARE(gameWin->width(), 1219);
        const struct
        {
            const char *piece;
            QPoint spot;
        } pieces[] = {{"TitlebarLeft", {300, 8}}, {"TitlebarMid", {20, 8}}, {"Titlebar_RImage", {40, 8}}};
        for (const auto &p : pieces) {
            clickAt(control(p.piece)->mapToGlobal(p.spot), 1, 2);
            QTRY_VERIFY2(gameWin->isMaximized(), p.piece);
            QTRY_COMPARE(gameWin->geometry(), workArea());
            clickAt(control(p.piece)->mapToGlobal(p.spot), 1, 2);
            QTRY_VERIFY2(!gameWin->isMaximized(), p.piece);
            QTRY_COMPARE(gameWin->width(), 1219);
        }
    }

    void minimiseAndHide()
    {
        restoredWindow();
        if (QTest::currentTestFailed())
            return;
        clickAt(centreOf(control("ButtonMin")));
        QTRY_VERIFY(gameWin->isMinimized());
        gameWin->showNormal();
        gameWin->raise();
        gameWin->activateWindow();
        QTRY_VERIFY(!gameWin->isMinimized());
        QTRY_VERIFY(gameWin->isActiveWindow());

        const int others = visibleWindows() - 1;
        clickAt(centreOf(control("ButtonHide")));
        QTRY_VERIFY(!gameWin->isVisible());
        QVERIFY(gameWin); // hidden, not closed
        QCOMPARE(visibleWindows(), others);
        gameWin->show();
        gameWin->raise();
        gameWin->activateWindow();
        QTRY_VERIFY(gameWin->isActiveWindow());
    }

    void closeAsksAndCancelKeepsAll()
    {
        maximisedWindow();
        if (QTest::currentTestFailed())
            return;
        const QRect before = gameWin->geometry();
        // The window manager's close, Alt+F4 and the close button, each answered with Cancel.
        for (int way = 0; way < 3; ++way) {
            BoxAnswer answer;
            answerQuitBox(answer, QStringLiteral("Escape"));
            if (way == 0)
                QVERIFY(DesktopInput::run(
                    QStringLiteral("wmctrl"),
                    {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(gameWin->winId(), 0, 16)}));
            else if (way == 1)
                keys({QStringLiteral("alt+F4")});
            else
                clickAt(centreOf(control("ButtonClose")));
            waitForAnswer(answer);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(answer.title, QStringLiteral("登录器"));
            QCOMPARE(answer.text, QStringLiteral("你确定要退出游戏吗？"));
            QCOMPARE(answer.icon, QMessageBox::Warning);
            QTest::qWait(300);
            QVERIFY(gameWin);
            QVERIFY(gameWin->isVisible());
            QCOMPARE(gameWin->geometry(), before);
            gameWin->activateWindow();
            QTRY_VERIFY(gameWin->isActiveWindow());
        }
    }

    // Answered with Return, round after round with a new window whose browser starts late, on a machine
    // busy on every core: its window comes as one of its own, which the window manager gives the keyboard,
    // before, while or after the box shows; the box has the keyboard all the same once the page's window is
    // placed.
    void closeOkFreesTheWindowAndGivesTheEnvironmentBack()
    {
        LateBrowser late;
        QVERIFY(late.isValid());
        const CpuLoad load;
        QVERIFY(load.isValid());
        for (int round = 0; round < 20; ++round) {
            CloseGameWindowAnsweringOk();
            std::feclearexcept(FE_ALL_EXCEPT);
            feenableexcept(FE_DIVBYZERO);
            late.hold();
            OpenGameWindow(gameAddress());
            QVERIFY(gameWin);
            QTRY_VERIFY(gameWin->isActiveWindow());
            // Maximised and laid out, so that the click lands on the close button.
            QTRY_COMPARE(gameWin->geometry(), workArea());
            QTRY_COMPARE(shownGeometry(gameWin), workArea());
            // The new window came up under the pointer, where the last one's button was: the button takes a
            // press once it has seen the pointer come.
            moveMouse(centreOf(control("ButtonClose")) + QPoint(0, 60));
            moveMouse(centreOf(control("ButtonClose")));
            QTRY_VERIFY(control("ButtonClose")->underMouse());
            BoxAnswer answer;
            answerQuitBox(answer, QStringLiteral("Return"), true);
            // The browser let go this long after the click, or before it.
            const int after = 40 * round - 400;
            QTimer::singleShot(qMax(0, -after), gameWin, [] { clickAt(centreOf(control("ButtonClose"))); });
            QTimer::singleShot(qMax(0, after), &late, &LateBrowser::release);
            waitForAnswer(answer);
            if (QTest::currentTestFailed()) {
                qWarning("in round %d", round);
                return;
            }
            QTRY_VERIFY(gameWin.isNull());
            // The divide-by-zero trap unmasked before the window opened is back.
            const int traps = fegetexcept();
            fedisableexcept(FE_ALL_EXCEPT);
            QCOMPARE(traps, FE_DIVBYZERO);
        }
    }
};

QTEST_MAIN(TestGameWin)
#include "tst_gamewin.moc"
