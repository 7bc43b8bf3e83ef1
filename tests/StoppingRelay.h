// A relay over TCP between quorvane-cli and a test server that stops the
// server (SIGSTOP of its processes) at a chosen point of their
// conversation: as the client connects, before a statement of the client
// reaches the server, or once a statement's answer has partly come back.
// The processes run again when the relay goes.
#pragma once

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <sys/types.h>
#include <thread>
#include <vector>

enum class TWireProtocol { Postgres, Mysql };

struct TStopPoint
{
    // The statement the point follows, by the start of its text (compared
    // ignoring case; "" is any statement); null: as the client connects.
    const char* Statement = nullptr;
    // Which statement of that start, from 1, over every connection.
    int Occurrence = 1;
    // Negative: before the statement reaches the server; else once this
    // many bytes have come back after it.
    qint64 BytesAfter = -1;
};

class TStoppingRelay
{
public:
    // The server listens on 127.0.0.1:serverPort; serverPid is its main
    // process, stopped with every process it started.
    TStoppingRelay(TWireProtocol protocol, int serverPort, pid_t serverPid, TStopPoint point);
    ~TStoppingRelay();
    TStoppingRelay(const TStoppingRelay&) = delete;
    TStoppingRelay& operator=(const TStoppingRelay&) = delete;

    int Port() const { return FPort; }
    // When the server was stopped, as SteadyMs tells time; -1 while it runs.
    qint64 StoppedAtMs() const { return FStoppedAtMs.load(); }

private:
    struct TPair;
    void Run();
    void Stop();
    // Forwards what the client sent, stopping the server where the point
    // says; false when the pair is done.
    bool FromClient(TPair& pair);
    bool FromServer(TPair& pair);

    TWireProtocol FProtocol;
    int FServerPort;
    pid_t FServerPid;
    TStopPoint FPoint;
    int FListener = -1;
    int FPort = 0;
    int FWake[2] = {-1, -1};
    int FSeen = 0;
    qint64 FBytesSince = -1;
    std::vector<pid_t> FStopped;
    std::atomic<qint64> FStoppedAtMs{-1};
    std::vector<std::unique_ptr<TPair>> FPairs;
    std::thread FThread;
};

// A monotonic clock in milliseconds, shared by the relay and RunCli.
qint64 SteadyMs();
// A socket listening on 127.0.0.1 at a port of the system's choice, which
// port tells; -1 when there is none.
int ListenOnLoopback(int& port);
