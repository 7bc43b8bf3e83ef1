// Key values on real tables: binding each kind of key to a lookup parameter
// (and finding the row with it), the value texts under a fixed locale, and
// the value comparison of fields read back.
#include "compare/rows/KeyBinding.h"
#include "access/DataAccess.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

#include <QLocale>

namespace {

// Fixes the user's locale for one test.
class TFixedLocale
{
public:
    explicit TFixedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TFixedLocale() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale American(QLocale::English, QLocale::UnitedStates);

// Row 1 holds ordinary keys, row 2 nothing but nulls, row 3 the awkward
// values (a half currency amount rounding up, a tiny float, false, midnight).
QStringList KeyTable(TDriver driver)
{
    const bool sqlite = driver == TDriver::Sqlite;
    QStringList statements{
        QStringLiteral("CREATE TABLE keyrows (id INTEGER PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
                       " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio %1, price MONEY,"
                       " amount NUMERIC(12,3), day DATE, clock TIME, stamp %2%3)")
            .arg(sqlite ? QStringLiteral("DOUBLE") : QStringLiteral("DOUBLE PRECISION"),
                 sqlite ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP"),
                 sqlite ? QStringLiteral(", raw BINARY(8), varraw VARBINARY(16)") : QString()),
        QStringLiteral("INSERT INTO keyrows (id, name, code, notes, small, whole, big, flag, ratio, price, amount, day, clock, stamp)"
                       " VALUES (1, 'Ann', 'AB', 'memo', 7, -42, 1234, TRUE, 0.1, 12.50, 12.345,"
                       " '2024-02-29', '13:14:15', '2024-02-29 13:14:15')"),
        QStringLiteral("INSERT INTO keyrows (id) VALUES (2)"),
        QStringLiteral("INSERT INTO keyrows (id, name, code, notes, small, whole, big, flag, ratio, price, amount, day, clock, stamp)"
                       " VALUES (3, 'Bob', 'CD', 'more', 8, 43, 5678, FALSE, 0.000001, 13.50, 1.5,"
                       " '2024-03-01', '00:00:00', '2024-03-01 00:00:00')"),
    };
    if (sqlite)
        statements << QStringLiteral("UPDATE keyrows SET raw = X'0102', varraw = X'03' WHERE id = 1");
    return statements;
}

// One row of every kind of value the comparison meets.
QStringList ValueTable(TDriver driver)
{
    const bool sqlite = driver == TDriver::Sqlite;
    const QString real = sqlite ? QStringLiteral("DOUBLE") : QStringLiteral("DOUBLE PRECISION");
    return {
        QStringLiteral("CREATE TABLE vals (one INTEGER, zero INTEGER, minus INTEGER, nint INTEGER,"
                       " onef %1, halff %1, oneb NUMERIC(10,2), yes BOOLEAN, no BOOLEAN,"
                       " abc VARCHAR(10), abcup VARCHAR(10), abcsp VARCHAR(10), empty VARCHAR(10), ntext VARCHAR(10),"
                       " nmemo TEXT, digits VARCHAR(10), word VARCHAR(10), truetext VARCHAR(10), decimaltext VARCHAR(10),"
                       " day DATE, daynum %1, price MONEY, amount NUMERIC(12,3))")
            .arg(real),
        QStringLiteral("INSERT INTO vals VALUES (1, 0, -1, NULL, 1.0, 1.5, 1.00, TRUE, FALSE,"
                       " 'abc', 'ABC', 'abc ', '', NULL, NULL, '1', 'x1', 'True', '1,5',"
                       " '2024-02-29', %1, 12.50, 12.5)")
            .arg(DateToDays(QDate(2024, 2, 29))),
    };
}

class KeyValues : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        AddDatabase(FConfig, GetParam(), QStringLiteral("Db"), KeyTable(GetParam()) + ValueTable(GetParam()));
    }

