// The grids' table model on SQLite and PostgreSQL: rows shown, edits
// written, rejected edits reported and kept, new and removed rows, big
// tables read a page at a time, awkward table names and tables without a
// primary key; and on every driver, failures told where the window says.
#include "grid/BrowseModel.h"
#include "access/DataAccess.h"
#include "grid/Table.h"
#include "grid/UnsavedRows.h"
#include "base/ErrorHandler.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

#include <QAbstractTableModel>
#include <QSet>

namespace {

// Opens tables through TTable, edits them through the model it hands out, and reads the outcome
// back with separate queries, so what the grid shows and what the database holds are checked
// apart. setData keeps an edit in the model, submit writes it, revert drops it, and closing the
// table writes what is still waiting. A refused write leaves the edit in place and sends one
// message to the report installed on the model or, without one, to the application's error
// handler, where TReported collects it. The row count here fills the two big tables and is what
// the paging tests expect to read.
constexpr int BigRows = 50000;

// Collects what the application's error handling reports while it lives.
struct TReported
{
    // The handler keeps a pointer to this object, so the object must stay where it is while it
    // listens.
    TReported() { SetApplicationErrorHandler([this](const QString& message) { Messages << message; }); }
    // Clears the handler instead of putting an earlier one back, so two of these must not overlap
    // in one test.
    ~TReported() { SetApplicationErrorHandler({}); }
    QStringList Messages;
};

// The statements that build the test database, in the order they must run. The items table has a
// NOT NULL, a CHECK and a UNIQUE rule so that each kind of refusal can be provoked. The loose
// table has no key and holds two equal rows, and bigloose is the big table without a key.
QStringList Schema(TDriver driver)
{
    const bool pg = driver == TDriver::Postgres;
    // Both forms number the rows from 1 to the count and label each one "row n". The recursive
    // form starts at 1 and adds one while n is below the count, so it ends exactly on it. The
    // first arg fills in the table name, the second the count.
    const QString fill = pg
        ? QStringLiteral("INSERT INTO %1 SELECT n, 'row ' || n FROM generate_series(1, %2) AS n")
        : QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %2) "
                         "INSERT INTO %1 SELECT n, 'row ' || n FROM g");
    QStringList statements{
        QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, code VARCHAR(10) NOT NULL UNIQUE,"
                       " name VARCHAR(40) NOT NULL, amount NUMERIC(10,2) CHECK (amount >= 0), day DATE)"),
        QStringLiteral("INSERT INTO items VALUES (1, 'A1', 'apple', 1.5, '2024-01-02'),"
                       " (2, 'B2', 'banana', 0.25, NULL), (3, 'C3', 'cherry', 12, '2024-03-04')"),
        QStringLiteral("CREATE VIEW itemnames AS SELECT code, name FROM items"),
        QStringLiteral("CREATE TABLE loose (k INTEGER, label VARCHAR(20) NOT NULL)"),
        QStringLiteral("INSERT INTO loose VALUES (1, 'one'), (2, 'two'), (2, 'two')"),
        QStringLiteral("CREATE TABLE \"MyTable\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20))"),
        QStringLiteral("INSERT INTO \"MyTable\" VALUES (7, 'Seven')"),
        QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, label VARCHAR(20))"),
        QStringLiteral("CREATE TABLE bigloose (id INTEGER, label VARCHAR(20))"),
        fill.arg(QStringLiteral("big")).arg(BigRows),
        fill.arg(QStringLiteral("bigloose")).arg(BigRows)};
    // SQLite has no CREATE SCHEMA, so the table in a second schema exists on PostgreSQL alone.
    if (pg)
        statements << QStringLiteral("CREATE SCHEMA extra")
                   << QStringLiteral("CREATE TABLE extra.side (k INTEGER PRIMARY KEY, v VARCHAR(20))")
                   << QStringLiteral("INSERT INTO extra.side VALUES (1, 'far')");
    return statements;
}

