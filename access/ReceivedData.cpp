#include "access/ReceivedData.h"

#include "access/OpenDatabase.h"
#include "access/Session.h"
#include "base/Exception.h"

namespace {

std::optional<qint64> CountOf(const QString& database)
{
    try {
        return Session.Open(database).BytesReceived();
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
        QString connection;
        try {
            connection = Session.Open(database).ConnectionName();
        } catch (const Exception&) {
        }
        if (!connection.isEmpty() && connections.contains(connection))
            continue;
        connections << connection;
        FStarts.push_back({database, CountOf(database)});
    }
}

std::optional<qint64> TReceivedData::SoFar() const
{
    std::optional<qint64> total = 0;
    for (const TStart& start : FStarts) {
        const std::optional<qint64> now = CountOf(start.Database);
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
