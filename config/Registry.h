// The per-user settings store. It keeps the semantics the connection manager
// relies on: keys by path (letter case ignored), typed values (32-bit integer,
// string) enumerated in a stable order, names matched ignoring letter case.
// It lives in one text file in the user's configuration folder, in the style
// of an exported registry hive, and every write replaces that file atomically.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TRegistry
{
public:
    explicit TRegistry(const QString& fileName);

    // Opens a key; without canCreate a missing key is not made and false is
    // returned. The file is read afresh on every open; a missing file holds
    // no keys, while one that is not a regular file or cannot be read raises
    // an error naming it.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();

    QStringList GetValueNames() const;
    bool ValueExists(const QString& name) const;

    qint32 ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;
    QString ReadString(const QString& name) const;

    void WriteInteger(const QString& name, qint32 value);
    void WriteString(const QString& name, const QString& value);

    const QString& FileName() const { return FFileName; }
    // The path of every key of the file as last read, in file order.
    QStringList KeyPaths() const;

private:
    enum TDataType { rdString, rdInteger, rdBinary, rdUnknown };
    struct TValue
    {
        QString Name;
        TDataType Type = rdUnknown;
        QString Text{};       // rdString
        qint32 Integer = 0;   // rdInteger
        QByteArray Bytes{};   // rdBinary
        QString Raw{};        // rdUnknown: kept as written so a save loses nothing
        int DataSize() const;
    };
    struct TKey
    {
        QString Path;
        QList<TValue> Values;
    };

    void Load();
    void Save(const QString& valueName);
    const TValue* FindValue(const QString& name) const;
    TValue& ValueForWrite(const QString& name);

    QString FFileName;
    QList<TKey> FKeys;
    int FCurrentKey = -1;
};
