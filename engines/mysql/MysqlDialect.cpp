#include "engines/mysql/MysqlDialect.h"
#include "values/ValueRules.h"

#include <QRegularExpression>

QString TMysqlDialect::Quote(const QString& name) const
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QString TMysqlDialect::LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& /*casts*/,
                                   int count, const QStringList& order, const QString& filter,
                                   const QStringList& ruled) const
{
    const QStringList conditions = LookupConditions(fields, count, ruled);
    const QString also = filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter;
    QStringList blocks;
    blocks.reserve(count);
    for (int j = 1; j <= count; ++j)
        blocks << QStringLiteral("(SELECT %1 AS quorvane_position, q.* FROM %2 q WHERE %3%4%5 LIMIT 1)")
                      .arg(j).arg(tableSQL, conditions[j - 1], also, LookupOrder(order));
    return blocks.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
}

// A FLOAT is MariaDB's single; a date-time at fewer digits of a second
// is cut by CAST, and rounded by adding half its last digit first.
QString TMysqlDialect::RuledKey(const TFieldDef& column, const TColumnRule& rule) const
{
    if (column.DataType == ftFloat)
        return rule.Single ? QStringLiteral("CAST(%1 AS FLOAT)") : QString();
    if ((column.DataType == ftDateTime || column.DataType == ftTime) && rule.Fraction >= 0) {
        const QString type = column.DataType == ftTime ? QStringLiteral("TIME") : QStringLiteral("DATETIME");
        const QString target = type + QLatin1Char('(') + QString::number(rule.Fraction) + QStringLiteral("))");
        if (!rule.RoundsFraction)
            return QStringLiteral("CAST(%1 AS ") + target;
        qint64 half = 5;
        for (int i = rule.Fraction; i < 5; ++i)
            half *= 10;
        return QStringLiteral("CAST(CAST(%1 AS ") + type + QStringLiteral("(6)) + INTERVAL ") + QString::number(half)
               + QStringLiteral(" MICROSECOND AS ") + target;
    }
    return TDialect::RuledKey(column, rule);
}

QString TMysqlDialect::LookupBlockStart(const QString& tableSQL)
{
    return QStringLiteral("(SELECT 1 AS quorvane_position, q.* FROM %1 q WHERE ").arg(tableSQL);
}

// Without an alias, so that the driver names each column's table.
QString TMysqlDialect::LookupBlockShape(const QString& tableSQL)
{
    return QStringLiteral("SELECT 0 AS quorvane_position, %1.* FROM %1 LIMIT 0").arg(tableSQL);
}

QString TMysqlDialect::DateTimeText(const TTimeStamp& value, TFieldType type) const
{
    if (type == ftDate)
        return value.IsoDate(false);
    if (type == ftTime)
        return value.IsoTime(false);
    return value.IsoDate(false) + QLatin1Char(' ') + value.IsoTime(false);
}

// The bytes as they are, in the character set they were read in: no SQL
// mode nor client character set changes them.
QString TMysqlDialect::TextLiteral(const QByteArray& bytes) const
{
    const QString text = QString::fromUtf8(bytes);
    for (const QChar c : text)
        if (IsControl(c) || c == QLatin1Char('\\') || c.unicode() > 0x7f)
            return QStringLiteral("_utf8mb4 X'") + Hex(bytes) + QLatin1Char('\'');
    return Quoted(text);
}

QString TMysqlDialect::BooleanLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString TMysqlDialect::TimeStampLiteral(const TTimeStamp& value, TFieldType type) const
{
    return Quoted(TimeStampText(value, type, false));
}

namespace {

const QString Joiner = QStringLiteral(", ");

// A list joined by ", " (fields, terms) as its parts.
QStringList Parts(const QString& list)
{
    return list.isEmpty() ? QStringList() : list.split(Joiner);
}

bool SameEngineOnly(TSchemaKind kind)
{
    return kind == TSchemaKind::Check || kind == TSchemaKind::Trigger || kind == TSchemaKind::View;
}

} // namespace

