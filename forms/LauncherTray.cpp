// The launcher's tray icon: its messages, its click and menu, and a tray that goes away.
#include "GameForm.h"
#include "Mywinex.h"
#include "TrayMenu.h"
#include "TrayWatch.h"
#include "startForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTimer>

void TstartWin::CreateTrayMenu()
{
    FTrayMenu = new TTrayMenu(this);
    TrayIcon1->setContextMenu(FTrayMenu);
    connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] {
        if (!FMessageBringsGame)
            ShellOpen(FMessageOpens);
        else if (gameWin && !gameWin->IsClosing())
            gameWin->BringToFront();
    });
}

void TstartWin::DownloadFinished(const QString &path, bool ok)
{
    const QString name = QFileInfo(path).fileName();
    ShowTrayMessage(ok ? QStringLiteral("已下载：%1").arg(name) : QStringLiteral("下载未完成：%1").arg(name), ok);
}

bool TstartWin::ShowTrayMessage(const QString &text, bool ok, const QString &openOnClick)
{
    if (!TrayAvailable() || !TrayIcon1->isVisible())
        return false;
    FMessageOpens = openOnClick;
    FMessageBringsGame = false;
    TrayIcon1->showMessage(QApplication::applicationName(), text,
                           ok ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning);
    return true;
}

bool TstartWin::ShowGameNotice(const QString &title, const QString &text, const QIcon &icon)
{
    if (!TrayAvailable() || !TrayIcon1->isVisible())
        return false;
    FMessageOpens.clear();
    FMessageBringsGame = true;
    TrayIcon1->showMessage(title, text, icon);
    return true;
}

bool TstartWin::TrayAvailable() const
{
    return FTrayWatch && FTrayWatch->trayExists();
}

// A game window hidden to the tray (its Hide button, a tray click) has no way back once the tray is gone:
// it comes back minimised, with its taskbar entry. One the boss key hid (the tray icon hidden with it)
// stays hidden; the boss key brings it back.
void TstartWin::TrayAvailabilityChanged(bool available)
{
    if (!available && gameWin && !gameWin->isVisible() && TrayIcon1->isVisible()) {
        // Window managers map a withdrawn window as normal whatever state it asks for: shown first, then
        // minimised.
        gameWin->show();
        QTimer::singleShot(0, gameWin, [game = QPointer<TgameWin>(gameWin)] {
            if (game)
                game->showMinimized();
        });
    }
}

void TstartWin::TrayIcon1Click()
{
    if (!gameWin)
        return;
    if (gameWin->isVisible())
        gameWin->hide();
    else
        gameWin->BringToFront();
}
