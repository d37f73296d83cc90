#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Where a page's download goes: the desktop's save dialog asks, with the Downloads folder and the server's
// file name, cleaned.
namespace SaveAs {

// A name that is safe as one file name in a folder: no path separators, no control characters, no leading
// dots, at most 255 bytes in UTF-8 with its extension kept; "download" when nothing is left.
QString CleanFileName(const QString &suggested);
// The question where to save `proposed` (a full path), over `owner` only, not opened yet.
QFileDialog *Dialog(QWidget *owner, const QString &proposed);
// Puts the finished file `from` at `target`, replacing a file there only once the new one is complete
// beside it: on any failure the old file is as it was and no part of the new one is left; `why` then
// says what went wrong.
bool Place(const QString &from, const QString &target, QString *why);
// Tells the player over `owner` that `target` could not be saved, and why; opened, not run.
void TellNotSaved(QWidget *owner, const QString &target, const QString &why);

} // namespace SaveAs
