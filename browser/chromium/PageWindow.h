#pragma once

#include <QByteArray>
#include <QObject>

class QTimer;
class QWidget;
class TEmbeddedShown;
class TForeignWindowChanges;

// The browser's window of a page, inside the host widget: held there at the host's size, told when the host cannot be
// seen, and given the keyboard when the host has it and no dialog of ours is up.
class TPageWindow : public QObject
{
    Q_OBJECT
public:
    explicit TPageWindow(QWidget *host);

    // The browser is making the window: said if it does not come.
    void Expect();
    // The browser's window, taken before the window manager ever saw it.
    void Take(quintptr window);
    quintptr Window() const { return FWindow; }
    // The window went with its browser: the next one is kept aside until its page has drawn.
    void Lost();
    // The page has drawn a document: its window comes into the host, over what the host showed until then.
    void Drawn();
    // The host has a new size, or a new device pixel ratio.
    void Fit();
    // The host has the keyboard: the page gets it, unless a dialog of ours is up.
    void HostFocused();

Q_SIGNALS:
    void Placed();
    // In the host and drawn.
    void Shown();

private:
    void Hold();
    bool PutBack();
    QSize Size() const;
    QPoint Place() const;
    void KeyboardAfterPlacing();

    QWidget *FHost;
    QTimer *FHolding;
    TEmbeddedShown *FShown; // the browser told when our window is hidden or minimised
    quintptr FWindow = 0;
    TForeignWindowChanges *FChanges = nullptr; // put back whenever its program moves it
    int FChecks = 0;
    bool FDrawn = false;
};
