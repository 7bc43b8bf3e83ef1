/*
 * Passes bytes between database clients and a server on the loopback address, and freezes the
 * server's processes with SIGSTOP at a chosen point: when a client connects, right before a given
 * statement, or after some bytes have come back since it. One thread polls all sockets and cuts
 * what clients send into protocol messages to find that statement. The stop happens once in a
 * relay's life. The destructor ends the thread before it wakes the server and closes the sockets,
 * so the two never work on the pairs at the same time.
 */
#include "tests/StoppingRelay.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The caller makes sure that four bytes are there. They are read as unsigned, or a byte of 0x80
// and above would spoil the higher ones; 0, 3, 0, 0 gives 196608.
quint32 BigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// The protocol version a PostgreSQL client's startup message asks for;
// the requests for encryption that may come before it carry other codes.
constexpr quint32 PostgresProtocol3 = 196608;

// A send may take only part of the data, so this goes on until all is sent. MSG_NOSIGNAL turns a
// closed peer into a false result instead of a SIGPIPE that would end the test program.
bool WriteAll(int socket, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The processes a server's main process started, read from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open; it is then passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so the
        // fields are counted from its closing parenthesis.
        const QByteArray text = stat.readAll();
        // Skipping ") " puts the state in field 0 and the parent in field 1: "12 (my db) S 7 ..."
        // gives "S" and "7".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.push_back(pid);
    }
    return children;
}

} // namespace

// The port is left at 0 for the system to pick a free one, which getsockname then tells. Returns
// -1 on failure, with port unchanged.
int ListenOnLoopback(int& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return listener;
}

// Good only for differences between two calls; setting the system's clock does not disturb it.
qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct TStoppingRelay::TPair
{
    int Client = -1;
    int Server = -1;
    // What the client sent that does not yet make a whole message.
    QByteArray Pending;
    // Set once the startup message has been seen. Until then PostgreSQL messages have no type byte
    // and are measured differently.
    bool Started = false;
};

TStoppingRelay::TStoppingRelay(TWireProtocol protocol, int serverPort, pid_t serverPid, TStopPoint point)
    : FProtocol(protocol), FServerPort(serverPort), FServerPid(serverPid), FPoint(point)
{
    // The listener and the pipe must exist before the thread starts, because Run polls both from
    // its first round.
    FListener = ListenOnLoopback(FPort);
    EXPECT_GE(FListener, 0);
    EXPECT_EQ(::pipe(FWake), 0);
    FThread = std::thread([this] { Run(); });
}

TStoppingRelay::~TStoppingRelay()
{
    // Run waits without a time limit, so this byte is what wakes it to end.
    const char end = 0;
    EXPECT_EQ(::write(FWake[1], &end, 1), 1);
    FThread.join();
    // Only after the join, when the thread can stop nothing more. Without it the server would stay
    // frozen for whoever uses it next.
    for (const pid_t pid : FStopped)
        ::kill(pid, SIGCONT);
    for (const auto& pair : FPairs) {
        ::close(pair->Client);
        ::close(pair->Server);
    }
    ::close(FListener);
    ::close(FWake[0]);
    ::close(FWake[1]);
}

void TStoppingRelay::Stop()
{
    if (!FStopped.empty())
        return;
    FStopped = ChildrenOf(FServerPid);
    // The main process is added even if it has no children, so a filled FStopped also marks that
    // the stop has happened.
    FStopped.push_back(FServerPid);
    for (const pid_t pid : FStopped)
        ::kill(pid, SIGSTOP);
    FStoppedAtMs = SteadyMs();
}

