#pragma once

#include <QString>
#include <QUrl>

// The address our page's button goes to; the host refuses it and tries again instead.
const QUrl &OfflineRetryAddress();

// Our page for an address that cannot be reached for now, whatever engine shows it: it counts down
// `delaySeconds` and has a button that goes to OfflineRetryAddress().
QString OfflinePageHtml(int delaySeconds);

// The engine's network errors that pass by themselves: the server or the network is not there now. A
// permanent failure (a TLS handshake refused, a proxy that will not tunnel, an invalid address) keeps the
// engine's own page, which says what went wrong; retrying would never end. By the error's number, or by
// its name as the DevTools protocol gives it ("net::ERR_CONNECTION_REFUSED").
bool IsTransientNetError(int errorCode);
bool IsTransientNetError(const QString &errorName);
