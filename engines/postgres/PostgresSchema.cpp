// PostgreSQL's schema reading: the columns, keys, constraints, indexes and
// triggers of the tables asked for and, for a whole database, its views and
// sequences, each kind read for every table at once from pg_catalog, in the
// normal form the server's own pg_get_*def functions give.
//
// A serial column (its default nextval of a sequence the column owns) is an
// auto-increment column, with no default of its own: that default only
// says which sequence numbers it. The sequences of serial and identity
// columns are part of their columns, never sequences of their own; so are
// the objects of extensions, which are the extension's, not the user's.
#include "engines/postgres/PostgresEngine.h"

#include "base/Exception.h"
#include "engines/common/ShownNames.h"
#include "engines/postgres/PostgresDialect.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A requested table as the reading names it.
struct TReadTable
{
    // Every object read from a table carries this spelling as its Table, so a caller finds its own
    // names again in the result. Name serves the naming test instead: the server builds its names
    // from relname, never from a schema-qualified or quoted spelling, so the two must not be
    // swapped.
    QString Shown;  // as the caller spelt it
    QString Name;   // pg_class.relname
};

// The schemas a user's objects live in: not the system's own.
const char* const UserSchema = R"(n.nspname NOT IN ('pg_catalog', 'information_schema')
        AND n.nspname NOT LIKE 'pg\_toast%' AND n.nspname NOT LIKE 'pg\_temp\_%')";

// Not an object an extension made.
const char* const NotExtensionMember = R"(NOT EXISTS (
        SELECT 1 FROM pg_catalog.pg_depend e
        WHERE e.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND e.objid = c.oid AND e.deptype = 'e'))";

// The schema a relation shows with in the table list: none where its plain
// name reaches it.
const char* const ShownSchema = R"(CASE WHEN n.nspname = ANY (pg_catalog.current_schemas(false))
                 AND pg_catalog.pg_table_is_visible(c.oid) THEN '' ELSE n.nspname END)";

// Finds every requested table at once, as FindRelation finds one: a name
// with a schema in that schema, or else (typed without quotes) a table of
// the search path whose own name holds the dot; a plain name the first
// table of that name on the search path.
QHash<QString, TReadTable> FindTables(QSqlDatabase& db, const QStringList& tables, const QString& databaseName)
{
    // All the names travel as one JSON parameter, so a single query resolves them however many
    // there are. Each request carries its index in the list, which ties a result row to its table
    // without relying on row order.
    QJsonArray requests;
    for (int i = 0; i < tables.size(); ++i) {
        const QString& table = tables[i];
        // A name that does not parse as a shown table name is not refused here: its raw text is
        // looked up on the search path, and fails below if no relation has it.
        const std::optional<TShownTableName> shown = ParseShownTableName(table);
        QJsonObject request{{QStringLiteral("i"), i}};
        if (shown && !shown->Schema.isEmpty()) {
            request.insert(QStringLiteral("schema"), shown->Schema);
            request.insert(QStringLiteral("name"), shown->Table);
            // Typed without quotes, a.b can mean table b of schema a or a table whose own name is
            // "a.b", so both readings are sent. With quotes the split is certain and only the
            // schema reading goes out; the missing key arrives as null, which matches no relname.
            if (!shown->Quoted)
                request.insert(QStringLiteral("visible"), table);
        } else {
            request.insert(QStringLiteral("visible"), shown ? shown->Table : table);
        }
        requests.append(request);
    }
    // The second lookup runs only where the first found nothing (s.oid IS NULL), so a schema match
    // wins over a dotted table name. Its order by array_position with LIMIT 1 takes the earliest
    // schema of the search path. Both are left joins, so a name nobody matches still returns a
    // row, with a null oid, instead of dropping out unnoticed.
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT r.i, COALESCE(s.oid, v.oid), COALESCE(s.relname, v.relname)
        FROM pg_catalog.json_to_recordset(?::pg_catalog.json) AS r(i integer, schema text, name text, visible text)
        LEFT JOIN LATERAL (
            SELECT c.oid, c.relname
            FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname = r.schema AND c.relname = r.name) s ON true
        LEFT JOIN LATERAL (
            SELECT c.oid, c.relname
            FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE s.oid IS NULL AND c.relkind IN ('r', 'v', 'm', 'p', 'f')
              AND c.relname = r.visible AND n.nspname = ANY (pg_catalog.current_schemas(false))
            ORDER BY pg_catalog.array_position(pg_catalog.current_schemas(false), n.nspname)
            LIMIT 1) v ON true)"),
        {QString::fromUtf8(QJsonDocument(requests).toJson(QJsonDocument::Compact))});
    QHash<QString, TReadTable> found;
    while (query.next()) {
        const QString& table = tables[query.value(0).toInt()];
        // One table that cannot be found fails the whole reading, before any columns or
        // constraints are read.
        if (query.isNull(1))
            throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName),
                            TErrorKind::General, databaseName);
        // The key is the oid as text, the same form in which the later queries return attrelid,
        // conrelid and the like, so their rows look their table up directly. Two spellings of one
        // table share one entry, which keeps the spelling inserted last.
        found.insert(query.value(1).toString(), {table, query.value(2).toString()});
    }
    return found;
}

