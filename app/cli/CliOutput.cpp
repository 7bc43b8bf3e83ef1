#include "app/cli/CliOutput.h"

#include "base/Exception.h"
#include "base/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void CannotCreate(const QString& fileName, int error)
{
    throw Exception(QStringLiteral("Cannot create file %1: %2").arg(fileName, Reason(error)));
}

[[noreturn]] void WriteError(const QString& target, int error)
{
    throw Exception(QStringLiteral("Stream write error on %1: %2").arg(target, Reason(error)));
}

// Writes every byte, or returns the error that stopped it. A write cut
// short (a full disk, a file size limit) is told by the next one; Qt's
// buffered files let such a short write pass unseen, so the writes here
// are the system's own.
int WriteAll(int handle, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(handle, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

// The mode a new file gets: what the user's umask lets through.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void WriteStandardOutput(const QByteArray& bytes)
{
    if (const int error = WriteAll(STDOUT_FILENO, bytes))
        WriteError(QStringLiteral("standard output"), error);
}

void WriteWholeFile(const QString& fileName, const QString& role, const QByteArray& bytes)
{
    const QString target = QStringLiteral("the %1 %2").arg(role, fileName);
    const TFileKind kind = FileKind(fileName);
    if (kind == TFileKind::Other) {
        const int handle = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (handle < 0)
            CannotCreate(fileName, errno);
        const int error = WriteAll(handle, bytes);
        ::close(handle);
        if (error)
            WriteError(target, error);
        return;
    }
    // A link is followed, so the file it points to is replaced, not the link.
    const QString path = kind == TFileKind::Regular ? QFileInfo(fileName).canonicalFilePath() : fileName;
    const QByteArray native = QFile::encodeName(path);
    struct stat existing {};
    const bool exists = kind == TFileKind::Regular && ::stat(native.constData(), &existing) == 0;
    // The rename would replace a file the user may not write; refuse as
    // writing it in place would.
    if (exists && ::access(native.constData(), W_OK) != 0)
        CannotCreate(fileName, errno);
    QByteArray temporary = native + ".XXXXXX";
    const int handle = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (handle < 0)
        CannotCreate(fileName, errno);
    int error = WriteAll(handle, bytes);
    if (!error && ::fchmod(handle, exists ? existing.st_mode & 07777 : NewFileMode()) != 0)
        error = errno;
    if (!error && ::fsync(handle) != 0)
        error = errno;
    if (::close(handle) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), native.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        WriteError(target, error);
    }
}

QByteArray ScriptFileText(const QStringList& script)
{
    QByteArray bytes;
    for (const QString& line : script)
        bytes += line.toUtf8() + '\n';
    return bytes;
}
