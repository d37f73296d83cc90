// The game window's close path: the question, the launcher coming back.
#include "FloatingPoint.h"
#include "GameForm.h"
#include "Mywinex.h"
#include "startForm.h"

#include <QCloseEvent>
#include <QMessageBox>

bool TgameWin::FormCloseQuery()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("登录器"), QStringLiteral("你确定要退出游戏吗？"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("GameQuitBox"));
    if (box.exec() != QMessageBox::Ok)
        return false;
    ShowAndRaise(startWin);
    return true;
}

void TgameWin::FormClose()
{
    UnregisterBossKey();
    // Closed while the boss key had it hidden (the question was open, the page closed itself): the
    // launcher comes back with its tray icon.
    SetTrayIconShown(true);
    if (FFloatingPointHeld) {
        FFloatingPointHeld = false;
        ReleaseFloatingPointMask();
    }
}

void TgameWin::closeEvent(QCloseEvent *event)
{
    // A second request while the question is open (the close button again, Alt+F4) asks nothing more.
    if (FAskingToClose) {
        event->ignore();
        return;
    }
    FAskingToClose = true;
    const bool allowed = FormCloseQuery();
    FAskingToClose = false;
    if (!allowed) {
        event->ignore();
        return;
    }
    event->accept();
    FClosing = true;
    FormClose();
}
