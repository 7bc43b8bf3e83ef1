/*
 * Finds the version block stored in a section of a little-endian ELF file and looks up values in
 * it. ReadVersionBlock goes from TFileReader through TElfSections to the named section, takes the
 * block's length from its first two bytes and hands out the block once ReadRoot has accepted it.
 * The two file functions read the file anew on each call and share no state: FileVersionInfoSize
 * gives the size for the buffer that ReadFileVersionInfo then fills. QueryVersionValue works on
 * that buffer alone, walking the nodes from the root along a backslash-separated path.
 */
#include "version/FileVersion.h"

#include "version/VersionBlock.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <cstring>
#include <optional>

namespace {

// Put together byte by byte, so the result does not depend on the host's byte order or on the
// alignment of p.
quint16 Le16(const uchar* p) { return quint16(p[0] | p[1] << 8); }
quint32 Le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint64 Le64(const uchar* p) { return quint64(Le32(p)) | quint64(Le32(p + 4)) << 32; }

// Reads byte ranges of a file, refusing any range that does not lie wholly
// inside it.
class TFileReader
{
public:
    explicit TFileReader(QFile& file) : FFile(file), FSize(quint64(qMax<qint64>(file.size(), 0))) {}

    // The subtraction comes after the first test and cannot wrap, where offset + length could for
    // values taken from a damaged file.
    bool Fits(quint64 offset, quint64 length) const { return offset <= FSize && length <= FSize - offset; }

    bool Read(quint64 offset, quint64 length, void* data)
    {
        if (!Fits(offset, length))
            return false;
        if (!FFile.seek(qint64(offset)))
            return false;
        return FFile.read(static_cast<char*>(data), qint64(length)) == qint64(length);
    }

private:
    QFile& FFile;
    quint64 FSize;
};

struct TSectionHeader
{
    quint32 Name = 0;
    quint32 Type = 0;
    quint64 Offset = 0;
    quint64 Size = 0;
    quint32 Link = 0;
};

constexpr quint32 SectionNoBits = 8;  // a section that takes no room in the file
constexpr quint32 ExtendedIndex = 0xFFFF;

// The section table of an ELF file, either class, little-endian only (the
// version block is little-endian by its own definition).
class TElfSections
{
public:
    explicit TElfSections(TFileReader& reader) : FReader(reader) {}

    bool Open()
    {
        uchar header[64];
        // The literal is split because "\x7fE" would take the E as another hex digit. The first 16
        // bytes are laid out alike in both classes and tell how long the header is.
        if (!FReader.Read(0, 16, header) || std::memcmp(header, "\x7f" "ELF", 4) != 0)
            return false;
        if ((header[4] != 1 && header[4] != 2) || header[5] != 1 || header[6] != 1)
            return false;
        FWide = header[4] == 2;
        if (!FReader.Read(0, FWide ? 64 : 52, header))
            return false;
        FTableOffset = FWide ? Le64(header + 0x28) : Le32(header + 0x20);
        FEntrySize = Le16(header + (FWide ? 0x3A : 0x2E));
        FCount = Le16(header + (FWide ? 0x3C : 0x30));
        FNamesIndex = Le16(header + (FWide ? 0x3E : 0x32));
        // The entry size is the stride through the table and may exceed what Header reads. Its
        // lower bound also keeps it from being zero, which matters because Header divides by it.
        if (FTableOffset == 0 || FEntrySize < (FWide ? 64u : 40u))
            return false;
        // Files with very many sections keep the true count and the name
        // table's index in the first entry.
        if (FCount == 0 || FNamesIndex == ExtendedIndex) {
            TSectionHeader first;
            if (!Header(0, first))
                return false;
            if (FCount == 0)
                FCount = first.Size;
            if (FNamesIndex == ExtendedIndex)
                FNamesIndex = first.Link;
        }
        return FNamesIndex < FCount && Header(FNamesIndex, FNames) && FNames.Type != SectionNoBits
            && FReader.Fits(FNames.Offset, FNames.Size);
    }

