#pragma once

#include "ChromiumPart.h"

class QWidget;

// HTTP sign-ins (a site's or a proxy's) of the page's documents in our sign-in dialog over the game
// window, never the browser's. The browser asks only about the requests the host's Fetch domain holds,
// the documents: no other request waits for us. A held document waits for our thread, which costs the game
// page's first load the time the window takes to paint first.
class TChromiumSignIn : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumSignIn(Send send, QWidget *host);

    // The host's Fetch domain again, holding its documents (for its navigation filter) with their
    // sign-ins, and the page's dialogs (TChromiumDialogs).
    void Attached() override;

    bool PageEvent(const QString &method, const QJsonObject &params) override;

private:
    QWidget *FHost;
};
