#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class TMinimisedWatch;

// Tells the program whose window sits inside `host` each time the host can no longer be seen (the game
// window hidden by the boss key, its Hide button or the tray, or minimised by the window manager) and each
// time it can again, as a window manager tells of a minimised window: a browser then draws nothing, and
// keeps its timers and connections. A covered window is still shown.
class TEmbeddedShown : public QObject
{
public:
    explicit TEmbeddedShown(QWidget *host);

    // The window placed in the host, told at once where it stands once the host has been shown.
    void SetWindow(quintptr window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Seen() const;
    void Tell(bool hidden);

    QWidget *FHost;
    quintptr FWindow = 0;
    bool FHidden = false;
    bool FWasShown = false;
    QPointer<TMinimisedWatch> FMinimised; // the host's window's, from its first show
};