    // The section whose name is exactly name; every entry is checked
    // against the file as it is read, so a damaged table ends the search.
    std::optional<TSectionHeader> Find(const char* name)
    {
        // Counts the closing zero, so ".ab" does not match the start of ".abc".
        const quint64 wanted = std::strlen(name) + 1;
        QByteArray candidate(qsizetype(wanted), '\0');
        for (quint64 index = 1; index < FCount; ++index) {
            TSectionHeader section;
            if (!Header(index, section))
                return std::nullopt;
            if (section.Name >= FNames.Size || FNames.Size - section.Name < wanted)
                continue;
            if (!FReader.Read(FNames.Offset + section.Name, wanted, candidate.data()))
                return std::nullopt;
            if (std::memcmp(candidate.constData(), name, wanted) == 0)
                return section;
        }
        return std::nullopt;
    }

private:
    bool Header(quint64 index, TSectionHeader& section)
    {
        // Keeps the offset computed below from wrapping past 64 bits, as index can come from a
        // count in the file.
        if (index > (~quint64(0) - FTableOffset) / FEntrySize)
            return false;
        uchar entry[64];
        if (!FReader.Read(FTableOffset + index * FEntrySize, FWide ? 64 : 40, entry))
            return false;
        section.Name = Le32(entry);
        section.Type = Le32(entry + 4);
        section.Offset = FWide ? Le64(entry + 24) : Le32(entry + 16);
        section.Size = FWide ? Le64(entry + 32) : Le32(entry + 20);
        section.Link = Le32(entry + (FWide ? 40 : 24));
        return true;
    }

    TFileReader& FReader;
    bool FWide = false;
    quint64 FTableOffset = 0;
    quint64 FEntrySize = 0;
    quint64 FCount = 0;
    quint64 FNamesIndex = 0;
    TSectionHeader FNames;
};

// A node of the block: its bounds, key and value, each checked to lie
// inside the node, and the node inside its parent.
struct TNode
{
    quint32 Start = 0;
    quint32 End = 0;
    quint16 ValueLength = 0;
    quint16 Type = 0;
    // Points into the keyBuffer given to ReadNode, so it holds until the next read with the same
    // buffer.
    QStringView Key;
    quint32 ValueStart = 0;
    quint32 ChildrenStart = 0;
};

quint32 Align4(quint32 offset) { return (offset + 3) & ~quint32(3); }

// Reads the node at start, which must end by limit.
std::optional<TNode> ReadNode(const uchar* block, quint32 start, quint32 limit, QList<char16_t>& keyBuffer)
{
    if (start > limit || limit - start < 6)
        return std::nullopt;
    TNode node;
    node.Start = start;
    const quint32 length = Le16(block + start);
    node.ValueLength = Le16(block + start + 2);
    node.Type = Le16(block + start + 4);
    if (length < 6 || length > limit - start)
        return std::nullopt;
    node.End = start + length;
    keyBuffer.clear();
    quint32 at = start + 6;
    for (;;) {
        if (node.End - at < 2)
            return std::nullopt;
        const char16_t c = Le16(block + at);
        at += 2;
        if (c == 0)
            break;
        keyBuffer.append(c);
    }
    node.Key = QStringView(keyBuffer.constData(), keyBuffer.size());
    node.ValueStart = Align4(at);
    // A text value counts characters, a binary one bytes.
    const quint32 valueBytes = node.Type == 1 ? quint32(node.ValueLength) * 2 : node.ValueLength;
    // The padding after the key counts as part of the node, so its length must reach ValueStart
    // even when the value is empty.
    if (node.ValueStart > node.End || node.End - node.ValueStart < valueBytes)
        return std::nullopt;
    // May lie past End for a node without children, so a loop over children tests it against End
    // first.
    node.ChildrenStart = Align4(node.ValueStart + valueBytes);
    return node;
}

// The root node when the block is a well-formed version block.
std::optional<TNode> ReadRoot(const uchar* block, quint32 blockSize, QList<char16_t>& keyBuffer)
{
    if (blockSize < MinimumVersionBlockSize)
        return std::nullopt;
    std::optional<TNode> root = ReadNode(block, 0, blockSize, keyBuffer);
    // The signature is read last: by then the value is known to start at FixedFileInfoOffset, and
    // ReadNode has found it to lie inside the block.
    if (!root || root->End < MinimumVersionBlockSize || root->Type != 0 || root->ValueLength != FixedFileInfoSize
        || root->Key != QStringView(VersionInfoKey) || root->ValueStart != FixedFileInfoOffset
        || Le32(block + FixedFileInfoOffset) != FixedFileInfoSignature)
        return std::nullopt;
    return root;
}

// The whole version block of the file, checked; empty when there is none.
QByteArray ReadVersionBlock(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TFileReader reader(file);
    TElfSections sections(reader);
    if (!sections.Open())
        return {};
    const std::optional<TSectionHeader> section = sections.Find(VersionSectionName);
    if (!section || section->Type == SectionNoBits || section->Size < MinimumVersionBlockSize
        || !reader.Fits(section->Offset, section->Size))
        return {};
    uchar head[2];
    if (!reader.Read(section->Offset, 2, head))
        return {};
    // The section may be larger than the block, so the block's own length decides how much is
    // read; being 16 bits wide, it is at most 65535.
    const quint32 length = Le16(head);
    if (length < MinimumVersionBlockSize || length > section->Size)
        return {};
    QByteArray block(qsizetype(length), '\0');
    if (!reader.Read(section->Offset, length, block.data()))
        return {};
    QList<char16_t> key;
    if (!ReadRoot(reinterpret_cast<const uchar*>(block.constData()), length, key))
        return {};
    return block;
}

} // namespace

