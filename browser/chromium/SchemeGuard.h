#pragma once

#include "DevToolsPipe.h"
#include "Part.h"

// The page's navigations to addresses the browser would hand to the desktop (a custom scheme, whose
// program the browser offers to start), refused before the browser sees them, as our own engine refuses
// them: no question of the browser's over the game, nothing started. In every frame, a cross-site one's
// too. The page's own are refused in the page; a server's redirect to one is heard of only by the Fetch
// domain holding the document's response, which the sign-in part holds with the rest.
class TChromiumSchemeGuard : public TChromiumPart
{
    Q_OBJECT
public:
    using TChromiumPart::TChromiumPart;

    // The Fetch domain's pattern that holds every document's response, its redirects included.
    static QJsonObject DocumentResponses();
    // The answer to a request the Fetch domain holds at its response stage, on any thread: a redirect to
    // another scheme fails as an aborted navigation, the rest goes on. None (an empty method) for a
    // request held before it went out.
    static TDevToolsPipe::Command HeldResponse(const QJsonObject &params);

    void Attached() override;
    void FrameAttached(const Send &frame) override;
    bool PageEvent(const QString &, const QJsonObject &) override { return false; }
};
