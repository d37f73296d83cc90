#pragma once

#include <QString>

class QWebEnginePage;

// The engine stops every load of a page the moment it calls window.close(), before the window can ask
// whether to close: a game kept after that question would have lost its music and its requests. The page's
// window.close() is replaced, before the page's own scripts run, by one that only tells us, with a console
// message of the word returned here.
QString InstallCloseRequest(QWebEnginePage *page);
