// The MySQL/MariaDB schema reading: columns' attributes, keys, unique
// constraints, foreign keys, checks, indexes and triggers of the asked
// tables, and the views and sequences of the connection's database, each
// kind read for the whole database by one information_schema query.
//
// MariaDB keeps every key as an index. The primary key and each unique
// index of whole columns in ascending order are read as the key and the
// unique constraints they are (information_schema lists them as such, and
// no statement tells a UNIQUE constraint from a UNIQUE index), never again
// as indexes; a unique index that a constraint cannot write (a prefix, a
// descending column, a hash or full-text one) stays an index. The index
// the server makes for a foreign key (named as the key, or as its first
// column when the key has no name of its own) belongs to the key.
#include "engines/mysql/MysqlEngine.h"

#include "base/Exception.h"
#include "engines/mysql/MysqlDialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace {

const QString Joiner = QStringLiteral(", ");

TSchemaAttribute Attribute(const char* label, const std::optional<QString>& value, TAttributeRole role)
{
    return TSchemaAttribute{QString::fromLatin1(label), value, role};
}

std::optional<QString> Optional(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// InnoDB checks NO ACTION at once, as RESTRICT, and names RESTRICT where no
// action was written: both read as the standard's NO ACTION, so that a key
// written the same on another engine reads the same.
QString Rule(const QString& rule)
{
    const QString upper = rule.toUpper();
    return upper == QStringLiteral("RESTRICT") ? QStringLiteral("NO ACTION") : upper;
}

// One term of an index as its Fields name it: the column, its prefix
// length, " DESC" where it runs downwards.
struct TIndexTerm
{
    QString Column;
    QVariant Prefix;
    bool Descending = false;

    QString Text() const
    {
        QString text = Column;
        if (!Prefix.isNull())
            text += QStringLiteral("(%1)").arg(Prefix.toString());
        if (Descending)
            text += QStringLiteral(" DESC");
        return text;
    }
    bool Plain() const { return Prefix.isNull() && !Descending; }
};

struct TIndex
{
    QString Table;
    QString Name;
    bool Unique = false;
    QString Method;
    QList<TIndexTerm> Terms;

    QStringList Columns() const
    {
        QStringList columns;
        for (const TIndexTerm& term : Terms)
            columns << term.Column;
        return columns;
    }
};

struct TForeignKey
{
    QString Table;
    QString Name;
    QStringList Fields;
    QString Referenced;
    QStringList ReferencedFields;
    QString OnDelete;
    QString OnUpdate;
};

// The view's text without the database's name before each name: the
// server writes every name of a view in full, and two databases of one
// definition differ in nothing else.
QString WithoutDatabase(QString definition, const QString& database)
{
    QString prefix = database;
    prefix.replace(QLatin1Char('`'), QStringLiteral("``"));
    definition.replace(QLatin1Char('`') + prefix + QStringLiteral("`."), QString());
    return definition;
}

} // namespace

