// The AVI clip reader and its frame decoder: any bytes give a clip whose
// frames decode inside the picture, or "Cannot open AVI"; never a read or
// write outside the data or the picture.
#include "base/Exception.h"
#include "fuzz/FuzzSupport.h"
#include "ui/AviClip.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Copied, so the reader's view ends exactly where the data does.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TAviClip clip;
    try {
        clip = ReadAviClip(bytes);
    } catch (const Exception& error) {
        FUZZ_CHECK(error.Message() == QStringLiteral("Cannot open AVI"));
        return 0;
    }
    FUZZ_CHECK(clip.Width > 0 && clip.Height > 0 && clip.Palette.size() == 256 && !clip.Frames.isEmpty());
    // Lines both tight and padded, as the picture's lines may be.
    for (const qsizetype padding : {qsizetype(0), qsizetype(3)}) {
        const qsizetype bytesPerLine = clip.Width + padding;
        std::vector<uchar> pixels(size_t(bytesPerLine * clip.Height), 0);
        for (const QByteArray& frame : std::as_const(clip.Frames))
            DecodeRle8(frame, pixels.data(), clip.Width, clip.Height, bytesPerLine);
        // The padding is no part of the picture.
        for (int y = 0; y < clip.Height; ++y)
            for (qsizetype x = clip.Width; x < bytesPerLine; ++x)
                FUZZ_CHECK(pixels[size_t(y * bytesPerLine + x)] == 0);
    }
    return 0;
}
