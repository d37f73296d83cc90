#include "DesktopInput.h"
#include "DesktopPopups.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "GameWindows.h"
#include "PageTestHelpers.h"
#include "ProgramWindows.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QScreen>
#include <QTest>
#include <memory>

// The page knows where its window is on the desktop after our window moves: a <select> opens its list just
// below itself, in a window of the browser's own on the root, clicked with real X input.
class TestPagePosition : public QObject
{
    Q_OBJECT
    QString base;
    ProgramWindows program;

    static TPageHost *page() { return gameWin ? gameWin->GamePage() : nullptr; }
    static QJsonObject pageScript(const QString &code, int timeout = 10000)
    {
        return QJsonDocument::fromJson(RunPageScriptAndWait(page(), code, timeout).toString().toUtf8()).object();
    }
    static QString chosen()
    {
        return pageScript(QStringLiteral("window.pickState ? pickState() : ''"), 1000)
            .value(QStringLiteral("value"))
            .toString();
    }
    // The select's rectangle on the root, in device pixels: the page's CSS pixels are the host's at the
    // page's zoom, and the page fills the host.
    static QRectF selectOnRoot()
    {
        const QJsonObject r
            = pageScript(QStringLiteral("JSON.stringify(document.getElementById('pick').getBoundingClientRect())"));
        const qreal scale = page()->ZoomFactor() * page()->devicePixelRatio();
        return QRectF(r.value(QStringLiteral("x")).toDouble() * scale, r.value(QStringLiteral("y")).toDouble() * scale,
                      r.value(QStringLiteral("width")).toDouble() * scale,
                      r.value(QStringLiteral("height")).toDouble() * scale)
            .translated(RootPosition(page()->winId()));
    }
    // Where the page believes its window is, in device pixels: window.screenX is in its CSS pixels.
    static QPoint believed()
    {
        const QJsonObject at = pageScript(
            QStringLiteral("JSON.stringify({x: screenX * devicePixelRatio, y: screenY * devicePixelRatio})"), 1000);
        return QPoint(qRound(at.value(QStringLiteral("x")).toDouble()),
                      qRound(at.value(QStringLiteral("y")).toDouble()));
    }
    QList<TDesktopPopup> browserPopups() const
    {
        QList<TDesktopPopup> ours;
        for (const TDesktopPopup &popup : DesktopPopups()) {
            if (popup.Pid == quint32(TBrowser::Instance()->ProcessId()))
                ours << popup;
        }
        return ours;
    }

    static QString whereItIs()
    {
        return QStringLiteral(
                   "the window is at %1,%2 on the root (Qt: %3,%4), its page at %5,%6, the page thinks %7,%8")
            .arg(RootPosition(gameWin->winId()).x())
            .arg(RootPosition(gameWin->winId()).y())
            .arg(gameWin->frameGeometry().x())
            .arg(gameWin->frameGeometry().y())
            .arg(RootPosition(page()->winId()).x())
            .arg(RootPosition(page()->winId()).y())
            .arg(believed().x())
            .arg(believed().y());
    }

