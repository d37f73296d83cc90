#pragma once

class QUrl;
class QWebEngineProfile;

// The one browser profile of the application, shared by the launcher page and the game page so that
// cookies and logins carry from one to the other. Persistent: its storage and cache live under the
// application's data and cache folders. Created on first use, owned by the application object.
QWebEngineProfile *SharedWebProfile();

// True for the addresses the engine shows by itself (http, https, about, data, blob). A page's navigation
// to anything else would be handed to the desktop, where a custom scheme can start a local program: pages
// refuse those navigations.
bool IsEngineAddress(const QUrl &url);