// The oids as an array literal for "= ANY (?::oid[])".
QString OidArray(const QHash<QString, TReadTable>& tables)
{
    // Oids are plain digits, so the elements need no quoting: two tables give {16384,16390}. An
    // empty hash gives {}, a valid array that matches no row.
    return QLatin1Char('{') + QStringList(tables.keyBegin(), tables.keyEnd()).join(QLatin1Char(',')) + QLatin1Char('}');
}

// Lists of names come from the server as JSON arrays, so a name holding a comma, quote or brace
// arrives whole. A null column, as json_agg gives over no rows, reads as an empty text, which
// parses to no document and so to an empty list.
QStringList JsonTexts(const QVariant& json)
{
    QStringList texts;
    for (const QJsonValue& value : QJsonDocument::fromJson(json.toString().toUtf8()).array())
        texts << value.toString();
    return texts;
}

QString Joined(const QStringList& list)
{
    return list.join(QStringLiteral(", "));
}

// A value of nullopt still adds the attribute, under its label but without a value. Objects of one
// kind therefore carry the same labels whether or not a setting is present.
TSchemaAttribute Attribute(const char* label, const std::optional<QString>& value, TAttributeRole role)
{
    return TSchemaAttribute{QLatin1String(label), value, role};
}

// Whether the server made the name up, as it names an object after its
// table and columns: "label" or, where that name was taken, "label" and a
// number.
bool ChosenByServer(const QString& name, const QString& table, const QStringList& columns, const QString& label)
{
    // With no columns this is empty, which is how primary keys and checks over several columns ask
    // for a name made of the table and label alone.
    const QString joined = columns.join(QLatin1Char('_'));
    if (name == TPostgresDialect::ChosenName(table, joined, label))
        return true;
    // Walks back over the trailing digits to find the number the server adds when a name is taken.
    // For orders_total_check12 with the label check it stops just after "check", leaving 12 as the
    // number.
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit())
        --digits;
    // The number is joined to the label (check12) and the whole name built again, rather than cut
    // off before comparing: the server shortens the table and column parts, not the label, to fit
    // its length limit, so a longer label can leave less of them. A name with no trailing digits
    // has already failed the first test.
    return digits < name.size()
           && name == TPostgresDialect::ChosenName(table, joined, label + name.mid(digits));
}

QString ActionWord(const QString& code)
{
    // An empty code counts as 'a', NO ACTION, which also keeps code[0] from reading past the end
    // of an empty string.
    switch (code.isEmpty() ? 'a' : code[0].toLatin1()) {
    case 'r': return QStringLiteral("RESTRICT");
    case 'c': return QStringLiteral("CASCADE");
    case 'n': return QStringLiteral("SET NULL");
    case 'd': return QStringLiteral("SET DEFAULT");
    default: return QStringLiteral("NO ACTION");
    }
}

std::optional<QString> DeferrableWords(bool deferrable, bool deferred)
{
    // The deferred flag matters only for a deferrable constraint. NOT DEFERRABLE is the default
    // and is given as no value, not as words.
    if (!deferrable)
        return std::nullopt;
    return deferred ? QStringLiteral("DEFERRABLE INITIALLY DEFERRED") : QStringLiteral("DEFERRABLE");
}

// confmatchtype; SIMPLE, the default, is none.
std::optional<QString> MatchWord(const QString& code)
{
    if (code == QLatin1String("f"))
        return QStringLiteral("FULL");
    if (code == QLatin1String("p"))
        return QStringLiteral("PARTIAL");
    return std::nullopt;
}

