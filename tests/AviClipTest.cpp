// The clip reader and the 8-bit RLE decoder: hand-made frames for every code,
// malformed frames and files, and the clip the program carries.
#include "base/Exception.h"
#include "tests/TestSupport.h"
#include "ui/AviClip.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

namespace {
// Decodes frames into a picture fenced with 0xEE bytes and compares the picture as hex text, so a
// pixel the decoder skipped reads "ee" and a stray write shows up in the fence. Small frames
// written by hand check each code of the decoder. The committed clip then goes through the reader
// whole, with single fields overwritten, cut short, and with random bytes damaged. A refused file
// must raise one fixed message, while a bad frame merely makes the decoder return false.
constexpr uchar Untouched = 0xEE;

// A picture with a border of guard bytes all round, so a write outside the
// picture shows.
class TGuardedPicture
{
public:
    // Two guard rows lie above and below and two guard columns on either side. A 6 by 3 picture
    // gives lines of 10 bytes and 7 rows, 70 bytes in all. Line() reads FWidth here, so FWidth
    // must stay declared before FBuffer.
    TGuardedPicture(int width, int height) : FWidth(width), FHeight(height), FBuffer((height + 4) * Line(), char(Untouched)) {}

    // The buffer is not refilled between calls, so a later frame draws over the earlier one, as
    // playing a clip needs.
    bool Decode(const QByteArray& data)
    {
        return DecodeRle8(data, Pixels(), FWidth, FHeight, Line());
    }
    // Skips two guard rows and two guard columns: byte 22 of the buffer for a picture 6 wide.
    uchar* Pixels() { return reinterpret_cast<uchar*>(FBuffer.data()) + 2 * Line() + 2; }
    // The step from one line to the next, wider than the picture because each row carries its four
    // guard bytes.
    qsizetype Line() const { return FWidth + 4; }

    // The picture's lines, top first, as hex.
    QStringList Lines()
    {
        QStringList lines;
        for (int y = 0; y < FHeight; ++y)
            lines << QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(Pixels()) + y * Line(), FWidth).toHex());
        return lines;
    }
    // Turns each buffer offset back into picture coordinates. At width 6, byte 22 is row 0, column
    // 0, and byte 0 is row -2, column -2, so the types must be signed.
    bool GuardsIntact()
    {
        for (qsizetype i = 0; i < FBuffer.size(); ++i) {
            const qsizetype row = i / Line() - 2, column = i % Line() - 2;
            const bool inside = row >= 0 && row < FHeight && column >= 0 && column < FWidth;
            if (!inside && uchar(FBuffer[i]) != Untouched)
                return false;
        }
        return true;
    }

private:
    int FWidth, FHeight;
    QByteArray FBuffer;
};

// One frame and what it must draw. Name becomes the end of the test's name, so it must be unique
// and hold no spaces. The spaces in Hex are for reading; fromHex skips them.
struct TRleCase
{
    const char* Name;
    const char* Hex;
    bool Ok;
    // Top line first; "ee" where the frame leaves the pixel alone.
    QStringList Lines;
};

class RleDecoder : public ::testing::TestWithParam<TRleCase>
{
};

TEST_P(RleDecoder, DrawsTheFrameAndStaysInThePicture)
{
    const TRleCase& c = GetParam();
    // Every case is written for this size: three lines of six pixels, so twelve hex digits a line.
    TGuardedPicture picture(6, 3);
    EXPECT_EQ(picture.Decode(QByteArray::fromHex(c.Hex)), c.Ok);
    EXPECT_EQ(picture.Lines(), c.Lines);
    EXPECT_TRUE(picture.GuardsIntact());
}

