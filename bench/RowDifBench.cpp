// Times the row comparison on two tables of N rows each (integer key, text,
// float, numeric, date, timestamp, Boolean and a 40-character text), where
// 1% of the rows are missing on each side and 1% differ in one field: SQLite
// against SQLite, PostgreSQL against PostgreSQL and MariaDB against MariaDB
// (both servers reached over TCP on 127.0.0.1), SQLite against PostgreSQL,
// and PostgreSQL and MariaDB with their keys looked up in blocks as where only the
// database can compare them. Runs the comparison headless, checks the lines
// against the lines expected, and prints per pair the way the rows were
// walked, the program's time, the floor measured in the same run (sqldiff
// on the same SQLite files; a COPY of both tables through libpq; a full
// read of both MariaDB tables through its client library; for SQLite against PostgreSQL the sum of a
// full read of the SQLite table and a COPY of the PostgreSQL one), the
// ratio and the peak memory of the run.
//   bench_rowdif [N] [pairs] [PostgreSQL info file] [cleared]
// N defaults to 100000; pairs is "all" (the default) or a comma list of
// sqlite, postgres, mariadb, cross, batch, textkeys ("both" is
// sqlite,postgres; textkeys: the same tables keyed by the number as text
// under a collation blind to letter case, MariaDB's utf8mb4_general_ci and
// a PostgreSQL ICU collation that is not deterministic; typedkeys:
// PostgreSQL tables keyed by a date, a timestamp with time zone, a numeric,
// a uuid, a double precision and an interval, each a pair of its own, or
// one of them: datekeys, timestamptzkeys, numerickeys, uuidkeys, floatkeys,
// intervalkeys; mytimestampkeys: MariaDB tables keyed by a TIMESTAMP, which
// it reads in the session's time zone), to which "sql"
// adds, after each pair's run, the same run with "Generate SQL" ticked and
// its time against the run without (the scripts are checked to hold one
// statement per missing or differing row). The
// PostgreSQL cluster is the one scripts/pg-test-cluster.sh describes
// ($QUORVANE_PG_INFO; "-" for it), the MariaDB server the one
// scripts/mariadb-test-server.sh describes ($QUORVANE_MARIADB_INFO). With
// "cleared" the runs have both boxes cleared. A pair whose server is not
// there is skipped; exits with 77 when nothing ran.
#include "bench/BenchSupport.h"
#include "tests/HeadlessHost.h"
#include "compare/rows/RowDif.h"
#include "compare/rows/ChooseWalk.h"
#include "tests/TestSupport.h"
#include "access/DataAccess.h"
#include "base/Exception.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <mysql.h>

namespace {

// Runs statements on a connection of its own, set up by configure.
void Exec(const QString& driver, const std::function<void(QSqlDatabase&)>& configure, const QStringList& statements)
{
    static int counter = 0;
    const QString name = QStringLiteral("bench-setup-%1").arg(++counter);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        configure(db);
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery query(db);
        for (const QString& statement : statements)
            if (error.isEmpty() && !query.exec(statement))
                error = statement.left(200) + QStringLiteral(": ") + query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw Exception(error);
}

// The fields after the key, in table order; row i of System 2 differs from
// System 1's in field (i / 100) % 7 when i % 100 == 3.
const char* const FieldNames[] = {"name", "ratio", "amount", "day", "stamp", "flag", "note"};

bool MissingOnLive(int i) { return i % 100 == 1; }
bool MissingOnDev(int i) { return i % 100 == 2; }
bool Differs(int i) { return i % 100 == 3; }

// Puts each value in place of its token ("{n}", "{d0}" ...); the SQL holds
// too many "%" signs for QString::arg.
QString Fill(QString text, const QList<QPair<QString, QString>>& values)
{
    for (const auto& [token, value] : values)
        text.replace(token, value);
    return text;
}

// The tokens of one side: "{n}", "{missing}" (the remainder of i / 100 that
// this side lacks) and "{d0}" to "{d6}", true where row i differs in field k.
QList<QPair<QString, QString>> SideValues(int n, bool live, const QString& trueText, const QString& falseText)
{
    QList<QPair<QString, QString>> values{{QStringLiteral("{n}"), QString::number(n)},
                                          {QStringLiteral("{missing}"), live ? QStringLiteral("1") : QStringLiteral("2")}};
    for (int k = 0; k < 7; ++k)
        values.append({QStringLiteral("{d%1}").arg(k),
                       QStringLiteral("(NOT ") + (live ? trueText : falseText)
                           + QStringLiteral(" AND i % 100 = 3 AND (i / 100) % 7 = ") + QString::number(k)
                           + QLatin1Char(')')});
    return values;
}

// The table of one side as an INSERT ... SELECT over 1..n in key order, in
// each driver's words.
QStringList SqliteTable(int n, bool live)
{
    return {
        QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(30), ratio DOUBLE, amount NUMERIC(12,2),"
                       " day DATE, stamp DATETIME, flag BOOLEAN, note VARCHAR(40))"),
        Fill(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {n})"
                 " INSERT INTO t SELECT i,"
                 " CASE WHEN {d0} THEN 'dev ' ELSE 'name ' END || i,"
                 " i * 0.25 + CASE WHEN {d1} THEN 1 ELSE 0 END,"
                 " (i % 100000) / 100.0 + CASE WHEN {d2} THEN 1 ELSE 0 END,"
                 " date('2020-01-01', '+' || (i % 3000 + CASE WHEN {d3} THEN 1 ELSE 0 END) || ' days'),"
                 " datetime('2020-01-01 00:00:00', '+' || (i + CASE WHEN {d4} THEN 1 ELSE 0 END) || ' seconds'),"
                 " CASE WHEN {d5} THEN 1 - i % 2 ELSE i % 2 END,"
                 " CASE WHEN {d6} THEN printf('x%039d', i) ELSE printf('%040d', i) END"
                 " FROM n WHERE i % 100 <> {missing}"),
             SideValues(n, live, QStringLiteral("1"), QStringLiteral("0"))),
    };
}

