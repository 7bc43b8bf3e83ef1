/*
 * Runs ODBC catalog calls on the connection that Qt's driver already holds, and turns their
 * results and errors into Qt strings, integers and exceptions. A TStatement allocates its own
 * handle on that connection, takes over the catalog's timeout and frees the handle when it goes
 * out of scope. Callers pass the result of a catalog function to Check, then loop on Fetch and
 * read columns with Text and Integer. ReadTables follows that path itself to list tables and
 * views.
 */
#include "engines/odbc/OdbcStatement.h"

#include "base/Exception.h"
#include "engines/common/ShownNames.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC wide character must be UTF-16");

SQLHDBC ConnectionHandle(QSqlDatabase& db)
{
    // The variant holds the handle's value, so constData points at the handle and must be
    // dereferenced. The connection still belongs to Qt's driver and must not be freed here.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>() || !handle.constData())
        throw Exception(QStringLiteral("The ODBC driver gives no connection handle"));
    return *static_cast<const SQLHANDLE*>(handle.constData());
}

SQLHSTMT StatementHandle(const QSqlQuery& query)
{
    // Unlike ConnectionHandle this doesn't throw: a query without a usable handle gives
    // SQL_NULL_HSTMT, which callers must expect.
    if (!query.result())
        return SQL_NULL_HSTMT;
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>() || !handle.constData())
        return SQL_NULL_HSTMT;
    return *static_cast<const SQLHANDLE*>(handle.constData());
}

bool TimedOutState(SQLSMALLINT type, SQLHANDLE handle)
{
    for (SQLSMALLINT record = 1; record <= 10; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, record, state, &nativeError, nullptr, 0, &length)))
            break;
        const QString code = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        // HYT00 and HYT01 are ODBC's own timeout states; 57014 is PostgreSQL's for a cancelled
        // query and 70100 MySQL's for an interrupted one. The last two can also follow a cancel
        // without a timeout.
        if (code == QStringLiteral("HYT00") || code == QStringLiteral("HYT01") || code == QStringLiteral("57014")
            || code == QStringLiteral("70100"))
            return true;
    }
    return false;
}

void BoundStatement(SQLHSTMT handle, int seconds)
{
    // ODBC takes the number of seconds in the pointer argument itself. Zero or less leaves the
    // driver's default in place.
    if (seconds > 0)
        SQLSetStmtAttrW(handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
}

QString Diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList messages;
    for (SQLSMALLINT record = 1; record <= 10; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, record, state, &nativeError, message,
                                          SQLSMALLINT(std::size(message)), &length)))
            break;
        // The driver reports the full length of the message even when it was cut to fit, so the
        // length is capped at the 1023 characters the buffer can hold before its terminator.
        messages << QString::fromUtf16(reinterpret_cast<const char16_t*>(message),
                                       qMin<qsizetype>(length, std::size(message) - 1));
    }
    return messages.isEmpty() ? QStringLiteral("unknown driver error") : messages.join(QLatin1Char(' '));
}

TStatement::TStatement(QSqlDatabase& db) : FCatalog(AttachedCatalog(db.driver()))
{
    const SQLHDBC connection = ConnectionHandle(db);
    // When allocation fails there is no statement to ask, so the error is read from the
    // connection. The destructor doesn't run after a throwing constructor.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &FHandle))) {
        FHandle = SQL_NULL_HSTMT;
        throw Exception(Diagnostics(SQL_HANDLE_DBC, connection), TErrorKind::Sql);
    }
    if (FCatalog)
        BoundStatement(FHandle, FCatalog->Timeout());
}

TStatement::~TStatement()
{
    SQLFreeHandle(SQL_HANDLE_STMT, FHandle);
}

void TStatement::Check(SQLRETURN result) const
{
    if (SQL_SUCCEEDED(result))
        return;
    const QString message = Diagnostics(SQL_HANDLE_STMT, FHandle);
    // A cancel state counts as a timeout only where a timeout was set; otherwise it is reported as
    // an ordinary SQL error.
    if (FCatalog && FCatalog->Timeout() > 0 && TimedOutState(SQL_HANDLE_STMT, FHandle))
        FCatalog->RaiseTimedOut(message);
    throw Exception(message, TErrorKind::Sql);
}

bool TStatement::Fetch() const
{
    // The end of the rows is tested before Check, which would treat SQL_NO_DATA as a failure.
    const SQLRETURN result = SQLFetch(FHandle);
    if (result == SQL_NO_DATA)
        return false;
    Check(result);
    return true;
}

QString TStatement::Text(SQLUSMALLINT column) const
{
    QString text;
    SQLWCHAR buffer[512];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(FHandle, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        // A null value gives an empty string, so callers can't tell the two apart.
        if (result == SQL_NO_DATA || indicator == SQL_NULL_DATA)
            break;
        Check(result);
        const qsizetype room = qsizetype(std::size(buffer)) - 1;
        // The indicator counts the bytes left before this call, or is SQL_NO_TOTAL. A value of
        // 1200 characters starts at 2400 bytes and arrives as 511, 511 and 178 characters, the
        // last with SQL_SUCCESS.
        const qsizetype got = indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > room
                                  ? room
                                  : indicator / qsizetype(sizeof(SQLWCHAR));
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), got);
        if (result == SQL_SUCCESS)
            break;  // the rest of a long value comes with the next call
    }
    return text;
}

std::optional<qint64> TStatement::Integer(SQLUSMALLINT column) const
{
    SQLBIGINT value = 0;
    SQLLEN indicator = 0;
    Check(SQLGetData(FHandle, column, SQL_C_SBIGINT, &value, 0, &indicator));
    // Null is kept apart from 0, so each caller picks its own default.
    if (indicator == SQL_NULL_DATA)
        return std::nullopt;
    return qint64(value);
}

QList<TOdbcEngine::TTableName> ReadTables(QSqlDatabase& db)
{
    TStatement statement(db);
    const TArg types(QStringLiteral("TABLE,VIEW"));
    statement.Check(SQLTablesW(statement.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, types.Data(), types.Length()));
    QList<TOdbcEngine::TTableName> tables;
    QHash<QString, int> counts;
    while (statement.Fetch()) {
        TOdbcEngine::TTableName table;
        table.Catalog = statement.Text(1);
        table.Schema = statement.Text(2);
        table.Name = statement.Text(3);
        ++counts[table.Name];
        tables << table;
    }
    // A second pass is needed because a name's count is final only after the last row. With
    // "orders" in two schemas both get their schema passed on, while a name that occurs once gets
    // none.
    for (TOdbcEngine::TTableName& table : tables)
        table.Shown = ShownTableName(counts.value(table.Name) > 1 ? table.Schema : QString(), table.Name);
    return tables;
}
