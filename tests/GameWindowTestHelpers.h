#pragma once

#include "GameForm.h"

#include <QAbstractButton>
#include <QApplication>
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
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    closing->close();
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
