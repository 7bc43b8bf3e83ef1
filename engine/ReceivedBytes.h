// How many bytes a connection's socket has brought from its server, as the
// kernel counts them, for a run to tell how much data it cost.
#pragma once

#include <QtGlobal>
#include <optional>

// The payload bytes a TCP socket has received since it was opened (the
// kernel's count, without the packets' headers); none for a socket of
// another kind (a unix-domain one keeps no count) or no socket at all.
std::optional<qint64> TcpBytesReceived(int socket);