quint32 FileVersionInfoSize(const QString& fileName)
{
    return quint32(ReadVersionBlock(fileName).size());
}

// A smaller size copies the front part and still returns true; a query given that size as
// blockSize then fails, as the root's length exceeds it.
bool ReadFileVersionInfo(const QString& fileName, quint32 size, void* data)
{
    const QByteArray block = ReadVersionBlock(fileName);
    if (block.isEmpty())
        return false;
    std::memcpy(data, block.constData(), qMin<size_t>(size, size_t(block.size())));
    return true;
}

// The result points into block, which must outlive it. The length counts characters for a text
// value and bytes for a binary one. Both outputs stay untouched on false, and an empty path gives
// the root's fixed information.
bool QueryVersionValue(const void* block, quint32 blockSize, QStringView subBlock, const void** buffer,
                       quint32* length)
{
    const auto* bytes = static_cast<const uchar*>(block);
    QList<char16_t> key;
    std::optional<TNode> node = ReadRoot(bytes, blockSize, key);
    if (!node)
        return false;
    for (QStringView part : subBlock.split(u'\\', Qt::SkipEmptyParts)) {
        // Copied because node is reset for the search among the parent's children. The copy's Key
        // goes stale with the next ReadNode and is not used.
        const TNode parent = *node;
        node.reset();
        for (quint32 at = parent.ChildrenStart; at < parent.End;) {
            std::optional<TNode> child = ReadNode(bytes, at, parent.End, key);
            // Without a readable length the next sibling cannot be found, so the whole query
            // fails.
            if (!child)
                return false;
            if (child->Key.compare(part, Qt::CaseInsensitive) == 0) {
                node = child;
                break;
            }
            // A node is at least six bytes long, so at moves forward and the loop ends.
            at = Align4(child->End);
        }
        if (!node)
            return false;
    }
    *buffer = bytes + node->ValueStart;
    *length = node->ValueLength;
    return true;
}