// The key is an integer, or with keyType the number as text of that type,
// or with keyValue the value of that type made from i.
QStringList PostgresTable(int n, bool live, const QString& keyType = QStringLiteral("INTEGER"),
                          const QString& keyValue = QStringLiteral("i"))
{
    return {
        QStringLiteral("CREATE TABLE t (id %1 PRIMARY KEY, name VARCHAR(30), ratio DOUBLE PRECISION,"
                       " amount NUMERIC(12,2), day DATE, stamp TIMESTAMP, flag BOOLEAN, note VARCHAR(40))").arg(keyType),
        Fill(QStringLiteral(
                 "INSERT INTO t SELECT {key},"
                 " CASE WHEN {d0} THEN 'dev ' ELSE 'name ' END || i,"
                 " i * 0.25 + CASE WHEN {d1} THEN 1 ELSE 0 END,"
                 " (i % 100000) / 100.0 + CASE WHEN {d2} THEN 1 ELSE 0 END,"
                 " DATE '2020-01-01' + (i % 3000 + CASE WHEN {d3} THEN 1 ELSE 0 END),"
                 " TIMESTAMP '2020-01-01' + (i + CASE WHEN {d4} THEN 1 ELSE 0 END) * INTERVAL '1 second',"
                 " (i % 2 = 1) <> {d5},"
                 " CASE WHEN {d6} THEN 'x' || lpad(i::text, 39, '0') ELSE lpad(i::text, 40, '0') END"
                 " FROM generate_series(1, {n}) AS i WHERE i % 100 <> {missing}"),
             SideValues(n, live, QStringLiteral("true"), QStringLiteral("false")) + QList<QPair<QString, QString>>{{QStringLiteral("{key}"), keyValue}}),
        QStringLiteral("VACUUM ANALYZE t"),
    };
}

// The key as PostgresTable makes it.
QStringList MariadbTable(int n, bool live, const QString& keyType = QStringLiteral("INTEGER"),
                         const QString& keyValue = QStringLiteral("i"))
{
    return {
        QStringLiteral("CREATE TABLE t (id %1 PRIMARY KEY, name VARCHAR(30), ratio DOUBLE, amount DECIMAL(12,2),"
                       " day DATE, stamp DATETIME, flag BOOLEAN, note VARCHAR(40))").arg(keyType),
        Fill(QStringLiteral(
                 "INSERT INTO t SELECT {key},"
                 " CONCAT(CASE WHEN {d0} THEN 'dev ' ELSE 'name ' END, i),"
                 " i * 0.25 + CASE WHEN {d1} THEN 1 ELSE 0 END,"
                 " (i % 100000) / 100.0 + CASE WHEN {d2} THEN 1 ELSE 0 END,"
                 " DATE '2020-01-01' + INTERVAL (i % 3000 + CASE WHEN {d3} THEN 1 ELSE 0 END) DAY,"
                 " TIMESTAMP '2020-01-01 00:00:00' + INTERVAL (i + CASE WHEN {d4} THEN 1 ELSE 0 END) SECOND,"
                 " (i % 2 = 1) <> {d5},"
                 " CASE WHEN {d6} THEN CONCAT('x', LPAD(i, 39, '0')) ELSE LPAD(i, 40, '0') END"
                 " FROM (SELECT seq AS i FROM seq_1_to_{n}) AS s WHERE i % 100 <> {missing}"),
             SideValues(n, live, QStringLiteral("TRUE"), QStringLiteral("FALSE"))
                 + QList<QPair<QString, QString>>{{QStringLiteral("{key}"), keyValue}})
            .replace(QStringLiteral("i / 100"), QStringLiteral("i DIV 100")),
    };
}

// ------------------------------------------------------------ the floors

