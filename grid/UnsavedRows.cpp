// Where a table model's failures go: the report its window installed, or
// the application's error handler where there is none.
#include "grid/UnsavedRows.h"

#include "base/ErrorHandler.h"

void TUnsavedRows::ReportFailure(const QString& message) const
{
    if (FFailureReport)
        FFailureReport(message);
    else
        HandleErrorMessage(message);
}

// The text the error box has always shown for the same exception.
void TUnsavedRows::ReportFailure(const std::exception& error) const
{
    ReportFailure(ErrorMessage(error));
}
