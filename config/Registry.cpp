/*
 * OpenKey parses the whole file into FKeys and keeps the index of the chosen key in FCurrentKey,
 * on which the value methods then work. Reads look at memory only, while a write changes one value
 * there and then writes out everything held. With no key open, lookups find nothing and writes
 * throw. Load and Save must mirror each other, since a write to one value passes the other keys
 * and values through both.
 */
#include "config/Registry.h"

#include "base/Exception.h"
#include "base/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString Quote(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
            continue;
        }
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at pos (on the opening quote); returns false
// when the closing quote is missing.
bool Unquote(const QString& line, int& pos, QString& text)
{
    // On success pos ends just past the closing quote. Load relies on that to look for the "="
    // after a name and to notice text trailing a value.
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
        QChar c = line[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        // A backslash makes the next character literal, except that n gives a line feed. One at
        // the very end of the line has nothing to escape, so it is kept and the loop runs out with
        // no closing quote.
        if (c == QLatin1Char('\\') && pos + 1 < line.size()) {
            c = line[++pos];
            text += c == QLatin1Char('n') ? QLatin1Char('\n') : c;
        } else {
            text += c;
        }
    }
    return false;
}

QString NormalisedKey(QString key)
{
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key;
}

} // namespace

TRegistry::TRegistry(const QString& fileName) : FFileName(fileName) {}

// ReadInteger uses this size to choose between its two errors.
int TRegistry::TValue::DataSize() const
{
    switch (Type) {
    case rdString: return int((Text.size() + 1) * 2); // stored as wide characters with the terminator
    case rdInteger: return 4;
    case rdBinary: return int(Bytes.size());
    case rdUnknown: return 0; // unreadable: reported as the wrong type
    }
    return 0;
}

void TRegistry::Load()
{
    FKeys.clear();
    // The old index means nothing once the list is rebuilt, so OpenKey must find its key again
    // after each load.
    FCurrentKey = -1;
    QFile file(FFileName);
    // No file yet: no keys. One that is there but cannot be read is an
    // error, never an empty store: the next save would replace it.
    if (!OpenRegularFile(file, QStringLiteral("settings file"), QIODevice::ReadOnly | QIODevice::Text))
        return;
    TKey* key = nullptr;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            FKeys.append(TKey{NormalisedKey(line.mid(1, line.size() - 2)), {}});
            // Points into FKeys, which may move its elements when it grows, so it is taken again
            // after every append.
            key = &FKeys.last();
            continue;
        }
        if (!key)
            continue;
        TValue value;
        int pos = 0;
        if (line.startsWith(QLatin1Char('"'))) {
            if (!Unquote(line, pos, value.Name))
                continue;
        } else {
            pos = int(line.indexOf(QLatin1Char('=')));
            // Without quotes the name runs to the first "=". A line with no "=" (-1) or with
            // nothing before it (0) is skipped.
            if (pos <= 0)
                continue;
            value.Name = line.left(pos).trimmed();
        }
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            continue;
        const QString data = line.mid(pos + 1).trimmed();
        bool ok = false;
        if (data.startsWith(QLatin1Char('"'))) {
            int p = 0;
            // The closing quote must be the last character: "a" b counts as unreadable and is kept
            // raw below.
            ok = Unquote(data, p, value.Text) && p == data.size();
            value.Type = rdString;
        } else if (data.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
            const QString digits = data.mid(6);
            const uint n = digits.toUInt(&ok, 16);
            // Exactly eight hex digits are accepted, the width Save prints. The cast then gives
            // negative numbers back: ffffffff reads as -1.
            ok = ok && digits.size() == 8;
            value.Integer = qint32(n);
            value.Type = rdInteger;
        } else if (data.startsWith(QStringLiteral("hex:"), Qt::CaseInsensitive)) {
            ok = true;
            const QString list = data.mid(4);
            // Splitting an empty text yields one empty part, which would fail to parse. The test
            // lets a bare "hex:" stand for zero bytes, as Save writes it.
            if (!list.isEmpty()) {
                for (const QString& part : list.split(QLatin1Char(','))) {
                    bool partOk = false;
                    const uint b = part.trimmed().toUInt(&partOk, 16);
                    ok = ok && partOk && b <= 0xFF;
                    value.Bytes.append(char(b));
                }
            }
            value.Type = rdBinary;
        }
        if (!ok) {
            // A hand-edited value we cannot read keeps its text and reads as
            // a value of the wrong type, which the reader reports by name.
            value = TValue{value.Name, rdUnknown, {}, 0, {}, data};
        }
        key->Values.append(value);
    }
}

