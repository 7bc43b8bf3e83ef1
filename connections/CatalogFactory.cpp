// The catalog factory: the one place that knows every driver's catalog,
// picking one by an alias's DRIVER.
#include "connections/CatalogFactory.h"

#include "connections/Exception.h"
#include "connections/MysqlCatalog.h"
#include "connections/OdbcCatalog.h"
#include "connections/PostgresCatalog.h"
#include "connections/SqliteCatalog.h"

std::unique_ptr<TCatalog> CreateCatalog(const TAlias& alias)
{
    // The driver decides the class and nothing here opens a connection, so a failure at this point
    // can only concern the alias text.
    const QString driver = alias.Driver();
    // The match is case-sensitive: "sqlite" from Driver() would end at the last throw. A new
    // driver needs a branch here and its name in that message's list.
    if (driver == QStringLiteral("SQLITE"))
        return std::make_unique<TSqliteCatalog>();
    if (driver == QStringLiteral("POSTGRESQL"))
        return std::make_unique<TPostgresCatalog>();
    if (driver == QStringLiteral("MYSQL"))
        return std::make_unique<TMysqlCatalog>();
    if (driver == QStringLiteral("ODBC"))
        return std::make_unique<TOdbcCatalog>();
    // An empty driver points at the alias's own line, an unknown one at DriverLine.
    if (driver.isEmpty())
        throw Exception(QStringLiteral("Alias file %1, line %2: alias '%3' has no DRIVER line")
                            .arg(alias.FileName).arg(alias.Line).arg(alias.Name));
    throw Exception(QStringLiteral("Alias file %1, line %2: alias '%3' names the unknown driver '%4' (known: SQLITE, POSTGRESQL, MYSQL, ODBC)")
                        .arg(alias.FileName).arg(alias.DriverLine).arg(alias.Name, alias.Value(QStringLiteral("DRIVER"))));
}
