// MariaDB's schema reading on the throwaway server: every kind of object
// read in its normal form, two databases of one DDL read alike, and each
// object's statements of the dialect run by the server make and drop
// exactly that object.
#include "access/ReadTransaction.h"
#include "access/Session.h"
#include "engine/SchemaObjects.h"
#include "engines/mysql/MysqlDialect.h"
#include "tests/DriverTestSupport.h"

#include <QMap>
#include <algorithm>

namespace {

const QStringList Schema = {
    QStringLiteral("CREATE TABLE customers (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,"
                   " email VARCHAR(80) COLLATE utf8mb4_bin NOT NULL, name VARCHAR(40) DEFAULT 'it''s',"
                   " created DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,"
                   " score DECIMAL(5,2) DEFAULT 0 CHECK (score >= 0), nick VARCHAR(10),"
                   " UNIQUE KEY uq_email (email), UNIQUE (nick), CONSTRAINT ck_name CHECK (name <> ''), CHECK (score < 1000))"),
    QStringLiteral("CREATE TABLE orders (id INT PRIMARY KEY, customer INT, helper INT, day DATE NOT NULL, note TEXT,"
                   " FOREIGN KEY (customer) REFERENCES customers (id) ON DELETE CASCADE,"
                   " CONSTRAINT fk_helper FOREIGN KEY (helper) REFERENCES customers (id) ON UPDATE SET NULL)"),
    QStringLiteral("CREATE INDEX ix_day ON orders (day DESC, customer)"),
    QStringLiteral("CREATE INDEX ix_note ON orders (note(10))"),
    QStringLiteral("CREATE UNIQUE INDEX ux_pair ON orders (customer, day)"),
    QStringLiteral("CREATE TRIGGER tr_orders BEFORE INSERT ON orders FOR EACH ROW SET NEW.note = COALESCE(NEW.note, 'new')"),
    QStringLiteral("CREATE TRIGGER tr_count AFTER UPDATE ON orders FOR EACH ROW BEGIN"
                   " UPDATE customers SET score = score + 1 WHERE id = NEW.customer;"
                   " UPDATE customers SET score = score - 1 WHERE id = OLD.customer; END"),
    QStringLiteral("CREATE VIEW v_orders AS SELECT id, day FROM orders WHERE day > '2020-01-01'"),
    QStringLiteral("CREATE SEQUENCE seq_a START WITH 10 INCREMENT BY 5 MINVALUE 1 MAXVALUE 1000 CYCLE"),
};
const QStringList Tables = {QStringLiteral("customers"), QStringLiteral("orders")};

QString KindText(TSchemaKind kind)
{
    static const char* const names[] = {"Column", "PrimaryKey", "Unique", "ForeignKey", "Check",
                                        "Index",  "Trigger",    "View",   "Sequence"};
    return QString::fromLatin1(names[int(kind)]);
}

// An object as one line: kind, table, name (marked where the engine made
// it up), its attributes in order; the statement apart.
QString Line(const TSchemaObject& object)
{
    QStringList attributes;
    for (const TSchemaAttribute& attribute : object.Attributes)
        attributes << attribute.Label + QLatin1Char('=') + attribute.Value.value_or(QStringLiteral("none"));
    return QStringLiteral("%1 %2.%3%4: %5")
        .arg(KindText(object.Kind), object.Table, object.Name, object.NamedByEngine ? QStringLiteral(" (engine)") : QString(),
             attributes.join(QStringLiteral("; ")));
}

QStringList Lines(const TSchemaReading& reading)
{
    QStringList lines;
    for (const TSchemaObject& object : reading.Objects)
        lines << Line(object);
    lines.sort();
    return lines;
}

class MysqlSchema : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_MARIADB(); }

    TSchemaReading Read(const QString& alias, const QStringList& tables = Tables, bool whole = true)
    {
        const TReadTransaction transaction(alias);
        return Session.ReadSchema(alias, tables, whole);
    }
    // The server's name of an alias's database.
    QString Database(const QString& alias) { return FDatabases.value(alias); }
    QString Add(const QString& alias, const QStringList& statements)
    {
        FDatabases.insert(alias, AddMysql(FConfig, alias, statements));
        return FDatabases.value(alias);
    }

    TTempConfig FConfig;
    QMap<QString, QString> FDatabases;
};

