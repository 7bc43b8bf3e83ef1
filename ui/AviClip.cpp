#include "ui/AviClip.h"

#include "base/Exception.h"
#include "base/RegularFile.h"

#include <QFile>

#include <QtEndian>
#include <climits>
#include <cstring>
#include <optional>

namespace {
// Larger pictures are taken for corrupt headers rather than allocated.
constexpr int MaxPictureSide = 4096;
constexpr quint32 BiRle8 = 1;

[[noreturn]] void CannotOpen()
{
    throw Exception(QStringLiteral("Cannot open AVI"));
}

// A stretch of the file; every read is checked against its bounds.
struct TSpan
{
    const char* Data = nullptr;
    qsizetype Size = 0;

    quint32 U32(qsizetype at) const
    {
        if (at < 0 || at + 4 > Size)
            CannotOpen();
        return qFromLittleEndian<quint32>(Data + at);
    }
    qint32 I32(qsizetype at) const { return static_cast<qint32>(U32(at)); }
    quint16 U16(qsizetype at) const
    {
        if (at < 0 || at + 2 > Size)
            CannotOpen();
        return qFromLittleEndian<quint16>(Data + at);
    }
    bool Is(qsizetype at, const char* fourcc) const { return at >= 0 && at + 4 <= Size && std::memcmp(Data + at, fourcc, 4) == 0; }
};

struct TChunk
{
    QByteArray Id;
    TSpan Body;
    // The list type of a LIST chunk, else empty.
    QByteArray ListType;
};

// The chunks of a span, in order; a chunk reaching past the span is an error.
QList<TChunk> ChunksOf(const TSpan& span)
{
    QList<TChunk> chunks;
    qsizetype at = 0;
    while (at + 8 <= span.Size) {
        TChunk chunk;
        chunk.Id = QByteArray(span.Data + at, 4);
        const quint32 size = span.U32(at + 4);
        if (size > quint64(span.Size - at - 8))
            CannotOpen();
        chunk.Body = TSpan{span.Data + at + 8, qsizetype(size)};
        if (chunk.Id == "LIST" || chunk.Id == "RIFF") {
            if (size < 4)
                CannotOpen();
            chunk.ListType = QByteArray(chunk.Body.Data, 4);
            chunk.Body = TSpan{chunk.Body.Data + 4, chunk.Body.Size - 4};
        }
        chunks.append(chunk);
        // Chunks start on even offsets; the pad byte of the last one may be
        // missing.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return chunks;
}

struct TVideoStream
{
    int Number = -1;
    quint32 Scale = 0, Rate = 0;
    std::optional<TSpan> Format;
};

void ReadFormat(const TSpan& strf, TAviClip& clip)
{
    const quint32 headerSize = strf.U32(0);
    if (headerSize < 40 || headerSize > quint64(strf.Size))
        CannotOpen();
    const qint32 width = strf.I32(4);
    const qint32 height = strf.I32(8);
    const quint16 bitCount = strf.U16(14);
    const quint32 compression = strf.U32(16);
    quint32 colours = strf.U32(32);
    // Run-length-encoded pictures are always stored bottom line first, so a
    // negative height is no valid clip.
    if (width <= 0 || width > MaxPictureSide || height <= 0 || height > MaxPictureSide || bitCount != 8
        || compression != BiRle8)
        CannotOpen();
    if (colours == 0 || colours > 256)
        colours = 256;
    clip.Width = width;
    clip.Height = height;
    clip.Palette.fill(qRgb(0, 0, 0), 256);
    const qsizetype present = (strf.Size - headerSize) / 4;
    for (qsizetype i = 0; i < qMin<qsizetype>(colours, present); ++i) {
        const uchar* quad = reinterpret_cast<const uchar*>(strf.Data + headerSize + 4 * i);
        clip.Palette[i] = qRgb(quad[2], quad[1], quad[0]);
    }
}

// The first video stream of the header list.
TVideoStream FindVideoStream(const TSpan& hdrl)
{
    TVideoStream video;
    int number = 0;
    for (const TChunk& strl : ChunksOf(hdrl)) {
        if (strl.ListType != "strl")
            continue;
        TVideoStream stream;
        stream.Number = number++;
        bool isVideo = false;
        for (const TChunk& part : ChunksOf(strl.Body)) {
            if (part.Id == "strh") {
                isVideo = part.Body.Is(0, "vids");
                stream.Scale = part.Body.U32(20);
                stream.Rate = part.Body.U32(24);
            } else if (part.Id == "strf") {
                stream.Format = part.Body;
            }
        }
        if (isVideo && video.Number < 0)
            video = stream;
    }
    return video;
}

void CollectFrames(const TSpan& movi, const QByteArray& dataId, const QByteArray& uncompressedId, TAviClip& clip)
{
    for (const TChunk& chunk : ChunksOf(movi)) {
        if (chunk.ListType == "rec ")
            CollectFrames(chunk.Body, dataId, uncompressedId, clip);
        else if (chunk.Id == dataId || chunk.Id == uncompressedId)
            clip.Frames.append(QByteArray(chunk.Body.Data, chunk.Body.Size));
    }
}
} // namespace

TAviClip ReadAviClip(const QByteArray& file)
{
    const TSpan whole{file.constData(), file.size()};
    if (!whole.Is(0, "RIFF") || !whole.Is(8, "AVI "))
        CannotOpen();
    // The RIFF chunk must fit the file: a shorter file was cut off.
    const QList<TChunk> top = ChunksOf(TSpan{file.constData(), qMin<qsizetype>(file.size(), 8 + qsizetype(whole.U32(4)))});
    if (top.size() != 1 || top[0].ListType != "AVI ")
        CannotOpen();

    TAviClip clip;
    std::optional<TSpan> avih, movi;
    TVideoStream video;
    for (const TChunk& chunk : ChunksOf(top[0].Body)) {
        if (chunk.ListType == "hdrl") {
            for (const TChunk& part : ChunksOf(chunk.Body))
                if (part.Id == "avih")
                    avih = part.Body;
            video = FindVideoStream(chunk.Body);
        } else if (chunk.ListType == "movi" && !movi) {
            movi = chunk.Body;
        }
        // The index (idx1) is not needed: the frames are read in the order
        // they are stored.
    }
    if (!avih || !movi || video.Number < 0 || video.Number > 99 || !video.Format)
        CannotOpen();

    ReadFormat(*video.Format, clip);
    clip.HeaderFrames = int(qMin<quint32>(avih->U32(16), INT_MAX));
    quint64 microseconds = avih->U32(0);
    if (microseconds == 0 && video.Rate > 0)
        microseconds = quint64(video.Scale) * 1000000 / video.Rate;
    if (microseconds == 0 || microseconds > 60000000)
        CannotOpen();
    clip.FrameInterval = int(qMax<quint64>(1, (microseconds + 500) / 1000));

    const QByteArray number = QByteArray::number(video.Number).rightJustified(2, '0');
    CollectFrames(*movi, number + "dc", number + "db", clip);
    if (clip.Frames.isEmpty())
        CannotOpen();
    return clip;
}

bool DecodeRle8(const QByteArray& data, uchar* pixels, int width, int height, qsizetype bytesPerLine)
{
    const auto* in = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    qsizetype at = 0;
    // x across the line, y counting lines from the bottom.
    int x = 0, y = 0;
    auto line = [&]() { return pixels + qsizetype(height - 1 - y) * bytesPerLine; };

    while (at + 2 <= size) {
        const int first = in[at], second = in[at + 1];
        at += 2;
        if (first > 0) {
            // An encoded run: first pixels of colour second.
            if (y >= height || x + first > width)
                return false;
            std::memset(line() + x, second, first);
            x += first;
        } else if (second == 0) {
            x = 0;
            ++y;
        } else if (second == 1) {
            return true;
        } else if (second == 2) {
            if (at + 2 > size)
                return false;
            x += in[at];
            y += in[at + 1];
            at += 2;
            if (x > width || y >= height)
                return false;
        } else {
            // An absolute run of second pixels, padded to a 16-bit boundary.
            const qsizetype padded = second + (second & 1);
            if (y >= height || x + second > width || at + second > size)
                return false;
            std::memcpy(line() + x, in + at, second);
            x += second;
            at = qMin(size, at + padded);
        }
    }
    // Data ending without its end-of-picture code is taken as complete when
    // it ended between codes.
    return at == size;
}

TAviClip LoadAviClip(const QString& fileName)
{
    // Named, unlike a clip that is simply missing: something else sits where
    // the clip should be, and a pipe or device would never finish reading.
    if (FileKind(fileName) == TFileKind::Other)
        throw Exception(QStringLiteral("Cannot open AVI: %1 is not a regular file").arg(fileName));
    QFile file(fileName);
    bool opened = false;
    try {
        opened = OpenRegularFile(file, QStringLiteral("clip file"));
    } catch (const Exception&) {
        // Unreadable, or replaced since the check: the clip cannot be opened.
    }
    if (!opened)
        throw Exception(QStringLiteral("Cannot open AVI"));
    return ReadAviClip(file.readAll());
}
