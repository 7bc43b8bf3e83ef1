// The scripts of the row comparison's "Generate SQL" option: per direction,
// the statements that make one side's table hold exactly the other side's
// rows. "Check 2" writes System 2's script (System 1's rows are the model),
// "Check 1" System 1's. Each script is written in its target's dialect (the
// dialect of each side is handed in, so scripts are written from text alone)
// and is never run by the program: the comparison stays read-only.
//
// The walk tells the script two things, whichever way it walks:
//   RowMissing    a walked row has no partner on the other side: the other
//                 side gets an INSERT, the walked side a DELETE;
//   FieldsDiffer  a row found on both sides differs in some fields: the
//                 other side gets an UPDATE to the walked row's values.
// Each statement goes to the script of its target only when that script is
// asked for.
#pragma once

#include "access/DataAccess.h"
#include "engine/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row as the walk read it: each field's name and value.
struct TSyncRow
{
    QStringList Names;
    QList<TVariant> Values;

    // The value of the field of exactly that name, else of the first whose
    // name differs in letter case only, as the comparison pairs fields;
    // null when the row has no such field.
    const TVariant* Find(const QString& name) const;
};

// The query's current row from field number first + 1 on. A null field is
// null here, also where the comparison reads it as empty text.
TSyncRow ReadSyncRow(TQuery& query, int first = 0);

// One side's table as its script addresses it.
struct TSyncTable
{
    QString Database;
    QString TableName;
    // The table's name as SQL text for its database.
    QString TableSQL;
    // The table's fields, whose types choose the form of each literal.
    QList<TFieldDef> Fields;
    // The side's key names, in pair order.
    QStringList KeyNames;
};

class TSyncScript
{
public:
    // toSystem2: write System 2's script ("Check 2"); toSystem1: System 1's
    // ("Check 1"). Each side's script quotes its names and writes its values
    // in the side's dialect, which outlives the script.
    TSyncScript(const TSyncTable& table1, const TDialect& dialect1, const TSyncTable& table2, const TDialect& dialect2,
                bool toSystem2, bool toSystem1);

    // Where the comparison leaves rows out by a condition, a row missing
    // from one side may be there with its key all the same, left out: its
    // INSERT is then preceded by a DELETE of that key, so that the row the
    // script writes takes its place.
    void SetReplacesMissingRows(bool replaces) { FReplacesMissingRows = replaces; }

    // A row of System walkedSystem (1 or 2) whose key the other side lacks.
    void RowMissing(int walkedSystem, const TSyncRow& walkedRow);
    // A row of System walkedSystem found on the other side, differing in
    // these fields (as the other side names them).
    void FieldsDiffer(int walkedSystem, const TSyncRow& walkedRow, const QStringList& fields);

    // System 2's script, then System 1's; a script without statements is
    // left out entirely, heading included.
    QStringList Lines() const;
    // The same lines appended to lines, the statements moved there rather
    // than copied: at the end of a large run they are most of the memory it
    // holds. The script is empty afterwards.
    void MoveLinesTo(QStringList& lines);
    // How many lines Lines would give.
    qsizetype LineCount() const;

private:
    struct TTarget
    {
        TSyncTable Table;
        const TDialect* Dialect = nullptr;
        bool Wanted = false;
        int System = 0;
        QStringList Deletes;
        QStringList Inserts;
        QStringList Updates;

        bool HasStatements() const { return !Deletes.isEmpty() || !Inserts.isEmpty() || !Updates.isEmpty(); }
    };

    // The target's script appended to lines, its statements moved there.
    static void MoveScriptOf(TTarget& target, QStringList& lines);
    // The target's field of that name, paired as the comparison pairs
    // fields; null when its table lacks it.
    static const TFieldDef* TargetField(const TTarget& target, const QString& field);
    // "<key1> = <value1> AND ..." over the target's key names, with the
    // values the row holds under the source's key names.
    static QString KeyCondition(const TTarget& target, const TSyncRow& row, const TTarget& source);
    static QString Literal(const TTarget& target, const TVariant& value, const QString& field);

    TTarget FTargets[2];
    bool FReplacesMissingRows = false;
};

// One target's row statements, each with its ";", in the groups a script
// writes them in.
struct TSyncStatements
{
    QStringList Deletes;
    QStringList Inserts;
    QStringList Updates;

    bool IsEmpty() const { return Deletes.isEmpty() && Inserts.isEmpty() && Updates.isEmpty(); }
};

// The script for System targetSystem among lines TSyncScript::Lines wrote,
// taken apart again, for a script that orders many tables' rows by their
// foreign keys; nothing when the lines hold no script for it.
TSyncStatements SyncScriptStatements(const QStringList& lines, int targetSystem);
