#include "engines/sqlite/SqliteDialect.h"
#include "values/ValueRules.h"

#include "engines/sqlite/SqliteHash.h"
#include "engines/sqlite/SqliteSql.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QString TSqliteDialect::BeginScript() const
{
    return QStringLiteral("BEGIN");
}

QString TSqliteDialect::UnpaddedKey(const QString& field) const
{
    return QStringLiteral("rtrim(%1, ' ')").arg(field);
}

QString TSqliteDialect::RowCountBound(const QString& tableSQL, const QStringList& fields) const
{
    for (const QString& field : fields)
        for (const char* name : {"rowid", "oid", "_rowid_"})
            if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return {};
    // Each of min() and max() alone is a seek; together in one select they
    // would read every row.
    return QStringLiteral("SELECT (SELECT max(rowid) FROM %1) - (SELECT min(rowid) FROM %1) + 1").arg(tableSQL);
}

// Trailing blanks go from every kind of text alike. SQLite has no single
// float and keeps a date-time as the text it was given: the functions each
// connection is given (SqliteKeyFunctions) round them.
QString TSqliteDialect::RuledKey(const TFieldDef& column, const TColumnRule& rule) const
{
    switch (column.DataType) {
    case ftString: case ftWideString: case ftFixedChar: case ftMemo: case ftFmtMemo:
        return rule.Unpadded ? UnpaddedKey(QStringLiteral("%1")) : QString();
    case ftFloat:
        return rule.Single ? QStringLiteral("quorvane_single(%1)") : QString();
    case ftDate: case ftTime: case ftDateTime:
        if (rule.Fraction < 0)
            return QString();
        return QStringLiteral("quorvane_fraction(%1, ") + QString::number(rule.Fraction)
               + (rule.RoundsFraction ? QStringLiteral(", 1)") : QStringLiteral(", 0)"));
    default:
        return QString();
    }
}

QString TSqliteDialect::LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& casts,
                                    int count, const QStringList& order, const QString& filter,
                                    const QStringList& ruled) const
{
    QStringList terms, params;
    for (int i = 0; i < fields.size(); ++i) {
        const bool formed = i < ruled.size() && !ruled[i].isEmpty();
        terms << (formed ? QString(ruled[i]).arg(Quote(fields[i]))
                  : i < casts.size() && casts[i] == QStringLiteral("CHAR") ? UnpaddedKey(Quote(fields[i]))
                                                                             : Quote(fields[i]));
        params << (formed ? ruled[i] : QStringLiteral("%1"));
    }
    QStringList blocks;
    blocks.reserve(count);
    for (int j = 1; j <= count; ++j) {
        QString condition;
        for (int i = 0; i < terms.size(); ++i)
            condition += (i > 0 ? QStringLiteral(" AND ") : QString()) + terms[i] + QStringLiteral(" = ")
                         + params[i].arg(QStringLiteral(":b%1_%2").arg(j).arg(i + 1));
        if (!filter.isEmpty())
            condition += QStringLiteral(" AND ") + filter;
        blocks << QStringLiteral("SELECT * FROM (SELECT %1 AS quorvane_position, q.* FROM %2 q WHERE %3%4 LIMIT 1) b%1")
                      .arg(j).arg(tableSQL, condition, LookupOrder(order));
    }
    return blocks.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
}

QString TSqliteDialect::DateTimeText(const TTimeStamp& value, TFieldType type) const
{
    if (!value.Source.isEmpty())
        return QString::fromUtf8(value.Source);
    const qint64 seconds = value.Microsecond / 1000000;
    const qint64 fraction = value.Microsecond % 1000000;
    QString time = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (fraction % 1000 == 0 && fraction != 0)
        time += QStringLiteral(".%1").arg(fraction / 1000, 3, 10, QLatin1Char('0'));
    else if (fraction != 0)
        time += QStringLiteral(".%1").arg(fraction, 6, 10, QLatin1Char('0'));
    if (value.HasOffset) {
        const QString carried = value.IsoTime();
        time += carried.mid(carried.lastIndexOf(QRegularExpression(QStringLiteral("[+-]"))));
    }
    if (type == ftTime)
        return time;
    if (type == ftDate)
        return value.IsoDate(false);
    return value.IsoDate(false) + QLatin1Char(' ') + time;
}

// Control characters as char(n) joined to the quoted runs between them.
QString TSqliteDialect::TextLiteral(const QByteArray& bytes) const
{
    const QString text = QString::fromUtf8(bytes);
    if (std::none_of(text.cbegin(), text.cend(), IsControl))
        return Quoted(text);
    QStringList parts;
    QString run;
    for (const QChar c : text) {
        if (!IsControl(c)) {
            run += c;
            continue;
        }
        if (!run.isEmpty())
            parts << Quoted(run);
        run.clear();
        parts << QStringLiteral("char(%1)").arg(c.unicode());
    }
    if (!run.isEmpty())
        parts << Quoted(run);
    // SQLite refuses an expression nested more than 1000 deep, and a long
    // chain of || nests one level a part: a text of many lines is joined
    // in parenthesised groups, groups of groups as far as needed.
    constexpr qsizetype group = 64;
    while (parts.size() > group) {
        QStringList groups;
        for (qsizetype i = 0; i < parts.size(); i += group)
            groups << QLatin1Char('(') + parts.mid(i, group).join(QStringLiteral(" || ")) + QLatin1Char(')');
        parts = groups;
    }
    return parts.join(QStringLiteral(" || "));
}

