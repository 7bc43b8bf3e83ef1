// The application's default error handling: one place that reports an error
// that escaped a command. The windows install a handler that shows an error
// box; without one the message goes to standard error.
#pragma once

#include <QString>
#include <exception>
#include <functional>

using TErrorHandler = std::function<void(const QString& message)>;

void SetApplicationErrorHandler(TErrorHandler handler);
// The text an error box shows for an exception: an Exception's message, or
// what any other exception says of itself.
QString ErrorMessage(const std::exception& error);
// Reports the message of any exception through the installed handler.
void HandleException(const std::exception& error);
void HandleErrorMessage(const QString& message);

// Runs work; an exception that escapes it is reported and swallowed, so it
// never crosses Qt's event loop.
template <typename F>
void Guarded(F&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleErrorMessage(QStringLiteral("Unknown error"));
    }
}
