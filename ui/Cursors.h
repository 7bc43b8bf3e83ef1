// The screen's numbered cursor table, where windows keep cursors of their
// own under numbers of their choosing, and the reading of a two-colour
// cursor (.cur) from the program's resources.
#pragma once

#include <QByteArray>
#include <QCursor>
#include <QString>
#include <map>
#include <optional>

class TScreenCursors
{
public:
    // Stores the cursor under the number, replacing what was there; no
    // cursor leaves the number empty.
    void SetCursor(int number, const std::optional<QCursor>& cursor);
    bool HasCursor(int number) const;
    // The cursor under the number; the default arrow for an empty number.
    QCursor Cursor(int number) const;

private:
    std::map<int, QCursor> FCursors;
};

// The one table of the program.
TScreenCursors& ScreenCursors();

// A cursor from the bytes of a .cur file: its first image, which must be a
// two-colour (1 bit per pixel) bitmap with its AND mask, and the hot spot
// the file gives. Nothing when the bytes are not such a file.
std::optional<QCursor> CursorFromCurFile(const QByteArray& bytes);

// The cursor stored as a resource of the program under that name (":/...").
std::optional<QCursor> LoadCursorResource(const QString& name);
