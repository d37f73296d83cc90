#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>

class QWebEngineProfile;

// Every cookie of one of our engine's profiles, kept from the profile's start, for a browser of another
// engine to share: the store only tells of its cookies as they come and go.
class TProfileCookies : public QObject
{
    Q_OBJECT
public:
    // Owned by the profile; made before its first request, so that none is missed.
    explicit TProfileCookies(QWebEngineProfile *profile);
    static TProfileCookies *Of(const QWebEngineProfile *profile);

    const QList<QNetworkCookie> &Cookies() const { return FCookies; }

Q_SIGNALS:
    void Added(const QNetworkCookie &cookie);
    void Removed(const QNetworkCookie &cookie);

private:
    void Forget(const QNetworkCookie &cookie);

    QList<QNetworkCookie> FCookies;
};
