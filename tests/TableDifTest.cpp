#include "compare/TableDif.h"
#include "tests/TestSupport.h"

TEST(TableDif, ReportsTablesOnOneSideInTheEnabledDirections)
{
    const QStringList live{QStringLiteral("Orders"), QStringLiteral("CUSTOMERS"), QStringLiteral("Audit.db"), QStringLiteral("Twice"), QStringLiteral("Twice")};
    const QStringList dev{QStringLiteral("customers"), QStringLiteral("Audit.DBF"), QStringLiteral("orders"), QStringLiteral("Extra")};
    struct Case { bool Check2; bool Check1; QStringList Expected; };
    const Case cases[] = {
        {true, true, {QStringLiteral("System 2 Missing : Audit.db"), QStringLiteral("System 2 Missing : Twice"),
                      QStringLiteral("System 2 Missing : Twice"), QStringLiteral("System 1 Missing : Audit.DBF"),
                      QStringLiteral("System 1 Missing : Extra")}},
        {true, false, {QStringLiteral("System 2 Missing : Audit.db"), QStringLiteral("System 2 Missing : Twice"),
                       QStringLiteral("System 2 Missing : Twice")}},
        {false, true, {QStringLiteral("System 1 Missing : Audit.DBF"), QStringLiteral("System 1 Missing : Extra")}},
        {false, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareTableNames(live, dev, c.Check2, c.Check1), c.Expected);
    EXPECT_EQ(CompareTableNames({}, dev, true, true).size(), dev.size());
}
