// The game window's close path: the question, the launcher coming back.
#include "Artwork.h"
#include "EngineView.h"
#include "ErrorBox.h"
#include "ExImageButton.h"
#include "FloatingPoint.h"
#include "FramelessFrame.h"
#include "GameForm.h"
#include "GlobalHotKey.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageHost.h"
#include "ProgressLine.h"
#include "SetupForm.h"
#include "ShortCut.h"
#include "Trace.h"
#include "WorkArea.h"
#include "startForm.h"

#include <QApplication>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>

bool TgameWin::FormCloseQuery()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("登录器"), QStringLiteral("你确定要退出游戏吗？"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("GameQuitBox"));
    if (box.exec() != QMessageBox::Ok)
        return false;
    if (startWin) {
        startWin->show();
        startWin->raise();
        startWin->activateWindow();
    }
    return true;
}

void TgameWin::FormClose()
{
    UnregisterBossKey();
    // Closed while the boss key had it hidden (the question was open, the page closed itself): the
    // launcher comes back with its tray icon.
    if (startWin && startWin->TrayIcon1)
        startWin->TrayIcon1->setVisible(true);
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
