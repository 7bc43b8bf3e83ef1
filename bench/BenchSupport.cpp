/*
 * Reads a test cluster's connection settings and takes time and memory readings through Linux's
 * /proc. ConnectToCluster only fills in the connection; the caller opens it. ResetPeak must come
 * before a run and PeakMiB after it, as both act on the whole process.
 */
#include "bench/BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <malloc.h>

bool ReadCluster(const QString& infoFile, TCluster& cluster)
{
    QFile info(infoFile);
    if (infoFile.isEmpty() || !info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : info.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QString key = text.section(QLatin1Char('='), 0, 0);
        // Everything after the first "=" is kept, so "user=a=b" gives "a=b".
        const QString value = text.section(QLatin1Char('='), 1);
        if (key == QStringLiteral("socket")) cluster.Socket = value;
        if (key == QStringLiteral("port")) cluster.Port = value.toInt();
        if (key == QStringLiteral("user")) cluster.User = value;
    }
    // A port that is not a number became 0 in toInt and fails here; a missing user does not.
    return !cluster.Socket.isEmpty() && cluster.Port > 0;
}

void ConnectToCluster(QSqlDatabase& db, const TCluster& cluster, const QString& database)
{
    // libpq takes a host name starting with "/" as a socket folder.
    db.setHostName(cluster.Socket);
    db.setPort(cluster.Port);
    db.setUserName(cluster.User);
    db.setDatabaseName(database);
}

long StatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return -1;
}

double PeakMiB()
{
    const long peak = StatusKb("VmHWM:");
    return peak < 0 ? -1 : peak / 1024.0;
}

void ResetPeak()
{
    // What the runs before left free on the heap goes back to the system
    // first, so that the peak is the next run's own and not the largest of
    // the runs before it.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 resets the high-water mark; if the open fails, the old peak stays.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}
