// What the desktop program remembers for the user between runs: the main
// window's place and size, the databases and tables last picked on each
// side and the three check boxes. They live in the settings file in a key of
// their own, beside the connection manager's keys, so a file written before
// they were kept loads as it always did and simply holds none of them.
#pragma once

#include <QRect>
#include <QString>

struct TDesktopSettings
{
    // The main window's normal place and size (its inside, in screen
    // coordinates); empty when none was kept.
    QRect Place;
    bool Maximized = false;
    QString Database1, Table1;   // System 1
    QString Database2, Table2;   // System 2
    bool Check1 = true;          // "Check 1"
    bool Check2 = true;          // "Check 2"
    bool GenerateSQL = false;    // "Generate SQL"
};

// The settings kept in the file; a value missing, or of a type other than
// the one written, leaves its default. A file that cannot be read gives the
// defaults too: the connection manager has said so already.
TDesktopSettings LoadDesktopSettings(const QString& settingsFile);
// Replaces the kept settings; the file's other keys stay as they are.
void SaveDesktopSettings(const QString& settingsFile, const TDesktopSettings& settings);
