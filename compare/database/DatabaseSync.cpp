/*
 * Works out the schema statements and the foreign key references that go with the rows a run has
 * collected, and hands all three to DatabaseScript. The pair results are gone through first, as
 * only pairs without an error have their schema read again.
 */
#include "compare/database/DatabaseSync.h"

#include "access/DataAccess.h"
#include "compare/database/DatabaseScript.h"
#include "compare/schema/SchemaDif.h"
#include "compare/schema/SchemaScript.h"

QStringList DatabaseSyncScript(const TDatabaseCompareContext& context)
{
    // Has to be 1 or 2 here, as it also picks the entries of Sides below.
    const int target = context.FOptions.ScriptTarget;
    const QString& targetDatabase = target == 2 ? context.FDatabase2 : context.FDatabase1;
    QList<QPair<QString, QString>> pairs;
    QList<TTableRows> tables;
    for (const TTablePairResult& pair : context.FPairs) {
        TTableRows rows{target == 2 ? pair.Table2 : pair.Table1, pair.RowStatements, QString()};
        if (!pair.Error.isEmpty())
            rows.NotWritten = QStringLiteral("the comparison of the table pair failed: ") + pair.Error;
        else if (!pair.RowsCompared)
            rows.NotWritten = QStringLiteral("not compared: ") + pair.RowsNotCompared;
        if (pair.Error.isEmpty())
            pairs << qMakePair(pair.Table1, pair.Table2);
        tables << rows;
    }

    const TDialect& dialect = Session.Dialect(targetDatabase);
    // With no pair to read, DatabaseScript still gets the tables, so that it can name the failed
    // ones.
    if (pairs.isEmpty())
        return DatabaseScript(dialect, targetDatabase, target, {}, tables, {});
    TSchemaCompareContext schema;
    {
        const TReadTransaction reading1(context.FDatabase1);
        const TReadTransaction reading2(context.FDatabase2);
        ReadSchemaPairs(schema, context.FDatabase1, context.FDatabase2, pairs, false);
    }
    MatchSchemaObjects(schema);
    const TSchemaStatements statements = SchemaScriptStatements(SchemaScript(schema, target), target, dialect);

    // The rows are written after the schema script, under the model's keys
    // as the target then holds them; the target's own keys are kept in the
    // order too, for those the script could not change.
    QList<TTableReference> references = TableReferences(schema.Sides[target - 1].Reading);
    // An exact match in any pair goes before one that ignores letter case, so with pairs for both
    // Orders and orders each finds its own. A table outside the pairs keeps the model's name.
    const auto targetName = [&](const QString& modelTable) {
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
            for (const auto& [table1, table2] : pairs)
                if ((target == 2 ? table1 : table2).compare(modelTable, sensitivity) == 0)
                    return target == 2 ? table2 : table1;
        return modelTable;
    };
    // 2 - target is the index of the other side: 1 for target 1, 0 for target 2.
    for (const TTableReference& reference : TableReferences(schema.Sides[2 - target].Reading))
        references << TTableReference{targetName(reference.Table), targetName(reference.Referenced)};
    return DatabaseScript(dialect, targetDatabase, target, statements, tables, references);
}
