// The layer check on small trees of its own: a tree that keeps the layers
// passes, and each way of breaking them is found with its file, line,
// header and rule, and nothing else is.
#include "tests/CliRun.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// One file of a source tree on disk. Both members are bare pointers, so the text behind them must
// outlive the value: the literals in CleanTree do so by themselves, while a text built at run time
// has to be kept by whoever builds it.
struct TFile
{
    // Relative to the tree's root, with forward slashes. The top folder, and under engines/ the
    // one below it, decide the layer the checker gives the file.
    const char* Path;
    const char* Text;
};

// Every layer including from those below it, an engine its own files and
// the shared helpers, the factory the engines, access/ the factory, a
// comparison the dialect and the capabilities record, ui/ and
// app/ widgets, tests/ anything; Qt's other modules anywhere.
const TFile CleanTree[] = {
    {"base/Errors.h", "#pragma once\n#include <QString>\n"},
    {"values/Value.h", "#include \"base/Errors.h\"\n"},
    {"config/Aliases.cpp", "#include \"config/Aliases.h\"\n#include \"values/Value.h\"\n"},
    {"engine/Engine.h", "#include \"config/Aliases.h\"\n#include <QSqlDatabase>\n"},
    {"engines/common/ShownNames.h", "#include \"engine/Engine.h\"\n"},
    {"engines/sqlite/SqliteEngine.h", "#include \"engines/common/ShownNames.h\"\n"},
    {"engines/sqlite/SqliteEngine.cpp", "#include \"engines/sqlite/SqliteEngine.h\"\n#include \"SqliteStream.h\"\n"},
    {"engines/sqlite/SqliteStream.h", "#include \"../common/ShownNames.h\"\n"},
    {"engines/postgres/PostgresEngine.h", "#include \"engine/Engine.h\"\n"},
    {"engines/EngineFactory.cpp",
     "#include \"engines/EngineFactory.h\"\n#include \"engines/sqlite/SqliteEngine.h\"\n"
     "#include \"engines/postgres/PostgresEngine.h\"\n"},
    {"access/Session.cpp", "#include \"engines/EngineFactory.h\"\n#include \"engine/Engine.h\"\n"},
    {"grid/Table.cpp", "#include \"access/Session.h\"\n"},
    {"compare/rows/RowDif.cpp", "#include \"compare/rows/RowDif.h\"\n#include \"grid/Table.h\"\n"},
    {"compare/sync/SyncScript.h", "#include \"engine/Dialect.h\"\n#include \"engine/EngineCapabilities.h\"\n"},
    {"version/VersionInfo.cpp", "#include \"compare/rows/RowDif.h\"\n#include <QtCore/qglobal.h>\n"},
    {"resources/GuiResources.h", "#include <QIcon>\n"},
    {"ui/fmMain.cpp",
     "#include <QWidget>\n#include <QtWidgets/QMessageBox>\n#include \"resources/GuiResources.h\"\n#include \"ui_fmMain.h\"\n"},
    {"app/cli/main.cpp", "#include \"ui/fmMain.h\"\n#include <QApplication>\n"},
    {"tests/AnyTest.cpp", "#include \"engines/sqlite/SqliteEngine.h\"\n#include <QWidget>\n"},
    {"bench/AnyBench.cpp", "#include \"engines/postgres/PostgresEngine.h\"\n"},
};

