// The version block: what the built program carries, how the reader finds
// it in ELF files (and refuses damaged ones), and the version text
// TVersionInfo makes of it.
#include "version/FileVersion.h"
#include "version/VersionBlock.h"
#include "version/VersionInfo.h"
#include "tests/CliRun.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Writes the low size bytes of value, lowest first, over bytes that are already there; the array
// does not grow, so at + size must lie inside it. Put(b, 2, 500, 2) stores F4 01 at offsets 2 and
// 3.
void Put(QByteArray& bytes, qsizetype at, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

quint32 Get(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    // The cast to uchar keeps a byte such as 0x90 from being sign-extended over the higher bytes.
    // size may be at most 4, since a shift by 32 or more is undefined for quint32.
    for (int i = 0; i < size; ++i)
        value |= quint32(uchar(bytes[at + i])) << (8 * i);
    return value;
}

// A small ELF file holding a code section, optionally the version section,
// and the section name table; the section table comes last.
struct TElfFile
{
    QByteArray Bytes;
    // Chooses the 64-bit ELF layout over the 32-bit one; the offsets and widths below follow from
    // it.
    bool Wide = true;
    // Stays -1, like VersionEntry, when the file is made without a block, so damage aimed at
    // either needs a file that has one.
    qsizetype BlockOffset = -1;      // where the version block starts
    qsizetype VersionEntry = -1;     // the version section's table entry
    qsizetype NamesEntry = -1;       // the name table's entry
    // Entry i of the section table starts at TableOffset + i * 64, or i * 40 in a 32-bit file.
    qsizetype TableOffset = -1;

    // Field offsets inside a section table entry.
    qsizetype OffsetField() const { return Wide ? 24 : 16; }
    // The size follows the offset field directly, and that field is as wide as an address: 24 + 8
    // = 32, or 16 + 4 = 20.
    qsizetype SizeField() const { return Wide ? 32 : 20; }
    int AddressSize() const { return Wide ? 8 : 4; }
};

// Appends the parts in file order, header, code, block, names and table, and fills the header once
// the table's offset is known. A null block leaves out the version section and its entry. The
// offsets kept in the result let a test damage a single field without working out the layout
// again.
TElfFile MakeElf(const std::vector<unsigned char>* block, bool wide = true, const char* sectionName = VersionSectionName)
{
    TElfFile elf;
    elf.Wide = wide;
    const int headerSize = wide ? 64 : 52;
    const int entrySize = wide ? 64 : 40;
    QByteArray& b = elf.Bytes;
    // Zero filling matters: header fields that no Put below touches must read as 0.
    b.resize(headerSize, '\0');
    const QByteArray code(24, char(0x90));
    const qsizetype codeOffset = b.size();
    b += code;
    if (block) {
        // Starts the block on a multiple of four. With 24 bytes of code both layouts are there
        // already, 64 + 24 = 88 and 52 + 24 = 76, so the loop only acts if those sizes change.
        while (b.size() % 4)
            b += '\0';
        elf.BlockOffset = b.size();
        b += QByteArray(reinterpret_cast<const char*>(block->data()), qsizetype(block->size()));
    }
    // The explicit lengths keep the zero bytes inside the literals, which a plain C string would
    // end at. Names are found by their offset here: ".text" at 1 and the version name at 7, while
    // the leading zero of the last literal ends the version name.
    const QByteArray names = QByteArray("\0.text\0", 7) + sectionName + QByteArray("\0.shstrtab\0", 11);
    const quint32 textName = 1;
    const quint32 versionName = 7;
    // Skips the 7 bytes in front, the section name and its terminator: for the 16 letters of
    // ".quorvane_versio" that is 7 + 16 + 1 = 24.
    const quint32 namesName = quint32(7 + qstrlen(sectionName) + 1);
    const qsizetype namesOffset = b.size();
    b += names;
    while (b.size() % 8)
        b += '\0';
    elf.TableOffset = b.size();
    // ELF reserves entry 0, which stays all zero, so the count is one above the number of real
    // sections.
    const int count = block ? 4 : 3;
    b += QByteArray(count * entrySize, '\0');

    // Byte 4 is the ELF class, 2 for 64-bit and 1 for 32-bit. Byte 5 says little-endian, which has
    // to agree with the order Put writes in.
    const char ident[] = {0x7f, 'E', 'L', 'F', char(wide ? 2 : 1), 1, 1};
    b.replace(0, 7, QByteArray(ident, 7));
    Put(b, 16, 2, 2);                       // executable
    Put(b, 18, wide ? 62 : 3, 2);           // machine
    Put(b, 20, 1, 4);
    // The header offsets part ways from here because the address fields before them take 8 bytes
    // in one class and 4 in the other.
    Put(b, wide ? 0x28 : 0x20, quint64(elf.TableOffset), elf.AddressSize());
    Put(b, wide ? 0x34 : 0x28, quint64(headerSize), 2);
    Put(b, wide ? 0x3A : 0x2E, quint64(entrySize), 2);
    Put(b, wide ? 0x3C : 0x30, quint64(count), 2);
    // Index of the name table, which is the last entry: 3 with a block, 2 without. A reader needs
    // it to look up any section's name.
    Put(b, wide ? 0x3E : 0x32, quint64(count - 1), 2);

    // Fills one table entry and returns where it starts in the file, which is what VersionEntry
    // and NamesEntry keep. Name and type take 4 bytes in both classes; flags, offset and size are
    // as wide as an address. In a 64-bit file entry 2 starts 128 bytes into the table.
    auto entry = [&](int index, quint32 name, quint32 type, quint64 flags, qsizetype offset, qsizetype size) {
        const qsizetype at = elf.TableOffset + qsizetype(index) * entrySize;
        Put(b, at, name, 4);
        Put(b, at + 4, type, 4);
        Put(b, at + 8, flags, elf.AddressSize());
        Put(b, at + elf.OffsetField(), quint64(offset), elf.AddressSize());
        Put(b, at + elf.SizeField(), quint64(size), elf.AddressSize());
        return at;
    };
    entry(1, textName, 1, 6, codeOffset, code.size());
    if (block)
        elf.VersionEntry = entry(2, versionName, 1, 2, elf.BlockOffset, qsizetype(block->size()));
    elf.NamesEntry = entry(count - 1, namesName, 3, 0, namesOffset, names.size());
    return elf;
}

// Makes a block with the program's own script parser and builder. fileVersion is written the
// script's way, "1,2,3,4". The product version is unlike the file versions the tests pass, so a
// mix-up of the two would show. Comments is present but empty and ProductName is absent, which the
// query test tells apart.
std::vector<unsigned char> Block(const std::string& fileVersion, unsigned flags)
{
    const std::string script = "1 VERSIONINFO\n"
                               "FILEVERSION " + fileVersion + "\n"
                               "PRODUCTVERSION 9,8,7,6\n"
                               "FILEFLAGSMASK 0x3FL\n"
                               "FILEFLAGS " + std::to_string(flags) + "\n"
                               "FILEOS 0x4L\nFILETYPE 0x1L\nFILESUBTYPE 0x0L\n"
                               "BEGIN\n"
                               "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"080904E4\"\n    BEGIN\n"
                               "      VALUE \"CompanyName\", \"Fixture Works\"\n"
                               "      VALUE \"Comments\", \"\"\n"
                               "    END\n  END\n"
                               "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x809, 1252\n  END\n"
                               "END\n";
    return BuildVersionBlock(ParseVersionScript(script));
}

class TFixtureFolder
{
public:
    // A name written again replaces the earlier file under the same path; tests use this to change
    // a file that a TVersionInfo has already read.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes may still be buffered here. QFile flushes and closes as it goes out of scope,
        // so the caller finds the file complete.
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir FDir;
};

QString VersionTextOf(const QString& path)
{
    // A new object for each call, because one that holds a major version of one or more does not
    // read a file again.
    TVersionInfo info;
    info.SetFileName(path);
    return info.GetVersionText();
}

QByteArray BlockOf(const QString& path)
{
    // Asks for the size first, then reads that many bytes. An empty result stands for no block as
    // well as for a failed read.
    const quint32 size = FileVersionInfoSize(path);
    QByteArray block(qsizetype(size), '\0');
    if (size == 0 || !ReadFileVersionInfo(path, size, block.data()))
        return {};
    return block;
}

// The string a query yields, or nothing.
std::optional<QString> StringOf(const QByteArray& block, const QString& path)
{
    const void* value = nullptr;
    quint32 length = 0;
    if (!QueryVersionValue(block.constData(), quint32(block.size()), path, &value, &length))
        return std::nullopt;
    const auto* text = static_cast<const char16_t*>(value);
    // length counts 16-bit units with the terminator: "Fixture Works" has 13 letters and gives 14.
    // The test for 0 keeps the unsigned subtraction from wrapping to 4294967295.
    return QString::fromUtf16(text, length > 0 ? length - 1 : 0);
}

} // namespace