// Builds the text from FKeys alone, covering all keys and not just the open one, so it reflects
// the file as OpenKey last read it plus the writes made since. valueName serves only the error
// message.
void TRegistry::Save(const QString& valueName)
{
    QString text = QStringLiteral("; Quorvane per-user settings\n");
    for (const TKey& key : std::as_const(FKeys)) {
        text += QStringLiteral("\n[\\") + key.Path + QStringLiteral("]\n");
        for (const TValue& value : key.Values) {
            text += Quote(value.Name) + QLatin1Char('=');
            switch (value.Type) {
            case rdString: text += Quote(value.Text); break;
            case rdInteger:
                // Going through quint32 prints the bit pattern, so -1 becomes ffffffff and 10
                // becomes 0000000a.
                text += QStringLiteral("dword:") + QStringLiteral("%1").arg(quint32(value.Integer), 8, 16, QLatin1Char('0'));
                break;
            case rdBinary: {
                QStringList bytes;
                // Through uchar a byte above 7f stays two digits, such as ff, instead of being
                // widened as a negative number.
                for (char b : value.Bytes)
                    bytes << QStringLiteral("%1").arg(uchar(b), 2, 16, QLatin1Char('0'));
                text += QStringLiteral("hex:") + bytes.join(QLatin1Char(','));
                break;
            }
            case rdUnknown: text += value.Raw; break;
            }
            text += QLatin1Char('\n');
        }
    }
    // Written to a temporary file and renamed over the old one, so a crash or
    // a full disk leaves the previous settings whole.
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QSaveFile file(FFileName);
    const QByteArray bytes = text.toUtf8();
    // When this throws, the new value is already in FKeys and stays readable until the next
    // OpenKey reloads the file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Failed to set data for '%1'").arg(ShownValue(valueName)));
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    Load();
    const QString path = NormalisedKey(key);
    // Load does not merge sections with the same path, so the first one in the file is the one
    // opened.
    for (int i = 0; i < FKeys.size(); ++i) {
        if (FKeys[i].Path.compare(path, Qt::CaseInsensitive) == 0) {
            FCurrentKey = i;
            return true;
        }
    }
    if (!canCreate)
        return false;
    // The new key exists in memory only; it reaches the file with the first value written.
    FKeys.append(TKey{path, {}});
    FCurrentKey = int(FKeys.size() - 1);
    return true;
}

QStringList TRegistry::KeyPaths() const
{
    QStringList paths;
    for (const TKey& key : FKeys)
        paths << key.Path;
    return paths;
}

void TRegistry::CloseKey()
{
    FCurrentKey = -1;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    if (FCurrentKey >= 0)
        for (const TValue& value : FKeys[FCurrentKey].Values)
            names << value.Name;
    return names;
}

// The pointer leads into FKeys, so it must not be held across a write or another OpenKey.
const TRegistry::TValue* TRegistry::FindValue(const QString& name) const
{
    if (FCurrentKey < 0)
        return nullptr;
    for (const TValue& value : FKeys[FCurrentKey].Values)
        if (value.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

bool TRegistry::ValueExists(const QString& name) const
{
    return FindValue(name) != nullptr;
}

qint32 TRegistry::ReadInteger(const QString& name) const
{
    const TValue* value = FindValue(name);
    // The size is tested before the type, so the message depends on the length of a mistyped
    // value. The string "ab" takes 6 bytes and fails here, while "a" takes 4 and is reported below
    // as an invalid type.
    if (!value || value->DataSize() > 4)
        throw Exception(QStringLiteral("Failed to get data for '%1'").arg(ShownValue(name)));
    if (value->Type != rdInteger)
        throw Exception(QStringLiteral("Invalid data type for '%1'").arg(ShownValue(name)));
    return value->Integer;
}

bool TRegistry::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

QString TRegistry::ReadString(const QString& name) const
{
    const TValue* value = FindValue(name);
    // Unlike ReadInteger, a missing value is no error here and gives a null string.
    if (!value)
        return QString();
    if (value->Type != rdString)
        throw Exception(QStringLiteral("Invalid data type for '%1'").arg(ShownValue(name)));
    return value->Text;
}

// Finds the value to overwrite or appends one. The reference holds only until the list next
// changes, so callers fill it at once and then save.
TRegistry::TValue& TRegistry::ValueForWrite(const QString& name)
{
    if (FCurrentKey < 0)
        throw Exception(QStringLiteral("Failed to set data for '%1'").arg(ShownValue(name)));
    QList<TValue>& values = FKeys[FCurrentKey].Values;
    for (TValue& value : values)
        if (value.Name.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    values.append(TValue{name});
    return values.last();
}

void TRegistry::WriteInteger(const QString& name, qint32 value)
{
    TValue& v = ValueForWrite(name);
    // The replacement is built before the assignment, so v.Name can be reused. That keeps the
    // stored spelling of the name and clears the text, bytes or raw data of the former type.
    v = TValue{v.Name, rdInteger, {}, value};
    Save(name);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    TValue& v = ValueForWrite(name);
    v = TValue{v.Name, rdString, value};
    Save(name);
}
