// What the benchmarks share: the PostgreSQL cluster the test scripts start,
// read from the info file they write, and the clock and memory readings
// every benchmark prints.
#pragma once

#include <QString>

class QElapsedTimer;
class QSqlDatabase;

// The cluster's socket folder, port and superuser.
struct TCluster
{
    QString Socket;
    int Port = 0;
    QString User;
};

// Reads the "key=value" lines of the info file; false when there is no such
// file or it names no socket and port.
bool ReadCluster(const QString& infoFile, TCluster& cluster);
// Points a connection at one database of the cluster as its superuser,
// through the socket.
void ConnectToCluster(QSqlDatabase& db, const TCluster& cluster, const QString& database);

// Kilobytes from a line of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when
// it cannot be read.
long StatusKb(const char* key);
// The process's peak resident memory in MiB since the last reset.
double PeakMiB();
// Starts a new peak: the heap the runs before left free goes back to the
// system, and the high-water mark falls back to what is resident then.
void ResetPeak();

double Seconds(const QElapsedTimer& timer);
double Milliseconds(const QElapsedTimer& timer);
