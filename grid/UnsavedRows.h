// What a grid asks of the table model it shows, whichever model that is:
// which rows and cells hold changes not yet written, and where the model's
// failures to read or write rows are told. The window showing the grid
// chooses how they are shown; a model no window has told reports through
// the application's error handler, so no failure is ever dropped.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QModelIndex;

class TUnsavedRows
{
public:
    // Receives the message of a refused write, a row that could not be
    // deleted, rows that could not be read, or changes lost at close.
    using TFailureReport = std::function<void(const QString& message)>;

    virtual ~TUnsavedRows() = default;

    // Whether any row holds a change not yet written.
    virtual bool AnyUnsaved() const = 0;
    // Whether this cell holds a change not yet written.
    virtual bool CellUnsaved(const QModelIndex& index) const = 0;

    // An empty report puts the application's error handler back.
    void SetFailureReport(TFailureReport report) { FFailureReport = std::move(report); }

protected:
    void ReportFailure(const QString& message) const;
    void ReportFailure(const std::exception& error) const;

private:
    TFailureReport FFailureReport;
};
