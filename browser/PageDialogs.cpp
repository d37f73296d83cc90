#include "PageDialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

namespace PageDialogs {

QString Caption(const QWidget *owner)
{
    return owner && !owner->windowTitle().isEmpty() ? owner->windowTitle() : QApplication::applicationName();
}

QString FromLine(const QUrl &origin)
{
    const QString host = origin.host(QUrl::FullyEncoded); // an IDN as its ASCII form, never a look-alike
    if (host.isEmpty())
        return QStringLiteral("此页中嵌入的网页显示");
    const bool web = origin.scheme() == QLatin1String("http") || origin.scheme() == QLatin1String("https");
    QString name = web ? host : origin.scheme() + QStringLiteral("://") + host;
    if (origin.port() != -1)
        name += QLatin1Char(':') + QString::number(origin.port());
    return name + QStringLiteral(" 显示");
}

static QString Shown(const QString &text, const QString &from)
{
    return from.isEmpty() ? text : from + QStringLiteral("\n\n") + text;
}

// The page's text is shown as it is, never as markup: a link in it would open through the desktop.
static QMessageBox *MessageBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                               QWidget *owner, const QString &from)
{
    auto *box = new QMessageBox(icon, from.isEmpty() ? Caption(owner) : from, QString(), buttons, owner);
    box->setTextFormat(Qt::PlainText);
    box->setText(Shown(text, from));
    box->setWindowModality(Qt::WindowModal);
    return box;
}

QMessageBox *Alert(const QString &text, QWidget *owner, const QString &from)
{
    QMessageBox *box = MessageBox(QMessageBox::Information, text, QMessageBox::Ok, owner, from);
    box->setObjectName(QStringLiteral("PageAlert"));
    return box;
}

QMessageBox *Confirm(const QString &text, QWidget *owner, const QString &from)
{
    QMessageBox *box = MessageBox(QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel, owner, from);
    box->setObjectName(QStringLiteral("PageConfirm"));
    return box;
}

bool Confirmed(const QMessageBox *box)
{
    return box && box->clickedButton() && box->clickedButton() == box->button(QMessageBox::Ok);
}

QInputDialog *Prompt(const QString &text, const QString &value, QWidget *owner, const QString &from)
{
    auto *dialog = new QInputDialog(owner);
    dialog->setObjectName(QStringLiteral("PagePrompt"));
    dialog->setWindowTitle(from.isEmpty() ? Caption(owner) : from);
    dialog->setLabelText(Shown(text, from));
    if (auto *label = dialog->findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog->setTextValue(value);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

QCheckBox *OfferStop(QDialog *dialog)
{
    auto *stop = new QCheckBox(QStringLiteral("禁止此页再显示对话框"));
    stop->setObjectName(QStringLiteral("PageDialogsStop"));
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        box->setCheckBox(stop);
        return stop;
    }
    // Above the input dialog's buttons, the last item of its column.
    auto *column = qobject_cast<QBoxLayout *>(dialog->layout());
    if (column)
        column->insertWidget(column->count() - 1, stop);
    else
        stop->setParent(dialog);
    return stop;
}

QString LeaveText()
{
    return QStringLiteral("要离开此页面吗？您所做的更改可能不会保存。");
}

} // namespace PageDialogs
