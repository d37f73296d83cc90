/*
 * Builds a small form that the caller runs as a dialog, reading the two fields once it was
 * accepted. The fields hold the only copy of what was typed, so they must be read before the
 * dialog is deleted.
 */
#include "SignInDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSignInDialog::TSignInDialog(const QString &realm, const QString &host, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SignInDialog"));
    // Both come from the server: shown as plain text, never as markup.
    auto *intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("SignInHost"));
    intro->setTextFormat(Qt::PlainText);
    intro->setText(QStringLiteral("%1 要求登录").arg(host));
    auto *realmLine = new QLabel(this);
    realmLine->setObjectName(QStringLiteral("SignInRealm"));
    realmLine->setTextFormat(Qt::PlainText);
    realmLine->setText(realm);
    // A server may send an empty realm; the line is then hidden, leaving no blank row.
    realmLine->setVisible(!realm.isEmpty());

    FUser = new QLineEdit(this);
    FUser->setObjectName(QStringLiteral("SignInUser"));
    FPassword = new QLineEdit(this);
    FPassword->setObjectName(QStringLiteral("SignInPassword"));
    FPassword->setEchoMode(QLineEdit::Password);

    // Made without a parent: addLayout below hands it to the dialog's layout, while the fields
    // already belong to the dialog.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), FUser);
    form->addRow(QStringLiteral("密码："), FPassword);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // These slots end exec() with Accepted or Rejected, which tells the caller whether to use the
    // fields.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(realmLine);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The dialog is not shown yet; Qt gives the field the focus once the window is active.
    FUser->setFocus();
}

QString TSignInDialog::user() const
{
    return FUser->text();
}

QString TSignInDialog::password() const
{
    return FPassword->text();
}