// Reads name, nullability, default, collation, identity and type in one query, ordered by table
// oid and then by attnum, so a table's columns come in their declared order. System columns
// (attnum below 1) and dropped ones, whose rows stay in pg_attribute, are filtered out.
void ReadColumns(QSqlDatabase& db, const QHash<QString, TReadTable>& tables, TSchemaReading& reading)
{
    // A collation shows only where it is not the type's own; one outside
    // pg_catalog with its schema.
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT a.attrelid, a.attname, a.attnotnull, pg_catalog.pg_get_expr(d.adbin, d.adrelid), a.attgenerated,
               a.attidentity, CASE WHEN cn.nspname = 'pg_catalog' THEN '' ELSE cn.nspname END, co.collname,
               pg_catalog.format_type(a.atttypid, a.atttypmod),
               EXISTS (SELECT 1 FROM pg_catalog.pg_depend o JOIN pg_catalog.pg_class s ON s.oid = o.objid
                       WHERE o.classid = 'pg_catalog.pg_class'::pg_catalog.regclass
                         AND o.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass
                         AND o.refobjid = a.attrelid AND o.refobjsubid = a.attnum AND o.deptype = 'a'
                         AND s.relkind = 'S'
                         AND pg_catalog.pg_get_expr(d.adbin, d.adrelid)
                             = 'nextval(' || pg_catalog.quote_literal(s.oid::pg_catalog.regclass::text) || '::regclass)')
        FROM pg_catalog.pg_attribute a
        JOIN pg_catalog.pg_type t ON t.oid = a.atttypid
        LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
        LEFT JOIN pg_catalog.pg_collation co ON co.oid = a.attcollation AND a.attcollation <> t.typcollation
        LEFT JOIN pg_catalog.pg_namespace cn ON cn.oid = co.collnamespace
        WHERE a.attrelid = ANY (?::pg_catalog.oid[]) AND a.attnum > 0 AND NOT a.attisdropped
        ORDER BY a.attrelid, a.attnum)"), {OidArray(tables)});
    while (query.next()) {
        TSchemaObject column;
        column.Kind = TSchemaKind::Column;
        column.Table = tables.value(query.value(0).toString()).Shown;
        column.Name = query.value(1).toString();
        // True only if the column owns a sequence (deptype 'a') and its default is exactly nextval
        // of that sequence. Both sides of the comparison are written by the server under the same
        // search path, so they agree on whether the name has a schema. A column drawing on a
        // sequence it does not own stays an ordinary column with a default.
        const bool serial = query.value(9).toBool();
        std::optional<QString> expression;
        // pg_attrdef holds generation expressions as well as defaults, and attgenerated tells them
        // apart. A stored expression (a + b) becomes GENERATED ALWAYS AS ((a + b)) STORED, so it
        // cannot be mistaken for a default of the same text.
        if (!query.isNull(3) && !serial)
            expression = query.value(4).toString() == QLatin1String("s")
                             ? QStringLiteral("GENERATED ALWAYS AS (%1) STORED").arg(query.value(3).toString())
                             : query.value(3).toString();
        std::optional<QString> collation;
        // The collation name is null both when the column uses its type's own collation and when
        // the type has none, since the join asks for an attcollation that differs from
        // typcollation.
        if (!query.isNull(7))
            collation = ShownTableName(query.value(6).toString(), query.value(7).toString());
        const QString identityCode = query.value(5).toString();
        // The attidentity codes are tested first, and serial only when neither applies. A serial
        // column is thus described here and has no Default, while a column that is not numbered
        // has no value at all.
        std::optional<QString> identity;
        if (identityCode == QLatin1String("a"))
            identity = QStringLiteral("always");
        else if (identityCode == QLatin1String("d"))
            identity = QStringLiteral("by default");
        else if (serial)
            identity = QStringLiteral("auto-increment");
        column.Attributes
            << Attribute(SchemaLabel::Nullable,
                         query.value(2).toBool() ? QStringLiteral("not null") : QStringLiteral("null"),
                         TAttributeRole::Portable)
            << Attribute(SchemaLabel::Default, expression, TAttributeRole::SameEngine)
            << Attribute(SchemaLabel::Collation, collation, TAttributeRole::SameEngine)
            << Attribute(SchemaLabel::Identity, identity, TAttributeRole::Portable);
        column.Statement = query.value(8).toString();
        reading.Objects << column;
    }
}