    // Restored (a new size as well, which the page hears of with its place), then only moved, `how`.
    static void restoreAndMove(const QString &how)
    {
        gameWin->showNormal();
        // At its smallest, so that the move keeps clear of the screen's edges, where the window manager
        // holds a window back.
        gameWin->resize(970, 700);
        QVERIFY2(QTest::qWaitFor(
                     [] {
                         return !gameWin->isMaximized() && gameWin->size() == QSize(970, 700)
                             && believed() == RootPosition(page()->winId());
                     },
                     10000),
                 qPrintable(whereItIs()));
        // Towards the middle of the work area.
        const QRect area = gameWin->screen()->availableGeometry();
        const QPoint from = gameWin->frameGeometry().topLeft();
        const QPoint by(from.x() > area.x() + 80 ? -73 : 73, from.y() > area.y() + 60 ? -51 : 51);
        const QPoint target = from + by;
        if (how == QLatin1String("windowmove")) {
            QVERIFY(DesktopInput::xdotool({QStringLiteral("windowmove"), QString::number(gameWin->winId()),
                                           QString::number(target.x()), QString::number(target.y())}));
        } else {
            gameWin->move(target);
        }
        // The X server has the window at its new place, and Qt has heard of it.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return (gameWin->frameGeometry().topLeft() - target).manhattanLength() <= 2
                             && RootPosition(gameWin->winId())
                             == gameWin->geometry().topLeft() * gameWin->devicePixelRatio();
                     },
                     10000),
                 qPrintable(whereItIs()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        // As a player gets it: the launcher up, the game window built ahead and its page placed in it
        // while it was hidden.
        QVERIFY(program.start());
        QVERIFY(WaitForGameWindowBuiltAhead());
        OpenGameWindow(base + QStringLiteral("/test/select"));
        QVERIFY(gameWin);
        QVERIFY(QTest::qWaitFor([] { return !chosen().isEmpty(); }, 20000));
    }
    void cleanupTestCase() { program.stop(); }

    // Each case starts from the window as it opens, maximised, with the first server chosen.
    void init()
    {
        QVERIFY(gameWin);
        if (!browserPopups().isEmpty())
            DesktopInput::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        RunPageScriptAndWait(page(), QStringLiteral("document.getElementById('pick').value = 's1'"));
        gameWin->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(
            gameWin->isMaximized() && gameWin->geometry() == gameWin->screen()->availableGeometry(), 10000);
    }

    // The list opens just below the select wherever the window went, and a click on it chooses there.
    void selectListBelowTheSelect_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("as it opens") << QStringLiteral("open");
        QTest::newRow("moved by the window manager") << QStringLiteral("windowmove");
        QTest::newRow("moved by the program") << QStringLiteral("move");
    }
    void selectListBelowTheSelect()
    {
        QFETCH(QString, how);
        if (how != QLatin1String("open"))
            restoreAndMove(how);
        if (QTest::currentTestFailed())
            return;
        const QRectF select = selectOnRoot();
        // The page hears of its place a moment after the move; the list below tells what it made of it.
        const bool told = QTest::qWaitFor([&] { return believed() == RootPosition(page()->winId()); }, 5000);
        const QPoint pageThinks = believed();

        QVERIFY(DesktopInput::movePointer(select.center().toPoint()));
        QVERIFY(DesktopInput::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        TDesktopPopup list;
        const bool opened = QTest::qWaitFor(
            [&] {
                for (const TDesktopPopup &popup : browserPopups()) {
                    if (popup.Geometry.height() > select.height() * 3)
                        list = popup;
                }
                return list.Window != 0;
            },
            10000);
        QVERIFY2(
            opened,
            qPrintable(QStringLiteral("no list opened; the desktop's popups: ") + DescribePopups(DesktopPopups())));
        SaveDesktopPicture(QStringLiteral("select-") + how);
        const QString seen
            = QStringLiteral("the select is at %1,%2 %3x%4 on the root, its list %5; the page thinks its "
                             "window at %6,%7, it is at %8,%9")
                  .arg(select.x())
                  .arg(select.y())
                  .arg(select.width())
                  .arg(select.height())
                  .arg(list.Describe())
                  .arg(pageThinks.x())
                  .arg(pageThinks.y())
                  .arg(RootPosition(page()->winId()).x())
                  .arg(RootPosition(page()->winId()).y());
        QVERIFY2(qAbs(list.Geometry.left() - select.left()) <= 4 && qAbs(list.Geometry.top() - select.bottom()) <= 4,
                 qPrintable(seen));
        // The third server, clicked where the list shows it.
        const QPoint third(list.Geometry.center().x(), list.Geometry.top() + list.Geometry.height() * 5 / 12);
        QVERIFY(DesktopInput::movePointer(third));
        QVERIFY(DesktopInput::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY2(QTest::qWaitFor([] { return chosen() == QLatin1String("s3"); }, 10000),
                 qPrintable(QStringLiteral("chosen: ") + chosen() + QStringLiteral("; ") + seen));
        QVERIFY2(told, qPrintable(seen));
    }
};

QTEST_MAIN(TestPagePosition)
#include "tst_pageposition.moc"