    // A query on Db, opened.
    std::unique_ptr<TQuery> Open(const QString& text)
    {
        auto query = std::make_unique<TQuery>();
        query->SetDatabaseName(QStringLiteral("Db"));
        query->SetSQLText(text);
        query->Open();
        return query;
    }

    TTempConfig FConfig;
    TFixedLocale FLocale{German};
};

// The binding of each kind of key, with its value text, for the ordinary
// row, the null row and the awkward row; every bound key finds its row
// again, and a null key binds null.
TEST_P(KeyValues, EachKindOfKeyBindsAndShowsItsValue)
{
    struct Case {
        const char* Column;
        TFieldType KeyType;
        TFieldType ParamType;  // afterwards
        const char* Texts[3];  // rows 1, 2 (null), 3
    };
    const Case cases[] = {
        {"name", ftString, ftString, {"Ann", "", "Bob"}},
        {"small", ftSmallint, ftInteger, {"7", "", "8"}},
        {"whole", ftInteger, ftInteger, {"-42", "", "43"}},
        {"big", ftLargeint, ftLargeint, {"1234", "", "5678"}},
        {"flag", ftBoolean, ftBoolean, {"-1", "", "0"}},
        {"ratio", ftFloat, ftFloat, {"0,1", "", "1E-6"}},
        {"price", ftCurrency, ftCurrency, {"12", "", "14"}},
        {"day", ftDate, ftDate, {"29.02.24", "", "01.03.24"}},
        {"clock", ftTime, ftTime, {"13:14:15", "", "00:00:00"}},
        {"stamp", ftDateTime, ftDateTime, {"29.02.24 13:14:15", "", "01.03.24"}},
        // Fixed characters bound and shown without the blanks PostgreSQL
        // pads them with, and still finding their row.
        {"code", ftFixedChar, ftString, {"AB", "", "CD"}},
        {"amount", ftBCD, ftBCD, {"12,345", "", "1,5"}},
        {"notes", ftMemo, ftString, {"memo", "", "more"}},
    };
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.Column);
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(QStringLiteral("%1, row %2").arg(column).arg(row).toStdString());
            const auto key = Open(QStringLiteral("Select %1 from keyrows where id = %2").arg(column).arg(row));
            TField& field = *key->Fields(0);
            ASSERT_EQ(field.DataType(), c.KeyType);
            EXPECT_EQ(field.IsNull(), row == 2);

            TQuery lookup;
            lookup.SetDatabaseName(QStringLiteral("Db"));
            // A parameter made before it is the newest one stays as it was.
            lookup.Params().CreateParam(ftInteger, QStringLiteral("id"), ptInput).SetAsInteger(row);
            lookup.Params().CreateParam(field.DataType(), column, ptInput);
            BindParamValue(lookup, field.DataType(), field);
            const TParam& param = lookup.Params()[1];
            EXPECT_EQ(param.DataType(), c.ParamType);
            EXPECT_EQ(param.IsNull(), row == 2);
            EXPECT_EQ(lookup.Params()[0].Value().IntegerValue(), row);
            EXPECT_EQ(ParamText(lookup, 1), QString::fromUtf8(c.Texts[row - 1]));
            EXPECT_EQ(KeyText(lookup, {QStringLiteral("ID"), column}),
                      QStringLiteral("ID = %1 %2 = %3 ").arg(row).arg(column, QString::fromUtf8(c.Texts[row - 1])));

            // A null key finds nothing; any other finds its row.
            lookup.SetSQLText(QStringLiteral("Select id from keyrows where %1 = :%1").arg(column));
            lookup.Open();
            if (row == 2) {
                EXPECT_TRUE(lookup.Eof());
            } else {
                ASSERT_FALSE(lookup.Eof());
                EXPECT_EQ(lookup.Fields(0)->AsInteger(), row);
            }
        }
    }
}

