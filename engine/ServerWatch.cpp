// The watch's thread looks at every watched connection a few times a second
// rather than keeping a timer per wait: a wait starts and ends for every
// statement and every row a stream reads, so starting one must cost no more
// than reading the clock.
#include "engine/ServerWatch.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <exception>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

// How often a wait is looked at: a wait is given up at most this long after
// its limit.
constexpr auto CheckEvery = std::chrono::milliseconds(25);

// How long a wait begun while a failure unwinds may last: what it cleans up
// (a transaction's end, a cursor's close) ends with the session anyway, and
// on a server that stopped answering each would cost the whole bound again.
constexpr qint64 CleanupLimitNs = 200'000'000;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The process's open sockets: file descriptor and inode.
std::vector<std::pair<int, unsigned long>> OpenSockets()
{
    std::vector<std::pair<int, unsigned long>> sockets;
    const QDir folder(QStringLiteral("/proc/self/fd"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(folder.filePath(name)).symLinkTarget();
        const qsizetype open = target.indexOf(QStringLiteral("socket:["));
        if (open < 0)
            continue;
        bool ok = false;
        const unsigned long inode = target.mid(open + 8).chopped(1).toULong(&ok);
        if (ok)
            sockets.emplace_back(name.toInt(), inode);
    }
    return sockets;
}

} // namespace

// One thread for every watch of the process, started with the first. It
// lives as long as the process, so that no watch outlives it.
class TServerWatchThread
{
public:
    static TServerWatchThread& Instance()
    {
        // Never destroyed: a watch may still end while the process exits.
        static TServerWatchThread* instance = new TServerWatchThread;
        return *instance;
    }

    void Add(TServerWatch* watch)
    {
        const std::lock_guard lock(FLock);
        FWatches.push_back(watch);
        if (!FThread.joinable())
            FThread = std::thread([this] { Run(); });
        FWake.notify_one();
    }
    void Remove(TServerWatch* watch)
    {
        const std::lock_guard lock(FLock);
        std::erase(FWatches, watch);
    }
    // Runs work on a watch while no check can give it up.
    template <typename F>
    void Locked(F&& work)
    {
        const std::lock_guard lock(FLock);
        work();
    }

private:
    void Run()
    {
        std::unique_lock lock(FLock);
        for (;;) {
            FWake.wait(lock, [this] { return !FWatches.empty(); });
            FWake.wait_for(lock, CheckEvery);
            const qint64 now = NowNs();
            for (TServerWatch* watch : FWatches)
                watch->Check(now);
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::vector<TServerWatch*> FWatches;
    std::thread FThread;
};

void ShutSocket(int socket) noexcept
{
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

TServerWatch::TServerWatch(qint64 limitMs) : FLimitNs(limitMs * 1000000)
{
    for (const auto& [fd, inode] : OpenSockets())
        FOldSockets.insert(inode);
    TServerWatchThread::Instance().Add(this);
}

TServerWatch::~TServerWatch()
{
    TServerWatchThread::Instance().Remove(this);
}

void TServerWatch::SetAbandon(std::function<void()> abandon)
{
    TServerWatchThread::Instance().Locked([&] { FAbandon = std::move(abandon); });
}

void TServerWatch::Begin() noexcept
{
    if (FDepth++ != 0)
        return;
    FCurrentLimitNs.store(std::uncaught_exceptions() > 0 ? std::min(FLimitNs, CleanupLimitNs) : FLimitNs,
                          std::memory_order_relaxed);
    FSinceNs.store(NowNs(), std::memory_order_release);
}

void TServerWatch::End() noexcept
{
    if (--FDepth == 0)
        FSinceNs.store(0, std::memory_order_release);
}

QString TServerWatch::NoAnswer() const
{
    return QStringLiteral("the server did not answer in %1 s; the connection was closed")
        .arg(double(FWaitedMs.load()) / 1000, 0, 'f', 1);
}

void TServerWatch::Check(qint64 nowNs)
{
    const qint64 since = FSinceNs.load(std::memory_order_acquire);
    if (since == 0 || nowNs - since < FCurrentLimitNs.load(std::memory_order_relaxed))
        return;
    if (!FAbandoned.load()) {
        FWaitedMs.store((nowNs - since) / 1000000);
        FAbandoned.store(true, std::memory_order_release);
    }
    if (FAbandon) {
        // Once is enough: the socket stays shut.
        if (!FAbandonRun) {
            FAbandonRun = true;
            FAbandon();
        }
        return;
    }
    // Still connecting: the client library may open one socket after
    // another (an address, then the next), each shut as it comes.
    for (const auto& [fd, inode] : OpenSockets())
        if (!FOldSockets.contains(inode))
            ShutSocket(fd);
}