// Gives each test its own freshly filled database, so edits in one test cannot disturb another.
// FTable is declared after FConfig and is therefore destroyed first, while the configuration it
// was opened with still exists.
class BrowseModel : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        AddDatabase(FConfig, GetParam(), QStringLiteral("Db"), Schema(GetParam()));
    }

    // Closing first means that edits still waiting in the previous table are written or reported
    // before the name changes. Take the model anew from each call, because it belongs to the table
    // as now opened.
    QAbstractTableModel* Open(const QString& tableName)
    {
        FTable.Close();
        FTable.SetDatabaseName(QStringLiteral("Db"));
        FTable.SetTableName(tableName);
        FTable.Open();
        return FTable.Model();
    }

    // The first column of the first row a query returns, as text.
    static QString Scalar(const QString& sql)
    {
        // A query of its own reads what is stored, not what the model shows.
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Db"));
        query.SetSQLText(sql);
        query.Open();
        // The marker tells a query without rows from one whose value is empty. Fields are numbered
        // from 1.
        return query.Eof() ? QStringLiteral("<none>") : query.FieldByNumber(1)->AsString();
    }

    // A NULL cell comes out as an empty string here, so tests about NULL ask the model's data for
    // isNull instead.
    static QString Text(QAbstractTableModel* model, int row, int column)
    {
        return model->data(model->index(row, column)).toString();
    }

    // Asks for page after page as a view does when scrolled to its end; it ends when the model
    // says there is no more.
    static void FetchAll(QAbstractTableModel* model)
    {
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
    }

    bool Pg() const { return GetParam() == TDriver::Postgres; }

    TTempConfig FConfig;
    TTable FTable;
};

TEST_P(BrowseModel, ShowsTheRowsAndColumnsOfTheTable)
{
    QAbstractTableModel* model = Open(QStringLiteral("items"));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->columnCount(), 5);
    QStringList headers;
    for (int column = 0; column < 5; ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("name"),
                                    QStringLiteral("amount"), QStringLiteral("day")}));
    EXPECT_EQ(Text(model, 0, 2), QStringLiteral("apple"));
    EXPECT_EQ(Text(model, 2, 1), QStringLiteral("C3"));
    // Read as a number, because the drivers may deliver an id in different types.
    EXPECT_EQ(model->data(model->index(1, 0)).toInt(), 2);
    // The second row was stored with no day, and NULL must stay NULL on its way to the grid.
    EXPECT_TRUE(model->data(model->index(1, 4)).isNull());
    // Three rows fit in the first page, so nothing is left to fetch.
    EXPECT_FALSE(model->canFetchMore(QModelIndex()));
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    // Makes sure these drivers get the paged model, since the rest of the suite tests its
    // behaviour.
    EXPECT_NE(dynamic_cast<TPagedBrowseModel*>(model), nullptr);
}

TEST_P(BrowseModel, AnAcceptedEditReachesTheDatabase)
{
    TReported reported;
    QAbstractTableModel* model = Open(QStringLiteral("items"));
    ASSERT_TRUE(model->setData(model->index(1, 2), QStringLiteral("blueberry")));
    // A second cell of the same row; one submit writes both.
    ASSERT_TRUE(model->setData(model->index(1, 4), QStringLiteral("2025-05-06")));
    // Nothing is written before submit, so the old name is still stored.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM Items WHERE id = 2")), QStringLiteral("banana"));
    ASSERT_TRUE(model->submit());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM Items WHERE id = 2")), QStringLiteral("blueberry"));
    // Compares just the beginning, which leaves room for a driver that adds a time to the date.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT day FROM Items WHERE id = 2")).startsWith(QStringLiteral("2025-05-06")));
    EXPECT_EQ(Text(model, 1, 2), QStringLiteral("blueberry"));
    // A value set back to NULL is written as NULL.
    ASSERT_TRUE(model->setData(model->index(0, 4), QVariant()));
    ASSERT_TRUE(model->submit());
    // The second row's day was filled in above and the first row's has now been emptied, so
    // exactly one NULL remains.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Items WHERE day IS NULL")), QStringLiteral("1"));
    EXPECT_TRUE(reported.Messages.isEmpty()) << reported.Messages.join(QLatin1Char('\n'));
}

