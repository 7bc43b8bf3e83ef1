// The ways the row comparison walks its tables give the same lines: each
// fixture is compared by the merge, the batched lookups, the lookup per row
// and the checksum walk (its ranges as it cuts them, and cut down to single
// rows), on SQLite, PostgreSQL, MariaDB and across SQLite and PostgreSQL, and
// every way must show what the lookup per row shows, in key order, and
// write the same "Generate SQL" scripts, statement for statement.
#include "compare/rows/RowDif.h"
#include "compare/rows/ChooseWalk.h"
#include "compare/rows/RowWalk.h"
#include "access/DataAccess.h"
#include "tests/DriverTestSupport.h"
#include "tests/HeadlessHost.h"

namespace {

const TRowStrategy Strategies[] = {TRowStrategy::PerRow, TRowStrategy::Batch, TRowStrategy::Merge};

// Keys of a type whose order the client knows, one case a type: every walk
// gives the lines the per-row walk gives, with Missing rows on one side only,
// and a run left to itself merges.
struct TTypedKeyCase
{
    const char* Type;
    QStringList Keys1;
    QStringList Keys2;
    int Missing;
    // Statements that make the type, run first on both sides.
    QStringList Before = {};
    // Whether the checksum walk can cut the key into ranges.
    bool Checksummed = true;
};

class RowStrategies : public testing::TestWithParam<TDriverPair>
{
protected:
    void ExpectTypedKeysMerge(const std::vector<TTypedKeyCase>& cases)
    {
        for (const TTypedKeyCase& c : cases) {
            SCOPED_TRACE(c.Type);
            const QString columns = QStringLiteral("k %1, v INTEGER").arg(QLatin1String(c.Type));
            QStringList rows1, rows2;
            for (qsizetype i = 0; i < c.Keys1.size(); ++i)
                rows1 << QStringLiteral("%1, %2").arg(c.Keys1[i]).arg(i % 2);
            for (qsizetype i = 0; i < c.Keys2.size(); ++i)
                rows2 << QStringLiteral("%1, %2").arg(c.Keys2[i]).arg(i % 3 == 0 ? 1 : 0);
            ++FNumber;
            Add(GetParam().One, One(), c.Before + Table(GetParam().One, QStringLiteral("t"), columns, rows1));
            Add(GetParam().Two, Two(), c.Before + Table(GetParam().Two, QStringLiteral("t"), columns, rows2));
            const QStringList lines = Same({QStringLiteral("k<->k")});
            // The checksum walk cuts such keys by the server's own order.
            EXPECT_EQ(FChecksummed, c.Checksummed) << FHost.Notices.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(lines.filter(QStringLiteral(" is not in System ")).size(), c.Missing) << lines.join(QLatin1Char('\n')).toStdString();
            SetRowStrategyForTesting(TRowStrategy::Automatic);
            FHost.Shown.clear();
            CompareRows(One(), QStringLiteral("t"), Two(), QStringLiteral("t"), true, true, false);
            EXPECT_EQ(LastRowStrategy(), TRowStrategy::Merge);
            EXPECT_EQ(FHost.Shown.value(0), lines);
        }
    }

    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam().One);
        REQUIRE_DRIVER(GetParam().Two);
        FHost.ProgressLog = [this](const QString& line) {
            if (!line.startsWith(QStringLiteral("status ")))
                FProgress << line;
        };
        SetComparisonHost(&FHost);
    }
    void TearDown() override
    {
        SetRowStrategyForTesting(TRowStrategy::Automatic);
        SetComparisonHost(nullptr);
    }

    // A text type whose values compare by their bytes on the engine.
    static QString Text(TDriver engine, int length = 20)
    {
        return engine == TDriver::MariaDb ? QStringLiteral("VARCHAR(%1) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin").arg(length)
                                          : QStringLiteral("VARCHAR(%1)").arg(length);
    }
    // The statement list of a table: its fields, in the engine's quoting
    // ("{q}" marks a quote), then each row inserted on its own.
    static QStringList Table(TDriver engine, const QString& table, const QString& columns, const QStringList& rows)
    {
        const QString quote = engine == TDriver::MariaDb ? QStringLiteral("`") : QStringLiteral("\"");
        QString fields = columns;
        fields.replace(QStringLiteral("{text}"), Text(engine));
        fields.replace(QStringLiteral("{q}"), quote);
        QString name = table;
        name.replace(QStringLiteral("{q}"), quote);
        QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)").arg(name, fields)};
        for (const QString& row : rows)
            statements << QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, row);
        return statements;
    }
    void Add(TDriver engine, const QString& alias, const QStringList& statements)
    {
        AddDatabase(FConfig, engine, alias, statements);
    }
    // System 1's table and System 2's, each on its engine, under new aliases.
    void Databases(const QString& table, const QString& columns1, const QStringList& rows1, const QString& columns2,
                   const QStringList& rows2)
    {
        ++FNumber;
        Add(GetParam().One, One(), Table(GetParam().One, table, columns1, rows1));
        Add(GetParam().Two, Two(), Table(GetParam().Two, table, columns2, rows2));
    }
    QString One() const { return QStringLiteral("One%1").arg(FNumber); }
    QString Two() const { return QStringLiteral("Two%1").arg(FNumber); }

    QStringList Run(TRowStrategy strategy, const QStringList& pairs, const QString& table, bool check2 = true,
                    bool check1 = true, bool generateSQL = false)
    {
        SetRowStrategyForTesting(strategy);
        FHost.Shown.clear();
        FHost.Notices.clear();
        FProgress.clear();
        FHost.KeyPairs = pairs;
        CompareRows(One(), table, Two(), table, check2, check1, generateSQL);
        // The checksum walk gives way to the merge where the tables do not
        // allow it (fields of two types, rows sharing a key across engines).
        if (strategy == TRowStrategy::Checksum && LastRowStrategy() == TRowStrategy::Merge)
            EXPECT_FALSE(FHost.Notices.isEmpty());
        else
            EXPECT_EQ(LastRowStrategy(), strategy);
        FChecksummed = LastRowStrategy() == TRowStrategy::Checksum;
        EXPECT_EQ(FHost.OpenProgressWindows, 0);
        return FHost.Shown.value(0);
    }

    // The lines of every strategy, which must all be those of the lookup
    // per row, and those lines. With "Generate SQL" every strategy shows
    // the same lines followed by the same scripts.
    QStringList Same(const QStringList& pairs, const QString& table = QStringLiteral("t"), bool check2 = true,
                     bool check1 = true)
    {
        const QStringList reference = Run(TRowStrategy::PerRow, pairs, table, check2, check1);
        const QStringList referenceProgress = Progress();
        const QStringList referenceSQL = Run(TRowStrategy::PerRow, pairs, table, check2, check1, true);
        if (reference != QStringList{QStringLiteral("No Differences Found")}) {
            EXPECT_EQ(referenceSQL.mid(0, reference.size()), reference);
        }
        for (const TRowStrategy strategy : {TRowStrategy::Batch, TRowStrategy::Merge}) {
            SCOPED_TRACE(RowStrategyName(strategy).toStdString());
            EXPECT_EQ(Run(strategy, pairs, table, check2, check1), reference);
            // Both bars show every walked row, whatever the way.
            EXPECT_EQ(Progress(), referenceProgress);
            EXPECT_EQ(Run(strategy, pairs, table, check2, check1, true), referenceSQL);
        }
        // The checksum walk, its ranges as large as it makes them and split
        // down to single rows, two or three at a time.
        for (const int leaf : {0, 1}) {
            SCOPED_TRACE(leaf ? "checksum by single rows" : "checksum");
            SetChecksumSizesForTesting(leaf, leaf ? 3 : 0);
            EXPECT_EQ(Run(TRowStrategy::Checksum, pairs, table, check2, check1), reference);
            EXPECT_EQ(Progress(), referenceProgress);
            EXPECT_EQ(Run(TRowStrategy::Checksum, pairs, table, check2, check1, true), referenceSQL);
            SetChecksumSizesForTesting(0, 0);
        }
        return reference;
    }
    // The progress calls in a comparable form: positions of each bar in
    // order, whatever the two bars' interleaving.
    QStringList Progress() const
    {
        QStringList bar1, bar2, other;
        for (const QString& line : FProgress)
            (line.startsWith(QStringLiteral("position 1")) ? bar1
             : line.startsWith(QStringLiteral("position 2")) ? bar2 : other) << line;
        return other + bar1 + bar2;
    }

    THeadlessHost FHost;
    // Whether the last run checksummed its tables.
    bool FChecksummed = false;
    // The progress calls but the checksum walk's status lines, which only
    // it makes.
    QStringList FProgress;
    TTempConfig FConfig;
    int FNumber = 0;
};

