// The boss key, and its toggle of the game window with the tray icon.
#include "GameForm.h"
#include "GlobalHotKey.h"
#include "Mywinex.h"
#include "ShortCut.h"
#include "startForm.h"

#include <QSystemTrayIcon>
#include <QTimer>

bool TgameWin::RegisterBossKey(const QString &shortCutText)
{
    if (FHotKeyAtom != 0)
        UnregisterBossKey();
    const quint16 value = TextToShortCut(shortCutText);
    GlobalHotKey *hotKey = HotKey();
    FHotKeyAtom = hotKey->identifier();
    return hotKey->registerKey(value & ~scModifiers, GlobalHotKey::modifiersOf(value));
}

GlobalHotKey *TgameWin::HotKey()
{
    if (!FHotKey) {
        FHotKey = GlobalHotKey::create(this);
        connect(FHotKey, &GlobalHotKey::activated, this, &TgameWin::BossKeyPressed);
        connect(FHotKey, &GlobalHotKey::refused, this, &TgameWin::BossKeyRefused);
        connect(FHotKey, &GlobalHotKey::lost, this, &TgameWin::BossKeyLost);
    }
    return FHotKey;
}

// Whatever key it was, a press toggles this window, and the tray icon with it only where the key also comes
// while another application has the focus: elsewhere the tray icon must stay to bring the game back. Where
// there is neither, a hidden game could not be brought back at all: the key minimises it, as Hide does.
void TgameWin::BossKeyPressed()
{
    const bool global = FHotKey->deliversFromOtherApplications();
    if (!global && !TrayAtHand()) {
        if (isVisible() && !isMinimized())
            MinimizeWindow(this);
        return;
    }
    ToggleWithTrayIcon(this, global);
}

QString TgameWin::BossKeyReach()
{
    // Where there are no hot keys at all (identifier 0) the key is absent, not less.
    GlobalHotKey *hotKey = HotKey();
    if (hotKey->identifier() == 0 || hotKey->deliversFromOtherApplications())
        return {};
    return TrayAtHand() ? QStringLiteral("此桌面上老板键只在游戏窗口有焦点时起作用，隐藏后请用托盘图标显示游戏")
                        : QStringLiteral("此桌面上老板键只在游戏窗口有焦点时起作用，并把游戏最小化（无托盘，不隐藏）");
}

bool TgameWin::TrayAtHand()
{
    return startWin ? startWin->TrayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TgameWin::UnregisterBossKey()
{
    if (FHotKeyAtom == 0)
        return;
    if (FHotKey)
        FHotKey->unregisterKey();
    FHotKeyAtom = 0;
}

// A game the key hid, tray icon and all, has no way back once the key is gone: the tray icon returns, or
// where there is no tray the game comes back minimised, as after a lost tray.
void TgameWin::BossKeyLost()
{
    FHotKeyAtom = 0;
    QSystemTrayIcon *icon = startWin ? startWin->TrayIcon1 : nullptr;
    if (isVisible())
        return;
    if (icon && startWin->TrayAvailable()) {
        SetTrayIconShown(true);
        return;
    }
    // Window managers map a withdrawn window as normal whatever state it asks for: shown first, then
    // minimised.
    show();
    QTimer::singleShot(0, this, [this] { showMinimized(); });
}

void ToggleWithTrayIcon(QWidget *window, bool withTrayIcon)
{
    if (!window)
        return;
    const bool show = !window->isVisible();
    if (show)
        ShowAndRaise(window);
    else
        window->hide();
    if (withTrayIcon)
        SetTrayIconShown(show);
}

// The tray icon is hidden only with the game window, by the boss key; everything else that brings the
// game or the launcher back brings the icon back with it.
void SetTrayIconShown(bool shown)
{
    if (startWin && startWin->TrayIcon1)
        startWin->TrayIcon1->setVisible(shown);
}