TEST_P(BrowseModel, ARejectedEditReportsTheDatabasesMessageAndKeepsWhatWasTyped)
{
    // One refused edit of the first row, with the part of the message that each engine is known
    // for. The full texts differ by engine, so the test looks for the part.
    struct Case { const char* What; int Column; QVariant Value; const char* SqliteSays; const char* PostgresSays; };
    const Case cases[] = {
        {"not null", 2, QVariant(), "NOT NULL constraint failed", "violates not-null constraint"},
        {"check", 3, QVariant(-5), "CHECK constraint failed", "violates check constraint"},
        {"unique", 1, QVariant(QStringLiteral("C3")), "UNIQUE constraint failed", "violates unique constraint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Made anew for each case, so the count of messages starts from zero.
        TReported reported;
        QAbstractTableModel* model = Open(QStringLiteral("items"));
        const QModelIndex cell = model->index(0, c.Column);
        // Kept so that revert can be compared with the very value the grid showed before the edit.
        const QVariant before = model->data(cell);
        ASSERT_TRUE(model->setData(cell, c.Value));
        EXPECT_FALSE(model->submit());
        ASSERT_EQ(reported.Messages.size(), 1);
        EXPECT_TRUE(reported.Messages[0].contains(QLatin1String(Pg() ? c.PostgresSays : c.SqliteSays)))
            << reported.Messages[0];
        // The grid still shows what was typed; the database still holds the
        // old value.
        EXPECT_EQ(model->data(cell), c.Value);
        // The first case types a NULL, so being null is checked as well as being equal.
        EXPECT_EQ(model->data(cell).isNull(), c.Value.isNull());
        EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM Items WHERE id = 1")), QStringLiteral("A1"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM Items WHERE id = 1")), QStringLiteral("apple"));
        // Dropping the change shows the stored value again.
        model->revert();
        EXPECT_EQ(model->data(cell), before);
        // Put right, the same row is written.
        ASSERT_TRUE(model->setData(model->index(0, 2), QStringLiteral("apricot")));
        EXPECT_TRUE(model->submit());
        EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM Items WHERE id = 1")), QStringLiteral("apricot"));
        // Still the one message from the refusal: an accepted write reports nothing.
        EXPECT_EQ(reported.Messages.size(), 1);
        // Puts the old name back, because the next case again expects "apple" in this row.
        ASSERT_TRUE(model->setData(model->index(0, 2), QStringLiteral("apple")));
        EXPECT_TRUE(model->submit());
    }
}

TEST_P(BrowseModel, ARejectedRowCanBeCorrectedWhereItWasTyped)
{
    TReported reported;
    QAbstractTableModel* model = Open(QStringLiteral("items"));
    // The amount breaks the CHECK rule while the name below is valid. Both belong to one row, so
    // the refusal must hold back both.
    ASSERT_TRUE(model->setData(model->index(2, 3), -1));
    ASSERT_TRUE(model->setData(model->index(2, 2), QStringLiteral("cranberry")));
    EXPECT_FALSE(model->submit());
    // The other rows wait until the refused one is put right.
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    // Corrects the amount alone. The name typed earlier is still waiting and has to be written
    // along with it.
    ASSERT_TRUE(model->setData(model->index(2, 3), 3));
    EXPECT_TRUE(model->submit());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM Items WHERE id = 3")), QStringLiteral("cranberry"));
    // The cast evens out the drivers: a NUMERIC(10,2) reads as 3.00 on PostgreSQL, while SQLite
    // gives plain 3.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(amount AS INTEGER) FROM Items WHERE id = 3")), QStringLiteral("3"));
    // Once the refused row is written, the other rows can be edited again.
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_EQ(reported.Messages.size(), 1);
}

