#pragma once

class QWidget;

// Gives the launcher's buttons the names a screen reader says: the words their pictures show.
void NameLauncherButtons(QWidget *launcher);
// Gives the settings window and its controls their names.
void NameSettingsWindow(QWidget *setup);
// Gives the game window's title bar buttons the names a screen reader says: the words their pictures show.
void NameTitlebarButtons(QWidget *titlebar);