// Reads primary keys, unique constraints, foreign keys and checks. Clones of a parent's constraint
// (conparentid not 0) and checks that are merely inherited (conislocal false) are skipped, since
// they belong to the parent table.
void ReadConstraints(QSqlDatabase& db, const QHash<QString, TReadTable>& tables, const TPostgresDialect& dialect,
                     TSchemaReading& reading)
{
    // The columns are aggregated by their place in conkey and confkey, so a key on (b, a) keeps
    // that order and each foreign key column lines up with the one it references. ShownSchema
    // refers to the aliases c and n, which therefore have to stay the referenced table and its
    // schema. For other kinds the left joins leave those fields null, and they are not read.
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT k.conrelid, k.conname, k.contype,
               (SELECT pg_catalog.json_agg(a.attname ORDER BY u.o)
                FROM pg_catalog.unnest(k.conkey) WITH ORDINALITY u(n, o)
                JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.n)::text,
               %1, c.relname,
               (SELECT pg_catalog.json_agg(a.attname ORDER BY u.o)
                FROM pg_catalog.unnest(k.confkey) WITH ORDINALITY u(n, o)
                JOIN pg_catalog.pg_attribute a ON a.attrelid = k.confrelid AND a.attnum = u.n)::text,
               k.confdeltype, k.confupdtype, pg_catalog.pg_get_constraintdef(k.oid), k.condeferrable,
               k.condeferred, k.confmatchtype
        FROM pg_catalog.pg_constraint k
        LEFT JOIN pg_catalog.pg_class c ON c.oid = k.confrelid
        LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
        WHERE k.conrelid = ANY (?::pg_catalog.oid[]) AND k.contype IN ('p', 'u', 'f', 'c')
          AND k.conparentid = 0 AND (k.contype <> 'c' OR k.conislocal))")
                                                 .arg(QLatin1String(ShownSchema)),
                                    {OidArray(tables)});
    while (query.next()) {
        // The hash is const, so [] returns a copy, and the reference keeps that copy alive to the
        // end of the loop body. The key is present, because the query was limited to the oids of
        // this hash.
        const TReadTable& table = tables[query.value(0).toString()];
        TSchemaObject object;
        object.Table = table.Shown;
        object.Name = query.value(1).toString();
        // For a check these are the columns its expression uses; they serve only to test its name
        // and are not listed as Fields.
        const QStringList fields = JsonTexts(query.value(3));
        const QString definition = query.value(9).toString();
        // The query lets through only p, u, f and c, so the default branch means a check. Another
        // contype added to the WHERE clause needs its own case here, or it would be read as a
        // check.
        switch (query.value(2).toString()[0].toLatin1()) {
        case 'p':
            object.Kind = TSchemaKind::PrimaryKey;
            // The server leaves the columns out of a primary key's name: orders_pkey, whatever the
            // key is made of.
            object.NamedByEngine = ChosenByServer(object.Name, table.Name, {}, QStringLiteral("pkey"));
            break;
        case 'u':
            object.Kind = TSchemaKind::Unique;
            // Here the columns do take part: a unique constraint on code and region of orders is
            // orders_code_region_key.
            object.NamedByEngine = ChosenByServer(object.Name, table.Name, fields, QStringLiteral("key"));
            break;
        case 'f':
            object.Kind = TSchemaKind::ForeignKey;
            // Only the referencing columns appear in the name, as in orders_customer_id_fkey, not
            // the table referred to.
            object.NamedByEngine = ChosenByServer(object.Name, table.Name, fields, QStringLiteral("fkey"));
            break;
        default:
            // A check on one column is named after it, one on several after
            // the table alone.
            object.Kind = TSchemaKind::Check;
            // A check that uses no column has no conkey, so its field list is empty and it too is
            // tested against the table name alone.
            object.NamedByEngine = ChosenByServer(object.Name, table.Name, fields.size() == 1 ? fields : QStringList(),
                                                  QStringLiteral("check"));
            break;
        }
        // For a check the expression is the server's full definition, such as CHECK ((qty > 0)),
        // with the keyword included. The same text ends the Statement below.
        if (object.Kind == TSchemaKind::Check)
            object.Attributes << Attribute(SchemaLabel::Expression, definition, TAttributeRole::SameEngine);
        else
            object.Attributes << Attribute(SchemaLabel::Fields, Joined(fields), TAttributeRole::Identity);
        // The referenced table and its columns form one text, such as customers (id), or
        // sales.customers (id) where the search path does not reach the table. The schema comes
        // from ShownSchema, so the table reads here as it would in the table list.
        if (object.Kind == TSchemaKind::ForeignKey)
            object.Attributes
                << Attribute(SchemaLabel::References,
                             ShownTableName(query.value(4).toString(), query.value(5).toString())
                                 + QStringLiteral(" (") + Joined(JsonTexts(query.value(6))) + QLatin1Char(')'),
                             TAttributeRole::Identity)
                << Attribute(SchemaLabel::OnDelete, ActionWord(query.value(7).toString()), TAttributeRole::Portable)
                << Attribute(SchemaLabel::OnUpdate, ActionWord(query.value(8).toString()), TAttributeRole::Portable)
                << Attribute(SchemaLabel::Deferrable, DeferrableWords(query.value(10).toBool(), query.value(11).toBool()),
                             TAttributeRole::Portable)
                << Attribute(SchemaLabel::Match, MatchWord(query.value(12).toString()), TAttributeRole::SameEngine);
        // The three values go in with a single arg call, which fills all the places in one pass.
        // Chained calls would scan the text already inserted, and a name or a check holding %1 or
        // %2 would be rewritten.
        object.Statement = QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3")
                               .arg(dialect.RelationSql(table.Shown), dialect.Quote(object.Name), definition);
        reading.Objects << object;
    }
}