const QString Columns = QStringLiteral("id INTEGER, name {text}, amount DOUBLE PRECISION, note {text}");

QStringList Sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

// Rows on one side only, differing fields, null keys and keys present
// twice: every way shows the same lines. Each pass runs in key order, a null
// key where its database sorts nulls.
TEST_P(RowStrategies, MissingDifferentNullAndDuplicateKeys)
{
    Databases(QStringLiteral("t"), Columns,
              {"5, 'e', 5, 'same'", "1, 'a', 1, 'same'", "NULL, 'n1', 0, 'same'", "3, 'c', 3, 'one'",
               "7, 'g', 7, 'dup'", "7, 'g', 7, 'dup'", "9, 'i', NULL, 'same'", "8, 'h', 8, 'first'",
               "8, 'h', 8, 'second'"},
              Columns,
              {"3, 'c', 3.5, 'two'", "2, 'b', 2, 'same'", "7, 'g', 7, 'dup'", "NULL, 'n2', 0, 'same'",
               "5, 'e', 5, 'same'", "9, 'i', 9, 'same'", "10, 'j', 10, 'x'"});
    const QStringList lines = Same({QStringLiteral("id<->id")});
    // One engine on both sides checksums these tables; across engines rows
    // sharing a key may sort otherwise, so they are merged.
    EXPECT_EQ(FChecksummed, GetParam().One == GetParam().Two);
    EXPECT_EQ(Sorted(lines), Sorted({
        QStringLiteral("Row : id =   is not in System 2"),
        QStringLiteral("Row : id = 1  is not in System 2"),
        QStringLiteral("Field : amount is different in id = 3 "),
        QStringLiteral("Field : note is different in id = 3 "),
        QStringLiteral("Field : amount is different in id = 9 "),
        QStringLiteral("Row : id = 8  is not in System 2"),
        QStringLiteral("Row : id = 8  is not in System 2"),
        QStringLiteral("Row : id =   is not in System 1"),
        QStringLiteral("Row : id = 2  is not in System 1"),
        QStringLiteral("Field : amount is different in id = 3 "),
        QStringLiteral("Field : note is different in id = 3 "),
        QStringLiteral("Field : amount is different in id = 9 "),
        QStringLiteral("Row : id = 10  is not in System 1"),
    }));
    // Key order within each pass.
    EXPECT_LT(lines.indexOf(QStringLiteral("Row : id = 1  is not in System 2")),
              lines.indexOf(QStringLiteral("Field : amount is different in id = 3 ")));
    EXPECT_LT(lines.indexOf(QStringLiteral("Row : id = 2  is not in System 1")),
              lines.lastIndexOf(QStringLiteral("Field : amount is different in id = 3 ")));
    // Each row of a missing key is inserted as it is, and a null key is
    // deleted by IS NULL, whichever way walked.
    const QStringList script = Run(TRowStrategy::Merge, {QStringLiteral("id<->id")}, QStringLiteral("t"), true, true, true);
    EXPECT_EQ(script.filter(QStringLiteral("'first'")).size(), 1);
    EXPECT_EQ(script.filter(QStringLiteral("'second'")).size(), 1);
    EXPECT_EQ(script.filter(QStringLiteral("IS NULL;")).size(), 2);
}

// A key of two fields, a text one among them, whose values differ only in
// letter case or trailing blanks: bytes decide, so they are other keys.
TEST_P(RowStrategies, CompositeTextKeysCompareTheirBytes)
{
    const QString columns = QStringLiteral("a INTEGER, b {text}, v INTEGER");
    Databases(QStringLiteral("t"), columns,
              {"1, 'b', 1", "1, 'a', 1", "2, 'a', 2", "1, 'A', 3", "1, 'a ', 4", "3, 'x', 5"},
              columns,
              {"1, 'a', 1", "1, 'B', 1", "2, 'a', 20", "1, 'A', 3", "3, 'x ', 5", "3, 'x', 6"});
    const QStringList lines = Same({QStringLiteral("a<->a"), QStringLiteral("b<->b")});
    EXPECT_EQ(Sorted(lines), Sorted({
        QStringLiteral("Row : a = 1 b = a   is not in System 2"),
        QStringLiteral("Row : a = 1 b = b  is not in System 2"),
        QStringLiteral("Field : v is different in a = 2 b = a "),
        QStringLiteral("Field : v is different in a = 3 b = x "),
        QStringLiteral("Row : a = 1 b = B  is not in System 1"),
        QStringLiteral("Field : v is different in a = 2 b = a "),
        QStringLiteral("Field : v is different in a = 3 b = x "),
        QStringLiteral("Row : a = 3 b = x   is not in System 1"),
    }));
}

// Keys whose text looks like the markers the walks' statements are built
// with ("%1", "%%"): every walk, the checksum walk's ranges cut at them
// included, finds what a lookup per row finds.
TEST_P(RowStrategies, KeysThatLookLikeMarkers)
{
    const QString columns = QStringLiteral("k {text}, v INTEGER");
    QStringList rows1, rows2;
    const char* keys[] = {"%1", "a%1", "a%%b", "a0", "a1", "a2", "a3", "a%2", "b%", "%5 x", "c", "c%1"};
    for (const char* key : keys) {
        rows1 << QStringLiteral("'%1', 1").arg(QLatin1String(key));
        rows2 << QStringLiteral("'%1', 2").arg(QLatin1String(key));
    }
    rows1 << QStringLiteral("'a%b', 3");
    rows2 << QStringLiteral("'%2', 4");
    Databases(QStringLiteral("t"), columns, rows1, columns, rows2);
    const QStringList lines = Same({QStringLiteral("k<->k")});
    EXPECT_EQ(lines.filter(QStringLiteral("Field : v is different in k = ")).size(), 2 * int(std::size(keys)));
    EXPECT_TRUE(lines.contains(QStringLiteral("Row : k = a%b  is not in System 2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Row : k = %2  is not in System 1")));
}

