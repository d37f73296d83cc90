#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Whether one of our top-level windows shows, for what a page would put on the desktop over it. Hidden (the
// boss key, its Hide button, the tray) nothing of the window may show: the page's questions wait for it to
// come back, as in a background tab, and our dialogs open over it go with it and come back with it. A
// minimised window still shows: its taskbar entry is there, and its dialogs stand for it.
class TShownGate : public QObject
{
    Q_OBJECT
public:
    // The gate of `widget`'s top-level window, made with its page and going with the window.
    static TShownGate *Of(QWidget *widget);

    // Open also while another page window of ours shows: the launcher's, hidden behind a running game,
    // whose page may share its process with the game's (a question held there would hold the game too).
    void OpenWithTheProgram();

    bool IsOpen() const { return FOpen && !FReleasing; }
    // `what` runs now while the window shows, or else once it is shown again; never once `context` is gone.
    void WhenShown(QObject *context, std::function<void()> what);
    // What waits for the window.
    int Waiting() const;

Q_SIGNALS:
    // Hidden, or shown again (once what stood over it is back).
    void Changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TShownGate(QWidget *window);
    ~TShownGate() override;
    bool Shows() const;
    void Update();
    void Release();

    struct TWaiting
    {
        QPointer<QObject> Context;
        std::function<void()> What;
    };
    QWidget *FWindow;
    bool FWithTheProgram = false;
    bool FOpen;
    bool FReleasing = false;
    QList<TWaiting> FWaiting;
    QList<QPointer<QWidget>> FTakenAway; // our dialogs that were open over it
};