TSchemaReading TMysqlEngine::ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                                        const QString& databaseName) const
{
    // This engine's own dialect, which writes each object's statement.
    const auto& dialect = static_cast<const TMysqlDialect&>(Dialect());
    TSchemaReading reading;

    // The tables asked for as the database spells them (a name spelt
    // exactly wins over one differing in letter case, as TableReference
    // does), with each table's own collation. Views and sequences asked
    // for as tables have no columns, keys or triggers of their own here.
    QHash<QString, QString> tableCollations;
    QSet<QString> views, sequences;
    QString database;
    {
        QSqlQuery query = RunBoundQuery(db, QStringLiteral(
            "SELECT TABLE_NAME, TABLE_TYPE, TABLE_COLLATION, DATABASE() FROM information_schema.TABLES "
            "WHERE TABLE_SCHEMA = DATABASE()"));
        while (query.next()) {
            const QString name = query.value(0).toString();
            const QString type = query.value(1).toString();
            database = query.value(3).toString();
            if (type == QStringLiteral("VIEW"))
                views.insert(name);
            else if (type == QStringLiteral("SEQUENCE"))
                sequences.insert(name);
            else
                tableCollations.insert(name, query.value(2).toString());
        }
    }
    QSet<QString> wanted;
    for (const QString& table : tables) {
        QString found;
        const auto look = [&](const QSet<QString>& names) {
            for (const QString& name : names)
                if (name == table || (found.isEmpty() && name.compare(table, Qt::CaseInsensitive) == 0))
                    found = name;
        };
        QSet<QString> all = views + sequences;
        for (auto it = tableCollations.cbegin(); it != tableCollations.cend(); ++it)
            all.insert(it.key());
        look(all);
        if (found.isEmpty())
            throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName),
                            TErrorKind::General, databaseName);
        if (tableCollations.contains(found))
            wanted.insert(found);
    }
    const auto isWanted = [&](const QVariant& table) { return wanted.contains(table.toString()); };

    // Columns: nullability, default, a collation other than the table's,
    // auto-increment; the name and full type as Statement (and the column's
    // own check, below), which MODIFY COLUMN needs to change any of them.
    if (!wanted.isEmpty()) {
        QSqlQuery query = RunBoundQuery(db, QStringLiteral(
            "SELECT TABLE_NAME, COLUMN_NAME, IS_NULLABLE, COLUMN_DEFAULT, COLLATION_NAME, EXTRA, COLUMN_TYPE "
            "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION"));
        while (query.next()) {
            if (!isWanted(query.value(0)))
                continue;
            TSchemaObject column;
            column.Kind = TSchemaKind::Column;
            column.Table = query.value(0).toString();
            column.Name = query.value(1).toString();
            const QString extra = query.value(5).toString();
            // A nullable column without a default reads "NULL" (a text
            // default reads in quotes): a NULL by default is no default.
            std::optional<QString> defaultValue = Optional(query.value(3));
            if (defaultValue && *defaultValue == QStringLiteral("NULL"))
                defaultValue.reset();
            // ON UPDATE goes with the default: MODIFY COLUMN writes both.
            static const QRegularExpression onUpdate(QStringLiteral("on update (\\S+)"),
                                                     QRegularExpression::CaseInsensitiveOption);
            if (const QRegularExpressionMatch match = onUpdate.match(extra); match.hasMatch())
                defaultValue = defaultValue.value_or(QStringLiteral("NULL")) + QStringLiteral(" ON UPDATE ")
                               + match.captured(1);
            std::optional<QString> collation = Optional(query.value(4));
            if (collation && *collation == tableCollations.value(column.Table))
                collation.reset();
            const bool autoIncrement = extra.contains(QStringLiteral("auto_increment"), Qt::CaseInsensitive);
            column.Attributes
                << Attribute(SchemaLabel::Nullable,
                             query.value(2).toString() == QStringLiteral("YES") ? QStringLiteral("null")
                                                                                : QStringLiteral("not null"),
                             TAttributeRole::Portable)
                << Attribute(SchemaLabel::Default, defaultValue, TAttributeRole::SameEngine)
                << Attribute(SchemaLabel::Collation, collation, TAttributeRole::SameEngine)
                << Attribute(SchemaLabel::Identity,
                             autoIncrement ? std::optional<QString>(QStringLiteral("auto-increment")) : std::nullopt,
                             TAttributeRole::Portable);
            // A generated column is more than its type: left without one,
            // so that no script rewrites it as a plain column.
            if (!extra.contains(QStringLiteral("GENERATED"), Qt::CaseInsensitive))
                column.Statement = dialect.Quote(column.Name) + QLatin1Char(' ') + query.value(6).toString();
            reading.Objects << column;
        }
    }

    // Foreign keys, with their fields in order.
    QList<TForeignKey> foreignKeys;
    if (!wanted.isEmpty()) {
        QSqlQuery query = RunBoundQuery(db, QStringLiteral(
            "SELECT k.TABLE_NAME, k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, "
            "  r.DELETE_RULE, r.UPDATE_RULE "
            "FROM information_schema.KEY_COLUMN_USAGE k JOIN information_schema.REFERENTIAL_CONSTRAINTS r "
            "  ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.TABLE_NAME = k.TABLE_NAME "
            "  AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
            "WHERE k.TABLE_SCHEMA = DATABASE() AND k.REFERENCED_TABLE_NAME IS NOT NULL "
            "ORDER BY k.TABLE_NAME, k.CONSTRAINT_NAME, k.ORDINAL_POSITION"));
        while (query.next()) {
            if (!isWanted(query.value(0)))
                continue;
            const QString table = query.value(0).toString();
            const QString name = query.value(1).toString();
            if (foreignKeys.isEmpty() || foreignKeys.last().Table != table || foreignKeys.last().Name != name)
                foreignKeys << TForeignKey{table, name, {}, query.value(3).toString(), {},
                                           Rule(query.value(5).toString()), Rule(query.value(6).toString())};
            foreignKeys.last().Fields << query.value(2).toString();
            foreignKeys.last().ReferencedFields << query.value(4).toString();
        }
    }
    for (const TForeignKey& key : foreignKeys) {
        TSchemaObject object;
        object.Kind = TSchemaKind::ForeignKey;
        object.Table = key.Table;
        object.Name = key.Name;
        static const QRegularExpression madeUp(QStringLiteral("_ibfk_\\d+$"));
        object.NamedByEngine = key.Name.startsWith(key.Table + QStringLiteral("_ibfk_"))
                               && madeUp.match(key.Name).capturedStart() == key.Table.size();
        const QString references = key.Referenced + QStringLiteral(" (") + key.ReferencedFields.join(Joiner)
                                   + QLatin1Char(')');
        object.Attributes << Attribute(SchemaLabel::Fields, key.Fields.join(Joiner), TAttributeRole::Identity)
                          << Attribute(SchemaLabel::References, references, TAttributeRole::Identity)
                          << Attribute(SchemaLabel::OnDelete, key.OnDelete, TAttributeRole::Portable)
                          << Attribute(SchemaLabel::OnUpdate, key.OnUpdate, TAttributeRole::Portable);
        object.Statement = dialect.Creation(object);
        reading.Objects << object;
    }

    // Indexes, the primary key and the unique constraints among them.
    {
        QList<TIndex> indexes;
        if (!wanted.isEmpty()) {
            QSqlQuery query = RunBoundQuery(db, QStringLiteral(
                "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME, COLLATION, SUB_PART, INDEX_TYPE "
                "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"));
            while (query.next()) {
                if (!isWanted(query.value(0)))
                    continue;
                const QString table = query.value(0).toString();
                const QString name = query.value(1).toString();
                if (indexes.isEmpty() || indexes.last().Table != table || indexes.last().Name != name)
                    indexes << TIndex{table, name, query.value(2).toInt() == 0, query.value(6).toString().toLower(), {}};
                indexes.last().Terms << TIndexTerm{query.value(3).toString(), query.value(5),
                                                   query.value(4).toString() == QStringLiteral("D")};
            }
        }
        for (const TIndex& index : indexes) {
            const QStringList columns = index.Columns();
            const bool plain = std::all_of(index.Terms.cbegin(), index.Terms.cend(),
                                           [](const TIndexTerm& term) { return term.Plain(); });
            TSchemaObject object;
            object.Table = index.Table;
            object.Name = index.Name;
            if (index.Name == QStringLiteral("PRIMARY")) {
                object.Kind = TSchemaKind::PrimaryKey;
                object.NamedByEngine = true;
                object.Attributes << Attribute(SchemaLabel::Fields, columns.join(Joiner), TAttributeRole::Identity);
            } else if (index.Unique && plain && index.Method == QStringLiteral("btree")) {
                object.Kind = TSchemaKind::Unique;
                // UNIQUE (a, b) without a name takes its first column's,
                // numbered where that is taken.
                static const QRegularExpression numbered(QStringLiteral("_\\d+$"));
                object.NamedByEngine = index.Name == columns.first()
                                       || (index.Name.startsWith(columns.first() + QLatin1Char('_'))
                                           && numbered.match(index.Name).capturedStart() == columns.first().size());
                object.Attributes << Attribute(SchemaLabel::Fields, columns.join(Joiner), TAttributeRole::Identity);
            } else {
                const bool madeForKey = !index.Unique && plain
                                        && std::any_of(foreignKeys.cbegin(), foreignKeys.cend(), [&](const TForeignKey& key) {
                                               return key.Table == index.Table && key.Fields == columns
                                                      && (key.Name == index.Name || key.Fields.first() == index.Name);
                                           });
                if (madeForKey)
                    continue;
                object.Kind = TSchemaKind::Index;
                QStringList terms;
                for (const TIndexTerm& term : index.Terms)
                    terms << term.Text();
                object.Attributes << Attribute(SchemaLabel::Fields, terms.join(Joiner), TAttributeRole::Identity)
                                  << Attribute(SchemaLabel::IsUnique,
                                               index.Unique ? QStringLiteral("unique") : QStringLiteral("not unique"),
                                               TAttributeRole::Portable)
                                  << Attribute(SchemaLabel::Method, index.Method, TAttributeRole::SameEngine);
            }
            object.Statement = dialect.Creation(object);
            reading.Objects << object;
        }
    }

    // Check constraints, their clauses as the server normalised them. One
    // written on its column's line is named after the column.
    if (!wanted.isEmpty()) {
        QSqlQuery query = RunBoundQuery(db, QStringLiteral(
            "SELECT TABLE_NAME, CONSTRAINT_NAME, LEVEL, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
            "WHERE CONSTRAINT_SCHEMA = DATABASE() ORDER BY TABLE_NAME, CONSTRAINT_NAME"));
        static const QRegularExpression madeUp(QStringLiteral("^CONSTRAINT_\\d+$"));
        while (query.next()) {
            if (!isWanted(query.value(0)))
                continue;
            TSchemaObject object;
            object.Kind = TSchemaKind::Check;
            object.Table = query.value(0).toString();
            object.Name = query.value(1).toString();
            object.NamedByEngine = query.value(2).toString() == QStringLiteral("Column")
                                   || madeUp.match(object.Name).hasMatch();
            object.Attributes << Attribute(SchemaLabel::Expression, query.value(3).toString(), TAttributeRole::SameEngine);
            object.Statement = dialect.Creation(object);
            // MODIFY COLUMN drops a check written on the column's line
            // unless it restates it: it goes with the column's type, and is
            // made (and dropped) by restating its column.
            if (query.value(2).toString() == QStringLiteral("Column"))
                for (TSchemaObject& column : reading.Objects)
                    if (column.Kind == TSchemaKind::Column && column.Table == object.Table
                        && column.Name == object.Name && !column.Statement.isEmpty()) {
                        column.Statement += QStringLiteral(" CHECK (%1)").arg(object.Value(SchemaLabel::Expression));
                        object.Statement = dialect.AlterColumn(column, column).value(0);
                    }
            reading.Objects << object;
        }
    }

    // Triggers: MariaDB has no disabled trigger, so no "enabled". The
    // statement is written from the catalog rather than SHOW CREATE
    // TRIGGER's, which names the definer, an account of this server only.
    if (!wanted.isEmpty()) {
        QSqlQuery query = RunBoundQuery(db, QStringLiteral(
            "SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT "
            "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
            "ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER"));
        while (query.next()) {
            if (!isWanted(query.value(0)))
                continue;
            TSchemaObject object;
            object.Kind = TSchemaKind::Trigger;
            object.Table = query.value(0).toString();
            object.Name = query.value(1).toString();
            object.Attributes << Attribute(SchemaLabel::Timing, query.value(2).toString().toUpper(), TAttributeRole::Portable)
                              << Attribute(SchemaLabel::Events, query.value(3).toString().toUpper(), TAttributeRole::Portable)
                              << Attribute(SchemaLabel::Body, query.value(4).toString(), TAttributeRole::SameEngine);
            object.Statement = dialect.Creation(object);
            reading.Objects << object;
        }
    }

    if (!wholeDatabase)
        return reading;

    {
        QSqlQuery query = RunBoundQuery(db, QStringLiteral(
            "SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION FROM information_schema.VIEWS "
            "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
        while (query.next()) {
            TSchemaObject object;
            object.Kind = TSchemaKind::View;
            object.Name = query.value(0).toString();
            QString definition = WithoutDatabase(query.value(1).toString(), database);
            const QString checkOption = query.value(2).toString().toUpper();
            if (checkOption == QStringLiteral("CASCADED") || checkOption == QStringLiteral("LOCAL"))
                definition += QStringLiteral(" WITH %1 CHECK OPTION").arg(checkOption);
            object.Attributes << Attribute(SchemaLabel::Definition, definition, TAttributeRole::SameEngine);
            object.Statement = dialect.Creation(object);
            reading.Objects << object;
        }
    }

    // A sequence is a table of one row holding its settings and where it
    // stands: all of them read by one union, the current value left out.
    if (!sequences.isEmpty()) {
        QStringList selects;
        QList<QString> names(sequences.cbegin(), sequences.cend());
        std::sort(names.begin(), names.end());
        for (const QString& name : names)
            selects << QStringLiteral("SELECT %1, minimum_value, maximum_value, start_value, increment, cycle_option "
                                      "FROM %2")
                           .arg(Literal(name), dialect.Quote(name));
        QSqlQuery query = RunBoundQuery(db, selects.join(QStringLiteral(" UNION ALL ")));
        while (query.next()) {
            TSchemaObject object;
            object.Kind = TSchemaKind::Sequence;
            object.Name = query.value(0).toString();
            object.Attributes << Attribute(SchemaLabel::Type, QStringLiteral("bigint"), TAttributeRole::Portable)
                              << Attribute(SchemaLabel::Start, query.value(3).toString(), TAttributeRole::Portable)
                              << Attribute(SchemaLabel::Increment, query.value(4).toString(), TAttributeRole::Portable)
                              << Attribute(SchemaLabel::Minimum, query.value(1).toString(), TAttributeRole::Portable)
                              << Attribute(SchemaLabel::Maximum, query.value(2).toString(), TAttributeRole::Portable)
                              << Attribute(SchemaLabel::Cycle,
                                           query.value(5).toInt() != 0 ? QStringLiteral("cycle")
                                                                       : QStringLiteral("no cycle"),
                                           TAttributeRole::Portable);
            object.Statement = dialect.Creation(object);
            reading.Objects << object;
        }
    }
    return reading;
}
