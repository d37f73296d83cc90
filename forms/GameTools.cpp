// The game window's tools for the player: the screenshot, the repair of a stale page, the mute.
#include "GameForm.h"
#include "LaunchProfile.h"
#include "PageHost.h"
#include "Screenshot.h"
#include "TrayMenu.h"
#include "startForm.h"

#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QScreen>

static const LaunchProfile Profile;

// Through the tray icon (a click on the message opens `folder`); where there is none, in a box over the game.
static void TellPlayer(QWidget *window, const QString &text, bool ok, const QString &folder)
{
    if (startWin && startWin->ShowTrayMessage(text, ok, folder))
        return;
    auto *box = new QMessageBox(ok ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("截图"), text,
                                QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("ScreenshotBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TgameWin::TakeScreenshot()
{
    // What the player sees of the page: the frame cuts off the page host's overhang, the title bar is not in it.
    // A browser of its own draws in its own window, which only the screen shows.
    const QRect frame = GameWebFrame->geometry();
    const QImage picture = GameWeb->DrawsInItsOwnWindow()
        ? screen()->grabWindow(winId(), frame.x(), frame.y(), frame.width(), frame.height()).toImage()
        : GameWebFrame->grab().toImage();
    const QString folder = ScreenshotFolder();
    QString error;
    const QString path = SaveScreenshot(picture, folder, Profile.DisplayName, QDateTime::currentDateTime(), &error);
    if (path.isEmpty())
        TellPlayer(this, QStringLiteral("截图未能保存：%1").arg(error), false, QString());
    else
        TellPlayer(this, QStringLiteral("截图已保存到 %1").arg(QDir::toNativeSeparators(path)), true, folder);
}

void TgameWin::RepairPage(bool everything)
{
    BringToFront();
    if (everything) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("登录器"),
                        QStringLiteral("将清除全部数据（包括登录信息）并重新载入游戏，需要重新登录。确定吗？"),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("ClearAllBox"));
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok)
            return;
    }
    GameWeb->ClearAndReload(everything);
}

void TgameWin::ApplyMute()
{
    GameWeb->SetMuted(PlayerMuted() || !isVisible());
}
