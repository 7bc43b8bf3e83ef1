// The program's own stand-ins for the platform's version resource functions:
// the size of a file's version block, a copy of it, and a query of a copied
// block by sub-block path. On this platform the block lives in the
// executable file itself, in an ELF section named ".quorvane_version".
//
// Nothing read from a file is trusted: a file that is not ELF, is cut short,
// names a section beyond its end or holds a block that does not start with a
// well-formed root and fixed part counts as having no block.
#pragma once

#include <QString>
#include <QStringView>

// The ELF section that holds the version block.
inline constexpr char VersionSectionName[] = ".quorvane_version";

// The size in bytes of the version block of the file, 0 when the file cannot
// be read or holds no (well-formed) block.
quint32 FileVersionInfoSize(const QString& fileName);

// Copies up to size bytes of the file's version block into data. False when
// the file holds no well-formed block (data is then left as it was).
bool ReadFileVersionInfo(const QString& fileName, quint32 size, void* data);

// Looks up a sub-block of a copied version block of blockSize bytes. "\"
// gives the fixed part (52 bytes); "\StringFileInfo\080904E4\CompanyName"
// gives a string (length in characters, terminator included) and
// "\VarFileInfo\Translation" the translation list (length in bytes). Keys
// match without regard to letter case. False when the block is damaged or
// holds no such sub-block; nothing outside the block is ever read.
bool QueryVersionValue(const void* block, quint32 blockSize, QStringView subBlock, const void** buffer,
                       quint32* length);
