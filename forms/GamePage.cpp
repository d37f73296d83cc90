// The game window's page hook-up: progress line, downloads, full screen, notifications, page script.
#include "GameForm.h"
#include "GameNotices.h"
#include "LaunchProfile.h"
#include "Mywinex.h"
#include "PageHost.h"
#include "ProgressLine.h"
#include "TrayMenu.h"
#include "startForm.h"

#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

void TgameWin::CreatePage()
{
    GameWebFrame = new QWidget(this);
    GameWebFrame->setObjectName(QStringLiteral("GameWebFrame"));
    GameWebFrame->setGeometry(48, 200, 771, 347);

    GameWeb = TPageHost::Create(TPageHost::Role::Game, GameWebFrame);
    GameWeb->setObjectName(QStringLiteral("GameWeb"));
    GameWeb->setGeometry(40, 32, 300, 150);

    connect(GameWeb, &TPageHost::LoadFinished, this, &TgameWin::GameWebDocumentComplete);
    connect(GameWeb, &TPageHost::NewWindowRequested, this, &TgameWin::GameWebNewWindow3);
    connect(GameWeb, &TPageHost::FullScreenRequested, this, &TgameWin::GameWebFullScreen);
    // The page's window.close() asks the same question as the close button.
    connect(GameWeb, &TPageHost::CloseRequested, this, &QWidget::close, Qt::QueuedConnection);

    // The title bar's bottom edge shows the page loading and the downloads.
    FProgress = new TProgressLine(this);
    FProgress->setObjectName(QStringLiteral("ProgressLine"));
    connect(GameWeb, &TPageHost::LoadStarted, this, [this] {
        FLoadPercent = 0;
        ShowProgress();
    });
    connect(GameWeb, &TPageHost::LoadProgress, this, [this](int percent) {
        if (FLoadPercent == -2)
            return;
        FLoadPercent = percent;
        ShowProgress();
    });
    connect(GameWeb, &TPageHost::LoadFinished, this, [this] {
        FLoadPercent = -2;
        ShowProgress();
    });
    connect(GameWeb, &TPageHost::DownloadProgress, this, [this](const QString &, int percent) {
        FDownloadPercent = percent;
        ShowProgress();
    });
    connect(GameWeb, &TPageHost::DownloadFinished, this, [this] {
        FDownloadPercent = -2;
        ShowProgress();
    });

    // Only the game's own site may tell the player anything.
    GameWeb->SetNotificationSite(QUrl(LaunchProfile().WebsiteUrl));
    FNotices = new TGameNotices(this, [this](const QString &title, const QString &text) {
        return startWin && startWin->ShowGameNotice(title, text, windowIcon());
    });
    connect(GameWeb, &TPageHost::Notified, FNotices, &TGameNotices::Notify);
    GameWeb->setFocus();
}

void TgameWin::ShowProgress()
{
    const int percent = FLoadPercent != -2 ? FLoadPercent : FDownloadPercent;
    if (percent == -2)
        FProgress->done();
    else
        FProgress->setPercent(percent);
}

void TgameWin::CreateKeys()
{
    auto *fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(fullScreen, &QShortcut::activated, this, &TgameWin::ToggleFullScreen);
    auto *screenshot = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(screenshot, &QShortcut::activated, this, &TgameWin::TakeScreenshot);
    // Esc belongs to the page except in full screen.
    FLeaveFullScreen = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    FLeaveFullScreen->setEnabled(false);
    connect(FLeaveFullScreen, &QShortcut::activated, this, &TgameWin::ToggleFullScreen);
    FFullScreenWait.setSingleShot(true);
    FFullScreenWait.setInterval(3000);
    connect(&FFullScreenWait, &QTimer::timeout, this, [this] { AnswerFullScreenRequest(false); });
}

void TgameWin::ToggleFullScreen()
{
    if (!FFullScreen.isActive()) {
        FFullScreen.enter(this);
    } else if (FPageFullScreen) {
        // The page leaves its element's full screen and then asks us to leave (GameWebFullScreen).
        GameWeb->ExitFullScreen();
        return;
    } else {
        FFullScreen.leave(this);
    }
    FLeaveFullScreen->setEnabled(FFullScreen.isActive());
    UpdateMaxRestore();
    ArrangeControls();
}

// The page learns of its full screen (its fullscreenchange event) when the request is accepted: accepted
// once the window has the geometry it goes to, the page's handler reads its new size, not the old one.
void TgameWin::GameWebFullScreen(bool on)
{
    FPageFullScreen = on;
    if (on)
        FFullScreen.enter(this);
    else
        FFullScreen.leave(this);
    FLeaveFullScreen->setEnabled(FFullScreen.isActive());
    UpdateMaxRestore();
    ArrangeControls();
    FFullScreenRequested = true;
    // A window manager that never gives the exact geometry does not keep the page waiting.
    FFullScreenWait.start();
    AnswerFullScreenRequest(true);
}

void TgameWin::AnswerFullScreenRequest(bool arrivedOnly)
{
    if (!FFullScreenRequested || (arrivedOnly && !FFullScreen.hasArrived(this)))
        return;
    FFullScreenWait.stop();
    FFullScreenRequested = false;
    GameWeb->AcceptFullScreen();
}

// Hidden by the boss key, the Hide button or the tray icon, the game is silent; a minimised one plays on.
void TgameWin::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        ApplyMute();
}

void TgameWin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ApplyMute();
}

void TgameWin::GameWebDocumentComplete()
{
    if (FForgetWarmUp && GameWeb->Address().scheme() != QLatin1String("about")) {
        FForgetWarmUp = false;
        GameWeb->ClearHistory();
    }
    InjectPageScript();
}

void TgameWin::InjectPageScript()
{
    GameWeb->RunPageScript();
}

// A page never opens a window of ours. Its address goes to the default browser, and only a web address:
// file:, javascript:, data: or a custom scheme could start a local program there.
void TgameWin::GameWebNewWindow3(const QUrl &requested)
{
    const QString address = requested.toString(QUrl::FullyEncoded);
    if (IsWebAddress(address))
        ShellOpen(address);
}

// Closing
