// What the fuzz targets share: a scratch file for the readers that take a
// file name, and a check that stops the run (so libFuzzer keeps the input)
// when a reader breaks a promise without crashing.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

// A file of the given name in a folder of this process's own, removed when
// the process ends; in memory where the system offers it, since every input
// is written and read back, and the settings store syncs what it writes.
inline QString ScratchFile(const QString& name)
{
    static const QString folder = [] {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QByteArray pattern = QFile::encodeName(base) + "/quorvane-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        const QString path = QString::fromLocal8Bit(pattern);
        std::atexit([] { QDir(folder).removeRecursively(); });
        return path;
    }();
    return folder + QLatin1Char('/') + name;
}

inline void WriteScratch(const QString& fileName, const uint8_t* data, size_t size)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
}