QString TSqliteDialect::BooleanLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// SQLite reads a number too large for a double as an infinity, but keeps no
// NaN.
QString TSqliteDialect::NonFiniteLiteral(double value) const
{
    if (std::isnan(value))
        return QStringLiteral("NULL");
    return value > 0 ? QStringLiteral("9e999") : QStringLiteral("-9e999");
}

QString TSqliteDialect::NanOrInfinityLiteral(const QByteArray& text) const
{
    return Quoted(QString::fromLatin1(text));
}

// That text may hold anything SQLite keeps, a line break or a NUL too.
QString TSqliteDialect::TimeStampLiteral(const TTimeStamp& value, TFieldType type) const
{
    if (!value.Source.isEmpty())
        return TextLiteral(value.Source);
    return Quoted(TimeStampText(value, type, true));
}

QString TSqliteDialect::Family() const
{
    return QStringLiteral("SQLite");
}

bool TSqliteDialect::TransactionalDdl() const
{
    return true;
}

QStringList TSqliteDialect::CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const
{
    switch (object.Kind) {
    case TSchemaKind::Column:
    case TSchemaKind::PrimaryKey:
    case TSchemaKind::Unique:
    case TSchemaKind::ForeignKey:
    case TSchemaKind::Check:
        return {};
    case TSchemaKind::Sequence:
        return {CannotWrite(object, QStringLiteral("SQLite has no sequences"))};
    default:
        return TDialect::CreateSchemaObject(object, sameEngine);
    }
}

QStringList TSqliteDialect::DropSchemaObject(const TSchemaObject& object) const
{
    switch (object.Kind) {
    case TSchemaKind::Index:
    case TSchemaKind::Trigger:
    case TSchemaKind::View:
        return TDialect::DropSchemaObject(object);
    default:
        return {};
    }
}

QStringList TSqliteDialect::AlterColumn(const TSchemaObject& /*from*/, const TSchemaObject& /*to*/) const
{
    return {};
}

QStringList TSqliteDialect::RebuildTable(const QString& table, const QString& wantedCreate,
                                         const QStringList& keptFields, const QStringList& recreate) const
{
    const TSqliteTokens tokens = TokenizeSqlite(wantedCreate);
    qsizetype nameAt = -1;
    if (AfterCreatedName(tokens, &nameAt) < 0)
        return {};
    // A name no table of the user's is likely to have; the transaction
    // keeps it from ever being seen.
    const QString building = QStringLiteral("quorvane_rebuilt_") + table;
    QString create = wantedCreate;
    // Any schema prefix goes with the name it stood before.
    qsizetype nameStart = tokens[nameAt].Start;
    if (nameAt >= 2 && tokens[nameAt - 1].IsPunctuation("."))
        nameStart = tokens[nameAt - 2].Start;
    create.replace(nameStart, tokens[nameAt].End - nameStart, Quote(building));
    const QString fields = keptFields.join(QStringLiteral(", "));
    QStringList statements{create};
    if (!keptFields.isEmpty())
        statements << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(Quote(building), fields, Quote(table));
    statements << QStringLiteral("DROP TABLE ") + Quote(table)
               << QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Quote(building), Quote(table));
    statements << recreate;
    return statements;
}

QStringList TSqliteDialect::BeginSchemaScript(bool rebuildsTables) const
{
    // SQLite leaves the setting alone inside a transaction.
    if (rebuildsTables)
        return {QStringLiteral("PRAGMA foreign_keys = OFF"), BeginScript()};
    return {BeginScript()};
}

QStringList TSqliteDialect::CommitSchemaScript(bool rebuildsTables) const
{
    if (rebuildsTables)
        return {QStringLiteral("PRAGMA foreign_key_check"), CommitScript(), QStringLiteral("PRAGMA foreign_keys = ON")};
    return {CommitScript()};
}

QStringList TSqliteDialect::DeferForeignKeys() const
{
    return {QStringLiteral("-- Foreign keys are checked when the transaction commits, which fails if one is broken"),
            QStringLiteral("PRAGMA defer_foreign_keys = ON")};
}

// Through the functions the engine registers on its own connection
// (SqliteHash): SQLite keeps any value in any column, so the text is made
// by the field's kind.
QString TSqliteDialect::CanonicalText(const QString& field, TFieldType type) const
{
    return QStringLiteral("quorvane_canonical(%1, '%2')").arg(field, QString(QLatin1Char(SqliteCanonicalKind(type))));
}

QString TSqliteDialect::RowHashSum(const QStringList& canonicalTexts) const
{
    return QStringLiteral("quorvane_hash_sum(%1)").arg(canonicalTexts.join(QStringLiteral(", ")));
}
