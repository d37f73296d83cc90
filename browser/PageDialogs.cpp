#include "PageDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace PageDialogs {

QString Caption(const QWidget *owner)
{
    return owner && !owner->windowTitle().isEmpty() ? owner->windowTitle() : QApplication::applicationName();
}

// The page's text is shown as it is, never as markup: a link in it would open through the desktop.
static QMessageBox *MessageBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                               QWidget *owner)
{
    auto *box = new QMessageBox(icon, Caption(owner), QString(), buttons, owner);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

QMessageBox *Alert(const QString &text, QWidget *owner)
{
    QMessageBox *box = MessageBox(QMessageBox::Information, text, QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("PageAlert"));
    return box;
}

QMessageBox *Confirm(const QString &text, QWidget *owner)
{
    QMessageBox *box = MessageBox(QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
    box->setObjectName(QStringLiteral("PageConfirm"));
    return box;
}

bool Confirmed(const QMessageBox *box)
{
    return box && box->clickedButton() && box->clickedButton() == box->button(QMessageBox::Ok);
}

QInputDialog *Prompt(const QString &text, const QString &value, QWidget *owner)
{
    auto *dialog = new QInputDialog(owner);
    dialog->setObjectName(QStringLiteral("PagePrompt"));
    dialog->setWindowTitle(Caption(owner));
    dialog->setLabelText(text);
    if (auto *label = dialog->findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog->setTextValue(value);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

QString LeaveText()
{
    return QStringLiteral("要离开此页面吗？您所做的更改可能不会保存。");
}

} // namespace PageDialogs
