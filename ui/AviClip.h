// Reading the video clips the animation control plays: a RIFF/AVI file whose
// video stream holds 8-bit run-length-encoded frames (BI_RLE8) with a
// palette, and the decoder of those frames. Both trust nothing in the file:
// sizes, counts and offsets are checked against the data before use.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

struct TAviClip
{
    int Width = 0;
    int Height = 0;
    // Milliseconds between frames, as the clip asks to be played.
    int FrameInterval = 0;
    // The header's frame count; the clip plays the frames it really holds.
    int HeaderFrames = 0;
    // 256 colours; the entries the clip leaves out are black.
    QList<QRgb> Palette;
    // The encoded frames in playing order. Each one is drawn over the frame
    // before it, so a frame may change only part of the picture.
    QList<QByteArray> Frames;
};

// Reads a whole AVI file; throws Exception "Cannot open AVI" when the data is
// not an AVI clip of 8-bit RLE frames or is truncated or inconsistent.
TAviClip ReadAviClip(const QByteArray& file);

// Reads the clip at the path (among the program's resources or on disk).
// Throws Exception "Cannot open AVI" when there is no such file or it
// cannot be read or is no clip, and "Cannot open AVI: <path> is not a
// regular file", without opening it, when something else is there.
TAviClip LoadAviClip(const QString& fileName);

// Draws one BI_RLE8 frame onto pixels: width x height palette indices, top
// line first, lines bytesPerLine apart. Lines come bottom line first in the
// data; pixels the frame does not cover keep their values. Returns false when
// the data is malformed (a run past the end of a line, a move or line past
// the picture, a run cut short); drawing stops there and nothing is ever
// written outside the picture.
bool DecodeRle8(const QByteArray& data, uchar* pixels, int width, int height, qsizetype bytesPerLine);
