#include "TrayMenu.h"

#include "Exceptions.h"
#include "GameForm.h"
#include "GameNotices.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "SetupForm.h"
#include "startForm.h"

static const LaunchProfile Profile;
static const QString MutedValueName = QStringLiteral("Muted");
static const QString NoticesValueName = QStringLiteral("Notifications");

static TgameWin *OpenGame()
{
    return gameWin && !gameWin->IsClosing() ? gameWin.data() : nullptr;
}

TTrayMenu::TTrayMenu(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("TrayMenu"));
    const auto item = [this](const QString &name, void (TTrayMenu::*click)()) {
        QAction *action = addAction(QString(), this, click);
        action->setObjectName(name);
        return action;
    };
    ShowHide = item(QStringLiteral("ShowHide"), &TTrayMenu::ShowHideClick);
    addSeparator();
    Screenshot = item(QStringLiteral("Screenshot"), &TTrayMenu::ScreenshotClick);
    Screenshot->setText(QStringLiteral("截图"));
    Mute = item(QStringLiteral("Mute"), &TTrayMenu::MuteClick);
    Notices = item(QStringLiteral("Notices"), &TTrayMenu::NoticesClick);
    Notices->setText(QStringLiteral("游戏通知"));
    Notices->setCheckable(true);
    Repair = item(QStringLiteral("Repair"), &TTrayMenu::RepairClick);
    Repair->setText(QStringLiteral("修复并重新载入"));
    ClearAll = item(QStringLiteral("ClearAll"), &TTrayMenu::ClearAllClick);
    ClearAll->setText(QStringLiteral("清除全部数据并重新登录…"));
    addSeparator();
    Settings = item(QStringLiteral("Settings"), &TTrayMenu::SettingsClick);
    Settings->setText(QStringLiteral("老板键设置…"));
    Quit = item(QStringLiteral("Quit"), &TTrayMenu::QuitClick);
    Quit->setText(QStringLiteral("退出"));
    connect(this, &QMenu::aboutToShow, this, &TTrayMenu::Refresh);
    Refresh();
}

void TTrayMenu::Refresh()
{
    const TgameWin *game = OpenGame();
    ShowHide->setText(game && game->isVisible() ? QStringLiteral("隐藏游戏") : QStringLiteral("显示游戏"));
    for (QAction *action : {ShowHide, Screenshot, Repair, ClearAll})
        action->setEnabled(game);
    Mute->setText(PlayerMuted() ? QStringLiteral("取消静音") : QStringLiteral("静音"));
    Notices->setChecked(PlayerNoticesOn());
}

// As the tray icon's left click.
void TTrayMenu::ShowHideClick()
{
    if (startWin)
        startWin->TrayIcon1Click();
    else if (TgameWin *game = OpenGame())
        ToggleWithTrayIcon(game, false);
}

void TTrayMenu::ScreenshotClick()
{
    if (TgameWin *game = OpenGame())
        game->TakeScreenshot();
}

void TTrayMenu::MuteClick()
{
    SetPlayerMuted(!PlayerMuted());
    Refresh();
}

// A checkable action is checked already when it is triggered: the setting follows the check.
void TTrayMenu::NoticesClick()
{
    SetPlayerNoticesOn(Notices->isChecked());
    Refresh();
}

void TTrayMenu::RepairClick()
{
    if (TgameWin *game = OpenGame())
        game->RepairPage(false);
}

void TTrayMenu::ClearAllClick()
{
    if (TgameWin *game = OpenGame())
        game->RepairPage(true);
}

void TTrayMenu::SettingsClick()
{
    const TgameWin *game = OpenGame();
    ShowSetupWindow(game && game->isVisible() ? game->screen() : ScreenWithPointer());
}

// The launcher's close, with its question.
void TTrayMenu::QuitClick()
{
    if (startWin)
        startWin->close();
}

bool PlayerMuted()
{
    try {
        return ReadRegString(Profile.RegistryKey, MutedValueName) == QLatin1String("1");
    } catch (const ERegistryException &) {
        return false; // a damaged value: not muted
    }
}

void SetPlayerMuted(bool muted)
{
    WriteRegString(Profile.RegistryKey, MutedValueName, muted ? QStringLiteral("1") : QStringLiteral("0"));
    if (TgameWin *game = OpenGame())
        game->ApplyMute();
}

bool PlayerNoticesOn()
{
    try {
        return ReadRegString(Profile.RegistryKey, NoticesValueName) != QLatin1String("0");
    } catch (const ERegistryException &) {
        return true; // a damaged value: as never set
    }
}

void SetPlayerNoticesOn(bool on)
{
    WriteRegString(Profile.RegistryKey, NoticesValueName, on ? QStringLiteral("1") : QStringLiteral("0"));
    if (TgameWin *game = OpenGame(); game && !on)
        game->Notices()->Drop();
}
