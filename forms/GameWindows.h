#pragma once

class QString;

// Opens the game window on `address` and hides the launcher; a game already open takes the address.
void OpenGameWindow(const QString &address);
// Builds the next game window ahead, hidden, so that a start shows it sooner; OpenGameWindow takes it.
void PrepareGameWindow();
