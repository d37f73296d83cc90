#pragma once

#include <QString>

class QUrl;
class QCheckBox;
class QDialog;
class QInputDialog;
class QMessageBox;
class QWidget;

// The page's own dialogs, whatever engine runs the page: window-modal over `owner`, with its caption, the
// page's text shown as plain text. The caller runs them and deletes them.
namespace PageDialogs {

// The window's caption, never the engine's default title or the page's address.
QString Caption(const QWidget *owner);
// Who asks, for a frame of another site than the page's: "localhost:9750 显示". `origin` is the frame's
// security origin; an opaque one (a sandboxed or data: frame) is named as an embedded page.
QString FromLine(const QUrl &origin);
// `from`, when not empty, is the first line of the box and its caption instead of the window's: another
// site's text never shows under the game's name.
QMessageBox *Alert(const QString &text, QWidget *owner, const QString &from = {});
QMessageBox *Confirm(const QString &text, QWidget *owner, const QString &from = {});
// A confirmation ends with the button's code, not Accepted: true for OK.
bool Confirmed(const QMessageBox *box);
QInputDialog *Prompt(const QString &text, const QString &value, QWidget *owner, const QString &from = {});
// The offer to stop the page's further dialogs, a check box added to one of the three above.
QCheckBox *OfferStop(QDialog *dialog);
// The question of a page that asks before it is left (beforeunload).
QString LeaveText();

} // namespace PageDialogs
