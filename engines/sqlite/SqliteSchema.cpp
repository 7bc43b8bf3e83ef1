#include "engines/sqlite/SqliteSchema.h"

#include "base/Exception.h"
#include "engine/Engine.h"
#include "engines/sqlite/SqliteSql.h"

#include <QMap>
#include <QSqlQuery>

namespace {

const QString ListSeparator = QStringLiteral(", ");

// Values are bound by position, in list order. The returned query stands before its first row, so
// a caller must call next() before reading a value. A failed prepare or execution goes to
// RaiseDriverError with the query that holds the error.
QSqlQuery Run(QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        RaiseDriverError(QString(), query);
    for (const QString& value : values)
        query.addBindValue(value);
    if (!query.exec())
        RaiseDriverError(QString(), query);
    return query;
}

// A name inside a pragma's parentheses: a string literal, which SQLite
// takes as the name and which needs no other quoting.
QString PragmaArgument(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

TSchemaAttribute Attribute(const char* label, const std::optional<QString>& value, TAttributeRole role)
{
    return TSchemaAttribute{QLatin1String(label), value, role};
}

// What the CREATE TABLE statement tells that the pragmas do not: the names
// given to constraints, the check constraints, each column's collation and
// AUTOINCREMENT.
struct TTableText
{
    // Constraint names by the fields they cover, joined and in lower case.
    QMap<QString, QString> UniqueNames;
    // Keyed like UniqueNames: a key over A and B is found under "a,b", in the order the constraint
    // lists them.
    QMap<QString, QString> ForeignKeyNames;
    // "DEFERRABLE" or "DEFERRABLE INITIALLY DEFERRED", and the word after
    // MATCH, by the key's fields: the pragma tells neither.
    QMap<QString, QString> Deferrable;
    QMap<QString, QString> Match;
    QList<QPair<QString, QString>> Checks;  // name (may be empty), expression
    QMap<QString, QString> Collations;      // by column, in lower case
    QString AutoIncrement;                  // the column, in lower case
};

// Builds the lookup key from a parenthesised field list that opens at the given token. Only the
// first token of each part counts, so (A COLLATE NOCASE, B DESC) gives "a,b". Empty parts are
// passed over.
QString FieldKey(const TSqliteTokens& tokens, qsizetype open)
{
    QStringList names;
    for (const auto& [start, end] : ParenthesisedParts(tokens, open))
        if (start < end)
            names << tokens[start].Name().toLower();
    return names.join(QLatin1Char(','));
}

TTableText ReadTableText(const QString& sql)
{
    TTableText text;
    const TSqliteTokens tokens = TokenizeSqlite(sql);
    const qsizetype afterName = AfterCreatedName(tokens);
    if (afterName < 0 || afterName >= tokens.size() || !tokens[afterName].IsPunctuation("("))
        return text;
    for (const auto& [start, end] : ParenthesisedParts(tokens, afterName)) {
        qsizetype i = start;
        // The first word decides which kind of part this is. The same keyword later in a column
        // definition, as in "a INTEGER UNIQUE", belongs to that column.
        const bool tableConstraint = tokens[i].Is("CONSTRAINT") || tokens[i].Is("PRIMARY") || tokens[i].Is("UNIQUE")
                                     || tokens[i].Is("CHECK") || tokens[i].Is("FOREIGN");
        QString column;
        if (!tableConstraint)
            column = tokens[i++].Name().toLower();
        // Holds the name after CONSTRAINT until the constraint it belongs to is reached. Each use
        // clears it, so that it cannot stick to the next constraint of the same part.
        QString pendingName;
        // The fields of the foreign key being read, for its DEFERRABLE.
        QString foreignKey;
        // Branches that set i themselves end in continue; the others fall through to the single
        // step at the bottom.
        while (i < end) {
            const TSqliteToken& token = tokens[i];
            if (token.Is("CONSTRAINT") && i + 1 < end) {
                pendingName = tokens[i + 1].Name();
                i += 2;
                continue;
            }
            if (token.Is("CHECK") && i + 1 < end && tokens[i + 1].IsPunctuation("(")) {
                const qsizetype close = ClosingParenthesis(tokens, i + 1);
                // The range leaves out the outer parentheses: CONSTRAINT c1 CHECK (a > 0) is
                // stored as the name c1 with the expression a > 0. An unnamed check is stored with
                // an empty name.
                text.Checks << qMakePair(pendingName, NormalSqlite(tokens, i + 2, close));
                pendingName.clear();
                i = close + 1;
                continue;
            }
            if (token.Is("UNIQUE")) {
                // The table form brings its own field list, while the column form covers just the
                // column being defined. Both are filed only when a name was given.
                if (tableConstraint && i + 1 < end && tokens[i + 1].IsPunctuation("(")) {
                    if (!pendingName.isEmpty())
                        text.UniqueNames.insert(FieldKey(tokens, i + 1), pendingName);
                    i = ClosingParenthesis(tokens, i + 1) + 1;
                } else {
                    if (!pendingName.isEmpty())
                        text.UniqueNames.insert(column, pendingName);
                    ++i;
                }
                pendingName.clear();
                continue;
            }
            if (token.Is("FOREIGN") && i + 2 < end && tokens[i + 2].IsPunctuation("(")) {
                // FOREIGN is followed by KEY, so the list opens two tokens on. The key stays set
                // after this branch because MATCH and DEFERRABLE come later in the same part,
                // after REFERENCES.
                foreignKey = FieldKey(tokens, i + 2);
                if (!pendingName.isEmpty())
                    text.ForeignKeyNames.insert(foreignKey, pendingName);
                pendingName.clear();
                i = ClosingParenthesis(tokens, i + 2) + 1;
                continue;
            }
            if (token.Is("REFERENCES") && !tableConstraint) {
                // A column's own REFERENCES has no field list on this side, so the column itself
                // is the key. The referenced table and its fields are stepped over by the
                // following rounds.
                foreignKey = column;
                if (!pendingName.isEmpty())
                    text.ForeignKeyNames.insert(column, pendingName);
                pendingName.clear();
            } else if (token.Is("MATCH") && !foreignKey.isEmpty() && i + 1 < end) {
                // The additional step passes the word after MATCH, so it is not examined as a
                // keyword itself.
                text.Match.insert(foreignKey, tokens[i + 1].Name().toUpper());
                ++i;
            } else if (token.Is("DEFERRABLE") && !foreignKey.isEmpty()) {
                // NOT DEFERRABLE is the default; INITIALLY IMMEDIATE says
                // no more than DEFERRABLE alone.
                if (!(i > start && tokens[i - 1].Is("NOT")))
                    text.Deferrable.insert(foreignKey, i + 2 < end && tokens[i + 1].Is("INITIALLY") && tokens[i + 2].Is("DEFERRED")
                                                           ? QStringLiteral("DEFERRABLE INITIALLY DEFERRED")
                                                           : QStringLiteral("DEFERRABLE"));
            } else if (token.Is("COLLATE") && !tableConstraint && i + 1 < end) {
                text.Collations.insert(column, tokens[i + 1].Name());
                ++i;
            } else if (token.Is("AUTOINCREMENT") && !tableConstraint) {
                text.AutoIncrement = column;
            } else if (token.Is("PRIMARY") || token.Is("NOT") || token.Is("NULL") || token.Is("DEFAULT")) {
                // Names given to these clauses are not kept. Dropping the name here stops it from
                // reaching a later constraint: in "a INTEGER CONSTRAINT n NOT NULL UNIQUE", n must
                // not become the name of the unique constraint.
                pendingName.clear();
            } else if (token.IsPunctuation("(")) {
                // Jumps over nested parentheses, such as the size in VARCHAR(20) or a default
                // expression, so that words inside them are not read as clauses.
                i = ClosingParenthesis(tokens, i) + 1;
                continue;
            }
            ++i;
        }
    }
    return text;
}

// An index's terms as SQLite lists them: each column by its name, each
// expression from the stored statement in parentheses, with its collation
// where it is not the default and " DESC" where it runs downwards; and its
// partial condition.
void ReadIndexTerms(QSqlDatabase& db, const QString& index, const QString& sql, const TTableText& text,
                    QStringList& terms, QString& predicate)
{
    const TSqliteTokens tokens = TokenizeSqlite(sql);
    QList<QPair<qsizetype, qsizetype>> parts;
    qsizetype close = -1;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].Is("ON")) {
            // After ON comes the table name and then the list, so the parenthesis is two tokens
            // on. With a qualified name, ON main.t (, that place holds the dot and the parenthesis
            // is two further.
            qsizetype open = i + 2;
            if (open + 1 < tokens.size() && tokens[open].IsPunctuation("."))
                open += 2;
            if (open < tokens.size() && tokens[open].IsPunctuation("(")) {
                parts = ParenthesisedParts(tokens, open);
                close = ClosingParenthesis(tokens, open);
            }
            break;
        }
    if (close >= 0 && close + 1 < tokens.size() && tokens[close + 1].Is("WHERE"))
        predicate = NormalSqlite(tokens, close + 2);

