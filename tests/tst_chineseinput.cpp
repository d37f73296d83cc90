#include "DesktopInput.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "Mywinex.h"
#include "PageTestHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Chinese typed through a real input method (fcitx5 with pinyin, started by env/with-im.sh) into the
// game page, with real X key presses.
class TestChineseInput : public QObject
{
    Q_OBJECT
    QString base;
    std::unique_ptr<QWidget> launcherPage;

    static QJsonObject pageState(int timeout = 10000) { return GamePageState(gameWin->GamePage(), timeout); }
    static bool pageStateBecomes(const QString &key, const QJsonValue &value, int timeout = 10000)
    {
        return GamePageStateBecomes(gameWin->GamePage(), key, value, timeout);
    }
    static bool xdotool(const QStringList &arguments) { return DesktopInput::xdotool(arguments); }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qEnvironmentVariable("QT_IM_MODULE"), QStringLiteral("fcitx"));
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        // The launcher page gives the session cookie the game page wants.
        launcherPage = LauncherPageOn(QUrl(base + QStringLiteral("/ztweb/launcher/")));
        QVERIFY(launcherPage);
    }
    void cleanupTestCase() { CloseGameWindowAnsweringOk(); }

    void pinyinIntoTheChatField()
    {
        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        gameWin->activateWindow();
        QTRY_VERIFY(gameWin->isActiveWindow());
        // Opened maximised: the page is clicked once the window has its place.
        QTRY_COMPARE(gameWin->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        QVERIFY(QTest::qWaitFor([] { return !pageState(1000).isEmpty(); }, 20000));
        RunPageScriptAndWait(gameWin->GamePage(), QStringLiteral("window.scrollTo(0, 0)"));
        QVERIFY(DesktopInput::movePointer(gameWin->GamePage()->mapToGlobal(QPoint(197, 119)))); // #chat
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        pageStateBecomes(QStringLiteral("focused"), QStringLiteral("chat"));
        QCOMPARE(pageState().value(QStringLiteral("focused")).toString(), QStringLiteral("chat"));

        // The letters go to the engine, not the field; the space takes its first candidate.
        QVERIFY(xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("zhongwen")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
        pageStateBecomes(QStringLiteral("chat"), QStringLiteral("中文"));
        QCOMPARE(pageState().value(QStringLiteral("chat")).toString(), QStringLiteral("中文"));
    }
};

QTEST_MAIN(TestChineseInput)
#include "tst_chineseinput.moc"
