#pragma once

class QString;
class QWidget;

// Says how a repair of the game page went: through the tray icon, or where there is no tray to say it, in
// a line across the top of the page area `pageArea` for a few seconds (a click takes it away sooner).
void TellRepairOutcome(QWidget *pageArea, const QString &text, bool ok);
