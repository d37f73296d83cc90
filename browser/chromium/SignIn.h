#pragma once

#include "DevToolsPipe.h"
#include "Part.h"

class TPageHost;

// HTTP sign-ins (a site's or a proxy's) of the page's documents in our sign-in dialog over the game
// window, never the browser's. The browser asks only about the requests the host's Fetch domain holds,
// the documents: no other request waits for us. A held document waits for our thread only where the
// host's navigation filter is to decide on it; the others go on at once from the pipe's thread, so that
// the game page's first load does not wait for the window's first picture.
class TChromiumSignIn : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumSignIn(Send send, TPageHost *host);

    // What answers the held documents on the pipe's thread, for the page's session.
    TDevToolsPipe::Answer Answer() const;

    // The host's Fetch domain again, holding its documents (for its navigation filter) with their
    // sign-ins, and the page's dialogs (TChromiumDialogs).
    void Attached() override;

    bool PageEvent(const QString &method, const QJsonObject &params) override;

private:
    TPageHost *FHost;
};