// Text keys under a collation blind to letter case (SQLite's NOCASE,
// MariaDB's default): only the database can say which keys are equal, so a
// run looks them up in blocks, or merges by the sort key MariaDB gives for
// its collation, and finds what a lookup per row finds.
TEST_P(RowStrategies, KeysOnlyTheDatabaseCompares)
{
    if (GetParam().One != GetParam().Two || GetParam().One == TDriver::Postgres)
        GTEST_SKIP() << "no collation blind to letter case by default";
    const QString key = GetParam().One == TDriver::Sqlite ? QStringLiteral("k VARCHAR(10) COLLATE NOCASE")
                                                          : QStringLiteral("k VARCHAR(10)");
    // A Boolean holding 1 and 2 is true on both sides; a float shows its
    // value in full.
    const QString columns = key + QStringLiteral(", v INTEGER, flag BOOLEAN, r FLOAT");
    Databases(QStringLiteral("t"), columns, {"'a', 1, 1, 0.5", "'B', 2, 1, 0.5", "'c', 3, 1, 0.5", "'d', 4, 1, 1.0000001"},
              columns, {"'A', 1, 2, 0.5", "'b', 20, 1, 0.5", "'e', 5, 1, 0.5", "'D', 4, 2, 1"});
    const QStringList pairs{QStringLiteral("k<->k")};
    const QStringList reference = Run(TRowStrategy::PerRow, pairs, QStringLiteral("t"));
    // The key fields are compared too: 'a' finds 'A', whose k differs.
    EXPECT_EQ(Sorted(reference), Sorted({
        QStringLiteral("Field : k is different in k = a "),
        QStringLiteral("Field : k is different in k = B "),
        QStringLiteral("Field : v is different in k = B "),
        QStringLiteral("Row : k = c  is not in System 2"),
        QStringLiteral("Field : k is different in k = d "),
        QStringLiteral("Field : r is different in k = d "),
        QStringLiteral("Field : k is different in k = A "),
        QStringLiteral("Field : k is different in k = b "),
        QStringLiteral("Field : v is different in k = b "),
        QStringLiteral("Field : k is different in k = D "),
        QStringLiteral("Field : r is different in k = D "),
        QStringLiteral("Row : k = e  is not in System 1"),
    }));
    EXPECT_EQ(Run(TRowStrategy::Batch, pairs, QStringLiteral("t")), reference);
    SetRowStrategyForTesting(TRowStrategy::Automatic);
    FHost.Shown.clear();
    CompareRows(One(), QStringLiteral("t"), Two(), QStringLiteral("t"), true, true, false);
    EXPECT_EQ(LastRowStrategy(), GetParam().One == TDriver::MariaDb ? TRowStrategy::Merge : TRowStrategy::Batch);
    EXPECT_EQ(FHost.Shown.value(0), reference);
}

// Text keys equal under their collation though spelled otherwise (letter
// case, accents the collation ignores, trailing blanks under PAD SPACE):
// every way the run may take pairs them as the lookups do, printing each
// side's own spelling. Left to itself, a MariaDB run merges by the
// collation's sort key; PostgreSQL merges a collation blind to letter case
// in the order its server gives; SQLite looks them up in blocks.
TEST_P(RowStrategies, KeysEqualUnderTheirCollationSpelledOtherwise)
{
    if (GetParam().One != GetParam().Two)
        GTEST_SKIP() << "one engine's collation on both sides";
    const TDriver engine = GetParam().One;
    QString key = QStringLiteral("k VARCHAR(20)");
    QStringList setup;
    if (engine == TDriver::Sqlite)
        key += QStringLiteral(" COLLATE NOCASE");
    if (engine == TDriver::Postgres) {
        setup << QStringLiteral("CREATE COLLATION folded (provider = icu, locale = 'und-u-ks-level1', deterministic = false)");
        key += QStringLiteral(" COLLATE folded");
    }
    const QString columns = key + QStringLiteral(", v INTEGER, w VARCHAR(10)");
    // Rows that sort between the others, a key ending in a character
    // below the blank among them.
    const QString tab = engine == TDriver::Sqlite ? QStringLiteral("'a' || char(9)")
                        : engine == TDriver::Postgres ? QStringLiteral("E'a\\t'") : QStringLiteral("'a\\t'");
    ++FNumber;
    Add(engine, One(), setup + Table(engine, QStringLiteral("t"), columns,
                                     {"'abc', 1, 'x'", "'\u00e9lan', 2, 'x'", "'b ', 3, 'x'", "'Zed', 4, 'x'",
                                      "'only1', 5, 'x'", "'MiXeD', 6, 'x'", "'a', 7, 'x'", tab + ", 8, 'x'",
                                      "'a b', 9, 'x'", "NULL, 10, 'x'"}));
    Add(engine, Two(), setup + Table(engine, QStringLiteral("t"), columns,
                                     {"'ABC', 1, 'x'", "'elan', 2, 'x'", "'b', 3, 'x'", "'zed', 40, 'x'",
                                      "'only2', 5, 'x'", "'mixed', 6, 'y'", "'A', 7, 'x'", tab + ", 8, 'x'",
                                      "'A B', 9, 'x'", "NULL, 10, 'x'"}));
    const QStringList pairs{QStringLiteral("k<->k")};
    const QStringList reference = Run(TRowStrategy::PerRow, pairs, QStringLiteral("t"));
    // The lookups themselves find 'ABC' under 'abc' and miss the other
    // side's only key.
    EXPECT_TRUE(reference.contains(QStringLiteral("Field : k is different in k = abc ")));
    EXPECT_TRUE(reference.contains(QStringLiteral("Field : v is different in k = Zed ")));
    EXPECT_TRUE(reference.contains(QStringLiteral("Field : w is different in k = mixed ")));
    EXPECT_TRUE(reference.contains(QStringLiteral("Row : k = only2  is not in System 1")));
    EXPECT_FALSE(reference.contains(QStringLiteral("Row : k = abc  is not in System 2")));
    const QStringList referenceProgress = Progress();
    EXPECT_EQ(Run(TRowStrategy::Batch, pairs, QStringLiteral("t")), reference);
    // The checksum walk, where the merge pairs the keys (SQLite's NOCASE
    // it leaves to the lookups), cuts them by the server's order and reads
    // spellings of one key as one: the same lines and bars, its ranges as
    // it makes them and cut to single rows.
    for (const int leaf : {0, 1}) {
        if (engine == TDriver::Sqlite)
            break;
        SCOPED_TRACE(leaf ? "checksum by single rows" : "checksum");
        SetChecksumSizesForTesting(leaf, leaf ? 3 : 0);
        EXPECT_EQ(Run(TRowStrategy::Checksum, pairs, QStringLiteral("t")), reference);
        EXPECT_TRUE(FChecksummed);
        EXPECT_EQ(Progress(), referenceProgress);
        SetChecksumSizesForTesting(0, 0);
    }
    SetRowStrategyForTesting(TRowStrategy::Automatic);
    FHost.Shown.clear();
    CompareRows(One(), QStringLiteral("t"), Two(), QStringLiteral("t"), true, true, false);
    EXPECT_EQ(LastRowStrategy(), engine == TDriver::Sqlite ? TRowStrategy::Batch : TRowStrategy::Merge);
    EXPECT_EQ(FHost.Shown.value(0), reference);
    // With one box cleared, only the other pass reports.
    const QStringList pass1 = Run(TRowStrategy::PerRow, pairs, QStringLiteral("t"), true, false);
    SetRowStrategyForTesting(TRowStrategy::Automatic);
    FHost.Shown.clear();
    CompareRows(One(), QStringLiteral("t"), Two(), QStringLiteral("t"), true, false, false);
    EXPECT_EQ(FHost.Shown.value(0), pass1);
}

// Spellings of one key in one table, which the server holds equal: every
// walk pairs them as one key's rows, and the checksum walk, cut down to
// single rows, reads their range whole rather than cutting it for ever at
// one spelling and then the other.
TEST_P(RowStrategies, SpellingsOfOneKeyInOneTable)
{
    if (GetParam().One != GetParam().Two || GetParam().One == TDriver::Sqlite)
        GTEST_SKIP() << "one server's collation blind to letter case on both sides";
    const TDriver engine = GetParam().One;
    QString key = QStringLiteral("k VARCHAR(20)");
    QStringList setup;
    if (engine == TDriver::Postgres) {
        setup << QStringLiteral("CREATE COLLATION folded (provider = icu, locale = 'und-u-ks-level1', deterministic = false)");
        key += QStringLiteral(" COLLATE folded");
    }
    const QString columns = key + QStringLiteral(", v INTEGER");
    // Equal rows around them, so that the walk cuts rather than reads
    // the few ranges that differ.
    QStringList rows1{QStringLiteral("'a', 1"), QStringLiteral("'A', 2")};
    QStringList rows2{QStringLiteral("'a', 9")};
    for (const char letter : QByteArrayLiteral("bcdefghijklmnopq")) {
        rows1 << QStringLiteral("'%1', 3").arg(QLatin1Char(letter));
        rows2 << QStringLiteral("'%1', 3").arg(QLatin1Char(letter));
    }
    ++FNumber;
    Add(engine, One(), setup + Table(engine, QStringLiteral("t"), columns, rows1));
    Add(engine, Two(), setup + Table(engine, QStringLiteral("t"), columns, rows2));
    const QStringList lines = Same({QStringLiteral("k<->k")});
    EXPECT_TRUE(FChecksummed) << FHost.Notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Field : v is different in k = a "))) << lines.join(QLatin1Char('\n')).toStdString();
}

