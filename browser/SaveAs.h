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

} // namespace SaveAs
