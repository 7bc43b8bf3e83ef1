/*
 * Releases a connection's statements together, after which their open checks raise instead of
 * letting them run.
 */
#include "engine/DriverStatement.h"

#include "base/Exception.h"

void TStatementRegistry::ReleaseAll()
{
    // Taken out of the registry first, so a Remove during a Release cannot disturb the loop.
    const std::vector<TDriverStatement*> statements = std::move(FStatements);
    FStatements.clear();
    for (TDriverStatement* statement : statements)
        statement->Release();
}

void TRegisteredStatement::CheckOpen() const
{
    if (!FValid)
        throw Exception(QStringLiteral("The statement's connection has closed"));
}

void TRegisteredStatement::CheckOpenWithoutValues(const QList<QVariant>& values) const
{
    // Checked first, so a closed connection is told before misuse.
    CheckOpen();
    if (!values.isEmpty())
        throw Exception(QStringLiteral("The statement has no parameter marks but %1 values").arg(values.size()),
                        TErrorKind::Misuse);
}
