/*
 * Builds PostgreSQL's SQL as text: reading statements, literals, schema scripts and checksum
 * expressions. The methods only return strings or lists of them and run nothing, so errors show
 * when the caller sends the text. Tables are read by declaring a cursor, fetching from it and
 * closing it, while LookupBlock finds a batch of keys in one statement, comparing through forms
 * such as RuledKey returns. The schema methods return statements to be run in the order given,
 * with a CannotWrite entry where an object cannot be expressed, or an empty list where there is
 * nothing to say. For checksums, CanonicalText turns each field into text, and the row hash
 * methods add up one hash per row.
 */
#include "engines/postgres/PostgresDialect.h"
#include "values/ValueRules.h"

#include "engines/common/ShownNames.h"

#include <cmath>

QString TPostgresDialect::BeginScript() const
{
    return QStringLiteral("BEGIN");
}

QString TPostgresDialect::BrowseKeyValue(const QString& field) const
{
    return QStringLiteral("CAST(%1 AS TEXT)").arg(field);
}

QString TPostgresDialect::BlockAddress(qint64 block) const
{
    // Rows in a block are numbered from 1, so item 0 sorts before the block's first row: "(5,0)"
    // as an inclusive lower bound takes in all of block 5, and as an exclusive upper bound leaves
    // all of it out.
    return QStringLiteral("(%1,0)").arg(block);
}

QString TPostgresDialect::DeclareCursor(const QString& cursor, const QString& select) const
{
    // Without WITH HOLD the cursor lives only as long as its transaction, so one must be open
    // before this runs and stay open until the last fetch. NO SCROLL lets the cursor move forward
    // only, which is how FetchCursor reads it. The cursor's name goes in unquoted.
    return QStringLiteral("DECLARE ") + cursor + QStringLiteral(" NO SCROLL CURSOR FOR ") + select;
}

QString TPostgresDialect::FetchCursor(const QString& cursor, int rows) const
{
    // The count is filled in before the cursor's name is added, so a percent sign in the name is
    // not taken for a place marker. Fewer rows than asked for, or none, means the cursor has
    // reached its end.
    return QStringLiteral("FETCH FORWARD %1 FROM ").arg(rows) + cursor;
}

QString TPostgresDialect::CloseCursor(const QString& cursor) const
{
    return QStringLiteral("CLOSE ") + cursor;
}

QString TPostgresDialect::LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& casts,
                                      int count, const QStringList& order, const QString& filter,
                                      const QStringList& ruled) const
{
    // Each key becomes a row of a VALUES list numbered by p, and the lateral subquery looks up one
    // table row for it. Two keys of two fields give (1, :b1_1, :b1_2), (2, :b2_1, :b2_2) AS v(p,
    // c1, c2). At least one key and one field are needed, as an empty VALUES list or column list
    // is not valid SQL.
    QStringList columns, condition;
    for (int i = 0; i < fields.size(); ++i) {
        columns << QStringLiteral("c%1").arg(i + 1);
        // A form such as RuledKey returns, with %1 where the value goes, is put around both the
        // table's field and the key, so both sides are reduced alike before they are compared. A
        // missing or empty form compares the plain values.
        const QString form = i < ruled.size() && !ruled[i].isEmpty() ? ruled[i] : QStringLiteral("%1");
        condition << form.arg(Quote(fields[i])) + QStringLiteral(" = ") + form.arg(QStringLiteral("v.c%1").arg(i + 1));
    }
    QStringList rows;
    rows.reserve(count);
    for (int j = 1; j <= count; ++j) {
        QString row = QStringLiteral("(%1").arg(j);
        for (int i = 0; i < fields.size(); ++i) {
            // The caller must bind by these names: key number first, then field number, both from
            // 1, so :b3_2 is the second field of the third key.
            const QString param = QStringLiteral(":b%1_%2").arg(j).arg(i + 1);
            const QString cast = i < casts.size() ? casts[i] : QString();
            // A parameter of no known type in a VALUES list is taken as text, and PostgreSQL has
            // no operator to compare text with an integer field; the cast gives the column its
            // proper type.
            row += cast.isEmpty() ? QStringLiteral(", ") + param : QStringLiteral(", CAST(%1 AS %2)").arg(param, cast);
        }
        rows << row + QLatin1Char(')');
    }
    // The cross join drops a key that finds no row, so the result can be shorter than the list of
    // keys; quorvane_position tells which key a row answers. LIMIT 1 keeps one row per key, the
    // first by LookupOrder where several match, and a key listed twice is answered twice.
    return QStringLiteral("SELECT v.p AS quorvane_position, l.* FROM (VALUES ") + rows.join(QStringLiteral(", "))
           + QStringLiteral(") AS v(p, ") + columns.join(QStringLiteral(", "))
           + QStringLiteral(") CROSS JOIN LATERAL (SELECT * FROM ") + tableSQL + QStringLiteral(" WHERE ")
           + condition.join(QStringLiteral(" AND ")) + (filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter)
           + LookupOrder(order) + QStringLiteral(" LIMIT 1) AS l ORDER BY v.p");
}

