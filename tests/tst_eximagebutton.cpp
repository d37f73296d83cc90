/*
 * Tests ExImageButton and the ExImage signals and painting it builds on, mostly by sending events
 * straight to the widget. The transition table writes each scenario as a string of letters, and
 * shown() reduces the picture on display to a short code that can be compared. Further tests cover
 * what a click handler sees and may do, double clicks, sizing, stretching and the accessibility
 * interface. Mouse position and Enter or Leave are independent here: moving the position outside
 * sends no Leave, so a test that wants one must send it.
 */
#include "ExImageButton.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

// The picture button's transitions, driven by the events Qt delivers to it.
class TestExImageButton : public QObject
{
    Q_OBJECT

    // A picture of its own size and colour, so that the one on show can be told apart.
    static QPixmap picture(QSize size, QColor colour)
    {
        QPixmap pixmap(size);
        pixmap.fill(colour);
        return pixmap;
    }

    // Copies of a QPixmap share its data and its cacheKey, so a picture handed to the button can
    // be recognised again later. The sizes differ as well, which lets the auto-size test tell from
    // the size alone which picture is on show.
    struct Pictures
    {
        QPixmap normal = picture({20, 10}, Qt::red);
        QPixmap hover = picture({22, 11}, Qt::green);
        QPixmap press = picture({24, 12}, Qt::blue);
        QPixmap normal2 = picture({26, 13}, Qt::yellow);
    };

    // Names the picture on display by comparing cache keys, not pixels. "-" means no picture and
    // "?" one that is none of the four, so a failed comparison prints something readable.
    static QString shown(const ExImageButton &button, const Pictures &p)
    {
        const qint64 key = button.Picture().cacheKey();
        if (button.Picture().isNull())
            return QStringLiteral("-");
        if (key == p.normal.cacheKey())
            return QStringLiteral("N");
        if (key == p.hover.cacheKey())
            return QStringLiteral("H");
        if (key == p.press.cacheKey())
            return QStringLiteral("P");
        if (key == p.normal2.cacheKey())
            return QStringLiteral("N2");
        return QStringLiteral("?");
    }

    // The default position lies inside the 40 by 40 button used by most tests. A release carries
    // no held buttons, because Qt reports the state after the event.
    static void send(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint pos = {5, 5})
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static void enter(QWidget *w)
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(w, &event);
    }
    static void leave(QWidget *w)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }

