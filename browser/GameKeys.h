#pragma once

#include <functional>

class QWidget;

// The keys players expect of a browser on the game page, whatever engine draws it: F5 and Ctrl+R reload,
// Ctrl+F5 past the cache; Ctrl with plus (or =), minus and 0 zoom in, out and back to 100 %. Shortcuts of
// `owner`'s window.
struct TGameKeyActions
{
    std::function<void(bool bypassCache)> reload;
    std::function<void(int percent)> setZoom;
    std::function<int()> zoom;
};
void AddGameKeys(QWidget *owner, TGameKeyActions actions);
