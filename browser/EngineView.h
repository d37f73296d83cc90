#pragma once

class QWebEngineView;
class TPageHost;

// The engine's view inside a host, for tests, which reach into the engine; null for another engine's host.
QWebEngineView *EngineViewOf(const TPageHost *host);