// Each kind in the normal form the server gives, engine-made names marked,
// indexes that are keys or serve foreign keys read once as what they are.
TEST_F(MysqlSchema, ReadsEveryKindInNormalForm)
{
    Add(QStringLiteral("One"), Schema);
    const TSchemaReading reading = Read(QStringLiteral("One"));
    EXPECT_TRUE(reading.Unknown.isEmpty()) << reading.Unknown.join(QLatin1Char(','));
    const QStringList expected = {
        QStringLiteral("Check customers.CONSTRAINT_1 (engine): expression=`score` < 1000"),
        QStringLiteral("Check customers.ck_name: expression=`name` <> ''"),
        QStringLiteral("Check customers.score (engine): expression=`score` >= 0"),
        QStringLiteral("Column customers.created: null=null; default=current_timestamp() ON UPDATE current_timestamp(); collation=none; identity=none"),
        QStringLiteral("Column customers.email: null=not null; default=none; collation=utf8mb4_bin; identity=none"),
        QStringLiteral("Column customers.id: null=not null; default=none; collation=none; identity=auto-increment"),
        QStringLiteral("Column customers.name: null=null; default='it''s'; collation=none; identity=none"),
        QStringLiteral("Column customers.nick: null=null; default=none; collation=none; identity=none"),
        QStringLiteral("Column customers.score: null=null; default=0.00; collation=none; identity=none"),
        QStringLiteral("Column orders.customer: null=null; default=none; collation=none; identity=none"),
        QStringLiteral("Column orders.day: null=not null; default=none; collation=none; identity=none"),
        QStringLiteral("Column orders.helper: null=null; default=none; collation=none; identity=none"),
        QStringLiteral("Column orders.id: null=not null; default=none; collation=none; identity=none"),
        QStringLiteral("Column orders.note: null=null; default=none; collation=none; identity=none"),
        QStringLiteral("ForeignKey orders.fk_helper: fields=helper; references=customers (id); ON DELETE=NO ACTION; ON UPDATE=SET NULL"),
        QStringLiteral("ForeignKey orders.orders_ibfk_1 (engine): fields=customer; references=customers (id); ON DELETE=CASCADE; ON UPDATE=NO ACTION"),
        QStringLiteral("Index orders.ix_day: fields=day DESC, customer; unique=not unique; method=btree"),
        QStringLiteral("Index orders.ix_note: fields=note(10); unique=not unique; method=btree"),
        QStringLiteral("PrimaryKey customers.PRIMARY (engine): fields=id"),
        QStringLiteral("PrimaryKey orders.PRIMARY (engine): fields=id"),
        QStringLiteral("Sequence .seq_a: type=bigint; start=10; increment=5; minimum=1; maximum=1000; cycle=cycle"),
        QStringLiteral("Trigger orders.tr_count: timing=AFTER; events=UPDATE; body=BEGIN UPDATE customers SET score = score + 1 WHERE id = NEW.customer; UPDATE customers SET score = score - 1 WHERE id = OLD.customer; END"),
        QStringLiteral("Trigger orders.tr_orders: timing=BEFORE; events=INSERT; body=SET NEW.note = COALESCE(NEW.note, 'new')"),
        QStringLiteral("Unique customers.nick (engine): fields=nick"),
        QStringLiteral("Unique customers.uq_email: fields=email"),
        QStringLiteral("Unique orders.ux_pair: fields=customer, day"),
        QStringLiteral("View .v_orders: definition=select `orders`.`id` AS `id`,`orders`.`day` AS `day` from `orders` where `orders`.`day` > '2020-01-01'"),
    };
    EXPECT_EQ(Lines(reading), expected);

    // Each attribute's role, as the comparison across engines reads them.
    for (const TSchemaObject& object : reading.Objects)
        for (const TSchemaAttribute& attribute : object.Attributes) {
            const QString label = attribute.Label;
            const TAttributeRole role =
                label == QLatin1String(SchemaLabel::Fields) || label == QLatin1String(SchemaLabel::References)
                    ? TAttributeRole::Identity
                : label == QLatin1String(SchemaLabel::Default) || label == QLatin1String(SchemaLabel::Collation)
                        || label == QLatin1String(SchemaLabel::Expression) || label == QLatin1String(SchemaLabel::Method)
                        || label == QLatin1String(SchemaLabel::Body) || label == QLatin1String(SchemaLabel::Definition)
                    ? TAttributeRole::SameEngine
                    : TAttributeRole::Portable;
            EXPECT_EQ(attribute.Role, role) << Line(object).toStdString() << " " << label.toStdString();
        }
}

