#include "ErrorBox.h"

#include "Exceptions.h"

#include <QApplication>
#include <QMessageBox>

QString ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowException(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), ErrorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void ShowCurrentException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        ShowException(e.message());
    } catch (const std::exception &e) {
        // Not one of ours: shown like the framework shows a foreign exception, with an empty text.
        qWarning("Unhandled exception: %s", e.what());
        ShowException(QString());
    } catch (...) {
        ShowException(QString());
    }
}
