#pragma once

#include <QString>
#include <exception>

// Base of the exceptions that the application shows in its error box.
class Exception : public std::exception
{
public:
    explicit Exception(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Raised by the per-user settings store when a value cannot be read or written.
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};
