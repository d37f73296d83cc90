#include "DesktopInput.h"
#include "GameForm.h"
#include "GameWindowTestHelpers.h"
#include "GameWindows.h"
#include "PageTestHelpers.h"
#include "ProgramWindows.h"
#include "followForm.h"

#include <QApplication>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <optional>

namespace {

// Where the drags of a top-level window of ours have reached it, as its window (not a widget) sees them.
class TDragWatch : public QObject
{
public:
    explicit TDragWatch(QWindow *window)
        : FWindow(window)
    {
        window->installEventFilter(this);
    }
    ~TDragWatch() override
    {
        if (FWindow)
            FWindow->removeEventFilter(this);
    }
    std::optional<QPoint> At; // in global pixels, the last move's

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
            At = FWindow->mapToGlobal(static_cast<QDropEvent *>(event)->position().toPoint());
        return false;
    }

private:
    QPointer<QWindow> FWindow;
};

// What demo/pages/drop.html has seen: its drops, every drag event, and where it is.
QJsonObject PageRecord(TPageHost *page)
{
    const QString json = RunPageScriptAndWait(page,
                                              QStringLiteral("JSON.stringify({drops: window.drops, events: "
                                                             "window.dragEvents, href: location.href})"),
                                              2000)
                             .toString();
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QString Text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Files dragged from another program on the desktop (a file manager, here a small one of the test's own)
// and dropped with real pointer moves onto the launcher page and the game page, at their zoom.
class TestDrops : public QObject
{
    Q_OBJECT
    QString base;
    ProgramWindows program;
    QTemporaryDir files;

    QString dropPage() const { return base + QStringLiteral("/test/drop"); }

    // The drop page up on `page`, at `zoom` (the page's own when 0), nothing dropped yet; what it says
    // when it is not.
    QString loadDropPage(TPageHost *page, qreal zoom)
    {
        if (zoom > 0)
            page->SetZoomFactor(zoom);
        page->Load(QUrl(dropPage()));
        // A window just opened may still be taking its size.
        int width = 0;
        QString seen;
        const bool up = QTest::qWaitFor(
            [&] {
                width = int(std::ceil(page->width() / page->ZoomFactor() - 1e-9));
                seen = RunPageScriptAndWait(page,
                                            QStringLiteral("location.pathname + ' ' + window.drops.length + ' ' + "
                                                           "innerWidth"),
                                            1000)
                           .toString();
                return seen == QStringLiteral("/test/drop 0 %1").arg(width);
            },
            20000);
        return up ? QString() : QStringLiteral("the drop page is not up %1 wide: %2").arg(width).arg(seen);
    }

    // xdotool with our event loop running meanwhile: the drop target is this very process, which has to
    // answer the source as the pointer moves.
    static bool input(const QStringList &arguments)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), arguments);
        return QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000)
            && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

    // Once the page has drawn what it has now, for a picture of it.
    static void drawn(TPageHost *page)
    {
        RunPageScriptAndWait(page,
                             QStringLiteral("new Promise(r => requestAnimationFrame(() => "
                                            "requestAnimationFrame(() => r(true))))"));
    }

    // The pointer to `at`, in our (logical) pixels.
    static bool moveTo(QPoint at)
    {
        const QPoint device = (QPointF(at) * QGuiApplication::primaryScreen()->devicePixelRatio()).toPoint();
        return input({QStringLiteral("mousemove"), QString::number(device.x()), QString::number(device.y())});
    }

    // A file to drag, of `size` bytes, starting with `head`.
    QString writeFile(const QString &name, const QByteArray &head, int size)
    {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QByteArray bytes = head;
        for (int i = bytes.size(); i < size; ++i)
            bytes.append(char('a' + i % 26));
        file.write(bytes);
        return file.fileName();
    }

    // Drags `file` from a source window of its own to `to` (global) over our window `target`, and drops it
    // there once the window has the drag at that point. The action the source was told the drop ended in.
    QString dragAndDrop(const QString &file, QPoint to, QWindow *target)
    {
        // In the screen's bottom right corner, clear of the pages' drop zones.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner(screen.right() - 100, screen.bottom() - 80);
        QProcess source;
        source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        source.start(qEnvironmentVariable("ZORVEK_DRAGSOURCE"),
                     {file, QString::number(corner.x()), QString::number(corner.y())});
        const auto stop = qScopeGuard([&] {
            DesktopInput::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            if (source.state() != QProcess::NotRunning) {
                source.kill();
                source.waitForFinished(5000);
            }
        });
        if (!QTest::qWaitFor([&] { return source.canReadLine(); }, 10000) || source.readLine().trimmed() != "ready") {
            qWarning("the drag source did not come up");
            return {};
        }
        const TDragWatch watch(target);
        const QPoint from = corner + QPoint(40, 30);
        if (!moveTo(from) || !input({QStringLiteral("mousedown"), QStringLiteral("1")}))
            return {};
        // In steps, as a hand moves: the source sends each place on, and our window answers each.
        constexpr int Steps = 12;
        for (int i = 1; i <= Steps; ++i) {
            if (!moveTo(from + (to - from) * i / Steps))
                return {};
        }
        // The source sends the next place only once our window has answered the last: a place the pointer
        // reached meanwhile waits for the next move.
        const bool there = QTest::qWaitFor(
            [&] {
                if (watch.At == to)
                    return true;
                moveTo(to + QPoint(1, 0));
                moveTo(to);
                return QTest::qWaitFor([&] { return watch.At == to; }, 500);
            },
            10000);
        if (!there) {
            qWarning("our window did not get the drag at %d,%d: %s", to.x(), to.y(),
                     watch.At ? qPrintable(QStringLiteral("last at %1,%2").arg(watch.At->x()).arg(watch.At->y()))
                              : "never");
            return {};
        }
        if (!input({QStringLiteral("mouseup"), QStringLiteral("1")}))
            return {};
        if (!QTest::qWaitFor([&] { return source.canReadLine(); }, 10000)) {
            qWarning("the drag source did not hear the drop end");
            return {};
        }
        return QString::fromLatin1(source.readLine().trimmed());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariable("ZORVEK_DRAGSOURCE").isEmpty());
        QVERIFY(files.isValid());
        base = DemoPortalBase();
        QVERIFY(!base.isEmpty());
        QVERIFY(program.start());
    }

    void cleanupTestCase() { program.stop(); }

    // The page gets the very file where it was dropped: its name, size and bytes, read with FileReader; the
    // source is told it was copied, never moved (a file manager would delete a moved one).
    void dropsTheFileWhereItLands_data()
    {
        QTest::addColumn<bool>("game");
        QTest::addColumn<qreal>("zoom"); // 0: the page's own
        QTest::addColumn<QPointF>("at"); // on the drop zone, in CSS pixels
        // The launcher first, while no game window covers it.
        QTest::newRow("launcher page") << false << 0.0 << QPointF(300, 250);
        QTest::newRow("game page") << true << 1.0 << QPointF(130, 380);
        QTest::newRow("game page at 150 %") << true << 1.5 << QPointF(380, 120);
    }

    void dropsTheFileWhereItLands()
    {
        QFETCH(bool, game);
        QFETCH(qreal, zoom);
        QFETCH(QPointF, at);
        if (game && !gameWin) {
            OpenGameWindow(dropPage());
            QVERIFY(gameWin);
            QTRY_VERIFY_WITH_TIMEOUT(gameWin->isVisible() && gameWin->isMaximized(), 10000);
        }
        TPageHost *page = game ? gameWin->GamePage() : followWin->startWeb;
        QVERIFY(page);
        const QString notUp = loadDropPage(page, zoom);
        QVERIFY2(notUp.isEmpty(), qPrintable(notUp));
        QWidget *window = page->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        const QByteArray head("\x89ZRV\0\x01\x02\x7f\x80\xfe\xff drop!", 18);
        const QString file
            = writeFile(QStringLiteral("战报 %1.bin").arg(QString::fromLatin1(QTest::currentDataTag())), head, 5000);
        QVERIFY(!file.isEmpty());
        const qreal scale = page->ZoomFactor();
        const QPoint to = page->mapToGlobal(QPoint(qRound(at.x() * scale), qRound(at.y() * scale)));
        const QString action = dragAndDrop(file, to, window->windowHandle());
        QJsonObject record;
        const bool dropped = QTest::qWaitFor(
            [&] {
                record = PageRecord(page);
                return !record.value(QStringLiteral("drops")).toArray().isEmpty();
            },
            10000);
        drawn(page);
        SaveDesktopPicture(QStringLiteral("drop-%1").arg(
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        QVERIFY2(dropped,
                 qPrintable(QStringLiteral("the page got no file (the source says %1): %2")
                                .arg(action.isEmpty() ? QStringLiteral("nothing") : action, Text(record))));
        const QJsonArray drops = record.value(QStringLiteral("drops")).toArray();
        QCOMPARE(drops.size(), 1);
        const QJsonObject drop = drops.first().toObject();
        QCOMPARE(drop.value(QStringLiteral("name")).toString(), QFileInfo(file).fileName());
        QCOMPARE(drop.value(QStringLiteral("size")).toInt(), 5000);
        QCOMPARE(drop.value(QStringLiteral("head")).toString(), QString::fromLatin1(head.left(16).toHex()));
        // Where the pointer let go, in the page's pixels: a host pixel is 1 / zoom of them.
        const QPointF landed(drop.value(QStringLiteral("x")).toDouble(), drop.value(QStringLiteral("y")).toDouble());
        QVERIFY2(
            qAbs(landed.x() - at.x()) <= 1 && qAbs(landed.y() - at.y()) <= 1,
            qPrintable(
                QStringLiteral("dropped at %1,%2, not %3,%4").arg(landed.x()).arg(landed.y()).arg(at.x()).arg(at.y())));
        QCOMPARE(action, QStringLiteral("copy"));
        QVERIFY(QFileInfo::exists(file));
    }

    // Let go over the game window's title bar, the file goes nowhere: the page, which the drag crossed on its
    // way, is told that it left (the drag is not left hanging over it) and gets no drop; the window stays as
    // it was; the source is told that no one took it. The page takes the next drag as the first.
    void dropOnTheTitleBarDoesNothing()
    {
        if (!gameWin) {
            OpenGameWindow(dropPage());
            QVERIFY(gameWin);
            QTRY_VERIFY_WITH_TIMEOUT(gameWin->isVisible() && gameWin->isMaximized(), 10000);
        }
        TPageHost *page = gameWin->GamePage();
        const QString notUp = loadDropPage(page, 1.0);
        QVERIFY2(notUp.isEmpty(), qPrintable(notUp));
        gameWin->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(gameWin));
        const QRect before = gameWin->geometry();
        // The title bar's middle, between its buttons, above the page.
        const QPoint top = gameWin->mapToGlobal(QPoint(0, 0));
        const QPoint to(top.x() + gameWin->width() / 2, (top.y() + page->mapToGlobal(QPoint(0, 0)).y()) / 2);
        QVERIFY(to.y() < page->mapToGlobal(QPoint(0, 0)).y());
        const QString file = writeFile(QStringLiteral("title.txt"), QByteArrayLiteral("on the title bar"), 100);
        QCOMPARE(dragAndDrop(file, to, gameWin->windowHandle()), QStringLiteral("ignore"));
        drawn(page);
        SaveDesktopPicture(QStringLiteral("drop-title-bar"));
        QJsonObject events;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         events = PageRecord(page).value(QStringLiteral("events")).toObject();
                         const QString last = events.value(QStringLiteral("last")).toString();
                         return last.isEmpty() || last == QLatin1String("dragleave");
                     },
                     5000),
                 qPrintable(Text(events)));
        const QJsonObject record = PageRecord(page);
        QCOMPARE(record.value(QStringLiteral("events")).toObject().value(QStringLiteral("drop")).toInt(), 0);
        QCOMPARE(record.value(QStringLiteral("drops")).toArray().size(), 0);
        QCOMPARE(record.value(QStringLiteral("href")).toString(), dropPage());
        QCOMPARE(gameWin->geometry(), before);
        QVERIFY(gameWin->isMaximized());
        QVERIFY(QFileInfo::exists(file));

        QCOMPARE(dragAndDrop(file, page->mapToGlobal(QPoint(300, 250)), gameWin->windowHandle()),
                 QStringLiteral("copy"));
        QVERIFY2(QTest::qWaitFor([&] { return PageRecord(page).value(QStringLiteral("drops")).toArray().size() == 1; },
                                 10000),
                 qPrintable(Text(PageRecord(page))));
        QCOMPARE(
            PageRecord(page).value(QStringLiteral("drops")).toArray().first().toObject().value(QStringLiteral("name")),
            QStringLiteral("title.txt"));
    }
};

QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
