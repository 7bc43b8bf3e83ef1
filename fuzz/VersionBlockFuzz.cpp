// The version block reader: the bytes both as a copied block, queried as
// the About window queries it, and as a program file whose ELF section
// holds a block. Whatever it answers lies inside the block.
#include "fuzz/FuzzSupport.h"
#include "version/FileVersion.h"

#include <vector>

namespace {

// Queries the block and touches every byte of the answer, so a value that
// reached past the block shows as a read out of bounds.
void Query(const uchar* block, quint32 blockSize)
{
    struct Path { const char16_t* Text; quint32 Unit; };
    static const Path paths[] = {
        {u"\\", 1},
        {u"\\StringFileInfo\\080904E4\\FileVersion", 2},
        {u"\\StringFileInfo\\080904e4\\CompanyName", 2},
        {u"\\VarFileInfo\\Translation", 1},
        {u"\\StringFileInfo", 1},
        {u"\\\\VarFileInfo\\", 1},
    };
    unsigned sum = 0;
    for (const Path& path : paths) {
        const void* buffer = nullptr;
        quint32 length = 0;
        if (!QueryVersionValue(block, blockSize, QStringView(path.Text), &buffer, &length))
            continue;
        const auto* value = static_cast<const uchar*>(buffer);
        FUZZ_CHECK(value >= block && value <= block + blockSize);
        for (quint64 i = 0; i < quint64(length) * path.Unit; ++i)
            sum += value[i];
    }
    static volatile unsigned sink;
    sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    const std::vector<uchar> block(data, data + size);
    Query(block.data(), quint32(block.size()));

    static const QString fileName = ScratchFile(QStringLiteral("program"));
    WriteScratch(fileName, data, size);
    const quint32 blockSize = FileVersionInfoSize(fileName);
    if (blockSize == 0)
        return 0;
    FUZZ_CHECK(blockSize <= size);
    std::vector<uchar> copy(blockSize);
    FUZZ_CHECK(ReadFileVersionInfo(fileName, blockSize, copy.data()));
    Query(copy.data(), blockSize);
    return 0;
}