// The flags the build gave the program's version block: the debug flag
// (1) for a Debug build, the pre-release flag (2) for every other.
static quint32 BuildFileFlags()
{
    bool read = false;
    // Base 0 takes the prefix into account, so "0x2" and "2" both give 2. Text that is no number
    // gives 0 and fails the check below.
    const quint32 flags = qEnvironmentVariable("QUORVANE_VERSION_FILE_FLAGS").toUInt(&read, 0);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this function
    // must return one.
    EXPECT_TRUE(read) << "QUORVANE_VERSION_FILE_FLAGS is not set";
    return flags;
}

TEST(VersionInfoTest, TheBuiltProgramReadsItsVersionTextFromItsOwnFile)
{
    const QString executable = qEnvironmentVariable("QUORVANE_EXE");
    ASSERT_TRUE(QFile::exists(executable)) << "no program at " << executable;
    const QString text = VersionTextOf(executable);
    // Only a Debug build says so.
    if (BuildFileFlags() == 0x1) {
        EXPECT_EQ(text, QStringLiteral("0.0.1.2 (DEBUG) "));
        // Pins the trailing space: 7 characters of version and 9 of " (DEBUG) ".
        EXPECT_EQ(text.size(), 16);
    } else {
        // The branch takes whatever is not 0x1, the 0 of an unset variable too, so the flags are
        // checked before the text.
        EXPECT_EQ(BuildFileFlags(), 0x2u);
        EXPECT_EQ(text, QStringLiteral("0.0.1.2"));
    }
}

