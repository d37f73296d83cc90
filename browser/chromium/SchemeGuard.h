#pragma once

#include "Part.h"

// The page's navigations to addresses the browser would hand to the desktop (a custom scheme, whose
// program the browser offers to start), refused in the page before the browser sees them, as our own
// engine refuses them: no question of the browser's over the game, nothing started. In every frame, a
// cross-site one's too. A server's redirect to one never reaches the Fetch domain nor the navigate event,
// and still gets the browser's question.
class TChromiumSchemeGuard : public TChromiumPart
{
    Q_OBJECT
public:
    using TChromiumPart::TChromiumPart;

    void Attached() override;
    void FrameAttached(const Send &frame) override;
    bool PageEvent(const QString &, const QJsonObject &) override { return false; }
};