void TStoppingRelay::Run()
{
    for (;;) {
        // Slots 0 and 1 are the pipe and the listener. Pair i has its client at 2 + 2i and its
        // server at 3 + 2i, so pair 1 is at 4 and 5.
        std::vector<pollfd> sockets{{FWake[0], POLLIN, 0}, {FListener, POLLIN, 0}};
        for (const auto& pair : FPairs) {
            sockets.push_back({pair->Client, POLLIN, 0});
            sockets.push_back({pair->Server, POLLIN, 0});
        }
        if (::poll(sockets.data(), sockets.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (sockets[0].revents)
            return;
        std::vector<std::unique_ptr<TPair>> open;
        for (size_t i = 0; i < FPairs.size(); ++i) {
            TPair& pair = *FPairs[i];
            // A pair is kept when each side that has something to report was served. If the
            // client's side fails, the server's is not read any more.
            if ((!sockets[2 + 2 * i].revents || FromClient(pair)) && (!sockets[3 + 2 * i].revents || FromServer(pair))) {
                open.push_back(std::move(FPairs[i]));
                continue;
            }
            ::close(pair.Client);
            ::close(pair.Server);
        }
        FPairs = std::move(open);
        // New clients come after the pairs are served, as the slot numbers hold only for the pairs
        // that were polled.
        if (sockets[1].revents & POLLIN) {
            auto pair = std::make_unique<TPair>();
            pair->Client = ::accept(FListener, nullptr, nullptr);
            // With no statement given, the server is stopped before the relay connects to it. The
            // system still completes the connection from the listen queue, so the client is left
            // waiting for an answer.
            if (!FPoint.Statement)
                Stop();
            pair->Server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(quint16(FServerPort));
            // The shutdown makes the next round read the client's end, and the pair is closed
            // there.
            if (::connect(pair->Server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ::shutdown(pair->Client, SHUT_RDWR);
            FPairs.push_back(std::move(pair));
        }
    }
}

bool TStoppingRelay::FromClient(TPair& pair)
{
    char buffer[65536];
    const ssize_t n = ::recv(pair.Client, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    pair.Pending.append(buffer, n);
    // Whole messages are passed on one by one, so that the server can be
    // stopped right before a statement.
    for (;;) {
        qint64 size = 0;
        QByteArray statement;
        bool isStatement = false;
        const QByteArray& p = pair.Pending;
        if (FProtocol == TWireProtocol::Postgres && !pair.Started) {
            if (p.size() < 8)
                break;
            // This length counts itself. Eight bytes are awaited because the code after it is read
            // below as well.
            size = BigEndian32(p.constData());
        } else if (FProtocol == TWireProtocol::Postgres) {
            if (p.size() < 5)
                break;
            // The length leaves out the type byte, so a length of 10 makes a message of 11 bytes.
            size = 1 + qint64(BigEndian32(p.constData() + 1));
            if (p.size() >= size && (p[0] == 'Q' || p[0] == 'P')) {
                isStatement = true;
                // A parse message names its statement before the text.
                const qsizetype text = p[0] == 'Q' ? 5 : p.indexOf('\0', 5) + 1;
                statement = p.mid(text, size - text);
            }
        } else {
            if (p.size() < 4)
                break;
            const auto* b = reinterpret_cast<const unsigned char*>(p.constData());
            // Three length bytes, lowest first, then the sequence number; the length covers
            // neither, so 5, 0, 0, 0 starts a packet of 9 bytes.
            size = 4 + (qint64(b[0]) | (qint64(b[1]) << 8) | (qint64(b[2]) << 16));
            // COM_QUERY and COM_STMT_PREPARE, the first packet of a command.
            if (p.size() >= size && size > 4 && b[3] == 0 && (b[4] == 0x03 || b[4] == 0x16)) {
                isStatement = true;
                statement = p.mid(5, size - 5);
            }
        }
        if (p.size() < size)
            break;
        // A request for encryption leaves Started unset, so the message after it is again read
        // without a type byte.
        if (FProtocol == TWireProtocol::Postgres && !pair.Started && BigEndian32(p.constData() + 4) == PostgresProtocol3)
            pair.Started = true;
        bool after = false;
        // The count goes up last in the condition, so only statements that begin with the wanted
        // text are counted, in any letter case and over all connections.
        if (isStatement && FPoint.Statement && FStopped.empty()
            && statement.trimmed().toUpper().startsWith(QByteArray(FPoint.Statement).toUpper()) && ++FSeen == FPoint.Occurrence) {
            if (FPoint.BytesAfter < 0)
                Stop();
            else
                after = true;
        }
        // The statement is sent on even after a stop; it waits in the socket until the server runs
        // again.
        if (!WriteAll(pair.Server, p.constData(), size))
            return false;
        pair.Pending.remove(0, size);
        if (after)
            FBytesSince = 0;
    }
    return true;
}

bool TStoppingRelay::FromServer(TPair& pair)
{
    char buffer[65536];
    const ssize_t n = ::recv(pair.Server, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    if (!WriteAll(pair.Client, buffer, n))
        return false;
    // A negative count means the statement has not passed yet. The bytes reach the client before
    // they are counted, and whole reads count: with BytesAfter at 100, two reads of 60 stop the
    // server at 120.
    if (FBytesSince >= 0 && FStopped.empty()) {
        FBytesSince += n;
        if (FBytesSince >= FPoint.BytesAfter)
            Stop();
    }
    return true;
}