// The build's tool makes the block from the script, with the flags the
// build type gives where it names them.
TEST(VersionInfoTest, TheBlockToolTakesTheBuildsFlagsOverTheScripts)
{
    const QString tool = qEnvironmentVariable("QUORVANE_VERSION_TOOL");
    const QString script = qEnvironmentVariable("QUORVANE_SOURCE_DIR") + QStringLiteral("/resources/version.rc");
    ASSERT_TRUE(QFile::exists(tool)) << "no tool at " << tool.toStdString();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("block.bin"));
    // A null Flags leaves the third argument out. "2x" starts like a number but is none, so the
    // tool must end with status 1 and write no file.
    const struct { const char* Flags; int Exit; quint32 Expected; } cases[] = {
        {nullptr, 0, 0x1},   // the script's own: the debug flag
        {"0x1", 0, 0x1},
        {"0x2", 0, 0x2},
        {"2x", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flags ? c.Flags : "none");
        // The cases share one output path. A block left from the case before would break the check
        // that "2x" writes nothing, and could pass for the output of a run that wrote none.
        QFile::remove(out);
        QStringList arguments{script, out};
        if (c.Flags)
            arguments << QString::fromLatin1(c.Flags);
        const TCliRun run = RunCli(arguments, TCliOptions().Program(tool).LimitMs(30000));
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.Status, c.Exit) << run.Err;
        if (c.Exit != 0) {
            EXPECT_FALSE(QFile::exists(out));
            continue;
        }
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray block = file.readAll();
        const void* fixed = nullptr;
        quint32 length = 0;
        // The path "\" asks for the fixed part of the block, which comes as raw bytes and is
        // decoded before its flags are compared.
        ASSERT_TRUE(QueryVersionValue(block.constData(), quint32(block.size()), u"\\", &fixed, &length));
        EXPECT_EQ(DecodeFixedFileInfo(static_cast<const unsigned char*>(fixed)).FileFlags, c.Expected);
    }
}

