#pragma once

#include "ChromiumPart.h"

class QNetworkCookie;

// The launcher page's cookies (Qt WebEngine's shared profile) in the game page's browser, so that the
// login carries over as it does between two pages of one engine: all of them before its first document,
// then each one the launcher's pages set or remove.
class TChromiumCookies : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumCookies(Send send, QObject *parent);

    void Attached() override;
    bool PageEvent(const QString &, const QJsonObject &) override { return false; }

private:
    void Set(const QList<QNetworkCookie> &cookies);
    void Remove(const QNetworkCookie &cookie);

    bool FAttached = false;
};
