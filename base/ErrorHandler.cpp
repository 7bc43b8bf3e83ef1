/*
 * Keeps one handler for the whole program and passes it each error as text; an exception is turned
 * into its message first.
 */
#include "base/ErrorHandler.h"

#include "base/Exception.h"

#include <cstdio>

namespace {
TErrorHandler& Handler()
{
    // Built on first use, so static initialisation elsewhere can already install a handler.
    static TErrorHandler handler;
    return handler;
}
}

void SetApplicationErrorHandler(TErrorHandler handler)
{
    Handler() = std::move(handler);
}

void HandleErrorMessage(const QString& message)
{
    if (Handler())
        Handler()(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

QString ErrorMessage(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        return e->Message();
    return QString::fromLocal8Bit(error.what());
}

void HandleException(const std::exception& error)
{
    HandleErrorMessage(ErrorMessage(error));
}