TEST(VersionInfoTest, TheBuiltProgramCarriesTheWholeVersionResource)
{
    const QByteArray block = BlockOf(qEnvironmentVariable("QUORVANE_EXE"));
    // The queries below need a block, so the test ends here when the program has none.
    ASSERT_FALSE(block.isEmpty());

    const void* fixed = nullptr;
    quint32 length = 0;
    ASSERT_TRUE(QueryVersionValue(block.constData(), quint32(block.size()), u"\\", &fixed, &length));
    EXPECT_EQ(length, FixedFileInfoSize);
    const TFixedFileInfo info = DecodeFixedFileInfo(static_cast<const unsigned char*>(fixed));
    EXPECT_EQ(info.Signature, 0xFEEF04BDu);
    EXPECT_EQ(info.StrucVersion, 0x00010000u);
    EXPECT_EQ(info.FileVersionMS, 0x00000000u);
    // Each half packs two version parts, the earlier one in the high word: 0,0,1,2 gives
    // 0x00000000 and 0x00010002.
    EXPECT_EQ(info.FileVersionLS, 0x00010002u);
    EXPECT_EQ(info.ProductVersionMS, 0x00000000u);
    EXPECT_EQ(info.ProductVersionLS, 0x00010002u);
    EXPECT_EQ(info.FileFlagsMask, 0x3Fu);
    // The flags depend on the build type, so they are compared with what the build passed in and
    // not with a constant.
    EXPECT_EQ(info.FileFlags, BuildFileFlags());
    EXPECT_EQ(info.FileOS, 0x4u);
    EXPECT_EQ(info.FileType, 0x1u);
    EXPECT_EQ(info.FileSubtype, 0u);
    EXPECT_EQ(info.FileDateMS, 0u);
    EXPECT_EQ(info.FileDateLS, 0u);

    const struct { const char* Name; const char* Value; } strings[] = {
        {"CompanyName", "Harrowfen Software"},
        {"FileDescription", "Quorvane Version 0.1 Beta"},
        {"FileVersion", "0.0.1.2"},
        {"InternalName", "Quorvane"},
        {"ProductName", "Quorvane"},
        {"ProductVersion", "0.0.0.1"},
        {"LegalTrademarks", ""},
        {"OriginalFilename", ""},
        {"Comments", ""},
    };
    for (const auto& entry : strings) {
        const std::optional<QString> value = StringOf(block, QStringLiteral("\\StringFileInfo\\080904E4\\") + entry.Name);
        // An entry that is present but empty, such as LegalTrademarks, has a value; one that is
        // absent has none and must not be dereferenced.
        ASSERT_TRUE(value.has_value()) << entry.Name;
        EXPECT_EQ(*value, QString::fromLatin1(entry.Value)) << entry.Name;
    }
    const std::optional<QString> copyright = StringOf(block, QStringLiteral("\\StringFileInfo\\080904E4\\LegalCopyright"));
    ASSERT_TRUE(copyright.has_value());
    EXPECT_TRUE(copyright->startsWith(QStringLiteral("Copyright"))) << *copyright;

    const void* translation = nullptr;
    ASSERT_TRUE(QueryVersionValue(block.constData(), quint32(block.size()), u"\\VarFileInfo\\Translation", &translation, &length));
    ASSERT_EQ(length, 4u);
    // Two little-endian words: 09 08 is 0x0809 and E4 04 is 0x04E4, or 1252. Together they spell
    // the key 080904E4 under which the texts are found.
    EXPECT_EQ(QByteArray(static_cast<const char*>(translation), 4), QByteArray("\x09\x08\xE4\x04", 4));
}

