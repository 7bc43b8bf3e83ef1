// Table names as a table list shows them where a schema may come first:
// "schema.table" qualifies a name, so a part that itself holds a dot or a
// double quote is shown in double quotes ("dot.ted" is one table, dot.ted
// table ted of schema dot). What the list shows is what reaches the table.
#pragma once

#include <QString>
#include <optional>

// One part as shown: as it stands unless it holds a dot or a double quote,
// else quoted with its double quotes doubled.
QString ShownNamePart(const QString& part);
// The shown name of a table, qualified by its schema unless schema is empty.
QString ShownTableName(const QString& schema, const QString& table);

struct TShownTableName
{
    // Empty for an unqualified name.
    QString Schema;
    QString Table;
    // Whether any part was written in quotes; a name typed without quotes
    // may still be a table whose own name holds the dot.
    bool Quoted = false;
};

// The schema and table a shown name stands for; none when the text is not
// one or two parts as ShownTableName writes them.
std::optional<TShownTableName> ParseShownTableName(const QString& shown);
