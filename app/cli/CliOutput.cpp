#include "app/cli/CliOutput.h"

#include "connections/Exception.h"
#include "connections/RegularFile.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void CannotCreate(const QString& fileName, const QString& reason)
{
    throw Exception(QStringLiteral("Cannot create file %1: %2").arg(fileName, reason));
}

[[noreturn]] void WriteError(const QString& target, const QString& reason)
{
    throw Exception(QStringLiteral("Stream write error on %1: %2").arg(target, reason));
}

} // namespace

void WriteStandardOutput(const QByteArray& bytes)
{
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
        const int error = errno;
        std::clearerr(stdout);
        WriteError(QStringLiteral("standard output"),
                   error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("the write was cut short"));
    }
}

void WriteWholeFile(const QString& fileName, const QString& role, const QByteArray& bytes)
{
    const QString target = QStringLiteral("the %1 %2").arg(role, fileName);
    if (FileKind(fileName) == TFileKind::Other) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            CannotCreate(fileName, file.errorString());
        if (file.write(bytes) != bytes.size() || !file.flush())
            WriteError(target, file.errorString());
        return;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        CannotCreate(fileName, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        WriteError(target, file.errorString());
}