TEST(VersionInfoTest, VersionTextOfFilesWithOtherBlocks)
{
    // Only flags of exactly 0 or 1 bring "(DEBUG)"; 3 and 5 hold bit 1 too and do not, so the
    // whole value counts. The version rows catch slips in unpacking: 65535 read as signed would
    // print -1, and 65535,0 would come out reversed if the high and low words were swapped.
    const struct { const char* Name; const char* Version; unsigned Flags; bool Wide; const char* Expected; } cases[] = {
        {"flags 0 is a debug build", "1,2,3,4", 0, true, "1.2.3.4 (DEBUG) "},
        {"flags 1 is a debug build", "1,2,3,4", 1, true, "1.2.3.4 (DEBUG) "},
        {"flags 2 is not", "1,2,3,4", 2, true, "1.2.3.4"},
        {"debug bit with another flag is not", "1,2,3,4", 3, true, "1.2.3.4"},
        {"debug bit with a third flag is not", "1,2,3,4", 5, true, "1.2.3.4"},
        {"parts print unsigned", "65535,65535,65535,65535", 2, true, "65535.65535.65535.65535"},
        {"high and low words are kept apart", "65535,0,65535,0", 0x3F, true, "65535.0.65535.0"},
        {"a 32-bit ELF file", "7,0,1,300", 1, false, "7.0.1.300 (DEBUG) "},
    };
    TFixtureFolder folder;
    int index = 0;
    for (const auto& c : cases) {
        const std::vector<unsigned char> block = Block(c.Version, c.Flags);
        const QString path = folder.Write(QStringLiteral("fixture%1").arg(index++), MakeElf(&block, c.Wide).Bytes);
        // The size is that of the block alone, without the ELF file around it.
        EXPECT_EQ(FileVersionInfoSize(path), block.size()) << c.Name;
        EXPECT_EQ(VersionTextOf(path), QString::fromLatin1(c.Expected)) << c.Name;
    }
}

TEST(VersionInfoTest, FilesWithoutBlockGiveZeroVersionAndDebug)
{
    const std::vector<unsigned char> block = Block("1,2,3,4", 2);
    TFixtureFolder folder;
    // The second case carries a good block under another section name, so the name alone must rule
    // it out. The last two paths cannot be read as files at all.
    const struct { const char* Name; QString Path; } cases[] = {
        {"ELF file without version section", folder.Write("plain", MakeElf(nullptr).Bytes)},
        {"section of another name", folder.Write("other", MakeElf(&block, true, ".quorvane_versio").Bytes)},
        {"text file", folder.Write("text", "1 VERSIONINFO\nFILEVERSION 1,2,3,4\n")},
        {"empty file", folder.Write("empty", QByteArray())},
        {"missing file", QStringLiteral("/nonexistent/quorvane")},
        {"a folder", QDir::tempPath()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileVersionInfoSize(c.Path), 0u) << c.Name;
        // With no block found the fields stay zero, and flags of 0 count as a debug build, hence
        // the suffix.
        EXPECT_EQ(VersionTextOf(c.Path), QStringLiteral("0.0.0.0 (DEBUG) ")) << c.Name;
    }
}

TEST(VersionInfoTest, MajorVersionOfOneOrMoreIsReadOnce)
{
    TFixtureFolder folder;
    const std::vector<unsigned char> first = Block("1,0,0,0", 2);
    const std::vector<unsigned char> second = Block("2,5,5,5", 0);
    const QString path = folder.Write("program", MakeElf(&first).Bytes);
    TVersionInfo info;
    info.SetFileName(path);
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("1.0.0.0"));
    folder.Write("program", MakeElf(&second).Bytes);
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("1.0.0.0"));
    // Even with the file gone the held version must stand.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("1.0.0.0"));
}

TEST(VersionInfoTest, MajorVersionZeroIsReadAtEveryCall)
{
    TFixtureFolder folder;
    const std::vector<unsigned char> first = Block("0,1,2,3", 1);
    const std::vector<unsigned char> second = Block("0,4,5,6", 2);
    const std::vector<unsigned char> third = Block("3,0,0,0", 2);
    const std::vector<unsigned char> fourth = Block("4,0,0,0", 2);
    const QString path = folder.Write("program", MakeElf(&first).Bytes);
    TVersionInfo info;
    info.SetFileName(path);
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("0.1.2.3 (DEBUG) "));
    folder.Write("program", MakeElf(&second).Bytes);
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("0.4.5.6"));
    // A read that finds no block keeps what the fields hold.
    folder.Write("program", MakeElf(nullptr).Bytes);
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("0.4.5.6"));
    folder.Write("program", MakeElf(&third).Bytes);
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("3.0.0.0"));
    // Major version 3 is held by now, so this block goes unread.
    folder.Write("program", MakeElf(&fourth).Bytes);
    EXPECT_EQ(info.GetVersionText(), QStringLiteral("3.0.0.0"));
}

