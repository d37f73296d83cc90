#pragma once

#include "DevToolsPipe.h"
#include "Part.h"

class TPageHost;

// HTTP sign-ins (a site's or a proxy's) of every request of the page, its documents, pictures and
// scripts, in our sign-in dialog over the game window, never the browser's. The browser asks only about
// the requests the Fetch domain holds, so it holds them all; each goes on at once from the pipe's thread,
// a document waiting for our thread only where the host's navigation filter is to decide on it, so that
// the game page's first load does not wait for the window's first picture. A cross-site frame's requests
// are held in its own session and let go from our thread. Documents' responses are held too, for the scheme
// guard to answer their redirects.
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
    void FrameAttached(const Send &frame) override;
    bool FrameEvent(const QString &method, const QJsonObject &params, const Send &frame) override;

private:
    // Our dialog for the challenge, answered through `session`.
    void Ask(const QJsonObject &params, const Send &session);

    TPageHost *FHost;
};
