/*
 * Looks up and edits parameters directly in the list of lines, by linear scans over trimmed names,
 * so line order and unmatched lines stay as given.
 */
#include "config/ParamLines.h"

QPair<QString, QString> TParamLines::Split(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {line, QString()};
    // Only the first "=" splits: "A=b=c" gives "A" and "b=c".
    return {line.left(eq), line.mid(eq + 1)};
}

bool TParamLines::Has(const QString& name) const
{
    for (const QString& line : FLines)
        if (Name(line).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TParamLines::Value(const QString& name) const
{
    for (const QString& line : FLines)
        if (Name(line).compare(name, Qt::CaseInsensitive) == 0)
            return Split(line).second;
    // A line "NAME=" gives an empty value too; Has tells it from an absent name.
    return QString();
}

void TParamLines::Set(const QString& name, const QString& value)
{
    for (QString& line : FLines)
        if (Name(line).compare(name, Qt::CaseInsensitive) == 0) {
            // Later lines of the same name keep their old text, and Pairs still returns those
            // holding an "=" after this one.
            line = Line(name, value);
            return;
        }
    Append(name, value);
}

void TParamLines::SetEvery(const QString& name, const QString& value)
{
    bool replaced = false;
    for (QString& line : FLines)
        if (Name(line).compare(name, Qt::CaseInsensitive) == 0) {
            line = Line(name, value);
            replaced = true;
        }
    if (!replaced)
        Append(name, value);
}

QList<QPair<QString, QString>> TParamLines::Pairs() const
{
    QList<QPair<QString, QString>> pairs;
    for (const QString& line : FLines)
        if (line.contains(QLatin1Char('=')))
            pairs.append({Name(line), Split(line).second});
    return pairs;
}