TEST(VersionInfoTest, DamagedFilesHoldNoBlock)
{
    const std::vector<unsigned char> block = Block("1,2,3,4", 2);
    using TDamage = std::function<void(TElfFile&)>;
    // The damage is applied to a 64-bit file, so entry offsets are fixed at 24 for the offset and
    // 32 for the size. Two cases aim at sums that wrap: a table at 2^64 - 17 plus its 256 bytes
    // ends at 239, and a section at 88 with size 2^64 - 1 ends at 87. Both ends look as if they
    // lay inside the file unless the reader guards against overflow.
    const struct { const char* Name; TDamage Damage; } cases[] = {
        {"bad ELF magic", [](TElfFile& f) { f.Bytes[1] = 'X'; }},
        {"unknown ELF class", [](TElfFile& f) { f.Bytes[4] = 3; }},
        {"big-endian file", [](TElfFile& f) { f.Bytes[5] = 2; }},
        {"section table beyond the end", [](TElfFile& f) { Put(f.Bytes, 0x28, quint64(f.Bytes.size()) - 8, 8); }},
        {"section table offset overflows", [](TElfFile& f) { Put(f.Bytes, 0x28, ~quint64(0) - 16, 8); }},
        {"entries too small", [](TElfFile& f) { Put(f.Bytes, 0x3A, 32, 2); }},
        {"name table index out of range", [](TElfFile& f) { Put(f.Bytes, 0x3E, 9, 2); }},
        {"name table beyond the end", [](TElfFile& f) { Put(f.Bytes, f.NamesEntry + 24, quint64(f.Bytes.size()), 8); }},
        {"name offset beyond the name table", [](TElfFile& f) { Put(f.Bytes, f.VersionEntry, 4000, 4); }},
        {"section beyond the end", [](TElfFile& f) { Put(f.Bytes, f.VersionEntry + 24, quint64(f.Bytes.size()) - 16, 8); }},
        {"section size beyond the end", [](TElfFile& f) { Put(f.Bytes, f.VersionEntry + 32, quint64(f.Bytes.size()), 8); }},
        {"section size wraps around", [](TElfFile& f) { Put(f.Bytes, f.VersionEntry + 32, ~quint64(0), 8); }},
        {"section shorter than its block", [](TElfFile& f) { Put(f.Bytes, f.VersionEntry + 32, Get(f.Bytes, f.BlockOffset, 2) - 1, 8); }},
        {"section too short for a fixed part", [](TElfFile& f) { Put(f.Bytes, f.VersionEntry + 32, 60, 8); }},
        {"section takes no room in the file", [](TElfFile& f) { Put(f.Bytes, f.VersionEntry + 4, 8, 4); }},
        {"bad signature", [](TElfFile& f) { f.Bytes[f.BlockOffset + FixedFileInfoOffset] = 0; }},
        {"wrong root key", [](TElfFile& f) { f.Bytes[f.BlockOffset + 6] = 'W'; }},
        {"root key without terminator", [](TElfFile& f) { Put(f.Bytes, f.BlockOffset + 2, 0, 2); for (int i = 6; i < 92; i += 2) Put(f.Bytes, f.BlockOffset + i, 'A', 2); }},
        {"fixed part of the wrong size", [](TElfFile& f) { Put(f.Bytes, f.BlockOffset + 2, 48, 2); }},
        {"root marked as text", [](TElfFile& f) { Put(f.Bytes, f.BlockOffset + 4, 1, 2); }},
        {"block length too short", [](TElfFile& f) { Put(f.Bytes, f.BlockOffset, 60, 2); }},
        {"block length zero", [](TElfFile& f) { Put(f.Bytes, f.BlockOffset, 0, 2); }},
    };
    TFixtureFolder folder;
    int index = 0;
    for (const auto& c : cases) {
        // Built anew for each case, so damage does not add up and a refusal belongs to the case
        // named.
        TElfFile elf = MakeElf(&block);
        c.Damage(elf);
        const QString path = folder.Write(QStringLiteral("damaged%1").arg(index++), elf.Bytes);
        EXPECT_EQ(FileVersionInfoSize(path), 0u) << c.Name;
        // The filler shows a partial write: a read that fails must leave the caller's buffer as it
        // was.
        QByteArray copy(64, 'k');
        EXPECT_FALSE(ReadFileVersionInfo(path, 64, copy.data())) << c.Name;
        EXPECT_EQ(copy, QByteArray(64, 'k')) << c.Name;
        EXPECT_EQ(VersionTextOf(path), QStringLiteral("0.0.0.0 (DEBUG) ")) << c.Name;
    }
}

