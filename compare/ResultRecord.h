// A result line as data, for output another program parses (quorvane-cli's
// --format json): what the line says, with each name and value kept as its
// exact text rather than read back out of the line.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A value as the comparison read it: its exact text (64-bit integers and
// decimals in full), or NULL.
struct TResultValue
{
    QString Text;
    bool Null = false;
};

struct TResultRecord
{
    // "tables", "fields", "rows", "procs", "schema", "database"
    QString Comparison;
    // "missing", "different" or "note"
    QString Kind;
    // The System the item is missing from, or whose item differs from the
    // other's (1 or 2); 0 where the line names neither.
    int System = 0;
    // The tables the line is about, as each side spells them; empty where
    // the line is about no table or a side has none.
    QString Table1;
    QString Table2;
    // What the line is about beyond the table: "table", "field", "row",
    // "procedure", "parameter", or the schema object's kind ("index",
    // "foreign key", ...), with its name where it has one.
    QString ObjectKind;
    QString Object;
    // A parameter: the procedure it belongs to, as the line names it
    // ("DATABASE.NAME").
    QString Procedure;
    // Rows: the key, field name (as the walked side spells it) to value, in
    // key order.
    QList<QPair<QString, TResultValue>> Key;
    // A differing field: its name, and its value on each System.
    QString Field;
    TResultValue Value1;
    TResultValue Value2;
    // What differs, in words, where the line says more than its kind (a
    // field's type, a schema object's definitions).
    QString Detail;
    // The line as the text output shows it.
    QString Line;
};

// A record of the comparison ("rows"), the kind ("missing", "different",
// "note") and the System, for the line; the rest is the comparison's to fill.
TResultRecord ResultRecordOf(const char* comparison, const char* kind, int system, const QString& line);

// The record as one JSON object: every member that says something, the
// key as an object of field name to value (null for NULL).
QJsonObject ResultRecordJson(const TResultRecord& record);

// Sorts the lines ascending, letters compared without regard to case under
// the user's locale, lines that compare equal in the order found; records,
// when not empty, hold one record a line and move with their lines.
void SortResultLines(QStringList& lines, QList<TResultRecord>& records);
