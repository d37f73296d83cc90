#pragma once

// Switches for the web engine (Chromium's own). The engine reads them from QTWEBENGINE_CHROMIUM_FLAGS
// only (this Qt WebEngine passes none of the program's arguments on), once, when its first profile is
// made: they are added to a user's own flags there for that moment, and the variable is put back as it
// was once the engine runs, so that programs started from here do not inherit them.
//
// A page hidden for five minutes would have its timers woken once a minute only (the engine's "intensive
// wake-up throttling"): an online game's heartbeat then comes a minute late and the server drops the
// player whose window is hidden by the boss key. Hidden pages keep the ordinary throttling (timers at most
// once a second, no frames), which costs next to nothing.

// Call before the first web engine profile is made.
void ChooseEngineSwitches();
// Call once the first profile is made.
void EngineSwitchesApplied();