// The indexes a constraint does not stand behind: a key's or a unique
// constraint's index is that constraint. A partition's clone of its
// parent's index is the parent's, as are the keys and checks a partition
// takes from its parent.
void ReadIndexes(QSqlDatabase& db, const QHash<QString, TReadTable>& tables, TSchemaReading& reading)
{
    // Each key term: its column (none for an expression), its text as the
    // server writes it, and its option bits (1 descending, 2 nulls first).
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT i.indrelid, ic.relname, i.indisunique, am.amname, pg_catalog.pg_get_expr(i.indpred, i.indrelid, true),
               pg_catalog.pg_get_indexdef(i.indexrelid),
               (SELECT pg_catalog.json_agg(pg_catalog.json_build_array(
                           a.attname, pg_catalog.pg_get_indexdef(i.indexrelid, u.o::integer, true),
                           i.indoption[(u.o - 1)::integer]) ORDER BY u.o)
                FROM pg_catalog.unnest(i.indkey::pg_catalog.int2[]) WITH ORDINALITY u(n, o)
                LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = u.n AND u.n <> 0
                WHERE u.o <= i.indnkeyatts)::text,
               (SELECT pg_catalog.string_agg(a.attname, ', ' ORDER BY u.o)
                FROM pg_catalog.unnest(i.indkey::pg_catalog.int2[]) WITH ORDINALITY u(n, o)
                JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = u.n
                WHERE u.o > i.indnkeyatts),
               (SELECT pg_catalog.json_agg(pg_catalog.json_build_array(
                           u.o, CASE WHEN cn.nspname = 'pg_catalog' THEN '' ELSE cn.nspname END, oc.opcname)
                           ORDER BY u.o)
                FROM pg_catalog.unnest(i.indclass::pg_catalog.oid[]) WITH ORDINALITY u(c, o)
                JOIN pg_catalog.pg_opclass oc ON oc.oid = u.c
                JOIN pg_catalog.pg_namespace cn ON cn.oid = oc.opcnamespace
                WHERE NOT oc.opcdefault)::text
        FROM pg_catalog.pg_index i
        JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid
        JOIN pg_catalog.pg_am am ON am.oid = ic.relam
        WHERE i.indrelid = ANY (?::pg_catalog.oid[])
          AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_inherits h WHERE h.inhrelid = i.indexrelid)
          AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k
                          WHERE k.conindid = i.indexrelid AND k.conrelid = i.indrelid AND k.contype IN ('p', 'u', 'x')))"),
                                    {OidArray(tables)});
    while (query.next()) {
        // As in ReadConstraints, a copy held by reference, whose key is sure to be there because
        // the query asked only for these oids.
        const TReadTable& table = tables[query.value(0).toString()];
        TSchemaObject index;
        index.Kind = TSchemaKind::Index;
        index.Table = table.Shown;
        index.Name = query.value(1).toString();
        // Two lists filled in step: terms holds what is shown, with sort words, and naming the
        // bare words for the name test, since a server-made name does not mention DESC or NULLS.
        QStringList terms, naming;
        for (const QJsonValue& value : QJsonDocument::fromJson(query.value(6).toString().toUtf8()).array()) {
            const QJsonArray term = value.toArray();
            // An indkey entry of 0 stands for an expression. The join skips it, so its column name
            // is null, and the text has to come from pg_get_indexdef instead.
            const bool expression = term[0].isNull();
            const int options = term[2].toInt();
            // Worked through the four values: 0 adds nothing, 1 gives DESC NULLS LAST, 2 gives
            // NULLS FIRST, and 3 gives DESC alone, since nulls first is what descending order
            // means by itself.
            const bool descending = options & 1;
            const bool nullsFirst = options & 2;
            // An expression is put in parentheses, so lower(name) shows as (lower(name)) and
            // cannot be taken for a column of that name.
            QString text = expression ? QLatin1Char('(') + term[1].toString() + QLatin1Char(')') : term[0].toString();
            if (descending)
                text += QStringLiteral(" DESC");
            // Nulls come last going up and first going down unless told.
            if (nullsFirst != descending)
                text += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            terms << text;
            naming << (expression ? QStringLiteral("expr") : term[0].toString());
        }
        // The terms whose operator class is not their type's default.
        QStringList classes;
        // The field is null when every operator class is its type's default, which parses to an
        // empty array and leaves classes empty.
        for (const QJsonValue& value : QJsonDocument::fromJson(query.value(8).toString().toUtf8()).array()) {
            const QJsonArray entry = value.toArray();
            // WITH ORDINALITY counts from 1 and the list from 0. The range test below keeps an
            // entry without a matching term from reading outside the list.
            const qsizetype term = entry[0].toInt() - 1;
            // The sort words are cut off the term again, because an operator class belongs to the
            // column and not to its direction: code DESC with text_pattern_ops is listed as code
            // text_pattern_ops.
            if (term >= 0 && term < terms.size())
                classes << terms[term].section(QStringLiteral(" DESC"), 0, 0).section(QStringLiteral(" NULLS "), 0, 0)
                                   + QLatin1Char(' ') + ShownTableName(entry[1].toString(), entry[2].toString());
        }
        // The label is idx for unique indexes as well: the server uses key only for an index made
        // by a unique constraint, and those are excluded by the query.
        index.NamedByEngine = ChosenByServer(index.Name, table.Name, naming, QStringLiteral("idx"));
        // Predicate is null for an index over all rows, and Include for one without included
        // columns, as string_agg over no rows gives null. Both pass on as no value, as does an
        // empty class list, so absence is never shown as an empty text.
        index.Attributes << Attribute(SchemaLabel::Fields, Joined(terms), TAttributeRole::Identity)
                         << Attribute(SchemaLabel::IsUnique,
                                      query.value(2).toBool() ? QStringLiteral("unique") : QStringLiteral("not unique"),
                                      TAttributeRole::Portable)
                         << Attribute(SchemaLabel::Predicate,
                                      query.isNull(4) ? std::nullopt : std::optional<QString>(query.value(4).toString()),
                                      TAttributeRole::SameEngine)
                         << Attribute(SchemaLabel::Method, query.value(3).toString(), TAttributeRole::SameEngine)
                         << Attribute(SchemaLabel::Include,
                                      query.isNull(7) ? std::nullopt : std::optional<QString>(query.value(7).toString()),
                                      TAttributeRole::SameEngine)
                         << Attribute(SchemaLabel::OperatorClasses,
                                      classes.isEmpty() ? std::nullopt : std::optional<QString>(Joined(classes)),
                                      TAttributeRole::SameEngine);
        // The server's complete CREATE INDEX, which also keeps settings that have no attribute
        // above, such as storage parameters.
        index.Statement = query.value(5).toString();
        reading.Objects << index;
    }
}