// sqldiff on the two files, its output thrown away; negative without it.
double SqldiffSeconds(const QString& file1, const QString& file2)
{
    const QString sqldiff = QStandardPaths::findExecutable(QStringLiteral("sqldiff"));
    if (sqldiff.isEmpty())
        return -1;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(sqldiff, {file1, file2});
    process.waitForFinished(-1);
    return Seconds(timer);
}

// A COPY of the table through libpq over TCP, every row fetched.
double CopySeconds(const TCluster& cluster, const QString& database)
{
    const QByteArray conninfo = QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3")
                                    .arg(cluster.Port).arg(cluster.User, database).toUtf8();
    QElapsedTimer timer;
    timer.start();
    PGconn* connection = PQconnectdb(conninfo.constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(connection));
        PQfinish(connection);
        throw Exception(QStringLiteral("COPY: ") + message);
    }
    PQclear(PQexec(connection, "COPY t TO STDOUT"));
    char* row = nullptr;
    while (PQgetCopyData(connection, &row, 0) > 0)
        PQfreemem(row);
    PQclear(PQgetResult(connection));
    PQfinish(connection);
    return Seconds(timer);
}

// The table read through the MariaDB client library over TCP, row by row
// as the server sends it (as its command-line client's --quick reads).
double ClientReadSeconds(const TServerInfo& server, const QString& database)
{
    QElapsedTimer timer;
    timer.start();
    MYSQL* connection = mysql_init(nullptr);
    const QByteArray user = server.User.toUtf8();
    const QByteArray name = database.toUtf8();
    if (!mysql_real_connect(connection, "127.0.0.1", user.constData(), nullptr, name.constData(),
                            unsigned(server.Port), nullptr, 0)) {
        const QString message = QString::fromUtf8(mysql_error(connection));
        mysql_close(connection);
        throw Exception(QStringLiteral("MariaDB read: ") + message);
    }
    MYSQL_RES* result = mysql_query(connection, "SELECT * FROM t") == 0 ? mysql_use_result(connection) : nullptr;
    if (!result) {
        const QString message = QString::fromUtf8(mysql_error(connection));
        mysql_close(connection);
        throw Exception(QStringLiteral("MariaDB read: ") + message);
    }
    qint64 values = 0;
    const unsigned int fields = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result))
        for (unsigned int i = 0; i < fields; ++i)
            values += row[i] ? 1 : 0;
    mysql_free_result(result);
    mysql_close(connection);
    if (values == 0)
        std::printf("(the MariaDB read found no values)\n");
    return Seconds(timer);
}

// Every value of every row of the table read through Qt's driver, the
// connection set up by configure.
double FullReadSeconds(const QString& driver, const std::function<void(QSqlDatabase&)>& configure)
{
    static int counter = 0;
    const QString name = QStringLiteral("bench-read-%1").arg(++counter);
    double seconds = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        configure(db);
        QElapsedTimer timer;
        timer.start();
        if (!db.open())
            throw Exception(db.lastError().text());
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT * FROM t")))
            throw Exception(query.lastError().text());
        qint64 touched = 0;
        while (query.next())
            for (int i = 0; i < 8; ++i)
                touched += query.value(i).isNull() ? 0 : 1;
        seconds = Seconds(timer);
        if (touched == 0)
            std::printf("(the full read found no values)\n");
    }
    QSqlDatabase::removeDatabase(name);
    return seconds;
}

// How many statements of each kind both scripts hold together: each side's
// missing rows are inserted on it and deleted from the other, each
// differing row updated on both.
struct TScriptCounts
{
    int Inserts = 0;
    int Deletes = 0;
    int Updates = 0;
    bool operator==(const TScriptCounts&) const = default;
};

TScriptCounts ExpectedCounts(int n)
{
    TScriptCounts counts;
    for (int i = 1; i <= n; ++i) {
        const int missing = (MissingOnLive(i) ? 1 : 0) + (MissingOnDev(i) ? 1 : 0);
        counts.Inserts += missing;
        counts.Deletes += missing;
        counts.Updates += Differs(i) && !MissingOnLive(i) && !MissingOnDev(i) ? 2 : 0;
    }
    return counts;
}

TScriptCounts CountsOf(const QStringList& script)
{
    TScriptCounts counts;
    for (const QString& line : script) {
        counts.Inserts += line.startsWith(QStringLiteral("INSERT ")) ? 1 : 0;
        counts.Deletes += line.startsWith(QStringLiteral("DELETE ")) ? 1 : 0;
        counts.Updates += line.startsWith(QStringLiteral("UPDATE ")) ? 1 : 0;
    }
    return counts;
}

// The key of row i as the lines print it.
using TKeyText = std::function<QString(int)>;
QString NumberKey(int i) { return QString::number(i); }