TEST(VersionInfoTest, EveryCutOfAFileHoldsNoBlock)
{
    const std::vector<unsigned char> block = Block("1,2,3,4", 2);
    for (bool wide : {true, false}) {
        const QByteArray whole = MakeElf(&block, wide).Bytes;
        TFixtureFolder folder;
        // The section table comes last, so even a cut of one byte takes something from its final
        // entry. Long cuts still contain the complete block and must be refused all the same. The
        // cut at length 0 is the empty file.
        for (qsizetype length = 0; length < whole.size(); ++length) {
            const QString path = folder.Write(QStringLiteral("cut"), whole.left(length));
            // ASSERT stops at the first bad cut instead of repeating the failure for hundreds of
            // lengths.
            ASSERT_EQ(FileVersionInfoSize(path), 0u) << "cut at " << length << (wide ? " (64-bit)" : " (32-bit)");
        }
        // The uncut file must give the block, which proves that the zeros above came from the
        // cutting and not from a faulty fixture.
        EXPECT_EQ(FileVersionInfoSize(folder.Write(QStringLiteral("whole"), whole)), block.size());
    }
}

TEST(VersionInfoTest, SectionLongerThanItsBlockIsRead)
{
    std::vector<unsigned char> padded = Block("1,2,3,4", 3);
    const size_t length = padded.size();
    // The section grows by 12 bytes, but the length word inside the block does not. The size
    // reported must be the block's own, without the filler.
    padded.resize(length + 12, 0xEE);
    TFixtureFolder folder;
    const QString path = folder.Write("padded", MakeElf(&padded).Bytes);
    EXPECT_EQ(FileVersionInfoSize(path), length);
    EXPECT_EQ(VersionTextOf(path), QStringLiteral("1.2.3.4"));
}

TEST(VersionInfoTest, QueriesStayInsideTheBlock)
{
    const std::vector<unsigned char> source = Block("1,2,3,4", 2);
    const QByteArray good(reinterpret_cast<const char*>(source.data()), qsizetype(source.size()));
    const QString company = QStringLiteral("\\StringFileInfo\\080904E4\\CompanyName");
    // The damaged copies below are asked for this same path, so it has to be found in the
    // undamaged block first.
    ASSERT_EQ(StringOf(good, company), QStringLiteral("Fixture Works"));
    // Keys match without regard to letter case.
    EXPECT_EQ(StringOf(good, QStringLiteral("\\stringfileinfo\\080904e4\\companyname")), QStringLiteral("Fixture Works"));
    // Equality with QString() holds only if a value was found: an empty optional does not equal an
    // empty string.
    EXPECT_EQ(StringOf(good, QStringLiteral("\\StringFileInfo\\080904E4\\Comments")), QString());
    // A missing name and a missing language key both yield nothing, unlike the empty entry above.
    EXPECT_FALSE(StringOf(good, QStringLiteral("\\StringFileInfo\\080904E4\\ProductName")).has_value());
    EXPECT_FALSE(StringOf(good, QStringLiteral("\\StringFileInfo\\040904B0\\CompanyName")).has_value());

    // The first child of the root starts right after the fixed part.
    const qsizetype child = MinimumVersionBlockSize;
    using TDamage = std::function<void(QByteArray&)>;
    // A node begins with three 16-bit words, its length, value length and type, and its key
    // follows at offset 6. A child length of 8 therefore leaves room for one key character and no
    // terminator. Cutting 8 bytes off leaves the root's length larger than the buffer.
    const struct { const char* Name; TDamage Damage; } cases[] = {
        {"child of length zero", [&](QByteArray& b) { Put(b, child, 0, 2); }},
        {"child longer than its parent", [&](QByteArray& b) { Put(b, child, quint64(b.size()), 2); }},
        {"child key without terminator", [&](QByteArray& b) { Put(b, child, 8, 2); }},
        {"string value beyond its node", [&](QByteArray& b) {
             // Finds the key by its UTF-16 bytes and steps back over the three words to the start
             // of the node; the value length is then at + 2.
             const qsizetype at = b.indexOf(QByteArray("C\0o\0m\0p\0a\0n\0y\0", 14)) - 6;
             Put(b, at + 2, 500, 2);
         }},
        {"block cut short", [&](QByteArray& b) { b.chop(8); }},
    };
    for (const auto& c : cases) {
        // Starts from the good block again, so each case carries its own damage only.
        QByteArray damaged = good;
        c.Damage(damaged);
        // The copy lives in a buffer of exactly its size, so a read past
        // its end would read past the allocation.
        std::vector<char> exact(damaged.begin(), damaged.end());
        const void* value = nullptr;
        quint32 length = 0;
        EXPECT_FALSE(QueryVersionValue(exact.data(), quint32(exact.size()), company, &value, &length)) << c.Name;
    }
    // A copy shorter than the block it claims to be is no block.
    const void* value = nullptr;
    quint32 length = 0;
    EXPECT_FALSE(QueryVersionValue(good.constData(), quint32(good.size() - 1), u"\\", &value, &length));
}

