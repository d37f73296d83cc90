#pragma once

#include "GameForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Closes the game window the way its close button does, answering the quit question with OK, and waits
// until the window has freed itself.
inline void CloseGameWindowAnsweringOk()
{
    if (!gameWin)
        return;
    QPointer<TgameWin> closing = gameWin.data();
    QTimer answer;
    answer.setInterval(20);
    // Any other dialog that is up is cancelled by the deadline, so that the close comes back to say so.
    QString other;
    QObject::connect(&answer, &QTimer::timeout, [&other, deadline = QDeadlineTimer(10000)] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->button(QMessageBox::Ok)) {
            box->button(QMessageBox::Ok)->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && deadline.hasExpired()) {
            other = QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char(' ') + dialog->objectName();
            dialog->reject();
        }
    });
    answer.start();
    closing->close();
    QVERIFY2(other.isEmpty(), qPrintable(QStringLiteral("closing the game window brought up ") + other));
    QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 10000);
}

// Waits until the launcher has built the next game window ahead and its blank page is up, so that what a
// test measures or counts next does not depend on how far that has come.
inline bool WaitForGameWindowBuiltAhead(int timeout = 20000)
{
    return QTest::qWaitFor(
        [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *game = qobject_cast<TgameWin *>(w); game && !game->IsOpen() && game->IsWarm())
                    return true;
            }
            return false;
        },
        timeout);
}
