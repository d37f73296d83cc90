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
    // Starts following the launcher's cookies, before its page sets any: the store tells of a cookie once,
    // as it comes, and its list of those it has may not yet hold one just set.
    static void FollowLauncher();

    void Attached() override;
    bool PageEvent(const QString &, const QJsonObject &) override { return false; }

private:
    void Set(const QList<QNetworkCookie> &cookies);
    void Remove(const QNetworkCookie &cookie);

    bool FAttached = false;
};