TEST(VersionInfoTest, RandomDamageNeverGivesABadBlock)
{
    const std::vector<unsigned char> block = Block("1,2,3,4", 2);
    const QByteArray whole = MakeElf(&block).Bytes;
    // The fixed seed gives the same damaged files on every run, so a failure can be repeated.
    QRandomGenerator random(20240607);
    TFixtureFolder folder;
    int found = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = whole;
        // Replaces one to four bytes, since bounded(4) gives 0 to 3. A new byte can equal the old
        // one, so some rounds may leave the file as it was.
        for (int flips = 1 + int(random.bounded(4)); flips > 0; --flips)
            damaged[qsizetype(random.bounded(quint32(damaged.size())))] = char(random.bounded(256));
        const QString path = folder.Write(QStringLiteral("random"), damaged);
        const quint32 size = FileVersionInfoSize(path);
        // Refusing a damaged file is a proper answer; only a block that is reported has to hold up
        // below.
        if (size == 0)
            continue;
        ++found;
        std::vector<unsigned char> copy(size);
        // A size that was reported must also be readable, and the fixed part must be found in what
        // was read.
        ASSERT_TRUE(ReadFileVersionInfo(path, size, copy.data()));
        const void* fixed = nullptr;
        quint32 length = 0;
        ASSERT_TRUE(QueryVersionValue(copy.data(), size, u"\\", &fixed, &length));
        EXPECT_EQ(DecodeFixedFileInfo(static_cast<const unsigned char*>(fixed)).Signature, FixedFileInfoSignature);
        // The result is dropped because the damage may have hit this very string. The call makes
        // the query walk the damaged nodes, where it must stay within the block.
        StringOf(QByteArray(reinterpret_cast<const char*>(copy.data()), qsizetype(size)),
                 QStringLiteral("\\StringFileInfo\\080904E4\\CompanyName"));
    }
    // Most flips land outside what the reader checks.
    EXPECT_GT(found, 0);
}

TEST(VersionInfoTest, ScriptMistakesNameTheirLine)
{
    const struct { const char* Script; const char* Message; } cases[] = {
        {"1 VERSIONINFO\nFILEVERSION 1,2,3,4\nFILEDATE 3\nBEGIN\nEND\n", "line 3: unknown statement FILEDATE"},
        {"1 VERSIONINFO\nFILEVERSION 1,2,70000,4\nBEGIN\nEND\n", "line 2: a version part is above 65535"},
        {"1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n", "line 5: missing END"},
        {"1 VERSIONINFO\nBEGIN\n VALUE \"Translation\", 0x10000, 1252\nEND\n", "line 3: a word value is above 65535 (add L for a double word)"},
        {"1 VERSIONINFO\nBEGIN\n VALUE \"Comments\", \"open\nEND\n", "line 3: string without closing quote"},
    };
    for (const auto& c : cases) {
        // Stays empty when the parser accepts the script, so an exception that does not come shows
        // up as a mismatch with the expected text.
        std::string message;
        try {
            ParseVersionScript(c.Script);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.Message) << c.Script;
    }
}
