/*
 * Gives parameterized tests one place to list the database drivers and to turn a driver value into
 * what a test needs: a display name, a configured database, a way to run SQL, or a readiness
 * result. The driver lists all derive from one fixed list, so its order carries through to them.
 * Work specific to a driver is chosen by a switch on the enum, where ODBC is treated as another
 * route to the PostgreSQL server. The driver texts also feed test names and failure output.
 */
#include "tests/DriverMatrix.h"

#include "tests/DriverTestSupport.h"

#include <algorithm>

const std::vector<TDriver>& AllDrivers()
{
    // Built on the first call, so the list is ready even when test suites are instantiated during
    // static initialization.
    static const std::vector<TDriver> drivers{TDriver::Sqlite, TDriver::Postgres, TDriver::MariaDb, TDriver::Odbc};
    return drivers;
}

std::vector<TDriver> ServerDrivers()
{
    return DriversExcept({TDriver::Sqlite});
}

// Keeps the order of AllDrivers; an empty exclusion list returns every driver, and repeated
// entries in it change nothing.
std::vector<TDriver> DriversExcept(std::initializer_list<TDriver> left)
{
    std::vector<TDriver> drivers;
    for (const TDriver driver : AllDrivers())
        if (std::find(left.begin(), left.end(), driver) == left.end())
            drivers.push_back(driver);
    return drivers;
}

QString DriverText(TDriver driver)
{
    switch (driver) {
    case TDriver::Sqlite: return QStringLiteral("SQLite");
    case TDriver::Postgres: return QStringLiteral("PostgreSQL");
    case TDriver::MariaDb: return QStringLiteral("MariaDB");
    case TDriver::Odbc: return QStringLiteral("ODBC");
    }
    return QString();
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so the texts in
// DriverText must stay free of spaces and punctuation.
std::string DriverName(const testing::TestParamInfo<TDriver>& info)
{
    return DriverText(info.param).toStdString();
}

void PrintTo(TDriver driver, std::ostream* os)
{
    *os << DriverText(driver).toStdString();
}

std::vector<TDriverPair> SameDriverPairs(const std::vector<TDriver>& drivers)
{
    std::vector<TDriverPair> pairs;
    for (const TDriver driver : drivers)
        pairs.push_back({driver, driver});
    return pairs;
}

// A pair of equal drivers collapses to a single name, so the joiner appears only between different
// ones: "SQLite to ODBC", but just "ODBC".
std::string DriverPairName(const TDriverPair& pair, const char* joiner)
{
    if (pair.One == pair.Two)
        return DriverText(pair.One).toStdString();
    return DriverText(pair.One).toStdString() + joiner + DriverText(pair.Two).toStdString();
}

void PrintTo(const TDriverPair& pair, std::ostream* os)
{
    *os << DriverPairName(pair, " to ");
}

const char* TPerDriver::For(TDriver driver) const
{
    switch (driver) {
    case TDriver::Sqlite: return Sqlite;
    case TDriver::Postgres: return Postgres;
    case TDriver::MariaDb: return MariaDb;
    case TDriver::Odbc: return Odbc;
    }
    return nullptr;
}

QString AddDatabase(TTempConfig& config, TDriver driver, const QString& alias, const QStringList& statements,
                    const QStringList& extraLines)
{
    // ADD_FAILURE marks the test failed without stopping it, so the database is still added below,
    // but without the extra lines.
    if (!extraLines.isEmpty() && (driver == TDriver::Sqlite || driver == TDriver::Odbc))
        ADD_FAILURE() << "Alias lines are not taken for " << DriverText(driver).toStdString();
    switch (driver) {
    case TDriver::Sqlite: return config.AddSqlite(alias, statements);
    case TDriver::Postgres: return config.AddPostgres(alias, statements, extraLines);
    case TDriver::MariaDb: return AddMysql(config, alias, statements, extraLines);
    case TDriver::Odbc: return AddOdbcPostgres(config, alias, statements);
    }
    return QString();
}

// Builds rows with keys 0 to 10^digits - 1 by cross joining the ten-row table d with itself. With
// digits = 2 the key is "1 * d0.n + 10 * d1.n" over "d d0, d d1", giving 0 to 99. Without
// makeDigits, d must already exist unless digits is 0.
QStringList NumberedRows(const QString& table, int digits, const QString& value, bool makeDigits)
{
    QStringList statements;
    if (makeDigits)
        statements << QStringLiteral("CREATE TABLE d (n INTEGER)")
                   << QStringLiteral("INSERT INTO d (n) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)");
    QStringList key, from;
    int weight = 1;
    for (int i = 0; i < digits; ++i, weight *= 10) {
        key << QStringLiteral("%1 * d%2.n").arg(weight).arg(i);
        from << QStringLiteral("d d%1").arg(i);
    }
    statements << QStringLiteral("CREATE TABLE %1 (k INTEGER PRIMARY KEY, v VARCHAR(20))").arg(table);
    // With no digits there is nothing to join and the key expression would be empty, so the single
    // row 0 is inserted directly.
    if (digits == 0)
        statements << QStringLiteral("INSERT INTO %1 (k, v) VALUES (0, '%2')").arg(table, value);
    else
        statements << QStringLiteral("INSERT INTO %1 (k, v) SELECT %2, '%3' FROM %4")
                          .arg(table, key.join(QStringLiteral(" + ")), value, from.join(QStringLiteral(", ")));
    return statements;
}

// For ODBC the prefix is cut by length without being checked, so the name must carry it:
// "odbc_orders" becomes "orders".
QString ServerDatabase(TDriver driver, const QString& database)
{
    // The data source is named after the database it reaches.
    return driver == TDriver::Odbc ? database.mid(QStringLiteral("odbc_").size()) : database;
}

// ODBC statements go straight to the PostgreSQL server, under the database's own name there, not
// through the data source.
void ExecOn(TDriver driver, const QString& database, const QStringList& statements)
{
    switch (driver) {
    case TDriver::Sqlite: ExecSqlite(database, statements); break;
    case TDriver::Postgres: TPgServer::Instance().Exec(database, statements); break;
    case TDriver::MariaDb: TMariaDbServer::Instance().Exec(database, statements); break;
    case TDriver::Odbc: TPgServer::Instance().Exec(ServerDatabase(driver, database), statements); break;
    }
}

TDriverCheck CheckDriver(TDriver driver)
{
    TDriverCheck check;
    // Writes to the result only when the server is unavailable; otherwise the initial values of
    // TDriverCheck stand.
    auto server = [&check](const TServerInfo& info) {
        if (!info.Available) {
            check.Ready = false;
            check.ServerMissing = true;
            check.Message = info.Missing;
        }
    };
    switch (driver) {
    case TDriver::Sqlite: break;
    case TDriver::Postgres: server(TPgServer::Instance()); break;
    case TDriver::MariaDb: server(TMariaDbServer::Instance()); break;
    case TDriver::Odbc:
        server(TPgServer::Instance());
        // Looked at only once the server is known to be available, so a missing server's message
        // is not overwritten. ServerMissing is left alone here, which lets callers tell the two
        // causes apart.
        if (check.Ready && !TOdbcSources::Instance().HasPostgresDriver()) {
            check.Ready = false;
            check.Message = TOdbcSources::MissingPostgresDriver();
        }
        break;
    }
    return check;
}
