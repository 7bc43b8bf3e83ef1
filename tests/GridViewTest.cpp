// A table in a real grid on SQLite and PostgreSQL: scrolling reads more
// rows, a value typed in a cell is written when the grid leaves the row or
// Return is pressed, and a refused one stays in its cell with the
// database's message shown, marked unsaved until written or put back.
#include "access/DataAccess.h"
#include "grid/Table.h"
#include "tests/GuiTestSupport.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

#include <QAbstractTableModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include "ui/DBGrid.h"

namespace {

// Has to exceed what the first read and one scroll bring in, since the scrolling test expects the
// model to hold fewer rows than this after both.
constexpr int BigRows = 5000;

// Each test runs on its own fixture and its own database "Db". Show connects the pieces: FTable
// opens a table there and FView displays the table's model. Type and Press then act on the view as
// a user would, while Scalar asks the database what was really stored.
class GridView : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        // The engines differ here in how the sample rows are written: PostgreSQL takes true and
        // false and counts with generate_series, while SQLite gets 1 and 0 and a recursive query.
        const bool pg = GetParam() == TDriver::Postgres;
        const QStringList schema{
            QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, code VARCHAR(10) NOT NULL UNIQUE, name VARCHAR(40))"),
            QStringLiteral("INSERT INTO items VALUES (1, 'A1', 'apple'), (2, 'B2', 'banana'), (3, 'C3', 'cherry')"),
            QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, label VARCHAR(20))"),
            QStringLiteral("CREATE TABLE wide (id INTEGER PRIMARY KEY, reference_number_of_the_original_order VARCHAR(10))"),
            QStringLiteral("CREATE TABLE shown (id INTEGER PRIMARY KEY, name VARCHAR(40), flag BOOLEAN, born DATE, "
                           "seen TIMESTAMP)"),
            pg ? QStringLiteral("INSERT INTO shown VALUES (1, NULL, true, '1815-12-10', '2024-01-31 10:00:00'), "
                                "(2, '', false, NULL, NULL), (3, 'Charles Babbage has a long name indeed', NULL, NULL, NULL)")
               : QStringLiteral("INSERT INTO shown VALUES (1, NULL, 1, '1815-12-10', '2024-01-31 10:00:00'), "
                                "(2, '', 0, NULL, NULL), (3, 'Charles Babbage has a long name indeed', NULL, NULL, NULL)"),
            pg ? QStringLiteral("INSERT INTO big SELECT n, 'row ' || n FROM generate_series(1, %1) AS n").arg(BigRows)
               : QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                                "INSERT INTO big SELECT n, 'row ' || n FROM g").arg(BigRows)};
        REQUIRE_DRIVER(GetParam());
        AddDatabase(FConfig, GetParam(), QStringLiteral("Db"), schema);
        // A small fixed size shows only a few of the rows of "big" at once, so there is something
        // to scroll.
        FView.resize(400, 300);
    }

    // The view lets go of the model before the table that supplies it closes. Keep this order, or
    // the view could ask for rows of a closed table.
    void TearDown() override
    {
        FView.setModel(nullptr);
        FTable.Close();
    }

    // Can be called again for another table: the old model is detached and the table closed before
    // the names change. The model is handed to the view only once the table is open, and the event
    // pass lets the view lay itself out before a test measures or scrolls it.
    QAbstractTableModel* Show(const QString& tableName)
    {
        FView.setModel(nullptr);
        FTable.Close();
        FTable.SetDatabaseName(QStringLiteral("Db"));
        FTable.SetTableName(tableName);
        FTable.Open();
        FView.setModel(FTable.Model());
        QStringList fields;
        FTable.GetFieldNames(fields);
        FView.SetFieldDefs(FTable.FieldDefs());
        FView.show();
        QApplication::processEvents();
        return FTable.Model();
    }

    // Opens the cell's editor and types text into it.
    QLineEdit* Type(const QModelIndex& index, const QString& text)
    {
        // Making the cell current comes first, and if another row was current, this already counts
        // as leaving that row. The text is only placed in the editor: nothing reaches the model
        // until the caller presses Return or moves to another cell.
        FView.setCurrentIndex(index);
        FView.edit(index);
        // Takes the first line edit found under the viewport, so an editor left over from an
        // earlier edit could be returned instead of the new one. Press clears closed editors for
        // this reason.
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
        // The event goes straight to the given widget, so the result does not depend on which
        // window has the focus. Qt's delegate queues the commit that follows Return, which is why
        // events are processed before returning.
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

    // Members are destroyed in reverse order: the view, then the table, then the configuration
    // that the table's database came from.
    TTempConfig FConfig;
    TTable FTable;
    TDBGrid FView;
};