QString TMysqlDialect::Creation(const TSchemaObject& object) const
{
    const QString table = Quote(object.Table);
    const auto quotedFields = [&](const QString& list) {
        QStringList quoted;
        for (const QString& field : Parts(list))
            quoted << Quote(field);
        return quoted.join(Joiner);
    };
    // An engine-named object is made without a name, so that this engine
    // names it its own way.
    const QString constraint =
        object.NamedByEngine ? QString() : QStringLiteral("CONSTRAINT %1 ").arg(Quote(object.Name));
    switch (object.Kind) {
    case TSchemaKind::Column:
        return {};
    case TSchemaKind::PrimaryKey:
        return QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(table, quotedFields(object.Value(SchemaLabel::Fields)));
    case TSchemaKind::Unique:
        return QStringLiteral("ALTER TABLE %1 ADD %2UNIQUE (%3)")
            .arg(table, constraint, quotedFields(object.Value(SchemaLabel::Fields)));
    case TSchemaKind::ForeignKey: {
        QString referenced, referencedFields;
        if (!SplitReferences(object.Value(SchemaLabel::References), referenced, referencedFields))
            return {};
        QString text = QStringLiteral("ALTER TABLE %1 ADD %2FOREIGN KEY (%3) REFERENCES %4 (%5)")
                           .arg(table, constraint, quotedFields(object.Value(SchemaLabel::Fields)), Quote(referenced),
                                quotedFields(referencedFields));
        for (const char* label : {SchemaLabel::OnDelete, SchemaLabel::OnUpdate})
            if (const QString rule = object.Value(QString::fromLatin1(label)); !rule.isEmpty())
                text += QLatin1Char(' ') + QString::fromLatin1(label) + QLatin1Char(' ') + rule;
        return text;
    }
    case TSchemaKind::Check:
        return QStringLiteral("ALTER TABLE %1 ADD %2CHECK (%3)").arg(table, constraint, object.Value(SchemaLabel::Expression));
    case TSchemaKind::Index: {
        // Each term a column, with its prefix length and " DESC" where it
        // has them; an expression (another engine's) cannot be written.
        static const QRegularExpression term(QStringLiteral("^(.*?)(\\(\\d+\\))?( DESC)?$"));
        QStringList terms;
        for (const QString& part : Parts(object.Value(SchemaLabel::Fields))) {
            const QRegularExpressionMatch match = term.match(part);
            if (part.startsWith(QLatin1Char('(')) || !match.hasMatch() || match.captured(1).isEmpty())
                return {};
            terms << Quote(match.captured(1)) + match.captured(2) + match.captured(3);
        }
        if (terms.isEmpty())
            return {};
        const QString method = object.Value(SchemaLabel::Method).toLower();
        QString kind;
        if (method == QStringLiteral("fulltext") || method == QStringLiteral("spatial"))
            kind = method.toUpper() + QLatin1Char(' ');
        else if (object.Value(SchemaLabel::IsUnique) == QStringLiteral("unique"))
            kind = QStringLiteral("UNIQUE ");
        const QString algorithm = method == QStringLiteral("hash") ? QStringLiteral(" USING HASH") : QString();
        return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
            .arg(kind, Quote(object.Name), table, terms.join(Joiner), algorithm);
    }
    case TSchemaKind::Trigger:
        return QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 FOR EACH ROW %5")
            .arg(Quote(object.Name), object.Value(SchemaLabel::Timing), object.Value(SchemaLabel::Events), table,
                 object.Value(SchemaLabel::Body));
    case TSchemaKind::View:
        return QStringLiteral("CREATE VIEW %1 AS %2").arg(Quote(object.Name), object.Value(SchemaLabel::Definition));
    case TSchemaKind::Sequence: {
        QString text = QStringLiteral("CREATE SEQUENCE %1").arg(Quote(object.Name));
        const auto clause = [&](const char* label, const QString& word, const QString& none) {
            const TSchemaAttribute* attribute = object.Attribute(QString::fromLatin1(label));
            if (attribute && attribute->Value)
                text += QLatin1Char(' ') + word + QLatin1Char(' ') + *attribute->Value;
            else if (!none.isEmpty())
                text += QLatin1Char(' ') + none;
        };
        clause(SchemaLabel::Start, QStringLiteral("START WITH"), {});
        clause(SchemaLabel::Increment, QStringLiteral("INCREMENT BY"), {});
        clause(SchemaLabel::Minimum, QStringLiteral("MINVALUE"), QStringLiteral("NO MINVALUE"));
        clause(SchemaLabel::Maximum, QStringLiteral("MAXVALUE"), QStringLiteral("NO MAXVALUE"));
        text += object.Value(SchemaLabel::Cycle) == QStringLiteral("cycle") ? QStringLiteral(" CYCLE")
                                                                              : QStringLiteral(" NOCYCLE");
        return text;
    }
    }
    return {};
}