TEST_P(BrowseModel, ChangesLeftAtCloseAreWrittenOrReportedAsLost)
{
    TReported reported;
    QAbstractTableModel* model = Open(QStringLiteral("items"));
    ASSERT_TRUE(model->setData(model->index(0, 2), QStringLiteral("avocado")));
    // No submit came before this, so closing has to write the edit itself.
    FTable.Close();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM Items WHERE id = 1")), QStringLiteral("avocado"));
    EXPECT_TRUE(reported.Messages.isEmpty()) << reported.Messages.join(QLatin1Char('\n'));

    model = Open(QStringLiteral("items"));
    // The name may not be NULL, so neither submit nor the close after it can write this edit.
    ASSERT_TRUE(model->setData(model->index(0, 2), QVariant()));
    EXPECT_FALSE(model->submit());
    FTable.Close();
    // The first message is the refusal at submit, the second the loss at close.
    ASSERT_EQ(reported.Messages.size(), 2);
    EXPECT_TRUE(reported.Messages[1].startsWith(QStringLiteral("Changes to table 'items' were not saved: ")))
        << reported.Messages[1];
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM Items WHERE id = 1")), QStringLiteral("avocado"));
}

TEST_P(BrowseModel, NewRowsAreInsertedAndRemovedRowsDeleted)
{
    TReported reported;
    QAbstractTableModel* model = Open(QStringLiteral("items"));
    // Row 3 is one past the last of the three rows, so the new row is appended.
    ASSERT_TRUE(model->insertRows(3, 1));
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_TRUE(model->setData(model->index(3, 0), 4));
    // The name is still missing and is NOT NULL without a default, which is why the submit below
    // fails.
    ASSERT_TRUE(model->setData(model->index(3, 1), QStringLiteral("D4")));
    // A new row without its required values is refused and stays as typed.
    EXPECT_FALSE(model->submit());
    ASSERT_EQ(reported.Messages.size(), 1);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(Text(model, 3, 1), QStringLiteral("D4"));
    // Supplies the missing name; the id and code typed before the refusal are kept and go with it.
    ASSERT_TRUE(model->setData(model->index(3, 2), QStringLiteral("date")));
    ASSERT_TRUE(model->submit());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM Items WHERE code = 'D4'")), QStringLiteral("date"));
    EXPECT_EQ(model->data(model->index(3, 0)).toInt(), 4);

    // A new row dropped before it is written never reaches the database.
    ASSERT_TRUE(model->insertRows(0, 1));
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Z9")));
    model->revert();
    // Four, not five: revert takes the unwritten row out again, and the row with code A1 moves
    // back to the top.
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(Text(model, 0, 1), QStringLiteral("A1"));

    // A removal reaches the database at once, without submit. Row 1 is the one with id 2, and four
    // stored rows become three.
    ASSERT_TRUE(model->removeRows(1, 1));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Items")), QStringLiteral("3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Items WHERE id = 2")), QStringLiteral("0"));
    EXPECT_EQ(reported.Messages.size(), 1);
}

