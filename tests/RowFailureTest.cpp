#include "compare/rows/RowDif.h"
#include "base/Exception.h"
#include "tests/DriverTestSupport.h"
#include "tests/HeadlessHost.h"

#include <cstdio>

namespace {

QStringList TableOf(const QString& columns, const QStringList& rows)
{
    QStringList statements{QStringLiteral("CREATE TABLE t (%1)").arg(columns)};
    for (const QString& row : rows)
        statements << QStringLiteral("INSERT INTO t VALUES (%1)").arg(row);
    return statements;
}

struct Case { const char* Name; TDriver One; const char* Columns1; QStringList Rows1; TDriver Two; const char* Columns2; QStringList Rows2; };

TEST(Probe, Print)
{
    const Case cases[] = {
        {"sqlite text to pg int", TDriver::Sqlite, "k TEXT, v INTEGER", {"'1', 1", "'1x', 2"}, TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}},
        {"sqlite int col text to pg int", TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, 1", "'1x', 2"}, TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}},
        {"sqlite int col text to sqlite int", TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, 1", "'1x', 2"}, TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, 1"}},
        {"mariadb text to pg int", TDriver::MariaDb, "k VARCHAR(10), v INTEGER", {"'1', 1", "'1x', 2"}, TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}},
        {"pg text to pg int", TDriver::Postgres, "k TEXT, v INTEGER", {"'1', 1", "'1x', 2"}, TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}},
        {"pg text to mariadb int", TDriver::Postgres, "k TEXT, v INTEGER", {"'1', 1", "'1x', 2"}, TDriver::MariaDb, "k INTEGER, v INTEGER", {"1, 1"}},
        {"sqlite text to pg date", TDriver::Sqlite, "k TEXT, v INTEGER", {"'2020-01-01', 1", "'garbage', 2"}, TDriver::Postgres, "k DATE, v INTEGER", {"'2020-01-01', 1"}},
        {"sqlite date to pg date", TDriver::Sqlite, "k DATE, v INTEGER", {"'2020-01-01', 1", "'garbage', 2"}, TDriver::Postgres, "k DATE, v INTEGER", {"'2020-01-01', 1"}},
        {"sqlite big to pg int", TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, 1", "99999999999, 2"}, TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}},
        {"pg uuid text", TDriver::Sqlite, "k TEXT, v INTEGER", {"'x', 1"}, TDriver::Postgres, "k UUID, v INTEGER", {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 1"}},
        {"sqlite text v to pg", TDriver::Sqlite, "k INTEGER, v TEXT", {"1, 'abc'"}, TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}},
        {"sqlite numeric v", TDriver::Sqlite, "k INTEGER, v NUMERIC(10,2)", {"1, 'abc'", "2, X'00FF'"}, TDriver::Sqlite, "k INTEGER, v NUMERIC(10,2)", {"1, 1", "2, 3"}},
        {"sqlite blob in int", TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, X'00FF'", "2, 1e400"}, TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, 1", "2, 1"}},
        {"sqlite blob key int", TDriver::Sqlite, "k INTEGER, v INTEGER", {"X'00FF', 1"}, TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, 1"}},
        {"sqlite blob key int pg", TDriver::Sqlite, "k INTEGER, v INTEGER", {"X'00FF', 1"}, TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}},
        {"sqlite float key to pg int", TDriver::Sqlite, "k REAL, v INTEGER", {"1.5, 1"}, TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}},
        {"sqlite text key to mariadb int", TDriver::Sqlite, "k TEXT, v INTEGER", {"'1x', 1"}, TDriver::MariaDb, "k INTEGER, v INTEGER", {"1, 1"}},
        {"sqlite bool", TDriver::Sqlite, "k BOOLEAN, v INTEGER", {"'abc', 1"}, TDriver::Postgres, "k BOOLEAN, v INTEGER", {"true, 1"}},
        {"sqlite money", TDriver::Sqlite, "k INTEGER, v MONEY", {"1, 'abc'"}, TDriver::Postgres, "k INTEGER, v MONEY", {"1, 1"}},
    };
    THeadlessHost host;
    SetComparisonHost(&host);
    int n = 0;
    for (const Case& c : cases) {
        TTempConfig config;
        const QString one = QStringLiteral("One%1").arg(++n), two = QStringLiteral("Two%1").arg(n);
        AddDatabase(config, c.One, one, TableOf(QString::fromLatin1(c.Columns1), c.Rows1));
        AddDatabase(config, c.Two, two, TableOf(QString::fromLatin1(c.Columns2), c.Rows2));
        host.Shown.clear();
        host.KeyPairs = QStringList{QStringLiteral("k<->k")};
        try {
            CompareRows(one, QStringLiteral("t"), two, QStringLiteral("t"), true, true, false);
            std::printf("[%s] OK: %s\n", c.Name, qPrintable(host.Shown.value(0).join(QStringLiteral(" | "))));
        } catch (const Exception& e) {
            std::printf("[%s] FAIL kind %d db '%s': %s\n", c.Name, int(e.Kind()), qPrintable(e.DatabaseName()), qPrintable(e.Message()));
        }
    }
    SetComparisonHost(nullptr);
}

} // namespace