    QSqlQuery query = Run(db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(PragmaArgument(index)));
    int position = 0;
    while (query.next()) {
        // Rows outside the key are columns SQLite adds to find the table row, such as the row id.
        // Skipping them before position advances keeps position in step with the terms written in
        // the statement.
        if (query.value(5).toInt() == 0)
            continue;
        QString term;
        if (query.value(1).toInt() >= 0) {
            term = query.value(2).toString();
        } else if (position < parts.size()) {
            auto [start, end] = parts[position];
            // Its own ASC, DESC and COLLATE come from the pragma.
            while (end > start && (tokens[end - 1].Is("ASC") || tokens[end - 1].Is("DESC")))
                --end;
            if (end - 2 > start && tokens[end - 2].Is("COLLATE"))
                end -= 2;
            term = QLatin1Char('(') + NormalSqlite(tokens, start, end) + QLatin1Char(')');
        } else {
            term = QStringLiteral("(rowid)");
        }
        // A column's term takes the column's own collation unless it says
        // otherwise; only a collation of the index's own is part of it.
        const QString collation = query.value(4).toString();
        // The comparison needs the bare term, so it is made before any suffix is added. With a
        // column declared NOCASE, an index that also uses NOCASE adds nothing, while one that uses
        // BINARY gets " COLLATE BINARY".
        QString own = QStringLiteral("BINARY");
        if (query.value(1).toInt() >= 0)
            own = text.Collations.value(term.toLower(), own);
        if (!collation.isEmpty() && collation.compare(own, Qt::CaseInsensitive) != 0)
            term += QStringLiteral(" COLLATE ") + collation;
        if (query.value(3).toInt() != 0)
            term += QStringLiteral(" DESC");
        terms << term;
        ++position;
    }
}

