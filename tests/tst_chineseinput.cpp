#include "DesktopInput.h"
#include "DesktopPopups.h"
#include "GameForm.h"
#include "GameWinInput.h"
#include "GameWindowTestHelpers.h"
#include "Mywinex.h"
#include "PageTestHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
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

    // The chat field on the root, in device pixels: the page's CSS pixels are the host's at the page's zoom,
    // and the page fills the host.
    static QRectF chatOnRoot()
    {
        const QJsonObject r
            = QJsonDocument::fromJson(
                  RunPageScriptAndWait(
                      gameWin->GamePage(),
                      QStringLiteral("JSON.stringify(document.getElementById('chat').getBoundingClientRect())"))
                      .toString()
                      .toUtf8())
                  .object();
        TPageHost *page = gameWin->GamePage();
        const qreal scale = page->ZoomFactor() * page->devicePixelRatio();
        return QRectF(r.value(QStringLiteral("x")).toDouble() * scale, r.value(QStringLiteral("y")).toDouble() * scale,
                      r.value(QStringLiteral("width")).toDouble() * scale,
                      r.value(QStringLiteral("height")).toDouble() * scale)
            .translated(RootPosition(page->winId()));
    }
    // The input method's candidate window, drawn by fcitx5 on the root.
    static TDesktopPopup candidates()
    {
        for (const TDesktopPopup &popup : DesktopPopups()) {
            if (popup.Class == "fcitx")
                return popup;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qEnvironmentVariable("QT_IM_MODULE"), QStringLiteral("fcitx"));
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        // The launcher page gives the session cookie the game page wants.
        launcherPage = LauncherPageOn(QUrl(base + QStringLiteral("/ztweb/launcher/")));
        QVERIFY(launcherPage);
        OpenGameWindow(base + QStringLiteral("/ztweb/start.php?server=1"));
        QVERIFY(gameWin);
        gameWin->activateWindow();
        QTRY_VERIFY(gameWin->isActiveWindow());
        // Opened maximised: the page is clicked once the window has its place.
        QTRY_COMPARE(gameWin->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        QVERIFY(QTest::qWaitFor([] { return !pageState(1000).isEmpty(); }, 20000));
    }
    void cleanupTestCase() { CloseGameWindowAnsweringOk(); }

    // Pinyin typed into the chat field: its candidates open just below the caret, also once the window was
    // restored and dragged by its title bar (the browser must have heard where its window went), and the
    // space takes the first of them.
    void pinyinIntoTheChatField_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("as it opens") << false;
        QTest::newRow("moved by its title bar") << true;
    }
    void pinyinIntoTheChatField()
    {
        QFETCH(bool, moved);
        if (moved) {
            gameWin->showNormal();
            // At its smallest, so that the move keeps clear of the screen's edges.
            gameWin->resize(970, 700);
            QTRY_VERIFY(!gameWin->isMaximized() && gameWin->size() == QSize(970, 700));
            const QPoint start = gameWin->pos();
            QWidget *bar = GameWinInput::control("TitlebarLeft");
            QVERIFY(bar);
            GameWinInput::dragFromTo(GameWinInput::centreOf(bar), GameWinInput::centreOf(bar) + QPoint(90, 70));
            QTRY_VERIFY2((gameWin->pos() - (start + QPoint(90, 70))).manhattanLength() <= 2,
                         qPrintable(QStringLiteral("the window went from %1,%2 to %3,%4")
                                        .arg(start.x())
                                        .arg(start.y())
                                        .arg(gameWin->x())
                                        .arg(gameWin->y())));
        }
        RunPageScriptAndWait(gameWin->GamePage(),
                             QStringLiteral("window.scrollTo(0, 0); document.getElementById('chat').value = ''"));
        // Clicked once the page shows in its area: until it has drawn, its window is kept aside.
        QString place;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         place = HeldWindowPlace(gameWin->GamePage()->winId());
                         return place.isEmpty();
                     },
                     10000),
                 qPrintable(QStringLiteral("the page's window never showed in the page area: ") + place));
        QVERIFY(DesktopInput::movePointer(gameWin->GamePage()->mapToGlobal(QPoint(197, 119)))); // #chat
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        pageStateBecomes(QStringLiteral("focused"), QStringLiteral("chat"));
        QVERIFY2(pageState().value(QStringLiteral("focused")).toString() == QLatin1String("chat"),
                 qPrintable(QStringLiteral("the click at 197,119 reached %1; the page's window: %2")
                                .arg(RunPageScriptAndWait(gameWin->GamePage(),
                                                          QStringLiteral("(e => e ? e.tagName + '#' + e.id : 'nothing')"
                                                                         "(document.elementFromPoint(197, 119))"))
                                         .toString(),
                                     HeldWindowPlace(gameWin->GamePage()->winId()).isEmpty()
                                         ? QStringLiteral("in place")
                                         : HeldWindowPlace(gameWin->GamePage()->winId()))));

        // The letters go to the engine, not the field.
        QVERIFY(xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("zhongwen")}));
        const QRectF chat = chatOnRoot();
        TDesktopPopup shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = candidates();
                         return shown.Window != 0;
                     },
                     10000),
                 qPrintable(QStringLiteral("no candidates opened; the desktop's popups: ")
                            + DescribePopups(DesktopPopups())));
        SaveDesktopPicture(moved ? QStringLiteral("pinyin-moved") : QStringLiteral("pinyin-opened"));
        const QString seen = QStringLiteral("the chat field is at %1,%2 %3x%4 on the root, the candidates %5")
                                 .arg(chat.x())
                                 .arg(chat.y())
                                 .arg(chat.width())
                                 .arg(chat.height())
                                 .arg(DescribePopups(DesktopPopups()));
        // Just below the caret, which is in the field after its padding, a little above the field's bottom.
        const QPoint at = shown.Geometry.topLeft();
        QVERIFY2(at.x() >= chat.left() && at.x() <= chat.left() + 16 && at.y() >= chat.center().y()
                     && at.y() <= chat.bottom() + 4,
                 qPrintable(seen));

        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
        pageStateBecomes(QStringLiteral("chat"), QStringLiteral("中文"));
        QCOMPARE(pageState().value(QStringLiteral("chat")).toString(), QStringLiteral("中文"));
    }
};

QTEST_MAIN(TestChineseInput)
#include "tst_chineseinput.moc"
