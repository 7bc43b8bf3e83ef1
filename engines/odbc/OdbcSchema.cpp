// ODBC's schema reading: what the catalog functions SQLPrimaryKeys,
// SQLForeignKeys and SQLStatistics tell of each table, and the kinds they
// cannot tell named once.
#include "engines/odbc/OdbcEngine.h"

#include "base/Exception.h"
#include "engines/common/ShownNames.h"
#include "engines/odbc/OdbcStatement.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString Joiner = QStringLiteral(", ");

// An ODBC referential action (SQL_CASCADE...) as SQL names it.
QString RuleText(std::optional<qint64> rule)
{
    // A rule the data source leaves null counts as NO ACTION, the same as a number that none of
    // the cases knows.
    switch (rule.value_or(SQL_NO_ACTION)) {
    case SQL_CASCADE: return QStringLiteral("CASCADE");
    case SQL_RESTRICT: return QStringLiteral("RESTRICT");
    case SQL_SET_NULL: return QStringLiteral("SET NULL");
    case SQL_SET_DEFAULT: return QStringLiteral("SET DEFAULT");
    default: return QStringLiteral("NO ACTION");
    }
}

// A key's DEFERRABILITY as SQL words; none where it is checked at once.
std::optional<QString> DeferrableText(std::optional<qint64> deferrability)
{
    // A null DEFERRABILITY counts as not deferrable and gives no value, as does any number other
    // than the two deferrable ones.
    switch (deferrability.value_or(SQL_NOT_DEFERRABLE)) {
    case SQL_INITIALLY_DEFERRED: return QStringLiteral("DEFERRABLE INITIALLY DEFERRED");
    case SQL_INITIALLY_IMMEDIATE: return QStringLiteral("DEFERRABLE");
    default: return std::nullopt;
    }
}

// Whether the engine behind the source made the name up, as far as its
// pattern tells: PostgreSQL's "<table>_<fields>_<suffix>", MariaDB's
// "<table>_ibfk_<n>" and a unique key named after its first field.
bool MadeUpName(const QString& name, const QString& table, const QStringList& fields, const QString& suffix)
{
    // At least one digit is needed and nothing but digits may follow, so an empty rest or a rest
    // such as "1_old" doesn't count as a number.
    static const QRegularExpression numbered(QStringLiteral("^\\d+$"));
    QStringList words{table};
    words << fields;
    // For table "orders", field "customer_id" and suffix "fkey" this builds
    // "orders_customer_id_fkey". That name matches as it stands or with digits behind it, as in
    // "orders_customer_id_fkey1", which PostgreSQL picks when the plain name is taken.
    const QString postgres = words.join(QLatin1Char('_')) + QLatin1Char('_') + suffix;
    if (name == postgres || (name.startsWith(postgres) && numbered.match(name.mid(postgres.size())).hasMatch()))
        return true;
    // Foreign keys are decided here, so "orders_ibfk_1" matches for table "orders", while a
    // foreign key named after its first field doesn't: that rule is kept for unique keys.
    const QString mariaDb = table + QStringLiteral("_ibfk_");
    if (suffix == QStringLiteral("fkey"))
        return name.startsWith(mariaDb) && numbered.match(name.mid(mariaDb.size())).hasMatch();
    return suffix == QStringLiteral("key") && !fields.isEmpty() && name == fields.first();
}

} // namespace