// Pass 1's lines in key order, then pass 2's.
QStringList ExpectedLines(int n, const TKeyText& keyText)
{
    QStringList pass1, pass2;
    for (int i = 1; i <= n; ++i) {
        const QString key = keyText(i);
        const QString field = QStringLiteral("Field : %1 is different in id = %2 ")
                                  .arg(QLatin1String(FieldNames[(i / 100) % 7]), key);
        if (!MissingOnLive(i)) {
            if (MissingOnDev(i))
                pass1 << QStringLiteral("Row : id = %1  is not in System 2").arg(key);
            else if (Differs(i))
                pass1 << field;
        }
        if (!MissingOnDev(i)) {
            if (MissingOnLive(i))
                pass2 << QStringLiteral("Row : id = %1  is not in System 1").arg(key);
            else if (Differs(i))
                pass2 << field;
        }
    }
    return pass1 + pass2;
}

// One comparison of the two aliases, printed as a line of the table with
// its floor; false when the lines are not the lines expected. With
// generateSQL the run writes the scripts too, and the line also gives its
// time against withoutSQL, the same run's without them. Keys held as text
// come in the text's order: their lines are checked in any order.
bool MeasureOnce(const char* label, int n, const QString& live, const QString& dev, bool report, double floor,
                 TRowStrategy strategy, bool generateSQL, bool textKeys, double& seconds, double withoutSQL,
                 const TKeyText& keyText)
{
    THeadlessHost host;
    host.KeyPairs = QStringList{QStringLiteral("id<->id")};
    SetComparisonHost(&host);
    SetRowStrategyForTesting(strategy);
    // Each run starts from no open connection, as a run of the program
    // does, so that its peak holds none of the runs before it.
    Session.CloseSessionConnections();
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    try {
        CompareRows(live, QStringLiteral("t"), dev, QStringLiteral("t"), report, report, generateSQL);
    } catch (...) {
        SetComparisonHost(nullptr);
        SetRowStrategyForTesting(TRowStrategy::Automatic);
        throw;
    }
    seconds = Seconds(timer);
    const double peak = PeakMiB();
    SetComparisonHost(nullptr);
    SetRowStrategyForTesting(TRowStrategy::Automatic);

    QStringList lines = host.Shown.value(0);
    const QString floorText = floor > 0 ? QString::number(floor, 'f', 3) : QStringLiteral("n/a");
    const QString ratio = floor > 0 ? QString::number(seconds / floor, 'f', 1) + QLatin1Char('x') : QStringLiteral("n/a");
    const QString label2 = QString::fromLatin1(label) + (generateSQL ? QStringLiteral(" --sql") : QString());
    const QString againstWithout = generateSQL && withoutSQL > 0
                                       ? QStringLiteral(" %1x the run without --sql").arg(seconds / withoutSQL, 0, 'f', 2)
                                       : QString();
    std::printf("| %-28s | %9d | %-16s | %9.3f | %9s | %7s | %8.1f | %7lld |%s%s\n", qPrintable(label2), n,
                qPrintable(RowStrategyName(LastRowStrategy())), seconds, qPrintable(floorText), qPrintable(ratio),
                peak, qlonglong(lines.size()), report ? "" : " boxes cleared", qPrintable(againstWithout));
    std::fflush(stdout);
    QStringList expected = report ? ExpectedLines(n, keyText) : QStringList{QStringLiteral("No Differences Found")};
    if (generateSQL && report) {
        const TScriptCounts counts = CountsOf(lines.mid(expected.size()));
        if (!(counts == ExpectedCounts(n))) {
            const TScriptCounts want = ExpectedCounts(n);
            std::printf("%-10s UNEXPECTED SCRIPTS: %d inserts, %d deletes, %d updates; expected %d, %d, %d\n", label,
                        counts.Inserts, counts.Deletes, counts.Updates, want.Inserts, want.Deletes, want.Updates);
            return false;
        }
        lines = lines.mid(0, expected.size());
    }
    if (textKeys) {
        lines.sort();
        expected.sort();
    }
    if (lines == expected)
        return true;
    std::printf("%-10s UNEXPECTED LINES: %lld found, %lld expected; first found: %s\n", label, qlonglong(lines.size()),
                qlonglong(expected.size()), qPrintable(lines.value(0)));
    for (int i = 0; i < qMin(lines.size(), expected.size()); ++i)
        if (lines[i] != expected[i]) {
            std::printf("  first difference at %d: %s / expected %s\n", i, qPrintable(lines[i]),
                        qPrintable(expected[i]));
            break;
        }
    return false;
}

// The run, and with generateSQL the same run with the scripts after it.
bool Measure(const char* label, int n, const QString& live, const QString& dev, bool report, double floor,
             TRowStrategy strategy, bool generateSQL, bool textKeys = false, const TKeyText& keyText = NumberKey)
{
    double without = 0, with = 0;
    bool ok = MeasureOnce(label, n, live, dev, report, floor, strategy, false, textKeys, without, 0, keyText);
    if (generateSQL)
        ok = MeasureOnce(label, n, live, dev, report, floor, strategy, true, textKeys, with, without, keyText) && ok;
    return ok;
}

