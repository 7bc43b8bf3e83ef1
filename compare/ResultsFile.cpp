/*
 * Turns result lines into bytes and writes them to a file, using the same conversion for the whole
 * text and for each saved line.
 */
#include "compare/ResultsFile.h"

#include "base/Exception.h"

#include <QFile>

QStringList ShownResultLines(const QStringList& results)
{
    return results.isEmpty() ? QStringList{QStringLiteral("No Differences Found")} : results;
}

QByteArray ResultsFileText(const QStringList& shownLines)
{
    QByteArray bytes;
    for (const QString& line : shownLines)
        bytes += line.toLocal8Bit() + "\r\n";
    return bytes;
}

void SaveResultsFile(const QStringList& shownLines, const QString& fileName)
{
    QFile file(fileName);
    // Truncation empties an existing file here, before anything is written, so a later failure
    // does not bring the old contents back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file %1").arg(fileName));
    // Line by line, so a short write leaves the lines before it in the file.
    for (const QString& line : shownLines) {
        const QByteArray bytes = ResultsFileText({line});
        if (file.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("Stream write error"));
    }
    // QFile buffers writes, so a failure may first show when the buffer is flushed.
    if (!file.flush())
        throw Exception(QStringLiteral("Stream write error"));
}
