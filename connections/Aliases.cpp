/*
 * Load turns the alias file into a list in file order, attaching each KEY=VALUE line to the
 * section last opened, and throws at the first line it cannot accept. Because it refuses repeated
 * keys, the first match that Value and Has find in a loaded alias is the only one. Values stay as
 * text, and even a checked timeout is stored as written.
 */
#include "connections/Aliases.h"

#include "connections/Exception.h"
#include "connections/RegularFile.h"

#include <QFile>

QString TAlias::Value(const QString& key) const
{
    for (const auto& [name, value] : Params)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

// Tells a key given with an empty value from one that is absent, as Value returns an empty string
// for both.
bool TAlias::Has(const QString& key) const
{
    for (const auto& param : Params)
        if (param.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Accepts plain ASCII digits only, so "+5", "-5" and "1.5" fail while " 30 " gives 30. seconds is
// left untouched on failure.
bool ParseTimeout(const QString& text, int& seconds)
{
    const QString digits = text.trimmed();
    // Nine digits reach at most 999999999, which fits an int, so toInt below cannot overflow.
    // Leading zeros count towards the limit.
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int value = digits.toInt();
    if (value > MaxTimeoutSeconds)
        return false;
    seconds = value;
    return true;
}

QList<TAlias> TAliasFile::Load(const QString& fileName)
{
    QList<TAlias> aliases;
    QFile file(fileName);
    if (!OpenRegularFile(file, QStringLiteral("alias file"), QIODevice::ReadOnly | QIODevice::Text))
        return aliases;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Cut out before the brackets are checked, so the name means something only once the
            // test below has passed. "[ LiveDB ]" gives "LiveDB".
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!line.endsWith(QLatin1Char(']')) || name.isEmpty())
                throw Exception(QStringLiteral("Alias file %1, line %2: a section must read [NAME]").arg(fileName).arg(lineNumber));
            for (const TAlias& other : std::as_const(aliases))
                if (other.Name.compare(name, Qt::CaseInsensitive) == 0)
                    throw Exception(QStringLiteral("Alias file %1, line %2: alias '%3' is defined twice").arg(fileName).arg(lineNumber).arg(name));
            TAlias alias;
            alias.Name = name;
            alias.FileName = fileName;
            alias.Line = lineNumber;
            aliases.append(alias);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first "=" splits the line, so a value may contain more of them: "A=b=c" gives key A
        // and value "b=c". An empty key is refused, an empty value is not.
        if (eq <= 0 || aliases.isEmpty()) {
            const QString where = aliases.isEmpty() ? QStringLiteral("before any alias") : QStringLiteral("in alias '%1'").arg(aliases.last().Name);
            throw Exception(QStringLiteral("Alias file %1, line %2 (%3): expected KEY=VALUE").arg(fileName).arg(lineNumber).arg(where));
        }
        TAlias& alias = aliases.last();
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Kept so that an unknown driver can be reported at its own line; it stays 0 when the
        // section has no DRIVER.
        if (key.compare(QStringLiteral("DRIVER"), Qt::CaseInsensitive) == 0)
            alias.DriverLine = lineNumber;
        // A second value for a key would silently win over the first; the
        // user cannot know which one was meant.
        for (const auto& param : std::as_const(alias.Params))
            if (param.first.compare(key, Qt::CaseInsensitive) == 0)
                throw Exception(QStringLiteral("Alias file %1, line %2 (in alias '%3'): key '%4' is given twice")
                                    .arg(fileName).arg(lineNumber).arg(alias.Name, key));
        // A bound that cannot be read would leave the user believing the
        // database is bounded when it is not.
        int seconds = 0;
        // Only the check matters here; the parsed number is dropped.
        if (key.compare(QStringLiteral("TIMEOUT"), Qt::CaseInsensitive) == 0 && !ParseTimeout(value, seconds))
            throw Exception(QStringLiteral("Alias file %1, line %2 (in alias '%3'): key '%4' must be a whole number of seconds from 0 to %5, not '%6'")
                                .arg(fileName).arg(lineNumber).arg(alias.Name, key).arg(MaxTimeoutSeconds).arg(value));
        alias.Params.append({key, value});
    }
    return aliases;
}

// Names where a parameter came from, for messages: ParamsOrigin if it is set and OriginKeys lists
// the key, otherwise the alias itself.
QString TAlias::Source(const QString& key) const
{
    if (!ParamsOrigin.isEmpty() && OriginKeys.contains(key.trimmed(), Qt::CaseInsensitive))
        return ParamsOrigin;
    return QStringLiteral("Alias '%1'").arg(Name);
}
