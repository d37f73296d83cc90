#pragma once

#include <QString>

// Our page for an address that cannot be reached for now, whatever engine shows it: it counts down
// `delaySeconds` and has a button that goes to `retryAddress`.
QString OfflinePageHtml(int delaySeconds, const QString &retryAddress);

// The engine's network errors that pass by themselves: the server or the network is not there now. A
// permanent failure (a TLS handshake refused, a proxy that will not tunnel, an invalid address) keeps the
// engine's own page, which says what went wrong; retrying would never end. By the error's number, or by
// its name as the DevTools protocol gives it ("net::ERR_CONNECTION_REFUSED").
bool IsTransientNetError(int errorCode);
bool IsTransientNetError(const QString &errorName);
