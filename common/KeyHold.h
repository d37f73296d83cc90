#pragma once

#include <QtGlobal>

// Keys that one of our windows takes while another program's window inside it has the keyboard: that
// program never sees them, our window gets them as its own.
namespace KeyHold {

// Escape, with any modifiers, for `window` (the platform's id of one of our top-level windows) or no longer.
void HoldEscape(quintptr window, bool held);

} // namespace KeyHold
