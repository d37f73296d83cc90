#pragma once

#include "FullScreen.h"
#include "GameWindows.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class ExImage;
class GlobalHotKey;
class ExImageButton;
class TGameNotices;
class QShortcut;
class TFramelessFrame;
class TPageHost;
class TProgressLine;

// Where ArrangeControls puts the title bar pieces, the page frame and the page (inside the frame).
struct GameLayout
{
    QRect TitlebarLeft;
    QRect TitlebarMid;
    QRect TitlebarRight;
    QRect GameWebFrame;
    QRect GameWeb;
};

// The game window: frameless and resizable, with a skinned title bar of its own (window buttons, portal
// links, refresh) over the game page. It opens in front and maximised to the work area, and frees itself
// when it closes.
class TgameWin : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinWidth = 970;
    static constexpr int MinHeight = 700;

    explicit TgameWin(QWidget *parent = nullptr);
    // A window built ahead of the start, hidden: its controls and a page whose renderer runs. Open() shows
    // it and takes its creation steps, as the other constructor does at once.
    enum class Prepared { Ahead };
    explicit TgameWin(Prepared, QWidget *parent = nullptr);
    void Open();
    bool IsOpen() const { return FOpen; }
    // True once a window built ahead has its page's renderer running on a blank page.
    bool IsWarm() const { return FWarm; }
    ~TgameWin() override;

    void Navigate(const QString &address);
    // True when the page shows `address` or is loading it.
    bool Shows(const QString &address) const;
    // Shows the window (also when hidden or minimised) in front.
    void BringToFront();
    // True from the accepted close until the window is gone.
    bool IsClosing() const { return FClosing; }

    // The boss key: registered system-wide on this window, only the last one registered is active.
    bool RegisterBossKey(const QString &shortCutText);
    void UnregisterBossKey();
    // What the boss key can do on this desktop, where it cannot come whichever application has the focus
    // (an X grab under Wayland); empty where it can, or where there are no hot keys at all.
    QString BossKeyReach();
    quint32 HotKeyAtom() const { return FHotKeyAtom; }
    TPageHost *GamePage() const { return GameWeb; }
    // The page's notifications as the player sees them.
    TGameNotices *Notices() const { return FNotices; }
    bool IsFullScreen() const { return FFullScreen.isActive(); }
    // The page as shown, saved as a picture in the screenshots folder; the tray says where, or why not.
    void TakeScreenshot();
    // The page loaded again after clearing its stale caches; `everything` asks first and logs out.
    void RepairPage(bool everything);
    // Silent while hidden (not minimised) or muted by the player.
    void ApplyMute();
    void ToggleFullScreen();
    int BorderInset() const { return FBorderInset; }
    int ResizeZone() const { return FResizeZone; }

    // The placement of ArrangeControls for a window of `size` with the border inset `inset`, the left and
    // right title bar pieces of their designed sizes and the middle piece `midHeight` high.
    static GameLayout ComputeLayout(QSize size, int inset, QSize leftSize, int midHeight, QSize rightSize);

Q_SIGNALS:
    // The desktop refused, after the fact, a boss key that RegisterBossKey accepted (see GlobalHotKey).
    void BossKeyRefused();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Build();
    void CreateControls();
    void CreateTitlebarButtons();
    void ConnectTitlebarImage(ExImage *image);
    void CreatePage();

    void FormCreate();
    void FormResize();
    void UpdateMaxRestore();
    void ArrangeControls();
    void FormMouseMove(QPoint pos);
    void UpdateZoneCursor();
    void FormMouseLeave();
    void FormMouseDown(Qt::MouseButton button, QPointF globalPos);
    bool FormCloseQuery();
    void FormClose();

    void ButtonMinClick();
    void ButtonMaxClick();
    void ButtonRestoreClick();
    void ButtonHideClick();
    void ButtonCloseClick();
    void ButtonRefrushClick();
    void ButtonSiteClick();
    void ButtonPayClick();
    void ButtonBBsClick();
    void ButtonBossClick();
    void btn1Click();
    void btn2Click();
    void btn3Click();

    GlobalHotKey *HotKey(); // made on first use
    void BossKeyPressed();
    void BossKeyLost();
    // A tray icon that can bring a hidden game window back.
    static bool TrayAtHand();
    void CreateKeys();
    void GameWebFullScreen(bool on);
    void AnswerFullScreenRequest(bool arrivedOnly);
    void ShowProgress();
    void GameWebDocumentComplete();
    void GameWebNewWindow3(const QUrl &requested);
    void InjectPageScript();

    int FBorderInset = 2;
    int FResizeZone = 0;
    // The boss key's identifier from GlobalHotKey, not always an atom: the X atom "ZorvekHotKey", or on
    // the desktop portal a hash of its session; 0 while no boss key is registered.
    quint32 FHotKeyAtom = 0;
    GlobalHotKey *FHotKey = nullptr;
    bool FFloatingPointHeld = false;
    bool FAskingToClose = false;
    bool FClosing = false;
    bool FOpen = false;
    bool FWarm = false;
    bool FForgetWarmUp = false; // the blank warm-up page leaves the history with the first real one
    TFramelessFrame *FFrame = nullptr;

    ExImage *TitlebarLeft = nullptr;
    ExImage *TitlebarMid = nullptr;
    ExImage *AppLogo = nullptr;
    ExImage *img1 = nullptr;
    QWidget *TitlebarRight = nullptr;
    ExImage *Titlebar_RImage = nullptr;
    ExImageButton *ButtonMin = nullptr;
    ExImageButton *ButtonMax = nullptr;
    ExImageButton *ButtonClose = nullptr;
    ExImageButton *ButtonRestore = nullptr;
    ExImageButton *ButtonHide = nullptr;
    ExImageButton *ButtonBBs = nullptr;
    ExImageButton *ButtonBoss = nullptr;
    ExImageButton *ButtonSite = nullptr;
    ExImageButton *ButtonPay = nullptr;
    ExImageButton *btn3 = nullptr;
    ExImageButton *btn2 = nullptr;
    ExImageButton *btn1 = nullptr;
    ExImageButton *ButtonRefrush = nullptr;
    QWidget *GameWebFrame = nullptr;
    TPageHost *GameWeb = nullptr;
    TProgressLine *FProgress = nullptr;
    TGameNotices *FNotices = nullptr;
    QShortcut *FLeaveFullScreen = nullptr;
    TFullScreen FFullScreen;
    bool FPageFullScreen = false; // an element of the page has the screen
    // The page's full-screen request, answered once the window has its new geometry.
    bool FFullScreenRequested = false;
    QTimer FFullScreenWait;
    int FLoadPercent = -2; // -2 while no load runs
    int FDownloadPercent = -2; // -2 while no download runs
};

extern QPointer<TgameWin> gameWin;

// Hides a visible window (and with `withTrayIcon` the launcher's tray icon), or shows and raises a hidden
// one (and the tray icon).
void ToggleWithTrayIcon(QWidget *window, bool withTrayIcon);
// Shows or hides the launcher's tray icon; the one place that does.
void SetTrayIconShown(bool shown);