// Reads the triggers users made on the tables. The parent's oid is fetched through to_jsonb rather
// than as a column, because naming tgparentid directly would fail to parse on a server that lacks
// it. Through JSON a missing key is merely null, which COALESCE turns into 0, meaning no parent.
void ReadTriggers(QSqlDatabase& db, const QHash<QString, TReadTable>& tables, TSchemaReading& reading)
{
    // The server's own triggers (those behind foreign keys) are no user's;
    // a partition's clone of its parent's trigger is the parent's (marked
    // internal up to PostgreSQL 12, by tgparentid from 13 on).
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT t.tgrelid, t.tgname, t.tgtype, t.tgenabled, pg_catalog.pg_get_triggerdef(t.oid)
        FROM pg_catalog.pg_trigger t
        WHERE t.tgrelid = ANY (?::pg_catalog.oid[]) AND NOT t.tgisinternal
          AND COALESCE((pg_catalog.to_jsonb(t) ->> 'tgparentid')::pg_catalog.oid, 0) = 0)"), {OidArray(tables)});
    while (query.next()) {
        TSchemaObject trigger;
        trigger.Kind = TSchemaKind::Trigger;
        trigger.Table = tables[query.value(0).toString()].Shown;
        trigger.Name = query.value(1).toString();
        // tgtype's bits, as the server's trigger.h numbers them.
        const int type = query.value(2).toInt();
        // AFTER has no bit of its own: it is what remains when neither 64 nor 2 is set. A type of
        // 23 is 16 + 4 + 2 + 1, so BEFORE with INSERT and UPDATE; the 1 marks a row trigger, which
        // shows only in the definition.
        const QString timing = (type & 64) ? QStringLiteral("INSTEAD OF")
                               : (type & 2) ? QStringLiteral("BEFORE")
                                            : QStringLiteral("AFTER");
        // The events are added in a fixed order, so triggers for the same events give the same
        // text however their statements listed them.
        QStringList events;
        if (type & 4)
            events << QStringLiteral("INSERT");
        if (type & 16)
            events << QStringLiteral("UPDATE");
        if (type & 8)
            events << QStringLiteral("DELETE");
        if (type & 32)
            events << QStringLiteral("TRUNCATE");
        const QString definition = query.value(4).toString();
        // The definition does not say whether the trigger is switched on, so that is read from
        // tgenabled. Only D counts as disabled; triggers set to fire on replicas (R) or always (A)
        // show as enabled, like the ordinary O.
        trigger.Attributes
            << Attribute(SchemaLabel::Timing, timing, TAttributeRole::Portable)
            << Attribute(SchemaLabel::Events, Joined(events), TAttributeRole::Portable)
            << Attribute(SchemaLabel::Body, definition, TAttributeRole::SameEngine)
            << Attribute(SchemaLabel::Enabled,
                         query.value(3).toString() == QLatin1String("D") ? QStringLiteral("disabled")
                                                                         : QStringLiteral("enabled"),
                         TAttributeRole::Portable);
        trigger.Statement = definition;
        reading.Objects << trigger;
    }
}

