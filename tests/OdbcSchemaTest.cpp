// The schema as an ODBC data source's catalog functions tell it, over the
// PostgreSQL test cluster: primary keys, foreign keys with their actions,
// indexes, the unique constraints among them, and the rest named unknown.
#include "access/ReadTransaction.h"
#include "access/Session.h"
#include "engine/SchemaObjects.h"
#include "tests/DriverTestSupport.h"

namespace {

// Turns each schema object read through ODBC into one line of text and compares the sorted lines
// with a written-out list. The test builds its tables in a temporary configuration, reads two of
// them inside a read transaction, then checks the objects, the kinds reported as unknown and the
// error for a missing table. Since objects are compared only as this text, a changed label,
// attribute order or engine mark fails the test.
QString Line(const TSchemaObject& object)
{
    // Indexed by the number of the TSchemaKind value, so the names must stay in the enum's order
    // and cover every kind read.
    static const char* const kinds[] = {"Column", "PrimaryKey", "Unique", "ForeignKey", "Check",
                                        "Index",  "Trigger",    "View",   "Sequence"};
    QStringList attributes;
    // An attribute without a value prints as "none", as in "deferrable=none", which keeps it apart
    // from an empty text.
    for (const TSchemaAttribute& attribute : object.Attributes)
        attributes << attribute.Label + QLatin1Char('=') + attribute.Value.value_or(QStringLiteral("none"));
    return QStringLiteral("%1 %2.%3%4: %5")
        .arg(QString::fromLatin1(kinds[int(object.Kind)]), object.Table, object.Name,
             object.NamedByEngine ? QStringLiteral(" (engine)") : QString(), attributes.join(QStringLiteral("; ")));
}

TEST(OdbcSchema, ReadsKeysIndexesAndForeignKeysAndNamesTheRestUnknown)
{
    REQUIRE_ODBC_POSTGRES();
    TTempConfig config;
    // PostgreSQL lets a foreign key refer only to columns under a matching unique constraint or
    // key, so fk_named needs uq_named on (id, email), and customers must come before orders. The
    // table other is never asked for, so none of its objects may turn up.
    AddOdbcPostgres(config, QStringLiteral("Db"),
                    {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, email VARCHAR(80) UNIQUE,"
                                    " CONSTRAINT uq_named UNIQUE (id, email))"),
                     QStringLiteral("CREATE TABLE orders (id INTEGER, line INTEGER, customer INTEGER REFERENCES customers"
                                    " ON DELETE CASCADE, day DATE, note VARCHAR(80), PRIMARY KEY (id, line),"
                                    " CONSTRAINT fk_named FOREIGN KEY (customer, note) REFERENCES customers (id, email)"
                                    " ON UPDATE SET NULL DEFERRABLE INITIALLY DEFERRED)"),
                     QStringLiteral("CREATE INDEX ix_day ON orders (day DESC, customer)"),
                     QStringLiteral("CREATE INDEX ix_customer ON orders (customer)"),
                     QStringLiteral("CREATE TABLE other (k INTEGER)")});
    TSchemaReading reading;
    {
        // The block ends the transaction once the reading is copied out. "ORDERS" must still find
        // orders, whose own spelling the expected lines carry.
        const TReadTransaction transaction(QStringLiteral("Db"));
        reading = Session.ReadSchema(QStringLiteral("Db"), {QStringLiteral("customers"), QStringLiteral("ORDERS")}, true);
    }
    QStringList lines;
    for (const TSchemaObject& object : reading.Objects)
        lines << Line(object);
    // Reading order is not under test; the expected list must therefore be kept in sorted order.
    lines.sort();
    const QStringList expected = {
        QStringLiteral("ForeignKey orders.fk_named: fields=customer, note; references=customers (id, email); ON DELETE=NO ACTION; ON UPDATE=SET NULL; deferrable=DEFERRABLE INITIALLY DEFERRED"),
        QStringLiteral("ForeignKey orders.orders_customer_fkey (engine): fields=customer; references=customers (id); ON DELETE=CASCADE; ON UPDATE=NO ACTION; deferrable=none"),
        QStringLiteral("Index orders.ix_customer: fields=customer; unique=not unique"),
        QStringLiteral("Index orders.ix_day: fields=day DESC, customer; unique=not unique"),
        QStringLiteral("PrimaryKey customers.customers_pkey (engine): fields=id"),
        QStringLiteral("PrimaryKey orders.orders_pkey (engine): fields=id, line"),
        QStringLiteral("Unique customers.customers_email_key (engine): fields=email"),
        QStringLiteral("Unique customers.uq_named: fields=id, email"),
    };
    EXPECT_EQ(lines, expected);
    // Compared unsorted, so the order of these entries counts too.
    EXPECT_EQ(reading.Unknown, (QStringList{QStringLiteral("columns' nullability and defaults"),
                                            QStringLiteral("check constraints"), QStringLiteral("triggers"),
                                            QStringLiteral("views"), QStringLiteral("sequences")}));
    EXPECT_EQ(ErrorOf([] {
                  const TReadTransaction transaction(QStringLiteral("Db"));
                  Session.ReadSchema(QStringLiteral("Db"), {QStringLiteral("nowhere")}, false);
              }),
              QStringLiteral("Table 'nowhere' does not exist in database 'Db'"));
}

} // namespace