TEST_P(BrowseModel, ABigTableOpensWithOnlyItsFirstPageAndReadsEveryRowOnceAsItScrolls)
{
    // Runs once with a primary key and once without, since the model must find its place for the
    // next page in both.
    for (const QString& table : {QStringLiteral("big"), QStringLiteral("bigloose")}) {
        SCOPED_TRACE(table.toStdString());
        QAbstractTableModel* model = Open(table);
        const int first = model->rowCount();
        EXPECT_GE(first, 30);
        // An upper bound in pages, not an exact number, so the model may read a few pages at
        // opening but not the whole table.
        EXPECT_LE(first, 4 * TPagedBrowseModel::PageRows);
        EXPECT_TRUE(model->canFetchMore(QModelIndex()));
        // A single request must add rows, yet again no more than four pages of them.
        model->fetchMore(QModelIndex());
        EXPECT_GT(model->rowCount(), first);
        EXPECT_LE(model->rowCount(), first + 4 * TPagedBrowseModel::PageRows);
        FetchAll(model);
        ASSERT_EQ(model->rowCount(), BigRows);
        // Row count and distinct ids must both be 50000. A row listed twice in place of a missing
        // one would keep the count right but make the set smaller.
        QSet<int> ids;
        for (int row = 0; row < model->rowCount(); ++row)
            ids.insert(model->data(model->index(row, 0)).toInt());
        EXPECT_EQ(ids.size(), BigRows);
        EXPECT_TRUE(ids.contains(1) && ids.contains(BigRows));
        // The label must fit the id in its own row, whatever the order; the table without a key
        // promises none.
        EXPECT_EQ(Text(model, 12345, 1), QStringLiteral("row %1").arg(model->data(model->index(12345, 0)).toInt()));
    }
    // With a primary key the rows come in its order.
    QAbstractTableModel* model = Open(QStringLiteral("big"));
    FetchAll(model);
    // Ids start at 1 and rows at 0, so row 12345 holds id 12346.
    EXPECT_EQ(model->data(model->index(12345, 0)).toInt(), 12346);
}

// A row the grid wrote may move ahead of the rows read so far (a new key,
// a new physical place); a later page must not list it again.
TEST_P(BrowseModel, RowsTheGridWroteAreListedOnceAfterScrolling)
{
    for (const QString& table : {QStringLiteral("big"), QStringLiteral("bigloose")}) {
        SCOPED_TRACE(table.toStdString());
        TReported reported;
        QAbstractTableModel* model = Open(table);
        // On PostgreSQL an update stores a new version of the row in another place, which a later
        // page could come across again.
        ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("edited")));
        ASSERT_TRUE(model->submit());
        ASSERT_TRUE(model->insertRows(0, 1));
        // The new row is shown first, but its key of 50001 sorts after all others, so the last
        // page would meet it again.
        ASSERT_TRUE(model->setData(model->index(0, 0), BigRows + 1));
        ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("added")));
        ASSERT_TRUE(model->submit());
        FetchAll(model);
        // The 50000 rows from the start and the added one. A row listed again would make the count
        // larger.
        EXPECT_EQ(model->rowCount(), BigRows + 1);
        int edited = 0, added = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString label = Text(model, row, 1);
            // The comparison counts as 1 or 0, so each sum is the number of times the label is
            // listed.
            edited += label == QStringLiteral("edited");
            added += label == QStringLiteral("added");
        }
        EXPECT_EQ(edited, 1);
        EXPECT_EQ(added, 1);
        // The database holds both rows once, which shows that both writes arrived and that the
        // counts above are about the listing.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE label IN ('edited', 'added')").arg(table)),
                  QStringLiteral("2"));
        EXPECT_TRUE(reported.Messages.isEmpty()) << reported.Messages.join(QLatin1Char('\n'));
    }
}