QStringList TMysqlDialect::CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const
{
    if (!sameEngine && SameEngineOnly(object.Kind))
        return {};
    const QString text = sameEngine && !object.Statement.isEmpty() ? object.Statement : Creation(object);
    if (text.isEmpty())
        return {};
    // Every key of this engine is checked at once.
    if (object.Kind == TSchemaKind::ForeignKey && !DeferrableClause(object).isEmpty()) {
        // A line break would end the comment and leave the rest as a statement.
        QString note = QStringLiteral("-- Foreign key %1 on %2 is made NOT DEFERRABLE: this engine checks every key at once")
                           .arg(object.Name, object.Table);
        note.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
        return {note, text};
    }
    // A trigger body of several statements holds ";": the client reads it
    // whole between other delimiters, and the script's own ";" after the
    // last line puts the usual one back.
    if (object.Kind == TSchemaKind::Trigger && object.Value(SchemaLabel::Body).contains(QLatin1Char(';')))
        return {QStringLiteral("DELIMITER ;;\n") + text + QStringLiteral(" ;;\nDELIMITER ")};
    return {text};
}

QStringList TMysqlDialect::DropSchemaObject(const TSchemaObject& object) const
{
    const QString table = Quote(object.Table);
    const QString name = Quote(object.Name);
    switch (object.Kind) {
    case TSchemaKind::Column:
        return {};
    case TSchemaKind::PrimaryKey:
        return {QStringLiteral("ALTER TABLE %1 DROP PRIMARY KEY").arg(table)};
    case TSchemaKind::Unique:
    case TSchemaKind::Index:
        return {QStringLiteral("DROP INDEX %1 ON %2").arg(name, table)};
    case TSchemaKind::ForeignKey: {
        // The index the server made for the key outlives it; it goes too
        // where the key made one (named as the key, or as its first field
        // where the key's name is the server's).
        const QString index = object.NamedByEngine ? Parts(object.Value(SchemaLabel::Fields)).value(0) : object.Name;
        QStringList statements{QStringLiteral("ALTER TABLE %1 DROP FOREIGN KEY %2").arg(table, name)};
        if (!index.isEmpty())
            statements << QStringLiteral("DROP INDEX IF EXISTS %1 ON %2").arg(Quote(index), table);
        return statements;
    }
    case TSchemaKind::Check: {
        // A check written on its column's line is named after the column
        // and is part of the column's definition: no DROP CONSTRAINT
        // reaches it, but its column restated without it drops it. Its
        // Statement restates the column with it, the check last.
        static const QRegularExpression madeUp(QStringLiteral("^CONSTRAINT_\\d+$"));
        const qsizetype checkAt = object.Statement.lastIndexOf(QStringLiteral(" CHECK ("));
        if (object.NamedByEngine && !madeUp.match(object.Name).hasMatch() && checkAt > 0
            && object.Statement.startsWith(QStringLiteral("ALTER TABLE %1 MODIFY COLUMN ").arg(table)))
            return {object.Statement.left(checkAt)};
        if (object.NamedByEngine && !madeUp.match(object.Name).hasMatch())
            return {QStringLiteral("-- The check (%1) of column %2 on %3 is part of the column's definition: "
                                   "drop it by restating the column with MODIFY COLUMN")
                        .arg(object.Value(SchemaLabel::Expression), object.Name, object.Table)};
        return {QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table, name)};
    }
    case TSchemaKind::Trigger:
        return {QStringLiteral("DROP TRIGGER %1").arg(name)};
    case TSchemaKind::View:
        return {QStringLiteral("DROP VIEW %1").arg(name)};
    case TSchemaKind::Sequence:
        return {QStringLiteral("DROP SEQUENCE %1").arg(name)};
    }
    return {};
}

QStringList TMysqlDialect::AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const
{
    // "`name` type", as the reader writes a column's Statement.
    const QString quotedName = Quote(from.Name);
    if (!from.Statement.startsWith(quotedName + QLatin1Char(' '))) {
        QStringList wanted;
        for (const TSchemaAttribute& attribute : to.Attributes)
            wanted << attribute.Label + QStringLiteral(": ") + attribute.Value.value_or(QStringLiteral("none"));
        return {QStringLiteral("-- Column %1 of %2: its full type is not known here; change it by hand to %3")
                    .arg(from.Name, from.Table, wanted.join(Joiner))};
    }
    // The default and collation of a column read by another engine are in
    // that engine's SQL: the column keeps its own. A column read by this
    // engine carries its type in its Statement as this one does.
    const bool sameEngine = to.Statement.startsWith(QLatin1Char('`'));
    const TSchemaObject& written = sameEngine ? to : from;
    // "`name` type CHECK (...)" where the column has a check of its own,
    // last as the grammar wants it: the model's where it is of this engine,
    // else the column keeps its own.
    const qsizetype checkAt = from.Statement.indexOf(QStringLiteral(" CHECK ("), quotedName.size());
    const qsizetype wantedCheckAt = written.Statement.indexOf(QStringLiteral(" CHECK ("), 1);
    const QString check = wantedCheckAt < 0 ? QString() : written.Statement.mid(wantedCheckAt);
    QString text = QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2")
                       .arg(Quote(from.Table), checkAt < 0 ? from.Statement : from.Statement.left(checkAt));
    if (const QString collation = written.Value(SchemaLabel::Collation); !collation.isEmpty())
        text += QStringLiteral(" COLLATE ") + collation;
    text += to.Value(SchemaLabel::Nullable) == QStringLiteral("not null") ? QStringLiteral(" NOT NULL")
                                                                           : QStringLiteral(" NULL");
    if (const QString defaultValue = written.Value(SchemaLabel::Default); !defaultValue.isEmpty())
        text += QStringLiteral(" DEFAULT ") + defaultValue;
    if (!to.Value(SchemaLabel::Identity).isEmpty())
        text += QStringLiteral(" AUTO_INCREMENT");
    return {text + check};
}