// A date-time at fewer digits of a second: rounded as a column of them
// rounds (a timestamptz keeps the moment of a value with an offset), or
// cut to a multiple of the last digit kept.
QString TPostgresDialect::RuledKey(const TFieldDef& column, const TColumnRule& rule) const
{
    // The returned text keeps its %1 open for the caller to fill with a field or a value. Other
    // types, and a negative Fraction, are left to the base class.
    if ((column.DataType == ftDateTime || column.DataType == ftTime) && rule.Fraction >= 0) {
        const QString type = column.DataType == ftTime ? QStringLiteral("time") : QStringLiteral("timestamptz");
        // The type's precision does the rounding: at 3 digits, 12:00:00.123600 becomes
        // 12:00:00.124, where the cut below would give 12:00:00.123.
        if (rule.RoundsFraction)
            return QStringLiteral("CAST(%1 AS ") + type + QLatin1Char('(') + QString::number(rule.Fraction)
                   + QStringLiteral("))");
        // The unit is the last kept digit in microseconds: 3 digits give 1000, 6 digits give 1,
        // which cuts nothing. EXTRACT(MICROSECONDS) counts the whole seconds too, so 5.123456 s
        // reads as 5123456; its remainder by 1000 is 456, and taking off 456 microseconds leaves
        // 5.123.
        qint64 unit = 1;
        for (int i = rule.Fraction; i < 6; ++i)
            unit *= 10;
        const QString value = QStringLiteral("CAST(%1 AS ") + type + QLatin1Char(')');
        // The space after the percent sign matters: the remainder operator followed directly by
        // the unit's digits would be read as a place marker when the caller fills in %1.
        return QLatin1Char('(') + value + QStringLiteral(" - (CAST(EXTRACT(MICROSECONDS FROM ") + value
               + QStringLiteral(") AS bigint) % ") + QString::number(unit) + QStringLiteral(") * interval '1 microsecond')");
    }
    return TDialect::RuledKey(column, rule);
}