// Byte keys bind as the bytes they are and find their row. (PostgreSQL
// keeps bytes only as large objects.)
TEST(KeyValuesSqlite, ByteKeysBindAsBytes)
{
    TTempConfig config;
    config.AddSqlite(QStringLiteral("Db"), KeyTable(TDriver::Sqlite));
    struct Case { const char* Column; const char* Text; };
    for (const Case c : {Case{"raw", "0x0102"}, Case{"varraw", "0x03"}}) {
        const QString column = QString::fromLatin1(c.Column);
        SCOPED_TRACE(c.Column);
        TQuery key;
        key.SetDatabaseName(QStringLiteral("Db"));
        key.SetSQLText(QStringLiteral("Select %1 from keyrows where id = 1").arg(column));
        key.Open();
        TField& field = *key.Fields(0);
        TQuery lookup;
        lookup.SetDatabaseName(QStringLiteral("Db"));
        lookup.Params().CreateParam(field.DataType(), column, ptInput);
        BindParamValue(lookup, field.DataType(), field);
        EXPECT_EQ(ParamText(lookup, 0), QString::fromLatin1(c.Text));
        lookup.SetSQLText(QStringLiteral("Select id from keyrows where %1 = :%1").arg(column));
        lookup.Open();
        ASSERT_FALSE(lookup.Eof());
        EXPECT_EQ(lookup.Fields(0)->AsInteger(), 1);
    }
}

