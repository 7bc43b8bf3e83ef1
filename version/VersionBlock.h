// The binary layout of the program's version block, in the form the Windows
// platform uses for its version resource: a tree of nodes whose root,
// "VS_VERSION_INFO", holds the fixed file information and whose children
// hold the string table and the translation list. It also reads the block's
// source script (the VERSIONINFO statement of a resource script) so the
// build makes the block from the same file a Windows build would compile.
//
// Plain C++ without Qt: the build-time generator links it as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fixed part at the root of the block: thirteen little-endian 32-bit
// words, 52 bytes, starting with the signature.
struct TFixedFileInfo
{
    uint32_t Signature = 0xFEEF04BD;
    uint32_t StrucVersion = 0x00010000;
    uint32_t FileVersionMS = 0;
    uint32_t FileVersionLS = 0;
    uint32_t ProductVersionMS = 0;
    uint32_t ProductVersionLS = 0;
    uint32_t FileFlagsMask = 0;
    uint32_t FileFlags = 0;
    uint32_t FileOS = 0;
    uint32_t FileType = 0;
    uint32_t FileSubtype = 0;
    uint32_t FileDateMS = 0;
    uint32_t FileDateLS = 0;
};

constexpr uint32_t FixedFileInfoSignature = 0xFEEF04BD;
constexpr uint32_t FixedFileInfoSize = 52;
// The root's key, as the block stores it (UTF-16, without the terminator).
constexpr char16_t VersionInfoKey[] = u"VS_VERSION_INFO";
// Where the fixed part begins: the node header (three 16-bit words), the
// key with its terminator, padded to a 32-bit boundary.
constexpr uint32_t FixedFileInfoOffset = 40;
// The smallest block that holds a root node with its fixed part.
constexpr uint32_t MinimumVersionBlockSize = FixedFileInfoOffset + FixedFileInfoSize;

TFixedFileInfo DecodeFixedFileInfo(const unsigned char* data);
void EncodeFixedFileInfo(const TFixedFileInfo& info, unsigned char* data);

// One node below the root: a block of further nodes ("StringFileInfo", a
// string table, "VarFileInfo") or a value, either text (a string of the
// table) or binary (the translation list).
struct TVersionNode
{
    std::u16string Key;
    bool IsText = true;
    std::u16string Text;
    std::vector<unsigned char> Binary;
    std::vector<TVersionNode> Children;
};

struct TVersionResource
{
    TFixedFileInfo Fixed;
    std::vector<TVersionNode> Children;
};

// The block as it is stored: every node aligned to 32 bits from the block's
// start, lengths filled in, strings terminated.
std::vector<unsigned char> BuildVersionBlock(const TVersionResource& resource);

// Reads the VERSIONINFO statement of a resource script: FILEVERSION,
// PRODUCTVERSION (four numbers each), FILEFLAGSMASK, FILEFLAGS, FILEOS,
// FILETYPE, FILESUBTYPE, then nested BLOCK and VALUE lines between BEGIN and
// END. Numbers are decimal or 0x hexadecimal; in a VALUE a number is a 16-bit
// word, or a 32-bit one with an L suffix. Lines starting with '#' and C/C++
// comments are skipped. Throws std::runtime_error naming the line at fault.
TVersionResource ParseVersionScript(const std::string& script);
