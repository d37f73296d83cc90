/*
 * Drives an ExGdiButton with synthetic events and checks three things: its state numbers with the
 * polled change flag, its signals, and the pixels it paints into a picture of its owner. Table
 * rows hold steps as words, which send() turns into events one at a time. Delivery is synchronous,
 * so the results can be read straight after the last step. The drawing tests give the button PNG
 * bytes of one plain colour each, so a single pixel tells which picture was used.
 */
#include "ExGdiButton.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Encodes a plain image as PNG, since the button takes its pictures as bytes. QBuffer writes
// straight into data, and must be open for writing before save() is called.
QByteArray png(QColor colour, QSize size = {10, 10})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The last letter of a press or release picks the button: "downR" is a right press, "upM" a middle
// release, plain "down" a left press. The position stays at (5, 5), so a release counts as outside
// because of an earlier "leave" and not because of its coordinates.
void send(ExGdiButton &b, const QString &step)
{
    const QPointF at(5, 5);
    if (step == QLatin1String("enter")) {
        QEnterEvent e(at, at, at);
        QApplication::sendEvent(&b, &e);
    } else if (step == QLatin1String("leave")) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&b, &e);
    } else if (step.startsWith(QLatin1String("down")) || step.startsWith(QLatin1String("up"))) {
        const Qt::MouseButton button = step.endsWith(QLatin1String("R")) ? Qt::RightButton
            : step.endsWith(QLatin1String("M"))                          ? Qt::MiddleButton
                                                                         : Qt::LeftButton;
        const bool down = step.startsWith(QLatin1String("down"));
        // Qt reports in the buttons argument what is held after the event, so a release of the
        // sole button carries NoButton.
        QMouseEvent e(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at, at, at, button,
                      down ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&b, &e);
    } else if (step == QLatin1String("disable")) {
        b.setEnabled(false);
    } else if (step == QLatin1String("enable")) {
        b.setEnabled(true);
    } else if (step == QLatin1String("poll")) {
        // handled by the caller
    } else {
        // Aborts the run, so that a misspelt step in a row cannot pass as one that does nothing.
        qFatal("unknown step");
    }
}

} // namespace

class TestExGdiButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row: steps; after the last step the expected FState, FLastState, and two polls in a row.
    void stateMachine_data()
    {
        // State 0 is normal, 1 hover and 2 pressed; "last" is the state before the latest accepted
        // transition. In these rows the first poll is true when the two differ. A second poll
        // repeats that answer in states 1 and 2, but turns false in state 0.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("poll1");
        QTest::addColumn<bool>("poll2");
        QTest::newRow("fresh") << "" << 0 << 0 << false << false;
        QTest::newRow("hover is reported until the next transition") << "enter" << 1 << 0 << true << true;
        QTest::newRow("back to normal is reported once") << "enter leave" << 0 << 1 << true << false;
        QTest::newRow("press") << "enter down" << 2 << 1 << true << true;
        QTest::newRow("release inside") << "enter down up" << 1 << 2 << true << true;
        // The leave counts as a transition from 2 to 2, so last becomes 2 as well and the polls
        // see no difference.
        QTest::newRow("leave while held stays pressed") << "enter down leave" << 2 << 2 << false << false;
        QTest::newRow("release outside") << "enter down leave up" << 0 << 2 << true << false;
        QTest::newRow("re-enter while held shows hover") << "enter down leave enter" << 1 << 2 << true << true;
        QTest::newRow("repeated enter ignored") << "enter enter" << 1 << 0 << true << true;
        QTest::newRow("repeated leave ignored") << "enter leave leave" << 0 << 1 << true << false;
        QTest::newRow("leave without enter ignored") << "leave" << 0 << 0 << false << false;
        QTest::newRow("right button counts") << "enter downR" << 2 << 1 << true << true;
        QTest::newRow("middle button release") << "enter downM upM" << 1 << 2 << true << true;
        QTest::newRow("press while pressed is not a change") << "enter down downR" << 2 << 2 << false << false;
        QTest::newRow("disabled ignores enter") << "disable enter" << 0 << 0 << false << false;
        // The leave sent while disabled is dropped, so state 1 and last 0 stay as the enter left
        // them.
        QTest::newRow("disabled while inside keeps hover") << "enter disable leave" << 1 << 0 << true << true;
        // The button still takes the mouse to be inside, so this enter is a repeat. The next row
        // shows that a leave is what gets it out, moving 1 to 0.
        QTest::newRow("enabled again: enter still ignored")
            << "enter disable leave enable enter" << 1 << 0 << true << true;
        QTest::newRow("enabled again: leave returns to normal")
            << "enter disable leave enable leave" << 0 << 1 << true << false;
    }

    void stateMachine()
    {
        QFETCH(QString, steps);
        ExGdiButton b;
        b.resize(10, 10);
        // SkipEmptyParts makes an empty step string run no steps. Without it split() would yield
        // one empty word, which send() rejects.
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            send(b, step);
        // Both states are read before polling, because a poll can change what the next poll
        // answers.
        QTEST(b.state(), "state");
        QTEST(b.lastState(), "last");
        QTEST(b.StateIsChanged(), "poll1");
        QTEST(b.StateIsChanged(), "poll2");
    }

    void enterLeaveSignalsOncePerCrossing()
    {
        ExGdiButton b;
        QSignalSpy enters(&b, &ExGdiButton::OnMouseEnter);
        QSignalSpy leaves(&b, &ExGdiButton::OnMouseLeave);
        // The second enter, the second leave and the enter after disabling must emit nothing,
        // which leaves one signal of each kind.
        for (const char *step : {"enter", "enter", "leave", "leave", "disable", "enter"})
            send(b, QString::fromLatin1(step));
        QCOMPARE(enters.count(), 1);
        QCOMPARE(leaves.count(), 1);
        QCOMPARE(enters.first().first().value<ExGdiButton *>(), &b);
    }

    void clickArrivesWhileStillPressed()
    {
        ExGdiButton b;
        b.resize(10, 10);
        // -1 is no state of the button, so the later comparison also fails if no click arrives.
        int stateAtClick = -1;
        bool heldAtClick = false;
        // clicked is emitted while the "up" event is being handled. The handler therefore records
        // state 2 and a held mouse, and only after send() returns has the state moved to 1.
        connect(&b, &QPushButton::clicked, this, [&] {
            stateAtClick = b.state();
            heldAtClick = b.mouseHeld();
        });
        send(b, QStringLiteral("enter"));
        send(b, QStringLiteral("down"));
        send(b, QStringLiteral("up"));
        QCOMPARE(stateAtClick, 2);
        QVERIFY(heldAtClick);
        QCOMPARE(b.state(), 1);
    }

    void keyboardClickChangesNoState()
    {
        ExGdiButton b;
        QSignalSpy clicks(&b, &QPushButton::clicked);
        // animateClick releases the button from a timer, so the click has to be waited for. No
        // mouse or enter event takes part, and the state stays 0.
        b.animateClick();
        QTRY_COMPARE(clicks.count(), 1);
        QCOMPARE(b.state(), 0);
        QVERIFY(!b.StateIsChanged());
    }

    // What DrawLayerImage puts into the owner's picture, by state and available pictures.
    void drawnPicture_data()
    {
        QTest::addColumn<bool>("hasHover");
        QTest::addColumn<bool>("hasPress");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QColor>("expected");
        // Red stands for the normal picture, green for hover and blue for pressed.
        QTest::newRow("normal") << true << true << "" << QColor(Qt::red);
        QTest::newRow("hover") << true << true << "enter" << QColor(Qt::green);
        QTest::newRow("pressed") << true << true << "enter down" << QColor(Qt::blue);
        QTest::newRow("no hover falls back to normal") << false << true << "enter" << QColor(Qt::red);
        QTest::newRow("no press falls back to normal, not hover") << true << false << "enter down" << QColor(Qt::red);
    }

    void drawnPicture()
    {
        QFETCH(bool, hasHover);
        QFETCH(bool, hasPress);
        QFETCH(QString, steps);
        QFETCH(QColor, expected);
        QWidget owner;
        ExGdiButton b(&owner);
        // Drawing uses the owner's coordinates: the button covers 4 to 13 on both axes, so (8, 8)
        // lies inside it and (2, 2) outside.
        b.setGeometry(4, 4, 10, 10);
        b.SetPictureNormal(png(Qt::red));
        if (hasHover)
            b.SetPictureHover(png(Qt::green));
        if (hasPress)
            b.SetPicturePress(png(Qt::blue));
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            send(b, step);
        QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is cleared before the transparent pixel can
        // mean anything.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        b.DrawLayerImage(painter);
        painter.end();
        QCOMPARE(canvas.pixelColor(8, 8), expected);
        QCOMPARE(canvas.pixelColor(2, 2), QColor(Qt::transparent)); // only the button's bounds
    }

    void pictureStretchedToBounds()
    {
        QWidget owner;
        ExGdiButton b(&owner);
        // The 10 pixel wide picture must fill 20 columns: x = 19 is the last one covered, x = 21
        // lies beyond the bounds. Unstretched, the picture would end at x = 9.
        b.setGeometry(0, 0, 20, 10);
        b.SetPictureNormal(png(Qt::red, {10, 10}));
        QImage canvas(30, 10, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        b.DrawLayerImage(painter);
        painter.end();
        QCOMPARE(canvas.pixelColor(19, 5), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(21, 5), QColor(Qt::transparent));
    }

    void imagesAreMadeOnceAndNeverRemade()
    {
        QWidget owner;
        ExGdiButton b(&owner);
        b.setGeometry(0, 0, 10, 10);
        b.SetPictureNormal(png(Qt::red));
        QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        b.DrawLayerImage(painter);
        // Assigned after its image was made: what is drawn does not change.
        b.SetPictureNormal(png(Qt::yellow));
        // A hover picture that was empty at the first draw is made on a later one.
        b.SetPictureHover(png(Qt::green));
        // Cleared so that the red pixel read next must come from the second draw and not from the
        // first.
        canvas.fill(Qt::transparent);
        b.DrawLayerImage(painter);
        QCOMPARE(canvas.pixelColor(5, 5), QColor(Qt::red));
        // The hover picture was set after the first draw, yet it is used here. An image is fixed
        // for its own picture once made, not for the whole button.
        send(b, QStringLiteral("enter"));
        b.DrawLayerImage(painter);
        painter.end();
        QCOMPARE(canvas.pixelColor(5, 5), QColor(Qt::green));
    }

    void noPictureDrawsNothing()
    {
        QWidget owner;
        ExGdiButton b(&owner);
        b.setGeometry(0, 0, 10, 10);
        // Bytes that decode to no image must leave the canvas untouched and raise no error.
        b.SetPictureNormal(QByteArray("not a picture"));
        QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        b.DrawLayerImage(painter);
        painter.end();
        QCOMPARE(canvas.pixelColor(5, 5), QColor(Qt::transparent));
    }
};

QTEST_MAIN(TestExGdiButton)
#include "tst_exgdibutton.moc"
