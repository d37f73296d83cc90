#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

// What the tray icon and the boxes of a test's program say.

// The tray icon's message balloon, while it shows.
inline QWidget *Balloon()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QBalloonTip") && w->isVisible())
            return w;
    }
    return nullptr;
}

inline QString BalloonText()
{
    QStringList texts;
    if (QWidget *tip = Balloon()) {
        for (const QLabel *label : tip->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts.join(QLatin1Char('\n'));
}

inline void CloseBalloon()
{
    if (QWidget *tip = Balloon())
        tip->close();
}

// Answers the next modal box with `button` once it shows; gives its text. Gives up after 20 s, closing
// a modal window of another kind, whose exec() the test would otherwise wait in for ever.
inline void AnswerBox(QString *text, QMessageBox::StandardButton button)
{
    auto *timer = new QTimer;
    timer->setInterval(50);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, [timer, text, button, waited] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box && waited.elapsed() > 20000) {
            qWarning("no message box to answer in 20 s; the modal window then: %s",
                     modal ? modal->metaObject()->className() : "none");
            if (modal)
                modal->close();
            timer->stop();
            timer->deleteLater();
        }
        if (!box)
            return;
        *text = box->text();
        box->button(button)->click();
        timer->deleteLater();
    });
    timer->start();
}
