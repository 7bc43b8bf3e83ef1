/*
 * Joins a schema and table into one dotted name and splits such a name again in a single
 * left-to-right scan; the quotes added when writing let the scan tell a separating dot from one
 * inside a name.
 */
#include "engines/common/ShownNames.h"

#include <QStringList>

QString ShownNamePart(const QString& part)
{
    if (!part.contains(QLatin1Char('.')) && !part.contains(QLatin1Char('"')) && !part.isEmpty())
        return part;
    QString quoted = part;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ShownTableName(const QString& schema, const QString& table)
{
    return schema.isEmpty() ? ShownNamePart(table) : ShownNamePart(schema) + QLatin1Char('.') + ShownNamePart(table);
}

std::optional<TShownTableName> ParseShownTableName(const QString& shown)
{
    QStringList parts;
    bool quoted = false;
    qsizetype i = 0;
    const qsizetype n = shown.size();
    while (true) {
        QString part;
        if (i < n && shown[i] == QLatin1Char('"')) {
            quoted = true;
            ++i;
            while (true) {
                if (i >= n)
                    return std::nullopt;
                if (shown[i] == QLatin1Char('"')) {
                    // A doubled quote stands for one quote and the part goes on, while a lone
                    // quote closes it: "a"".b" reads as the single part a".b.
                    if (i + 1 < n && shown[i + 1] == QLatin1Char('"')) {
                        part += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += shown[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && shown[i] != QLatin1Char('.') && shown[i] != QLatin1Char('"'))
                ++i;
            part = shown.mid(start, i - start);
        }
        // Refuses empty text, .a and a..b, and also a. because the dot sends the loop round once
        // more with nothing left to read.
        if (part.isEmpty())
            return std::nullopt;
        parts << part;
        if (i == n)
            break;
        // Only a dot may follow a part, so "a"b is refused, as is a.b.c at its second dot.
        if (shown[i] != QLatin1Char('.') || parts.size() == 2)
            return std::nullopt;
        ++i;
    }
    TShownTableName name;
    name.Quoted = quoted;
    name.Table = parts.last();
    if (parts.size() == 2)
        name.Schema = parts.first();
    return name;
}
