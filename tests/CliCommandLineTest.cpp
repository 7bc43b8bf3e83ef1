// The words quorvane-cli accepts: what each command line asks for, and the
// message for each one it refuses.
#include "app/cli/CommandLine.h"
#include "tests/TestSupport.h"

namespace {

// Drives ParseCommandLine with whole command lines and compares either the fields of the command
// it gives back or the text of the error it raises. Cases sit in local tables, one line of input
// beside what is expected of it, and a loop in the test runs them through this splitter first. The
// help text is checked apart, against the same command words. The tests share no state, so they
// may run in any order.
QStringList Words(const char* text)
{
    // Cuts at spaces only and knows no quoting, so an argument within a case cannot hold a space.
    // Empty parts are dropped: the line "" becomes an empty list, which is how the refusal for a
    // missing command is reached, and an empty value has to be written as "--timeout=".
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(CliCommandLine, ReadsCommandsNamesAndOptionsAnywhere)
{
    // The rows fill these members by position, so a member added or moved here shifts the meaning
    // of the values in the rows below.
    const struct
    {
        const char* Line;
        TCliVerb Verb;
        QStringList Arguments;
        // Check2 stands before Check1, and both are true unless the line turns one off:
        // "--no-check1" therefore reads true, false here, and "--no-check2" reads false, true.
        bool Check2, Check1, Generate;
        QStringList Keys;
        // {} stands for an option the line does not give; the null string it makes compares equal
        // to an empty one.
        QString Output, Config, User, PasswordFile;
    } cases[] = {
        {"databases", TCliVerb::Databases, {}, true, true, false, {}, {}, {}, {}, {}},
        {"--version", TCliVerb::Version, {}, true, true, false, {}, {}, {}, {}, {}},
        {"tables A B --version", TCliVerb::Version, {}, true, true, false, {}, {}, {}, {}, {}},
        {"tables-of DB", TCliVerb::TablesOf, {"DB"}, true, true, false, {}, {}, {}, {}, {}},
        {"--config /cfg tables A B --no-check1", TCliVerb::Tables, {"A", "B"}, true, false, false, {}, {}, "/cfg", {}, {}},
        {"fields A t B u --no-check2 --output=out.txt", TCliVerb::Fields, {"A", "t", "B", "u"}, false, true, false, {}, "out.txt", {}, {}, {}},
        {"rows A t B u --key id<->ID --key=a<->b<->c --generate-sql", TCliVerb::Rows, {"A", "t", "B", "u"},
         true, true, true, {"id<->ID", "a<->b<->c"}, {}, {}, {}, {}},
        {"procs A B --user scott --password-file pw", TCliVerb::Procs, {"A", "B"}, true, true, false, {}, {}, {}, "scott", "pw"},
        // Two whole databases, or a table pair of them after the databases.
        {"schema A B", TCliVerb::Schema, {"A", "B"}, true, true, false, {}, {}, {}, {}, {}},
        {"schema A B t u --no-check1 --generate-sql --output o.txt", TCliVerb::Schema, {"A", "B", "t", "u"},
         true, false, true, {}, "o.txt", {}, {}, {}},
        {"--no-check2 schema A B", TCliVerb::Schema, {"A", "B"}, false, true, false, {}, {}, {}, {}, {}},
        // After "--" a word starting with "-" is a name.
        {"tables -- -odd B", TCliVerb::Tables, {"-odd", "B"}, true, true, false, {}, {}, {}, {}, {}},
        // Help wins over anything else on the line.
        {"rows A --bogus --help", TCliVerb::Help, {}, true, true, false, {}, {}, {}, {}, {}},
        {"-h", TCliVerb::Help, {}, true, true, false, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // The checks below do not stop at a failure, and many cases share them, so the trace is
        // what tells which command line a failure belongs to.
        SCOPED_TRACE(c.Line);
        // These lines must all be accepted: an exception here would leave the test and the cases
        // after it would not run.
        const TCliCommand command = ParseCommandLine(Words(c.Line));
        EXPECT_EQ(command.Verb, c.Verb);
        // Only names remain here, in the order given, without the command word, options or option
        // values: "--config /cfg tables A B --no-check1" leaves A and B. For help and version the
        // names are dropped too, so "tables A B --version" expects none.
        EXPECT_EQ(command.Arguments, c.Arguments);
        EXPECT_EQ(command.CheckInSystem2, c.Check2);
        EXPECT_EQ(command.CheckInSystem1, c.Check1);
        EXPECT_EQ(command.GenerateSQL, c.Generate);
        // Each --key adds one entry, kept as written and in order. "--key=a<->b<->c" loses only
        // the part up to the equals sign, and its second "<->" is no reason for refusal.
        EXPECT_EQ(command.KeyPairs, c.Keys);
        EXPECT_EQ(command.OutputFile, c.Output);
        EXPECT_EQ(command.ConfigFolder, c.Config);
        EXPECT_EQ(command.UserName, c.User);
        // The option's word itself is expected, here "pw", and not a password read from such a
        // file.
        EXPECT_EQ(command.PasswordFile, c.PasswordFile);
    }
}

// Without --key the rows command pairs primary keys; --sql names the
// scripts' file (of rows and of schema) and leaves "Generate SQL" as the
// line sets it.
TEST(CliCommandLine, RowsTakeNoKeyAndAScriptFile)
{
    const struct
    {
        const char* Line;
        TCliVerb Verb;
        // Set by --generate-sql alone; a script file on the line must not switch it on, as the
        // second case shows with false beside sync.sql.
        bool Generate;
        QString SqlFile;
    } cases[] = {
        {"rows A t B u", TCliVerb::Rows, false, {}},
        {"rows A t B u --sql sync.sql", TCliVerb::Rows, false, "sync.sql"},
        {"rows A t B u --sql=sync.sql --generate-sql", TCliVerb::Rows, true, "sync.sql"},
        {"schema A B --sql schema.sql", TCliVerb::Schema, false, "schema.sql"},
        {"schema A B t u --generate-sql --sql=schema.sql", TCliVerb::Schema, true, "schema.sql"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const TCliCommand command = ParseCommandLine(Words(c.Line));
        EXPECT_EQ(command.Verb, c.Verb);
        // An empty list is how the command says that no pair was named, so the parser must not
        // fill in a default pair of its own.
        EXPECT_TRUE(command.KeyPairs.isEmpty());
        EXPECT_EQ(command.GenerateSQL, c.Generate);
        EXPECT_EQ(command.SqlFile, c.SqlFile);
    }
}

// --timeout bounds every database of the run, 0 included (which lifts the
// aliases' own bounds); without it each alias keeps its own.
TEST(CliCommandLine, TimeoutTakesWholeSecondsForEveryCommandThatConnects)
{
    const struct
    {
        const char* Line;
        // An empty optional means the option was absent, which has to stay distinct from 0: a
        // plain int could not tell "tables A B" from "--timeout=0".
        std::optional<int> Timeout;
    } cases[] = {
        {"tables A B", std::nullopt},
        {"tables A B --timeout 2", 2},
        {"--timeout=0 tables-of A", 0},
        {"rows A t B u --timeout 86400", 86400},
        {"fields A t B u --timeout=15", 15},
        {"procs A B --timeout 007", 7},
        {"schema A B --timeout 30", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // An empty optional equals only another empty one, so a parser that turned a missing
        // option into 0 would fail the first case. "007" must give 7, and 86400 is the largest
        // value taken, since 86401 is among the refusals.
        EXPECT_EQ(ParseCommandLine(Words(c.Line)).Timeout, c.Timeout);
    }
}

TEST(CliCommandLine, RefusesWithAMessageThatSaysWhy)
{
    const struct
    {
        const char* Line;
        // The complete message, so any change of wording in the parser has to be made here as
        // well. The texts also fix some parsing rules: in "--timeout -1" the word after the option
        // is its value although it starts with a dash, and for "--key t:a" the message quotes only
        // 'a', because the table is cut off before the pair is checked.
        const char* Message;
    } cases[] = {
        {"", "No command given: quorvane-cli --help lists the commands"},
        {"diff A B", "Unknown command 'diff': the commands are databases, tables-of, tables, fields, rows, procs, schema and database"},
        {"tables A", "tables takes 2 names, not 1: quorvane-cli tables DB1 DB2 [options]"},
        {"tables-of A B", "tables-of takes 1 name, not 2: quorvane-cli tables-of DB"},
        {"databases extra", "databases takes 0 names, not 1: quorvane-cli databases"},
        {"schema A", "schema takes 2 or 4 names, not 1: quorvane-cli schema DB1 DB2 [TABLE1 TABLE2] [options]"},
        {"schema A B t", "schema takes 2 or 4 names, not 3: quorvane-cli schema DB1 DB2 [TABLE1 TABLE2] [options]"},
        {"schema A B t u v", "schema takes 2 or 4 names, not 5: quorvane-cli schema DB1 DB2 [TABLE1 TABLE2] [options]"},
        {"schema A B --key a<->b", "--key does not go with schema: it applies to rows and database"},
        {"schema A B --sql s.sql --output s.sql", "--sql and --output name the same file s.sql"},
        {"tables A B --verbose", "Unknown option --verbose (quorvane-cli --help lists the options)"},
        {"tables A B --output", "--output needs a value"},
        {"tables A B --output a --output b", "--output is given twice"},
        {"tables A B --no-check1=yes", "--no-check1 takes no value"},
        {"rows A t B u --key id", "The key pair 'id' has no \"<->\": write --key 'NAME1<->NAME2' (quoted, since the shell reads < and > itself)"},
        {"rows A t B u --key <->id", "The key pair '<->id' needs a field name on each side of \"<->\""},
        {"fields A t B u --key a<->b", "--key does not go with fields: it applies to rows and database"},
        {"procs A B --no-check2", "--no-check2 does not go with procs: the stored procedure comparison always checks both directions"},
        {"tables-of A --output x", "--output does not go with tables-of: it applies to the comparisons (tables, fields, rows, procs, schema, database)"},
        {"tables A B --generate-sql", "--generate-sql does not go with tables: it applies to rows and schema"},
        {"fields A t B u --sql s.sql", "--sql does not go with fields: it applies to rows, schema and database"},
        {"databases --no-check1", "--no-check1 does not go with databases: it applies to tables, fields, rows, schema and database"},
        {"rows A t B u --sql s.sql --sql t.sql", "--sql is given twice"},
        {"rows A t B u --sql out --output out", "--sql and --output name the same file out"},
        {"tables A B --timeout", "--timeout needs a value"},
        {"tables A B --timeout=", "--timeout needs a non-empty value"},
        {"tables A B --timeout -1", "--timeout takes a whole number of seconds from 0 to 86400, not '-1'"},
        {"tables A B --timeout 1.5", "--timeout takes a whole number of seconds from 0 to 86400, not '1.5'"},
        {"tables A B --timeout 2s", "--timeout takes a whole number of seconds from 0 to 86400, not '2s'"},
        {"tables A B --timeout 86401", "--timeout takes a whole number of seconds from 0 to 86400, not '86401'"},
        {"tables A B --timeout 1 --timeout 2", "--timeout is given twice"},
        {"databases --timeout 5", "--timeout does not go with databases: it bounds the commands that connect to databases"},
        {"database A", "database takes 2 names, not 1: quorvane-cli database DB1 DB2 [options]"},
        {"database A B --key a<->b", "The key pair 'a<->b' names no table: with database write --key 'TABLE:NAME1<->NAME2'"},
        {"database A B --key t:a", "The key pair 'a' has no \"<->\": write --key 'NAME1<->NAME2' (quoted, since the shell reads < and > itself)"},
        {"database A B --generate-sql", "--generate-sql does not go with database: it applies to rows and schema"},
        {"tables A B --format xml", "--format takes text or json, not 'xml'"},
        {"tables A B --format json --format text", "--format is given twice"},
        {"databases --format json", "--format does not go with databases: it applies to the comparisons (tables, fields, rows, procs, schema, database)"},
        {"rows A t B u --tables x*", "--tables does not go with rows: it applies to database only"},
        {"rows A t B u --jobs 2", "--jobs does not go with rows: it applies to database only"},
        {"schema A B --where x=1", "--where does not go with schema: it applies to rows and database"},
        {"fields A t B u --checksum", "--checksum does not go with fields: it applies to rows and database"},
        {"database A B --jobs 0", "--jobs takes a whole number from 1 to 64, not '0'"},
        {"database A B --jobs two", "--jobs takes a whole number from 1 to 64, not 'two'"},
        {"rows A t B u --columns a --ignore-columns b", "--columns and --ignore-columns are given together, or one of them twice: give one of them once, its fields separated by commas"},
        {"rows A t B u --columns ,", "--columns needs field names separated by commas"},
        // The value is never repeated: it would be a password.
        {"tables A B --password s3cret", "There is no --password option: put the password in a file and give --password-file FILE, so that it never shows in the process list"},
        {"tables A B --password=s3cret", "There is no --password option: put the password in a file and give --password-file FILE, so that it never shows in the process list"},
    };
    for (const auto& c : cases) {
        // With a single check per case the line is streamed into the failure itself, so no trace
        // is needed.
        EXPECT_EQ(ErrorOf([&] { ParseCommandLine(Words(c.Line)); }), QString::fromUtf8(c.Message)) << c.Line;
    }
}

// Every command the line takes is in --help, with the words it takes.
TEST(CliCommandLine, HelpShowsEveryCommandsWords)
{
    // The folder is made up; the help only has to repeat it as the default, which is checked
    // further down.
    const QString help = CliHelpText(QStringLiteral("/home/someone/.config/quorvane"));
    // The newline that ends each usage is part of the check: words added after it in the help
    // would make the match fail.
    const char* const usages[] = {
        "quorvane-cli databases\n",
        "quorvane-cli tables-of DB\n",
        "quorvane-cli tables DB1 DB2 [options]\n",
        "quorvane-cli fields DB1 TABLE1 DB2 TABLE2 [options]\n",
        "quorvane-cli rows DB1 TABLE1 DB2 TABLE2 [--key NAME1<->NAME2 ...] [options]\n",
        "quorvane-cli procs DB1 DB2 [options]\n",
        "quorvane-cli schema DB1 DB2 [TABLE1 TABLE2] [options]\n",
    };
    for (const char* usage : usages)
        EXPECT_TRUE(help.contains(QStringLiteral("  ") + QString::fromUtf8(usage))) << usage;
    // Each command's word is one the line takes.
    for (const char* verb : {"databases", "tables-of", "tables", "fields", "rows", "procs", "schema"})
        EXPECT_FALSE(ErrorOf([&] { ParseCommandLine({QString::fromUtf8(verb)}); }).startsWith(QStringLiteral("Unknown command")))
            << verb;
    EXPECT_TRUE(help.contains(QStringLiteral("(default: /home/someone/.config/quorvane)")));
    // The options that the schema comparison takes say so.
    for (const char* option : {"--no-check1", "--no-check2", "--generate-sql", "--sql FILE"}) {
        // The two spaces before and the one after pick the option's own entry, not a mention of it
        // within a sentence or a usage.
        const qsizetype at = help.indexOf(QStringLiteral("  ") + QString::fromUtf8(option) + QLatin1Char(' '));
        // Stops the test when the entry is missing, since a position of -1 would make the cut
        // below meaningless.
        ASSERT_GE(at, 0) << option;
        // An entry reaches to the next line that begins with two spaces and "--", so its
        // continuation lines still count as part of it.
        const qsizetype next = help.indexOf(QStringLiteral("\n  --"), at + 1);
        EXPECT_TRUE(help.mid(at, next - at).contains(QStringLiteral("schema"))) << option;
    }
}

} // namespace

// The options of the whole-database run and of the filters land in the
// command as given; database's --key is split at the table's colon.
TEST(CliCommandLine, ReadsTheFilterFormatAndDatabaseOptions)
{
    // The two literals join into one line; the space that ends the first keeps "a,b" and "--key"
    // separate words.
    const TCliCommand database = ParseCommandLine(Words(
        "database A B --tables Ord* --tables x --exclude tmp_* --jobs 3 --where id>5 --columns a,b "
        "--key Orders:OrderID<->ID --key s:c:k<->k --format json --checksum --sql s.sql"));
    EXPECT_EQ(database.Verb, TCliVerb::Database);
    // --tables may be repeated, unlike --output or --sql, and its patterns are kept in order and
    // unexpanded.
    EXPECT_EQ(database.TableGlobs, (QStringList{QStringLiteral("Ord*"), QStringLiteral("x")}));
    EXPECT_EQ(database.ExcludeGlobs, QStringList{QStringLiteral("tmp_*")});
    EXPECT_EQ(database.Jobs, 3);
    EXPECT_EQ(database.Where, QStringLiteral("id>5"));
    EXPECT_EQ(database.Columns, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // --columns and --ignore-columns exclude each other, so filling one must leave the other
    // empty.
    EXPECT_TRUE(database.IgnoreColumns.isEmpty());
    EXPECT_EQ(database.Format, TCliFormat::Json);
    EXPECT_TRUE(database.Checksum);
    // The database command files its keys by table in TableKeyPairs; the plain list belongs to
    // rows.
    EXPECT_TRUE(database.KeyPairs.isEmpty());
    // The table's name may hold a colon itself, so the cut comes at the later one: "s:c:k<->k"
    // gives table "s:c" and pair "k<->k", where a cut at the first would give "s" and "c:k<->k".
    const QList<QPair<QString, QString>> pairs{{QStringLiteral("Orders"), QStringLiteral("OrderID<->ID")},
                                               {QStringLiteral("s:c"), QStringLiteral("k<->k")}};
    EXPECT_EQ(database.TableKeyPairs, pairs);

    const TCliCommand rows = ParseCommandLine(Words("rows A t B u --ignore-columns x,,y --key a<->b"));
    // The empty part between the two commas is skipped, not refused; only a list with no name left
    // at all, such as ",", raises an error.
    EXPECT_EQ(rows.IgnoreColumns, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(rows.KeyPairs, QStringList{QStringLiteral("a<->b")});
    EXPECT_EQ(rows.Format, TCliFormat::Text);
    // The default number of jobs, present even though rows refuses the --jobs option; the 3 asked
    // for above shows that a given value replaces it.
    EXPECT_EQ(rows.Jobs, 2);
}
