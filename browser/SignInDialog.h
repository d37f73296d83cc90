#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the user name and password a page or a proxy wants, saying for which realm and host.
class TSignInDialog : public QDialog
{
    Q_OBJECT
public:
    TSignInDialog(const QString &realm, const QString &host, QWidget *parent = nullptr);

    QString user() const;
    QString password() const;

private:
    QLineEdit *FUser = nullptr;
    QLineEdit *FPassword = nullptr;
};