TEST_P(BrowseModel, ATableWithoutAPrimaryKeyIsEditedRowByRow)
{
    TReported reported;
    QAbstractTableModel* model = Open(QStringLiteral("loose"));
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("uno")));
    ASSERT_TRUE(model->submit());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT label FROM loose WHERE k = 1")), QStringLiteral("uno"));
    // The label is NOT NULL even though the table has no key, so this edit is refused and stays in
    // the grid.
    ASSERT_TRUE(model->setData(model->index(0, 1), QVariant()));
    EXPECT_FALSE(model->submit());
    ASSERT_EQ(reported.Messages.size(), 1);
    EXPECT_TRUE(model->data(model->index(0, 1)).isNull());
    model->revert();
    EXPECT_EQ(Text(model, 0, 1), QStringLiteral("uno"));
    // The edits to the first row must not have touched the two equal rows.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM loose WHERE label = 'two'")), QStringLiteral("2"));
    // Each row is addressed by the driver's own row address, so of two equal
    // rows only the one edited changes, and only the one removed goes.
    ASSERT_TRUE(model->setData(model->index(1, 1), QStringLiteral("deux")));
    ASSERT_TRUE(model->submit());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM loose WHERE label = 'two'")), QStringLiteral("1"));
    // Removes the other of the two rows that were equal. One row with k = 2 must remain, the one
    // now labelled "deux".
    ASSERT_TRUE(model->removeRows(2, 1));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM loose WHERE k = 2")), QStringLiteral("1"));
    EXPECT_EQ(Text(model, 1, 1), QStringLiteral("deux"));
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_P(BrowseModel, MixedCaseAndSchemaQualifiedNamesAreBrowsedAndEdited)
{
    // Table is the name as given to SetTableName, without quotes. Check is SQL written by hand
    // with the quotes that mixed case needs, so it does not depend on how the model quotes names.
    struct Case { QString Table; QString Check; QString Old; };
    QList<Case> cases{{QStringLiteral("MyTable"), QStringLiteral("SELECT \"Name\" FROM \"MyTable\""), QStringLiteral("Seven")}};
    if (Pg())
        cases << Case{QStringLiteral("extra.side"), QStringLiteral("SELECT v FROM extra.side"), QStringLiteral("far")};
    TReported reported;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Table.toStdString());
        QAbstractTableModel* model = Open(c.Table);
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(Text(model, 0, 1), c.Old);
        ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("changed")));
        ASSERT_TRUE(model->submit());
        EXPECT_EQ(Scalar(c.Check), QStringLiteral("changed"));
    }
    EXPECT_TRUE(reported.Messages.isEmpty()) << reported.Messages.join(QLatin1Char('\n'));
}

TEST_P(BrowseModel, AViewIsBrowsed)
{
    QAbstractTableModel* model = Open(QStringLiteral("itemnames"));
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->columnCount(), 2);
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << Text(model, row, 1);
    // The view sets no order, so the names are sorted before they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")}));
    // Without a key there is no way to name the row to write.
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    // Editing, inserting and removing must each be refused by the call itself, and the last check
    // shows the table under the view still has its three rows.
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("x")));
    EXPECT_FALSE(model->insertRows(0, 1));
    EXPECT_FALSE(model->removeRows(0, 1));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM items")), QStringLiteral("3"));
}

TEST_P(BrowseModel, AMissingTableCannotBeOpened)
{
    // The error comes out of Open as an exception, and the table must not be left marked as open
    // afterwards.
    EXPECT_FALSE(ErrorOf([&] { Open(QStringLiteral("Nowhere")); }).isEmpty());
    EXPECT_FALSE(FTable.Active());
}

// The grid's own model is tried on the engines whose paging it was built
// for; MariaDB and ODBC tables open through the same layer in DataAccess.
INSTANTIATE_TEST_SUITE_P(Drivers, BrowseModel, testing::ValuesIn(DriversExcept({TDriver::MariaDb, TDriver::Odbc})), DriverName);

// The window showing a model says where its failures go: a refused write
// and changes lost at close reach the report it installed, with the text
// the error box has always shown, and the application's error handler
// hears nothing of them; without a report, that handler hears them. The
// Qt table model of MariaDB and ODBC answers as the paged one does.
class BrowseModelFailures : public testing::TestWithParam<TDriver>
{
};