// The order of the three catalog reads matters for each table: the index step needs the primary
// key's name and the list of foreign keys to leave out indexes that belong to them. Objects are
// appended as they are found, so each table gives its primary key, then its foreign keys, then its
// indexes. A failing call throws, and no partial reading is returned.
TSchemaReading TOdbcEngine::ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                                       const QString& databaseName) const
{
    const auto attribute = [](const char* label, const QString& value, TAttributeRole role) {
        return TSchemaAttribute{QString::fromLatin1(label), value, role};
    };
    // The list is read once for every table asked for.
    const QList<TTableName> known = ReadTables(db);
    TSchemaReading reading;
    for (const QString& asked : tables) {
        std::optional<TTableName> found;
        // The whole list is searched with exact case before case is ignored, so with both "Orders"
        // and "orders" present each is found by its own spelling. Within a pass the first listed
        // match wins, by its shown name or its bare name.
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
            for (const TTableName& candidate : known)
                if (!found && (candidate.Shown.compare(asked, sensitivity) == 0
                               || candidate.Name.compare(asked, sensitivity) == 0))
                    found = candidate;
        // One name that matches nothing ends the reading for all the tables asked for.
        if (!found)
            throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(asked, databaseName),
                            TErrorKind::General, databaseName);
        const TTableName& name = *found;
        const TArg catalog(name.Catalog), schema(name.Schema), table(name.Name);

        // Kept outside the block below because the index step compares against it. It stays empty
        // where the table has no primary key or the key has no name, and then it excludes no
        // index, since nameless index rows are dropped.
        QString primaryKeyName;
        {
            // The block frees this statement before the next catalog call opens its own, as a data
            // source may allow just one active statement per connection.
            TStatement statement(db);
            statement.Check(SQLPrimaryKeysW(statement.Handle(), catalog.Data(), catalog.Length(), schema.Data(),
                                            schema.Length(), table.Data(), table.Length()));
            // Sorted by position in the key, whatever order the rows come in: (2, "line") and then
            // (1, "order_id") still give "order_id, line".
            QMap<qint64, QString> fields;
            while (statement.Fetch()) {
                const QString column = statement.Text(4);
                // A row without a position goes behind the fields collected so far: after two
                // fields it gets 3.
                const qint64 position = statement.Integer(5).value_or(fields.size() + 1);
                primaryKeyName = statement.Text(6);
                fields.insert(position, column);
            }
            if (!fields.isEmpty()) {
                TSchemaObject key;
                key.Kind = TSchemaKind::PrimaryKey;
                key.Table = name.Shown;
                key.Name = primaryKeyName;
                // A table has one primary key, known by its fields.
                key.NamedByEngine = true;
                key.Attributes << attribute(SchemaLabel::Fields, fields.values().join(Joiner), TAttributeRole::Identity);
                reading.Objects << key;
            }
        }

        // One foreign key gathered from one row per field. Fields and ReferencedFields grow
        // together, so the same index in both names a pair.
        struct TKey
        {
            QString Name;
            QStringList Fields;
            QString Referenced;
            QStringList ReferencedFields;
            QString OnDelete, OnUpdate;
            std::optional<QString> Deferrable;
        };
        QList<TKey> foreignKeys;
        {
            TStatement statement(db);
            // The referenced table is left null and this table is given as the referencing one,
            // which asks for the keys this table holds and not for those pointing at it.
            statement.Check(SQLForeignKeysW(statement.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, catalog.Data(),
                                            catalog.Length(), schema.Data(), schema.Length(), table.Data(),
                                            table.Length()));
            // Rows come by referenced table, key name and position.
            while (statement.Fetch()) {
                // Columns are read in ascending order, values that aren't needed included, because
                // an ODBC driver need not support SQLGetData going back to an earlier column.
                statement.Text(1);
                const QString referencedSchema = statement.Text(2);
                const QString referenced = statement.Text(3);
                const QString referencedField = statement.Text(4);
                statement.Text(5);
                statement.Text(6);
                statement.Text(7);
                const QString field = statement.Text(8);
                const qint64 position = statement.Integer(9).value_or(1);
                // The catalog gives the update rule before the delete rule, while TKey holds
                // OnDelete first; the initialiser below follows TKey's order.
                const QString onUpdate = RuleText(statement.Integer(10));
                const QString onDelete = RuleText(statement.Integer(11));
                const QString keyName = statement.Text(12);
                statement.Text(13);
                const std::optional<QString> deferrable = DeferrableText(statement.Integer(14));
                // Position 1 starts a new key even when the name is unchanged, which keeps two
                // nameless keys apart. Rows (1, "fk_a"), (2, "fk_a"), (1, "fk_b") give two keys,
                // the first with two fields. The test for an empty list must come before last() is
                // called. A referenced table in this table's own schema is passed on without its
                // schema.
                if (position == 1 || foreignKeys.isEmpty() || foreignKeys.last().Name != keyName)
                    foreignKeys << TKey{keyName, {}, ShownTableName(referencedSchema == name.Schema ? QString() : referencedSchema, referenced),
                                        {}, onDelete, onUpdate, deferrable};
                foreignKeys.last().Fields << field;
                foreignKeys.last().ReferencedFields << referencedField;
            }
        }
        for (const TKey& key : foreignKeys) {
            TSchemaObject object;
            object.Kind = TSchemaKind::ForeignKey;
            object.Table = name.Shown;
            object.Name = key.Name;
            // A key without a name has none that a user chose, so it counts as named by the
            // engine.
            object.NamedByEngine = key.Name.isEmpty() || MadeUpName(key.Name, name.Name, key.Fields, QStringLiteral("fkey"));
            // Deferrable is built without the helper because its value may be absent, and the
            // helper takes only a present string.
            object.Attributes
                << attribute(SchemaLabel::Fields, key.Fields.join(Joiner), TAttributeRole::Identity)
                << attribute(SchemaLabel::References, key.Referenced + QStringLiteral(" (") + key.ReferencedFields.join(Joiner) + QLatin1Char(')'),
                             TAttributeRole::Identity)
                << attribute(SchemaLabel::OnDelete, key.OnDelete, TAttributeRole::Portable)
                << attribute(SchemaLabel::OnUpdate, key.OnUpdate, TAttributeRole::Portable)
                << TSchemaAttribute{QLatin1String(SchemaLabel::Deferrable), key.Deferrable, TAttributeRole::Portable};
            reading.Objects << object;
        }

        // Indexes, but the primary key's. A unique index of plain fields
        // is a unique constraint, as the catalog cannot tell them apart;
        // an index a foreign key made for itself (MariaDB's) belongs to
        // the key.
        {
            struct TIndex
            {
                QString Name;
                bool Unique = false;
                bool Plain = true;
                QStringList Fields;
                QStringList Terms;
            };
            QList<TIndex> indexes;
            TStatement statement(db);
            // Unique and other indexes are both asked for. SQL_QUICK spares the source from
            // working out cardinality and page counts, which aren't read here.
            statement.Check(SQLStatisticsW(statement.Handle(), catalog.Data(), catalog.Length(), schema.Data(),
                                           schema.Length(), table.Data(), table.Length(), SQL_INDEX_ALL, SQL_QUICK));
            while (statement.Fetch()) {
                const std::optional<qint64> nonUnique = statement.Integer(4);
                statement.Text(5);
                const QString indexName = statement.Text(6);
                // A row of type SQL_TABLE_STAT describes the table itself and not an index. A null
                // type is treated the same way, and the remaining columns of such a row are left
                // unread.
                const qint64 type = statement.Integer(7).value_or(SQL_TABLE_STAT);
                if (type == SQL_TABLE_STAT || indexName.isEmpty())
                    continue;
                // The field's position is read but not used: the order of fields in an index is
                // the order in which its rows arrive.
                statement.Integer(8);
                const QString column = statement.Text(9);
                // A null here, where the source doesn't tell the sort order, counts as ascending.
                const bool descending = statement.Text(10) == QStringLiteral("D");
                // Rows of one index follow each other, so a change of name starts the next one. A
                // null NON_UNIQUE counts as not unique.
                if (indexes.isEmpty() || indexes.last().Name != indexName)
                    indexes << TIndex{indexName, nonUnique.value_or(1) == 0, true, {}, {}};
                indexes.last().Fields << column;
                indexes.last().Terms << (descending ? column + QStringLiteral(" DESC") : column);
                // One descending field is enough to make the index not plain for good. A unique
                // index on "a, b DESC" is therefore reported below as an index with its terms, not
                // as a unique constraint that would lose the direction.
                indexes.last().Plain = indexes.last().Plain && !descending;
            }
            for (const TIndex& index : indexes) {
                if (index.Name == primaryKeyName)
                    continue;
                // The fields must be the same in the same order, and the index must bear the key's
                // name or that of its first field. An index "idx_customer" on the same field is
                // still reported. first() is valid because each key receives a field as soon as it
                // is added.
                if (!index.Unique && index.Plain
                    && std::any_of(foreignKeys.cbegin(), foreignKeys.cend(), [&](const TKey& key) {
                           return key.Fields == index.Fields && (key.Name == index.Name || key.Fields.first() == index.Name);
                       }))
                    continue;
                TSchemaObject object;
                object.Table = name.Shown;
                object.Name = index.Name;
                if (index.Unique && index.Plain) {
                    object.Kind = TSchemaKind::Unique;
                    // For table "users" and field "email", both "users_email_key" and "email"
                    // count as made up.
                    object.NamedByEngine = MadeUpName(index.Name, name.Name, index.Fields, QStringLiteral("key"));
                    object.Attributes << attribute(SchemaLabel::Fields, index.Fields.join(Joiner), TAttributeRole::Identity);
                } else {
                    object.Kind = TSchemaKind::Index;
                    object.Attributes
                        << attribute(SchemaLabel::Fields, index.Terms.join(Joiner), TAttributeRole::Identity)
                        << attribute(SchemaLabel::IsUnique, index.Unique ? QStringLiteral("unique") : QStringLiteral("not unique"),
                                     TAttributeRole::Portable);
                }
                reading.Objects << object;
            }
        }
    }
    // These kinds are not read above, so their absence from Objects doesn't mean that the database
    // has none.
    reading.Unknown << QStringLiteral("columns' nullability and defaults") << QStringLiteral("check constraints")
                    << QStringLiteral("triggers");
    // Views and sequences don't belong to a single table, so they are named only when the whole
    // database was asked for.
    if (wholeDatabase)
        reading.Unknown << QStringLiteral("views") << QStringLiteral("sequences");
    return reading;
}
