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
    if (!FHotKey) {
        FHotKey = GlobalHotKey::create(this);
        // Whatever key it was, a press toggles this window, and the tray icon with it only where the key
        // also comes while another application has the focus: elsewhere the tray icon must stay to bring
        // the game back.
        connect(FHotKey, &GlobalHotKey::activated, this,
                [this] { ToggleWithTrayIcon(this, FHotKey->deliversFromOtherApplications()); });
        connect(FHotKey, &GlobalHotKey::refused, this, &TgameWin::BossKeyRefused);
        connect(FHotKey, &GlobalHotKey::lost, this, &TgameWin::BossKeyLost);
    }
    FHotKeyAtom = FHotKey->identifier();
    return FHotKey->registerKey(value & ~scModifiers, GlobalHotKey::modifiersOf(value));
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
