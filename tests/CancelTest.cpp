// Cancelling a comparison, on each driver: a statement in flight is stopped
// on the server (or by SQLite) when the user asks, and the progress
// window's Cancel during a long row comparison started from the main window
// ends it within half a second, shows no lines, ends the read transactions
// and leaves the connections ready for the next comparison.
#include "compare/ComparisonHost.h"
#include "base/Cancellation.h"
#include "access/DMGlobal.h"
#include "access/DataAccess.h"
#include "access/ReadTransaction.h"
#include "access/Session.h"
#include "tests/DriverMatrix.h"
#include "tests/GuiTestSupport.h"
#include "tests/HeadlessHost.h"
#include "ui/FmProgress.h"
#include "ui/fmQuorvane.h"

#include <QElapsedTimer>
#include <optional>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// How long a stop may take, and what a shared test machine may add to it.
constexpr qint64 StopBoundMs = 500;
constexpr qint64 SlackMs = 1000;

// A table of 100,000 rows and one of a single row; System 2's values all
// differ, so a comparison that ran to its end would show lines.
QStringList LongTables(const QString& value)
{
    return NumberedRows(QStringLiteral("items"), 5, value) + NumberedRows(QStringLiteral("small"), 0, value, false);
}

// A statement that counts for far longer than any test waits: the rows of
// ten copies of the table of digits joined, 10^10 of them.
const QString EndlessCount = QStringLiteral(
    "SELECT COUNT(*) FROM d d0, d d1, d d2, d d3, d d4, d d5, d d6, d d7, d d8, d d9");

// Qt's ODBC driver gives no way to stop a statement in flight (there the
// comparison stops at its next step).
std::vector<TDriver> StatementCancelDrivers()
{
    return DriversExcept({TDriver::Odbc});
}

class StatementCancel : public testing::TestWithParam<TDriver>
{
};

// Both ways a comparison reads: a statement (a lookup), and a stream in a
// read transaction (the key queries, the long ones). Qt's MariaDB driver
// gives no way to stop its statements; the program's own streams on
// MariaDB are stopped by KILL QUERY.
TEST_P(StatementCancel, AStatementInFlightStopsWhenTheUserAsksAndTheConnectionRunsOn)
{
    REQUIRE_DRIVER(GetParam());
    TTempConfig config;
    AddDatabase(config, GetParam(), QStringLiteral("Db"), NumberedRows(QStringLiteral("t"), 0, QStringLiteral("v")));
    for (const bool stream : {false, true}) {
        if (!stream && GetParam() == TDriver::MariaDb)
            continue;
        SCOPED_TRACE(stream ? "a stream in a read transaction" : "a statement");
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Db"));
        query.SetSQLText(EndlessCount);
        query.SetUniDirectional(stream);
        query.SetReadsAlone(stream);

        QElapsedTimer elapsed;
        elapsed.start();
        constexpr qint64 AskAfterMs = 300;
        TErrorKind kind = TErrorKind::General;
        QString message;
        {
            std::optional<TReadTransaction> reading;
            if (stream)
                reading.emplace(QStringLiteral("Db"));
            const TCancelScope scope([&] { return elapsed.elapsed() >= AskAfterMs; });
            try {
                query.Open();
                ADD_FAILURE() << "the statement ran to its end";
            } catch (const Exception& error) {
                kind = error.Kind();
                message = error.Message();
            }
            query.Close();
        }
        EXPECT_EQ(kind, TErrorKind::Cancelled) << message.toStdString();
        EXPECT_EQ(message, QStringLiteral("The comparison was cancelled"));
        EXPECT_LT(elapsed.elapsed(), AskAfterMs + StopBoundMs + SlackMs);
        EXPECT_FALSE(CancelWatched());
        EXPECT_FALSE(Session.Open(QStringLiteral("Db")).InReadTransaction());

        query.SetUniDirectional(false);
        query.SetReadsAlone(false);
        query.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM t"));
        query.Open();
        EXPECT_EQ(query.Fields(0)->AsInteger(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, StatementCancel, testing::ValuesIn(StatementCancelDrivers()), DriverName);

// Key pairs and results answered without windows, the progress window real.
class TProgressWindowHost : public THeadlessHost
{
public:
    std::unique_ptr<TProgress> CreateProgress() override { return std::make_unique<TFrmProgress>(); }
};

TFrmProgress* ShownProgressWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TFrmProgress*>(window); progress && progress->isVisible())
            return progress;
    return nullptr;
}

class CancelFromMainWindow : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        AddDatabase(FConfig, GetParam(), QStringLiteral("Dev"), LongTables(QStringLiteral("dev")));
        AddDatabase(FConfig, GetParam(), QStringLiteral("Live"), LongTables(QStringLiteral("live")));
        FHost.KeyPairs = QStringList{QStringLiteral("k<->k")};
        FRun = std::make_unique<TMainWindowFixture>(FHost, std::initializer_list<quint8>{0, 1}, false);
    }

    template <typename T> T* W(const char* name) { return Child<T>(FRun->Window.get(), QString::fromLatin1(name)); }
    // A user's click on the line of a list that reads text.
    void Click(const char* list, const QString& text)
    {
        QListWidget* widget = W<QListWidget>(list);
        const QList<QListWidgetItem*> found = widget->findItems(text, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << list << " has no line " << text.toStdString();
        widget->setCurrentItem(found.first());
        Q_EMIT widget->itemClicked(found.first());
    }
    void ChooseTables(const QString& table)
    {
        Click("LstLiveTables", table);
        Click("LstDevTables", table);
    }
    QString StatusText() { return FRun->Window->statusBar()->currentMessage(); }

    TTempConfig FConfig;
    TProgressWindowHost FHost;
    std::unique_ptr<TMainWindowFixture> FRun;
};

