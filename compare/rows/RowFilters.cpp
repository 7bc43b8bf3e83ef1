/*
 * Turns a run's row and field filters into what the walks can use. CompareRows has
 * CheckRowCondition scan the condition before it touches a table, because RowConditionTerm later
 * pastes the same text unchanged between parentheses. ComparedFields resolves the listed names
 * against both tables into one set per side, and IsComparedField answers from such a set for a
 * single field. Nothing is kept between calls, and input that is refused ends in an Exception.
 */
#include "compare/rows/RowFilters.h"

#include "base/Exception.h"

namespace {

// The field of exactly that name, else the first of another letter case;
// -1 for none.
qsizetype FieldIndex(const QStringList& fields, const QString& name)
{
    // The whole list is searched for the exact name first: with fields "id" and "ID", the name
    // "ID" gives 1, not 0.
    const qsizetype exact = fields.indexOf(name);
    if (exact >= 0)
        return exact;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// One side's compared fields: those named, or all but those.
QSet<QString> SideFields(const QStringList& fields, const QList<qsizetype>& named, bool only)
{
    QSet<QString> names;
    // With fields A, B, C and named holding 1, only gives {B}, otherwise {A, C}. A -1 in named
    // matches no position.
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (named.contains(i) == only)
            names.insert(fields[i]);
    return names;
}

[[noreturn]] void Refuse(const QString& condition, const QString& why)
{
    throw Exception(QStringLiteral("The row condition '%1' %2").arg(condition, why));
}

} // namespace

void CheckRowCondition(const QString& condition)
{
    int depth = 0;
    QChar quote;
    bool lineComment = false;
    bool blockComment = false;
    for (qsizetype i = 0; i < condition.size(); ++i) {
        const QChar c = condition[i];
        const QChar next = i + 1 < condition.size() ? condition[i + 1] : QChar();
        // The open comment or quote is tested before anything else, so parentheses, semicolons and
        // other openers inside it count as text. A line comment may run to the end of the
        // condition, as RowConditionTerm ends it.
        if (lineComment) {
            lineComment = c != QLatin1Char('\n');
        } else if (blockComment) {
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                blockComment = false;
                ++i;
            }
        } else if (!quote.isNull()) {
            // A doubled quote stands for itself, and the quote goes on.
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            lineComment = true;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            blockComment = true;
            ++i;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Tested at each closing parenthesis, since ") or (" would end at depth 0 and yet
            // break out of the enclosing pair.
            if (--depth < 0)
                Refuse(condition, QStringLiteral("closes a parenthesis it did not open"));
        } else if (c == QLatin1Char(';')) {
            Refuse(condition, QStringLiteral("holds a \";\": give one condition, not statements"));
        }
    }
    if (!quote.isNull())
        Refuse(condition, QStringLiteral("leaves a quote (%1) open").arg(quote));
    if (blockComment)
        Refuse(condition, QStringLiteral("leaves a comment (/*) open"));
    if (depth > 0)
        Refuse(condition, QStringLiteral("leaves a parenthesis open"));
}

QString RowConditionTerm(const QString& condition)
{
    if (condition.isEmpty())
        return QString();
    // For "a = 1 -- x" the closing parenthesis goes on a new line, or the comment would swallow
    // it. A "--" within quotes gets the line break too, which changes nothing there.
    return QLatin1Char('(') + condition
           + (condition.contains(QStringLiteral("--")) ? QStringLiteral("\n)") : QStringLiteral(")"));
}

TComparedFields ComparedFields(const TRowFilters& filters, const QString& database1, const QString& table1,
                               const QStringList& fields1, const QString& database2, const QString& table2,
                               const QStringList& fields2)
{
    TComparedFields compared;
    const bool only = !filters.Columns.isEmpty();
    const QStringList& named = only ? filters.Columns : filters.IgnoreColumns;
    if (named.isEmpty())
        return compared;
    QList<qsizetype> named1, named2;
    for (const QString& name : named) {
        const qsizetype index1 = FieldIndex(fields1, name);
        const qsizetype index2 = FieldIndex(fields2, name);
        if (index1 < 0 && index2 < 0)
            throw Exception(QStringLiteral("Field '%1', named to %2, is in neither table '%3' of database '%4' nor "
                                           "table '%5' of database '%6'")
                                .arg(name, only ? QStringLiteral("compare") : QStringLiteral("leave out"), table1,
                                     database1, table2, database2));
        // One side may lack the field and gets -1.
        named1 << index1;
        named2 << index2;
    }
    // Set even if one side's set is empty, which then means no field of that side, not all.
    compared.Filters = true;
    compared.Names1 = SideFields(fields1, named1, only);
    compared.Names2 = SideFields(fields2, named2, only);
    return compared;
}

bool IsComparedField(const QSet<QString>& names, const QStringList& tableFields, const QString& field)
{
    if (names.contains(field))
        return true;
    // With table fields "Id" and "ID" and only "Id" in names, "ID" stops here instead of matching
    // by letter case below.
    if (tableFields.contains(field))
        return false;
    for (const QString& name : names)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
