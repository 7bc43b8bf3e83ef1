#include "version/VersionInfo.h"

#include "version/FileVersion.h"
#include "version/VersionBlock.h"

#include <QCoreApplication>
#include <vector>

TVersionInfo::TVersionInfo(QObject* owner) : QObject(owner)
{
}

QString TVersionInfo::GetVersionText()
{
    // A major version of 0 doubles as "not read yet", so a file versioned
    // 0.x.y.z is read again at every call.
    if (FFileMajor == 0)
        ReadVersionInfo();
    QString text = QStringLiteral("%1.%2.%3.%4").arg(FFileMajor).arg(FFileMinor).arg(FFileRelease).arg(FFileBuild);
    // The whole flags value is compared, not the debug bit alone.
    if (FFileFlags < 2)
        text += QStringLiteral(" (DEBUG) ");
    return text;
}

void TVersionInfo::ReadVersionInfo()
{
    const QString fileName = FFileName.isEmpty() ? QCoreApplication::applicationFilePath() : FFileName;
    const quint32 size = FileVersionInfoSize(fileName);
    if (size == 0)
        return;
    // The block is released on every way out, a failure included.
    std::vector<unsigned char> block(size);
    // A file that changed or broke since it was sized, or a block without a
    // fixed part, leaves the fields as they are, like a missing block.
    if (!ReadFileVersionInfo(fileName, size, block.data()))
        return;
    const void* fixed = nullptr;
    quint32 length = 0;
    if (!QueryVersionValue(block.data(), size, u"\\", &fixed, &length) || length < FixedFileInfoSize)
        return;
    const TFixedFileInfo info = DecodeFixedFileInfo(static_cast<const unsigned char*>(fixed));
    FFileMajor = quint16(info.FileVersionMS >> 16);
    FFileMinor = quint16(info.FileVersionMS & 0xFFFF);
    FFileRelease = quint16(info.FileVersionLS >> 16);
    FFileBuild = quint16(info.FileVersionLS & 0xFFFF);
    FFileFlags = info.FileFlags;
}