// PostgreSQL keys of types whose order the client knows (dates, times and
// timestamps with their infinities, numeric, uuid, bytea, floats, intervals,
// times with time zone, and domains over them): left to itself a run merges
// them by a sort key in the server's order, and pairs them as the lookups
// do, values the server holds equal though written otherwise among them
// (1.0 and 1.00; one instant at two offsets; NaN, which numeric and the
// floats order after every number, and which is one value however its bits
// read; -0 and 0; '1 mon' and '30 days'), but not a time with time zone at
// two offsets, which the server holds different.
TEST_P(RowStrategies, PostgresKeysWhoseOrderTheClientKnowsMerge)
{
    if (GetParam().One != TDriver::Postgres || GetParam().Two != TDriver::Postgres)
        GTEST_SKIP() << "PostgreSQL's own types";
    ExpectTypedKeysMerge({
        {"DATE",
         {"'-infinity'", "'4713-01-01 BC'", "'1999-12-31'", "'2000-01-01'", "'2020-02-29'", "'5874897-12-31'", "'infinity'"},
         {"'infinity'", "'2020-02-29'", "'2000-01-02'", "'1999-12-31'", "'-infinity'", "'5874897-12-31'", "'0001-01-01'"}, 4},
        {"TIMESTAMPTZ",
         {"'-infinity'", "'1960-05-01 10:00:00.25+02'", "'2020-01-01 10:00:00+02'", "'2020-01-01 10:00:00.000001+00'", "'infinity'"},
         {"'1960-05-01 08:00:00.25+00'", "'2020-01-01 08:00:00+00'", "'2020-01-01 10:00:00+00'", "'infinity'", "'-infinity'"}, 2},
        {"TIMESTAMP", {"'1999-12-31 23:59:59.999999'", "'2000-01-01'", "'infinity'"}, {"'2000-01-01'", "'-infinity'", "'infinity'"}, 2},
        {"TIME", {"'00:00'", "'12:00:00.5'", "'23:59:59'"}, {"'12:00:00.5'", "'23:59:59'", "'24:00'"}, 2},
        {"NUMERIC",
         {"-100", "-1.2", "-1.23", "-0.05", "0", "1.0", "1.05", "12.5", "'NaN'"},
         {"'NaN'", "12.50", "1.050", "1.00", "0.000", "-0.005", "-1.230", "-1.20", "-99"}, 4},
        {"UUID", {"'00000000-0000-0000-0000-000000000001'", "'ffffffff-0000-0000-0000-000000000000'", "'7fffffff-0000-0000-0000-000000000000'"},
         {"'7FFFFFFF-0000-0000-0000-000000000000'", "'80000000-0000-0000-0000-000000000000'", "'00000000-0000-0000-0000-000000000001'"}, 2},
        {"BYTEA", {"'\\x00'", "'\\x0000'", "'\\xff'", "'\\x7f01'"}, {"'\\x7f01'", "'\\x00'", "'\\xff00'", "'\\x'"}, 4},
        {"REAL", {"'-infinity'", "-1.5", "'-0'", "1e-40", "0.1", "1.5", "'infinity'", "'NaN'"},
         {"'NaN'", "'infinity'", "0", "-1.5", "0.1", "1e-40", "2.5", "'-infinity'"}, 2},
        {"DOUBLE PRECISION", {"'-infinity'", "-1e308", "'-0'", "5e-324", "0.1", "'infinity'", "'NaN'"},
         {"-'NaN'::float8", "'infinity'", "0", "-1e308", "0.30000000000000004", "'-infinity'", "4.9e-324"}, 2},
        {"INTERVAL",
         {"'-178000000 years'", "'1 mon'", "'1 mon -1 microsecond'", "'1 day -24 hours'", "'29 days 24:00:00.000001'",
          "'178000000 years'"},
         {"'30 days'", "'0'", "'-178000000 years'", "'29 days 23:59:59.999999'", "'-1 mon 30 days 1 microsecond'"}, 3},
        {"INTERVAL", {"'720 hours'", "'-1 day'"}, {"'1 mon'", "'-24:00'"}, 0},
        {"TIMETZ", {"'00:00+14'", "'12:00+02'", "'10:00+00'", "'23:59:59.999999+00'", "'24:00-15:59'"},
         {"'11:00+01'", "'12:00+02'", "'00:00+14'", "'24:00-15:59'", "'00:00-12'"}, 4},
        {"price", {"'-0'", "1.5", "'NaN'", "-99"}, {"0", "'NaN'", "2", "-99"}, 2,
         {"CREATE DOMAIN amount AS DOUBLE PRECISION CHECK (VALUE > -100)", "CREATE DOMAIN price AS amount"}},
        {"stamp", {"'2020-01-01 10:00+02'", "'infinity'"}, {"'2020-01-01 08:00+00'", "'-infinity'"}, 2,
         {"CREATE DOMAIN stamp AS TIMESTAMPTZ"}},
        {"code", {"'a'", "'b'", "'B'"}, {"'b'", "'c'", "'a'"}, 2, {"CREATE DOMAIN code AS VARCHAR(10)"}},
    });
}

// MariaDB's dates and date-times merge by their text, whose order is the
// server's; timestamps by their stored value (the zero timestamp first),
// times by their signed seconds (a negative half second below zero, minus
// zero equal to zero), floats and doubles by their exact values (a FLOAT
// whose text rounds, a double that needs 17 digits, -0 equal to 0): every
// walk gives the same lines, and a run left to itself merges.
TEST_P(RowStrategies, MariaDbKeysWhoseOrderTheClientKnowsMerge)
{
    if (GetParam().One != TDriver::MariaDb || GetParam().Two != TDriver::MariaDb)
        GTEST_SKIP() << "MariaDB's own types";
    ExpectTypedKeysMerge({
        {"DATE", {"'0000-00-00'", "'0999-12-31'", "'1000-01-01'", "'2020-02-29'", "'9999-12-31'"},
         {"'9999-12-31'", "'2020-02-29'", "'1000-01-02'", "'0000-00-00'", "'0999-12-31'"}, 2},
        {"DATETIME(3)", {"'2020-01-01 10:00:00.000'", "'2020-01-01 10:00:00.001'", "'2020-01-01 09:59:59.999'"},
         {"'2020-01-01 10:00:00.001'", "'2020-01-01 10:00:00'", "'2020-01-01 23:00:00'"}, 2},
        {"TIMESTAMP(3) NULL",
         {"'0000-00-00 00:00:00'", "'1970-01-01 00:00:01'", "'2020-01-01 10:00:00.001'", "'2020-01-01 09:59:59.999'",
          "'2038-01-19 03:14:07.999'", "NULL"},
         {"'2038-01-19 03:14:07.999'", "'2020-01-01 10:00:00.001'", "'0000-00-00 00:00:00'", "'2020-01-01 10:00:00'",
          "'1970-01-01 00:00:02'"}, 5, {}, false},
        {"TIME(6)",
         {"'-838:59:59.999999'", "'-00:00:00.5'", "'-00:00:00.000001'", "'00:00:00'", "'00:00:00.5'",
          "'838:59:59.999999'", "'-01:00:00'"},
         {"'838:59:59.999999'", "'00:00:00.5'", "'-00:00:00'", "'-00:00:00.5'", "'-838:59:59'", "'-00:59:59.999999'",
          "'24:00:00'"}, 6},
        {"TIME", {"'-00:00:01'", "'00:00:00'", "'838:59:59'", "'-838:59:59'"}, {"'-838:59:59'", "'00:00:01'", "'00:00:00'"}, 3},
        {"FLOAT",
         {"0.1", "-0e0", "16777217", "1.0000001", "123456.7", "3.4028234e38", "1.4e-45", "-1e-45"},
         {"0.1", "0", "16777216", "1", "123456.71", "3.4028234e38", "-1.4e-45", "3e-45"}, 6},
        {"DOUBLE",
         {"0.1e0 + 0.2e0", "0.3", "-0e0", "5e-324", "1.7976931348623157e308", "9007199254740993", "0.1"},
         {"0.30000000000000004", "0.1e0", "0e0", "4.9e-324", "-1.7976931348623157e308", "9007199254740992",
          "0.30000000000000001"}, 2},
        {"DECIMAL(30,4)",
         {"1.5", "-0.0001", "0", "12345678901234567890.1234", "-99999999999999999999.9999", "2"},
         {"1.50", "0.0001", "-0", "12345678901234567890.1235", "-99999999999999999999.9999", "10"}, 6},
        {"BIGINT UNSIGNED", {"0", "18446744073709551615", "9223372036854775808", "9223372036854775807", "5"},
         {"18446744073709551615", "9223372036854775807", "9223372036854775809", "1", "0"}, 4},
        {"VARBINARY(8)", {"X'00'", "X''", "X'FF'", "X'0A'", "X'0A00'", "X'61'"},
         {"X''", "X'0A00'", "X'FF00'", "X'0a'", "X'41'", "X'00'"}, 4},
        {"BINARY(3)", {"X'00'", "X'FF'", "X'0A'", "X'6100'"}, {"X'0000'", "X'FF0000'", "X'0B'", "X'610000'"}, 2},
    });
}

