// The SQL text of each dialect, on text alone: literals, quoted names,
// script words, the statements of paged grids, server cursors and block
// lookups, date parameters, and a sync script written without a database.
#include "compare/sync/SyncScript.h"
#include "base/Exception.h"
#include "engine/Dialect.h"
#include "values/ValueRules.h"
#include "engines/mysql/MysqlDialect.h"
#include "engines/odbc/OdbcDialect.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/sqlite/SqliteDialect.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include <limits>
#include <memory>

namespace {

// ------------------------------------------------------------- literals

TEST(DialectLiteral, EachKindInEachDialect)
{
    // The fraction is 250 milliseconds, and the cases below expect it as .25, so a trailing zero
    // is dropped. The same value serves a date-time case and a time case, and the type handed to
    // Literal decides whether the day is written.
    const double stamp = DateTimeToDays(QDateTime(QDate(2024, 1, 31), QTime(10, 0, 0, 250)));
    // A whole day with no time part. Under ftDate it gives the day alone, while under ftDateTime
    // it must still be written with 00:00:00, so the column's type and not the value decides
    // whether a time appears.
    const double midnight = DateToDays(QDate(2024, 2, 29));
    // SQLite keeps a date as any text, which goes back as it was, a line
    // break included.
    TTimeStamp sqliteText;
    // An assertion and not an expectation, because the case built from this value would mean
    // nothing if the text was not read. Reading fills in the moment, and the next line replaces
    // just the kept source text. SQLite then writes that text, while the other dialects write the
    // moment as 2024-01-31 10:00:00.
    ASSERT_TRUE(ReadTimeStamp("2024-01-31 10:00", sqliteText));
    sqliteText.Source = "2024-01-31\n10:00";
    const struct
    {
        const char* Name;
        TVariant Value;
        // The type of the column the value goes into, which shapes the literal as much as the
        // value does. Integer 7 for a text column becomes '7' in quotes, and the text
        // -9223372036854775808 for a 64-bit column loses its quotes. Text that does not read as a
        // number, such as "1; DROP" or "5" with a line break after it, stays a quoted or encoded
        // string even in a number column, so it cannot become SQL.
        TFieldType Type;
        // Standard is what the base dialect writes. It differs from PostgreSQL in the words DATE,
        // TIME and TIMESTAMP before a date literal, in the U& form for text with line breaks and
        // in the X form for bytes. The Postgres text is checked twice, the second time through an
        // ODBC dialect wrapped around PostgreSQL.
        QString Sqlite, Postgres, Mysql, Standard;
    } cases[] = {
        {"null", TVariant(), ftInteger, "NULL", "NULL", "NULL", "NULL"},
        {"integer", TVariant::Integer(-2147483647 - 1), ftInteger, "-2147483648", "-2147483648", "-2147483648", "-2147483648"},
        {"integer into a text column", TVariant::Integer(7), ftString, "'7'", "'7'", "'7'", "'7'"},
        {"float, shortest exact form", TVariant::Float(0.1), ftFloat, "0.1", "0.1", "0.1", "0.1"},
        {"small float", TVariant::Float(1e-7), ftFloat, "1e-07", "1e-07", "1e-07", "1e-07"},
        {"infinity", TVariant::Float(std::numeric_limits<double>::infinity()), ftFloat, "9e999", "'Infinity'", "NULL", "NULL"},
        {"currency", TVariant::Currency(TCurrency{-37500}), ftBCD, "-3.75", "-3.75", "-3.75", "-3.75"},
        {"whole currency", TVariant::Currency(TCurrency{120000}), ftBCD, "12", "12", "12", "12"},
        {"Boolean", TVariant::Boolean(true), ftBoolean, "1", "TRUE", "1", "TRUE"},
        {"date", TVariant::DateTime(midnight), ftDate, "'2024-02-29'", "'2024-02-29'", "'2024-02-29'", "DATE '2024-02-29'"},
        {"date-time with milliseconds", TVariant::DateTime(stamp), ftDateTime, "'2024-01-31 10:00:00.25'",
         "'2024-01-31 10:00:00.25'", "'2024-01-31 10:00:00.25'", "TIMESTAMP '2024-01-31 10:00:00.25'"},
        {"date-time at midnight", TVariant::DateTime(midnight), ftDateTime, "'2024-02-29 00:00:00'",
         "'2024-02-29 00:00:00'", "'2024-02-29 00:00:00'", "TIMESTAMP '2024-02-29 00:00:00'"},
        {"SQLite's own date text over lines", TVariant::DateTime(sqliteText), ftDateTime,
         "'2024-01-31' || char(10) || '10:00'", "'2024-01-31 10:00:00'", "'2024-01-31 10:00:00'",
         "TIMESTAMP '2024-01-31 10:00:00'"},
        {"time", TVariant::DateTime(stamp), ftTime, "'10:00:00.25'", "'10:00:00.25'", "'10:00:00.25'",
         "TIME '10:00:00.25'"},
        {"text with a quote", TVariant::Text("It's"), ftMemo, "'It''s'", "'It''s'", "'It''s'", "'It''s'"},
        {"text over lines", TVariant::Text("a\nb'\\"), ftMemo, "'a' || char(10) || 'b''\\'", "E'a\\nb''\\\\'",
         "_utf8mb4 X'610a62275c'", "U&'a\\000ab''\\\\'"},
        {"text beyond ASCII", TVariant::Text("gr\xc3\xb6\xc3\x9f" "e"), ftString, QString::fromUtf8("'größe'"),
         QString::fromUtf8("'größe'"), "_utf8mb4 X'6772c3b6c39f65'", QString::fromUtf8("'größe'")},
        {"bytes", TVariant::Text(QByteArray("\x00\xff\x10", 3)), ftBlob, "X'00ff10'", "decode('00ff10', 'hex')",
         "X'00ff10'", "X'00ff10'"},
        {"no bytes", TVariant::Text(QByteArray()), ftVarBytes, "X''", "decode('', 'hex')", "X''", "X''"},
        {"a 64-bit integer read as text", TVariant::Text("-9223372036854775808"), ftLargeint, "-9223372036854775808",
         "-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
        {"text that is no number in a number column", TVariant::Text("1; DROP"), ftLargeint, "'1; DROP'",
         "'1; DROP'", "'1; DROP'", "'1; DROP'"},
        {"a number and a line break in a number column", TVariant::Text("5\n"), ftInteger, "'5' || char(10)",
         "E'5\\n'", "_utf8mb4 X'350a'", "U&'5\\000a'"},
        {"double that needs 17 digits", TVariant::Float(0.1 + 0.2), ftFloat, "0.30000000000000004",
         "0.30000000000000004", "0.30000000000000004", "0.30000000000000004"},
        {"decimal with a leading zero in its fraction", TVariant::Decimal("1.05"), ftBCD, "1.05", "1.05", "1.05", "1.05"},
        {"currency with a leading zero in its fraction", TVariant::Currency(TCurrency{10500}), ftCurrency, "1.05",
         "CAST(1.05 AS money)", "1.05", "1.05"},
        {"money beyond a double's digits", TVariant::Decimal("92233720368547758.07"), ftCurrency,
         "92233720368547758.07", "CAST(92233720368547758.07 AS money)", "92233720368547758.07", "92233720368547758.07"},
        {"money below zero read as text", TVariant::Text("-1.05"), ftCurrency, "-1.05", "CAST(-1.05 AS money)", "-1.05",
         "-1.05"},
        {"float NaN", TVariant::Float(std::numeric_limits<double>::quiet_NaN()), ftFloat, "NULL", "'NaN'", "NULL", "NULL"},
        {"negative infinity", TVariant::Float(-std::numeric_limits<double>::infinity()), ftFloat, "-9e999",
         "'-Infinity'", "NULL", "NULL"},
        {"numeric NaN", TVariant::Decimal("NaN"), ftBCD, "'NaN'", "'NaN'", "NULL", "NULL"},
        {"numeric NaN into a text column", TVariant::Decimal("NaN"), ftString, "'NaN'", "'NaN'", "'NaN'", "'NaN'"},
        {"numeric infinity, read as text", TVariant::Text("-Infinity"), ftBCD, "'-Infinity'", "'-Infinity'", "NULL",
         "NULL"},
    };
    // Currency values count ten-thousandths: -37500 is -3.75, 120000 is 12 with no fraction left,
    // and 10500 is 1.05, where the zero after the point must survive. A float is written in the
    // shortest form that reads back as the same double, so 0.1 stays 0.1 while 0.1 + 0.2 needs
    // 0.30000000000000004. Money larger than a double can hold exactly passes through as decimal
    // text, digit for digit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // SQLite has no escape for a line break inside a quoted string, so the text is cut there
        // and joined again with char(10), which also keeps the literal on one line of a script.
        // 9e999 is beyond the range of a double and so reads as infinity. NaN has no such spelling
        // and becomes NULL in a float column.
        EXPECT_EQ(TSqliteDialect().Literal(c.Value, c.Type), c.Sqlite);
        // A line break or a backslash turns the string into the E form, where the backslash is
        // doubled along with the quote. Money columns get a CAST to money around the plain number,
        // and infinities and NaN are quoted words that the engine converts to the column's type.
        EXPECT_EQ(TPostgresDialect().Literal(c.Value, c.Type), c.Postgres);
        // Text with a line break, a backslash or a character beyond ASCII is written as hex with
        // its character set named, so it depends neither on the server's backslash mode nor on the
        // connection's character set. In the case over lines, a, the line break, b, the quote and
        // the backslash become 61, 0a, 62, 27 and 5c. Plain ASCII such as It's keeps the quoted
        // form, with its quote doubled.
        EXPECT_EQ(TMysqlDialect().Literal(c.Value, c.Type), c.Mysql);
        EXPECT_EQ(TDialect().Literal(c.Value, c.Type), c.Standard);
        // An ODBC source writes the literals of the engine behind it.
        EXPECT_EQ(TOdbcDialect("[", "]", std::make_unique<TPostgresDialect>()).Literal(c.Value, c.Type), c.Postgres);
    }
}

// -------------------------------------------------------- names, scripts

TEST(DialectText, NamesAndScriptWords)
{
    const TDialect iso;
    const TSqliteDialect sqlite;
    const TPostgresDialect postgres;
    const TMysqlDialect mysql;
    // The two strings are the opening and the closing quote character, and the wrapper takes
    // ownership of the engine dialect through the unique pointer. Brackets over SQLite are used
    // here so that quoting and script words must come from different places for the case to pass.
    const TOdbcDialect bracketed(QStringLiteral("["), QStringLiteral("]"), std::make_unique<TSqliteDialect>());
    const TOdbcDialect unquoted(QString(), QString(), std::make_unique<TMysqlDialect>());
    const struct
    {
        const char* Name;
        // A reference, so the dialects have to be declared before the table and outlive it.
        // Storing a TDialect by value would slice the derived dialect and test the base class's
        // text instead.
        const TDialect& Dialect;
        QString Quoted, Begin;
    } cases[] = {
        {"ISO", iso, "\"a \"\"b\"\".c`]\"", "START TRANSACTION"},
        {"SQLite", sqlite, "\"a \"\"b\"\".c`]\"", "BEGIN"},
        {"PostgreSQL", postgres, "\"a \"\"b\"\".c`]\"", "BEGIN"},
        {"MySQL", mysql, "`a \"b\".c``]`", "START TRANSACTION"},
        // The source's own quote characters, the script words of its engine.
        {"ODBC quoting with brackets", bracketed, "[a \"b\".c`]]]", "BEGIN"},
        {"ODBC without quoting", unquoted, "a \"b\".c`]", "START TRANSACTION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One name holding a blank, double quotes, a dot, a backtick and a closing bracket. Just
        // the dialect's own closing character is doubled: MySQL turns the backtick into two, and
        // the bracketed source turns ] into ]] before adding its closing ]. The dot stays inside
        // the quotes, so Quote treats its argument as a single name and does not split it into
        // schema and table.
        EXPECT_EQ(c.Dialect.Quote(QStringLiteral("a \"b\".c`]")), c.Quoted);
        EXPECT_EQ(c.Dialect.BeginScript(), c.Begin);
        EXPECT_EQ(c.Dialect.CommitScript(), QStringLiteral("COMMIT"));
    }
}

// ------------------------------------------------------------ statements

TEST(DialectText, PagedGridStatements)
{
    const QString select = QStringLiteral("SELECT k, * FROM t");
    const TSqliteDialect sqlite;
    const TPostgresDialect postgres;
    // The casts give both list elements one pointer type. Without them the list would hold two
    // unrelated derived pointer types and the loop would not compile.
    for (const TDialect* dialect : {static_cast<const TDialect*>(&sqlite), static_cast<const TDialect*>(&postgres)}) {
        // The third argument is the number of key values the page continues after. Zero asks for
        // the first page, so no WHERE is written, but the ORDER BY must be there already, or the
        // next page would continue from an order this one never had.
        EXPECT_EQ(dialect->PageAfterKey(select, QStringLiteral("t.a, t.b"), 0, 100),
                  QStringLiteral("SELECT k, * FROM t ORDER BY t.a, t.b LIMIT 100"));
        // Two key values give a row comparison with one marker for each. It compares from left to
        // right, so after the key (1, 5) come (1, 6) and (2, 0) but not (1, 4). The ORDER BY names
        // the same fields in the same order, which keeps pages from skipping or repeating rows.
        // The WHERE is simply appended, so the select handed in must not have one of its own.
        EXPECT_EQ(dialect->PageAfterKey(select, QStringLiteral("t.a, t.b"), 2, 100),
                  QStringLiteral("SELECT k, * FROM t WHERE (t.a, t.b) > (?, ?) ORDER BY t.a, t.b LIMIT 100"));
        // A position beyond 32 bits, since 5000000000 is larger than 4294967295. It must reach the
        // OFFSET unshortened, which a 32-bit parameter on the way would prevent.
        EXPECT_EQ(dialect->PageFromPosition(select, 5000000000, 100),
                  QStringLiteral("SELECT k, * FROM t LIMIT 100 OFFSET 5000000000"));
        EXPECT_EQ(dialect->WriteReturning(QStringLiteral("UPDATE t SET v = ?"), QStringLiteral("k, *")),
                  QStringLiteral("UPDATE t SET v = ? RETURNING k, *"));
    }
    // PostgreSQL reads its keys back as text and its tables by row address.
    EXPECT_EQ(TSqliteDialect().BrowseKeyValue(QStringLiteral("\"k\"")), QStringLiteral("\"k\""));
    EXPECT_EQ(TPostgresDialect().BrowseKeyValue(QStringLiteral("\"k\"")), QStringLiteral("CAST(\"k\" AS TEXT)"));
    // An empty string is the answer of a dialect that cannot address its rows by block, so a
    // caller has to check for it before building a condition from the result.
    EXPECT_EQ(TSqliteDialect().BlockAddress(7), QString());
    // The text form of a PostgreSQL row address: block 7, item 0. Items in a block are numbered
    // from 1, so this address sorts before every row of block 7 and after every row of block 6,
    // which makes it usable as the bound between two ranges of blocks.
    EXPECT_EQ(TPostgresDialect().BlockAddress(7), QStringLiteral("(7,0)"));
}

TEST(DialectText, ServerCursorStatements)
{
    const TPostgresDialect postgres;
    // NO SCROLL promises the server that the cursor moves forward alone, so the fetch that goes
    // with it must never step back. The cursor's name is put in as given, without quotes, in this
    // statement as in the fetch and the close, so it has to be a plain lower-case word to mean the
    // same cursor in the three of them.
    EXPECT_EQ(postgres.DeclareCursor(QStringLiteral("c1"), QStringLiteral("SELECT 1")),
              QStringLiteral("DECLARE c1 NO SCROLL CURSOR FOR SELECT 1"));
    EXPECT_EQ(postgres.FetchCursor(QStringLiteral("c1"), 500), QStringLiteral("FETCH FORWARD 500 FROM c1"));
    EXPECT_EQ(postgres.CloseCursor(QStringLiteral("c1")), QStringLiteral("CLOSE c1"));
    // A dialect without a server cursor says so rather than write something.
    try {
        TDialect().DeclareCursor(QStringLiteral("c1"), QStringLiteral("SELECT 1"));
        // Reached when the call returns instead of throwing. It records the failure without
        // throwing, so the handler below does not swallow it. An error of another class is not
        // caught here and fails the test through the test framework.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The kind matters as well as the throw: asking for a cursor the dialect does not have
        // counts as a mistake of the caller, not as a failure of a database.
        EXPECT_EQ(e.Kind(), TErrorKind::Misuse);
    }
}

TEST(DialectText, BlockLookups)
{
    const QStringList fields{QStringLiteral("a"), QStringLiteral("b")};
    // Two keys of two fields are looked up in one statement. Parameters are named by key and then
    // by field, so :b2_1 is the first field of the second key. Each part returns at most one row
    // and carries its key's number, so a key that finds nothing just leaves a gap in the numbers.
    // SQLite takes no LIMIT directly on a member of a UNION ALL, hence the extra SELECT around
    // each part. The closing ORDER BY 1 sorts by the key's number.
    EXPECT_EQ(TSqliteDialect().LookupBlock(QStringLiteral("\"t\""), fields, {}, 2),
              QStringLiteral("SELECT * FROM (SELECT 1 AS quorvane_position, q.* FROM \"t\" q WHERE \"a\" = :b1_1 AND "
                             "\"b\" = :b1_2 LIMIT 1) b1 UNION ALL SELECT * FROM (SELECT 2 AS quorvane_position, q.* "
                             "FROM \"t\" q WHERE \"a\" = :b2_1 AND \"b\" = :b2_2 LIMIT 1) b2 ORDER BY 1"));
    // Here the parts of the union may stand in parentheses with a LIMIT of their own, so no outer
    // SELECT is needed. The last ORDER BY is outside the parentheses and therefore orders the
    // whole result, not the last part.
    EXPECT_EQ(TMysqlDialect().LookupBlock(QStringLiteral("`t`"), fields, {}, 2),
              QStringLiteral("(SELECT 1 AS quorvane_position, q.* FROM `t` q WHERE `a` = :b1_1 AND `b` = :b1_2 LIMIT 1)"
                             " UNION ALL (SELECT 2 AS quorvane_position, q.* FROM `t` q WHERE `a` = :b2_1 AND "
                             "`b` = :b2_2 LIMIT 1) ORDER BY 1"));
    // Every block of a table starts alike, which is how the engine finds
    // the shape it noted for the block's fields.
    EXPECT_TRUE(TMysqlDialect().LookupBlock(QStringLiteral("`t`"), fields, {}, 2)
                    .startsWith(TMysqlDialect::LookupBlockStart(QStringLiteral("`t`"))));
    // LIMIT 0 returns the columns and no rows, so the statement costs no lookup and still shows
    // the shape of a block's result: the position first, then the table's columns. It depends on
    // the table alone, not on the key fields or the number of keys.
    EXPECT_EQ(TMysqlDialect::LookupBlockShape(QStringLiteral("`t`")),
              QStringLiteral("SELECT 0 AS quorvane_position, `t`.* FROM `t` LIMIT 0"));
    // A field without a type of its own is left uncast.
    EXPECT_EQ(TPostgresDialect().LookupBlock(QStringLiteral("public.\"t\""), fields,
                                             {QStringLiteral("character varying(20)"), QString()}, 2),
              QStringLiteral("SELECT v.p AS quorvane_position, l.* FROM (VALUES (1, CAST(:b1_1 AS character "
                             "varying(20)), :b1_2), (2, CAST(:b2_1 AS character varying(20)), :b2_2)) AS v(p, c1, c2) "
                             "CROSS JOIN LATERAL (SELECT * FROM public.\"t\" WHERE \"a\" = v.c1 AND \"b\" = v.c2 "
                             "LIMIT 1) AS l ORDER BY v.p"));
    // A key that may find several rows finds the first in the order of
    // the fields given; a fixed-length SQLite key (cast "CHAR") is
    // compared without the trailing blanks SQLite keeps.
    EXPECT_EQ(TSqliteDialect().LookupBlock(QStringLiteral("\"t\""), {QStringLiteral("k")}, {QStringLiteral("CHAR")}, 1,
                                           {QStringLiteral("v"), QStringLiteral("w x")}),
              QStringLiteral("SELECT * FROM (SELECT 1 AS quorvane_position, q.* FROM \"t\" q WHERE rtrim(\"k\", ' ') = "
                             ":b1_1 ORDER BY \"v\", \"w x\" LIMIT 1) b1 ORDER BY 1"));
    // The order goes inside the part, before its LIMIT 1, because it decides which of several
    // matching rows is kept. An ORDER BY outside the parentheses would come after that choice.
    EXPECT_EQ(TMysqlDialect().LookupBlock(QStringLiteral("`t`"), {QStringLiteral("k")}, {}, 1, {QStringLiteral("v")}),
              QStringLiteral("(SELECT 1 AS quorvane_position, q.* FROM `t` q WHERE `k` = :b1_1 ORDER BY `v` LIMIT 1)"
                             " ORDER BY 1"));
    // PostgreSQL lists the keys once as VALUES and runs the inner SELECT for each of them, so the
    // ORDER BY and LIMIT 1 in the lateral part pick one row per key. Adding a key adds a row of
    // values and no further SELECT. With no cast given, the parameter stands bare and its type is
    // left to the server.
    EXPECT_EQ(TPostgresDialect().LookupBlock(QStringLiteral("\"t\""), {QStringLiteral("k")}, {}, 1, {QStringLiteral("v")}),
              QStringLiteral("SELECT v.p AS quorvane_position, l.* FROM (VALUES (1, :b1_1)) AS v(p, c1) CROSS JOIN "
                             "LATERAL (SELECT * FROM \"t\" WHERE \"k\" = v.c1 ORDER BY \"v\" LIMIT 1) AS l ORDER BY v.p"));
    // PostgreSQL's fixed-length character type already ignores trailing blanks when it compares,
    // so the field is left as it is. Wrapping it in a function would also keep a plain index on
    // the column from being used.
    EXPECT_EQ(TPostgresDialect().UnpaddedKey(QStringLiteral("\"k\"")), QStringLiteral("\"k\""));
    // A key pair under a column rule compares its field and its key in
    // one form, in the block lookups as in a lookup of its own.
    EXPECT_EQ(TPostgresDialect().LookupBlock(QStringLiteral("\"t\""), {QStringLiteral("k")}, {QStringLiteral("real")}, 1,
                                             {}, {}, {QStringLiteral("CAST(%1 AS REAL)")}),
              QStringLiteral("SELECT v.p AS quorvane_position, l.* FROM (VALUES (1, CAST(:b1_1 AS real))) AS v(p, c1) "
                             "CROSS JOIN LATERAL (SELECT * FROM \"t\" WHERE CAST(\"k\" AS REAL) = CAST(v.c1 AS REAL) "
                             "LIMIT 1) AS l ORDER BY v.p"));
    // The form is applied to the field and to the parameter, with the name or the marker put in
    // place of %1. Changing one side alone would make a stored value miss its own key: 'ab'
    // followed by a blank would be trimmed in the column and still be compared with the untrimmed
    // key.
    EXPECT_EQ(TSqliteDialect().LookupBlock(QStringLiteral("\"t\""), {QStringLiteral("k")}, {}, 1, {}, {},
                                           {QStringLiteral("rtrim(%1, ' ')")}),
              QStringLiteral("SELECT * FROM (SELECT 1 AS quorvane_position, q.* FROM \"t\" q WHERE rtrim(\"k\", ' ') = "
                             "rtrim(:b1_1, ' ') LIMIT 1) b1 ORDER BY 1"));
}

// What each dialect compares a key field and its key in under the pair's
// column rule ("%1" for either); empty where its own comparison holds it.
TEST(Dialects, RuledKeys)
{
    const TSqliteDialect sqlite;
    const TPostgresDialect postgres;
    const TMysqlDialect mysql;
    // Builds a column from what the forms depend on. Its name stays empty, since the result
    // carries %1 in place of a name. The SQLite date-time and time cases leave the fraction at -1
    // and still get a full form, so there the digits come from the rule and not from the column.
    const auto def = [](TFieldType type, qint8 fraction = -1, bool rounds = false) {
        TFieldDef field{QString(), type, 0};
        field.Fraction = fraction;
        field.RoundsFraction = rounds;
        return field;
    };
    // The rules are filled by position: trailing blanks, single precision, the number of fraction
    // digits, and whether the fraction is rounded. Reordering the members of TColumnRule would
    // change these four without an error from the compiler where the types still fit.
    const TColumnRule unpadded{true, false};
    const TColumnRule single{false, true};
    // Three digits, rounded. PostgreSQL rounds in the cast itself. The MySQL dialect's cast to
    // DATETIME(3) cuts instead, so half a millisecond is added first: .123600 becomes .124100 and
    // is cut to .124, while .123400 becomes .123900 and is cut to .123.
    const TColumnRule rounded{false, false, 3, true};
    // Three digits, cut. For the MySQL dialect the plain cast does this. In PostgreSQL the cast
    // would round, so the surplus microseconds are subtracted instead: for 10.123987 seconds the
    // extract gives 10123987, the remainder by 1000 is 987, and taking that away leaves 10.123.
    // Rounding there would give 10.124, which no longer matches a value the other side has cut.
    const TColumnRule cut{false, false, 3, false};
    struct Case { const TDialect& Dialect; TFieldDef Column; TColumnRule Rule; const char* Form; };
    // An empty form means the field and its key are compared as they stand. That holds for a
    // column under no rule, for fixed-length text in PostgreSQL and MySQL, whose comparison
    // ignores trailing blanks by itself, and for a date under a fraction rule, since a date has no
    // fraction. SQLite keeps the blanks and has no such comparison, so even its fixed-length text
    // is trimmed.
    const Case cases[] = {
        {sqlite, def(ftString), unpadded, "rtrim(%1, ' ')"},
        {sqlite, def(ftFixedChar), unpadded, "rtrim(%1, ' ')"},
        {sqlite, def(ftFloat), single, "quorvane_single(%1)"},
        {sqlite, def(ftDateTime), rounded, "quorvane_fraction(%1, 3, 1)"},
        {sqlite, def(ftTime), cut, "quorvane_fraction(%1, 3, 0)"},
        {sqlite, def(ftDateTime), {}, ""},
        {postgres, def(ftString), unpadded, "TRIM(TRAILING ' ' FROM %1)"},
        {postgres, def(ftFixedChar), unpadded, ""},
        {postgres, def(ftString), {}, ""},
        {postgres, def(ftFloat), single, "CAST(%1 AS REAL)"},
        {postgres, def(ftDateTime, 6, true), rounded, "CAST(%1 AS timestamptz(3))"},
        {postgres, def(ftTime, 6, true), rounded, "CAST(%1 AS time(3))"},
        {postgres, def(ftDateTime, 6, true), cut,
         "(CAST(%1 AS timestamptz) - (CAST(EXTRACT(MICROSECONDS FROM CAST(%1 AS timestamptz)) AS bigint) % 1000)"
         " * interval '1 microsecond')"},
        {mysql, def(ftFixedChar), unpadded, ""},
        {mysql, def(ftFloat), single, "CAST(%1 AS FLOAT)"},
        {mysql, def(ftDateTime, 6), cut, "CAST(%1 AS DATETIME(3))"},
        {mysql, def(ftDateTime, 6), rounded, "CAST(CAST(%1 AS DATETIME(6)) + INTERVAL 500 MICROSECOND AS DATETIME(3))"},
        {mysql, def(ftDate), rounded, ""},
    };
    // The message names the dialect and the column type but not the rule. PostgreSQL's rounded and
    // cut date-times therefore print the same words, and the expected form in the failure tells
    // them apart.
    for (const Case& c : cases)
        EXPECT_EQ(c.Dialect.RuledKey(c.Column, c.Rule), QString::fromLatin1(c.Form))
            << c.Dialect.Family().toStdString() << " " << FieldTypeIdentifier(c.Column.DataType).toStdString();
}

// ------------------------------------------------------ date parameters

TEST(DialectText, DateParameters)
{
    // The time is given in microseconds since midnight: 36000250000 is 36000 seconds, or 10:00:00,
    // and 250000 microseconds more.
    TTimeStamp stamp = TTimeStamp::FromDateTime(QDate(2024, 1, 31), 36000250000LL);
    // The flag and the seconds belong together: 7200 seconds are written as +02:00. The clock time
    // is the one read with the offset, so no dialect here shifts it. The MySQL dialect leaves the
    // offset out and still writes 10:00:00.25, not the time in UTC.
    stamp.HasOffset = true;
    stamp.OffsetSeconds = 2 * 3600;
    // Qt has no year 0, so its year -44 is 44 BC. PostgreSQL and the standard form write the year
    // without a sign and put BC after the date, while SQLite and MySQL write the minus sign before
    // a year padded to four digits.
    TTimeStamp ancient = TTimeStamp::FromDateTime(QDate(-44, 3, 15), 0);
    TTimeStamp sqliteText;
    ASSERT_TRUE(ReadTimeStamp("2024-01-31 10:00", sqliteText));
    // A T between date and time and no seconds, which the dialects' own format would never give.
    // Getting exactly this back from SQLite shows that the kept text wins over the parsed moment.
    // The other dialects ignore it and write the seconds.
    sqliteText.Source = "2024-01-31T10:00";
    const struct
    {
        const char* Name;
        TTimeStamp Value;
        TFieldType Type;
        QString Standard, Sqlite, Mysql;
    } cases[] = {
        {"date-time with an offset", stamp, ftDateTime, "2024-01-31 10:00:00.25+02:00",
         "2024-01-31 10:00:00.250+02:00", "2024-01-31 10:00:00.25"},
        {"date", stamp, ftDate, "2024-01-31", "2024-01-31", "2024-01-31"},
        {"time", stamp, ftTime, "10:00:00.25+02:00", "10:00:00.250+02:00", "10:00:00.25"},
        {"before year 1", ancient, ftDate, "0044-03-15 BC", "-0044-03-15", "-0044-03-15"},
        {"SQLite's own text", sqliteText, ftDateTime, "2024-01-31 10:00:00", "2024-01-31T10:00",
         "2024-01-31 10:00:00"},
    };
    // The type picks the part to write: a date drops the time and the offset, and a time keeps its
    // offset where the dialect writes one. SQLite's date-time parameters carry three fraction
    // digits here, .250, while the others drop the trailing zero. The text has no quotes, since it
    // is bound as a parameter and not put into a statement.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TDialect().DateTimeText(c.Value, c.Type), c.Standard);
        EXPECT_EQ(TPostgresDialect().DateTimeText(c.Value, c.Type), c.Standard);
        EXPECT_EQ(TSqliteDialect().DateTimeText(c.Value, c.Type), c.Sqlite);
        EXPECT_EQ(TMysqlDialect().DateTimeText(c.Value, c.Type), c.Mysql);
    }
}

// ------------------------------------------------------------ sync script

// A schema record for the script cases: attributes as label and value,
// "" for none.
TSchemaObject SchemaRecord(TSchemaKind kind, const QString& table, const QString& name,
                           const QList<QPair<const char*, QString>>& attributes, const QString& statement = QString(),
                           bool namedByEngine = false)
{
    TSchemaObject object;
    object.Kind = kind;
    object.Table = table;
    object.Name = name;
    object.NamedByEngine = namedByEngine;
    object.Statement = statement;
    // An empty string becomes an attribute without a value, so this helper cannot describe an
    // attribute that is present and empty. The SchemaObject helper further down tests for a null
    // string instead, and there an empty one would count as a value.
    for (const auto& [label, value] : attributes)
        object.Attributes << TSchemaAttribute{QLatin1String(label),
                                              value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                                              TAttributeRole::Portable};
    return object;
}

TSchemaObject ColumnRecord(const QString& table, const QString& name, const QString& nullable, const QString& value,
                           const QString& collation, const QString& identity, const QString& type = QString())
{
    // The four attributes are always present, with or without a value, as AlterColumn compares
    // them one by one between two such records. A column's full type travels in the statement and
    // not in an attribute, and it is empty where a case leaves it out.
    return SchemaRecord(TSchemaKind::Column, table, name,
                        {{SchemaLabel::Nullable, nullable}, {SchemaLabel::Default, value},
                         {SchemaLabel::Collation, collation}, {SchemaLabel::Identity, identity}},
                        type);
}

// PostgreSQL's statements that make, drop and change schema objects: its
// own statements for one of its own databases, written from the attributes
// for another engine's, every name quoted and nothing but known words taken
// from another engine's catalog.
TEST(DialectSchema, PostgresStatements)
{
    // The second argument of CreateSchemaObject says whether the object was read from this same
    // engine. If so, its statement is used as read. If not, the statement is built from the
    // attributes, and where an attribute holds an expression, a body or a view's definition, a
    // script comment takes its place, because that SQL may mean something else here.
    const TPostgresDialect postgres;
    EXPECT_EQ(postgres.Family(), QStringLiteral("PostgreSQL"));
    // PostgreSQL can roll back the making and dropping of schema objects, so a script of such
    // statements can run as one transaction and leave nothing half done.
    EXPECT_TRUE(postgres.TransactionalDdl());

    using K = TSchemaKind;
    namespace L = SchemaLabel;
    // The text names public.orders while the disabled case gives the table as sales.orders. The
    // expected list shows that the statement is passed on untouched, and that the DISABLE TRIGGER
    // after it is built from the record's table and name. It has to be a second statement, since
    // CREATE TRIGGER always makes an enabled trigger.
    const QString trigger = QStringLiteral("CREATE TRIGGER trg BEFORE UPDATE ON public.orders FOR EACH ROW EXECUTE FUNCTION touch()");
    // Names are quoted part by part: sales.orders becomes two quoted names, and a field list is
    // split at its commas, with DESC kept outside the quotes. A name the other engine made up is
    // left out so that this server chooses its own. Actions, deferrals and sequence values pass
    // just when they are known words or numbers: "CASCADE; DROP TABLE t" is dropped whole, not
    // shortened to CASCADE.
    const struct
    {
        // In the column cases the order of statements is part of the result. PostgreSQL takes an
        // identity just on a column that is NOT NULL, so SET NOT NULL comes before ADD GENERATED,
        // and DROP IDENTITY comes before DROP NOT NULL. The other way round the server would
        // refuse the first statement of the pair.
        const char* Name;
        // The dialect is called while the table is being filled, before the loop starts, so an
        // exception from one case ends the test before any case is compared, and without that
        // case's name. An empty expected list means that nothing is written, not even a comment,
        // as for a column passed to CreateSchemaObject.
        QStringList Statements, Expected;
    } cases[] = {
        {"its own constraint as read",
         postgres.CreateSchemaObject(SchemaRecord(K::Check, "orders", "ck", {{L::Expression, "CHECK ((total >= 0))"}},
                                                  "ALTER TABLE \"orders\" ADD CONSTRAINT \"ck\" CHECK ((total >= 0))"), true),
         {"ALTER TABLE \"orders\" ADD CONSTRAINT \"ck\" CHECK ((total >= 0))"}},
        {"its own trigger, disabled as read",
         postgres.CreateSchemaObject(SchemaRecord(K::Trigger, "sales.orders", "Trg", {{L::Enabled, "disabled"}}, trigger), true),
         {trigger, "ALTER TABLE \"sales\".\"orders\" DISABLE TRIGGER \"Trg\""}},
        {"its own trigger, enabled",
         postgres.CreateSchemaObject(SchemaRecord(K::Trigger, "orders", "trg", {{L::Enabled, "enabled"}}, trigger), true),
         {trigger}},
        {"a primary key the other engine named",
         postgres.CreateSchemaObject(SchemaRecord(K::PrimaryKey, "sales.orders", "PRIMARY", {{L::Fields, "id, Line"}},
                                                  QString(), true), false),
         {"ALTER TABLE \"sales\".\"orders\" ADD PRIMARY KEY (\"id\", \"Line\")"}},
        {"a unique constraint",
         postgres.CreateSchemaObject(SchemaRecord(K::Unique, "t", "uq \"x\"", {{L::Fields, "a"}}), false),
         {"ALTER TABLE \"t\" ADD CONSTRAINT \"uq \"\"x\"\"\" UNIQUE (\"a\")"}},
        {"a foreign key, an action that is no action's word left out",
         postgres.CreateSchemaObject(SchemaRecord(K::ForeignKey, "lines", "fk",
                                                  {{L::Fields, "order, n"}, {L::References, "sales.orders (id, n)"},
                                                   {L::OnDelete, "CASCADE"}, {L::OnUpdate, "CASCADE; DROP TABLE t"}}),
                                     false),
         {"ALTER TABLE \"lines\" ADD CONSTRAINT \"fk\" FOREIGN KEY (\"order\", \"n\") REFERENCES \"sales\".\"orders\" (\"id\", \"n\")"
          " ON DELETE CASCADE"}},
        {"a deferred foreign key; words that are no deferral left out",
         QStringList{postgres.CreateSchemaObject(SchemaRecord(K::ForeignKey, "l", "fk",
                                                              {{L::Fields, "o"}, {L::References, "o (id)"},
                                                               {L::Deferrable, "DEFERRABLE INITIALLY DEFERRED"}}),
                                                 false)
                     + postgres.CreateSchemaObject(SchemaRecord(K::ForeignKey, "l", "fk",
                                                                {{L::Fields, "o"}, {L::References, "o (id)"},
                                                                 {L::Deferrable, "DEFERRABLE; DROP TABLE t"}}),
                                                   false)},
         {"ALTER TABLE \"l\" ADD CONSTRAINT \"fk\" FOREIGN KEY (\"o\") REFERENCES \"o\" (\"id\") DEFERRABLE INITIALLY DEFERRED",
          "ALTER TABLE \"l\" ADD CONSTRAINT \"fk\" FOREIGN KEY (\"o\") REFERENCES \"o\" (\"id\")"}},
        {"another engine's check",
         postgres.CreateSchemaObject(SchemaRecord(K::Check, "t", "ck", {{L::Expression, "price >= 0"}}), false),
         {"-- Check ck on t is not written here: its expression is written in another engine's SQL"}},
        {"an index by its fields, over every row",
         postgres.CreateSchemaObject(SchemaRecord(K::Index, "t", "ix",
                                                  {{L::Fields, "day DESC, Name"}, {L::IsUnique, "unique"},
                                                   {L::Predicate, "x > 0"}}),
                                     false),
         {"-- Index ix on t is not written here: its condition is in another engine's SQL, so it is made over every row",
          "CREATE UNIQUE INDEX \"ix\" ON \"t\" (\"day\" DESC, \"Name\")"}},
        {"an index on expressions",
         postgres.CreateSchemaObject(SchemaRecord(K::Index, "t", "ix", {{L::Fields, "a, (coalesce(a, b))"}}), false),
         {"-- Index ix on t is not written here: its terms are expressions in another engine's SQL"}},
        {"an index the other engine named",
         postgres.CreateSchemaObject(SchemaRecord(K::Index, "t", "sqlite_autoindex_t_1",
                                                  {{L::Fields, "a"}, {L::IsUnique, "not unique"}}, QString(), true),
                                     false),
         {"CREATE INDEX ON \"t\" (\"a\")"}},
        {"another engine's view",
         postgres.CreateSchemaObject(SchemaRecord(K::View, QString(), "v", {{L::Definition, "SELECT 1;"}}), false),
         {"-- View v is not written here: its definition is written in another engine's SQL"}},
        {"a sequence, a value that is no number left out",
         postgres.CreateSchemaObject(SchemaRecord(K::Sequence, QString(), "s",
                                                  {{L::Type, "BIGINT"}, {L::Start, "5"}, {L::Increment, "2"},
                                                   {L::Minimum, "1"}, {L::Maximum, "9; DROP TABLE t"}, {L::Cycle, "no cycle"}}),
                                     false),
         {"CREATE SEQUENCE \"s\" AS bigint INCREMENT BY 2 MINVALUE 1 START WITH 5 NO CYCLE"}},
        {"another engine's trigger", postgres.CreateSchemaObject(SchemaRecord(K::Trigger, "t", "trg", {}), false),
         {"-- Trigger trg on t is not written here: its body is written in another engine's SQL"}},
        {"a column is never made",
         postgres.CreateSchemaObject(ColumnRecord("t", "c", "null", "", "", ""), true), {}},

        {"drop a key", postgres.DropSchemaObject(SchemaRecord(K::PrimaryKey, "sales.t", "t_pkey", {})),
         {"ALTER TABLE \"sales\".\"t\" DROP CONSTRAINT \"t_pkey\""}},
        {"drop a foreign key", postgres.DropSchemaObject(SchemaRecord(K::ForeignKey, "t", "fk", {})),
         {"ALTER TABLE \"t\" DROP CONSTRAINT \"fk\""}},
        {"drop an index in its table's schema", postgres.DropSchemaObject(SchemaRecord(K::Index, "sales.t", "ix", {})),
         {"DROP INDEX \"sales\".\"ix\""}},
        {"drop a trigger", postgres.DropSchemaObject(SchemaRecord(K::Trigger, "t", "trg", {})),
         {"DROP TRIGGER \"trg\" ON \"t\""}},
        {"drop a view", postgres.DropSchemaObject(SchemaRecord(K::View, QString(), "sales.v", {}, "CREATE VIEW x AS SELECT 1")),
         {"DROP VIEW \"sales\".\"v\""}},
        {"drop a materialized view",
         postgres.DropSchemaObject(SchemaRecord(K::View, QString(), "mv", {}, "CREATE MATERIALIZED VIEW \"mv\" AS SELECT 1")),
         {"DROP MATERIALIZED VIEW \"mv\""}},
        {"drop a sequence", postgres.DropSchemaObject(SchemaRecord(K::Sequence, QString(), "s", {})),
         {"DROP SEQUENCE \"s\""}},

        {"nullability and default",
         postgres.AlterColumn(ColumnRecord("t", "c", "null", "0", "", ""), ColumnRecord("t", "c", "not null", "", "", "")),
         {"ALTER TABLE \"t\" ALTER COLUMN \"c\" SET NOT NULL", "ALTER TABLE \"t\" ALTER COLUMN \"c\" DROP DEFAULT"}},
        {"null again, a new default",
         postgres.AlterColumn(ColumnRecord("t", "c", "not null", "", "", ""), ColumnRecord("t", "c", "null", "'x'::text", "", "")),
         {"ALTER TABLE \"t\" ALTER COLUMN \"c\" DROP NOT NULL", "ALTER TABLE \"t\" ALTER COLUMN \"c\" SET DEFAULT 'x'::text"}},
        {"a collation, by the column's type",
         postgres.AlterColumn(ColumnRecord("t", "c", "null", "", "", "", "character varying(20)"),
                              ColumnRecord("t", "c", "null", "", "C", "")),
         {"ALTER TABLE \"t\" ALTER COLUMN \"c\" TYPE character varying(20) COLLATE \"C\""}},
        {"back to the type's collation",
         postgres.AlterColumn(ColumnRecord("t", "c", "null", "", "my.coll", "", "text"), ColumnRecord("t", "c", "null", "", "", "")),
         {"ALTER TABLE \"t\" ALTER COLUMN \"c\" TYPE text"}},
        {"a collation without the type",
         postgres.AlterColumn(ColumnRecord("t", "c", "null", "", "", ""), ColumnRecord("t", "c", "null", "", "C", "")),
         {"-- Column c on t is not written here: its collation is changed with its type, which was not read"}},
        {"an identity added once the column is not null",
         postgres.AlterColumn(ColumnRecord("t", "c", "null", "", "", ""), ColumnRecord("t", "c", "not null", "", "", "always")),
         {"ALTER TABLE \"t\" ALTER COLUMN \"c\" SET NOT NULL",
          "ALTER TABLE \"t\" ALTER COLUMN \"c\" ADD GENERATED ALWAYS AS IDENTITY"}},
        {"an identity's kind",
         postgres.AlterColumn(ColumnRecord("t", "c", "not null", "", "", "always"),
                              ColumnRecord("t", "c", "not null", "", "", "by default")),
         {"ALTER TABLE \"t\" ALTER COLUMN \"c\" SET GENERATED BY DEFAULT"}},
        {"an identity dropped before the column may hold nulls",
         postgres.AlterColumn(ColumnRecord("t", "c", "not null", "", "", "by default"), ColumnRecord("t", "c", "null", "", "", "")),
         {"ALTER TABLE \"t\" ALTER COLUMN \"c\" DROP IDENTITY", "ALTER TABLE \"t\" ALTER COLUMN \"c\" DROP NOT NULL"}},
        {"a serial no longer",
         postgres.AlterColumn(ColumnRecord("t", "it's", "not null", "", "", "auto-increment", "integer"),
                              ColumnRecord("t", "it's", "not null", "", "", "")),
         {"ALTER TABLE \"t\" ALTER COLUMN \"it's\" DROP DEFAULT",
          "DO $quorvane$DECLARE s text := pg_catalog.pg_get_serial_sequence('\"t\"', 'it''s'); "
          "BEGIN IF s IS NOT NULL THEN EXECUTE 'DROP SEQUENCE ' || s; END IF; END$quorvane$"}},
        {"a serial from an identity",
         postgres.AlterColumn(ColumnRecord("sales.t", "id", "not null", "", "", "always", "bigint"),
                              ColumnRecord("sales.t", "id", "not null", "", "", "auto-increment")),
         {"ALTER TABLE \"sales\".\"t\" ALTER COLUMN \"id\" DROP IDENTITY",
          "CREATE SEQUENCE \"sales\".\"t_id_seq\" AS bigint OWNED BY \"sales\".\"t\".\"id\"",
          "SELECT pg_catalog.setval('\"sales\".\"t_id_seq\"', COALESCE(MAX(\"id\"), 0) + 1, false) FROM \"sales\".\"t\"",
          "ALTER TABLE \"sales\".\"t\" ALTER COLUMN \"id\" SET DEFAULT nextval('\"sales\".\"t_id_seq\"'::regclass)"}},
        {"a generated column's expression is left alone",
         postgres.AlterColumn(ColumnRecord("t", "c", "null", "GENERATED ALWAYS AS (a + 1) STORED", "", ""),
                              ColumnRecord("t", "c", "null", "GENERATED ALWAYS AS (a + 2) STORED", "", "")),
         {"-- Column c on t is not written here: a generated column's expression is not changed in place"}},
    };
    // A serial made from an identity gets its own sequence, whose start is set from the rows
    // present. With a highest id of 41, setval receives 42, and its false makes the next value 42
    // itself and not 43. An empty table has no maximum, so COALESCE gives 0 and numbering starts
    // at 1. The default comes last because it refers to the sequence by name.
    for (const auto& c : cases) {
        // Taking a serial away runs in the opposite order: the default uses the sequence, so it is
        // dropped first. The DO block then asks the server for the sequence and skips the drop
        // when there is none. There the table's name is quoted as an identifier inside a string,
        // while the column's name is a plain string with its apostrophe doubled, since
        // pg_get_serial_sequence reads the two differently.
        SCOPED_TRACE(c.Name);
        // Compares whole lists, so a missing, extra or swapped statement fails as well as a wrong
        // word. Drops rely on the record too: an index is qualified by its table's schema, because
        // it lives there, and a view is dropped as materialized when its own statement says it was
        // made so.
        EXPECT_EQ(c.Statements, c.Expected);
    }

    // The names the server makes up: the longer part cut first to 63 bytes,
    // never inside a character.
    EXPECT_EQ(TPostgresDialect::ChosenName(QStringLiteral("orders"), QString(), QStringLiteral("pkey")),
              QStringLiteral("orders_pkey"));
    // With fields given, they stand between the table and the suffix, joined by underscores. At 15
    // bytes the name is far below the limit, so nothing is cut.
    EXPECT_EQ(TPostgresDialect::ChosenName(QStringLiteral("orders"), QStringLiteral("a_b"), QStringLiteral("fkey")),
              QStringLiteral("orders_a_b_fkey"));
    // 60 letters, _col and _key make 68 bytes, 5 over the limit. The table's part is the longer
    // one and gives up all 5, leaving 55 + 4 + 4 = 63, while the field's name stays whole.
    EXPECT_EQ(TPostgresDialect::ChosenName(QString(60, QLatin1Char('t')), QStringLiteral("col"), QStringLiteral("key")),
              QString(55, QLatin1Char('t')) + QStringLiteral("_col_key"));
    // The letter takes two bytes in UTF-8, so 40 of them and _pkey make 85 bytes. The suffix
    // leaves 58 bytes, which hold 29 letters. Counted in characters the name would be 45 long and
    // would wrongly stay uncut.
    EXPECT_EQ(TPostgresDialect::ChosenName(QString(40, QChar(0xE9)), QString(), QStringLiteral("pkey")),
              QString(29, QChar(0xE9)) + QStringLiteral("_pkey"));
}

// ------------------------------------------------------------- schema scripts

// An object of a schema reading, for the script statements' cases.
TSchemaObject SchemaObject(TSchemaKind kind, const QString& table, const QString& name,
                           const QList<QPair<const char*, QString>>& attributes, bool namedByEngine = false,
                           const QString& statement = {})
{
    TSchemaObject object;
    object.Kind = kind;
    object.Table = table;
    object.Name = name;
    object.NamedByEngine = namedByEngine;
    object.Statement = statement;
    // A null string gives an attribute without a value, and an empty but non-null one stays a
    // value, unlike in SchemaRecord. The two helpers also take the statement and the engine-named
    // flag in opposite order, so a call cannot be moved from one to the other unchanged.
    for (const auto& [label, value] : attributes)
        object.Attributes << TSchemaAttribute{QString::fromLatin1(label),
                                              value.isNull() ? std::nullopt : std::optional<QString>(value)};
    return object;
}

// MariaDB's statements for each kind: made from another engine's reading
// (attributes only), and dropped. Its DDL commits as it goes.
TEST(DialectSchemaScript, MariaDbStatementsOfEachKind)
{
    const TMysqlDialect mysql;
    EXPECT_EQ(mysql.Family(), QStringLiteral("MariaDB"));
    // These statements commit as they run, so one that fails halfway leaves the earlier ones in
    // place, and no transaction around a script can undo them.
    EXPECT_FALSE(mysql.TransactionalDdl());
    using namespace SchemaLabel;
    const struct
    {
        // The same record is used for making and for dropping. A name the engine chose is left out
        // when the object is made, but a drop has to use it, as for t_a_key. The primary key is
        // the exception: MariaDB has one per table and drops it without a name.
        TSchemaObject Object;
        // An empty Create means no statement and no comment, as for another engine's check,
        // trigger, view or index expression, where the PostgreSQL dialect writes a comment.
        // Dropping a foreign key takes two statements in this order: the key needs its index while
        // it exists, and dropping the key leaves the index behind. IF EXISTS covers a key that had
        // no index of that name.
        QStringList Create, Drop;
    } cases[] = {
        {SchemaObject(TSchemaKind::PrimaryKey, QStringLiteral("t"), QStringLiteral("t_pkey"), {{Fields, QStringLiteral("a, b`c")}}, true),
         {QStringLiteral("ALTER TABLE `t` ADD PRIMARY KEY (`a`, `b``c`)")},
         {QStringLiteral("ALTER TABLE `t` DROP PRIMARY KEY")}},
        {SchemaObject(TSchemaKind::Unique, QStringLiteral("t"), QStringLiteral("uq"), {{Fields, QStringLiteral("a")}}),
         {QStringLiteral("ALTER TABLE `t` ADD CONSTRAINT `uq` UNIQUE (`a`)")},
         {QStringLiteral("DROP INDEX `uq` ON `t`")}},
        {SchemaObject(TSchemaKind::Unique, QStringLiteral("t"), QStringLiteral("t_a_key"), {{Fields, QStringLiteral("a")}}, true),
         {QStringLiteral("ALTER TABLE `t` ADD UNIQUE (`a`)")},
         {QStringLiteral("DROP INDEX `t_a_key` ON `t`")}},
        {SchemaObject(TSchemaKind::ForeignKey, QStringLiteral("t"), QStringLiteral("fk"),
                      {{Fields, QStringLiteral("a, b")}, {References, QStringLiteral("u v (x, y)")},
                       {OnDelete, QStringLiteral("CASCADE")}, {OnUpdate, QStringLiteral("NO ACTION")}}),
         {QStringLiteral("ALTER TABLE `t` ADD CONSTRAINT `fk` FOREIGN KEY (`a`, `b`) REFERENCES `u v` (`x`, `y`) "
                         "ON DELETE CASCADE ON UPDATE NO ACTION")},
         {QStringLiteral("ALTER TABLE `t` DROP FOREIGN KEY `fk`"), QStringLiteral("DROP INDEX IF EXISTS `fk` ON `t`")}},
        // Every MariaDB key is checked at once.
        {SchemaObject(TSchemaKind::ForeignKey, QStringLiteral("t"), QStringLiteral("fk"),
                      {{Fields, QStringLiteral("a")}, {References, QStringLiteral("u (x)")},
                       {Deferrable, QStringLiteral("DEFERRABLE")}}),
         {QStringLiteral("-- Foreign key fk on t is made NOT DEFERRABLE: this engine checks every key at once"),
          QStringLiteral("ALTER TABLE `t` ADD CONSTRAINT `fk` FOREIGN KEY (`a`) REFERENCES `u` (`x`)")},
         {QStringLiteral("ALTER TABLE `t` DROP FOREIGN KEY `fk`"), QStringLiteral("DROP INDEX IF EXISTS `fk` ON `t`")}},
        // The server names an unnamed key's index after its first field.
        {SchemaObject(TSchemaKind::ForeignKey, QStringLiteral("t"), QStringLiteral("t_ibfk_1"),
                      {{Fields, QStringLiteral("a")}, {References, QStringLiteral("u (x)")}}, true),
         {QStringLiteral("ALTER TABLE `t` ADD FOREIGN KEY (`a`) REFERENCES `u` (`x`)")},
         {QStringLiteral("ALTER TABLE `t` DROP FOREIGN KEY `t_ibfk_1`"), QStringLiteral("DROP INDEX IF EXISTS `a` ON `t`")}},
        {SchemaObject(TSchemaKind::Index, QStringLiteral("t"), QStringLiteral("ix"),
                      {{Fields, QStringLiteral("a DESC, b(10), c")}, {IsUnique, QStringLiteral("unique")}, {Method, QStringLiteral("btree")}}),
         {QStringLiteral("CREATE UNIQUE INDEX `ix` ON `t` (`a` DESC, `b`(10), `c`)")},
         {QStringLiteral("DROP INDEX `ix` ON `t`")}},
        {SchemaObject(TSchemaKind::Index, QStringLiteral("t"), QStringLiteral("ix"),
                      {{Fields, QStringLiteral("a")}, {IsUnique, QStringLiteral("not unique")}, {Method, QStringLiteral("hash")}}),
         {QStringLiteral("CREATE INDEX `ix` ON `t` (`a`) USING HASH")},
         {QStringLiteral("DROP INDEX `ix` ON `t`")}},
        {SchemaObject(TSchemaKind::Index, QStringLiteral("t"), QStringLiteral("ft"),
                      {{Fields, QStringLiteral("a")}, {IsUnique, QStringLiteral("not unique")}, {Method, QStringLiteral("fulltext")}}),
         {QStringLiteral("CREATE FULLTEXT INDEX `ft` ON `t` (`a`)")},
         {QStringLiteral("DROP INDEX `ft` ON `t`")}},
        // Another engine's expression is not MariaDB's.
        {SchemaObject(TSchemaKind::Index, QStringLiteral("t"), QStringLiteral("ix"),
                      {{Fields, QStringLiteral("(lower(a))")}, {IsUnique, QStringLiteral("not unique")}}),
         {},
         {QStringLiteral("DROP INDEX `ix` ON `t`")}},
        {SchemaObject(TSchemaKind::Check, QStringLiteral("t"), QStringLiteral("ck"), {{Expression, QStringLiteral("a > 0")}}),
         {},
         {QStringLiteral("ALTER TABLE `t` DROP CONSTRAINT `ck`")}},
        // A check written on its column's line goes only with the column.
        {SchemaObject(TSchemaKind::Check, QStringLiteral("t"), QStringLiteral("a"), {{Expression, QStringLiteral("`a` > 0")}}, true),
         {},
         {QStringLiteral("-- The check (`a` > 0) of column a on t is part of the column's definition: "
                         "drop it by restating the column with MODIFY COLUMN")}},
        {SchemaObject(TSchemaKind::Trigger, QStringLiteral("t"), QStringLiteral("tr"),
                      {{Timing, QStringLiteral("BEFORE")}, {Events, QStringLiteral("INSERT")}, {Body, QStringLiteral("SET NEW.a = 1")}}),
         {},
         {QStringLiteral("DROP TRIGGER `tr`")}},
        {SchemaObject(TSchemaKind::View, QString(), QStringLiteral("v"), {{Definition, QStringLiteral("SELECT 1")}}),
         {},
         {QStringLiteral("DROP VIEW `v`")}},
        {SchemaObject(TSchemaKind::Sequence, QString(), QStringLiteral("s"),
                      {{Type, QStringLiteral("bigint")}, {Start, QStringLiteral("10")}, {Increment, QStringLiteral("5")},
                       {Minimum, QStringLiteral("1")}, {Maximum, QString()}, {Cycle, QStringLiteral("cycle")}}),
         {QStringLiteral("CREATE SEQUENCE `s` START WITH 10 INCREMENT BY 5 MINVALUE 1 NO MAXVALUE CYCLE")},
         {QStringLiteral("DROP SEQUENCE `s`")}},
        {SchemaObject(TSchemaKind::Column, QStringLiteral("t"), QStringLiteral("a"), {{Nullable, QStringLiteral("null")}}),
         {},
         {}},
    };
    // Attribute texts are taken apart before quoting. In "u v (x, y)" the table is what stands
    // before the bracket, blank included, so it becomes `u v`. In "b(10)" the prefix length stays
    // outside the quotes. The btree method is not written, hash becomes USING HASH at the end, and
    // fulltext becomes a word before INDEX.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Object.Name.toStdString());
        EXPECT_EQ(mysql.CreateSchemaObject(c.Object, false), c.Create);
        EXPECT_EQ(mysql.DropSchemaObject(c.Object), c.Drop);
    }
}