// A table pair reads its tables' objects only, never views or sequences;
// a name in other letter case finds the table; an unknown table fails.
TEST_F(MysqlSchema, ReadsTheTablesAskedForOnly)
{
    Add(QStringLiteral("One"), Schema);
    const TSchemaReading reading = Read(QStringLiteral("One"), {QStringLiteral("CUSTOMERS")}, false);
    ASSERT_FALSE(reading.Objects.isEmpty());
    for (const TSchemaObject& object : reading.Objects)
        EXPECT_EQ(object.Table, QStringLiteral("customers")) << Line(object).toStdString();
    EXPECT_EQ(ErrorOf([&] { Read(QStringLiteral("One"), {QStringLiteral("nowhere")}, false); }),
              QStringLiteral("Table 'nowhere' does not exist in database 'One'"));
}

// Two databases of one DDL read alike, statements included; a sequence's
// current value is no part of it.
TEST_F(MysqlSchema, SameDdlReadsEqual)
{
    Add(QStringLiteral("One"), Schema);
    const QString two = Add(QStringLiteral("Two"), Schema);
    TMariaDbServer::Instance().Exec(two, {QStringLiteral("SELECT NEXTVAL(seq_a)"), QStringLiteral("SELECT NEXTVAL(seq_a)")});
    const TSchemaReading one = Read(QStringLiteral("One"));
    const TSchemaReading other = Read(QStringLiteral("Two"));
    EXPECT_EQ(Lines(one), Lines(other));
    QStringList statements1, statements2;
    for (const TSchemaObject& object : one.Objects)
        statements1 << object.Statement;
    for (const TSchemaObject& object : other.Objects)
        statements2 << object.Statement;
    statements1.sort();
    statements2.sort();
    EXPECT_EQ(statements1, statements2);
}

