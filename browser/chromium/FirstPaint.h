#pragma once

#include "Part.h"

class QTimer;
class TPageWindow;

// Tells when the page has first drawn a document of its own: the browser's first paint of it, which it
// reports once the frame is on the screen. A document that draws nothing but the blank background (so the
// browser reports no paint) counts as drawn a moment after its load; our blank start documents never do.
class TChromiumFirstPaint : public TChromiumPart
{
    Q_OBJECT
public:
    using MainFrame = std::function<QString()>;

    // Tells `window`, which it goes with.
    TChromiumFirstPaint(Send send, TPageWindow *window, MainFrame mainFrame);

    void Attached() override;
    bool PageEvent(const QString &method, const QJsonObject &params) override;

private:
    MainFrame FMainFrame;
    TPageWindow *FWindow;
    QTimer *FBlank;
    bool FOurs = true; // the committed document is one of our blank ones
};
