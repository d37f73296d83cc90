#pragma once

// Every page of the program is a page of the system's Chromium: without one its windows would stay blank.
// Call once the application object is made, before any window shows: false, after a box that names the
// package to install, when there is none.
bool BrowserAtHand();