TEST_P(GridView, AColumnTitleCutShortTellsItsWholeNameAsATooltip)
{
    Show(QStringLiteral("wide"));
    QHeaderView* header = FView.horizontalHeader();
    const QString title = QStringLiteral("reference_number_of_the_original_order");
    ASSERT_EQ(FView.model()->headerData(1, Qt::Horizontal).toString(), title);
    // A cut title shows its beginning.
    EXPECT_EQ(header->defaultAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // Points 5 pixels inside the section's left edge, at half the header's height. The position is
    // relative to the viewport, so it stays right if the header is scrolled.
    const auto tipOver = [&](int section) {
        return ToolTipAt(header->viewport(), QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    // 60 pixels cannot hold the 38 characters of this title.
    header->resizeSection(1, 60);
    EXPECT_EQ(tipOver(1), title);
    EXPECT_EQ(tipOver(0), QString());   // "id" shows in full
    // Wide enough for the whole title, it has no tooltip.
    header->resizeSection(1, header->fontMetrics().horizontalAdvance(title) + 40);
    EXPECT_EQ(tipOver(1), QString());
}

TEST_P(GridView, ScrollingDownReadsTheNextRows)
{
    QAbstractTableModel* model = Show(QStringLiteral("big"));
    // The row count is the number of rows read so far, not the size of the table.
    const int first = model->rowCount();
    EXPECT_LT(first, BigRows);
    FView.scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(model->rowCount(), first);
    EXPECT_LT(model->rowCount(), BigRows);
    // The limit of 100 turns makes a model that never finishes fail at the next check instead of
    // hanging. To reach 5000 rows within it, the reads must bring about 50 rows a turn on average.
    for (int i = 0; i < 100 && model->canFetchMore(QModelIndex()); ++i) {
        FView.scrollToBottom();
        QApplication::processEvents();
    }
    ASSERT_EQ(model->rowCount(), BigRows);
    // Model rows count from 0 and ids from 1, so row 4999 holds "row 5000".
    EXPECT_EQ(model->data(model->index(BigRows - 1, 1)).toString(), QStringLiteral("row %1").arg(BigRows));
}

TEST_P(GridView, ATypedValueIsWrittenWhenTheGridLeavesTheRow)
{
    TErrorCatcher errors;
    QAbstractTableModel* model = Show(QStringLiteral("items"));
    ASSERT_NE(Type(model->index(0, 2), QStringLiteral("apricot")), nullptr);
    // Only the row changes, the column stays the same, and no Return is pressed: the move alone
    // must commit the editor and write the row.
    FView.setCurrentIndex(model->index(1, 2));
    QApplication::processEvents();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM items WHERE id = 1")), QStringLiteral("apricot"));
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(QLatin1Char('\n'));
}

TEST_P(GridView, AValueTheDatabaseRefusesStaysInItsCellWithTheMessageShown)
{
    TErrorCatcher errors;
    QAbstractTableModel* model = Show(QStringLiteral("items"));
    // "C3" is already the code of the row with id 3 and the column is UNIQUE, so the update must
    // fail.
    QLineEdit* editor = Type(model->index(0, 1), QStringLiteral("C3"));
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    ASSERT_EQ(errors.Messages.size(), 1);
    // Both engines name the broken unique constraint, but SQLite writes the word in capitals.
    EXPECT_TRUE(errors.Messages[0].contains(QStringLiteral("unique"), Qt::CaseInsensitive)) << errors.Messages[0];
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("C3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM items WHERE id = 1")), QStringLiteral("A1"));
    // Typed again right, it is written.
    editor = Type(model->index(0, 1), QStringLiteral("A9"));
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM items WHERE id = 1")), QStringLiteral("A9"));
    // Still the one message from the refusal, so the second write raised none.
    EXPECT_EQ(errors.Messages.size(), 1);
}

TEST_P(GridView, ShowsOneLineARowNullApartFromEmptyTextBooleansAndDatesByType)
{
    QAbstractTableModel* model = Show(QStringLiteral("shown"));
    ASSERT_EQ(model->rowCount(), 3);
    // CellOption gives the text, font, colours and check state for a cell, so the checks need not
    // look at painted pixels.
    TDBGridDelegate* cells = FView.GridDelegate();
    const auto option = [&](int row, int column) { return cells->CellOption(model->index(row, column)); };
    // One line a row, as high as the text.
    FView.resizeColumnsToContents();
    // Too narrow for the long name in row 2, which would take several lines if the text wrapped.
    FView.setColumnWidth(1, 60);
    EXPECT_LT(FView.rowHeight(2), 2 * FView.fontMetrics().height());
    EXPECT_GE(FView.rowHeight(2), FView.fontMetrics().height());
    EXPECT_FALSE(FView.wordWrap());
    // NULL is "NULL", dimmed and slanted; an empty text is empty.
    EXPECT_EQ(option(0, 1).text, QStringLiteral("NULL"));
    EXPECT_TRUE(option(0, 1).font.italic());
    EXPECT_NE(option(0, 1).palette.color(QPalette::Text), FView.palette().color(QPalette::Text));
    EXPECT_EQ(option(1, 1).text, QString());
    EXPECT_FALSE(option(1, 1).font.italic());
    // Booleans are check marks, whatever the driver hands over.
    EXPECT_TRUE(option(0, 2).features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_EQ(option(0, 2).checkState, Qt::Checked);
    EXPECT_EQ(option(1, 2).checkState, Qt::Unchecked);
    EXPECT_TRUE(option(1, 2).text.isEmpty());
    // A boolean that is NULL must not pass for an unchecked one.
    EXPECT_EQ(option(2, 2).text, QStringLiteral("NULL"));
    // Dates and date-times in the user's short format.
    const QLocale locale;
    EXPECT_EQ(option(0, 3).text, locale.toString(QDate(1815, 12, 10), QLocale::ShortFormat));
    EXPECT_EQ(option(0, 4).text, locale.toString(QDateTime(QDate(2024, 1, 31), QTime(10, 0)), QLocale::ShortFormat));
}

TEST_P(GridView, ARefusedRowStaysMarkedEscapeRestoresItAndLeavingItWritesAgain)
{
    TErrorCatcher errors;
    QAbstractTableModel* model = Show(QStringLiteral("items"));
    FView.setFocus();
    QLineEdit* editor = Type(model->index(0, 1), QStringLiteral("C3"));
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    ASSERT_EQ(errors.Messages.size(), 1);
    // Kept as typed, and marked unsaved: the cell, the row, the row header.
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("C3"));
    EXPECT_TRUE(FView.RowUnsaved(0));
    EXPECT_TRUE(FView.CellUnsaved(model->index(0, 1)));
    EXPECT_FALSE(FView.CellUnsaved(model->index(0, 2)));
    EXPECT_FALSE(FView.RowUnsaved(1));
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));
    EXPECT_NE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
    // The cell below, in a saved row, serves as the comparison, so the test does not depend on a
    // particular colour.
    const QStyleOptionViewItem unsaved = FView.GridDelegate()->CellOption(model->index(0, 1));
    const QStyleOptionViewItem saved = FView.GridDelegate()->CellOption(model->index(1, 1));
    EXPECT_NE(unsaved.backgroundBrush, saved.backgroundBrush);

    // Leaving the row writes it again: refused again, it stays marked.
    FView.setCurrentIndex(model->index(2, 1));
    QApplication::processEvents();
    // The count of messages follows the writes: one after Return, two after leaving the row, three
    // after the later refusal, and still three once the corrected value is accepted.
    EXPECT_EQ(errors.Messages.size(), 2) << errors.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(FView.RowUnsaved(0));
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("C3"));

    // Escape puts the stored value back.
    Press(&FView, Qt::Key_Escape);
    // Row 0 is restored although the test last moved the current cell to row 2.
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("A1"));
    EXPECT_FALSE(FView.RowUnsaved(0));
    EXPECT_NE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM items WHERE id = 1")), QStringLiteral("A1"));

    // Put right after a refusal, leaving the row writes it.
    editor = Type(model->index(0, 1), QStringLiteral("C3"));
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    ASSERT_EQ(errors.Messages.size(), 3);
    // Sets the value on the model directly, without an editor, so that leaving the row is what
    // writes "A7".
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("A7")));
    FView.setCurrentIndex(model->index(1, 1));
    QApplication::processEvents();
    EXPECT_EQ(errors.Messages.size(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT code FROM items WHERE id = 1")), QStringLiteral("A7"));
    EXPECT_FALSE(FView.RowUnsaved(0));
}

// The engines the grid's model is tried on (see BrowseModel).
INSTANTIATE_TEST_SUITE_P(Drivers, GridView, testing::ValuesIn(DriversExcept({TDriver::MariaDb, TDriver::Odbc})), DriverName);

} // namespace
