#include "ExGdiButton.h"
#include "ExImageButton.h"
#include "GameForm.h"
#include "OffscreenScreens.h"
#include "SetupForm.h"
#include "followForm.h"
#include "startForm.h"

#include <QApplication>
#include <QCursor>
#include <QDirIterator>
#include <QEnterEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

// The windows at scales other than 1 (Qt's offscreen platform, its screens given in logical pixels with
// their device pixel ratio): a desktop monitor at 1, a 4K-class one at 1.5, and a 1280 x 800 laptop at
// 1.5 (853 x 533 logical), too small for the launcher and the game window as designed.
class TestScales : public QObject
{
    Q_OBJECT

    static QScreen *screen(const char *name)
    {
        for (QScreen *s : QGuiApplication::screens()) {
            if (s->name() == QLatin1String(name))
                return s;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Every picture has its twin with exactly twice the pixels each way, drawn by the artwork generator.
    void everyPictureHasItsTwin()
    {
        int pictures = 0;
        for (const QString &folder :
             {QStringLiteral(":/images"), QStringLiteral(":/RCDATA"), QStringLiteral(":/ICON")}) {
            QDirIterator it(folder);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.contains(QLatin1String("@2x")))
                    continue;
                const QString twin = path.endsWith(QLatin1String(".png")) ? path.chopped(4) + QStringLiteral("@2x.png")
                                                                          : path + QStringLiteral("@2x");
                const QImage one(path), two(twin);
                QVERIFY2(!one.isNull(), qPrintable(path));
                QVERIFY2(!two.isNull(), qPrintable(twin));
                QCOMPARE(two.size(), one.size() * 2);
                QCOMPARE(two.hasAlphaChannel(), one.hasAlphaChannel());
                ++pictures;
            }
        }
        QVERIFY(pictures > 50);
    }