// A pair with a nonzero first byte is a count and a colour. After a zero byte, 00 ends the line,
// 01 ends the picture, 02 takes two bytes of movement, and a larger number announces that many
// literal pixels. In "Delta", 0002 0201 moves from the bottom left to column 2 of the middle line,
// 0207 draws two pixels there, 0000 goes to the start of the top line and 0108 draws one. In
// "EncodedRunPastTheLine", five pixels after two would need seven columns, so none of the five is
// drawn.
INSTANTIATE_TEST_SUITE_P(
    Codes, RleDecoder,
    ::testing::Values(
        // Encoded runs, end of line, end of picture; the bottom line comes first.
        TRleCase{"EncodedRunsAndEndOfLine", "0301 0302 0000 0603 0000 0204 0001", true,
                 {"0404eeeeeeee", "030303030303", "010101020202"}},
        // An odd absolute run carries a pad byte that is not drawn.
        TRleCase{"AbsoluteRunPadded", "0003 050607 00 0308 0001", true,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "050607080808"}},
        TRleCase{"AbsoluteRunEven", "0004 01020304 0209 0001", true,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "010203040909"}},
        // Delta: two right and one line up, leaving the skipped pixels alone.
        TRleCase{"Delta", "0002 0201 0207 0000 0108 0001", true,
                 {"08eeeeeeeeee", "eeee0707eeee", "eeeeeeeeeeee"}},
        TRleCase{"DeltaToTheEndOfTheLine", "0002 0600 0000 0105 0001", true,
                 {"eeeeeeeeeeee", "05eeeeeeeeee", "eeeeeeeeeeee"}},
        // The end of the picture stops drawing although data follows.
        TRleCase{"EndOfPictureStops", "0601 0001 0602", true,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "010101010101"}},
        TRleCase{"EndOfLineAfterTheTopLine", "0601 0000 0602 0000 0603 0000 0001", true,
                 {"030303030303", "020202020202", "010101010101"}},
        TRleCase{"DataEndingBetweenCodes", "0601", true,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "010101010101"}},
        TRleCase{"NoData", "", true, {"eeeeeeeeeeee", "eeeeeeeeeeee", "eeeeeeeeeeee"}},

        // Malformed frames: drawing stops at the bad code, what came before stays.
        TRleCase{"EncodedRunPastTheLine", "0201 0509 0001", false,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "0101eeeeeeee"}},
        TRleCase{"AbsoluteRunPastTheLine", "0401 0004 01020304 0001", false,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "01010101eeee"}},
        TRleCase{"AbsoluteRunCutShort", "0005 0102", false,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "eeeeeeeeeeee"}},
        TRleCase{"DeltaPastTheRightEnd", "0002 0700 0101", false,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "eeeeeeeeeeee"}},
        TRleCase{"DeltaPastTheTop", "0101 0002 0003 0101", false,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "01eeeeeeeeee"}},
        TRleCase{"DeltaCutShort", "0002 01", false, {"eeeeeeeeeeee", "eeeeeeeeeeee", "eeeeeeeeeeee"}},
        TRleCase{"LinesPastTheTop", "0000 0000 0000 0105", false,
                 {"eeeeeeeeeeee", "eeeeeeeeeeee", "eeeeeeeeeeee"}},
        TRleCase{"DanglingByte", "0201 03", false, {"eeeeeeeeeeee", "eeeeeeeeeeee", "0101eeeeeeee"}}),
    [](const ::testing::TestParamInfo<TRleCase>& info) { return std::string(info.param.Name); });

QByteArray CommittedClip()
{
    // The environment names the source directory. A file that cannot be opened records a failure
    // without stopping the caller, which then gets empty data.
    QFile file(qEnvironmentVariable("QUORVANE_SOURCE_DIR") + QStringLiteral("/resources/checking.avi"));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << file.fileName();
    return file.readAll();
}

// The offset of the body of the first chunk with that id.
qsizetype BodyOf(const QByteArray& file, const char* id)
{
    // A chunk is a four-byte id, a four-byte size and then the body, hence the 8. An id found at
    // offset 100 has its body at 108.
    const qsizetype at = file.indexOf(id);
    EXPECT_GE(at, 0) << id;
    return at + 8;
}

void Put32(QByteArray& file, qsizetype at, quint32 value)
{
    // RIFF numbers are little-endian whatever the host. The non-const data() detaches a shared
    // array first, so changing a copy leaves the original as it was. Four bytes must exist from
    // the offset on.
    qToLittleEndian(value, file.data() + at);
}

TEST(AviClip, TheCommittedClipHas24FramesOf299By45At125Ms)
{
    const TAviClip clip = ReadAviClip(CommittedClip());
    EXPECT_EQ(clip.Frames.size(), 24);
    EXPECT_EQ(clip.HeaderFrames, 24);
    EXPECT_EQ(clip.Width, 299);
    EXPECT_EQ(clip.Height, 45);
    EXPECT_EQ(clip.FrameInterval, 125);
    EXPECT_EQ(clip.Palette.size(), 256);

    // Every frame is well formed; the first covers the whole picture, and
    // the picture moves from frame to frame.
    TGuardedPicture picture(299, 45);
    QStringList previous;
    for (int n = 0; n < 24; ++n) {
        EXPECT_TRUE(picture.Decode(clip.Frames[n])) << "frame " << n + 1;
        // Compares drawn pictures, not frame data, so two differently coded frames with the same
        // result would count as a repeat.
        const QStringList lines = picture.Lines();
        if (n == 0)
            EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("ee"))) << "the first frame leaves pixels out";
        else
            EXPECT_NE(lines, previous) << "frame " << n + 1 << " repeats its predecessor";
        previous = lines;
    }
    EXPECT_TRUE(picture.GuardsIntact());
}

TEST(AviClip, TakesTheRateOfTheStreamWhenTheMainHeaderHasNone)
{
    QByteArray file = CommittedClip();
    // The main header begins with the microseconds per frame. With that zeroed, the same 125 ms
    // must come from the stream header.
    Put32(file, BodyOf(file, "avih"), 0);
    EXPECT_EQ(ReadAviClip(file).FrameInterval, 125);
}

