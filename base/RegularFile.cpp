#include "base/RegularFile.h"

#include "base/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt's compiled-in resources live in memory and are no concern of the
// file system.
bool IsResource(const QString& fileName)
{
    return fileName.startsWith(QLatin1Char(':')) || fileName.startsWith(QStringLiteral("qrc:"), Qt::CaseInsensitive);
}

[[noreturn]] void NotRegular(const QString& fileName, const QString& role)
{
    throw Exception(QStringLiteral("The %1 %2 is not a regular file").arg(role, fileName));
}

[[noreturn]] void CannotRead(const QString& fileName, const QString& role, const QString& reason)
{
    throw Exception(QStringLiteral("Cannot read the %1 %2: %3").arg(role, fileName, reason));
}

} // namespace

TFileKind FileKind(const QString& fileName)
{
    if (IsResource(fileName)) {
        const QFileInfo info(fileName);
        return !info.exists() ? TFileKind::Missing : info.isFile() ? TFileKind::Regular : TFileKind::Other;
    }
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TFileKind::Missing : TFileKind::Other;
    return S_ISREG(status.st_mode) ? TFileKind::Regular : TFileKind::Other;
}

bool CheckRegularFile(const QString& fileName, const QString& role)
{
    if (!IsResource(fileName)) {
        const QByteArray path = QFile::encodeName(fileName);
        struct stat status {};
        if (::stat(path.constData(), &status) != 0) {
            const int error = errno;
            if (error != ENOENT && error != ENOTDIR)
                CannotRead(fileName, role, QString::fromLocal8Bit(std::strerror(error)));
            // A link left behind by a moved file is the user's mistake to
            // be told of; taken as no file, the file's settings would be
            // silently lost.
            struct stat link {};
            if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode))
                throw Exception(QStringLiteral("The %1 %2 points to %3, which does not exist")
                                    .arg(role, fileName, QFile::symLinkTarget(fileName)));
            return false;
        }
    }
    switch (FileKind(fileName)) {
    case TFileKind::Missing: return false;
    case TFileKind::Regular: return true;
    case TFileKind::Other: break;
    }
    NotRegular(fileName, role);
}

bool OpenRegularFile(QFile& file, const QString& role, QIODevice::OpenMode mode)
{
    const QString fileName = file.fileName();
    if (!CheckRegularFile(fileName, role))
        return false;
    if (IsResource(fileName)) {
        if (!file.open(mode))
            CannotRead(fileName, role, file.errorString());
        return true;
    }
    // Without O_NONBLOCK a pipe swapped in after the check would block the
    // open itself; with it the open returns and fstat tells what it is.
    const int handle = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        if (errno == ENOENT)
            return false;
        CannotRead(fileName, role, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        NotRegular(fileName, role);
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(handle, mode, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        CannotRead(fileName, role, file.errorString());
    }
    return true;
}