// Fixed-length keys pair without the blanks their columns pad them with,
// as SQL compares char, and show without them, by every way of walking.
TEST_P(RowStrategies, FixedLengthKeysPairWithoutTheirPadding)
{
    const QString columns = QStringLiteral("k CHAR(4), v INTEGER, c CHAR(3)");
    Databases(QStringLiteral("t"), columns, {"'ab', 1, 'x'", "'b', 2, 'y'", "'a', 3, 'z'", "'c', 4, 'w'"}, columns,
              {"'ab  ', 1, 'x  '", "'b', 5, 'y'", "'a', 3, 'v'", "'d', 4, 'w'"});
    EXPECT_EQ(Sorted(Same({QStringLiteral("k<->k")})), Sorted({
        QStringLiteral("Field : c is different in k = a "),
        QStringLiteral("Field : v is different in k = b "),
        QStringLiteral("Row : k = c  is not in System 2"),
        QStringLiteral("Field : c is different in k = a "),
        QStringLiteral("Field : v is different in k = b "),
        QStringLiteral("Row : k = d  is not in System 1"),
    }));
}

// Keys whose columns keep less on one side pair as that side keeps them,
// by every walk that can take them and walked either way: a varchar key
// ending in blanks with a char key (engines that count a varchar's blanks
// included: MariaDB's {text} is NO PAD), a single float key with a double
// one and a date-time key with one of fewer digits of a second (both
// looked up, as only the database orders them; SQLite keeps neither, so
// its side is the finer one).
TEST_P(RowStrategies, KeysWhoseColumnsKeepLessOnOneSide)
{
    const QString fixed = GetParam().Two == TDriver::MariaDb
                              ? QStringLiteral("k CHAR(4) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin, v INTEGER")
                              : QStringLiteral("k CHAR(4), v INTEGER");
    Databases(QStringLiteral("t"), QStringLiteral("k {text}, v INTEGER"), {"'ab ', 1", "'b', 2", "'c', 3"}, fixed,
              {"'ab', 1", "'b', 5", "'d', 3"});
    EXPECT_EQ(Sorted(Same({QStringLiteral("k<->k")})), Sorted({
        QStringLiteral("Field : v is different in k = b "),
        QStringLiteral("Row : k = c  is not in System 2"),
        QStringLiteral("Field : v is different in k = b "),
        QStringLiteral("Row : k = d  is not in System 1"),
    }));

    const TDriver one = GetParam().One;
    const TDriver two = GetParam().Two;
    if (one == TDriver::Sqlite && two == TDriver::Sqlite)
        return;
    const auto lookedUp = [&](const QStringList& pairs) {
        const QStringList reference = Run(TRowStrategy::PerRow, pairs, QStringLiteral("t"));
        EXPECT_EQ(Run(TRowStrategy::Batch, pairs, QStringLiteral("t")), reference);
        return reference;
    };
    // System 1 keeps less, unless it is SQLite.
    const bool oneCoarser = one != TDriver::Sqlite;
    const auto single = [](TDriver engine) {
        return engine == TDriver::MariaDb ? QStringLiteral("k FLOAT, v INTEGER") : QStringLiteral("k REAL, v INTEGER");
    };
    const QString doubleKey = QStringLiteral("k DOUBLE PRECISION, v INTEGER");
    Databases(QStringLiteral("t"), oneCoarser ? single(one) : doubleKey, {"0.1, 1", "123456.7, 2", "0.5, 3", "2.5, 1"},
              oneCoarser ? doubleKey : single(two), {"0.1, 1", "123456.7, 2", "0.25, 3", "2.5, 2"});
    EXPECT_EQ(lookedUp({QStringLiteral("k<->k")}), (QStringList{
        QStringLiteral("Row : k = 0.5  is not in System 2"),
        QStringLiteral("Field : v is different in k = 2.5 "),
        QStringLiteral("Row : k = 0.25  is not in System 1"),
        QStringLiteral("Field : v is different in k = 2.5 "),
    }));
    const auto stamp = [](TDriver engine, int digits) {
        return engine == TDriver::Sqlite    ? QStringLiteral("k DATETIME, v INTEGER")
               : engine == TDriver::MariaDb ? QStringLiteral("k DATETIME(%1), v INTEGER").arg(digits)
                                            : QStringLiteral("k TIMESTAMP(%1), v INTEGER").arg(digits);
    };
    const QStringList rows{"'2024-01-01 10:00:00.1236', 1", "'2024-01-01 10:00:00.5', 2", "'2024-01-01 11:00:00', 3"};
    Databases(QStringLiteral("t"), stamp(one, oneCoarser ? 3 : 6), rows, stamp(two, oneCoarser ? 6 : 3),
              {"'2024-01-01 10:00:00.1236', 1", "'2024-01-01 10:00:00.5', 4", "'2024-01-01 11:00:00', 3"});
    const QStringList differs = lookedUp({QStringLiteral("k<->k")});
    ASSERT_EQ(differs.size(), 2) << differs.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(differs[0].startsWith(QStringLiteral("Field : v is different in k = "))) << differs[0].toStdString();
}

// A key several rows share, in a table without a primary key, compares its
// first row in the order of the key and then of the other fields in field
// order, whatever order the rows were written in, by every walk.
TEST_P(RowStrategies, DuplicatedKeysCompareTheirFirstRowsInFieldOrder)
{
    const QString columns = QStringLiteral("id INTEGER, name {text}, v INTEGER");
    Databases(QStringLiteral("t"), columns, {"1, 'b', 1", "1, 'a', 2", "2, 'x', 5", "2, 'x', 4", "3, 'z', 1"}, columns,
              {"1, 'a', 2", "1, 'c', 3", "2, 'x', 4", "3, 'z', 9", "3, 'y', 1"});
    const QString line = QStringLiteral("Field : name is different in id = 3 ");
    EXPECT_EQ(Same({QStringLiteral("id<->id")}), (QStringList{line, line, line}));
}

