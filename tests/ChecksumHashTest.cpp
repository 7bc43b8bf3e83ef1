// The checksum walk's row hashes agree across engines: the same values,
// each in its engine's own column type, hash alike on SQLite (through the
// functions the program registers on its connection), PostgreSQL and
// MariaDB, for every kind of value; and values the comparison tells apart
// hash apart.
#include "access/DataAccess.h"
#include "engine/Dialect.h"
#include "grid/Table.h"
#include "tests/DriverTestSupport.h"

namespace {

// One kind of value: its column type on each engine, and rows as each
// engine writes them, one value a row (NULL among them).
struct TValueKind
{
    const char* Name;
    TPerDriver Type;
    std::vector<TPerDriver> Values;
};

const std::vector<TValueKind>& Kinds()
{
    static const std::vector<TValueKind> kinds{
        {"integers", {"BIGINT", "BIGINT", "BIGINT"},
         {{"0", "0", "0"}, {"-5", "-5", "-5"}, {"9223372036854775807", "9223372036854775807", "9223372036854775807"}}},
        {"exact decimals", {"NUMERIC(12,3)", "NUMERIC(12,3)", "DECIMAL(12,3)"},
         {{"1.500", "1.500", "1.500"}, {"-0.25", "-0.25", "-0.25"}, {"2", "2.000", "2.000"}, {"0", "0", "0"}}},
        {"floats", {"DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE"},
         {{"0.1", "0.1", "0.1"}, {"-2.5", "-2.5", "-2.5"}, {"1e20", "1e20", "1e20"}, {"3", "3", "3"},
          {"1.0000000000000002", "1.0000000000000002", "1.0000000000000002"}, {"1e15", "1e15", "1e15"},
          {"123456789012345.6", "123456789012345.6", "123456789012345.6"}, {"0.0001", "0.0001", "0.0001"},
          {"0.00001", "0.00001", "0.00001"}, {"-1.25e-6", "-1.25e-6", "-1.25e-6"},
          {"-1.5e-300", "-1.5e-300", "-1.5e-300"}, {"1.5e300", "1.5e300", "1.5e300"}}},
        {"texts", {"VARCHAR(20)", "VARCHAR(20)", "VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"},
         {{"'abc'", "'abc'", "'abc'"}, {"''", "''", "''"}, {"'\u00e9 \u00fc'", "'\u00e9 \u00fc'", "'\u00e9 \u00fc'"},
          {"'a:b '", "'a:b '", "'a:b '"}}},
        {"fixed-length texts", {"CHAR(5)", "CHAR(5)", "CHAR(5)"}, {{"'ab'", "'ab'", "'ab'"}, {"'abc  '", "'abc'", "'abc'"}}},
        {"bytes", {"BLOB", "BYTEA", "BLOB"},
         {{"x'00ff'", "'\\x00ff'::bytea", "x'00ff'"}, {"x''", "''::bytea", "x''"}}},
        {"Booleans", {"BOOLEAN", "BOOLEAN", "BOOLEAN"}, {{"1", "true", "1"}, {"0", "false", "0"}}},
        {"dates", {"DATE", "DATE", "DATE"}, {{"'2024-01-31'", "'2024-01-31'", "'2024-01-31'"}, {"'1999-12-31'", "'1999-12-31'", "'1999-12-31'"}}},
        {"times", {"TIME", "TIME", "TIME(6)"},
         {{"'10:00:00'", "'10:00:00'", "'10:00:00'"}, {"'23:59:59.500'", "'23:59:59.5'", "'23:59:59.5'"}}},
        {"date-times", {"DATETIME", "TIMESTAMP", "DATETIME(6)"},
         {{"'2024-01-31 10:00:00'", "'2024-01-31 10:00:00'", "'2024-01-31 10:00:00'"},
          {"'2024-01-31 10:00:00.250'", "'2024-01-31 10:00:00.25'", "'2024-01-31 10:00:00.25'"}}},
        // An offset applied: the moment at UTC.
        {"date-times with offsets", {"DATETIME", "TIMESTAMPTZ", "DATETIME(6)"},
         {{"'2024-01-31 12:00:00+02:00'", "'2024-01-31 12:00:00+02'", "'2024-01-31 10:00:00'"},
          {"'2024-01-31T00:30:00-01:00'", "'2024-01-31 00:30:00-01'", "'2024-01-31 01:30:00'"}}},
    };
    return kinds;
}

class ChecksumHashes : public testing::TestWithParam<TDriverPair>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam().One);
        REQUIRE_DRIVER(GetParam().Two);
    }

    // The hash sum of the rows of table t (its field v), or of those where
    // the condition holds, as the walk reads it.
    static QString HashSum(const QString& alias, TFieldType type, const QString& where = QString())
    {
        const TDialect& dialect = Session.Dialect(alias);
        TQuery query;
        query.SetDatabaseName(alias);
        query.SetSQLText(QStringLiteral("Select %1 from t%2")
                             .arg(dialect.RowHashSum({dialect.CanonicalText(dialect.Quote(QStringLiteral("v")), type)}),
                                  where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
        query.Open();
        const QString sum = query.Fields(0)->AsString();
        query.Close();
        return sum;
    }
    // A sum modulo 2^64, as the walk compares them.
    static quint64 Modulo(const QString& sum)
    {
        quint64 value = 0;
        for (const QChar c : sum)
            if (c.isDigit())
                value = value * 10 + quint64(c.digitValue());
        return sum.startsWith(QLatin1Char('-')) ? quint64(0) - value : value;
    }
    // A table of the kind's values on the engine, under a new alias.
    QString Table(TDriver engine, const TValueKind& kind, bool withNull, TFieldType& type)
    {
        const QString alias = QStringLiteral("Db%1").arg(++FNumber);
        QStringList statements{QStringLiteral("CREATE TABLE t (id INTEGER, v %1)").arg(QString::fromUtf8(kind.Type.For(engine)))};
        int id = 0;
        for (const TPerDriver& value : kind.Values)
            statements << QStringLiteral("INSERT INTO t VALUES (%1, %2)").arg(++id).arg(QString::fromUtf8(value.For(engine)));
        if (withNull)
            statements << QStringLiteral("INSERT INTO t VALUES (%1, NULL)").arg(++id);
        AddDatabase(FConfig, engine, alias, statements);
        TTable table;
        table.SetDatabaseName(alias);
        table.SetTableName(QStringLiteral("t"));
        QStringList fields;
        table.GetFieldNames(fields);
        type = table.FieldDefs().value(1).DataType;
        return alias;
    }

    TTempConfig FConfig;
    int FNumber = 0;
};

// Each kind's values, NULL among them, hash alike on both engines, and
// each value alone too.
TEST_P(ChecksumHashes, EqualValuesHashEqualAcrossEngines)
{
    for (const TValueKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        TFieldType type1 = ftUnknown, type2 = ftUnknown;
        const QString one = Table(GetParam().One, kind, true, type1);
        const QString two = Table(GetParam().Two, kind, true, type2);
        EXPECT_EQ(type1, type2);
        EXPECT_EQ(Modulo(HashSum(one, type1)), Modulo(HashSum(two, type2)));
        for (int id = 1; id <= int(kind.Values.size()) + 1; ++id) {
            SCOPED_TRACE(id);
            const QString where = QStringLiteral("id = %1").arg(id);
            const QString sum = HashSum(one, type1, where);
            EXPECT_EQ(Modulo(sum), Modulo(HashSum(two, type2, where)));
            // No value hashes as another of its kind.
            for (int other = id + 1; other <= int(kind.Values.size()) + 1; ++other)
                EXPECT_NE(Modulo(sum), Modulo(HashSum(one, type1, QStringLiteral("id = %1").arg(other))));
        }
    }
}

// SQLite with each server, and the two servers.
INSTANTIATE_TEST_SUITE_P(Engines, ChecksumHashes,
                         testing::Values(TDriverPair{TDriver::Sqlite, TDriver::Postgres},
                                         TDriverPair{TDriver::Sqlite, TDriver::MariaDb},
                                         TDriverPair{TDriver::Postgres, TDriver::MariaDb}),
                         [](const testing::TestParamInfo<TDriverPair>& info) { return DriverPairName(info.param, "And"); });

} // namespace
