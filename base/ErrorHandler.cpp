#include "base/ErrorHandler.h"

#include "base/Exception.h"

#include <cstdio>

namespace {
TErrorHandler& Handler()
{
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

void HandleException(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        HandleErrorMessage(e->Message());
    else
        HandleErrorMessage(QString::fromLocal8Bit(error.what()));
}