// Reads plain and materialized views of the whole database, whatever tables were asked for. Both
// get the kind View, and only the Statement tells them apart.
void ReadViews(QSqlDatabase& db, const TPostgresDialect& dialect, TSchemaReading& reading)
{
    // The three shared conditions are written for the aliases c (pg_class) and n (pg_namespace),
    // so this query has to keep those names. They go in with one arg call, which does not scan the
    // inserted text, with its own percent signs, for further places.
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT %1, c.relname, c.relkind, pg_catalog.pg_get_viewdef(c.oid),
               pg_catalog.array_to_json(c.reloptions)::text
        FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
        WHERE c.relkind IN ('v', 'm') AND %2 AND %3)")
                                                 .arg(QLatin1String(ShownSchema), QLatin1String(UserSchema),
                                                      QLatin1String(NotExtensionMember)));
    while (query.next()) {
        TSchemaObject view;
        view.Kind = TSchemaKind::View;
        // The schema is part of the name where the search path does not reach the view. Table
        // stays unset, as a view belongs to no table.
        view.Name = ShownTableName(query.value(0).toString(), query.value(1).toString());
        // pg_get_viewdef starts with a blank and ends with a semicolon. Both go, so " SELECT id
        // FROM t;" becomes "SELECT id FROM t", which can stand after AS in the statement below.
        QString definition = query.value(3).toString().trimmed();
        while (definition.endsWith(QLatin1Char(';')))
            definition.chop(1);
        view.Attributes << Attribute(SchemaLabel::Definition, definition, TAttributeRole::SameEngine);
        // Options such as check_option=local, each a name and a value the
        // server accepted.
        QStringList options;
        for (const QString& option : JsonTexts(query.value(4))) {
            // The split is at the first equals sign, so later ones stay in the value, and an entry
            // with no name before it is passed over. The value is quoted with its own quotes
            // doubled: check_option=local becomes check_option = 'local'. A view without options
            // has null reloptions and skips the loop.
            const qsizetype equals = option.indexOf(QLatin1Char('='));
            if (equals > 0)
                options << option.left(equals) + QStringLiteral(" = ") + QLatin1Char('\'')
                               + QString(option.mid(equals + 1)).replace(QLatin1Char('\''), QStringLiteral("''"))
                               + QLatin1Char('\'');
        }
        const bool materialized = query.value(2).toString() == QLatin1String("m");
        // Joined with + rather than arg, so a percent sign in the definition, as in LIKE '%1', is
        // left as it is. The WITH clause is written only when there are options, since empty
        // parentheses would be a syntax error.
        view.Statement = (materialized ? QStringLiteral("CREATE MATERIALIZED VIEW ") : QStringLiteral("CREATE VIEW "))
                         + dialect.RelationSql(view.Name)
                         + (options.isEmpty() ? QString() : QStringLiteral(" WITH (") + Joined(options) + QLatin1Char(')'))
                         + QStringLiteral(" AS ") + definition;
        reading.Objects << view;
    }
}

