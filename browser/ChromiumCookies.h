#pragma once

#include "ChromiumPart.h"

// The login carries from the launcher's page into the game's on Chromium, which keeps a profile of its
// own: the cookies of our engine's shared profile are the browser's too, as they come and go.
class TChromiumCookies : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumCookies(Send send, QObject *parent);

    void Attached() override;
    bool PageEvent(const QString &, const QJsonObject &) override { return false; }

private:
    bool FAttached = false;
};
