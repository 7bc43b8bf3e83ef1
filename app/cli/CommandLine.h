// The command line of quorvane-cli: which command to run, on which
// databases and tables, and with which of the main window's settings.
// Parsing only checks the words; whether the databases, tables and fields
// exist is found out when the command runs.
#pragma once

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <optional>

enum class TCliVerb { Help, Version, Databases, TablesOf, Tables, Fields, Rows, Procs, Schema, Database };

// How the result lines reach standard output: as text, or as JSON Lines,
// one object a line and a summary object last.
enum class TCliFormat { Text, Json };

struct TCliCommand
{
    TCliVerb Verb = TCliVerb::Help;
    // The words after the command: database names, and table names for
    // fields and rows, System 1's first; for schema the two databases, then
    // the two tables when a table pair is compared; for database the two
    // databases.
    QStringList Arguments;
    // The main window's check boxes: "Check 2" (ChkLive) and "Check 1"
    // (ChkDev) start ticked, "Generate SQL" does not.
    bool CheckInSystem2 = true;
    bool CheckInSystem1 = true;
    bool GenerateSQL = false;
    // "NAME1<->NAME2" lines in the order given; none pairs the two tables'
    // primary keys.
    QStringList KeyPairs;
    // database: --key TABLE:NAME1<->NAME2, the System 1 table each pair is
    // for and the pair, in the order given.
    QList<QPair<QString, QString>> TableKeyPairs;
    TCliFormat Format = TCliFormat::Text;
    // database: --tables and --exclude, shell globs over System 1's table
    // names; none given means every table.
    QStringList TableGlobs;
    QStringList ExcludeGlobs;
    // rows, database: --where, the user's own condition on both sides; empty
    // for none.
    QString Where;
    // rows, database: --columns (compare only these) or --ignore-columns
    // (all but these), as given; at most one of them.
    QStringList Columns;
    QStringList IgnoreColumns;
    // database: --jobs, table pairs compared at once.
    int Jobs = 2;
    // rows, database: --checksum, the walk that checksums key ranges.
    bool Checksum = false;
    QString OutputFile;
    // Where --sql writes the "Generate SQL" scripts alone (rows, schema).
    QString SqlFile;
    QString ConfigFolder;
    QString UserName;
    QString PasswordFile;
    // --timeout: the bound in seconds on connecting and on each statement,
    // for every database of the run (0: none), in place of the aliases'
    // TIMEOUT; nullopt leaves each alias its own.
    std::optional<int> Timeout;
};

// Parses the arguments that follow the program's name; raises an Exception
// whose message says what is wrong.
TCliCommand ParseCommandLine(const QStringList& arguments);

// The text of --help; defaultConfigFolder is where --config points when it
// is not given.
QString CliHelpText(const QString& defaultConfigFolder);
