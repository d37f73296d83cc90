#pragma once

#include <QString>

class QDialog;
class QInputDialog;
class QMessageBox;
class QWidget;

// The page's own dialogs, whatever engine runs the page: window-modal over `owner`, with its caption, the
// page's text shown as plain text. The caller runs them and deletes them.
namespace PageDialogs {

// The window's caption, never the engine's default title or the page's address.
QString Caption(const QWidget *owner);
QMessageBox *Alert(const QString &text, QWidget *owner);
QMessageBox *Confirm(const QString &text, QWidget *owner);
// A confirmation ends with the button's code, not Accepted: true for OK.
bool Confirmed(const QMessageBox *box);
QInputDialog *Prompt(const QString &text, const QString &value, QWidget *owner);
// The question of a page that asks before it is left (beforeunload).
QString LeaveText();

} // namespace PageDialogs
