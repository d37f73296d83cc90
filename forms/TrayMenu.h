#pragma once

#include <QMenu>

// The menu of the launcher's tray icon (its right click; on desktops whose tray shows menus only, the
// whole of it), also on a right click on the game window's title bar, for desktops without a tray. The
// items that need a game window are disabled while there is none; each opens as it is, so it is brought up
// to date before it shows.
class TTrayMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TTrayMenu(QWidget *parent = nullptr);

    QAction *ShowHide = nullptr;
    QAction *Screenshot = nullptr;
    QAction *Mute = nullptr;
    QAction *Notices = nullptr; // checked while the game's notifications show
    QAction *Repair = nullptr;
    QAction *ClearAll = nullptr;
    QAction *Settings = nullptr;
    QAction *Quit = nullptr;

    // The enabled items and the texts for the game window and the mute as they are now.
    void Refresh();

private:
    void ShowHideClick();
    void ScreenshotClick();
    void MuteClick();
    void NoticesClick();
    void RepairClick();
    void ClearAllClick();
    void SettingsClick();
    void QuitClick();
};

// The player's mute of the game, kept per user beside the boss key (`Muted`, "1" or "0"); setting it
// applies it to the open game window.
bool PlayerMuted();
void SetPlayerMuted(bool muted);
// Whether the game page's notifications show, kept the same way (`Notifications`, on unless "0");
// turned off, those held while the game is hidden go too.
bool PlayerNoticesOn();
void SetPlayerNoticesOn(bool on);
