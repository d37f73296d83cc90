#pragma once

#include <QString>

// The game page's script hides the scroll bars of html and body; it is written for the old engine's style
// sheet calls. Both it and the small shim that gives it those calls run in a script world of their own:
// they share the page's DOM, but the page's own scripts never see the shim (pages test for
// document.createStyleSheet to detect the old engine).
QString PageScriptSource();
QString StyleSheetShimSource();