    // The launcher's picture and outline in device pixels, also after a hover recomposed part of it: the
    // outline holds exactly the points that are not fully transparent.
    void launcherOutlineInDevicePixels_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::newRow("scale 1") << "desk";
        QTest::newRow("scale 1.5") << "hidpi";
    }

    void launcherOutlineInDevicePixels()
    {
        QFETCH(QString, screenName);
        QScreen *s = screen(qPrintable(screenName));
        QVERIFY(s);
        QCursor::setPos(s->geometry().center());
        TstartWin w;
        QCOMPARE(w.screen(), s);
        QCOMPARE(w.size(), TstartWin::DesignSize);
        QCOMPARE(w.layerScale(), s->devicePixelRatio());
        QCOMPARE(w.layer().size(), TstartWin::DesignSize * s->devicePixelRatio());

        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w.ButtonBbs, &enter); // the forum button's plaque curves around a seat
        QVERIFY(w.FormPaint());
        const QImage &layer = w.layer();
        const QRegion shape = w.DeviceShape();
        int drawn = 0;
        for (int y = 0; y < layer.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
            for (int x = 0; x < layer.width(); ++x) {
                const bool opaque = qAlpha(row[x]) != 0;
                drawn += opaque;
                if (opaque != shape.contains(QPoint(x, y)))
                    QFAIL(qPrintable(QStringLiteral("point %1,%2: alpha %3").arg(x).arg(y).arg(qAlpha(row[x]))));
            }
        }
        QVERIFY(drawn > layer.width() * layer.height() / 2);
    }

    // On a work area smaller than the design the launcher opens whole, everything in it laid out smaller.
    void launcherFitsASmallScreen()
    {
        QScreen *laptop = screen("laptop");
        QCursor::setPos(laptop->geometry().center());
        TstartWin w;
        const QRect area = laptop->availableGeometry();
        QVERIFY(w.DesignScale() < 1.0);
        QVERIFY(w.width() <= area.width() && w.height() <= area.height());
        QVERIFY(area.contains(w.geometry()));
        QCOMPARE(w.layer().size(), w.size() * 1.5);
        for (ExGdiButton *b : {w.ButtonClose, w.ButtonWebsite, w.ButtonPay, w.ButtonBbs, w.ButtonService, w.ButtonMin})
            QVERIFY2(w.rect().contains(b->geometry()) && !b->geometry().isEmpty(), qPrintable(b->objectName()));
        // The neighbouring link buttons still meet (no gap between them), and the page panel lies inside the
        // window.
        QVERIFY(w.ButtonPay->geometry().left() <= w.ButtonWebsite->geometry().right() + 1);
        QVERIFY(followWin);
        const QRect panel = followWin->Panel1->geometry();
        QCOMPARE(panel, w.Placed(QRect(315, 231, 672, 449)));
        QVERIFY(w.rect().contains(panel));
    }

    // Moved to another monitor, the launcher is fitted to that one's work area: laid out as designed where
    // there is room, smaller again on the small screen.
    void launcherRefitsOnAnotherMonitor()
    {
        QScreen *laptop = screen("laptop");
        QScreen *desk = screen("desk");
        QCursor::setPos(laptop->geometry().center());
        TstartWin w;
        w.winId(); // its native window, which the move takes to another screen
        const qreal small = w.DesignScale();
        QVERIFY(small < 1.0);
        QVERIFY(followWin);
        for (QScreen *to : {desk, laptop}) {
            // Where the window system says the window went.
            w.windowHandle()->setScreen(to);
            w.move(to->availableGeometry().topLeft());
            QTRY_COMPARE(w.windowHandle()->screen(), to);
            const qreal fit = to == desk ? 1.0 : small;
            QTRY_COMPARE(w.DesignScale(), fit);
            QTRY_COMPARE(w.size(), w.Placed(QRect(QPoint(), TstartWin::DesignSize)).size());
            QCOMPARE(w.ButtonBbs->geometry(), w.Placed(QRect(859, 181, 127, 47)));
            QCOMPARE(followWin->Panel1->geometry(), w.Placed(QRect(315, 231, 672, 449)));
            QCOMPARE(w.layer().size(), w.size() * to->devicePixelRatio());
        }
    }

    // The settings window opens on the game's monitor, not on the one the program started on.
    void settingsOpenOnTheGamesMonitor()
    {
        QCursor::setPos(screen("desk")->geometry().center());
        TsetupWin settings;
        QScreen *laptop = screen("laptop");
        QCursor::setPos(laptop->geometry().center());
        auto *game = new TgameWin();
        QVERIFY(QTest::qWaitForWindowExposed(game));
        QCOMPARE(game->screen(), laptop);
        Q_EMIT game->findChild<ExImageButton *>(QStringLiteral("ButtonBoss"))->OnClick();
        QTRY_VERIFY(settings.isVisible());
        QVERIFY2(laptop->availableGeometry().contains(settings.geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(settings.x()).arg(settings.y())));
        settings.hide();
        game->setAttribute(Qt::WA_DeleteOnClose, false);
        delete game;
    }

    // The game window's minimum and restored size give way to a smaller work area, so that maximised it
    // fills the work area and no more, and restored it lies within it.
    void gameWindowFitsASmallScreen_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("restored");
        QTest::newRow("room for it") << "desk" << QSize(TgameWin::MinWidth, TgameWin::MinHeight) << QSize(1219, 700);
        QTest::newRow("small screen at 1.5") << "laptop" << QSize(853, 533) << QSize(853, 533);
    }

    void gameWindowFitsASmallScreen()
    {
        QFETCH(QString, screenName);
        QScreen *s = screen(qPrintable(screenName));
        QCursor::setPos(s->geometry().center());
        auto *game = new TgameWin();
        // Placed, before it maximises: the size it restores to, whole on the work area.
        QTEST(game->size(), "restored");
        QVERIFY(s->availableGeometry().contains(game->geometry()));
        QVERIFY(QTest::qWaitForWindowExposed(game));
        QTEST(game->minimumSize(), "minimum");
        QTRY_VERIFY(game->isMaximized());
        QTRY_COMPARE(game->geometry(), s->availableGeometry());
        game->setAttribute(Qt::WA_DeleteOnClose, false);
        delete game;
    }
};

int main(int argc, char **argv)
{
    const OffscreenScreens screens({"desk 0 0 1280 1024 1", "hidpi 1280 0 1707 1365 1.5", "laptop 2987 0 853 533 1.5"});
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zorvek"));
    TestScales test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_scales.moc"
