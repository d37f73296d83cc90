#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

// The game page's notifications for the player: a message of the tray icon, or on a desktop without a
// tray a line over the game window's title bar that goes after a while. While the game window is hidden
// (not minimised) they are held silently, the newest few shown together once it is back; none while the
// player has them off (PlayerNoticesOn).
class TGameNotices : public QObject
{
    Q_OBJECT
public:
    static constexpr int Kept = 3;
    static constexpr int LineMs = 8000;
    // The tray icon may come back with the window, and takes a moment to be in its tray again.
    static constexpr int ReturnMs = 500;

    // Says a title and text through the tray icon; false where there is none to say it.
    using Tray = std::function<bool(const QString &title, const QString &text)>;
    TGameNotices(QWidget *game, Tray tray);

    void Notify(const QString &title, const QString &body);
    // The player turned them off: those held go too.
    void Drop() { FHeld.clear(); }
    qsizetype HeldCount() const { return FHeld.size(); }
    QLabel *Line() const { return FLine; }
    // Where the line goes, in the game window: the title bar's free part, above the page.
    void PlaceLine(const QRect &area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TNotice
    {
        QString Title;
        QString Body;
    };
    void Show(const QList<TNotice> &notices);
    void Returned();

    QWidget *FGame;
    Tray FTray;
    QLabel *FLine;
    QString FLineText; // as it would read on a line wide enough
    QTimer FLineTimer;
    QList<TNotice> FHeld;
};