TEST_P(CancelFromMainWindow, CancelStopsTheRowComparisonAndTheNextOneRuns)
{
    Click("LstDBLive", QStringLiteral("Live"));
    Click("LstDBDev", QStringLiteral("Dev"));
    ChooseTables(QStringLiteral("items"));
    TErrorCatcher errors;

    // Cancel is pressed once the walk is under way, as a user would.
    QElapsedTimer sinceCancel;
    int positionAtCancel = -1;
    QTimer presser;
    presser.setInterval(5);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        TFrmProgress* progress = ShownProgressWindow();
        if (!progress || sinceCancel.isValid())
            return;
        const int position = Child<QProgressBar>(progress, QStringLiteral("ProgressBar2"))->value();
        if (position < 20)
            return;
        positionAtCancel = position;
        sinceCancel.start();
        QTest::mouseClick(Child<QPushButton>(progress, QStringLiteral("BtnCancel")), Qt::LeftButton);
    });
    presser.start();
    W<QToolButton>("BtnRowDiff")->click();
    presser.stop();

    ASSERT_TRUE(sinceCancel.isValid()) << "the comparison ended before Cancel was pressed";
    EXPECT_LT(sinceCancel.elapsed(), StopBoundMs + SlackMs);
    EXPECT_LT(positionAtCancel, 99999);
    EXPECT_TRUE(FHost.Shown.isEmpty());
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(StatusText(), QStringLiteral("The comparison was cancelled"));
    EXPECT_EQ(ShownProgressWindow(), nullptr);
    for (const QString& database : {QStringLiteral("Live"), QStringLiteral("Dev")})
        EXPECT_FALSE(Session.Open(database).InReadTransaction()) << database.toStdString();

    // The same connections compare again, to the end, and the status line
    // no longer speaks of the cancelled one.
    ChooseTables(QStringLiteral("small"));
    W<QToolButton>("BtnRowDiff")->click();
    ASSERT_EQ(FHost.Shown.size(), 1);
    EXPECT_EQ(FHost.Shown.first().size(), 2) << FHost.Shown.first().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(StatusText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, CancelFromMainWindow, testing::ValuesIn(AllDrivers()), DriverName);

} // namespace
