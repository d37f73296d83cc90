#include "Mywinex.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

// Window-state helpers under a real window manager (openbox) with a panel (tint2) taking the bottom
// of the screen.
class TestWindowOps : public QObject
{
    Q_OBJECT
    static QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static std::unique_ptr<QWidget> shownWindow()
    {
        auto w = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        w->setGeometry(100, 100, 400, 300);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The panel's strut leaves a work area smaller than the screen.
        QVERIFY(workArea().height() < QGuiApplication::primaryScreen()->geometry().height());
    }

    void toggleTwiceReturnsToFirstState()
    {
        auto w = shownWindow();
        QVERIFY(w);
        const QRect before = w->geometry();
        ToggleMaximize(w.get());
        QTRY_VERIFY(w->isMaximized());
        QTRY_COMPARE(w->geometry(), workArea());
        ToggleMaximize(w.get());
        QTRY_VERIFY(!w->isMaximized());
        QTRY_COMPARE(w->geometry(), before);
    }

    void fitLeavesNormalWindowAlone()
    {
        auto w = shownWindow();
        QVERIFY(w);
        const QRect before = w->geometry();
        FitToWorkArea(w.get());
        QTest::qWait(200);
        QCOMPARE(w->geometry(), before);
    }

    void fitPutsMaximisedWindowOnWorkArea()
    {
        auto w = shownWindow();
        QVERIFY(w);
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        FitToWorkArea(w.get());
        QTest::qWait(200);
        // Still maximised (a plain setGeometry would have dropped the state) and on the work area.
        QVERIFY(w->isMaximized());
        QTRY_COMPARE(w->geometry(), workArea());
    }

    void activateAndMaximizeArrivesFromTheLoop()
    {
        auto w = shownWindow();
        QVERIFY(w);
        ActivateAndMaximize(w.get());
        QVERIFY(!w->isMaximized()); // posted, not done at once
        QTRY_VERIFY(w->isMaximized());
        QTRY_COMPARE(w->geometry(), workArea());
        QTRY_VERIFY(w->isActiveWindow());
    }

    void minimize()
    {
        auto w = shownWindow();
        QVERIFY(w);
        MinimizeWindow(w.get());
        QTRY_VERIFY(w->isMinimized());
    }
};

QTEST_MAIN(TestWindowOps)
#include "tst_windowops.moc"