// From a MariaDB reading, the object's own statement; a trigger of several
// statements between delimiters the client reads it whole by.
TEST(DialectSchemaScript, MariaDbStatementsOfItsOwnReading)
{
    const TMysqlDialect mysql;
    using namespace SchemaLabel;
    const TSchemaObject check = SchemaObject(TSchemaKind::Check, QStringLiteral("t"), QStringLiteral("ck"),
                                             {{Expression, QStringLiteral("`a` > 0")}}, false,
                                             QStringLiteral("ALTER TABLE `t` ADD CONSTRAINT `ck` CHECK (`a` > 0)"));
    // The statement is returned as it was read, with no rebuilding from the expression, because
    // the second argument says the reading came from this engine.
    EXPECT_EQ(mysql.CreateSchemaObject(check, true), QStringList{check.Statement});
    const TSchemaObject unnamed = SchemaObject(TSchemaKind::Check, QStringLiteral("t"), QStringLiteral("CONSTRAINT_1"),
                                               {{Expression, QStringLiteral("`a` > 0")}}, true);
    // The record carries no statement, so the text is built from the expression. The name
    // CONSTRAINT_1 was given by the server and is left out, which lets the server number the check
    // again in the table it is added to.
    EXPECT_EQ(mysql.Creation(unnamed), QStringLiteral("ALTER TABLE `t` ADD CHECK (`a` > 0)"));
    // Dropping needs the server's name, since the constraint exists under it. The check named a in
    // the table of the test above has the same expression and also no statement, yet is answered
    // with a comment: the name alone tells a table's check from one on a column's line.
    EXPECT_EQ(mysql.DropSchemaObject(unnamed), QStringList{QStringLiteral("ALTER TABLE `t` DROP CONSTRAINT `CONSTRAINT_1`")});
    // A check on its column's line is made and dropped by restating the column.
    const TSchemaObject onColumn = SchemaObject(
        TSchemaKind::Check, QStringLiteral("t"), QStringLiteral("a"), {{Expression, QStringLiteral("`a` > 0")}}, true,
        QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `a` int(11) NULL DEFAULT 1 CHECK (`a` > 0)"));
    EXPECT_EQ(mysql.CreateSchemaObject(onColumn, true), QStringList{onColumn.Statement});
    // The drop is the same MODIFY COLUMN with the CHECK clause taken off its end. The type, NULL
    // and the default must stay in it, because MODIFY COLUMN replaces the column's whole
    // definition and loses whatever it does not repeat.
    EXPECT_EQ(mysql.DropSchemaObject(onColumn),
              QStringList{QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `a` int(11) NULL DEFAULT 1")});

    const TSchemaObject simple = SchemaObject(TSchemaKind::Trigger, QStringLiteral("t"), QStringLiteral("tr"),
                                              {{Timing, QStringLiteral("AFTER")}, {Events, QStringLiteral("UPDATE")},
                                               {Body, QStringLiteral("SET @n = 1")}});
    // The body is a single statement without a semicolon inside, so the client can read it with
    // its usual delimiter and no DELIMITER lines are needed.
    EXPECT_EQ(mysql.CreateSchemaObject(simple, true),
              QStringList{QStringLiteral("CREATE TRIGGER `tr` AFTER UPDATE ON `t` FOR EACH ROW SET @n = 1")});
    const TSchemaObject compound = SchemaObject(TSchemaKind::Trigger, QStringLiteral("t"), QStringLiteral("tr"),
                                                {{Timing, QStringLiteral("AFTER")}, {Events, QStringLiteral("UPDATE")},
                                                 {Body, QStringLiteral("BEGIN SET @n = 1; SET @m = 2; END")}});
    // The semicolons inside BEGIN and END would make the client send the trigger in pieces, so the
    // delimiter is changed to ;; around it. The text ends with DELIMITER and a blank: a semicolon
    // put after the statement, as a script does, becomes the argument that restores the usual
    // delimiter. Trimming that blank would break the last line.
    EXPECT_EQ(mysql.CreateSchemaObject(compound, true),
              QStringList{QStringLiteral("DELIMITER ;;\nCREATE TRIGGER `tr` AFTER UPDATE ON `t` FOR EACH ROW "
                                         "BEGIN SET @n = 1; SET @m = 2; END ;;\nDELIMITER ")});
    const TSchemaObject view = SchemaObject(TSchemaKind::View, QString(), QStringLiteral("v"),
                                            {{Definition, QStringLiteral("select 1 AS `a`")}});
    EXPECT_EQ(mysql.CreateSchemaObject(view, true), QStringList{QStringLiteral("CREATE VIEW `v` AS select 1 AS `a`")});
}

// MODIFY COLUMN restates the column: its type from the column as MariaDB
// read it, what it should be from the wanted one; another engine's default
// and collation are not MariaDB's, so the column keeps its own; a column
// whose type is not known gets a comment, never a wrong statement.
TEST(DialectSchemaScript, MariaDbAlterColumn)
{
    const TMysqlDialect mysql;
    using namespace SchemaLabel;
    // Describes column c of table t. The statement is the column's line as MariaDB writes it, name
    // and full type included, and an empty one stands for a column read from another engine. Null
    // strings give attributes without a value, so a wanted column without a default is told apart
    // from one whose default is an empty text.
    const auto column = [](const QString& statement, const QString& nullable, const QString& defaultValue,
                           const QString& collation, const QString& identity) {
        return SchemaObject(TSchemaKind::Column, QStringLiteral("t"), QStringLiteral("c"),
                            {{Nullable, nullable}, {Default, defaultValue}, {Collation, collation}, {Identity, identity}},
                            false, statement);
    };
    const TSchemaObject current = column(QStringLiteral("`c` varchar(20)"), QStringLiteral("null"), QStringLiteral("'a'"),
                                         QString(), QString());
    const struct
    {
        TSchemaObject From, To;
        // A single statement, since MODIFY COLUMN carries every change at once. Its clauses come
        // in a fixed order: type, collation, nullability, default, auto-increment and last the
        // check.
        QString Statement;
    } cases[] = {
        {current, column(QStringLiteral("`c` varchar(30)"), QStringLiteral("not null"), QStringLiteral("'b'"),
                         QStringLiteral("utf8mb4_bin"), QString()),
         QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` varchar(20) COLLATE utf8mb4_bin NOT NULL DEFAULT 'b'")},
        {current, column(QStringLiteral("`c` varchar(20)"), QStringLiteral("null"), QString(), QString(), QString()),
         QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` varchar(20) NULL")},
        {column(QStringLiteral("`c` int(11)"), QStringLiteral("not null"), QString(), QString(), QString()),
         column(QStringLiteral("`c` int(11)"), QStringLiteral("not null"), QString(), QString(), QStringLiteral("auto-increment")),
         QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` int(11) NOT NULL AUTO_INCREMENT")},
        // The check on the column's line is the wanted column's; against
        // another engine's column the column keeps its own.
        {column(QStringLiteral("`c` int(11) CHECK (`c` > 0)"), QStringLiteral("null"), QString(), QString(), QString()),
         column(QStringLiteral("`c` int(11)"), QStringLiteral("not null"), QString(), QString(), QString()),
         QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` int(11) NOT NULL")},
        {column(QStringLiteral("`c` int(11)"), QStringLiteral("null"), QString(), QString(), QString()),
         column(QStringLiteral("`c` int(11) CHECK (`c` < 9)"), QStringLiteral("not null"), QString(), QString(), QString()),
         QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` int(11) NOT NULL CHECK (`c` < 9)")},
        {column(QStringLiteral("`c` int(11) CHECK (`c` > 0)"), QStringLiteral("null"), QString(), QString(), QString()),
         column(QString(), QStringLiteral("not null"), QString(), QString(), QString()),
         QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` int(11) NOT NULL CHECK (`c` > 0)")},
        {current, column(QString(), QStringLiteral("not null"), QStringLiteral("'b'::text"), QStringLiteral("C"), QString()),
         QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` varchar(20) NOT NULL DEFAULT 'a'")},
        {column(QString(), QStringLiteral("null"), QString(), QString(), QString()),
         column(QString(), QStringLiteral("not null"), QString(), QString(), QString()),
         QStringLiteral("-- Column c of t: its full type is not known here; change it by hand to "
                        "null: not null, default: none, collation: none, identity: none")},
    };
    // In the first case the wanted column is varchar(30), yet varchar(20) is written: a change of
    // type is not made here. A wanted default without a value drops the old one, as the restated
    // column does not repeat it. If the wanted column has no statement, it comes from another
    // engine, so nullability is taken from it while the default 'a' and the check stay the
    // column's own.
    for (const auto& c : cases)
        EXPECT_EQ(mysql.AlterColumn(c.From, c.To), QStringList{c.Statement});
}

// A data source's schema script is in the SQL of the engine behind it.
TEST(DialectSchemaScript, OdbcWritesInTheEngineBehindIt)
{
    // The quote characters handed in match those of the MySQL dialect, so the statements read the
    // same whether a name is quoted by the wrapper or by the engine behind it.
    const TOdbcDialect odbc(QStringLiteral("`"), QStringLiteral("`"), std::make_unique<TMysqlDialect>());
    const TSchemaObject index = SchemaObject(TSchemaKind::Index, QStringLiteral("t"), QStringLiteral("ix"),
                                             {{SchemaLabel::Fields, QStringLiteral("a")}});
    EXPECT_FALSE(odbc.TransactionalDdl());
    // The family is the wrapper's own word and not that of the engine it holds, which would answer
    // MariaDB. Code that compares families therefore does not take a data source for the engine
    // behind it, although its statements are in that engine's SQL.
    EXPECT_EQ(odbc.Family(), QStringLiteral("SQL"));
    EXPECT_EQ(odbc.CreateSchemaObject(index, false), QStringList{QStringLiteral("CREATE INDEX `ix` ON `t` (`a`)")});
    EXPECT_EQ(odbc.DropSchemaObject(index), QStringList{QStringLiteral("DROP INDEX `ix` ON `t`")});
}

// Both scripts of a comparison, each in its own side's dialect, from rows
// handed in: no database is involved.
TEST(DialectSyncScript, EachSideInItsOwnDialect)
{
    // The field is spelled Name here and name in the row below. The scripts are expected to use
    // the spelling of the table's fields, so the values are matched to the fields without regard
    // to case.
    const QList<TFieldDef> fields{{QStringLiteral("id"), ftInteger, 0}, {QStringLiteral("Name"), ftString, 20},
                                  {QStringLiteral("ok"), ftBoolean, 0}};
    // The table's name is given twice: plain for the comment line at the head of the script, and
    // already quoted in its side's dialect for the statements, which use it as it is. The last
    // list holds the key fields that go into the WHERE of an update or a delete.
    const TSyncTable table1{QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("\"t\""), fields,
                            {QStringLiteral("id")}};
    const TSyncTable table2{QStringLiteral("Two"), QStringLiteral("t"), QStringLiteral("`t`"), fields,
                            {QStringLiteral("id")}};
    const TPostgresDialect postgres;
    const TMysqlDialect mysql;
    // Each table is paired with the dialect its statements are written in. With both flags set,
    // Lines returns the two scripts one after the other, the one that changes System 2 first.
    TSyncScript script(table1, postgres, table2, mysql, true, true);
    const TSyncRow row{{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("ok")},
                       {TVariant::Integer(1), TVariant::Text("it's \\"), TVariant::Boolean(true)}};
    // The number is the side that has the row. One call feeds both scripts: the row is inserted
    // into System 2, which lacks it, and deleted from System 1 in the script that makes it match
    // System 2.
    script.RowMissing(1, row);
    // The number is the side the values come from, so the update goes to the other one, System 1.
    // System 2's script gets no update from this call, since it would need System 1's values. Only
    // the fields named here are set, and the row's id serves for the WHERE.
    script.FieldsDiffer(2, row, {QStringLiteral("Name"), QStringLiteral("ok")});
    // The same values come out in two forms: the text with a backslash as hex for MariaDB and as
    // an E string for PostgreSQL, and true as 1 and as TRUE. Each script opens with its own
    // dialect's words and has its own COMMIT, so either can be run alone against its database.
    // Statements end in a semicolon, while the comment lines do not.
    EXPECT_EQ(script.Lines(),
              QStringList({QStringLiteral("-- Makes table t of database Two (System 2) match System 1"),
                           QStringLiteral("START TRANSACTION;"),
                           QStringLiteral("INSERT INTO `t` (`id`, `Name`, `ok`) VALUES (1, _utf8mb4 X'69742773205c', 1);"),
                           QStringLiteral("COMMIT;"),
                           QStringLiteral("-- Makes table t of database One (System 1) match System 2"),
                           QStringLiteral("BEGIN;"),
                           QStringLiteral("DELETE FROM \"t\" WHERE \"id\" = 1;"),
                           QStringLiteral("UPDATE \"t\" SET \"Name\" = E'it''s \\\\', \"ok\" = TRUE WHERE \"id\" = 1;"),
                           QStringLiteral("COMMIT;")}));
}

} // namespace
