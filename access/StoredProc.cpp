// Stored procedures: a procedure of a database and the parameters its
// server describes.
#include "access/StoredProc.h"

#include "engine/Engine.h"
#include "base/Exception.h"
#include "access/Session.h"

void TStoredProc::SetStoredProcName(const QString& name)
{
    // Letter case counts, so going from "Foo" to "foo" clears the parameters, while setting the
    // same name again keeps them.
    if (name != FStoredProcName)
        FParams.Clear();
    FStoredProcName = name;
    FPrepared = false;
}

bool TStoredProc::DescriptionsAvailable()
{
    const TOpenDatabase database = Session.Open(FDatabaseName);
    QSqlDatabase db = database.Db();
    // Only a missing list means false: a procedure without parameters gives an empty list and so
    // true.
    return database.Run([&] { return database.Engine().ProcParamNames(db, FStoredProcName).has_value(); });
}

void TStoredProc::Prepare()
{
    const TOpenDatabase database = Session.Open(FDatabaseName);
    QSqlDatabase db = database.Db();
    const std::optional<QStringList> names =
        database.Run([&] { return database.Engine().ProcParamNames(db, FStoredProcName); });
    // Raised before any change, so the parameters and FPrepared stay as they were.
    if (!names)
        throw Exception(QStringLiteral("Stored procedure '%1' not found in database '%2'").arg(FStoredProcName, FDatabaseName),
                        TErrorKind::General, FDatabaseName);
    // Parameters already present are kept unchecked against the names. Otherwise names A and
    // Result give an input A and a result Result.
    if (FParams.Count() == 0)
        for (const QString& name : *names)
            FParams.CreateParam(ftUnknown, name, name == QStringLiteral("Result") ? ptResult : ptInput);
    FPrepared = true;
}