// Field values read back from one row, compared in pairs.
TEST_P(KeyValues, FieldValuesCompareByTheirCommonForm)
{
    const auto row = Open(QStringLiteral("Select * from vals"));
    ASSERT_FALSE(row->Eof());
    struct Case { const char* First; const char* Second; const char* Result; };
    const Case cases[] = {
        // Nulls.
        {"nint", "nint", "same"},
        {"nint", "zero", "different"},
        {"ntext", "empty", "different"},
        {"abc", "nint", "different"},
        // A large object that is null reads as empty text.
        {"nmemo", "empty", "same"},
        {"nmemo", "ntext", "different"},
        // Texts compare byte for byte.
        {"abc", "abc", "same"},
        {"abc", "abcup", "different"},
        {"abc", "abcsp", "different"},
        // Numbers.
        {"one", "onef", "same"},
        {"one", "halff", "different"},
        {"one", "oneb", "same"},
        {"onef", "oneb", "same"},
        {"price", "amount", "same"},
        {"digits", "one", "same"},
        {"decimaltext", "halff", "same"},
        // Booleans: true is -1.
        {"minus", "yes", "same"},
        {"one", "yes", "different"},
        {"zero", "no", "same"},
        {"truetext", "yes", "same"},
        {"truetext", "no", "different"},
        // Dates are days.
        {"day", "daynum", "same"},
        {"day", "one", "different"},
        // No common form.
        {"word", "one", "Invalid variant type conversion"},
        {"abc", "day", "Invalid variant type conversion"},
        {"abc", "yes", "Invalid variant type conversion"},
        {"empty", "oneb", "Invalid variant type conversion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.First) + " against " + c.Second);
        TField* first = row->FindField(QString::fromLatin1(c.First));
        TField* second = row->FindField(QString::fromLatin1(c.Second));
        ASSERT_TRUE(first && second);
        QString result;
        const QString error = ErrorOf([&] {
            result = SameFieldValue(first->AsVariant(), second->AsVariant()) ? QStringLiteral("same") : QStringLiteral("different");
        });
        EXPECT_EQ(error.isEmpty() ? result : error, QString::fromLatin1(c.Result));
        // The order of the two values never matters.
        const QString reversed = ErrorOf([&] {
            result = SameFieldValue(second->AsVariant(), first->AsVariant()) ? QStringLiteral("same") : QStringLiteral("different");
        });
        EXPECT_EQ(reversed.isEmpty() ? result : reversed, QString::fromLatin1(c.Result));
    }
}

// The key and value tables are written in SQLite's and PostgreSQL's types
// (MONEY among them), which MariaDB does not have.
INSTANTIATE_TEST_SUITE_P(Drivers, KeyValues, testing::ValuesIn(DriversExcept({TDriver::MariaDb, TDriver::Odbc})), DriverName);

TEST(FloatText, GeneralFormatWithFifteenDigits)
{
    struct Case { double Value; const char* German; const char* American; };
    const Case cases[] = {
        {0, "0", "0"},
        {0.1, "0,1", "0.1"},
        {1.5, "1,5", "1.5"},
        {-12345.678, "-12345,678", "-12345.678"},
        {100, "100", "100"},
        {1.0 / 3, "0,333333333333333", "0.333333333333333"},
        {2.0 / 3, "0,666666666666667", "0.666666666666667"},
        // Scientific below 0.00001 ...
        {0.00001, "0,00001", "0.00001"},
        {0.000001, "1E-6", "1E-6"},
        {-0.00000025, "-2,5E-7", "-2.5E-7"},
        // ... and with more than 15 digits before the point.
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15", "1.23456789012346E15"},
        {1e20, "1E20", "1E20"},
        // Rounding to 15 digits decides the form.
        {0.0000099999999999999999, "0,00001", "0.00001"},
        {999999999999999.9, "1E15", "1E15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.American);
        {
            TFixedLocale locale(German);
            EXPECT_EQ(FloatText(c.Value), QString::fromLatin1(c.German));
        }
        TFixedLocale locale(American);
        EXPECT_EQ(FloatText(c.Value), QString::fromLatin1(c.American));
    }
}

// Parameters set by hand show as their type says; no database is needed.
TEST(ParamText, CurrencyRoundsHalfToEvenAndTimesFollowTheLocale)
{
    TQuery query;
    struct Case { std::function<void(TParam&)> Set; const char* Text; };
    const double day = DateToDays(QDate(2024, 2, 29));
    const double clock = TimeToDays(QTime(13, 14, 15));
    const std::vector<Case> cases = {
        {[](TParam& p) { p.SetAsCurrency(TCurrency{125000}); }, "12"},
        {[](TParam& p) { p.SetAsCurrency(TCurrency{135000}); }, "14"},
        {[](TParam& p) { p.SetAsCurrency(TCurrency{-125000}); }, "-12"},
        {[](TParam& p) { p.SetAsCurrency(TCurrency{-135000}); }, "-14"},
        {[](TParam& p) { p.SetAsCurrency(TCurrency{125001}); }, "13"},
        {[](TParam& p) { p.SetAsCurrency(TCurrency{124999}); }, "12"},
        {[](TParam& p) { p.SetAsCurrency(TCurrency{5000}); }, "0"},
        // Money read in full, beyond the range of currency.
        {[](TParam& p) { p.SetAsVariant(ftCurrency, TVariant::Decimal("92233720368547758.07")); }, "92233720368547758"},
        {[](TParam& p) { p.SetAsVariant(ftCurrency, TVariant::Decimal("-92233720368547758.08")); }, "-92233720368547758"},
        {[](TParam& p) { p.SetAsVariant(ftCurrency, TVariant::Decimal("1000000000000000.5")); }, "1000000000000000"},
        {[](TParam& p) { p.SetAsVariant(ftCurrency, TVariant::Decimal("1000000000000001.5")); }, "1000000000000002"},
        {[](TParam& p) { p.SetAsVariant(ftCurrency, TVariant::Decimal("99.51")); }, "100"},
        {[](TParam& p) { p.SetAsVariant(ftCurrency, TVariant::Decimal("-1.05")); }, "-1"},
        {[](TParam& p) { p.SetAsVariant(ftCurrency, TVariant::Decimal("-0.5")); }, "0"},
        {[](TParam& p) { p.SetAsBoolean(true); }, "-1"},
        {[](TParam& p) { p.SetAsInteger(-7); }, "-7"},
        {[](TParam& p) { p.SetAsString(QStringLiteral("Grüße ")); }, "Grüße "},
        {[&](TParam& p) { p.SetAsDate(day); }, "2/29/24"},
        {[&](TParam& p) { p.SetAsTime(clock); }, "1:14:15 PM"},
        {[&](TParam& p) { p.SetAsDateTime(day + clock); }, "2/29/24 1:14:15 PM"},
        {[&](TParam& p) { p.SetAsDateTime(day); }, "2/29/24"},
        // One millisecond past midnight is not midnight.
        {[&](TParam& p) { p.SetAsDateTime(day + 1.0 / 86400000); }, "2/29/24 12:00:00 AM"},
        // Before 1899 the time of day still counts forward.
        {[&](TParam& p) { p.SetAsDateTime(-1.25); }, "12/29/99 6:00:00 AM"},
        {[](TParam& p) { p.SetAsFloat(0.5); }, "0.5"},
    };
    TFixedLocale locale(American);
    EXPECT_EQ(LongTimeFormat(), QStringLiteral("h:mm:ss AP"));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Text);
        cases[i].Set(query.Params().CreateParam(ftUnknown, QStringLiteral("p%1").arg(i), ptInput));
        EXPECT_EQ(ParamText(query, int(i)), QString::fromUtf8(cases[i].Text));
    }
    // A parameter that has no value, and an exact decimal given as currency.
    query.Params().CreateParam(ftInteger, QStringLiteral("empty"), ptInput);
    EXPECT_EQ(ParamText(query, query.Params().Count() - 1), QString());
    query.Params().CreateParam(ftBCD, QStringLiteral("bcd"), ptInput).SetAsCurrency(TCurrency{12500});
    query.Params().Last().SetDataType(ftBCD);
    EXPECT_EQ(ParamText(query, query.Params().Count() - 1), QStringLiteral("1.25"));
    EXPECT_EQ(ErrorOf([&] { ParamText(query, query.Params().Count()); }),
              QStringLiteral("List index out of bounds (%1)").arg(query.Params().Count()));
}