// Writes the tree into the folder; a file of extra replaces the clean one
// of its path.
void WriteTree(const QString& root, const TFile* extra = nullptr)
{
    // The ASSERT macros return from this lambda only, so a file that can't be written is recorded
    // as a failure and the loop below still goes on to the next.
    auto write = [&root](const TFile& file) {
        const QString path = root + QLatin1Char('/') + QString::fromLatin1(file.Path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        // Truncating matters when a path is written twice: a shorter replacement would otherwise
        // keep the tail of the clean text, with includes in it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
        out.write(file.Text);
    };
    for (const TFile& file : CleanTree)
        write(file);
    // Has to come after the clean files, or the clean file of the same path would overwrite the
    // broken one.
    if (extra)
        write(*extra);
}

// Runs the real checker program on the tree and returns its exit status and both outputs. The
// program and the folder of widget headers come from environment variables, so both must be set
// for these tests to work.
TCliRun Check(const QString& root)
{
    return RunCli({root, qEnvironmentVariable("QUORVANE_WIDGETS_HEADERS")},
                  TCliOptions().Program(qEnvironmentVariable("QUORVANE_LAYER_CHECK")));
}

TEST(LayerCheck, ATreeKeepingTheLayersPasses)
{
    QTemporaryDir dir;
    WriteTree(dir.path());
    const TCliRun run = Check(dir.path());
    // The output lists any findings, so it is shown when the status is wrong.
    EXPECT_EQ(run.Status, 0) << run.Out.toStdString();
    // tests/ and bench/ are not read.
    EXPECT_EQ(run.Out, QByteArray("18 files read, every include within the layers\n"));
    // The usage and missing folder messages are what goes to the error stream, so a completed
    // check leaves it empty.
    EXPECT_EQ(run.Err, QString());
}

// The included header comes third in its file, after two that keep the
// rules.
TEST(LayerCheck, EachBrokenRuleIsNamedWithFileLineAndHeader)
{
    // The rule texts repeat the checker's messages word for word, since the whole output is
    // compared. A message reworded there must be reworded here too.
    const QString climbs = QStringLiteral("climbs a layer: ");
    const QString crosses = QStringLiteral("crosses engines: ");
    const QString outside = QStringLiteral(
        "reaches an engine from outside engines/: only access/ includes one, and only the factory engines/EngineFactory.h");
    const QString compare = QStringLiteral("compare/ never includes engine/ or engines/: a comparison asks the open database's handle "
        "(engine/Dialect.h, engine/EngineCapabilities.h and engine/SchemaObjects.h aside)");
    const QString widget = QStringLiteral(" is a Qt Widgets header, which only ui/ and app/ include");
    const struct
    {
        const char* Name;
        const char* Path;
        // Written with its quotes or angle brackets, as the checker prints it back. A header with
        // a folder in its name is judged by that path even if the tree lacks it, as with
        // engines/mysql/; the "../sqlite/" one is resolved only because the clean tree holds that
        // file.
        const char* Include;
        // One include can break several rules. They stand in the order the checker tests them:
        // climbing, compare/, crossing engines, reaching in from outside.
        QStringList Rules;
    } cases[] = {
        {"a layer above", "values/Value.cpp", "\"config/Aliases.h\"", {climbs + "values/ is below config/"}},
        {"the windows from a comparison", "compare/fields/FieldDef.cpp", "\"ui/fmViewResults.h\"",
         {climbs + "compare/ is below ui/"}},
        {"the factory from an engine", "engines/sqlite/SqliteStream.cpp", "\"engines/EngineFactory.h\"",
         {climbs + "engines/sqlite/ is below engines/EngineFactory"}},
        {"another engine", "engines/postgres/PostgresEngine.cpp", "\"engines/mysql/MysqlEngine.h\"",
         {crosses + "engines/postgres/ never includes engines/mysql/"}},
        {"another engine by a relative path", "engines/postgres/PostgresEngine.cpp", "\"../sqlite/SqliteEngine.h\"",
         {crosses + "engines/postgres/ never includes engines/sqlite/"}},
        {"an engine from the shared helpers", "engines/common/ShownNames.cpp", "\"engines/sqlite/SqliteEngine.h\"",
         {climbs + "engines/common/ is below engines/sqlite/", crosses + "engines/common/ never includes engines/sqlite/"}},
        {"the factory from grid/", "grid/Table.cpp", "\"engines/EngineFactory.h\"", {outside}},
        {"an engine from the windows", "ui/fmMain.cpp", "\"engines/sqlite/SqliteEngine.h\"", {outside}},
        {"an engine's own header from access/", "access/Session.cpp", "\"engines/postgres/PostgresEngine.h\"", {outside}},
        {"the engine interface from a comparison", "compare/rows/RowDif.h", "\"engine/Engine.h\"", {compare}},
        {"the factory from a comparison", "compare/rows/KeyOrder.h", "<engines/EngineFactory.h>", {compare, outside}},
        {"a message box from grid/", "grid/Table.cpp", "<QMessageBox>",
         {QStringLiteral("a widget below ui/: <QMessageBox>") + widget}},
        {"the widgets module from base/", "base/Errors.cpp", "<QtWidgets/QWidget>",
         {QStringLiteral("a widget below ui/: <QtWidgets/QWidget>") + widget}},
        {"the application object from resources/", "resources/GuiResources.cpp", "<QApplication>",
         {QStringLiteral("a widget below ui/: <QApplication>") + widget}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, so that no earlier broken file adds to the findings or the
        // count.
        QTemporaryDir dir;
        const QByteArray text = QByteArray("// what the unit is for\n#include <QString>\n#include ") + c.Include + "\n";
        // Points into text, which therefore has to live until the tree is written.
        const TFile broken{c.Path, text.constData()};
        WriteTree(dir.path(), &broken);
        const TCliRun run = Check(dir.path());
        EXPECT_EQ(run.Status, 1);
        QString expected;
        // The 3 is the line of the include under test, after the comment and the QString include
        // put before it above.
        for (const QString& rule : c.Rules)
            expected += QStringLiteral("%1:3: #include %2: %3\n").arg(QString::fromLatin1(c.Path), QString::fromLatin1(c.Include), rule);
        // A path new to the tree adds a file to those read: values/Value.cpp makes 19, while
        // grid/Table.cpp replaces a clean file and leaves 18.
        const bool added = std::none_of(std::begin(CleanTree), std::end(CleanTree),
                                        [&](const TFile& file) { return qstrcmp(file.Path, c.Path) == 0; });
        // The first number counts broken rules, not includes: the factory included from compare/
        // gives 2 for its single line.
        expected += QStringLiteral("%1 include(s) break the layers, in %2 files read\n").arg(c.Rules.size()).arg(added ? 19 : 18);
        EXPECT_EQ(QString::fromUtf8(run.Out), expected);
    }
}

TEST(LayerCheck, AMissingFolderIsAnError)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/nowhere");
    const TCliRun run = Check(missing);
    // 2 means the check could not run, as opposed to 1 for broken layers.
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, QByteArray());
    // The checker names the root whenever that is missing, whatever the state of the widgets
    // folder.
    EXPECT_EQ(run.Err, QStringLiteral("layer_check: no folder %1\n").arg(missing));
}

} // namespace