// Works in two passes, because whether a column is the row id is known only once the whole primary
// key has been read. The key's fields are handed back through keyFields for the caller's primary
// key object.
void ReadColumns(QSqlDatabase& db, const QString& table, const TTableText& text, TSchemaReading& reading,
                 QStringList& keyFields)
{
    QSqlQuery query = Run(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(PragmaArgument(table)));
    QMap<int, QString> key;
    struct TColumn
    {
        TSchemaObject Object;
        QString Type;
        bool NotNull;
    };
    QList<TColumn> columns;
    while (query.next()) {
        // Hidden columns of a virtual table are none of the user's.
        if (query.value(6).toInt() == 1)
            continue;
        TSchemaObject column;
        column.Kind = TSchemaKind::Column;
        column.Table = table;
        column.Name = query.value(1).toString();
        if (query.value(5).toInt() > 0)
            key.insert(query.value(5).toInt(), column.Name);
        std::optional<QString> defaultValue;
        // A column without a DEFAULT has a null here, while DEFAULT NULL is kept as the text NULL.
        // The two therefore stay distinct: no value against the value NULL.
        if (!query.value(4).isNull())
            defaultValue = NormalSqlite(TokenizeSqlite(query.value(4).toString()));
        column.Attributes << Attribute(SchemaLabel::Default, defaultValue, TAttributeRole::SameEngine);
        const QString collation = text.Collations.value(column.Name.toLower());
        column.Attributes << Attribute(SchemaLabel::Collation,
                                       collation.isEmpty() ? std::nullopt : std::optional<QString>(collation),
                                       TAttributeRole::SameEngine);
        columns << TColumn{column, query.value(2).toString().trimmed(), query.value(3).toInt() != 0};
    }
    keyFields = key.values();
    // A lone INTEGER PRIMARY KEY is the row id: never null, numbered by
    // SQLite itself.
    const bool rowId = keyFields.size() == 1
                       && std::any_of(columns.cbegin(), columns.cend(), [&](const TColumn& column) {
                              return column.Object.Name == keyFields[0]
                                     && column.Type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
                          });
    for (TColumn& column : columns) {
        const bool isRowId = rowId && column.Object.Name == keyFields[0];
        // Put in front of the default and collation added in the first pass. A key field that is
        // not the row id goes by its NOT NULL flag alone, as SQLite admits nulls in the primary
        // key of an ordinary table.
        column.Object.Attributes.prepend(Attribute(SchemaLabel::Nullable,
                                                   column.NotNull || isRowId ? QStringLiteral("not null")
                                                                             : QStringLiteral("null"),
                                                   TAttributeRole::Portable));
        // Only a declared AUTOINCREMENT counts. A plain INTEGER PRIMARY KEY is numbered by SQLite
        // as well but gets no identity value here.
        const bool autoIncrement = isRowId && text.AutoIncrement == column.Object.Name.toLower();
        column.Object.Attributes << Attribute(SchemaLabel::Identity,
                                              autoIncrement ? std::optional<QString>(QStringLiteral("auto-increment"))
                                                            : std::nullopt,
                                              TAttributeRole::Portable);
        reading.Objects << column.Object;
    }
}

