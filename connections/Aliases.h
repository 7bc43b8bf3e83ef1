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

struct TAlias
{
    QString Name;
    QString FileName;
    int Line = 0;          // of the section header, for messages
    int DriverLine = 0;
    QList<QPair<QString, QString>> Params;  // in file order, DRIVER included

    QString Value(const QString& key) const;
    bool Has(const QString& key) const;
    QString Driver() const { return Value(QStringLiteral("DRIVER")).trimmed().toUpper(); }
};

class TAliasFile
{
public:
    // Reads the file; a file that does not exist holds no aliases, one that
    // is not a regular file is refused unread. A line that is neither a
    // section with a name, a comment nor KEY=VALUE, an alias defined twice
    // and a key given twice in one alias raise an error naming the file and
    // line.
    static QList<TAlias> Load(const QString& fileName);
};
