// The filters of a row comparison: which rows (a condition of the user's
// own SQL, the same on both sides) and which fields (those named, or all
// but those named) a run compares, checked before anything is read, and
// the condition as the walks add it to their own statements.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Which rows and fields a run compares, the same for both sides: the rows
// where Where (empty: every row) holds, and the fields Columns names, or all
// but those IgnoreColumns names (at most one of the two is given; neither
// compares every field). Key fields are read whatever the lists say.
struct TRowFilters
{
    QString Where;
    QStringList Columns;
    QStringList IgnoreColumns;
};

// Raises when the condition cannot stand in parentheses as one condition:
// a parenthesis outside quotes that pairs with none, a ";" outside quotes,
// a quote or a comment left open. Everything else is the database's to
// judge.
void CheckRowCondition(const QString& condition);

// The condition as a walk ANDs it to its own: in parentheses, so that it
// cannot change what the walk's own terms mean, and a line comment in it
// ended before the closing one. Empty without a condition.
QString RowConditionTerm(const QString& condition);

// Each side's fields that the filters compare, as the two tables name them.
struct TComparedFields
{
    // False where the filters name no field: every field is compared.
    bool Filters = false;
    QSet<QString> Names1;
    QSet<QString> Names2;
};

// Each name of the filter stands on each side for the field of exactly that
// name, else the first that differs from it in letter case only, as fields
// pair. A name that neither table has raises, naming both tables and their
// databases.
TComparedFields ComparedFields(const TRowFilters& filters, const QString& database1, const QString& table1,
                               const QStringList& fields1, const QString& database2, const QString& table2,
                               const QStringList& fields2);

// Whether a field (as a query names it) of a table whose fields are
// tableFields is compared: one of names, exactly; else, where the table has
// no field of exactly that name (the query spells it otherwise), one of
// names in another letter case.
bool IsComparedField(const QSet<QString>& names, const QStringList& tableFields, const QString& field);