// A PostgreSQL key of a type other than integer or text, whose order only
// the server decides unless the client knows it: the type, its value made
// from i, its text in the lines, and whether it sorts as i does.
struct TTypedKey
{
    const char* Name;
    QString Type;
    QString Value;
    TKeyText Text;
    bool InOrderOfI;
};

QList<TTypedKey> TypedKeys()
{
    return {
        {"date", QStringLiteral("DATE"), QStringLiteral("DATE '2000-01-01' + i"),
         [](int i) { return QLocale::c().toString(QDate(2000, 1, 1).addDays(i), QStringLiteral("d MMM yyyy")); }, true},
        {"timestamptz", QStringLiteral("TIMESTAMPTZ"),
         QStringLiteral("TIMESTAMPTZ '2020-01-01 00:00:00+00' + i * INTERVAL '1 second'"),
         [](int i) {
             return QLocale::c().toString(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i).toLocalTime(),
                                          QStringLiteral("d MMM yyyy hh:mm:ss"));
         },
         true},
        {"numeric", QStringLiteral("NUMERIC(12,2)"), QStringLiteral("i * 0.25"),
         [](int i) {
             // Without the zeros that end its fraction.
             QString text = QString::number(i * 0.25, 'f', 2);
             while (text.endsWith(QLatin1Char('0')))
                 text.chop(1);
             if (text.endsWith(QLatin1Char('.')))
                 text.chop(1);
             return text;
         },
         true},
        {"uuid", QStringLiteral("UUID"), QStringLiteral("md5(i::text)::uuid"),
         [](int i) {
             const QString hex = QString::fromLatin1(
                 QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Md5).toHex());
             return QStringLiteral("%1-%2-%3-%4-%5").arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20));
         },
         false},
        {"float", QStringLiteral("DOUBLE PRECISION"), QStringLiteral("i * 0.5"),
         [](int i) { return QLocale::c().toString(i * 0.5, 'g', 15); }, true},
        {"interval", QStringLiteral("INTERVAL"), QStringLiteral("i * INTERVAL '1 second'"),
         [](int i) {
             return QStringLiteral("%1:%2:%3")
                 .arg(i / 3600, 2, 10, QLatin1Char('0'))
                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0'));
         },
         true},
    };
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QString pairs = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("all");
    QStringList wanted;
    for (const QString& pair : pairs.split(QLatin1Char(',')))
        wanted << (pair == QStringLiteral("both") ? QStringList{QStringLiteral("sqlite"), QStringLiteral("postgres")}
                   : pair == QStringLiteral("all")
                       ? QStringList{QStringLiteral("sqlite"), QStringLiteral("postgres"), QStringLiteral("mariadb"),
                                     QStringLiteral("cross"), QStringLiteral("batch"), QStringLiteral("textkeys"),
                                     QStringLiteral("typedkeys"), QStringLiteral("mytimestampkeys")}
                       : QStringList{pair});
    const bool generateSQL = wanted.contains(QStringLiteral("sql"));
    const QString infoFile = argc > 3 && qstrcmp(argv[3], "-") != 0 ? QString::fromLocal8Bit(argv[3])
                                                                    : qEnvironmentVariable("QUORVANE_PG_INFO");
    const bool cleared = argc > 4 && qstrcmp(argv[4], "cleared") == 0;
    if (n < 1) {
        std::printf("usage: bench_rowdif [N] [all|sqlite,postgres,mariadb,cross,batch,textkeys,typedkeys,mytimestampkeys][,sql] [info file|-] [cleared]\n");
        return 2;
    }
    TCluster cluster;
    const bool havePostgres = ReadCluster(infoFile, cluster);
    const TServerInfo mariadb = ReadServerInfo("QUORVANE_MARIADB_INFO", QStringLiteral("MariaDB test server"), QStringLiteral("mariadb-test-server.sh"));
    // Every typed key, or those named ("uuidkeys").
    QList<TTypedKey> typed;
    for (const TTypedKey& key : TypedKeys())
        if (wanted.contains(QStringLiteral("typedkeys")) || wanted.contains(QLatin1String(key.Name) + QStringLiteral("keys")))
            typed << key;
    const bool typedKeys = !typed.isEmpty();
    const bool runSqlite = wanted.contains(QStringLiteral("sqlite")) || wanted.contains(QStringLiteral("cross"));
    const bool runPostgres = havePostgres
                             && (wanted.contains(QStringLiteral("postgres")) || wanted.contains(QStringLiteral("cross"))
                                 || wanted.contains(QStringLiteral("batch")) || wanted.contains(QStringLiteral("textkeys"))
                                 || typedKeys);
    const bool textKeys = wanted.contains(QStringLiteral("textkeys"));
    // The integer-keyed tables, where some pair other than textkeys reads them.
    const bool integerKeys = wanted.contains(QStringLiteral("postgres")) || wanted.contains(QStringLiteral("cross"))
                             || wanted.contains(QStringLiteral("batch")) || wanted.contains(QStringLiteral("mariadb"));
    const bool stampKeys = wanted.contains(QStringLiteral("mytimestampkeys"));
    const bool runMariadb = mariadb.Available && (wanted.contains(QStringLiteral("mariadb")) || textKeys || stampKeys);
    if (!havePostgres)
        std::printf("no PostgreSQL cluster described by '%s': PostgreSQL skipped\n", qPrintable(infoFile));
    if (!mariadb.Available && (wanted.contains(QStringLiteral("mariadb")) || textKeys || stampKeys))
        std::printf("no MariaDB server described by $QUORVANE_MARIADB_INFO: MariaDB skipped\n");
    if (!runSqlite && !runPostgres && !runMariadb)
        return 77;

    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    QDir().mkpath(folder.path() + QStringLiteral("/quorvane"));
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString pgLive = QStringLiteral("bench_rows_live_") + suffix;
    const QString pgDev = QStringLiteral("bench_rows_dev_") + suffix;
    const QString myLive = QStringLiteral("bench_rows_live_") + suffix;
    const QString myDev = QStringLiteral("bench_rows_dev_") + suffix;
    const QString pgLiveText = QStringLiteral("bench_rows_tlive_") + suffix;
    const QString pgDevText = QStringLiteral("bench_rows_tdev_") + suffix;
    const QString myLiveText = QStringLiteral("bench_rows_tlive_") + suffix;
    const QString myDevText = QStringLiteral("bench_rows_tdev_") + suffix;
    const QString myLiveStamp = QStringLiteral("bench_rows_slive_") + suffix;
    const QString myDevStamp = QStringLiteral("bench_rows_sdev_") + suffix;
    // Seconds from 2020-01-01 UTC: the stored value, read in the session's
    // time zone, the server's own on the machine the bench runs on.
    const QString myStampKey = QStringLiteral("FROM_UNIXTIME(1577836800 + i)");
    const TKeyText stampText = [](int i) {
        return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(1577836800LL + i),
                                     QStringLiteral("d MMM yyyy hh:mm:ss"));
    };
    // The databases of each typed key, System 1's then System 2's.
    const auto typedDatabase = [&suffix](const TTypedKey& key, bool live) {
        return QStringLiteral("bench_rows_%1%2_").arg(QLatin1String(key.Name), live ? QStringLiteral("live") : QStringLiteral("dev"))
               + suffix;
    };
    const QString pgFolded = QStringLiteral("VARCHAR(30) COLLATE folded");
    const QString myFolded = QStringLiteral("VARCHAR(30) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci");
    const QString foldedCollation = QStringLiteral(
        "CREATE COLLATION folded (provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
    const QString liteLive = folder.path() + QStringLiteral("/live.db");
    const QString liteDev = folder.path() + QStringLiteral("/dev.db");
    const auto superuser = [&cluster](const QString& database) {
        return [&cluster, database](QSqlDatabase& db) { ConnectToCluster(db, cluster, database); };
    };
    const auto mariadbUser = [&mariadb](const QString& database) {
        return [&mariadb, database](QSqlDatabase& db) {
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(mariadb.Port);
            db.setUserName(mariadb.User);
            db.setDatabaseName(database);
        };
    };

    bool ok = true;
    try {
        QString aliases;
        QElapsedTimer timer;
        if (runSqlite) {
            timer.start();
            for (const bool live : {true, false}) {
                const QString file = live ? liteLive : liteDev;
                Exec(QStringLiteral("QSQLITE"), [&file](QSqlDatabase& db) { db.setDatabaseName(file); },
                     SqliteTable(n, live));
                aliases += QStringLiteral("[%1]\nDRIVER=SQLITE\nDATABASE NAME=%2\n\n")
                               .arg(live ? QStringLiteral("LiteLive") : QStringLiteral("LiteDev"), file);
            }
            std::printf("setup SQLite: %d rows a side in %.2f s\n", n, Seconds(timer));
        }
        if (runPostgres) {
            timer.restart();
            Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                 {QStringLiteral("CREATE DATABASE ") + pgLive, QStringLiteral("CREATE DATABASE ") + pgDev});
            if (integerKeys) {
                Exec(QStringLiteral("QPSQL"), superuser(pgLive), PostgresTable(n, true));
                Exec(QStringLiteral("QPSQL"), superuser(pgDev), PostgresTable(n, false));
            }
            // Over TCP, as a server across a network is reached.
            for (const QString& database : {pgLive, pgDev})
                aliases += QStringLiteral("[%1]\nDRIVER=POSTGRESQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                               .arg(database).arg(cluster.Port).arg(cluster.User);
            if (textKeys) {
                Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                     {QStringLiteral("CREATE DATABASE ") + pgLiveText, QStringLiteral("CREATE DATABASE ") + pgDevText});
                Exec(QStringLiteral("QPSQL"), superuser(pgLiveText),
                     QStringList{foldedCollation} + PostgresTable(n, true, pgFolded));
                Exec(QStringLiteral("QPSQL"), superuser(pgDevText),
                     QStringList{foldedCollation} + PostgresTable(n, false, pgFolded));
                for (const QString& database : {pgLiveText, pgDevText})
                    aliases += QStringLiteral("[%1]\nDRIVER=POSTGRESQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                                   .arg(database).arg(cluster.Port).arg(cluster.User);
            }
            if (typedKeys)
                for (const TTypedKey& key : typed)
                    for (const bool live : {true, false}) {
                        const QString database = typedDatabase(key, live);
                        Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                             {QStringLiteral("CREATE DATABASE ") + database});
                        Exec(QStringLiteral("QPSQL"), superuser(database), PostgresTable(n, live, key.Type, key.Value));
                        aliases += QStringLiteral("[%1]\nDRIVER=POSTGRESQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                                       .arg(database).arg(cluster.Port).arg(cluster.User);
                    }
            std::printf("setup PostgreSQL: %d rows a side in %.2f s\n", n, Seconds(timer));
        }
        if (runMariadb) {
            timer.restart();
            Exec(QStringLiteral("QMYSQL"), mariadbUser(QString()),
                 {QStringLiteral("CREATE DATABASE ") + myLive, QStringLiteral("CREATE DATABASE ") + myDev});
            if (integerKeys) {
                Exec(QStringLiteral("QMYSQL"), mariadbUser(myLive), MariadbTable(n, true));
                Exec(QStringLiteral("QMYSQL"), mariadbUser(myDev), MariadbTable(n, false));
            }
            aliases += QStringLiteral("[MyLive]\nDRIVER=MYSQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n"
                                      "[MyDev]\nDRIVER=MYSQL\nDATABASE NAME=%4\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                           .arg(myLive).arg(mariadb.Port).arg(mariadb.User, myDev);
            if (textKeys) {
                Exec(QStringLiteral("QMYSQL"), mariadbUser(QString()),
                     {QStringLiteral("CREATE DATABASE ") + myLiveText, QStringLiteral("CREATE DATABASE ") + myDevText});
                Exec(QStringLiteral("QMYSQL"), mariadbUser(myLiveText), MariadbTable(n, true, myFolded));
                Exec(QStringLiteral("QMYSQL"), mariadbUser(myDevText), MariadbTable(n, false, myFolded));
                aliases += QStringLiteral("[MyLiveText]\nDRIVER=MYSQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n"
                                          "[MyDevText]\nDRIVER=MYSQL\nDATABASE NAME=%4\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                               .arg(myLiveText).arg(mariadb.Port).arg(mariadb.User, myDevText);
            }
            if (stampKeys) {
                Exec(QStringLiteral("QMYSQL"), mariadbUser(QString()),
                     {QStringLiteral("CREATE DATABASE ") + myLiveStamp, QStringLiteral("CREATE DATABASE ") + myDevStamp});
                Exec(QStringLiteral("QMYSQL"), mariadbUser(myLiveStamp),
                     MariadbTable(n, true, QStringLiteral("TIMESTAMP"), myStampKey));
                Exec(QStringLiteral("QMYSQL"), mariadbUser(myDevStamp),
                     MariadbTable(n, false, QStringLiteral("TIMESTAMP"), myStampKey));
                aliases += QStringLiteral("[MyLiveStamp]\nDRIVER=MYSQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n"
                                          "[MyDevStamp]\nDRIVER=MYSQL\nDATABASE NAME=%4\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                               .arg(myLiveStamp).arg(mariadb.Port).arg(mariadb.User, myDevStamp);
            }
            std::printf("setup MariaDB: %d rows a side in %.2f s\n", n, Seconds(timer));
        }
        QFile aliasFile(folder.path() + QStringLiteral("/quorvane/aliases.ini"));
        if (!aliasFile.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot create file ") + aliasFile.fileName());
        aliasFile.write(aliases.toUtf8());
        aliasFile.close();

        std::printf("| %-28s | %9s | %-16s | %9s | %9s | %7s | %8s | %7s |\n", "pair", "rows", "walk", "program s",
                    "floor s", "ratio", "peak MiB", "lines");
        std::printf("|------------------------------|-----------|------------------|-----------|-----------|---------|----------|---------|\n");
        if (wanted.contains(QStringLiteral("sqlite")))
            ok = Measure("SQLite/SQLite", n, QStringLiteral("LiteLive"), QStringLiteral("LiteDev"), !cleared,
                         SqldiffSeconds(liteLive, liteDev), TRowStrategy::Automatic, generateSQL) && ok;
        if (runPostgres && wanted.contains(QStringLiteral("postgres")))
            ok = Measure("PostgreSQL/PostgreSQL", n, pgLive, pgDev, !cleared,
                         CopySeconds(cluster, pgLive) + CopySeconds(cluster, pgDev), TRowStrategy::Automatic,
                         generateSQL) && ok;
        if (runMariadb && wanted.contains(QStringLiteral("mariadb")))
            ok = Measure("MariaDB/MariaDB", n, QStringLiteral("MyLive"), QStringLiteral("MyDev"), !cleared,
                         ClientReadSeconds(mariadb, myLive) + ClientReadSeconds(mariadb, myDev),
                         TRowStrategy::Automatic, generateSQL) && ok;
        if (runPostgres && wanted.contains(QStringLiteral("cross")))
            ok = Measure("SQLite/PostgreSQL", n, QStringLiteral("LiteLive"), pgDev, !cleared,
                         FullReadSeconds(QStringLiteral("QSQLITE"), [&](QSqlDatabase& db) { db.setDatabaseName(liteLive); })
                             + CopySeconds(cluster, pgDev), TRowStrategy::Automatic, generateSQL) && ok;
        if (runPostgres && wanted.contains(QStringLiteral("batch")))
            ok = Measure("PostgreSQL batched", n, pgLive, pgDev, !cleared,
                         CopySeconds(cluster, pgLive) + CopySeconds(cluster, pgDev), TRowStrategy::Batch, generateSQL) && ok;
        if (runMariadb && wanted.contains(QStringLiteral("batch")))
            ok = Measure("MariaDB batched", n, QStringLiteral("MyLive"), QStringLiteral("MyDev"), !cleared,
                         ClientReadSeconds(mariadb, myLive) + ClientReadSeconds(mariadb, myDev), TRowStrategy::Batch,
                         generateSQL) && ok;
        if (runMariadb && textKeys)
            ok = Measure("MariaDB ci text keys", n, QStringLiteral("MyLiveText"), QStringLiteral("MyDevText"), !cleared,
                         ClientReadSeconds(mariadb, myLiveText) + ClientReadSeconds(mariadb, myDevText),
                         TRowStrategy::Automatic, generateSQL, true) && ok;
        if (runMariadb && stampKeys)
            ok = Measure("MariaDB timestamp keys", n, QStringLiteral("MyLiveStamp"), QStringLiteral("MyDevStamp"), !cleared,
                         ClientReadSeconds(mariadb, myLiveStamp) + ClientReadSeconds(mariadb, myDevStamp),
                         TRowStrategy::Automatic, generateSQL, false, stampText) && ok;
        if (runPostgres && textKeys)
            ok = Measure("PostgreSQL ICU keys", n, pgLiveText, pgDevText, !cleared,
                         CopySeconds(cluster, pgLiveText) + CopySeconds(cluster, pgDevText), TRowStrategy::Automatic,
                         generateSQL, true) && ok;
        if (runPostgres && typedKeys)
            for (const TTypedKey& key : typed) {
                const QString live = typedDatabase(key, true);
                const QString dev = typedDatabase(key, false);
                const QByteArray label = QByteArray("PostgreSQL ") + key.Name + " keys";
                ok = Measure(label.constData(), n, live, dev, !cleared, CopySeconds(cluster, live) + CopySeconds(cluster, dev),
                             TRowStrategy::Automatic, generateSQL, !key.InOrderOfI, key.Text) && ok;
            }
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        ok = false;
    }
    Session.CloseSessionConnections();
    if (runPostgres) {
        try {
            Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                 {QStringLiteral("DROP DATABASE IF EXISTS ") + pgLive, QStringLiteral("DROP DATABASE IF EXISTS ") + pgDev,
                  QStringLiteral("DROP DATABASE IF EXISTS ") + pgLiveText,
                  QStringLiteral("DROP DATABASE IF EXISTS ") + pgDevText});
            for (const TTypedKey& key : TypedKeys())
                Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                     {QStringLiteral("DROP DATABASE IF EXISTS ") + typedDatabase(key, true),
                      QStringLiteral("DROP DATABASE IF EXISTS ") + typedDatabase(key, false)});
        } catch (const std::exception& e) {
            std::printf("clean-up failed: %s\n", e.what());
        }
    }
    if (runMariadb) {
        try {
            Exec(QStringLiteral("QMYSQL"), mariadbUser(QString()),
                 {QStringLiteral("DROP DATABASE IF EXISTS ") + myLive, QStringLiteral("DROP DATABASE IF EXISTS ") + myDev,
                  QStringLiteral("DROP DATABASE IF EXISTS ") + myLiveText,
                  QStringLiteral("DROP DATABASE IF EXISTS ") + myDevText,
                  QStringLiteral("DROP DATABASE IF EXISTS ") + myLiveStamp,
                  QStringLiteral("DROP DATABASE IF EXISTS ") + myDevStamp});
        } catch (const std::exception& e) {
            std::printf("clean-up failed: %s\n", e.what());
        }
    }
    return ok ? 0 : 1;
}
