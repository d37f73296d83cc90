#pragma once

// Every page of the program is a page of the system's Chromium: without one its windows would stay blank.
// Call once the application object is made, before any window shows: false, after a box that names the
// package to install, when there is none.
bool BrowserAtHand();

class QWidget;
// Where the browser's windows cannot be placed in ours (Qt on Wayland, no XWayland), says once, over
// `launcher`, that no page can be shown here and what would: the launcher stays, so that the player sees
// it and can close it.
void SayWhenNoPageCanShow(QWidget *launcher);