TEST(AviClip, RefusesBrokenFiles)
{
    const QByteArray good = CommittedClip();
    const qsizetype strf = BodyOf(good, "strf");
    // Searching from "movi" on finds the first frame's chunk. This is the offset of its id, so its
    // size is at +4, whereas strf above is already the offset of a body.
    const qsizetype frame = good.indexOf("00dc", good.indexOf("movi"));
    struct TBreak
    {
        const char* Name;
        std::function<void(QByteArray&)> Apply;
    };
    // Each entry damages one thing in a fresh copy. The RIFF size leaves out the first 8 bytes, so
    // writing the whole file's size claims 8 bytes too many. The strf offsets are those of the
    // bitmap header: width at 4, height at 8, bits a pixel at 14, compression at 16. The huge
    // picture is 100000 by 45, or 4.5 million pixels, so a limit of 4096 * 4096 on the area alone
    // would let it pass.
    const QList<TBreak> breaks = {
        {"empty", [](QByteArray& f) { f.clear(); }},
        {"not RIFF", [](QByteArray& f) { f.replace(0, 4, "RIFX"); }},
        {"not AVI", [](QByteArray& f) { f.replace(8, 4, "WAVE"); }},
        {"RIFF longer than the file", [](QByteArray& f) { Put32(f, 4, quint32(f.size())); }},
        {"header chunk past its list", [](QByteArray& f) { Put32(f, f.indexOf("avih") + 4, 0xFFFFFFF0u); }},
        {"no main header", [](QByteArray& f) { f.replace(f.indexOf("avih"), 4, "xxxx"); }},
        {"no video stream", [](QByteArray& f) { f.replace(f.indexOf("vids"), 4, "auds"); }},
        {"no frames", [](QByteArray& f) { f.replace("00dc", "01dc"); }},
        {"frame past the movie list", [=](QByteArray& f) { Put32(f, frame + 4, quint32(f.size())); }},
        {"format too short", [](QByteArray& f) { Put32(f, f.indexOf("strf") + 8, 12); }},
        {"zero width", [=](QByteArray& f) { Put32(f, strf + 4, 0); }},
        {"negative height", [=](QByteArray& f) { Put32(f, strf + 8, quint32(-45)); }},
        {"huge picture", [=](QByteArray& f) { Put32(f, strf + 4, 100000); }},
        {"24 bits a pixel", [=](QByteArray& f) { qToLittleEndian<quint16>(24, f.data() + strf + 14); }},
        {"uncompressed", [=](QByteArray& f) { Put32(f, strf + 16, 0); }},
        {"no frame rate", [](QByteArray& f) {
             // Both sources of the rate must go, since the reader falls back on the stream header
             // when the main header has none.
             Put32(f, f.indexOf("avih") + 8, 0);
             Put32(f, f.indexOf("strh") + 8 + 24, 0);
         }},
    };
    for (const TBreak& b : breaks) {
        QByteArray file = good;
        b.Apply(file);
        EXPECT_EQ(ErrorOf([&] { ReadAviClip(file); }), QStringLiteral("Cannot open AVI")) << b.Name;
    }
    // The cuts fall inside and just after the 12-byte RIFF header, within the data, and one byte
    // before the end, where the sizes in the file still promise that byte.
    for (qsizetype length : {qsizetype(4), qsizetype(11), qsizetype(12), qsizetype(100), qsizetype(1200), good.size() / 2,
                             good.size() - 1})
        EXPECT_EQ(ErrorOf([&] { ReadAviClip(good.left(length)); }), QStringLiteral("Cannot open AVI")) << "cut at " << length;
}

// Damaged bytes anywhere: the clip is either refused or opens and plays
// without drawing outside its picture.
TEST(AviClip, DamagedClipsNeverDrawOutsideThePicture)
{
    const QByteArray good = CommittedClip();
    // A fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    QRandomGenerator random(5);
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray file = good;
        // Damages one to eight bytes: round 0 changes one, round 7 eight, and round 8 one again.
        for (int n = 0; n < 1 + round % 8; ++n)
            file[random.bounded(int(file.size()))] = char(random.bounded(256));
        TAviClip clip;
        try {
            clip = ReadAviClip(file);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot open AVI"));
            continue;
        }
        ++opened;
        // Checked before the picture is allocated, so damaged dimensions cannot ask for a huge
        // buffer.
        ASSERT_LE(clip.Width * clip.Height, 4096 * 4096);
        TGuardedPicture picture(clip.Width, clip.Height);
        // The result is ignored because a damaged frame may rightly be refused; what counts is
        // that the guards survive.
        for (const QByteArray& frame : clip.Frames)
            picture.Decode(frame);
        EXPECT_TRUE(picture.GuardsIntact()) << "round " << round;
    }
    // If every round were refused, the decoder would never have run and the test would show
    // nothing.
    EXPECT_GT(opened, 0);
}
} // namespace