QStringList TMysqlDialect::DeferForeignKeys() const
{
    return {QStringLiteral("-- Foreign keys are not checked while these rows are written"),
            QStringLiteral("SET FOREIGN_KEY_CHECKS = 0")};
}

QStringList TMysqlDialect::ResumeForeignKeys() const
{
    return {QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")};
}

// Each type's text in the connection's character set: integers in full,
// floats in their shortest exact form, decimals without trailing zeros,
// bytes in hex. Types Quorvane does not know (bit, geometry) have no text
// that keeps every value apart.
QString TMysqlDialect::CanonicalText(const QString& field, TFieldType type) const
{
    switch (type) {
    case ftUnknown: case ftCurrency: return QString();
    // Decimals, and the fractions of times, without trailing zeros.
    case ftBCD: case ftTime: case ftDateTime: {
        const QString text = QStringLiteral("CAST(%1 AS CHAR)").arg(field);
        return QStringLiteral("IF(INSTR(%1, '.') > 0, TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM %1)), %1)").arg(text);
    }
    case ftBytes: case ftVarBytes: case ftBlob: return QStringLiteral("LOWER(HEX(%1))").arg(field);
    // Widened first: a FLOAT's own text has six digits.
    // As PostgreSQL writes a double: an exponent with a sign and two digits
    // at least, and one below 1e-4, which MariaDB writes out in full.
    case ftFloat: {
        const QString text = QStringLiteral("CAST(CAST(%1 AS DOUBLE) AS CHAR)").arg(field);
        const QString exponent = QStringLiteral("SUBSTRING_INDEX(%1, 'e', -1)").arg(text);
        const QString written = QStringLiteral("IF(INSTR(%1, 'e') > 0, CONCAT(SUBSTRING_INDEX(%1, 'e', 1), 'e', "
                                               "IF(%2 LIKE '-%', '-', '+'), IF(%2 REGEXP '^-?[0-9]$', '0', ''), "
                                               "TRIM(LEADING '-' FROM %2)), %1)")
                                    .arg(text, exponent);
        const QString digits = QStringLiteral("TRIM(LEADING '0' FROM SUBSTRING_INDEX(%1, '.', -1))").arg(text);
        const QString zeros = QStringLiteral("(LENGTH(SUBSTRING_INDEX(%1, '.', -1)) - LENGTH(%2) + 1)").arg(text, digits);
        const QString small = QStringLiteral("CONCAT(IF(%1 LIKE '-%', '-', ''), LEFT(%2, 1), "
                                             "IF(LENGTH(%2) > 1, CONCAT('.', SUBSTRING(%2, 2)), ''), 'e-', "
                                             "IF(%3 < 10, '0', ''), %3)")
                                  .arg(text, digits, zeros);
        return QStringLiteral("IF(%1 REGEXP '^-?0[.]0000', %2, %3)").arg(text, small, written);
    }
    case ftString: case ftWideString: case ftFixedChar: case ftMemo: case ftFmtMemo:
        return QStringLiteral("CONVERT(%1 USING utf8mb4)").arg(field);
    default: return QStringLiteral("CAST(%1 AS CHAR)").arg(field);
    }
}

QString TMysqlDialect::RowHashSum(const QStringList& canonicalTexts) const
{
    QStringList parts;
    for (const QString& text : canonicalTexts)
        parts << QStringLiteral("IFNULL(CONCAT('V', LENGTH(%1), ':', %1), 'N')").arg(text);
    return QStringLiteral("CAST(SUM(CAST(CONV(SUBSTRING(MD5(CONCAT(%1)), 1, 16), 16, 10) AS UNSIGNED)) AS CHAR)")
        .arg(parts.join(QStringLiteral(", ")));
}

// By binary search over the bounds.
QString TMysqlDialect::IntegerRange(const QString& key, const QStringList& bounds) const
{
    return QStringLiteral("INTERVAL(%1, %2)").arg(key, bounds.join(QStringLiteral(", ")));
}