// Values longer than a reader first makes room for, between short ones:
// each is read in full, and a difference in its last character shows.
TEST_P(RowStrategies, LongValuesAmongShortOnes)
{
    const QString columns = QStringLiteral("id INTEGER, v TEXT");
    const QString long1 = QString(300, QLatin1Char('a'));
    const QString long2 = QString(5000, QLatin1Char('b'));
    const auto row = [](int id, const QString& value) { return QStringLiteral("%1, '%2'").arg(id).arg(value); };
    Databases(QStringLiteral("t"), columns, {row(1, long1), row(2, QStringLiteral("x")), row(3, long2), row(4, long2)},
              columns, {row(1, long1), row(2, QStringLiteral("x")), row(3, long2), row(4, long2.chopped(1) + 'c')});
    EXPECT_EQ(Same({QStringLiteral("id<->id")}), (QStringList{QStringLiteral("Field : v is different in id = 4 "),
                                                             QStringLiteral("Field : v is different in id = 4 ")}));
}

// Names with blanks, quotes, colons and mixed case, and keys named
// differently on the two sides; each box switches its own pass.
TEST_P(RowStrategies, QuotedAndDifferentKeyNamesUnderEachBox)
{
    const QString table = QStringLiteral("{q}Order Lines{q}");
    const QString columns1 = QStringLiteral("{q}Line No{q} INTEGER, {q}x:y{q} {text}, {q}Say hi{q} INTEGER");
    const QString columns2 = QStringLiteral("{q}Say hi{q} INTEGER, {q}Code{q} INTEGER, {q}z{q} {text}");
    Databases(table, columns1, {"1, 'p', 1", "2, 'q', 2", "3, 'r', 3"}, columns2,
              {"1, 1, 'p'", "9, 2, 'q'", "4, 4, 'r'"});
    const QStringList pairs{QStringLiteral("Line No<->Code"), QStringLiteral("x:y<->z")};
    const QString shown = QStringLiteral("Order Lines");
    const QStringList both = Same(pairs, shown);
    EXPECT_EQ(both, (QStringList{
        QStringLiteral("Field : Say hi is different in Line No = 2 x:y = q "),
        QStringLiteral("Row : Line No = 3 x:y = r  is not in System 2"),
        QStringLiteral("Field : Say hi is different in Code = 2 z = q "),
        QStringLiteral("Row : Code = 4 z = r  is not in System 1"),
    }));
    EXPECT_EQ(Same(pairs, shown, true, false), both.mid(0, 2));
    EXPECT_EQ(Same(pairs, shown, false, true), both.mid(2));
    EXPECT_EQ(Same(pairs, shown, false, false), QStringList{QStringLiteral("No Differences Found")});
    EXPECT_EQ(FChecksummed, GetParam().One == GetParam().Two);
}

// Values held in other forms that read as the same value (an integer and
// a float, zero and minus zero, a decimal with trailing zeros, a date-time
// written out further) are the same, whichever way the rows are walked;
// and a value that is no value of its type compares as its text every way.
TEST_P(RowStrategies, ValuesAlikeInOtherFormsAndValuesNoTypeReads)
{
    Databases(QStringLiteral("t"), QStringLiteral("id INTEGER, v INTEGER, f DOUBLE PRECISION, s TIMESTAMP, n NUMERIC(8,3)"),
              {"1, 1, 0, '2024-01-31 10:00:00', 1.5", "2, 2, 2.5, '2024-01-31 10:00:00', 2",
               "3, 3, 3, '2024-02-01 00:00:00', 3.25"},
              QStringLiteral("id INTEGER, v DOUBLE PRECISION, f DOUBLE PRECISION, s TIMESTAMP, n NUMERIC(8,3)"),
              {"1, 1.0, -0.0, '2024-01-31 10:00:00.000', 1.500", "2, 2.5, 2.5, '2024-01-31 10:00:00', 2.0",
               "3, 3, 3.5, '2024-02-01', 3.250"});
    EXPECT_EQ(Same({QStringLiteral("id<->id")}), (QStringList{
        QStringLiteral("Field : v is different in id = 2 "),
        QStringLiteral("Field : f is different in id = 3 "),
        QStringLiteral("Field : v is different in id = 2 "),
        QStringLiteral("Field : f is different in id = 3 "),
    }));

    // A single float against a double of the same written value: each
    // holds the value its type can, so they compare at single precision
    // (SQLite keeps doubles only), whichever way the rows are walked.
    const QString single = GetParam().One == TDriver::MariaDb ? QStringLiteral("FLOAT") : QStringLiteral("FLOAT4");
    Databases(QStringLiteral("t"), QStringLiteral("id INTEGER, r ") + single, {"1, 0.1", "2, 0.5", "3, 1.0000001"},
              QStringLiteral("id INTEGER, r DOUBLE PRECISION"), {"1, 0.1", "2, 0.5", "3, 1"});
    const QStringList pass{QStringLiteral("Field : r is different in id = 3 ")};
    EXPECT_EQ(Same({QStringLiteral("id<->id")}), pass + pass);

    // A date-time against one whose column keeps fewer digits of a second
    // compares at those digits, as that column rounds (PostgreSQL) or cuts
    // (MariaDB) them; SQLite keeps its text as given.
    const auto stamp = [](TDriver engine, int digits) {
        return engine == TDriver::Sqlite    ? QStringLiteral("id INTEGER, s DATETIME")
               : engine == TDriver::MariaDb ? QStringLiteral("id INTEGER, s DATETIME(%1)").arg(digits)
                                            : QStringLiteral("id INTEGER, s TIMESTAMP(%1)").arg(digits);
    };
    Databases(QStringLiteral("t"), stamp(GetParam().One, 6),
              {"1, '2024-01-01 10:00:00.1236'", "2, '2024-01-01 10:00:00.5'"}, stamp(GetParam().Two, 3),
              {"1, '2024-01-01 10:00:00.1236'", "2, '2024-01-01 10:00:00.6'"});
    const QStringList moment{QStringLiteral("Field : s is different in id = 2 ")};
    EXPECT_EQ(Same({QStringLiteral("id<->id")}), moment + moment);

    // Only SQLite keeps text that is no date in a date field: every way
    // compares it as that text.
    if (GetParam().One != TDriver::Sqlite || GetParam().Two != TDriver::Sqlite)
        return;
    const QString columns = QStringLiteral("id INTEGER, d DATE, v INTEGER");
    Databases(QStringLiteral("t"), columns, {"1, '2024-01-31', 1", "2, 'someday', 1", "3, 'someday', 1"}, columns,
              {"1, '2024-01-31', 1", "2, 'someday', 2", "3, 'sometime', 1"});
    const QStringList text{QStringLiteral("Field : v is different in id = 2 "),
                           QStringLiteral("Field : d is different in id = 3 ")};
    EXPECT_EQ(Same({QStringLiteral("id<->id")}), text + text);
}