// An escape string, which reads its backslashes the same whatever
// standard_conforming_strings says.
QString TPostgresDialect::TextLiteral(const QByteArray& bytes) const
{
    const QString text = QString::fromUtf8(bytes);
    bool plain = true;
    // One control character or backslash is enough to need the escape form; a text without them is
    // written as an ordinary literal.
    for (const QChar c : text)
        if (IsControl(c) || c == QLatin1Char('\\')) {
            plain = false;
            break;
        }
    if (plain)
        return Quoted(text);
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\'': escaped += QStringLiteral("''"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        default:
            // Always two hex digits, since PostgreSQL reads one or two after \x: character 7
            // followed by the digit 1 must come out as \x071, as \x71 would be read as the letter
            // q.
            if (IsControl(c))
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return QStringLiteral("E'") + escaped + QLatin1Char('\'');
}

QString TPostgresDialect::BytesLiteral(const QByteArray& bytes) const
{
    // Written through decode(), the literal holds hex digits and no backslash, so its reading does
    // not depend on standard_conforming_strings as the '\x...' form's would.
    return QStringLiteral("decode('") + Hex(bytes) + QStringLiteral("', 'hex')");
}

// PostgreSQL has no operator between money and a number, so a key's
// condition needs the amount as money; a cast from numeric reads it
// whatever the server's money locale.
QString TPostgresDialect::NumberLiteral(const QString& number, TFieldType type) const
{
    if (type == ftCurrency)
        return QStringLiteral("CAST(%1 AS money)").arg(number);
    return TDialect::NumberLiteral(number, type);
}

QString TPostgresDialect::NonFiniteLiteral(double value) const
{
    // NaN must be tested first: it is not greater than zero, so the comparison below would write
    // it as '-Infinity'.
    if (std::isnan(value))
        return QStringLiteral("'NaN'");
    return value > 0 ? QStringLiteral("'Infinity'") : QStringLiteral("'-Infinity'");
}

QString TPostgresDialect::NanOrInfinityLiteral(const QByteArray& text) const
{
    return Quoted(QString::fromLatin1(text));
}

QString TPostgresDialect::TimeStampLiteral(const TTimeStamp& value, TFieldType type) const
{
    return Quoted(TimeStampText(value, type, true));
}

// ------------------------------------------------------------ schema scripts

namespace {

// True for the two kinds PostgreSQL makes with GENERATED ... AS IDENTITY. A serial column's
// "auto-increment" is not one of them, since it is a default and an owned sequence, which
// AlterColumn makes and removes by other statements.
bool IsGeneratedIdentity(const QString& identity)
{
    return identity == QLatin1String("always") || identity == QLatin1String("by default");
}

// A generated column's expression, which no default can stand for.
bool IsGenerated(const TSchemaObject& column)
{
    return column.Value(QLatin1String(SchemaLabel::Default)).startsWith(QLatin1String("GENERATED ALWAYS AS"));
}

// The words a foreign key's action may be; another engine's catalog could
// hold anything, and only these are written into a statement.
bool IsReferentialAction(const QString& action)
{
    static const QStringList actions{QStringLiteral("NO ACTION"), QStringLiteral("RESTRICT"),
                                     QStringLiteral("CASCADE"), QStringLiteral("SET NULL"),
                                     QStringLiteral("SET DEFAULT")};
    return actions.contains(action);
}

bool IsWholeNumber(const QString& text)
{
    // Only the success of the conversion counts. It also bounds the value to 64 bits:
    // 9223372036854775807 passes and 9223372036854775808 does not, nor does an empty text.
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// The types a sequence may count in.
bool IsSequenceType(const QString& type)
{
    // The comparison is exact and in lower case, so a caller with a type in another case must
    // lower it first, as CreateSchemaObject does. Where the answer is no, the callers leave the AS
    // clause out and the sequence counts in bigint.
    return type == QLatin1String("smallint") || type == QLatin1String("integer") || type == QLatin1String("bigint");
}

} // namespace

QString TPostgresDialect::Family() const
{
    return QStringLiteral("PostgreSQL");
}

bool TPostgresDialect::TransactionalDdl() const
{
    // PostgreSQL undoes statements such as CREATE TABLE and ALTER TABLE when their transaction is
    // rolled back.
    return true;
}

QString TPostgresDialect::RelationSql(const QString& shown) const
{
    const std::optional<TShownTableName> name = ParseShownTableName(shown);
    // A text that does not parse as a shown name is quoted whole, as one name. Without a schema
    // only the table is written, and the server finds it by its search_path.
    if (!name)
        return Quote(shown);
    return name->Schema.isEmpty() ? Quote(name->Table) : Quote(name->Schema) + QLatin1Char('.') + Quote(name->Table);
}

QString TPostgresDialect::ChosenName(const QString& table, const QString& columns, const QString& label)
{
    // As the server's makeObjectName: the longer of the two parts loses a
    // byte at a time, never cutting a character in two.
    const int limit = 63;
    // PostgreSQL's limit counts bytes and not characters, so the lengths are taken in UTF-8, where
    // an accented letter such as é counts as two.
    const QByteArray first = table.toUtf8();
    const QByteArray second = columns.toUtf8();
    const QByteArray tail = label.toUtf8();
    // The room taken by the label and by the underscores, which are never cut. An empty part takes
    // its underscore with it.
    const int overhead = (tail.isEmpty() ? 0 : int(tail.size()) + 1) + (second.isEmpty() ? 0 : 1);
    int firstBytes = int(first.size());
    int secondBytes = int(second.size());
    // On a tie the second part gives way. A table of 40 bytes and columns of 30 with the label
    // "seq" have 63 - 5 = 58 bytes to share: the table shrinks to 30, then the two take turns down
    // to 29 and 29, and the whole name is 29 + 1 + 29 + 1 + 3 = 63.
    while (firstBytes + secondBytes > limit - overhead) {
        if (firstBytes > secondBytes)
            --firstBytes;
        else
            --secondBytes;
    }
    // Moves a cut back to the start of the character it falls in, so a name may end up a byte or
    // more under the limit. A length equal to the whole size is left alone, which also keeps the
    // test from reading past the end.
    const auto clip = [](const QByteArray& bytes, int length) {
        // A UTF-8 continuation byte is never where a character starts.
        while (length > 0 && length < bytes.size() && (quint8(bytes[length]) & 0xC0) == 0x80)
            --length;
        return QString::fromUtf8(bytes.left(length));
    };
    QString name = clip(first, firstBytes);
    if (!second.isEmpty())
        name += QLatin1Char('_') + clip(second, secondBytes);
    if (!tail.isEmpty())
        name += QLatin1Char('_') + label;
    return name;
}

QStringList TPostgresDialect::CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const
{
    // A column gets no statement of its own here; changes to an existing one are written by
    // AlterColumn.
    if (object.Kind == TSchemaKind::Column)
        return {};
    // What PostgreSQL's own catalog gave is restated word for word. A trigger's CREATE statement
    // cannot say that the trigger is disabled, so a second statement does, and it must come after
    // the first.
    if (sameEngine && !object.Statement.isEmpty()) {
        QStringList statements{object.Statement};
        if (object.Kind == TSchemaKind::Trigger
            && object.Value(QLatin1String(SchemaLabel::Enabled)) == QLatin1String("disabled"))
            statements << QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER %2")
                              .arg(RelationSql(object.Table), Quote(object.Name));
        return statements;
    }

    const auto quotedList = [this](const QString& list) {
        QStringList quoted;
        for (const QString& name : SplitList(list))
            quoted << Quote(name);
        return quoted.join(QStringLiteral(", "));
    };
    const QString fields = quotedList(object.Value(QLatin1String(SchemaLabel::Fields)));
    // A name the other engine made up would mean nothing here: PostgreSQL
    // makes up its own.
    const QString constraint = QStringLiteral("ALTER TABLE ") + RelationSql(object.Table) + QStringLiteral(" ADD ")
                               + (object.NamedByEngine || object.Name.isEmpty()
                                      ? QString()
                                      : QStringLiteral("CONSTRAINT ") + Quote(object.Name) + QLatin1Char(' '));
    // Reached by another engine's objects, and by PostgreSQL's own where no statement was read;
    // the SQL is put together from the attributes.
    switch (object.Kind) {
    case TSchemaKind::PrimaryKey:
        return {constraint + QStringLiteral("PRIMARY KEY (") + fields + QLatin1Char(')')};
    case TSchemaKind::Unique:
        return {constraint + QStringLiteral("UNIQUE (") + fields + QLatin1Char(')')};
    case TSchemaKind::ForeignKey: {
        QString referenced, referencedFields;
        // A reference that cannot be split into a table and its fields gives no statement at all.
        if (!SplitReferences(object.Value(QLatin1String(SchemaLabel::References)), referenced, referencedFields))
            return {};
        QString statement = constraint + QStringLiteral("FOREIGN KEY (") + fields + QStringLiteral(") REFERENCES ")
                            + RelationSql(referenced) + QStringLiteral(" (") + quotedList(referencedFields)
                            + QLatin1Char(')');
        // The label's own text is written into the statement as the SQL words before the action,
        // so changing how these labels read would change the SQL.
        for (const char* label : {SchemaLabel::OnDelete, SchemaLabel::OnUpdate}) {
            const QString action = object.Value(QLatin1String(label));
            // An action outside the list, or none, leaves the clause out, and PostgreSQL then
            // applies NO ACTION.
            if (IsReferentialAction(action))
                statement += QLatin1Char(' ') + QLatin1String(label) + QLatin1Char(' ') + action;
        }
        return {statement + DeferrableClause(object)};
    }
    case TSchemaKind::Check: {
        // An expression is only written for PostgreSQL's own check, one whose whole statement was
        // not read.
        const QString expression = object.Value(QLatin1String(SchemaLabel::Expression));
        if (!sameEngine)
            return {CannotWrite(object, QStringLiteral("its expression is written in another engine's SQL"))};
        if (expression.isEmpty())
            return {};
        return {constraint
                + (expression.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive)
                       ? expression
                       : QStringLiteral("CHECK (") + expression + QLatin1Char(')'))};
    }
    case TSchemaKind::Index: {
        // Each term a field, quoted, or an expression in parentheses, with
        // its direction kept.
        QStringList terms;
        for (QString term : SplitList(object.Value(QLatin1String(SchemaLabel::Fields)))) {
            if (term.startsWith(QLatin1Char('('))) {
                if (!sameEngine)
                    return {CannotWrite(object, QStringLiteral("its terms are expressions in another engine's SQL"))};
                terms << term;
                continue;
            }
            QString suffix;
            // The order of the words matters, since each is tried once at the end of the term.
            // "day DESC NULLS LAST" loses NULLS LAST first and DESC next, leaving day to be quoted
            // and the suffix rebuilt as " DESC NULLS LAST". With DESC tried first it would not yet
            // be at the end, and would be quoted as part of the field's name.
            for (const QString& word : {QStringLiteral(" NULLS FIRST"), QStringLiteral(" NULLS LAST"),
                                        QStringLiteral(" DESC"), QStringLiteral(" ASC")})
                if (term.endsWith(word)) {
                    suffix = word + suffix;
                    term.chop(word.size());
                }
            terms << Quote(term) + suffix;
        }
        if (terms.isEmpty())
            return {};
        const bool unique = object.Value(QLatin1String(SchemaLabel::IsUnique)) == QLatin1String("unique");
        QStringList statements;
        if (!object.Value(QLatin1String(SchemaLabel::Predicate)).isEmpty())
            statements << CannotWrite(object, QStringLiteral("its condition is in another engine's SQL, so it is made "
                                                             "over every row"));
        // The index's name carries no schema because CREATE INDEX accepts none there: the index
        // goes into its table's schema. With the name left out, PostgreSQL makes one up.
        statements << QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString())
                          + QStringLiteral("INDEX ")
                          + (object.NamedByEngine ? QString() : Quote(object.Name) + QLatin1Char(' '))
                          + QStringLiteral("ON ") + RelationSql(object.Table) + QStringLiteral(" (")
                          + terms.join(QStringLiteral(", ")) + QLatin1Char(')');
        return statements;
    }
    case TSchemaKind::View: {
        if (!sameEngine)
            return {CannotWrite(object, QStringLiteral("its definition is written in another engine's SQL"))};
        QString definition = object.Value(QLatin1String(SchemaLabel::Definition)).trimmed();
        // The test for emptiness comes after the semicolons are gone, so a definition of nothing
        // but semicolons gives no statement instead of a CREATE VIEW with no query.
        while (definition.endsWith(QLatin1Char(';')))
            definition.chop(1);
        if (definition.isEmpty())
            return {};
        return {QStringLiteral("CREATE VIEW ") + RelationSql(object.Name) + QStringLiteral(" AS ") + definition};
    }
    case TSchemaKind::Sequence: {
        // Each clause is added only where its attribute holds a usable value; for what is left out
        // PostgreSQL's own default applies. An increment of 5 and a start of 100 alone give
        // INCREMENT BY 5 START WITH 100.
        QString statement = QStringLiteral("CREATE SEQUENCE ") + RelationSql(object.Name);
        const QString type = object.Value(QLatin1String(SchemaLabel::Type)).toLower();
        if (IsSequenceType(type))
            statement += QStringLiteral(" AS ") + type;
        // The words carry their own spaces on both sides, as they are joined to the statement and
        // the value directly.
        const struct
        {
            const char* Label;
            const char* Words;
        } numbers[] = {{SchemaLabel::Increment, " INCREMENT BY "},
                       {SchemaLabel::Minimum, " MINVALUE "},
                       {SchemaLabel::Maximum, " MAXVALUE "},
                       {SchemaLabel::Start, " START WITH "}};
        for (const auto& number : numbers) {
            const QString value = object.Value(QLatin1String(number.Label));
            if (IsWholeNumber(value))
                statement += QLatin1String(number.Words) + value;
        }
        const QString cycle = object.Value(QLatin1String(SchemaLabel::Cycle));
        if (cycle == QLatin1String("cycle"))
            statement += QStringLiteral(" CYCLE");
        else if (cycle == QLatin1String("no cycle"))
            statement += QStringLiteral(" NO CYCLE");
        return {statement};
    }
    case TSchemaKind::Trigger:
        // A PostgreSQL trigger whose statement was read has already returned above, so for the
        // same engine this means there was none to restate.
        return {CannotWrite(object, sameEngine ? QStringLiteral("its statement was not read")
                                               : QStringLiteral("its body is written in another engine's SQL"))};
    case TSchemaKind::Column:
        break;
    }
    return {};
}

