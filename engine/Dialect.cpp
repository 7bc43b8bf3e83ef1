/*
 * Turns typed values, key lookups, paging and schema objects into SQL text in a generic, mostly
 * standard form; nothing here runs a statement. Literal picks a writer by the kind of the value
 * and the type of the column, and text, numbers for text columns and timestamps end in Quoted,
 * while names go through Quote. Lookups are built in layers: RuledKey gives a pattern,
 * LookupConditions applies it to both sides of each comparison, and LookupBlock joins the
 * conditions into one query. Schema statements take their field lists through SplitList and
 * QuotedFields, and an object that cannot be expressed becomes an SQL comment line from
 * CannotWrite.
 */
#include "engine/Dialect.h"
#include "values/ValueRules.h"

#include "base/Exception.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// For these column types a number or a Boolean is written in quotes, as text.
bool IsTextType(TFieldType type)
{
    switch (type) {
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString:
        return true;
    default:
        return false;
    }
}

// A text value bound for one of these columns is written as its raw bytes in hexadecimal, without
// being decoded as UTF-8.
bool IsBinaryType(TFieldType type)
{
    switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary: case ftParadoxOle: case ftDBaseOle:
        return true;
    default:
        return false;
    }
}

// For these column types, text that reads as a number loses its quotes.
bool IsNumericType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftFloat: case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

