#include "ExGdiButton.h"
#include "GameForm.h"
#include "LaunchProfile.h"
#include "OffscreenScreens.h"
#include "PageHost.h"
#include "followForm.h"
#include "startForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>

namespace {

QImage picture(const QString &name)
{
    return QImage(QStringLiteral(":/images/") + name + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void enter(QWidget *w)
{
    const QPointF at(1, 1);
    QEnterEvent e(at, at, at);
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// The layer shows `expected` at the button's bounds.
bool showsAt(const QImage &layer, const QRect &bounds, const QImage &expected)
{
    const QImage part = layer.copy(bounds);
    QImage want(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    want.fill(Qt::transparent);
    QPainter p(&want);
    p.drawImage(want.rect(), expected);
    p.end();
    for (int y = 0; y < want.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(want.scanLine(y));
        for (int x = 0; x < want.width(); ++x) {
            const auto f = [](int c) { return (c * 254 + 127) / 255; };
            line[x] = qRgba(f(qRed(line[x])), f(qGreen(line[x])), f(qBlue(line[x])), f(qAlpha(line[x])));
        }
    }
    // Only fully opaque pictures are compared exactly; the others are drawn over the background.
    return part == want;
}

} // namespace

class TestStartWin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void composedPicture()
    {
        TstartWin w;
        const QImage &layer = w.layer();
        QCOMPARE(layer.size(), QSize(1024, 793));
        for (const QPoint corner : {QPoint(0, 0), QPoint(1023, 0), QPoint(0, 792), QPoint(1023, 792)})
            QCOMPARE(qAlpha(layer.pixel(corner)), 0);
        QCOMPARE(layer.pixel(400, 300), qRgba(0, 0, 0, 254)); // the opaque page area, at 254/255
        QVERIFY(showsAt(layer, w.ButtonWebsite->geometry(), picture(QStringLiteral("launcher_website_normal"))));
        QCOMPARE(w.windowTitle(), QStringLiteral("TamberlyOrrinath"));
        QVERIFY(!w.mask().contains(QPoint(0, 0)));
        QVERIFY(w.mask().contains(QPoint(400, 300)));
    }

    void buttonLayoutAndDrawingOrder()
    {
        TstartWin w;
        QCOMPARE(w.ButtonClose->geometry(), QRect(995, 165, 24, 24));
        QCOMPARE(w.ButtonWebsite->geometry(), QRect(315, 181, 123, 47));
        QCOMPARE(w.ButtonPay->geometry(), QRect(437, 181, 123, 47));
        QCOMPARE(w.ButtonBbs->geometry(), QRect(859, 181, 127, 47));
        QCOMPARE(w.ButtonService->geometry(), QRect(737, 181, 123, 47));
        QCOMPARE(w.ButtonMin->geometry(), QRect(977, 183, 21, 21));
        // For the mouse, the minimise button lies above the forum and close buttons it overlaps.
        QCOMPARE(w.childAt(984, 195), w.ButtonMin);
        // The forum picture (123 wide) is stretched to 127.
        const QImage stretched = picture(QStringLiteral("launcher_bbs_normal"))
                                     .scaled(127, 47, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QRgb left = stretched.pixel(2, 23);
        QCOMPARE(qAlpha(left), 255);
        QCOMPARE(qRed(w.layer().pixel(859 + 2, 181 + 23)), (qRed(left) * 254 + 127) / 255);
        // Stretched, not placed at its own 123 pixels: its column 122 lands at 126.
        const QRgb inner = stretched.pixel(100, 23);
        QCOMPARE(qGreen(w.layer().pixel(859 + 100, 181 + 23)), (qGreen(inner) * 254 + 127) / 255);
    }

    void hoverRecomposesOnlyThroughThePoll()
    {
        TstartWin w;
        const QRect bounds = w.ButtonPay->geometry();
        QVERIFY(!w.FormPaint()); // a plain repaint recomposes nothing
        enter(w.ButtonPay);
        QVERIFY(showsAt(w.layer(), bounds, picture(QStringLiteral("launcher_pay_normal")))); // not yet
        QVERIFY(w.FormPaint());
        QVERIFY(showsAt(w.layer(), bounds, picture(QStringLiteral("launcher_pay_hover"))));
        leave(w.ButtonPay);
        QVERIFY(w.FormPaint());
        QVERIFY(showsAt(w.layer(), bounds, picture(QStringLiteral("launcher_pay_normal"))));
        QVERIFY(!w.FormPaint()); // back to normal is reported once
    }

    void incrementalEqualsFullComposition()
    {
        TstartWin w;
        enter(w.ButtonMin);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.ButtonMin, &press);
        enter(w.ButtonClose);
        QVERIFY(w.FormPaint());
        const QImage incremental = w.layer().copy();
        w.UpdateLayer();
        QCOMPARE(incremental, w.layer());
    }

    void windowShowsThePictureAt254()
    {
        TstartWin w;
        QImage shown(w.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        w.render(&shown);
        QCOMPARE(qAlpha(shown.pixel(400, 300)), 254);
        QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
    }

    // A launcher that is never painted (minimised, covered, another workspace) still loads its page and
    // makes the desktop shortcut, a moment later.
    void pageStartsWithoutAPaint()
    {
        TstartWin w;
        QVERIFY(followWin);
        QVERIFY(!followWin->startWeb);
        QTRY_VERIFY_WITH_TIMEOUT(followWin->startWeb, 10000);
        QVERIFY(!w.isVisible());
        QCOMPARE(followWin->startWeb->RequestedAddress(), QUrl(LaunchProfile().LauncherPageUrl));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                                   + QStringLiteral("/") + LaunchProfile().DisplayName
                                                   + QStringLiteral(".desktop")),
                                 10000);
    }

    void trayIcon()
    {
        TstartWin w;
        QCOMPARE(w.TrayIcon1->toolTip(), QStringLiteral("Zorvek"));
        QVERIFY(!w.TrayIcon1->icon().isNull());
        QVERIFY(w.TrayIcon1->isVisible());
        // No game window: the click shows, hides and makes nothing, also once its posted events have run.
        const auto visible = [] {
            QWidgetList shown;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible())
                    shown.append(top);
            }
            std::sort(shown.begin(), shown.end());
            return shown;
        };
        const QWidgetList before = visible();
        w.TrayIcon1Click();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!gameWin);
        QCOMPARE(visible(), before);
    }
};

int main(int argc, char **argv)
{
    // A screen with room for the whole launcher at its designed size.
    const OffscreenScreens screens({"desk 0 0 1280 1024 1"});
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zorvek"));
    app.setWindowIcon(QIcon(QStringLiteral(":/ICON/MAINICON")));
    TestStartWin test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startwin.moc"