// Two tables of one database, each larger than two of the batches a
// server's rows come in, so that a server reads both over one connection:
// the merge reads them whole, and a failure part way leaves the connection
// fit for the next run.
TEST_P(RowStrategies, ManyRowsOfTwoTablesInOneDatabase)
{
    if (GetParam().One != GetParam().Two)
        GTEST_SKIP() << "one database";
    if (GetParam().One == TDriver::MariaDb) {
        // Its connection reads one table at a time: told to merge two tables
        // of one database, the run looks their keys up in blocks instead.
        ++FNumber;
        const QString columns = QStringLiteral("id INTEGER, v INTEGER");
        Add(GetParam().One, One(), Table(GetParam().One, QStringLiteral("a"), columns, {"1, 1", "2, 2"})
                                       + Table(GetParam().One, QStringLiteral("b"), columns, {"1, 1", "2, 3"}));
        SetRowStrategyForTesting(TRowStrategy::Merge);
        FHost.KeyPairs = {QStringLiteral("id<->id")};
        CompareRows(One(), QStringLiteral("a"), One(), QStringLiteral("b"), true, true, false);
        EXPECT_EQ(LastRowStrategy(), TRowStrategy::Batch);
        EXPECT_EQ(FHost.Shown.value(0), (QStringList{QStringLiteral("Field : v is different in id = 2 "),
                                                     QStringLiteral("Field : v is different in id = 2 ")}));
        return;
    }
    constexpr int Rows = 12000;
    // Rows i % 1000 == missing are left out; value gives row i's v.
    const auto table = [](const QString& name, const QString& type, int missing, const auto& value) {
        QStringList statements{QStringLiteral("CREATE TABLE %1 (id INTEGER, v %2)").arg(name, type)};
        QStringList rows;
        for (int i = 1; i <= Rows; ++i) {
            if (i % 1000 != missing)
                rows << QStringLiteral("(%1, %2)").arg(i).arg(value(i));
            if (rows.size() == 1000 || i == Rows) {
                statements << QStringLiteral("INSERT INTO %1 VALUES ").arg(name) + rows.join(QStringLiteral(", "));
                rows.clear();
            }
        }
        return statements;
    };
    const auto changed = [](int i) { return i % 1000 == 3 ? i + 1 : i; };
    const QString text = Text(GetParam().One);
    QStringList statements = table(QStringLiteral("a"), QStringLiteral("INTEGER"), 1, [](int i) { return i; });
    statements << table(QStringLiteral("b"), QStringLiteral("INTEGER"), 2, changed);
    statements << table(QStringLiteral("c"), text, 2, [&](int i) {
        return i == 11003 ? QStringLiteral("'x'") : QStringLiteral("'%1'").arg(changed(i));
    });
    ++FNumber;
    Add(GetParam().One, One(), statements);

    QStringList expected1, expected2;
    for (int i = 1; i <= Rows; ++i) {
        if (i % 1000 == 2)
            expected1 << QStringLiteral("Row : id = %1  is not in System 2").arg(i);
        if (i % 1000 == 1)
            expected2 << QStringLiteral("Row : id = %1  is not in System 1").arg(i);
        if (i % 1000 == 3) {
            expected1 << QStringLiteral("Field : v is different in id = %1 ").arg(i);
            expected2 << QStringLiteral("Field : v is different in id = %1 ").arg(i);
        }
    }
    SetRowStrategyForTesting(TRowStrategy::Merge);
    FHost.KeyPairs = {QStringLiteral("id<->id")};
    const auto compare = [&](const QString& other) {
        FHost.Shown.clear();
        CompareRows(One(), QStringLiteral("a"), One(), other, true, true, false);
        EXPECT_EQ(LastRowStrategy(), TRowStrategy::Merge);
        return FHost.Shown.value(0);
    };
    EXPECT_EQ(compare(QStringLiteral("b")), expected1 + expected2);
    const QString error = ErrorOf([&] { compare(QStringLiteral("c")); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Database '%1'").arg(One()))
                && error.endsWith(QStringLiteral(", table 'c', row id = 11003, field 'v': Invalid variant type conversion")))
        << error.toStdString();
    EXPECT_TRUE(FHost.Shown.isEmpty());
    EXPECT_EQ(compare(QStringLiteral("b")), expected1 + expected2);
}

// A table with as many columns as its engine allows (SQLite's 2,000,
// PostgreSQL's 1,600; a MariaDB row runs out of room before its 4,096) is
// compared by every walk that can read it: no walk selects a key twice, and
// a block lookup, which reads a column of its own, gives way to a lookup a
// row where that column would not fit. The scripts are fed as well.
TEST_P(RowStrategies, ATableAtItsEnginesColumnLimit)
{
    const auto limit = [](TDriver engine) { return engine == TDriver::Sqlite ? 2000 : engine == TDriver::Postgres ? 1600 : 0; };
    const int columns = qMin(limit(GetParam().One), limit(GetParam().Two));
    if (columns == 0)
        GTEST_SKIP() << "a row of the engine runs out of room before its column limit";
    QStringList fields{QStringLiteral("id INTEGER")};
    for (int i = 1; i < columns; ++i)
        fields << QStringLiteral("c%1 INTEGER").arg(i);
    const QString create = QStringLiteral("CREATE TABLE t (%1)").arg(fields.join(QStringLiteral(", ")));
    const QString last = QStringLiteral("c%1").arg(columns - 1);
    const auto row = [&](int id, int value) {
        return QStringLiteral("INSERT INTO t (id, c1, c700, %1) VALUES (%2, %2, %3, %2)").arg(last).arg(id).arg(value);
    };
    ++FNumber;
    Add(GetParam().One, One(), {create, row(1, 1), row(2, 2), row(3, 3), row(4, 4)});
    Add(GetParam().Two, Two(), {create, row(1, 1), row(2, 20), row(3, 3)});
    const QStringList expected{QStringLiteral("Field : c700 is different in id = 2 "),
                               QStringLiteral("Row : id = 4  is not in System 2"),
                               QStringLiteral("Field : c700 is different in id = 2 ")};
    // A block lookup's position and the table's columns fit in a result
    // (SQLite's 2,000 columns, PostgreSQL's 1,664) unless the table is
    // SQLite's widest.
    const bool blocksFit = columns + 1 <= 2000;
    for (const TRowStrategy strategy : Strategies) {
        SCOPED_TRACE(RowStrategyName(strategy).toStdString());
        SetRowStrategyForTesting(strategy);
        FHost.Shown.clear();
        FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
        CompareRows(One(), QStringLiteral("t"), Two(), QStringLiteral("t"), true, true, false);
        EXPECT_EQ(LastRowStrategy(), strategy == TRowStrategy::Batch && !blocksFit ? TRowStrategy::PerRow : strategy);
        EXPECT_EQ(FHost.Shown.value(0), expected);
    }
    // "Generate SQL": the walked rows are read whole, each key once, and
    // every walk writes the same scripts.
    QStringList reference;
    for (const TRowStrategy strategy : Strategies) {
        SCOPED_TRACE(RowStrategyName(strategy).toStdString());
        SetRowStrategyForTesting(strategy);
        FHost.Shown.clear();
        CompareRows(One(), QStringLiteral("t"), Two(), QStringLiteral("t"), true, true, true);
        const QStringList shown = FHost.Shown.value(0);
        ASSERT_GT(shown.size(), expected.size());
        EXPECT_EQ(shown.mid(0, expected.size()), expected);
        const QStringList script = shown.mid(expected.size());
        EXPECT_EQ(script.filter(QStringLiteral("INSERT INTO")).size(), 1) << script.join(QLatin1Char('\n')).left(2000).toStdString();
        EXPECT_EQ(script.filter(QStringLiteral("UPDATE")).size(), 2) << script.join(QLatin1Char('\n')).left(2000).toStdString();
        if (reference.isEmpty())
            reference = script;
        EXPECT_EQ(script, reference);
    }
}

// Empty tables and a failure part way: every way ends alike.
TEST_P(RowStrategies, EmptyTablesAndAFailure)
{
    Databases(QStringLiteral("t"), Columns, {}, Columns, {});
    EXPECT_EQ(Same({QStringLiteral("id<->id")}), QStringList{QStringLiteral("No Differences Found")});
    Databases(QStringLiteral("t"), QStringLiteral("id INTEGER, v INTEGER"), {"1, 1", "2, 2"},
              QStringLiteral("id INTEGER, v {text}"), {"1, '1'", "2, 'x'"});
    for (const TRowStrategy strategy : Strategies) {
        SCOPED_TRACE(RowStrategyName(strategy).toStdString());
        const QString error = ErrorOf([&] { Run(strategy, {QStringLiteral("id<->id")}, QStringLiteral("t")); });
        EXPECT_TRUE(error.startsWith(QStringLiteral("Database '%1'").arg(Two()))
                    && error.endsWith(QStringLiteral(", table 't', row id = 2, field 'v': Invalid variant type conversion")))
            << error.toStdString();
        EXPECT_TRUE(FHost.Shown.isEmpty());
    }
}

// Tables of several blocks of keys, on two databases: the batched lookups
// of one block are on their way while the one before is compared, and the
// keys of the next are read meanwhile. Lines, bars and scripts are those of
// the lookup per row, and a failure in a late block names its row and shows
// nothing.
TEST_P(RowStrategies, KeysOfManyBlocksLookedUpAhead)
{
    int Rows = 3200;
    // A row of a late block holds a value that cannot be compared.
    const int failing = 3010;
    // Rows i % 700 == missing are left out; a duplicated key straddles the
    // first blocks' edge; value gives row i's v.
    const auto table = [&Rows](TDriver engine, const QString& type, int missing, const auto& value) {
        QString columns = QStringLiteral("id INTEGER, v %1").arg(type);
        columns.replace(QStringLiteral("{text}"), Text(engine));
        QStringList statements{QStringLiteral("CREATE TABLE t (%1)").arg(columns)};
        QStringList rows{QStringLiteral("(1000, %1)").arg(value(7))};
        for (int i = 1; i <= Rows; ++i) {
            if (i % 700 != missing)
                rows << QStringLiteral("(%1, %2)").arg(i).arg(value(i));
            if (rows.size() == 1000 || i == Rows) {
                statements << QStringLiteral("INSERT INTO t VALUES ") + rows.join(QStringLiteral(", "));
                rows.clear();
            }
        }
        return statements;
    };
    const auto number = [](int i) { return QString::number(i % 700 == 3 ? i + 1 : i); };
    ++FNumber;
    Add(GetParam().One, One(), table(GetParam().One, QStringLiteral("INTEGER"), 1, [](int i) { return QString::number(i); }));
    Add(GetParam().Two, Two(), table(GetParam().Two, QStringLiteral("INTEGER"), 2, number));
    const QStringList lines = Same({QStringLiteral("id<->id")});
    EXPECT_EQ(lines.filter(QStringLiteral(" is not in System ")).size(), 2 * (Rows / 700 + 1));
    EXPECT_EQ(lines.filter(QStringLiteral("Field : v is different")).size(), 2 * (Rows / 700 + 1));

    ++FNumber;
    Add(GetParam().One, One(), table(GetParam().One, QStringLiteral("INTEGER"), 1, [](int i) { return QString::number(i); }));
    Add(GetParam().Two, Two(), table(GetParam().Two, QStringLiteral("{text}"), 2, [&](int i) {
        return i == failing ? QStringLiteral("'x'") : QStringLiteral("'%1'").arg(number(i));
    }));
    for (const TRowStrategy strategy : {TRowStrategy::PerRow, TRowStrategy::Batch}) {
        SCOPED_TRACE(RowStrategyName(strategy).toStdString());
        for (const bool generateSQL : {false, true}) {
            const QString error = ErrorOf([&] {
                Run(strategy, {QStringLiteral("id<->id")}, QStringLiteral("t"), true, true, generateSQL);
            });
            EXPECT_TRUE(error.startsWith(QStringLiteral("Database '%1'").arg(Two()))
                        && error.endsWith(QStringLiteral(", table 't', row id = %1, field 'v': Invalid variant type conversion")
                                              .arg(failing)))
                << error.toStdString();
            EXPECT_TRUE(FHost.Shown.isEmpty());
        }
    }

    // PostgreSQL reads keys ahead through a cursor of 5,000 rows: past that
    // the keys of a block ahead are fetched in a new batch while the lookup
    // and re-read of the block before are on their way. The merge, which
    // reads each table once, gives the lines to match there.
    if (GetParam().One != TDriver::Postgres || GetParam().Two != TDriver::Postgres)
        return;
    Rows = 12500;
    ++FNumber;
    Add(GetParam().One, One(), table(GetParam().One, QStringLiteral("INTEGER"), 1, [](int i) { return QString::number(i); }));
    Add(GetParam().Two, Two(), table(GetParam().Two, QStringLiteral("INTEGER"), 2, number));
    const QStringList merged = Run(TRowStrategy::Merge, {QStringLiteral("id<->id")}, QStringLiteral("t"), true, true, true);
    const QStringList mergedProgress = Progress();
    EXPECT_EQ(merged.filter(QStringLiteral(" is not in System ")).size(), 2 * (Rows / 700 + 1));
    EXPECT_EQ(Run(TRowStrategy::Batch, {QStringLiteral("id<->id")}, QStringLiteral("t"), true, true, true), merged);
    EXPECT_EQ(Progress(), mergedProgress);
}

// Each engine with itself, and a file against a server both ways round. ODBC offers no
// lookup blocks and no ordered stream: a run through it looks each key up
// on its own whatever it is told, so there are no ways to set against each
// other.
std::vector<TDriverPair> StrategyPairs()
{
    std::vector<TDriverPair> pairs = SameDriverPairs(DriversExcept({TDriver::Odbc}));
    pairs.push_back({TDriver::Sqlite, TDriver::Postgres});
    pairs.push_back({TDriver::Postgres, TDriver::Sqlite});
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Engines, RowStrategies, testing::ValuesIn(StrategyPairs()),
                         [](const testing::TestParamInfo<TDriverPair>& info) { return DriverPairName(info.param, "And"); });

// Left to itself a run merges where the client can order every key and
// looks keys up in blocks where only the databases can: text compared
// without regard to case, or keys of two kinds.
TEST(RowStrategyChoice, MergeOnlyWhereTheClientOrdersExactly)
{
    TTempConfig config;
    THeadlessHost host;
    SetComparisonHost(&host);
    const QStringList table{
        QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(10), folded VARCHAR(10) COLLATE NOCASE, v INTEGER)"),
        QStringLiteral("INSERT INTO t VALUES (1, 'a', 'A', 1)"), QStringLiteral("INSERT INTO t VALUES (2, 'b', 'b', 2)")};
    const QStringList other{
        QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(10), folded VARCHAR(10) COLLATE NOCASE, v INTEGER)"),
        QStringLiteral("INSERT INTO t VALUES (1, 'a', 'a', 1)"), QStringLiteral("INSERT INTO t VALUES (2, 'b', 'B', 5)")};
    config.AddSqlite(QStringLiteral("One"), table);
    config.AddSqlite(QStringLiteral("Two"), other);
    struct Case { const char* Pair; TRowStrategy Expected; QStringList Lines; };
    const Case cases[] = {
        {"id<->id", TRowStrategy::Merge,
         {QStringLiteral("Field : folded is different in id = 1 "), QStringLiteral("Field : folded is different in id = 2 "),
          QStringLiteral("Field : v is different in id = 2 "), QStringLiteral("Field : folded is different in id = 1 "),
          QStringLiteral("Field : folded is different in id = 2 "), QStringLiteral("Field : v is different in id = 2 ")}},
        {"name<->name", TRowStrategy::Merge, {}},
        {"folded<->folded", TRowStrategy::Batch, {}},
        {"id<->name", TRowStrategy::Batch, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pair);
        host.Shown.clear();
        host.KeyPairs = QStringList{QString::fromLatin1(c.Pair)};
        CompareRows(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("Two"), QStringLiteral("t"), true, true,
                    false);
        EXPECT_EQ(LastRowStrategy(), c.Expected);
        if (!c.Lines.isEmpty()) {
            EXPECT_EQ(host.Shown.value(0), c.Lines);
        }
    }
    // NOCASE finds 'A' under 'a', by blocks of lookups as by one lookup a
    // row.
    const QStringList folded{
        QStringLiteral("Field : folded is different in folded = A "), QStringLiteral("Field : folded is different in folded = b "),
        QStringLiteral("Field : v is different in folded = b "), QStringLiteral("Field : folded is different in folded = a "),
        QStringLiteral("Field : folded is different in folded = B "), QStringLiteral("Field : v is different in folded = B ")};
    for (const TRowStrategy strategy : {TRowStrategy::Batch, TRowStrategy::PerRow}) {
        SCOPED_TRACE(RowStrategyName(strategy).toStdString());
        SetRowStrategyForTesting(strategy);
        host.Shown.clear();
        host.KeyPairs = QStringList{QStringLiteral("folded<->folded")};
        CompareRows(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("Two"), QStringLiteral("t"), true, true,
                    false);
        EXPECT_EQ(host.Shown.value(0), folded);
    }
    SetRowStrategyForTesting(TRowStrategy::Automatic);
    SetComparisonHost(nullptr);
}

} // namespace
