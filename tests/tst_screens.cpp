#include "Mywinex.h"
#include "SetupForm.h"
#include "startForm.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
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

    // A window maximised on the second screen is fitted to that screen's work area, not the primary one's.
    void fitKeepsTheWindowOnItsScreen()
    {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(QRect(second()->geometry().topLeft() + QPoint(50, 50), QSize(400, 300)));
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QTRY_COMPARE(window.screen(), second());
        FitToWorkArea(&window);
        QCOMPARE(window.screen(), second());
        QCOMPARE(window.geometry(), second()->availableGeometry());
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