// Every object dropped by the dialect's statements from one database and
// made again by them (from its Statement, and for the portable kinds from
// its attributes as for another engine) reads as it did.
TEST_F(MysqlSchema, DialectStatementsDropAndMakeEachObject)
{
    Add(QStringLiteral("One"), Schema);
    const TSchemaReading before = Read(QStringLiteral("One"));
    const TMysqlDialect dialect;
    const TMariaDbServer& server = TMariaDbServer::Instance();
    // The statements as a script holds them, run by the server one by one;
    // a comment line is no statement.
    const auto run = [&](const QStringList& statements) {
        for (QString statement : statements) {
            if (statement.startsWith(QStringLiteral("--")))
                continue;
            if (statement.startsWith(QStringLiteral("DELIMITER ;;\n")))
                statement = statement.mid(13).section(QStringLiteral(" ;;\n"), 0, 0);
            server.Exec(Database(QStringLiteral("One")), {statement});
        }
    };
    for (const bool sameEngine : {true, false}) {
        SCOPED_TRACE(sameEngine ? "same engine" : "from attributes");
        for (const TSchemaObject& object : before.Objects) {
            if (object.Kind == TSchemaKind::Column)
                continue;
            // A column's check is made only by restating its column, which
            // its own statement does; and the unique index a foreign key
            // leans on goes only with the key.
            if (object.Kind == TSchemaKind::Check && object.Name == QStringLiteral("score") && !sameEngine)
                continue;
            if (object.Name == QStringLiteral("ux_pair"))
                continue;
            const QStringList create = dialect.CreateSchemaObject(object, sameEngine);
            if (create.isEmpty()) {
                EXPECT_TRUE(!sameEngine && (object.Kind == TSchemaKind::Check || object.Kind == TSchemaKind::Trigger
                                            || object.Kind == TSchemaKind::View))
                    << Line(object).toStdString();
                continue;
            }
            SCOPED_TRACE(Line(object).toStdString());
            // A primary key of an auto-increment column goes with the
            // column's AUTO_INCREMENT only.
            if (object.Kind == TSchemaKind::PrimaryKey && object.Table == QStringLiteral("customers"))
                continue;
            run(dialect.DropSchemaObject(object));
            const QStringList gone = Lines(Read(QStringLiteral("One")));
            EXPECT_FALSE(gone.contains(Line(object)));
            run(create);
            EXPECT_EQ(Lines(Read(QStringLiteral("One"))), Lines(before));
        }
    }
}

// MODIFY COLUMN restates a column whole, its type from its reading and its
// own check as the wanted column has it: each attribute changed reads back
// as wanted, the check included.
TEST_F(MysqlSchema, AlterColumnChangesEachAttribute)
{
    Add(QStringLiteral("One"), Schema);
    Add(QStringLiteral("Wanted"),
        {QStringLiteral("CREATE TABLE customers (id INT NOT NULL PRIMARY KEY, email VARCHAR(80) NULL,"
                        " name VARCHAR(40) COLLATE utf8mb4_unicode_ci NOT NULL DEFAULT 'x', created DATETIME,"
                        " score DECIMAL(5,2) DEFAULT 1.5 CHECK (score < 100), nick VARCHAR(10) DEFAULT 'n')")});
    const TSchemaReading wanted = Read(QStringLiteral("Wanted"), {QStringLiteral("customers")}, false);
    const TSchemaReading current = Read(QStringLiteral("One"), {QStringLiteral("customers")}, false);
    const TMysqlDialect dialect;
    for (const TSchemaObject& to : wanted.Objects) {
        if (to.Kind != TSchemaKind::Column)
            continue;
        const auto from = std::find_if(current.Objects.cbegin(), current.Objects.cend(), [&](const TSchemaObject& o) {
            return o.Kind == TSchemaKind::Column && o.Name == to.Name;
        });
        ASSERT_NE(from, current.Objects.cend());
        const QStringList statements = dialect.AlterColumn(*from, to);
        ASSERT_EQ(statements.size(), 1);
        TMariaDbServer::Instance().Exec(Database(QStringLiteral("One")), statements);
    }
    const TSchemaReading after = Read(QStringLiteral("One"), {QStringLiteral("customers")}, false);
    QStringList columnsAfter, columnsWanted;
    for (const TSchemaObject& object : after.Objects)
        if (object.Kind == TSchemaKind::Column)
            columnsAfter << Line(object);
    for (const TSchemaObject& object : wanted.Objects)
        if (object.Kind == TSchemaKind::Column)
            columnsWanted << Line(object);
    columnsAfter.sort();
    columnsWanted.sort();
    EXPECT_EQ(columnsAfter, columnsWanted);
    // The check written on score's line is restated as the wanted column's.
    EXPECT_TRUE(Lines(after).contains(QStringLiteral("Check customers.score (engine): expression=`score` < 100")))
        << Lines(after).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Lines(after).contains(QStringLiteral("Check customers.score (engine): expression=`score` >= 0")));
}

} // namespace
