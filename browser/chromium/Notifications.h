#pragma once

#include "Part.h"

#include <QHash>

class TPageHost;

// The page's notifications (the web Notification API, and a service worker registration's
// showNotification) as the host's Notified, never the browser's own, whose permission stays refused to
// every page (RefusePagePermissions). The page's functions are replaced in its own world: permission is
// "granted" to the host's notification site and "denied" to any other, a frame of another site's included,
// without a question; only a document the browser names of that site is heard.
class TChromiumNotifications : public TChromiumPart
{
    Q_OBJECT
public:
    TChromiumNotifications(Send send, TPageHost *host);

    void Attached() override;
    bool PageEvent(const QString &method, const QJsonObject &params) override;
    void FrameAttached(const Send &frame) override;

private:
    void AddScript();

    TPageHost *FHost;
    bool FAttached = false;
    QString FScript; // the identifier of the page's script for new documents
    QHash<int, QString> FOrigins; // of the page's own world's contexts, as the browser tells them
};
