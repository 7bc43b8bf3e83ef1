// Stored procedures: a procedure of a database and the parameters its
// server describes.
#include "access/StoredProc.h"

#include "engine/Engine.h"
#include "base/Exception.h"
#include "access/Session.h"

void TStoredProc::SetStoredProcName(const QString& name)
{
    if (name != FStoredProcName)
        FParams.Clear();
    FStoredProcName = name;
    FPrepared = false;
}

bool TStoredProc::DescriptionsAvailable()
{
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    return OnDatabase(connection, [&] { return connection.Catalog->ProcParamNames(db, FStoredProcName).has_value(); });
}

void TStoredProc::Prepare()
{
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    const std::optional<QStringList> names =
        OnDatabase(connection, [&] { return connection.Catalog->ProcParamNames(db, FStoredProcName); });
    if (!names)
        throw Exception(QStringLiteral("Stored procedure '%1' not found in database '%2'").arg(FStoredProcName, FDatabaseName),
                        TErrorKind::General, FDatabaseName);
    if (FParams.Count() == 0)
        for (const QString& name : *names)
            FParams.CreateParam(ftUnknown, name, name == QStringLiteral("Result") ? ptResult : ptInput);
    FPrepared = true;
}
