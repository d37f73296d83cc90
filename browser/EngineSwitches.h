#pragma once

#include <QByteArrayList>

// Switches for the web engine (Chromium's own), handed to it as arguments of the program, so that programs
// started from here do not inherit them the way they would QTWEBENGINE_CHROMIUM_FLAGS.
//
// A page hidden for five minutes would have its timers woken once a minute only (the engine's "intensive
// wake-up throttling"): an online game's heartbeat then comes a minute late and the server drops the
// player whose window is hidden by the boss key. Hidden pages keep the ordinary throttling (timers at most
// once a second, no frames), which costs next to nothing.
QByteArrayList EngineSwitches();
