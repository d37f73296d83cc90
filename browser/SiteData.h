#pragma once

#include <functional>

class QWebEnginePage;

// What of the engine's stored data a repair clears. KeepLogin: the service workers and cache storage of the
// page's site; the cookies and the site's local storage (the login) stay. Everything: the profile's HTTP
// cache, all its cookies and visited links and all the site's storage too (a log-out). The reload that
// follows either bypasses the HTTP cache.
enum class SiteClear { KeepLogin, Everything };

// Clears it, then calls `done` (not when the page goes first). The site's storage is reached by a script in
// the page's own origin; a page that does not answer within a few seconds does not hold the repair up.
void ClearSiteData(QWebEnginePage *page, SiteClear what, std::function<void()> done);
