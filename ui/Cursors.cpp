/*
 * Decodes two-colour .cur bytes into a QCursor and keeps cursors in a map by number.
 * CursorFromCurFile checks the header fields and computed offsets against the byte count before it
 * touches a pixel, and answers a failed check with an empty optional. Handing that empty result to
 * SetCursor erases the number, after which Cursor gives the arrow, so a failed load needs no
 * handling of its own.
 */
#include "ui/Cursors.h"

#include "base/Exception.h"
#include "base/RegularFile.h"

#include <QBitmap>
#include <QFile>
#include <QImage>

namespace {

// Both readers build the value byte by byte, so alignment and the machine's byte order don't
// matter. They check no bounds: the caller must know the bytes are there.
quint16 Le16(const uchar* p) { return quint16(p[0] | p[1] << 8); }
quint32 Le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

constexpr quint32 DirectorySize = 6;
constexpr quint32 EntrySize = 16;
constexpr quint32 InfoHeaderSize = 40;
constexpr quint16 CursorType = 2;

QImage MonoImage(int width, int height)
{
    QImage image(width, height, QImage::Format_MonoLSB);
    // Index 1 must be black and index 0 white, as QBitmap has them. Filled with 0, a mask starts
    // out fully transparent.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

} // namespace

void TScreenCursors::SetCursor(int number, const std::optional<QCursor>& cursor)
{
    if (cursor)
        FCursors[number] = *cursor;
    else
        FCursors.erase(number);
}

bool TScreenCursors::HasCursor(int number) const
{
    return FCursors.count(number) != 0;
}

QCursor TScreenCursors::Cursor(int number) const
{
    const auto found = FCursors.find(number);
    return found == FCursors.end() ? QCursor(Qt::ArrowCursor) : found->second;
}

TScreenCursors& ScreenCursors()
{
    static TScreenCursors cursors;
    return cursors;
}

std::optional<QCursor> CursorFromCurFile(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    // The size is tested first, so the reads after it stay within the 22 bytes of the directory
    // and its first entry.
    if (size < DirectorySize + EntrySize || Le16(data) != 0 || Le16(data + 2) != CursorType || Le16(data + 4) == 0)
        return std::nullopt;
    const uchar* entry = data + DirectorySize;
    const int hotX = Le16(entry + 4);
    const int hotY = Le16(entry + 6);
    const quint64 imageSize = Le32(entry + 8);
    const quint64 imageOffset = Le32(entry + 12);
    // The offset is compared first so that the unsigned subtraction cannot wrap. Requiring 40
    // bytes covers the fixed header fields read below.
    if (imageOffset > size || imageSize > size - imageOffset || imageSize < InfoHeaderSize)
        return std::nullopt;
    const uchar* image = data + imageOffset;
    const quint32 headerSize = Le32(image);
    const qint32 width = qint32(Le32(image + 4));
    // Read as signed, so that a negative width or height fails the range checks instead of passing
    // for a huge one.
    const qint32 doubleHeight = qint32(Le32(image + 8));
    const quint16 planes = Le16(image + 12);
    const quint16 bitCount = Le16(image + 14);
    const quint32 compression = Le32(image + 16);
    quint32 colours = Le32(image + 32);
    // The height counts the colour bitmap and the mask below it.
    if (headerSize < InfoHeaderSize || headerSize > imageSize || width < 1 || width > 256 || doubleHeight < 2
        || doubleHeight > 512 || doubleHeight % 2 != 0 || planes != 1 || bitCount != 1 || compression != 0)
        return std::nullopt;
    // Zero stands for the full palette, which is two entries at one bit per pixel.
    if (colours == 0)
        colours = 2;
    if (colours > 2)
        return std::nullopt;
    const int height = doubleHeight / 2;
    // Rows are padded to whole 32-bit units: a width of 32 takes 4 bytes, 33 takes 8.
    const quint64 stride = (quint64(width) + 31) / 32 * 4;
    const quint64 paletteStart = headerSize;
    const quint64 colourStart = paletteStart + 4 * quint64(colours);
    // For a 32 x 32 cursor with a 40-byte header and two colours, the colour rows start at 48, the
    // mask at 176, and the data must reach 304.
    const quint64 maskStart = colourStart + stride * quint64(height);
    if (maskStart + stride * quint64(height) > imageSize)
        return std::nullopt;
    bool black[2] = {true, false};
    for (quint32 i = 0; i < colours; ++i) {
        const uchar* rgb = image + paletteStart + 4 * i;
        // Palette entries are stored blue, green, red. A cursor has only black and white, so each
        // colour goes to the nearer one by its grey value.
        black[i] = qGray(rgb[2], rgb[1], rgb[0]) < 128;
    }
    // The rows are stored bottom up, the leftmost pixel in the top bit.
    QImage shape = MonoImage(width, height);
    QImage mask = MonoImage(width, height);
    for (int y = 0; y < height; ++y) {
        const uchar* colourRow = image + colourStart + stride * quint64(height - 1 - y);
        const uchar* maskRow = image + maskStart + stride * quint64(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // Pixel 10, for example, is in byte 1, shifted right by 5.
            const int colourIndex = colourRow[x / 8] >> (7 - x % 8) & 1;
            const bool transparent = maskRow[x / 8] >> (7 - x % 8) & 1;
            // An opaque pixel shows its colour; a transparent one shows the
            // screen, inverted where its colour bit is set.
            if (transparent)
                shape.setPixel(x, y, colourIndex);
            else
                shape.setPixel(x, y, colourIndex < int(colours) && black[colourIndex] ? 1 : 0);
            // The file's mask marks transparent pixels with 1, QCursor's marks opaque ones with 1,
            // so the bit is turned over.
            mask.setPixel(x, y, transparent ? 0 : 1);
        }
    }
    // The hot spot comes from the directory entry but the size from the bitmap header, so the two
    // can disagree; a point outside the picture rejects the cursor.
    if (hotX >= width || hotY >= height)
        return std::nullopt;
    return QCursor(QBitmap::fromImage(shape), QBitmap::fromImage(mask), hotX, hotY);
}

std::optional<QCursor> LoadCursorResource(const QString& name)
{
    // A cursor that cannot be loaded leaves the default one, silently; a
    // pipe or device in its place is not even opened.
    QFile file(name);
    try {
        // Opening can fail by returning false or by throwing; both end as no cursor.
        if (!OpenRegularFile(file, QStringLiteral("cursor file")))
            return std::nullopt;
    } catch (const Exception&) {
        return std::nullopt;
    }
    return CursorFromCurFile(file.readAll());
}
