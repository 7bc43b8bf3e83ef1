// The results text file: the shown result lines, each followed by CR LF, in
// the locale's 8-bit encoding, with nothing before or after. The results
// viewer's Save and the command-line front end's --output both write it
// through here, so the two files cannot drift apart.
#pragma once

#include <QString>
#include <QStringList>

// The lines a results viewer shows for a comparison's result list: the list
// itself, or the single line "No Differences Found" when it is empty.
QStringList ShownResultLines(const QStringList& results);

// The file's bytes for the shown lines.
QByteArray ResultsFileText(const QStringList& shownLines);

// Creates (or replaces) the file with the shown lines. Raises "Cannot create
// file %s" when it cannot be created and "Stream write error" when writing
// stops short; the file then keeps what was written.
void SaveResultsFile(const QStringList& shownLines, const QString& fileName);
