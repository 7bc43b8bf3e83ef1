// Ends a wait on a database server that stopped answering. A server process
// that is frozen (or a machine that is gone while its kernel still answers)
// never enforces the bounds it was given, and the client libraries wait on
// their socket for ever; the watch gives such a wait up from another thread
// once it has lasted longer than its limit, by cancelling what runs and
// shutting the connection's socket, so that the blocked call fails at once
// and every later use of the connection does too, its cleanup included.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <set>

class TServerWatch
{
public:
    // limitMs: how long one wait may last before it is given up.
    explicit TServerWatch(qint64 limitMs);
    ~TServerWatch();
    TServerWatch(const TServerWatch&) = delete;
    TServerWatch& operator=(const TServerWatch&) = delete;

    // How the connection is given up once it is open; runs on the watch's
    // thread, so it must be safe there. Until it is set (while connecting),
    // every socket the process opened since the watch began is shut.
    void SetAbandon(std::function<void()> abandon);
    // A wait on the server starts or ends; waits may nest, the outermost
    // counts. One begun while a failure unwinds (cleaning up after it) is
    // given up much sooner. Only the connection's own thread calls these.
    void Begin() noexcept;
    void End() noexcept;

    // Whether a wait was given up; the connection is of no further use.
    bool Abandoned() const { return FAbandoned.load(std::memory_order_acquire); }
    // What the message of a wait that was given up says of it.
    QString NoAnswer() const;

private:
    friend class TServerWatchThread;
    // Runs on the watch's thread with its lock held.
    void Check(qint64 nowNs);

    const qint64 FLimitNs;
    int FDepth = 0;
    std::atomic<qint64> FSinceNs{0};
    std::atomic<qint64> FCurrentLimitNs{0};
    std::atomic<bool> FAbandoned{false};
    std::atomic<qint64> FWaitedMs{0};
    std::function<void()> FAbandon;
    bool FAbandonRun = false;
    // Sockets open before connecting began, by inode.
    std::set<unsigned long> FOldSockets;
};

// A wait on the server for the length of a scope; no watch, no bound.
class TServerWait
{
public:
    explicit TServerWait(TServerWatch* watch) noexcept : FWatch(watch)
    {
        if (FWatch)
            FWatch->Begin();
    }
    ~TServerWait()
    {
        if (FWatch)
            FWatch->End();
    }
    TServerWait(const TServerWait&) = delete;
    TServerWait& operator=(const TServerWait&) = delete;

private:
    TServerWatch* FWatch;
};

// Shuts a socket both ways without closing it, so that a call blocked on it
// returns and its number is not reused under the library that owns it.
void ShutSocket(int socket) noexcept;
