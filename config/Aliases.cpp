#include "config/Aliases.h"

#include "base/Exception.h"
#include "base/RegularFile.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

QString TAlias::Value(const QString& key) const
{
    for (const auto& [name, value] : Params)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

bool TAlias::Has(const QString& key) const
{
    for (const auto& param : Params)
        if (param.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// A whole number from low to high, digits only, blanks around it allowed.
bool ParseWholeNumber(const QString& text, int low, int high, int& number)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int value = digits.toInt();
    if (value < low || value > high)
        return false;
    number = value;
    return true;
}

} // namespace

bool ParseTimeout(const QString& text, int& seconds)
{
    return ParseWholeNumber(text, 0, MaxTimeoutSeconds, seconds);
}

bool ParsePort(const QString& text, int& port)
{
    return ParseWholeNumber(text, 1, 65535, port);
}

namespace {

// "Alias file F, line N", with "(in alias 'X')" or another place after it
// where there is one: how every refusal of the file starts.
[[noreturn]] void Refuse(const QString& fileName, int lineNumber, const QString& place, const QString& what)
{
    QString where = QStringLiteral("Alias file %1, line %2").arg(fileName).arg(lineNumber);
    if (!place.isEmpty())
        where += QStringLiteral(" (%1)").arg(place);
    throw Exception(where + QStringLiteral(": ") + what);
}

QString InAlias(const TAlias& alias)
{
    return QStringLiteral("in alias '%1'").arg(alias.Name);
}

QString DriverList()
{
    return QStringLiteral("(known: %1)").arg(KnownDrivers().join(QStringLiteral(", ")));
}

// A NUL or bytes that are not UTF-8 are refused, since a name or path
// holding them reaches no database the user meant. The whole file is
// decoded at once; only where that found a fault is a line's bytes decoded
// again, to tell a bad sequence from a replacement character written as such.
void CheckLineText(QStringView line, bool fileIsUtf8, const QByteArray& bytes, qsizetype byteFrom, qsizetype byteTo,
                   const QString& fileName, int lineNumber, const QList<TAlias>& aliases)
{
    const auto place = [&aliases] { return aliases.isEmpty() ? QString() : InAlias(aliases.last()); };
    const qsizetype nul = line.indexOf(QChar(u'\0'));
    if (nul >= 0)
        Refuse(fileName, lineNumber, place(), QStringLiteral("a NUL byte at column %1").arg(nul + 1));
    if (fileIsUtf8 || !line.contains(QChar(QChar::ReplacementCharacter)))
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding is lazy: only turning it into a string runs it.
    const QString decoded = decoder.decode(QByteArrayView(bytes).sliced(byteFrom, byteTo - byteFrom));
    if (decoder.hasError())
        Refuse(fileName, lineNumber, place(), QStringLiteral("the line is not UTF-8 text"));
}

// Inserts into a set; false when it was there already.
bool Added(QSet<QString>& set, const QString& folded)
{
    const qsizetype before = set.size();
    set.insert(folded);
    return set.size() != before;
}

// Whether the alias has the key already. Most aliases have a handful of
// keys, looked through in place; one with many has them in a set, so that
// it too reads in linear time.
bool KeyGivenBefore(const TAlias& alias, const QString& key, QSet<QString>& keys)
{
    constexpr qsizetype FewKeys = 16;
    if (alias.Params.size() < FewKeys)
        return alias.Has(key);
    if (keys.isEmpty())
        for (const auto& param : alias.Params)
            keys.insert(param.first.toCaseFolded());
    return !Added(keys, key.toCaseFolded());
}

// The file's bytes, refused unread past the size limit: a file named by
// mistake may be of any size.
bool ReadAliasBytes(const QString& fileName, QByteArray& bytes)
{
    QFile file(fileName);
    if (!OpenRegularFile(file, QStringLiteral("alias file")))
        return false;
    const auto tooLarge = [&] {
        return Exception(QStringLiteral("The alias file %1 is larger than %2 MB, the most an alias file may hold")
                             .arg(fileName).arg(MaxAliasFileBytes / (1024 * 1024)));
    };
    if (file.size() > MaxAliasFileBytes)
        throw tooLarge();
    // Read to one byte past the limit, so a file that grew since is caught too.
    bytes = file.read(MaxAliasFileBytes + 1);
    if (bytes.size() > MaxAliasFileBytes)
        throw tooLarge();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read the alias file %1: %2").arg(fileName, file.errorString()));
    return true;
}

} // namespace

const QStringList& KnownDrivers()
{
    static const QStringList drivers{QStringLiteral("SQLITE"), QStringLiteral("POSTGRESQL"), QStringLiteral("MYSQL"),
                                     QStringLiteral("ODBC")};
    return drivers;
}


// One pass over the lines; names and keys seen are looked up in sets, so a
// file of many aliases, or an alias of many keys, reads in linear time.
QList<TAlias> TAliasFile::Load(const QString& fileName)
{
    QList<TAlias> aliases;
    QByteArray bytes;
    if (!ReadAliasBytes(fileName, bytes))
        return aliases;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    const bool fileIsUtf8 = !decoder.hasError();
    QSet<QString> names;  // case-folded
    // At most one alias a "[": room made once rather than rehashed as it grows.
    names.reserve(bytes.count('['));
    QSet<QString> keys;   // of the last alias once it has many, case-folded
    const auto checkDriverGiven = [&] {
        if (!aliases.isEmpty() && aliases.last().DriverLine == 0)
            Refuse(fileName, aliases.last().Line, QString(),
                   QStringLiteral("alias '%1' has no DRIVER line %2").arg(aliases.last().Name, DriverList()));
    };
    int lineNumber = 0;
    // The line feeds of the text and of the bytes stand at the same lines:
    // a bad sequence never swallows one.
    qsizetype from = 0;
    qsizetype byteFrom = 0;
    while (from < text.size()) {
        ++lineNumber;
        qsizetype to = text.indexOf(QLatin1Char('\n'), from);
        if (to < 0)
            to = text.size();
        qsizetype byteTo = bytes.indexOf('\n', byteFrom);
        if (byteTo < 0)
            byteTo = bytes.size();
        const QStringView raw = QStringView(text).sliced(from, to - from);
        CheckLineText(raw, fileIsUtf8, bytes, byteFrom, byteTo, fileName, lineNumber, aliases);
        from = to + 1;
        byteFrom = byteTo + 1;
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const QString name = line.mid(1, line.size() - 2).trimmed().toString();
            if (!line.endsWith(QLatin1Char(']')) || name.isEmpty())
                Refuse(fileName, lineNumber, QString(), QStringLiteral("a section must read [NAME]"));
            if (!Added(names, name.toCaseFolded()))
                Refuse(fileName, lineNumber, QString(), QStringLiteral("alias '%1' is defined twice").arg(name));
            checkDriverGiven();
            keys.clear();
            TAlias alias;
            alias.Name = name;
            alias.FileName = fileName;
            alias.Line = lineNumber;
            aliases.append(std::move(alias));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || aliases.isEmpty())
            Refuse(fileName, lineNumber, aliases.isEmpty() ? QStringLiteral("before any alias") : InAlias(aliases.last()),
                   QStringLiteral("expected KEY=VALUE"));
        TAlias& alias = aliases.last();
        const QString key = line.left(eq).trimmed().toString();
        const QString value = line.mid(eq + 1).trimmed().toString();
        // A second value for a key would silently win over the first; the
        // user cannot know which one was meant.
        if (KeyGivenBefore(alias, key, keys))
            Refuse(fileName, lineNumber, InAlias(alias), QStringLiteral("key '%1' is given twice").arg(key));
        const auto is = [&key](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        int number = 0;
        if (is("DRIVER")) {
            alias.DriverLine = lineNumber;
            if (value.isEmpty())
                Refuse(fileName, lineNumber, InAlias(alias), QStringLiteral("DRIVER is empty %1").arg(DriverList()));
            if (!KnownDrivers().contains(value.toUpper()))
                Refuse(fileName, lineNumber, QString(),
                       QStringLiteral("alias '%1' names the unknown driver '%2' %3").arg(alias.Name, ShownValue(value), DriverList()));
        } else if (is("TIMEOUT") && !ParseTimeout(value, number)) {
            // A bound that cannot be read would leave the user believing
            // the database is bounded when it is not.
            Refuse(fileName, lineNumber, InAlias(alias),
                   QStringLiteral("key '%1' must be a whole number of seconds from 0 to %2, not '%3'")
                       .arg(key).arg(MaxTimeoutSeconds).arg(ShownValue(value)));
        } else if (is("PORT") && !ParsePort(value, number)) {
            Refuse(fileName, lineNumber, InAlias(alias),
                   QStringLiteral("key '%1' must be a port number from 1 to 65535, not '%2'").arg(key, ShownValue(value)));
        }
        alias.Params.append({key, value});
    }
    checkDriverGiven();
    return aliases;
}

QString TAlias::Source(const QString& key) const
{
    if (!ParamsOrigin.isEmpty() && OriginKeys.contains(key.trimmed(), Qt::CaseInsensitive))
        return ParamsOrigin;
    return QStringLiteral("Alias '%1'").arg(Name);
}