// Appends the table's objects in a fixed order: columns, primary key, indexes and unique
// constraints, foreign keys, checks, triggers. The statement is parsed before anything else
// because most of these steps look something up in it.
void ReadTable(QSqlDatabase& db, const QString& table, const QString& sql, TSchemaReading& reading)
{
    const TTableText text = ReadTableText(sql);
    QStringList keyFields;
    ReadColumns(db, table, text, reading, keyFields);
    if (!keyFields.isEmpty()) {
        TSchemaObject key;
        key.Kind = TSchemaKind::PrimaryKey;
        key.Table = table;
        // Set whether or not the statement names the key, as ReadTableText does not keep a primary
        // key's name.
        key.NamedByEngine = true;
        key.Attributes << Attribute(SchemaLabel::Fields, keyFields.join(ListSeparator), TAttributeRole::Identity);
        reading.Objects << key;
    }

    // Indexes, the ones SQLite makes for unique constraints among them.
    QSqlQuery indexes = Run(db, QStringLiteral("PRAGMA index_list(%1)").arg(PragmaArgument(table)));
    struct TIndexRow
    {
        QString Name;
        bool Unique;
        QString Origin;
    };
    // The list is read to its end first, as the loop over it runs further queries for each index.
    QList<TIndexRow> rows;
    while (indexes.next())
        rows << TIndexRow{indexes.value(1).toString(), indexes.value(2).toInt() != 0, indexes.value(3).toString()};
    for (const TIndexRow& row : rows) {
        // This index serves the primary key, which has been added above as an object of its own.
        if (row.Origin == QLatin1String("pk"))
            continue;
        QSqlQuery stored = Run(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"),
                               {row.Name});
        // SQLite stores a null statement for an index it made for a constraint, which becomes an
        // empty string here.
        const QString statement = stored.next() ? stored.value(0).toString() : QString();
        QStringList terms;
        QString predicate;
        ReadIndexTerms(db, row.Name, statement, text, terms, predicate);
        TSchemaObject object;
        object.Table = table;
        object.Name = row.Name;
        object.Attributes << Attribute(SchemaLabel::Fields, terms.join(ListSeparator), TAttributeRole::Identity);
        // Origin "u" means the index comes from a UNIQUE constraint, so it is reported as the
        // constraint. Uniqueness is then implied and is not added as an attribute, unlike for an
        // index made by CREATE INDEX.
        if (row.Origin == QLatin1String("u")) {
            object.Kind = TSchemaKind::Unique;
            QStringList key;
            for (const QString& term : terms)
                key << term.toLower();
            // Terms A and B give "a,b", the key under which ReadTableText filed the constraint's
            // name. If a name is found it replaces the index's automatic one; otherwise the
            // automatic name stays and the object is marked as named by the engine.
            const QString given = text.UniqueNames.value(key.join(QLatin1Char(',')));
            object.NamedByEngine = given.isEmpty();
            if (!given.isEmpty())
                object.Name = given;
        } else {
            object.Kind = TSchemaKind::Index;
            object.Statement = statement;
            object.Attributes << Attribute(SchemaLabel::IsUnique,
                                           row.Unique ? QStringLiteral("unique") : QStringLiteral("not unique"),
                                           TAttributeRole::Portable);
            object.Attributes << Attribute(SchemaLabel::Predicate,
                                           predicate.isEmpty() ? std::nullopt : std::optional<QString>(predicate),
                                           TAttributeRole::SameEngine);
        }
        reading.Objects << object;
    }

    // Foreign keys, one pragma row per field.
    QSqlQuery keys = Run(db, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(PragmaArgument(table)));
    struct TForeignKey
    {
        QString Referenced;
        QStringList From, To;
        QString OnUpdate, OnDelete;
    };
    // Rows with the same id make up one key. FOREIGN KEY (a, b) REFERENCES p (x, y) comes as two
    // rows with one id, a to x and b to y, so From and To stay parallel lists.
    QMap<int, TForeignKey> foreignKeys;
    while (keys.next()) {
        TForeignKey& key = foreignKeys[keys.value(0).toInt()];
        key.Referenced = keys.value(2).toString();
        key.From << keys.value(3).toString();
        key.To << keys.value(4).toString();
        key.OnUpdate = keys.value(5).toString();
        key.OnDelete = keys.value(6).toString();
    }
    for (TForeignKey& key : foreignKeys) {
        // A key that names no fields refers to the other table's primary key.
        if (std::all_of(key.To.cbegin(), key.To.cend(), [](const QString& field) { return field.isEmpty(); })) {
            // Reads the primary key of the referenced table, again ordered by place in the key, so
            // that the fields pair up with From.
            QSqlQuery referenced = Run(db, QStringLiteral("PRAGMA table_info(%1)").arg(PragmaArgument(key.Referenced)));
            QMap<int, QString> fields;
            while (referenced.next())
                if (referenced.value(5).toInt() > 0)
                    fields.insert(referenced.value(5).toInt(), referenced.value(1).toString());
            if (fields.size() == key.From.size())
                key.To = fields.values();
        }
        // Built in the form FieldKey uses, so the name, DEFERRABLE and MATCH found in the
        // statement can be looked up by it.
        QStringList lowered;
        for (const QString& field : key.From)
            lowered << field.toLower();
        TSchemaObject object;
        object.Kind = TSchemaKind::ForeignKey;
        object.Table = table;
        object.Name = text.ForeignKeyNames.value(lowered.join(QLatin1Char(',')));
        object.NamedByEngine = object.Name.isEmpty();
        object.Attributes << Attribute(SchemaLabel::Fields, key.From.join(ListSeparator), TAttributeRole::Identity)
                          << Attribute(SchemaLabel::References,
                                       QStringLiteral("%1 (%2)").arg(key.Referenced, key.To.join(ListSeparator)),
                                       TAttributeRole::Identity)
                          << Attribute(SchemaLabel::OnDelete, key.OnDelete, TAttributeRole::Portable)
                          << Attribute(SchemaLabel::OnUpdate, key.OnUpdate, TAttributeRole::Portable);
        const QString fieldKey = lowered.join(QLatin1Char(','));
        // Added only when the statement says so; a key with the default timing carries no such
        // attribute.
        if (text.Deferrable.contains(fieldKey))
            object.Attributes << Attribute(SchemaLabel::Deferrable, text.Deferrable.value(fieldKey), TAttributeRole::Portable);
        // SQLite keeps the word and acts on none; SIMPLE is the default.
        if (const QString match = text.Match.value(fieldKey); !match.isEmpty() && match != QLatin1String("SIMPLE"))
            object.Attributes << Attribute(SchemaLabel::Match, match, TAttributeRole::SameEngine);
        reading.Objects << object;
    }

    for (const auto& [name, expression] : text.Checks) {
        TSchemaObject object;
        object.Kind = TSchemaKind::Check;
        object.Table = table;
        object.Name = name;
        object.NamedByEngine = name.isEmpty();
        object.Attributes << Attribute(SchemaLabel::Expression, expression, TAttributeRole::SameEngine);
        reading.Objects << object;
    }

    QSqlQuery triggers = Run(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?"),
                             {table});
    while (triggers.next()) {
        const QString statement = triggers.value(1).toString();
        const TSqliteTokens tokens = TokenizeSqlite(statement);
        qsizetype i = AfterCreatedName(tokens);
        // A statement whose name cannot be located has no known start for timing and events, so
        // the trigger is left out.
        if (i < 0)
            continue;
        // SQLite takes BEFORE when a trigger states no timing, so an unstated and a stated BEFORE
        // read the same.
        QString timing = QStringLiteral("BEFORE");
        if (i < tokens.size() && (tokens[i].Is("BEFORE") || tokens[i].Is("AFTER")))
            timing = tokens[i++].Text.toUpper();
        else if (i + 1 < tokens.size() && tokens[i].Is("INSTEAD")) {
            timing = QStringLiteral("INSTEAD OF");
            i += 2;
        }
        // What stands between the timing and ON is the event, with its fields if any: for AFTER
        // UPDATE OF a, b ON t the range covers UPDATE OF a, b.
        const qsizetype eventsAt = i;
        while (i < tokens.size() && !tokens[i].Is("ON"))
            ++i;
        const QString events = NormalSqlite(tokens, eventsAt, i);
        // The body: what follows "ON table".
        i += 2;
        if (i + 1 < tokens.size() && tokens[i].IsPunctuation("."))
            i += 2;
        // Every SQLite trigger runs for each row, said or not.
        if (i + 2 < tokens.size() && tokens[i].Is("FOR") && tokens[i + 1].Is("EACH") && tokens[i + 2].Is("ROW"))
            i += 3;
        TSchemaObject object;
        object.Kind = TSchemaKind::Trigger;
        object.Table = table;
        object.Name = triggers.value(0).toString();
        object.Statement = statement;
        // The body runs from here to the end of the statement, so a WHEN condition is part of it.
        // SQLite keeps no disabled state for a trigger, hence the constant "enabled".
        object.Attributes << Attribute(SchemaLabel::Timing, timing, TAttributeRole::Portable)
                          << Attribute(SchemaLabel::Events, events, TAttributeRole::Portable)
                          << Attribute(SchemaLabel::Body, NormalSqlite(tokens, i), TAttributeRole::SameEngine)
                          << Attribute(SchemaLabel::Enabled, QStringLiteral("enabled"), TAttributeRole::Portable);
        reading.Objects << object;
    }
}

} // namespace

