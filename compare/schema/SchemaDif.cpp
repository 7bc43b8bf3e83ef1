#include "compare/schema/SchemaDif.h"

#include "compare/ComparisonHost.h"

void CompareSchema(const QString& /*Database1*/, const QString& /*Table1*/, const QString& /*Database2*/,
                   const QString& /*Table2*/, bool /*CheckInSystem2*/, bool /*CheckInSystem1*/, bool /*GenerateSQL*/)
{
    ShowResults({});
}
