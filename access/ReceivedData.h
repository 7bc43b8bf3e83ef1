// The data a span of work received from its databases: each connection's
// count of bytes when the span began, against its count when asked. Made
// and asked on the thread whose session holds the connections.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TReceivedData
{
public:
    // From now on, over the connections of the databases (each once, where
    // two database names share one), opened here where they are not yet.
    // Asked later, it opens none: a connection closed or opened again since
    // counts as none, rather than connecting (or asking for a login) while
    // an error unwinds, or counting a new connection's bytes from zero.
    explicit TReceivedData(const QStringList& databaseNames);

    // The bytes received since, on all of them together; none where one
    // of them keeps no count (TOpenDatabase::BytesReceived) or can no
    // longer be asked.
    std::optional<qint64> SoFar() const;

private:
    struct TStart
    {
        QString Database;
        QString Connection;
        std::optional<qint64> Bytes;
    };
    std::vector<TStart> FStarts;
};

// The sum of counts, none where any is none.
std::optional<qint64> AddReceived(std::optional<qint64> a, std::optional<qint64> b);