// Reads the sequences that stand on their own. The test for a serial column's sequence mirrors the
// one in ReadColumns and must change with it, or a sequence could appear twice or not at all. An
// owned sequence whose column has lost its default, or has a different one, is listed here. The
// join to pg_attrdef is a left join because an identity column has no default row.
void ReadSequences(QSqlDatabase& db, const TPostgresDialect& dialect, TSchemaReading& reading)
{
    // Left out: an identity column's sequence, and a serial column's (the
    // column owns it and its default is its nextval).
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT %1, c.relname, pg_catalog.format_type(s.seqtypid, NULL), s.seqstart, s.seqincrement, s.seqmin,
               s.seqmax, s.seqcycle, s.seqcache
        FROM pg_catalog.pg_sequence s
        JOIN pg_catalog.pg_class c ON c.oid = s.seqrelid
        JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
        WHERE %2 AND %3
          AND NOT EXISTS (
              SELECT 1 FROM pg_catalog.pg_depend o
              LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = o.refobjid AND d.adnum = o.refobjsubid
              WHERE o.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND o.objid = c.oid
                AND (o.deptype = 'i'
                     OR (o.deptype = 'a' AND pg_catalog.pg_get_expr(d.adbin, d.adrelid)
                         = 'nextval(' || pg_catalog.quote_literal(c.oid::pg_catalog.regclass::text) || '::regclass)'))))")
                                                 .arg(QLatin1String(ShownSchema), QLatin1String(UserSchema),
                                                      QLatin1String(NotExtensionMember)));
    while (query.next()) {
        TSchemaObject sequence;
        sequence.Kind = TSchemaKind::Sequence;
        sequence.Name = ShownTableName(query.value(0).toString(), query.value(1).toString());
        const QString type = query.value(2).toString();
        // The numbers stay text from the row to the statement, so a bigint limit such as
        // 9223372036854775807 passes through exactly.
        const QString start = query.value(3).toString();
        const QString increment = query.value(4).toString();
        const QString minimum = query.value(5).toString();
        const QString maximum = query.value(6).toString();
        const bool cycle = query.value(7).toBool();
        sequence.Attributes << Attribute(SchemaLabel::Type, type, TAttributeRole::Portable)
                            << Attribute(SchemaLabel::Start, start, TAttributeRole::Portable)
                            << Attribute(SchemaLabel::Increment, increment, TAttributeRole::Portable)
                            << Attribute(SchemaLabel::Minimum, minimum, TAttributeRole::Portable)
                            << Attribute(SchemaLabel::Maximum, maximum, TAttributeRole::Portable)
                            << Attribute(SchemaLabel::Cycle, cycle ? QStringLiteral("cycle") : QStringLiteral("no cycle"),
                                         TAttributeRole::Portable);
        // The arguments follow the clauses, not the order in which they were read: start comes
        // sixth, after the limits. A default bigint sequence ends in AS bigint INCREMENT BY 1
        // MINVALUE 1 MAXVALUE 9223372036854775807 START WITH 1 CACHE 1 NO CYCLE. The cache size
        // appears only here, not among the attributes, and the sequence's current value is not
        // read.
        sequence.Statement = QStringLiteral("CREATE SEQUENCE %1 AS %2 INCREMENT BY %3 MINVALUE %4 MAXVALUE %5 "
                                            "START WITH %6 CACHE %7 %8")
                                 .arg(dialect.RelationSql(sequence.Name), type, increment, minimum, maximum, start,
                                      query.value(8).toString(),
                                      cycle ? QStringLiteral("CYCLE") : QStringLiteral("NO CYCLE"));
        reading.Objects << sequence;
    }
}

} // namespace

// Resolves the table names to oids once, then lets each reader append its objects to the same
// reading. The database name is used only for the error about a missing table; the queries run in
// whatever database the connection is open on.
TSchemaReading TPostgresEngine::ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                                           const QString& databaseName) const
{
    const TPostgresDialect dialect;
    TSchemaReading reading;
    // An empty list means no tables, not all of them: the four table readers are skipped and no
    // query is sent for them.
    if (!tables.isEmpty()) {
        // Has to come first, since the readers below take both their filter and their table names
        // from this hash.
        const QHash<QString, TReadTable> found = FindTables(db, tables, databaseName);
        ReadColumns(db, found, reading);
        ReadConstraints(db, found, dialect, reading);
        ReadIndexes(db, found, reading);
        ReadTriggers(db, found, reading);
    }
    // Independent of the list above: views and sequences are read for the whole database even when
    // no table was named, and left out when only certain tables are wanted.
    if (wholeDatabase) {
        ReadViews(db, dialect, reading);
        ReadSequences(db, dialect, reading);
    }
    return reading;
}
