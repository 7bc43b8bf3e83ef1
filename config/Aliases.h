// The engine's alias file: which databases the session knows and how to
// reach them. One section per alias:
//
//   [LiveDB]
//   DRIVER=SQLITE
//   DATABASE NAME=/srv/data/live.db
//
// Keys are matched ignoring letter case, blanks around "=" are ignored, and
// lines starting with ";" or "#" are comments.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TAlias
{
    QString Name;
    QString FileName;
    int Line = 0;          // of the section header, for messages
    int DriverLine = 0;
    QList<QPair<QString, QString>> Params;  // in file order, DRIVER included

    // Where the database's own parameters come from (its settings) and
    // the keys they set over the alias file's: a value refused under one
    // of those keys is theirs, not the alias file's.
    QString ParamsOrigin;
    QStringList OriginKeys;

    QString Value(const QString& key) const;
    bool Has(const QString& key) const;
    // Where key's value came from, for a message refusing it: "Alias 'X'"
    // or the origin of the database's own parameters.
    QString Source(const QString& key) const;
    QString Driver() const { return Value(QStringLiteral("DRIVER")).trimmed().toUpper(); }
};

// The longest time bound an alias may set: a day, far beyond any wait a
// comparison should sit through, and within what every engine's setting holds.
constexpr int MaxTimeoutSeconds = 86400;

// The largest alias file read: far beyond any list of databases a person
// keeps, and small enough that a wrong file named by mistake (a log, a
// dump) is refused at once rather than read into memory.
constexpr qint64 MaxAliasFileBytes = 16 * 1024 * 1024;

// The DRIVER values there are, as an alias writes them.
const QStringList& KnownDrivers();

// A TIMEOUT value: a whole number of seconds from 0 (no bound) to
// MaxTimeoutSeconds, blanks around it allowed; false for anything else.
bool ParseTimeout(const QString& text, int& seconds);

// A PORT value: a whole number from 1 to 65535, blanks around it allowed;
// false for anything else.
bool ParsePort(const QString& text, int& port);

class TAliasFile
{
public:
    // Reads the file in one pass; a file that does not exist holds no
    // aliases, one that is not a regular file or is larger than
    // MaxAliasFileBytes is refused unread. A line that is neither a section
    // with a name, a comment nor KEY=VALUE, a NUL or bytes that are not
    // UTF-8, an alias defined twice, a key given twice in one alias, a
    // DRIVER missing, empty or unknown, a PORT that is not a port number
    // and a TIMEOUT that is not a number of seconds raise an error naming
    // the file, the line and the alias.
    static QList<TAlias> Load(const QString& fileName);
};
