// A table in a real grid on SQLite and PostgreSQL: scrolling reads more
// rows, a value typed in a cell is written when the grid leaves the row or
// Return is pressed, and a refused one stays in its cell with the
// database's message shown.
#include "connections/DataAccess.h"
#include "tests/GuiTestSupport.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

#include <QAbstractTableModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace {

constexpr int BigRows = 5000;

class GridView : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        const bool pg = GetParam() == TDriver::Postgres;
        const QStringList schema{
            QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, code VARCHAR(10) NOT NULL UNIQUE, name VARCHAR(40))"),
            QStringLiteral("INSERT INTO items VALUES (1, 'A1', 'apple'), (2, 'B2', 'banana'), (3, 'C3', 'cherry')"),
            QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, label VARCHAR(20))"),
            pg ? QStringLiteral("INSERT INTO big SELECT n, 'row ' || n FROM generate_series(1, %1) AS n").arg(BigRows)
               : QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                                "INSERT INTO big SELECT n, 'row ' || n FROM g").arg(BigRows)};
        REQUIRE_DRIVER(GetParam());
        AddDatabase(FConfig, GetParam(), QStringLiteral("Db"), schema);
        FView.resize(400, 300);
    }

    void TearDown() override
    {
        FView.setModel(nullptr);
        FTable.Close();
    }

    QAbstractTableModel* Show(const QString& tableName)
    {
        FView.setModel(nullptr);
        FTable.Close();
        FTable.SetDatabaseName(QStringLiteral("Db"));
        FTable.SetTableName(tableName);
        FTable.Open();
        FView.setModel(FTable.Model());
        FView.show();
        QApplication::processEvents();
        return FTable.Model();
    }

    // Opens the cell's editor and types text into it.
    QLineEdit* Type(const QModelIndex& index, const QString& text)
    {
        FView.setCurrentIndex(index);
        FView.edit(index);
        auto* editor = FView.viewport()->findChild<QLineEdit*>();
        if (!editor) {
            ADD_FAILURE() << "no editor";
            return nullptr;
        }
        editor->setText(text);
        return editor;
    }

    static void Press(QWidget* widget, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::processEvents();
        // The closed editor goes, so the next edit finds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString Scalar(const QString& sql)
    {
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Db"));
        query.SetSQLText(sql);
        query.Open();
        return query.Eof() ? QStringLiteral("<none>") : query.FieldByNumber(1)->AsString();
    }

    TTempConfig FConfig;
    TTable FTable;
    QTableView FView;
};

TEST_P(GridView, ScrollingDownReadsTheNextRows)
{
    QAbstractTableModel* model = Show(QStringLiteral("big"));
    const int first = model->rowCount();
    EXPECT_LT(first, BigRows);
    FView.scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(model->rowCount(), first);
    EXPECT_LT(model->rowCount(), BigRows);
    for (int i = 0; i < 100 && model->canFetchMore(QModelIndex()); ++i) {
        FView.scrollToBottom();
        QApplication::processEvents();
    }
    ASSERT_EQ(model->rowCount(), BigRows);
    EXPECT_EQ(model->data(model->index(BigRows - 1, 1)).toString(), QStringLiteral("row %1").arg(BigRows));
}

TEST_P(GridView, ATypedValueIsWrittenWhenTheGridLeavesTheRow)
{
    TErrorCatcher errors;
    QAbstractTableModel* model = Show(QStringLiteral("items"));
    ASSERT_NE(Type(model->index(0, 2), QStringLiteral("apricot")), nullptr);
    FView.setCurrentIndex(model->index(1, 2));
    QApplication::processEvents();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM items WHERE id = 1")), QStringLiteral("apricot"));
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(QLatin1Char('\n'));
}

TEST_P(GridView, AValueTheDatabaseRefusesStaysInItsCellWithTheMessageShown)
{
    TErrorCatcher errors;
    QAbstractTableModel* model = Show(QStringLiteral("items"));
    QLineEdit* editor = Type(model->index(0, 1), QStringLiteral("C3"));
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    ASSERT_EQ(errors.Messages.size(), 1);
    EXPECT_TRUE(errors.Messages[0].contains(QStringLiteral("unique"), Qt::CaseInsensitive)) << errors.Messages[0];
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("C3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM items WHERE id = 1")), QStringLiteral("A1"));
    // Typed again right, it is written.
    editor = Type(model->index(0, 1), QStringLiteral("A9"));
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM items WHERE id = 1")), QStringLiteral("A9"));
    EXPECT_EQ(errors.Messages.size(), 1);
}

// The engines the grid's model is tried on (see BrowseModel).
INSTANTIATE_TEST_SUITE_P(Drivers, GridView, testing::ValuesIn(DriversExcept({TDriver::MariaDb, TDriver::Odbc})), DriverName);

} // namespace