// Values of kinds that fields give rarely side by side.
TEST(SameFieldValue, RulesForEveryPairOfKinds)
{
    TFixedLocale locale(German);
    const TVariant text = TVariant::Text("1,5");
    struct Case { TVariant First; TVariant Second; const char* Result; };
    const Case cases[] = {
        {TVariant(), TVariant(), "same"},
        {TVariant(), TVariant::Text(""), "different"},
        {TVariant(), TVariant::Integer(0), "different"},
        {TVariant::Float(0.1), TVariant::Currency(TCurrency{1000}), "same"},
        {TVariant::Float(1.5), text, "same"},
        {TVariant::Integer(1), TVariant::Float(1.0), "same"},
        {TVariant::Integer(2), TVariant::Text(" 2 "), "same"},
        {TVariant::Currency(TCurrency{15000}), text, "same"},
        {TVariant::DateTime(1.5), text, "same"},
        {TVariant::DateTime(-1), TVariant::Boolean(true), "same"},
        {TVariant::Boolean(false), TVariant::Text("0"), "same"},
        {TVariant::Boolean(true), TVariant::Text("FALSE"), "different"},
        {TVariant::Boolean(true), TVariant::Boolean(true), "same"},
        {TVariant::Text("1.5"), TVariant::Float(1.5), "Invalid variant type conversion"},
        {TVariant::Text(""), TVariant::Integer(0), "Invalid variant type conversion"},
        {TVariant::Float(1e300), TVariant::Currency(TCurrency{0}), "Invalid variant type conversion"},
    };
    for (const Case& c : cases) {
        QString result;
        const QString error = ErrorOf([&] {
            result = SameFieldValue(c.First, c.Second) ? QStringLiteral("same") : QStringLiteral("different");
        });
        EXPECT_EQ(error.isEmpty() ? result : error, QString::fromLatin1(c.Result)) << (&c - cases);
    }
}

} // namespace