// Fixed point with four decimals, written with as many as it needs.
QString CurrencyText(TCurrency value)
{
    // Units of -12500 give 12500 / 10000 = 1 and a fraction of 2500, which is trimmed to 25 and
    // written as -1.25.
    const bool negative = value.Units < 0;
    // Negating in unsigned arithmetic also gives the right magnitude for the smallest 64-bit
    // value, whose signed negation would overflow.
    const quint64 units = negative ? quint64(0) - quint64(value.Units) : quint64(value.Units);
    QString text = QString::number(units / 10000);
    const quint64 fraction = units % 10000;
    if (fraction != 0) {
        // The padding keeps the zeros after the point: units of 10050 leave 50, which must become
        // 0050 and then 005 to give 1.005.
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        // The fraction is not zero here, so a digit other than 0 remains and ends the loop.
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// A numeric NaN or infinity as the engine wrote it.
bool IsNanOrInfinity(const QByteArray& text)
{
    // At most one sign is taken off, so -Infinity and +nan match, while the short form inf does
    // not.
    QByteArrayView word = text;
    if (word.startsWith('-') || word.startsWith('+'))
        word = word.sliced(1);
    return word.compare("NaN", Qt::CaseInsensitive) == 0 || word.compare("Infinity", Qt::CaseInsensitive) == 0;
}

// What passes this test may be written into the SQL without quotes, so the whole text has to be a
// number. 12, 12., .5 and -1.5e3 pass; empty text, a lone point, 1,5 and a number with blanks
// around it do not.
bool LooksNumeric(const QByteArray& text)
{
    // Anchored at the very end: "$" alone lets a final line break through.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
    return number.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

QString TDialect::Quote(const QString& name) const
{
    // A quote inside the name is doubled so that it cannot end the identifier early: a"b becomes
    // "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TDialect::Literal(const TVariant& value, TFieldType type) const
{
    // The kind of the value chooses the branch, and the column type then decides between a bare, a
    // quoted and a hexadecimal form. Null is written the same for every type.
    switch (value.Kind()) {
    case TVariant::vkNull:
        return QStringLiteral("NULL");
    case TVariant::vkInteger:
        // An integer for a Boolean column becomes a truth value: 0 is FALSE, any other number
        // TRUE.
        if (type == ftBoolean)
            return BooleanLiteral(value.IntegerValue() != 0);
        return NumberLiteral(QString::number(value.IntegerValue()), type);
    case TVariant::vkFloat:
        // The shortest form has just enough digits to read back as the same double, so 0.1 stays
        // 0.1. NaN and the infinities have no digits and take a way of their own.
        if (std::isfinite(value.FloatValue()))
            return NumberLiteral(QString::number(value.FloatValue(), 'g', QLocale::FloatingPointShortest), type);
        return NonFiniteLiteral(value.FloatValue());
    case TVariant::vkCurrency:
        return NumberLiteral(CurrencyText(value.CurrencyValue()), type);
    case TVariant::vkDateTime:
        return TimeStampLiteral(value.TimeStampValue(), type);
    case TVariant::vkDecimal:
        // In a text column the word itself can be stored, so there NaN goes on to NumberLiteral,
        // which puts it in quotes.
        if (IsNanOrInfinity(value.DecimalValue()) && !IsTextType(type))
            return NanOrInfinityLiteral(value.DecimalValue());
        return NumberLiteral(QString::fromLatin1(value.DecimalValue()), type);
    case TVariant::vkBytes:
        return BytesLiteral(value.TextValue());
    case TVariant::vkText:
        // The binary test comes first, because the later branches decode the bytes as text and
        // could change them.
        if (IsBinaryType(type))
            return BytesLiteral(value.TextValue());
        // Numbers some drivers hand over as text (64-bit integers) go bare
        // into a number column.
        if (IsNumericType(type) && LooksNumeric(value.TextValue()))
            return NumberLiteral(QString::fromLatin1(value.TextValue()), type);
        // Text for a number column that is neither a number nor one of these words falls through
        // and is written as quoted text.
        if (IsNumericType(type) && IsNanOrInfinity(value.TextValue()))
            return NanOrInfinityLiteral(value.TextValue());
        return TextLiteral(value.TextValue());
    case TVariant::vkBoolean:
        // A text column gets the word in quotes, 'TRUE' or 'FALSE', rather than a Boolean.
        if (IsTextType(type))
            return Quoted(BooleanLiteral(value.BooleanValue()));
        return BooleanLiteral(value.BooleanValue());
    }
    return QStringLiteral("NULL");
}

QString TDialect::BeginScript() const
{
    return QStringLiteral("START TRANSACTION");
}

QString TDialect::CommitScript() const
{
    return QStringLiteral("COMMIT");
}

// Pages by key instead of by offset: each page starts after the key of the last row read, so its
// rows do not shift when earlier rows come or go. With two key fields a and b and 50 rows it adds
// WHERE (a, b) > (?, ?) ORDER BY a, b LIMIT 50. The select must not have a WHERE of its own, and
// keyOrder must list exactly keyFields plain terms without DESC, since it also stands in the
// comparison.
QString TDialect::PageAfterKey(const QString& select, const QString& keyOrder, int keyFields, int rows) const
{
    QString sql = select;
    // Zero key fields ask for the first page, which has no key to start after.
    if (keyFields > 0) {
        QStringList marks;
        for (int i = 0; i < keyFields; ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" WHERE (%1) > (%2)").arg(keyOrder, marks.join(QStringLiteral(", ")));
    }
    return sql + QStringLiteral(" ORDER BY %1 LIMIT %2").arg(keyOrder).arg(rows);
}

// The position counts the rows to skip, so position 200 with 100 rows reads rows 201 to 300. The
// select has to bring its own ORDER BY, or the server may order each page differently.
QString TDialect::PageFromPosition(const QString& select, qint64 position, int rows) const
{
    return select + QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(position);
}

// The write hands back its rows in the same statement, without a second read. The select list is
// inserted as it stands, so its names must be quoted already.
QString TDialect::WriteReturning(const QString& write, const QString& selectList) const
{
    return write + QStringLiteral(" RETURNING ") + selectList;
}

QString TDialect::BrowseKeyValue(const QString& field) const
{
    return field;
}

QString TDialect::BlockAddress(qint64 /*block*/) const
{
    return {};
}

namespace {

// The three cursor methods end here, so a caller gets an error rather than an empty text it might
// run as a statement. Being noreturn, it lets them go without a return of their own.
[[noreturn]] void RaiseNoServerCursor()
{
    throw Exception(QStringLiteral("The dialect has no statements for a server cursor"), TErrorKind::Misuse);
}

} // namespace

QString TDialect::DeclareCursor(const QString& /*cursor*/, const QString& /*select*/) const
{
    RaiseNoServerCursor();
}

QString TDialect::FetchCursor(const QString& /*cursor*/, int /*rows*/) const
{
    RaiseNoServerCursor();
}

QString TDialect::CloseCursor(const QString& /*cursor*/) const
{
    RaiseNoServerCursor();
}

QString TDialect::CanonicalText(const QString& /*field*/, TFieldType /*type*/) const
{
    return QString();
}

QString TDialect::RowHashSum(const QStringList& /*canonicalTexts*/) const
{
    return QString();
}

QString TDialect::IntegerRange(const QString& /*key*/, const QStringList& /*bounds*/) const
{
    return QString();
}

QString TDialect::OwnRowHashSum(const QStringList& canonicalTexts) const
{
    return RowHashSum(canonicalTexts);
}

QString TDialect::UnpaddedKey(const QString& field) const
{
    return field;
}

// Returns a pattern whose %1 stands for the field or for the parameter compared with it, or empty
// text when the column can be compared as it is. LookupConditions reads an empty entry in just
// that way.
QString TDialect::RuledKey(const TFieldDef& column, const TColumnRule& rule) const
{
    switch (column.DataType) {
    case ftString: case ftWideString: case ftMemo: case ftFmtMemo:
        return rule.Unpadded ? QStringLiteral("TRIM(TRAILING ' ' FROM %1)") : QString();
    case ftFixedChar: {
        // Passing %1 itself through UnpaddedKey yields the dialect's pattern. Where it comes back
        // unchanged there is nothing to wrap, and the result is empty.
        const QString form = UnpaddedKey(QStringLiteral("%1"));
        return rule.Unpadded && form != QStringLiteral("%1") ? form : QString();
    }
    // A single-precision 0.1 differs from the double 0.1, so comparing them directly finds no
    // match; with both sides cast to REAL they are equal.
    case ftFloat:
        return rule.Single ? QStringLiteral("CAST(%1 AS REAL)") : QString();
    default:
        return QString();
    }
}

QString TDialect::RowCountBound(const QString& /*tableSQL*/, const QStringList& /*fields*/) const
{
    return {};
}

// The clause brings its own leading space and is empty for an empty list, so it can be appended to
// a condition either way.
QString TDialect::LookupOrder(const QStringList& order) const
{
    QStringList quoted;
    for (const QString& field : order)
        quoted << Quote(field);
    return quoted.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + quoted.join(QStringLiteral(", "));
}

// Looks up count keys in one statement, one SELECT per key. A key without a match gives no row, so
// quorvane_position, counted from 1, tells which key a row answers. The count must be at least 1,
// since the ORDER BY needs a SELECT before it. The outer SELECT around each block is needed
// because ORDER BY and LIMIT cannot stand bare inside a branch of a UNION.
QString TDialect::LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& /*casts*/,
                              int count, const QStringList& order, const QString& filter,
                              const QStringList& ruled) const
{
    QStringList blocks;
    blocks.reserve(count);
    const QStringList conditions = LookupConditions(fields, count, ruled);
    // AND binds tighter than OR, so a filter with an OR at its top level has to come in
    // parentheses.
    const QString also = filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter;
    // The first arg fills both %1 marks, the position and the alias. The other four are replaced
    // in one call, so a percent sign in a table name or condition is not taken for a mark. Where
    // several rows match a key, the order decides which one LIMIT 1 keeps.
    for (int j = 1; j <= count; ++j)
        blocks << QStringLiteral("SELECT * FROM (SELECT %1 AS quorvane_position, q.* FROM %2 q WHERE %3%4%5 LIMIT 1) b%1")
                      .arg(j).arg(tableSQL, conditions[j - 1], also, LookupOrder(order));
    return blocks.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
}

// Gives one condition per key, the one for key j at index j - 1. Parameters are named by key and
// field, both from 1: for fields a and b the second key gives "a" = :b2_1 AND "b" = :b2_2. A null
// key value matches no row, as = with NULL is not true.
QStringList TDialect::LookupConditions(const QStringList& fields, int count, const QStringList& ruled) const
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << Quote(field);
    // The list of patterns may be shorter than the fields or have empty entries; such a field is
    // compared as it is.
    const auto form = [&](int i, const QString& term) {
        return i < ruled.size() && !ruled[i].isEmpty() ? QString(ruled[i]).arg(term) : term;
    };
    QStringList conditions;
    conditions.reserve(count);
    for (int j = 1; j <= count; ++j) {
        QString condition;
        for (int i = 0; i < quoted.size(); ++i) {
            if (i > 0)
                condition += QStringLiteral(" AND ");
            // Both sides take the same pattern, as in CAST("x" AS REAL) = CAST(:b1_1 AS REAL);
            // wrapping only one would compare unlike values.
            condition += form(i, quoted[i]) + QStringLiteral(" = ") + form(i, QStringLiteral(":b%1_%2").arg(j).arg(i + 1));
        }
        conditions << condition;
    }
    return conditions;
}

QString TDialect::DateTimeText(const TTimeStamp& value, TFieldType type) const
{
    if (type == ftDate)
        return value.IsoDate();
    if (type == ftTime)
        return value.IsoTime();
    return value.IsoDateTime();
}

QString TDialect::TextLiteral(const QByteArray& bytes) const
{
    const QString text = QString::fromUtf8(bytes);
    // Text without control characters needs no escapes and keeps the ordinary quoted form.
    if (std::none_of(text.cbegin(), text.cend(), IsControl))
        return Quoted(text);
    QString escaped;
    // In the U& form a backslash starts an escape, so one in the text is doubled. A control
    // character becomes a backslash and four hexadecimal digits: a, tab, b is written U&'a\0009b'.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\''))
            escaped += QStringLiteral("''");
        else if (IsControl(c))
            escaped += QStringLiteral("\\%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return QStringLiteral("U&'") + escaped + QLatin1Char('\'');
}

QString TDialect::BytesLiteral(const QByteArray& bytes) const
{
    // Each byte takes two digits, so the bytes 0A FF give X'0aff', and no bytes give X''.
    return QStringLiteral("X'") + Hex(bytes) + QLatin1Char('\'');
}

QString TDialect::BooleanLiteral(bool value) const
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString TDialect::NumberLiteral(const QString& number, TFieldType type) const
{
    // The number is not checked here, so callers pass only digits they formatted or text they have
    // tested.
    return IsTextType(type) ? Quoted(number) : number;
}

QString TDialect::NonFiniteLiteral(double /*value*/) const
{
    // Standard SQL has no numeric literal for NaN or infinity, so the generic form writes NULL and
    // the value is not kept.
    return QStringLiteral("NULL");
}

QString TDialect::NanOrInfinityLiteral(const QByteArray& /*text*/) const
{
    return QStringLiteral("NULL");
}

QString TDialect::TimeStampLiteral(const TTimeStamp& value, TFieldType type) const
{
    const QString keyword = type == ftDate   ? QStringLiteral("DATE ")
                            : type == ftTime ? QStringLiteral("TIME ")
                                             : QStringLiteral("TIMESTAMP ");
    return keyword + Quoted(TimeStampText(value, type, true));
}

QString TDialect::Quoted(const QString& text)
{
    // Only the single quote is doubled: it's becomes 'it''s'. A backslash passes unchanged, which
    // relies on a server that reads it as an ordinary character in a plain string.
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString TDialect::Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

bool TDialect::IsControl(QChar c)
{
    // Tab and line breaks count as control characters; the range from 0x80 to 0x9f does not.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString TDialect::TimeStampText(const TTimeStamp& value, TFieldType type, bool full)
{
    if (type == ftDate)
        return value.IsoDate(full);
    if (type == ftTime)
        return value.IsoTime(full);
    return value.IsoDateTime(full);
}

QString TDialect::Family() const
{
    return QStringLiteral("SQL");
}

bool TDialect::TransactionalDdl() const
{
    // BeginSchemaScript and CommitSchemaScript both ask this, so a schema script gets either both
    // ends of a transaction or neither.
    return false;
}

// Returns a comment line that takes the place of a statement, so the script still runs and tells
// its reader what was left out.
QString TDialect::CannotWrite(const TSchemaObject& object, const QString& why)
{
    QString name = object.Name;
    // An object named c on table t reads "c on t"; one without a name reads "on t".
    if (!object.Table.isEmpty())
        name += (name.isEmpty() ? QStringLiteral("on ") : QStringLiteral(" on ")) + object.Table;
    QString line = QStringLiteral("-- %1 %2 is not written here: %3").arg(SchemaKindText(object.Kind), name, why);
    // A line break would end the comment and leave the rest as a statement.
    line.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return line;
}

// Takes names that are not quoted yet: a, (lower(b)) DESC becomes "a", (lower(b)) DESC.
QString TDialect::QuotedFields(const QString& fields) const
{
    QStringList quoted;
    for (QString term : SplitList(fields)) {
        QString suffix;
        // The direction, five characters with its blank, comes off before quoting, or it would
        // become part of the name.
        if (term.endsWith(QLatin1String(" DESC"))) {
            suffix = QStringLiteral(" DESC");
            term.chop(5);
        }
        // A term that starts with a parenthesis is an expression, and quoting it would turn it
        // into a name.
        quoted << (term.startsWith(QLatin1Char('(')) ? term : Quote(term)) + suffix;
    }
    return quoted.join(QStringLiteral(", "));
}

QStringList TDialect::CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const
{
    // The engine's own statement goes before anything rebuilt from the attributes, but only on the
    // same engine, where its SQL is sure to be understood.
    if (sameEngine && !object.Statement.isEmpty())
        return {object.Statement};
    const QString table = Quote(object.Table);
    // A name the engine made up is left out, so the target database chooses one itself.
    const QString named = object.NamedByEngine || object.Name.isEmpty()
                              ? QString()
                              : QStringLiteral("CONSTRAINT ") + Quote(object.Name) + QLatin1Char(' ');
    const QString fields = object.Value(SchemaLabel::Fields);
    switch (object.Kind) {
    case TSchemaKind::Column:
        return {};
    case TSchemaKind::PrimaryKey:
        return {QStringLiteral("ALTER TABLE %1 ADD %2PRIMARY KEY (%3)").arg(table, named, QuotedFields(fields))};
    case TSchemaKind::Unique:
        return {QStringLiteral("ALTER TABLE %1 ADD %2UNIQUE (%3)").arg(table, named, QuotedFields(fields))};
    case TSchemaKind::ForeignKey: {
        QString referenced, referencedFields;
        SplitReferences(object.Value(SchemaLabel::References), referenced, referencedFields);
        QString statement = QStringLiteral("ALTER TABLE %1 ADD %2FOREIGN KEY (%3) REFERENCES %4")
                                .arg(table, named, QuotedFields(fields), Quote(referenced));
        // Without a field list the reference means the primary key of the other table.
        if (!referencedFields.isEmpty())
            statement += QStringLiteral(" (%1)").arg(QuotedFields(referencedFields));
        // The label serves both to find the attribute and as the SQL words before the action.
        for (const char* label : {SchemaLabel::OnDelete, SchemaLabel::OnUpdate}) {
            const QString action = object.Value(QLatin1String(label));
            if (!action.isEmpty())
                statement += QLatin1Char(' ') + QLatin1String(label) + QLatin1Char(' ') + action;
        }
        return {statement + DeferrableClause(object)};
    }
    case TSchemaKind::Check:
        if (!sameEngine)
            return {CannotWrite(object, QStringLiteral("its expression is written in another engine's SQL"))};
        return {QStringLiteral("ALTER TABLE %1 ADD %2CHECK (%3)").arg(table, named, object.Value(SchemaLabel::Expression))};
    case TSchemaKind::Index: {
        QStringList lines;
        const QStringList terms = SplitList(fields);
        // This is the same test for an expression that QuotedFields makes; the two have to agree.
        const bool expressions = std::any_of(terms.cbegin(), terms.cend(),
                                             [](const QString& term) { return term.startsWith(QLatin1Char('(')); });
        if (expressions && !sameEngine)
            return {CannotWrite(object, QStringLiteral("its terms are expressions in another engine's SQL"))};
        const bool unique = object.Value(SchemaLabel::IsUnique) == QLatin1String("unique");
        QString statement = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                .arg(unique ? QStringLiteral("UNIQUE ") : QString(), Quote(object.Name), table,
                                     QuotedFields(fields));
        const QString predicate = object.Value(SchemaLabel::Predicate);
        // On another engine the condition is dropped but the index is still made, with a comment
        // line before it that says so.
        if (!predicate.isEmpty()) {
            if (sameEngine)
                statement += QStringLiteral(" WHERE ") + predicate;
            else
                lines << CannotWrite(object, QStringLiteral("its condition is in another engine's SQL, so it is made "
                                                            "over every row"));
        }
        lines << statement;
        return lines;
    }
    case TSchemaKind::View:
        if (!sameEngine)
            return {CannotWrite(object, QStringLiteral("its definition is written in another engine's SQL"))};
        return {QStringLiteral("CREATE VIEW %1 AS %2").arg(Quote(object.Name), object.Value(SchemaLabel::Definition))};
    case TSchemaKind::Trigger:
        // A trigger whose statement is known has returned at the top for the same engine, so here
        // there is no body to write.
        return {CannotWrite(object, sameEngine ? QStringLiteral("its statement was not read")
                                               : QStringLiteral("its body is written in another engine's SQL"))};
    case TSchemaKind::Sequence: {
        QString statement = QStringLiteral("CREATE SEQUENCE ") + Quote(object.Name);
        // A clause is added only for an attribute with a value; the server's default holds for the
        // rest.
        const auto add = [&](const char* label, const QString& words) {
            const QString value = object.Value(QLatin1String(label));
            if (!value.isEmpty())
                statement += words.arg(value);
        };
        add(SchemaLabel::Type, QStringLiteral(" AS %1"));
        add(SchemaLabel::Start, QStringLiteral(" START WITH %1"));
        add(SchemaLabel::Increment, QStringLiteral(" INCREMENT BY %1"));
        add(SchemaLabel::Minimum, QStringLiteral(" MINVALUE %1"));
        add(SchemaLabel::Maximum, QStringLiteral(" MAXVALUE %1"));
        if (object.Value(SchemaLabel::Cycle) == QLatin1String("cycle"))
            statement += QStringLiteral(" CYCLE");
        return {statement};
    }
    }
    return {};
}

QStringList TDialect::DropSchemaObject(const TSchemaObject& object) const
{
    switch (object.Kind) {
    case TSchemaKind::Column:
        return {};
    case TSchemaKind::PrimaryKey:
    case TSchemaKind::Unique:
    case TSchemaKind::ForeignKey:
    case TSchemaKind::Check:
        // A constraint can only be dropped by name, so one without a name gets a comment line
        // instead.
        if (object.Name.isEmpty())
            return {CannotWrite(object, QStringLiteral("the database gave it no name to drop it by"))};
        return {QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(Quote(object.Table), Quote(object.Name))};
    case TSchemaKind::Index:
        return {QStringLiteral("DROP INDEX ") + Quote(object.Name)};
    case TSchemaKind::Trigger:
        return {QStringLiteral("DROP TRIGGER ") + Quote(object.Name)};
    case TSchemaKind::View:
        return {QStringLiteral("DROP VIEW ") + Quote(object.Name)};
    case TSchemaKind::Sequence:
        return {QStringLiteral("DROP SEQUENCE ") + Quote(object.Name)};
    }
    return {};
}

// Both objects must describe the same column, as table and name are taken from the wanted one.
// Each difference gives one line, and no difference gives an empty list.
QStringList TDialect::AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const
{
    const QString alter = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 ").arg(Quote(to.Table), Quote(to.Name));
    QStringList statements;
    // Any wanted value other than "not null" lifts the constraint.
    if (from.Value(SchemaLabel::Nullable) != to.Value(SchemaLabel::Nullable))
        statements << alter + (to.Value(SchemaLabel::Nullable) == QLatin1String("not null") ? QStringLiteral("SET NOT NULL")
                                                                                              : QStringLiteral("DROP NOT NULL"));
    const TSchemaAttribute* fromDefault = from.Attribute(SchemaLabel::Default);
    const TSchemaAttribute* toDefault = to.Attribute(SchemaLabel::Default);
    // A missing attribute and one without a value both mean no default, so going from one to the
    // other writes nothing.
    const std::optional<QString> wanted = toDefault ? toDefault->Value : std::nullopt;
    if ((fromDefault ? fromDefault->Value : std::nullopt) != wanted)
        statements << alter + (wanted ? QStringLiteral("SET DEFAULT ") + *wanted : QStringLiteral("DROP DEFAULT"));
    // These differences are only reported, as comment lines.
    for (const char* label : {SchemaLabel::Collation, SchemaLabel::Identity})
        if (from.Value(QLatin1String(label)) != to.Value(QLatin1String(label)))
            statements << CannotWrite(to, QStringLiteral("its %1 cannot be changed in place (%2 wanted)")
                                              .arg(QLatin1String(label),
                                                   to.Value(QLatin1String(label)).isEmpty()
                                                       ? QStringLiteral("none")
                                                       : to.Value(QLatin1String(label))));
    return statements;
}

QStringList TDialect::RebuildTable(const QString& /*table*/, const QString& /*wantedCreate*/,
                                   const QStringList& /*keptFields*/, const QStringList& /*recreate*/) const
{
    return {};
}

QStringList TDialect::BeginSchemaScript(bool /*rebuildsTables*/) const
{
    return TransactionalDdl() ? QStringList{BeginScript()} : QStringList{};
}

QStringList TDialect::CommitSchemaScript(bool /*rebuildsTables*/) const
{
    return TransactionalDdl() ? QStringList{CommitScript()} : QStringList{};
}

QStringList TDialect::DeferForeignKeys() const
{
    // SET CONSTRAINTS holds for the current transaction only, so it belongs after the script's
    // BEGIN.
    return {QStringLiteral("-- Only foreign keys declared DEFERRABLE wait for the commit; the others check each "
                           "statement, and one that fails leaves the transaction to keep nothing"),
            QStringLiteral("SET CONSTRAINTS ALL DEFERRED")};
}

QStringList TDialect::ResumeForeignKeys() const
{
    // Nothing has to be undone, since the deferral ends with the transaction.
    return {};
}

QString TDialect::DeferrableClause(const TSchemaObject& object)
{
    const QString deferrable = object.Value(QLatin1String(SchemaLabel::Deferrable));
    // Only these two exact texts are written out. Any other value gives no clause, and a
    // constraint is not deferrable by default.
    if (deferrable == QLatin1String("DEFERRABLE") || deferrable == QLatin1String("DEFERRABLE INITIALLY DEFERRED"))
        return QLatin1Char(' ') + deferrable;
    return {};
}

// Splits at commas outside quotes and parentheses: a, coalesce(b, 0), 'x,y' gives three parts.
// Empty text gives an empty list.
QStringList TDialect::SplitList(const QString& text)
{
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString part;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes only the closing quote matters, so commas and parentheses there are plain
        // text. A doubled quote closes and opens again at once, which leaves the state right.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            // An empty part between two commas is kept, while the check after the loop drops one
            // at the end: a,,b gives three parts and a, gives one.
            parts << part.trimmed();
            part.clear();
            continue;
        }
        part += c;
    }
    if (!part.trimmed().isEmpty())
        parts << part.trimmed();
    return parts;
}
