// The catalog factory: the one place that knows every driver's catalog,
// picking one by an alias's DRIVER.
#include "engines/EngineFactory.h"

#include "base/Exception.h"
#include "engines/mysql/MysqlDialect.h"
#include "engines/mysql/MysqlEngine.h"
#include "engines/odbc/OdbcEngine.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/postgres/PostgresEngine.h"
#include "engines/sqlite/SqliteDialect.h"
#include "engines/sqlite/SqliteEngine.h"

namespace {

// The dialect of the engine behind an ODBC data source, by the name the
// source gives its DBMS.
std::unique_ptr<TDialect> DialectOfDbms(const QString& dbms)
{
    if (dbms.contains(QStringLiteral("postgres")))
        return std::make_unique<TPostgresDialect>();
    if (dbms.contains(QStringLiteral("sqlite")))
        return std::make_unique<TSqliteDialect>();
    if (dbms.contains(QStringLiteral("mysql")) || dbms.contains(QStringLiteral("mariadb")))
        return std::make_unique<TMysqlDialect>();
    return std::make_unique<TDialect>();
}

} // namespace

std::unique_ptr<TEngine> CreateEngine(const TAlias& alias)
{
    const QString driver = alias.Driver();
    if (driver == QStringLiteral("SQLITE"))
        return std::make_unique<TSqliteEngine>();
    if (driver == QStringLiteral("POSTGRESQL"))
        return std::make_unique<TPostgresEngine>();
    if (driver == QStringLiteral("MYSQL"))
        return std::make_unique<TMysqlEngine>();
    if (driver == QStringLiteral("ODBC"))
        return std::make_unique<TOdbcEngine>(DialectOfDbms);
    // The alias file refuses these as it is read; an alias made otherwise
    // is refused here alike.
    if (driver.isEmpty())
        throw Exception(QStringLiteral("Alias file %1, line %2: alias '%3' has no DRIVER line (known: %4)")
                            .arg(alias.FileName).arg(alias.Line).arg(alias.Name, KnownDrivers().join(QStringLiteral(", "))));
    throw Exception(QStringLiteral("Alias file %1, line %2: alias '%3' names the unknown driver '%4' (known: %5)")
                        .arg(alias.FileName).arg(alias.DriverLine)
                        .arg(alias.Name, ShownValue(alias.Value(QStringLiteral("DRIVER"))), KnownDrivers().join(QStringLiteral(", "))));
}
