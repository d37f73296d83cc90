#pragma once

#include <QString>
#include <exception>

// The application's error box for an exception that escaped an event handler: the message with a
// full stop appended when its last character sorts after ".", caption "Zorvek", error icon, OK.
QString ErrorBoxText(const QString &message);
void ShowException(const QString &message);

// Shows what a std::exception (or anything else) carries; a non-Exception shows an empty text.
void ShowCurrentException(std::exception_ptr error);

// Runs a handler the way the framework runs event handlers: an exception ends the handler and is shown.
template<typename Handler> void GuardedCall(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
        ShowCurrentException(std::current_exception());
    }
}
