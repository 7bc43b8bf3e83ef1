// The one gate for every file the program reads from outside: the alias
// file, the settings file, a SQLite database file, a password file, a clip
// or a cursor loaded from a path. Only a regular file (or a symbolic link to
// one) gets through. Anything else is refused before it is opened, by name:
// opening a named pipe blocks until someone writes to it, a device such as
// /dev/zero never ends, and a directory or socket reads as nothing useful.
#pragma once

#include <QIODevice>
#include <QString>

class QFile;

enum class TFileKind { Missing, Regular, Other };

// What is at the path, following symbolic links; a dangling link is Missing.
TFileKind FileKind(const QString& fileName);

// Raises "The <role> <file> is not a regular file" when something other
// than a regular file is at the path, "The <role> <file> points to <target>,
// which does not exist" for a dangling symbolic link, and "Cannot read the
// <role> <file>: <reason>" when the path cannot be looked at (a folder on it
// that may not be opened); returns whether a file is there.
bool CheckRegularFile(const QString& fileName, const QString& role);

// Opens the file (its name set already) for reading. False when there is no
// such file; raises when it is not a regular file, and "Cannot read the
// <role> <file>: <reason>" when it cannot be opened. The kind is checked
// again on the opened handle, so a pipe put in its place between the check
// and the open is refused as well, without waiting for a writer.
bool OpenRegularFile(QFile& file, const QString& role, QIODevice::OpenMode mode = QIODevice::ReadOnly);
