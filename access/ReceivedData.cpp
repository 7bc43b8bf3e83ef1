#include "access/ReceivedData.h"

#include "access/OpenDatabase.h"
#include "access/Session.h"
#include "base/Exception.h"

namespace {

// The count of the connection the database had when the span began; none
// where it is closed now or was opened again since, whose count began anew.
std::optional<qint64> CountOf(const QString& database, const QString& connection)
{
    const std::optional<TOpenDatabase> open = Session.FindOpen(database);
    if (!open || open->ConnectionName() != connection)
        return std::nullopt;
    try {
        return open->BytesReceived();
    } catch (const Exception&) {
        // A connection that failed says nothing of what it brought.
        return std::nullopt;
    }
}

} // namespace

TReceivedData::TReceivedData(const QStringList& databaseNames)
{
    QStringList connections;
    for (const QString& database : databaseNames) {
        // A worker thread's session opens its connections as it first
        // needs them, which is now.
        QString connection;
        try {
            connection = Session.Open(database).ConnectionName();
        } catch (const Exception&) {
        }
        if (!connection.isEmpty() && connections.contains(connection))
            continue;
        connections << connection;
        FStarts.push_back({database, connection, CountOf(database, connection)});
    }
}

std::optional<qint64> TReceivedData::SoFar() const
{
    std::optional<qint64> total = 0;
    for (const TStart& start : FStarts) {
        const std::optional<qint64> now = start.Bytes ? CountOf(start.Database, start.Connection) : std::nullopt;
        total = AddReceived(total, start.Bytes && now ? std::optional<qint64>(qMax<qint64>(0, *now - *start.Bytes))
                                                      : std::nullopt);
    }
    return total;
}

std::optional<qint64> AddReceived(std::optional<qint64> a, std::optional<qint64> b)
{
    if (!a || !b)
        return std::nullopt;
    return *a + *b;
}