private Q_SLOTS:
    // Pictures present (N normal, H hover, P pressed); steps: E enter, L leave, D left press, U left
    // release inside, O left release outside, X disable, Y enable, n SetPictureNormal with a new picture.
    void transitions_data()
    {
        // The signal counts are kept apart from the look, since the two can differ: "EDL" reports
        // a leave while the pressed picture stays.
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("enters");
        QTest::addColumn<int>("leaves");

        QTest::newRow("start shows normal") << "NHP"
                                            << ""
                                            << "N" << 0 << 0;
        QTest::newRow("enter shows hover") << "NHP"
                                           << "E"
                                           << "H" << 1 << 0;
        QTest::newRow("press shows pressed") << "NHP"
                                             << "ED"
                                             << "P" << 1 << 0;
        QTest::newRow("release inside shows hover") << "NHP"
                                                    << "EDU"
                                                    << "H" << 1 << 0;
        QTest::newRow("leave while held keeps pressed") << "NHP"
                                                        << "EDL"
                                                        << "P" << 1 << 1;
        // The release is what drops the pressed picture. As the mouse has already left, it goes to
        // normal and not to hover.
        QTest::newRow("then release shows normal") << "NHP"
                                                   << "EDLO"
                                                   << "N" << 1 << 1;
        // Entering again replaces the pressed picture although the button is still held, and
        // counts as a second enter.
        QTest::newRow("enter again while held shows hover") << "NHP"
                                                            << "EDLE"
                                                            << "H" << 2 << 1;
        QTest::newRow("repeated enter is ignored") << "NHP"
                                                   << "EE"
                                                   << "H" << 1 << 0;
        QTest::newRow("repeated leave is ignored") << "NHP"
                                                   << "ELL"
                                                   << "N" << 1 << 1;
        // A missing hover picture does not silence the signal; only the picture stays as it was.
        QTest::newRow("no hover: enter changes nothing") << "NP"
                                                         << "E"
                                                         << "N" << 1 << 0;
        // Without a hover picture the release has nothing to change to, so the pressed one stays
        // until the leave in the next row brings back normal.
        QTest::newRow("no hover: pressed stays after release") << "NP"
                                                               << "EDU"
                                                               << "P" << 1 << 0;
        QTest::newRow("no hover: leave shows normal") << "NP"
                                                      << "EDUL"
                                                      << "N" << 1 << 1;
        // A missing pressed picture leaves the current one in place; there is no fallback to
        // normal.
        QTest::newRow("no pressed: press keeps hover") << "NH"
                                                       << "ED"
                                                       << "H" << 1 << 0;
        QTest::newRow("no pictures: nothing shown") << ""
                                                    << "EDUL"
                                                    << "-" << 1 << 1;
        QTest::newRow("disabled ignores enter") << "NHP"
                                                << "XE"
                                                << "N" << 0 << 0;
        // The leave sent while disabled neither changes the picture nor emits a signal, hence one
        // enter and no leave.
        QTest::newRow("disabled while inside keeps hover") << "NHP"
                                                           << "EXL"
                                                           << "H" << 1 << 0;
        // The missed leave means the button still counts the mouse as inside, so the E after
        // enabling is a repeat and the count stays at 1. Despite the row's name, the leave itself
        // comes in the next row.
        QTest::newRow("enabled again: enter ignored, leave shows normal") << "NHP"
                                                                          << "EXLYE"
                                                                          << "H" << 1 << 0;
        QTest::newRow("enabled again: next leave") << "NHP"
                                                   << "EXLYEL"
                                                   << "N" << 1 << 1;
        // Setting a normal picture shows it at once, even over the hover picture. The next two
        // rows show that later transitions work as before, with the new picture as normal.
        QTest::newRow("new normal replaces at once") << "NHP"
                                                     << "En"
                                                     << "N2" << 1 << 0;
        QTest::newRow("new normal, then press") << "NHP"
                                                << "EnD"
                                                << "P" << 1 << 0;
        QTest::newRow("new normal, then leave") << "NHP"
                                                << "EnL"
                                                << "N2" << 1 << 1;
    }

    void transitions()
    {
        QFETCH(QString, pictures);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        QFETCH(int, enters);
        QFETCH(int, leaves);

        const Pictures p;
        ExImageButton button;
        button.resize(40, 40);
        // The letters choose which pictures are set; "NP" leaves the hover picture unset. They are
        // upper case, unlike the step n.
        if (pictures.contains(QLatin1Char('N')))
            button.SetPictureNormal(p.normal);
        if (pictures.contains(QLatin1Char('H')))
            button.SetPictureHover(p.hover);
        if (pictures.contains(QLatin1Char('P')))
            button.SetPicturePress(p.press);
        int entered = 0;
        int left = 0;
        // A failing QCOMPARE returns only from the lambda, but the test function is still marked
        // as failed.
        connect(&button, &ExImageButton::OnMouseEnter, this, [&](QObject *sender) {
            QCOMPARE(sender, &button);
            ++entered;
        });
        connect(&button, &ExImageButton::OnMouseLeave, this, [&](QObject *sender) {
            QCOMPARE(sender, &button);
            ++left;
        });

        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 'E':
                enter(&button);
                break;
            case 'L':
                leave(&button);
                break;
            case 'D':
                send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
                break;
            case 'U':
                send(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
                break;
            case 'O':
                // (100, 100) lies outside the 40 by 40 button. No Leave comes with it, so rows
                // that need one put an L before the O.
                send(&button, QEvent::MouseButtonRelease, Qt::LeftButton, {100, 100});
                break;
            case 'X':
                button.setEnabled(false);
                break;
            case 'Y':
                button.setEnabled(true);
                break;
            case 'n':
                button.SetPictureNormal(p.normal2);
                break;
            default:
                // QFAIL returns from the test function, so a mistyped step fails its row and is
                // not skipped.
                QFAIL("unknown step");
            }
        }
        QCOMPARE(shown(button, p), expected);
        QCOMPARE(entered, enters);
        QCOMPARE(left, leaves);
    }

    void clickComesBeforeReleaseWithPressedLook()
    {
        const Pictures p;
        ExImageButton button;
        button.resize(40, 40);
        button.SetPictureNormal(p.normal);
        button.SetPictureHover(p.hover);
        button.SetPicturePress(p.press);
        int clicks = 0;
        // OnClick is emitted during the release, before the held flag and the picture are updated.
        // The handler therefore still sees the pressed look, while the check after the release
        // finds MouseHeld() false.
        connect(&button, &ExImage::OnClick, this, [&] {
            ++clicks;
            QVERIFY(button.MouseHeld());
            QCOMPARE(shown(button, p), QStringLiteral("P"));
        });
        enter(&button);
        send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
        send(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(!button.MouseHeld());

        // Released outside, or another button: no click, though the look follows the press.
        send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
        // x = 100 is beyond the width of 40 although y is inside, so the release gives no click.
        send(&button, QEvent::MouseButtonRelease, Qt::LeftButton, {100, 5});
        send(&button, QEvent::MouseButtonPress, Qt::RightButton);
        QCOMPARE(shown(button, p), QStringLiteral("P"));
        send(&button, QEvent::MouseButtonRelease, Qt::RightButton);
        send(&button, QEvent::MouseButtonPress, Qt::MiddleButton);
        send(&button, QEvent::MouseButtonRelease, Qt::MiddleButton);
        QCOMPARE(clicks, 1);
        // No Leave was sent in this test, so the last release returns to the hover picture.
        QCOMPARE(shown(button, p), QStringLiteral("H"));
    }

    void doubleClickGivesOneClickAndOneDoubleClick()
    {
        ExImageButton button;
        button.resize(40, 40);
        int clicks = 0;
        int doubles = 0;
        connect(&button, &ExImage::OnClick, this, [&] { ++clicks; });
        connect(&button, &ExImage::OnDblClick, this, [&] { ++doubles; });
        // Follows the order in which Qt delivers a double click: press, release, double click,
        // release. The double click takes the place of the second press, and the release after it
        // must not count as another click.
        send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
        send(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
        send(&button, QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(doubles, 1);
    }

    void handlerThatHidesItsButtonStillGetsRelease()
    {
        const Pictures p;
        ExImageButton button;
        button.resize(40, 40);
        button.SetPictureNormal(p.normal);
        button.SetPictureHover(p.hover);
        button.SetPicturePress(p.press);
        // A widget that was never shown is hidden already, so without this the isHidden() check
        // below would prove nothing.
        button.show();
        // Sender and receiver live in one thread, so hide() runs directly inside the release
        // handling. The rest of that handling must still clear the held flag and move from the
        // pressed to the hover picture.
        connect(&button, &ExImage::OnClick, &button, &QWidget::hide);
        enter(&button);
        send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
        send(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
        QVERIFY(button.isHidden());
        QVERIFY(!button.MouseHeld());
        QCOMPARE(shown(button, p), QStringLiteral("H"));
    }

    void autoSizeFollowsThePictureOnShow()
    {
        const Pictures p;
        ExImageButton button;
        button.resize(40, 40);
        // Once auto size is on, setting the normal picture changes 40 by 40 to 20 by 10. The hover
        // and pressed pictures affect the size only when they come on show, so setting them leaves
        // it alone.
        button.SetAutoSize(true);
        button.SetPictureNormal(p.normal);
        button.SetPictureHover(p.hover);
        button.SetPicturePress(p.press);
        QCOMPARE(button.size(), QSize(20, 10));
        enter(&button);
        QCOMPARE(button.size(), QSize(22, 11));
        send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
        QCOMPARE(button.size(), QSize(24, 12));

        // Auto size is off unless asked for, so a 20 by 10 picture leaves this button at 73 by 17.
        ExImageButton fixed;
        fixed.resize(73, 17);
        fixed.SetPictureNormal(p.normal);
        QCOMPARE(fixed.size(), QSize(73, 17));
    }

    void stretchedImagePaintsOverTheWholeControl()
    {
        ExImage image;
        // The picture is 2 by 2 in a control of 30 by 8, so the pixel at (28, 6) can be blue only
        // when the picture is stretched in both directions.
        image.resize(30, 8);
        image.SetPicture(picture({2, 2}, Qt::blue));
        image.SetStretch(true);
        QCOMPARE(image.grab().toImage().pixelColor(28, 6), QColor(Qt::blue));
        image.SetStretch(false);
        QVERIFY(image.grab().toImage().pixelColor(28, 6) != QColor(Qt::blue));
    }

    // A screen reader finds a button named by its label, else its tooltip, and presses it as a click does;
    // a disabled button offers nothing to press.
    void screenReaderSeesAPressableButton()
    {
        QWidget window;
        // The window owns the button and deletes it when the test ends.
        auto *button = new ExImageButton(&window);
        button->setToolTip(QStringLiteral("刷新页面"));
        window.show();
        // The interface belongs to Qt's accessibility cache and must not be deleted here.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("刷新页面"));
        button->setAccessibleName(QStringLiteral("刷新"));
        // The same interface now returns the new label, so the name is worked out on each query
        // and the label wins over the tooltip.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("刷新"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&window)->indexOfChild(iface), 0);

        QSignalSpy clicks(button, &ExImage::OnClick);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
        // The press must reach OnClick without a mouse event being sent.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.count(), 1);
        button->setEnabled(false);
        // The interface obtained earlier is asked again, so the action list has to follow the
        // current enabled state. Calling the action anyway must do nothing, and the click count
        // stays at 1.
        QVERIFY(actions->actionNames().isEmpty());
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.count(), 1);
    }
};

QTEST_MAIN(TestExImageButton)
#include "tst_eximagebutton.moc"