TEST_P(BrowseModelFailures, ReachTheReportTheWindowInstalled)
{
    REQUIRE_DRIVER(GetParam());
    TTempConfig config;
    AddDatabase(config, GetParam(), QStringLiteral("Db"),
                {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL)"),
                 QStringLiteral("INSERT INTO items VALUES (1, 'apple'), (2, 'banana')")});
    // Listens next to the model's own report, so a failure that went to both places would be
    // noticed.
    TReported application;
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("items"));
    table.Open();
    QAbstractTableModel* model = table.Model();
    // The failure report and the unsaved marks are reached through a second interface of the
    // model, which the model of each driver must offer.
    auto* rows = dynamic_cast<TUnsavedRows*>(model);
    ASSERT_NE(rows, nullptr);
    QStringList reported;
    // The report refers to a local list that is destroyed before the table, so it is taken away
    // and the edit dropped before the test ends.
    rows->SetFailureReport([&reported](const QString& message) { reported << message; });

    ASSERT_TRUE(model->setData(model->index(0, 1), QVariant()));
    EXPECT_FALSE(model->submit());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(reported[0].isEmpty());
    // The refused row is what the grid marks unsaved.
    EXPECT_TRUE(rows->AnyUnsaved());
    // The mark belongs to the single cell that was changed: neither the id in the same row nor the
    // name in the next row carries it.
    EXPECT_TRUE(rows->CellUnsaved(model->index(0, 1)));
    EXPECT_FALSE(rows->CellUnsaved(model->index(0, 0)));
    EXPECT_FALSE(rows->CellUnsaved(model->index(1, 1)));
    // The refused edit is still waiting, so closing reports its loss as the second message.
    table.Close();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported[1].startsWith(QStringLiteral("Changes to table 'items' were not saved: "))) << reported[1];
    EXPECT_TRUE(application.Messages.isEmpty()) << application.Messages.join(QLatin1Char('\n'));

    // Taken away again, the report leaves failures to the application's
    // error handler, word for word.
    table.Open();
    // Reopening may bring a new model, so both pointers are fetched again.
    model = table.Model();
    rows = dynamic_cast<TUnsavedRows*>(model);
    ASSERT_NE(rows, nullptr);
    // Installed and then replaced by an empty one, to show that the empty report really hands
    // failures back to the application.
    rows->SetFailureReport([&reported](const QString& message) { reported << message; });
    rows->SetFailureReport({});
    ASSERT_TRUE(model->setData(model->index(0, 1), QVariant()));
    EXPECT_FALSE(model->submit());
    // The removed report hears nothing more: its two messages are those from the first half.
    EXPECT_EQ(reported.size(), 2);
    ASSERT_EQ(application.Messages.size(), 1);
    // The same edit is refused in both halves, so the two texts can be compared whole.
    EXPECT_EQ(application.Messages[0], reported[0]);
    // Leaves nothing waiting, so closing the table has no loss to report.
    model->revert();
    EXPECT_FALSE(rows->AnyUnsaved());
}

// Unlike the suite above, this one includes MariaDB and ODBC, whose tables come with a different
// model.
INSTANTIATE_TEST_SUITE_P(Drivers, BrowseModelFailures, testing::ValuesIn(AllDrivers()), DriverName);

// A row another user changed or removed since it was read cannot be
// written by its old address; the grid says so and keeps the edit.
TEST(PagedBrowseModel, ARowGoneSinceItWasReadIsReported)
{
    REQUIRE_POSTGRES();
    TTempConfig config;
    const QString database = config.AddPostgres(QStringLiteral("Db"), {
        QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))"),
        QStringLiteral("INSERT INTO items VALUES (1, 'one'), (2, 'two')")});
    TReported reported;
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("items"));
    table.Open();
    QAbstractTableModel* model = table.Model();
    // Deletes the row directly on the server, so the model still lists it under an address that no
    // longer leads anywhere.
    TPgServer::Instance().Exec(database, {QStringLiteral("DELETE FROM items WHERE id = 2")});
    // Typing is still accepted, because the missing row is noticed when the edit is written.
    ASSERT_TRUE(model->setData(model->index(1, 1), QStringLiteral("deux")));
    EXPECT_FALSE(model->submit());
    ASSERT_EQ(reported.Messages.size(), 1);
    EXPECT_EQ(reported.Messages[0], QStringLiteral("Record not found or changed by another user"));
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), QStringLiteral("deux"));
    // Removing the row finds nothing to delete either, so it fails with a second message instead
    // of passing for done.
    EXPECT_FALSE(model->removeRows(1, 1));
    EXPECT_EQ(reported.Messages.size(), 2);
    // Drops the edit that can no longer be written, so the closing table does not try it again.
    model->revert();
}

} // namespace