QStringList TPostgresDialect::DropSchemaObject(const TSchemaObject& object) const
{
    const QString table = RelationSql(object.Table);
    switch (object.Kind) {
    case TSchemaKind::PrimaryKey:
    case TSchemaKind::Unique:
    case TSchemaKind::ForeignKey:
    case TSchemaKind::Check:
        // These four kinds are dropped by constraint name alone, so without a name a CannotWrite
        // entry takes the statement's place.
        if (object.Name.isEmpty())
            return {CannotWrite(object, QStringLiteral("the database gave it no name to drop it by"))};
        return {QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP CONSTRAINT ") + Quote(object.Name)};
    case TSchemaKind::Index: {
        // An index lives in its table's schema.
        const std::optional<TShownTableName> shown = ParseShownTableName(object.Table);
        // DROP INDEX names the index and not its table, so the schema is taken from the table: an
        // index day_idx on sales.orders is dropped as "sales"."day_idx".
        const QString schema = shown && !shown->Schema.isEmpty() ? Quote(shown->Schema) + QLatin1Char('.') : QString();
        return {QStringLiteral("DROP INDEX ") + schema + Quote(object.Name)};
    }
    case TSchemaKind::Trigger:
        // Trigger names are unique only within a table, so the table has to be named as well.
        return {QStringLiteral("DROP TRIGGER ") + Quote(object.Name) + QStringLiteral(" ON ") + table};
    case TSchemaKind::View:
        // PostgreSQL refuses DROP VIEW on a materialized view. The kind shows only in the start of
        // the statement read from the catalog, so a view without one is dropped as an ordinary
        // view.
        return {(object.Statement.startsWith(QLatin1String("CREATE MATERIALIZED VIEW"))
                     ? QStringLiteral("DROP MATERIALIZED VIEW ")
                     : QStringLiteral("DROP VIEW "))
                + RelationSql(object.Name)};
    case TSchemaKind::Sequence:
        return {QStringLiteral("DROP SEQUENCE ") + RelationSql(object.Name)};
    case TSchemaKind::Column:
        break;
    }
    return {};
}

QStringList TPostgresDialect::AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const
{
    // The table and the column's name are taken from the old state alone, so a difference in name
    // is not turned into a rename. The statements depend on their order: old numbering off, then
    // NOT NULL, default and collation, and new numbering last.
    const QString table = RelationSql(from.Table);
    const QString column = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") + Quote(from.Name);
    const QString fromIdentity = from.Value(QLatin1String(SchemaLabel::Identity));
    const QString toIdentity = to.Value(QLatin1String(SchemaLabel::Identity));
    const QString autoIncrement = QStringLiteral("auto-increment");
    const auto generatedWords = [](const QString& identity) {
        return identity == QLatin1String("always") ? QStringLiteral("ALWAYS") : QStringLiteral("BY DEFAULT");
    };
    QStringList statements;

    // What numbers the column goes first: an identity column cannot lose
    // NOT NULL, and an identity cannot be added beside a default.
    if (fromIdentity != toIdentity) {
        // Dropped only when the new state is no generated identity; a change between "always" and
        // "by default" is made in place further down.
        if (IsGeneratedIdentity(fromIdentity) && !IsGeneratedIdentity(toIdentity))
            statements << column + QStringLiteral(" DROP IDENTITY");
        // The default goes before the sequence, because PostgreSQL will not drop a sequence that a
        // column's default still depends on.
        if (fromIdentity == autoIncrement) {
            // The serial's sequence is found by its owner, whatever it
            // was called.
            statements << column + QStringLiteral(" DROP DEFAULT");
            // pg_get_serial_sequence reads its first argument as SQL, so the table goes in with
            // its identifier quotes, but takes the second as the column's exact name, so that goes
            // in without them. The name it returns is already quoted as needed and can be joined
            // into the DROP. It is null when the column owns no sequence, and then nothing is
            // dropped.
            const QString body = QStringLiteral("DECLARE s text := pg_catalog.pg_get_serial_sequence(%1, %2); "
                                                "BEGIN IF s IS NOT NULL THEN EXECUTE 'DROP SEQUENCE ' || s; END IF; END")
                                     .arg(Quoted(table), Quoted(from.Name));
            // The body is dollar-quoted, so it must not contain its own tag. If a table or column
            // name holds $quorvane$, the loop tries $quorvane1$, $quorvane2$ and so on until one
            // is not found.
            QString tag = QStringLiteral("$quorvane$");
            for (int n = 1; body.contains(tag); ++n)
                tag = QStringLiteral("$quorvane%1$").arg(n);
            statements << QStringLiteral("DO ") + tag + body + tag;
        }
    }

    // A wanted state that says nothing about null leaves the column as it is. This stands before
    // the identity is added, since PostgreSQL adds one only to a column already declared NOT NULL.
    const TSchemaAttribute* wantedNull = to.Attribute(QLatin1String(SchemaLabel::Nullable));
    if (wantedNull && wantedNull->Value && from.Value(QLatin1String(SchemaLabel::Nullable)) != *wantedNull->Value)
        statements << column + (*wantedNull->Value == QLatin1String("not null") ? QStringLiteral(" SET NOT NULL")
                                                                                : QStringLiteral(" DROP NOT NULL"));

    const TSchemaAttribute* fromDefault = from.Attribute(QLatin1String(SchemaLabel::Default));
    const TSchemaAttribute* toDefault = to.Attribute(QLatin1String(SchemaLabel::Default));
    // A missing attribute and one without a value both mean no default, so a difference between
    // those two writes nothing.
    const std::optional<QString> had = fromDefault ? fromDefault->Value : std::nullopt;
    const std::optional<QString> wanted = toDefault ? toDefault->Value : std::nullopt;
    // A generation expression is no default: such a column is made, not
    // altered.
    if (had != wanted && (IsGenerated(from) || IsGenerated(to)))
        statements << CannotWrite(to, QStringLiteral("a generated column's expression is not changed in place"));
    else if (had != wanted) {
        // The default is written as it stands: it is an SQL expression, with any quotes already in
        // it, and not a value to be quoted here.
        if (wanted)
            statements << column + QStringLiteral(" SET DEFAULT ") + *wanted;
        else
            statements << column + QStringLiteral(" DROP DEFAULT");
    }

    const QString collation = to.Value(QLatin1String(SchemaLabel::Collation));
    // For a column, Statement holds its type and not a whole statement. An empty wanted collation
    // leaves COLLATE out, which returns the column to its type's default collation.
    if (from.Value(QLatin1String(SchemaLabel::Collation)) != collation && from.Statement.isEmpty())
        statements << CannotWrite(to, QStringLiteral("its collation is changed with its type, which was not read"));
    else if (from.Value(QLatin1String(SchemaLabel::Collation)) != collation)
        statements << column + QStringLiteral(" TYPE ") + from.Statement
                          + (collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + RelationSql(collation));

    if (fromIdentity != toIdentity) {
        // SET GENERATED switches the kind of an existing identity and keeps its sequence; ADD
        // GENERATED makes an identity where there was none, or where a serial's default was
        // dropped above.
        if (IsGeneratedIdentity(toIdentity))
            statements << column
                              + (IsGeneratedIdentity(fromIdentity)
                                     ? QStringLiteral(" SET GENERATED ") + generatedWords(toIdentity)
                                     : QStringLiteral(" ADD GENERATED ") + generatedWords(toIdentity)
                                           + QStringLiteral(" AS IDENTITY"));
        else if (toIdentity == autoIncrement) {
            // A serial column: a sequence of the name PostgreSQL would
            // give it, owned by the column, starting after the rows there.
            const std::optional<TShownTableName> shown = ParseShownTableName(from.Table);
            // ChosenName works on the bare table name, so the schema is put in front here. OWNED
            // BY requires the sequence to be in the table's schema: column id of sales.orders gets
            // "sales"."orders_id_seq".
            const QString schema =
                shown && !shown->Schema.isEmpty() ? Quote(shown->Schema) + QLatin1Char('.') : QString();
            const QString sequence =
                schema + Quote(ChosenName(shown ? shown->Table : from.Table, from.Name, QStringLiteral("seq")));
            const QString type = from.Statement;
            statements << QStringLiteral("CREATE SEQUENCE ") + sequence
                              + (IsSequenceType(type) ? QStringLiteral(" AS ") + type : QString())
                              + QStringLiteral(" OWNED BY ") + table + QLatin1Char('.') + Quote(from.Name);
            // The false makes the next nextval return this very number instead of the one after
            // it: a highest id of 41 gives 42, and an empty table, whose MAX is null, gives 1.
            statements << QStringLiteral("SELECT pg_catalog.setval(%1, COALESCE(MAX(%2), 0) + 1, false) FROM %3")
                              .arg(Quoted(sequence), Quote(from.Name), table);
            // The ::regclass cast looks the sequence up when the default is set, so the sequence
            // has to be created first. The default then holds the sequence itself and survives a
            // rename.
            statements << column + QStringLiteral(" SET DEFAULT nextval(") + Quoted(sequence)
                              + QStringLiteral("::regclass)");
        }
    }
    return statements;
}

// Each type's own output, which gives one text per value: integers in
// full, floats in their shortest exact form, char(n) without its padding,
// dates in ISO form; numerics without trailing zeros, Booleans and bytes as
// SQLite and MariaDB write them.
QString TPostgresDialect::CanonicalText(const QString& field, TFieldType type) const
{
    // A null stays null in every form here, and RowHashSum relies on that to tell it from an empty
    // text.
    switch (type) {
    // Makes 1.500 and 1.5 the same text, since the digits a numeric is stored with would otherwise
    // show.
    case ftBCD: return QStringLiteral("CAST(trim_scale(%1) AS text)").arg(field);
    case ftBoolean: return QStringLiteral("CAST(CAST(%1 AS integer) AS text)").arg(field);
    // A real widened first: its own text may stand for a double that is
    // another value.
    case ftFloat: return QStringLiteral("CAST(CAST(%1 AS double precision) AS text)").arg(field);
    case ftBytes: case ftVarBytes: case ftBlob: return QStringLiteral("encode(%1, 'hex')").arg(field);
    // A timestamptz as its moment at UTC, whatever the session's zone; a
    // timestamp as it is.
    case ftDateTime:
        // One field type covers both timestamps, so the server's type decides. AT TIME ZONE would
        // turn a plain timestamp into a timestamptz, whose text follows the session's zone, so
        // that one is cast directly.
        return QStringLiteral("CASE WHEN pg_typeof(%1) = 'timestamptz'::regtype THEN CAST(%1 AT TIME ZONE 'UTC' AS text) "
                              "ELSE CAST(%1 AS text) END").arg(field);
    default: return QStringLiteral("CAST(%1 AS text)").arg(field);
    }
}

QString TPostgresDialect::RowHashSum(const QStringList& canonicalTexts) const
{
    // Each value is written with its length in bytes, so that values cannot run into one another:
    // "a", "bc" gives V1:aV2:bc and "ab", "c" gives V2:abV1:c, where plain joining makes both
    // "abc". A null is N, apart from the empty text's V0:.
    QStringList parts;
    for (const QString& text : canonicalTexts)
        parts << QStringLiteral("coalesce('V' || octet_length(%1) || ':' || %1, 'N')").arg(text);
    // The first 16 hex digits of the MD5 are 64 bits, read as a signed bigint. PostgreSQL sums
    // bigints as numeric, so the total does not overflow, and the order of the rows does not
    // change it. Over no rows the sum is null.
    return QStringLiteral("CAST(sum(('x' || substr(md5(%1), 1, 16))::bit(64)::bigint) AS text)")
        .arg(parts.join(QStringLiteral(" || ")));
}

QString TPostgresDialect::OwnRowHashSum(const QStringList& canonicalTexts) const
{
    // The hash differs from RowHashSum's, so the sums of the two methods cannot be compared with
    // each other. The zero is the hash's seed and must be the same on both sides of a comparison.
    return QStringLiteral("CAST(sum(hashtextextended(CAST(ROW(%1) AS text), 0)) AS text)")
        .arg(canonicalTexts.join(QStringLiteral(", ")));
}

// By binary search over the bounds.
QString TPostgresDialect::IntegerRange(const QString& key, const QStringList& bounds) const
{
    // The result is the number of bounds at or below the key: with 10, 20, 30, a key of 5 gives 0,
    // 10 gives 1, 25 gives 2 and 30 gives 3. The bounds must be in ascending order, and there must
    // be at least one, since an empty ARRAY[] has no type.
    return QStringLiteral("width_bucket(%1, ARRAY[%2])").arg(key, bounds.join(QStringLiteral(", ")));
}
