// The game window's tools for the player: the screenshot, the repair of a stale page, the mute.
#include "GameForm.h"
#include "LaunchProfile.h"
#include "PageHost.h"
#include "RepairNotice.h"
#include "Screenshot.h"
#include "TrayMenu.h"
#include "startForm.h"

#include <QDateTime>
#include <QDir>
#include <QMessageBox>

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
    // What the player sees of the page: the frame cuts off the page host's overhang, the window its last row
    // when maximised. From the engine, so that none of our menus and messages are in it.
    const QRect shown = GameWebFrame->geometry() & rect();
    const QRect area(GameWeb->mapFrom(this, shown.topLeft()), shown.size());
    GameWeb->Capture(area, [window = QPointer<TgameWin>(this)](const QImage &picture, const QString &failed) {
        if (!window)
            return;
        const QString folder = ScreenshotFolder();
        QString error = failed;
        const QString path = picture.isNull()
            ? QString()
            : SaveScreenshot(picture, folder, Profile.DisplayName, QDateTime::currentDateTime(), &error);
        if (path.isEmpty())
            TellPlayer(window, QStringLiteral("截图未能保存：%1").arg(error), false, QString());
        else
            TellPlayer(window, QStringLiteral("截图已保存到 %1").arg(QDir::toNativeSeparators(path)), true, folder);
    });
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
    GameWeb->ClearAndReload(
        everything, [frame = QPointer<QWidget>(GameWebFrame), everything](bool cleared, const QString &error) {
            if (!frame)
                return;
            if (!cleared)
                TellRepairOutcome(frame, QStringLiteral("修复未完成：未能清除游戏的数据（%1）").arg(error), false);
            else if (everything)
                TellRepairOutcome(frame, QStringLiteral("已清除全部数据（包括登录信息）并重新载入游戏，请重新登录。"),
                                  true);
            else
                TellRepairOutcome(frame, QStringLiteral("已修复：游戏的离线缓存已清除并重新载入，登录信息保留。"),
                                  true);
        });
}

void TgameWin::ApplyMute()
{
    GameWeb->SetMuted(PlayerMuted() || !isVisible());
}
