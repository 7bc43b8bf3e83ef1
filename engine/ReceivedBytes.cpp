/*
 * Reads the kernel's TCP record for a socket, giving none as soon as one step fails.
 */
#include "engine/ReceivedBytes.h"

#include <cstddef>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

std::optional<qint64> TcpBytesReceived(int socket)
{
    if (socket < 0)
        return std::nullopt;
    sockaddr_storage address{};
    socklen_t addressLength = sizeof address;
    // Local sockets stop here, since TCP options mean nothing outside the internet families.
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0
        || (address.ss_family != AF_INET && address.ss_family != AF_INET6))
        return std::nullopt;
    tcp_info info{};
    // Goes in as the room offered, comes back as the bytes the kernel filled.
    socklen_t length = sizeof info;
    // A kernel older than the count gives a shorter record.
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0
        || length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return std::nullopt;
    return qint64(info.tcpi_bytes_received);
}
