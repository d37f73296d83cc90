#include "Mywinex.h"
#include "SetupForm.h"
#include "startForm.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>

// Two monitors side by side (Qt's offscreen platform with two screens of its own: the X test server
// cannot place two screens side by side): the windows open, maximise and fit on the screen they belong
// to.
class TestScreens : public QObject
{
    Q_OBJECT

    static QScreen *second() { return QGuiApplication::screens().value(1); }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(second()->geometry(), QRect(1280, 0, 1920, 1080));
    }

    void launcherOpensWhereThePointerIs_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
    }

    void launcherOpensWhereThePointerIs()
    {
        QFETCH(int, screen);
        QScreen *target = QGuiApplication::screens().at(screen);
        QCursor::setPos(target->geometry().center() + QPoint(100, 50));
        TstartWin launcher;
        QCOMPARE(launcher.geometry().center(), target->availableGeometry().center());
        TsetupWin settings;
        QCOMPARE(settings.geometry().center(), target->availableGeometry().center());
    }

    void fitKeepsTheWindowOnItsScreen_data()
    {
        QTest::addColumn<int>("told");
        QTest::newRow("told its screen") << 1;
        // As in the resize that took it there, or while the window manager takes it into its frame.
        QTest::newRow("not told yet") << 0;
    }

    // A window maximised on the second screen is fitted to that screen's work area, not the primary one's,
    // whichever screen Qt last told the window of.
    void fitKeepsTheWindowOnItsScreen()
    {
        QFETCH(int, told);
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(QRect(second()->geometry().topLeft() + QPoint(50, 50), QSize(400, 300)));
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QTRY_COMPARE(window.screen(), second());
        window.windowHandle()->setScreen(QGuiApplication::screens().at(told));
        QCOMPARE(window.screen(), QGuiApplication::screens().at(told));
        FitToWorkArea(&window);
        QCOMPARE(window.geometry(), second()->availableGeometry());
        // The offscreen platform tells a window of no screen of its own: only one told stays told.
        if (told == 1)
            QCOMPARE(window.screen(), second());
    }
};

int main(int argc, char *argv[])
{
    // Two screens of the offscreen platform, the second to the right of the first.
    const QString config
        = QDir::temp().filePath(QStringLiteral("zorvek-screens-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 1280, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestScreens test;
    const int result = QTest::qExec(&test, argc, argv);
    QFile::remove(config);
    return result;
}

#include "tst_screens.moc"