// Reads the named tables in the order given. A name that is neither a table nor a view throws and
// ends the whole reading. Views are described only with wholeDatabase, whether or not they are
// among the names.
TSchemaReading ReadSqliteSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                                const QString& databaseName)
{
    TSchemaReading reading;
    for (const QString& table : tables) {
        // Case is ignored in the search, as SQLite does for table names, and an exact match is
        // sorted first.
        QSqlQuery found = Run(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view') "
                                                 "AND name = ? COLLATE NOCASE ORDER BY name = ? DESC"),
                              {table, table});
        if (!found.next())
            throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName),
                            TErrorKind::General, databaseName);
        // A view among the names is passed over without an error.
        if (found.value(0).toString() != QLatin1String("table"))
            continue;
        // From here on the stored spelling is used in place of the caller's, so the objects carry
        // the name as the database has it.
        const QString name = found.value(1).toString();
        const QString sql = found.value(2).toString();
        reading.TableStatements << qMakePair(name, sql);
        ReadTable(db, name, sql, reading);
    }
    if (wholeDatabase) {
        QSqlQuery views = Run(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view'"));
        while (views.next()) {
            const QString statement = views.value(1).toString();
            const TSqliteTokens tokens = TokenizeSqlite(statement);
            TSchemaObject object;
            object.Kind = TSchemaKind::View;
            object.Name = views.value(0).toString();
            object.Statement = statement;
            // The definition starts after the view's name, so a column list, if given, is
            // included. A negative position, meaning no name was located, is raised to 0 and the
            // whole statement is used.
            object.Attributes << Attribute(SchemaLabel::Definition, NormalSqlite(tokens, qMax<qsizetype>(0, AfterCreatedName(tokens))),
                                           TAttributeRole::SameEngine);
            reading.Objects << object;
        }
    }
    return reading;
}
