// Catalog statements of ODBC on Qt's driver's own connection: the handles
// behind Qt's connection and queries, a statement handle freed with its
// object, the diagnostics of a failed call, and the table list every
// catalog read starts from. Shared by the engine and its schema reading.
#pragma once

#include "engines/odbc/OdbcEngine.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>
#include <sql.h>
#include <sqlext.h>

// The connection handle of Qt's ODBC driver, for the catalog functions Qt
// does not offer.
SQLHDBC ConnectionHandle(QSqlDatabase& db);
// The statement handle behind a query of Qt's driver; null before the
// driver has made one.
SQLHSTMT StatementHandle(const QSqlQuery& query);
// Whether a diagnostic record of the handle says the statement's bound ran
// out: the timeout states of ODBC itself, and the server's own where the
// driver bounds a statement by the server's setting (PostgreSQL's 57014 of
// statement_timeout, MariaDB's 70100 of max_statement_time).
bool TimedOutState(SQLSMALLINT type, SQLHANDLE handle);
// Bounds a statement handle by the connection's TIMEOUT; a driver that
// cannot bound its statements says so in a warning, and runs them unbounded.
void BoundStatement(SQLHSTMT handle, int seconds);
// The messages of a handle's diagnostic records, joined.
QString Diagnostics(SQLSMALLINT type, SQLHANDLE handle);

// A text argument of a catalog function: none where the text is empty.
class TArg
{
public:
    explicit TArg(const QString& text) : FText(text) {}
    SQLWCHAR* Data() const
    {
        return FText.isEmpty() ? nullptr : reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(FText.utf16()));
    }
    SQLSMALLINT Length() const { return FText.isEmpty() ? 0 : SQLSMALLINT(FText.size()); }

private:
    QString FText;
};

// One statement handle on the connection, freed with the object; a failed
// call throws the driver's diagnostics, a bound that ran out as a timeout.
class TStatement
{
public:
    explicit TStatement(QSqlDatabase& db);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    SQLHSTMT Handle() const { return FHandle; }
    void Check(SQLRETURN result) const;
    bool Fetch() const;
    // A column of the current row as text; empty for null. Columns are
    // read left to right, which every driver allows.
    QString Text(SQLUSMALLINT column) const;
    std::optional<qint64> Integer(SQLUSMALLINT column) const;

private:
    const TEngine* FCatalog;
    SQLHSTMT FHandle = SQL_NULL_HSTMT;
};

// The data source's tables and views. A name found in several schemas is
// shown with its schema, each time; a name holding a dot in quotes, so it
// does not read as schema.table.
QList<TOdbcEngine::TTableName> ReadTables(QSqlDatabase& db);
