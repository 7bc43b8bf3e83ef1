/*
 * Turns the words of a quorvane-cli call into a TCliCommand, or throws an Exception at the first
 * mistake it meets, and holds the help text. ParseCommandLine looks for help and version first,
 * then walks the words once, storing option values and collecting the other words. The command is
 * looked up in the Verbs table only after that walk, since options may stand before it. What
 * depends on the command, the fit of the options and then the form of the key pairs, is checked
 * last. Files and databases are only named here, not opened.
 */
#include "app/cli/CommandLine.h"
#include "config/Aliases.h"

#include "base/Exception.h"

namespace {

// One row per command: the name finds it, the counts check the names that follow it, and the
// synopsis ends the message when their number is wrong.
struct TVerbInfo
{
    const char* Name;
    TCliVerb Verb;
    // Counts the names after the command, options left out: rows takes 4, DB1 TABLE1 DB2 TABLE2.
    int ArgumentCount;
    // Another count the command takes, or -1: schema compares two whole
    // databases, or a table pair of them.
    int OtherArgumentCount;
    const char* Synopsis;
};

// A command added here also needs its place in IsComparison, CheckOptionsFit, the "Unknown
// command" message and the help text, which each spell out command names of their own.
const TVerbInfo Verbs[] = {
    {"databases", TCliVerb::Databases, 0, -1, "databases"},
    {"tables-of", TCliVerb::TablesOf, 1, -1, "tables-of DB"},
    {"tables", TCliVerb::Tables, 2, -1, "tables DB1 DB2 [options]"},
    {"fields", TCliVerb::Fields, 4, -1, "fields DB1 TABLE1 DB2 TABLE2 [options]"},
    {"rows", TCliVerb::Rows, 4, -1, "rows DB1 TABLE1 DB2 TABLE2 [--key NAME1<->NAME2 ...] [options]"},
    {"procs", TCliVerb::Procs, 2, -1, "procs DB1 DB2 [options]"},
    {"schema", TCliVerb::Schema, 2, 4, "schema DB1 DB2 [TABLE1 TABLE2] [options]"},
    {"database", TCliVerb::Database, 2, -1, "database DB1 DB2 [options]"},
};

const QString KeySeparator = QStringLiteral("<->");

// Being noreturn, it lets a check such as the one for a null info stand alone: the code after it
// can rely on the check having passed.
[[noreturn]] void Fail(const QString& message)
{
    throw Exception(message);
}

// Decides which commands take --format and --output. databases and tables-of only list names, so
// they are not among them.
bool IsComparison(TCliVerb verb)
{
    return verb == TCliVerb::Tables || verb == TCliVerb::Fields || verb == TCliVerb::Rows || verb == TCliVerb::Procs
           || verb == TCliVerb::Schema || verb == TCliVerb::Database;
}

// A key pair as the key pairing dialog makes it: a System 1 name, "<->" and
// a System 2 name, split at the first "<->".
void CheckKeyPair(const QString& pair)
{
    // database's --key names its table first: TABLE:NAME1<->NAME2.
    const qsizetype separator = pair.indexOf(KeySeparator);
    // Also catches an empty value, as --key= gives it, since no separator is found there either.
    if (separator < 0)
        Fail(QStringLiteral("The key pair '%1' has no \"<->\": write --key 'NAME1<->NAME2' "
                            "(quoted, since the shell reads < and > itself)").arg(ShownValue(pair)));
    // The separator is 3 characters long, so in "ID<->" it starts at 2 and 2 + 3 equals the size
    // 5: the System 2 name is empty. A separator at 0 means the same for System 1.
    if (separator == 0 || separator + KeySeparator.size() == pair.size())
        Fail(QStringLiteral("The key pair '%1' needs a field name on each side of \"<->\"").arg(ShownValue(pair)));
}

// The options that only some commands take; the others would silently do
// nothing there, which a script would take for a filter that worked.
void CheckOptionsFit(const TCliCommand& command, const QString& verbName, const QStringList& given)
{
    // Goes through the options in the order they were typed, so the first misfit is the one
    // reported. A repeated option is simply checked again.
    for (const QString& option : given) {
        // Options without a branch below keep this value and go with every command: --config,
        // --user and --password-file. A new option that suits only some commands needs a branch
        // here, or it is accepted everywhere.
        bool fits = true;
        QString why;
        if (option == QStringLiteral("--no-check1") || option == QStringLiteral("--no-check2")) {
            fits = command.Verb == TCliVerb::Tables || command.Verb == TCliVerb::Fields || command.Verb == TCliVerb::Rows
                   || command.Verb == TCliVerb::Schema || command.Verb == TCliVerb::Database;
            // The reason is chosen before it is known whether one is needed; it is used only when
            // fits is false. procs gets its own wording because its comparison has no direction to
            // switch off.
            why = command.Verb == TCliVerb::Procs
                      ? QStringLiteral(": the stored procedure comparison always checks both directions")
                      : QStringLiteral(": it applies to tables, fields, rows, schema and database");
        } else if (option == QStringLiteral("--generate-sql")) {
            // database is left out here but accepted for --sql below: for a whole database the
            // scripts can go only to a file.
            fits = command.Verb == TCliVerb::Rows || command.Verb == TCliVerb::Schema;
            why = QStringLiteral(": it applies to rows and schema");
        } else if (option == QStringLiteral("--sql")) {
            fits = command.Verb == TCliVerb::Rows || command.Verb == TCliVerb::Schema
                   || command.Verb == TCliVerb::Database;
            why = QStringLiteral(": it applies to rows, schema and database");
        } else if (option == QStringLiteral("--key")) {
            fits = command.Verb == TCliVerb::Rows || command.Verb == TCliVerb::Database;
            why = QStringLiteral(": it applies to rows and database");
        } else if (option == QStringLiteral("--format")) {
            fits = IsComparison(command.Verb);
            why = QStringLiteral(": it applies to the comparisons (tables, fields, rows, procs, schema, database)");
        } else if (option == QStringLiteral("--tables") || option == QStringLiteral("--exclude")
                   || option == QStringLiteral("--jobs")) {
            fits = command.Verb == TCliVerb::Database;
            why = QStringLiteral(": it applies to database only");
        } else if (option == QStringLiteral("--where") || option == QStringLiteral("--columns")
                   || option == QStringLiteral("--ignore-columns") || option == QStringLiteral("--checksum")) {
            fits = command.Verb == TCliVerb::Rows || command.Verb == TCliVerb::Database;
            why = QStringLiteral(": it applies to rows and database");
        } else if (option == QStringLiteral("--timeout")) {
            // Listing the database names is the one command that makes no connection, so a time
            // bound would have nothing to act on. tables-of does connect and takes the option.
            fits = command.Verb != TCliVerb::Databases;
            why = QStringLiteral(": it bounds the commands that connect to databases");
        } else if (option == QStringLiteral("--output")) {
            fits = IsComparison(command.Verb);
            why = QStringLiteral(": it applies to the comparisons (tables, fields, rows, procs, schema, database)");
        }
        if (!fits)
            Fail(QStringLiteral("%1 does not go with %2%3").arg(option, verbName, why));
    }
}

} // namespace

// Works in stages whose order matters: help, version, the walk over the words, the command and its
// number of names, the fit of the options, the key pairs, and last the clash of output files. A
// line with several mistakes is told only the one met first.
TCliCommand ParseCommandLine(const QStringList& arguments)
{
    // Starts with the defaults of TCliCommand; an option that is not given leaves its field
    // untouched.
    TCliCommand command;
    QStringList positional;
    QStringList given;  // option names in the order met
    // Held back because the same text is read in two ways: for rows the whole value is a pair, for
    // database a table name comes before it.
    QStringList keyValues;  // --key's values, checked once the command is known
    bool optionsEnded = false;

    // Stores the value of an option that may be given once. It relies on the option being added to
    // given only after its value has been handled; added earlier, even the first use would be
    // refused as the second.
    const auto setOnce = [&given](QString& target, const QString& option, const QString& value) {
        if (given.contains(option))
            Fail(QStringLiteral("%1 is given twice").arg(option));
        // An empty string stands for "not given" in fields such as SqlFile and UserName, so an
        // empty value would otherwise be dropped without a word.
        if (value.isEmpty())
            Fail(QStringLiteral("%1 needs a non-empty value").arg(option));
        target = value;
    };

    // Help wins over anything else on the line, mistakes included.
    for (const QString& argument : arguments) {
        // Words after "--" are names, so "tables-of -- --help" asks for a database called --help.
        if (argument == QStringLiteral("--"))
            break;
        // Returned as constructed, with no verb set: that state is the request for help. The scan
        // does not know which words are option values, so "--output --help" asks for help too.
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))
            return command;
    }
    // So does --version, after help.
    for (const QString& argument : arguments) {
        // A pass of its own, so that "--version --help" gives the help whatever the order of the
        // two.
        if (argument == QStringLiteral("--"))
            break;
        if (argument == QStringLiteral("--version")) {
            command.Verb = TCliVerb::Version;
            return command;
        }
    }

    // An index rather than a range loop, because an option may take the next word as its value and
    // has to step over it.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" counts as a name, and so does an empty word. Since optionsEnded is tested
        // first, a second "--" is a name as well.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            positional << argument;
            continue;
        }
        // The marker itself is dropped; it lets names that begin with a dash be given after it.
        if (argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // Split at the first "=" only, so the value may hold more of them: "--where=id=3" gives
        // the option --where and the value "id=3".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString option = equals < 0 ? argument : argument.left(equals);
        // The value itself is never repeated in a message: it may be a password.
        if (option == QStringLiteral("--password") || option == QStringLiteral("-p"))
            Fail(QStringLiteral("There is no %1 option: put the password in a file and give --password-file FILE, "
                                "so that it never shows in the process list").arg(option));

        // Names are matched whole and in this letter case: there are no abbreviations, and
        // "--no-check" is an unknown option.
        static const QStringList flags{QStringLiteral("--no-check1"), QStringLiteral("--no-check2"),
                                       QStringLiteral("--generate-sql"), QStringLiteral("--checksum")};
        // Each name here needs a branch in the chain below, whose last else takes whatever is left
        // as --password-file.
        static const QStringList valued{QStringLiteral("--key"), QStringLiteral("--output"), QStringLiteral("--sql"),
                                        QStringLiteral("--config"), QStringLiteral("--timeout"),
                                        QStringLiteral("--user"), QStringLiteral("--password-file"),
                                        QStringLiteral("--format"), QStringLiteral("--tables"),
                                        QStringLiteral("--exclude"), QStringLiteral("--where"),
                                        QStringLiteral("--columns"), QStringLiteral("--ignore-columns"),
                                        QStringLiteral("--jobs")};
        if (flags.contains(option)) {
            // "--checksum=no" is refused rather than read as the flag being set.
            if (equals >= 0)
                Fail(QStringLiteral("%1 takes no value").arg(option));
            // Setting a flag again changes nothing, so flags may be repeated, unlike options that
            // pass through setOnce. The final else stands for --generate-sql, the one name left in
            // flags.
            if (option == QStringLiteral("--no-check1"))
                command.CheckInSystem1 = false;
            else if (option == QStringLiteral("--no-check2"))
                command.CheckInSystem2 = false;
            else if (option == QStringLiteral("--checksum"))
                command.Checksum = true;
            else
                command.GenerateSQL = true;
        } else if (valued.contains(option)) {
            QString value;
            // The part after "=" wins, even when it is empty. Otherwise the next word is taken
            // whatever it looks like, a leading dash included, so a condition such as "-x < 3" can
            // follow --where.
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                Fail(QStringLiteral("%1 needs a value").arg(option));
            if (option == QStringLiteral("--key")) {
                // Repeatable, and the order is kept, since it is the order of the key fields.
                keyValues << value;
            } else if (option == QStringLiteral("--format")) {
                QString text;
                // Goes through a local text so that the checks for a repeated or empty value also
                // cover options that are not stored as strings; --jobs and --timeout do the same.
                setOnce(text, option, value);
                if (text == QStringLiteral("text"))
                    command.Format = TCliFormat::Text;
                else if (text == QStringLiteral("json"))
                    command.Format = TCliFormat::Json;
                else
                    Fail(QStringLiteral("--format takes text or json, not '%1'").arg(ShownValue(text)));
            } else if (option == QStringLiteral("--tables") || option == QStringLiteral("--exclude")) {
                // These may be repeated, so setOnce does not fit and its check for an empty value
                // is made here. Each use adds one pattern; commas are not split.
                if (value.isEmpty())
                    Fail(QStringLiteral("%1 needs a non-empty value").arg(option));
                (option == QStringLiteral("--tables") ? command.TableGlobs : command.ExcludeGlobs) << value;
            } else if (option == QStringLiteral("--where")) {
                // Stored exactly as typed: the condition is SQL for the databases and is not
                // examined here.
                setOnce(command.Where, option, value);
            } else if (option == QStringLiteral("--columns") || option == QStringLiteral("--ignore-columns")) {
                // Looks for both names, which setOnce cannot do: one list says what to compare and
                // the other what to leave out, so at most one of them may be given.
                if (given.contains(QStringLiteral("--columns")) || given.contains(QStringLiteral("--ignore-columns")))
                    Fail(QStringLiteral("--columns and --ignore-columns are given together, or one of them twice: "
                                        "give one of them once, its fields separated by commas"));
                QStringList names;
                // Blanks around a name and empty parts are dropped: "id, name," gives "id" and
                // "name". A field whose name holds a comma cannot be given this way.
                for (const QString& name : value.split(QLatin1Char(',')))
                    if (!name.trimmed().isEmpty())
                        names << name.trimmed();
                // Reached with values such as "" or " , ". An empty list would look the same as
                // the option not being given.
                if (names.isEmpty())
                    Fail(QStringLiteral("%1 needs field names separated by commas").arg(option));
                (option == QStringLiteral("--columns") ? command.Columns : command.IgnoreColumns) = names;
            } else if (option == QStringLiteral("--jobs")) {
                QString text;
                setOnce(text, option, value);
                bool ok = false;
                const int jobs = text.toInt(&ok);
                // ok is false for text that is no number, such as "4x", and for one too large for
                // an int; the range then refuses 0 and 65.
                if (!ok || jobs < 1 || jobs > 64)
                    Fail(QStringLiteral("--jobs takes a whole number from 1 to 64, not '%1'").arg(ShownValue(text)));
                command.Jobs = jobs;
            } else if (option == QStringLiteral("--output")) {
                setOnce(command.OutputFile, option, value);
            } else if (option == QStringLiteral("--sql")) {
                // Only the file name is kept. GenerateSQL stays as it was, so the command still
                // tells --sql and --generate-sql apart.
                setOnce(command.SqlFile, option, value);
            } else if (option == QStringLiteral("--config")) {
                setOnce(command.ConfigFolder, option, value);
            } else if (option == QStringLiteral("--timeout")) {
                QString text;
                setOnce(text, option, value);
                int seconds = 0;
                // seconds counts only when ParseTimeout returns true. 0 is a value of its own, the
                // "no bound" of the help text, and not a mistake.
                if (!ParseTimeout(text, seconds))
                    Fail(QStringLiteral("--timeout takes a whole number of seconds from 0 to %1, not '%2'")
                             .arg(MaxTimeoutSeconds).arg(ShownValue(text)));
                command.Timeout = seconds;
            } else if (option == QStringLiteral("--user")) {
                setOnce(command.UserName, option, value);
            } else {
                // Only the path is stored, so the password itself is never part of the command.
                setOnce(command.PasswordFile, option, value);
            }
        } else {
            Fail(QStringLiteral("Unknown option %1 (quorvane-cli --help lists the options)").arg(ShownValue(option)));
        }
        // Must stay after the branches above, since setOnce and the check of the two column lists
        // look here for earlier uses. The name goes in without its value, as CheckOptionsFit
        // expects it.
        given << option;
    }

    // Options alone are not enough: "--config DIR" on its own ends up here.
    if (positional.isEmpty())
        Fail(QStringLiteral("No command given: quorvane-cli --help lists the commands"));
    // The first word that is neither an option nor an option's value is the command, so "--jobs 4
    // database A B" is accepted. Taking it out leaves just the names to be counted.
    const QString verbName = positional.takeFirst();
    const TVerbInfo* info = nullptr;
    for (const TVerbInfo& candidate : Verbs)
        if (verbName == QLatin1String(candidate.Name))
            info = &candidate;
    if (!info)
        Fail(QStringLiteral("Unknown command '%1': the commands are databases, tables-of, tables, fields, rows, procs, "
                            "schema and database")
                 .arg(ShownValue(verbName)));
    command.Verb = info->Verb;
    // A size is never negative, so the -1 of a command with a single count matches nothing. For
    // schema 2 and 4 names pass, while 3 give "schema takes 2 or 4 names, not 3".
    if (positional.size() != info->ArgumentCount && positional.size() != info->OtherArgumentCount)
        Fail(QStringLiteral("%1 takes %2 name%3, not %4: quorvane-cli %5")
                 .arg(verbName)
                 .arg(info->OtherArgumentCount < 0
                          ? QString::number(info->ArgumentCount)
                          : QStringLiteral("%1 or %2").arg(info->ArgumentCount).arg(info->OtherArgumentCount))
                 .arg(info->ArgumentCount == 1 && info->OtherArgumentCount < 0 ? QString() : QStringLiteral("s"))
                 .arg(positional.size())
                 .arg(QLatin1String(info->Synopsis)));
    // Kept in the order of the synopsis, which differs between commands: rows and fields have
    // TABLE1 second, while schema has DB2 second and TABLE1 third.
    command.Arguments = positional;
    // Comes before the key pairs are read, so that --key given to tables is told as an option that
    // does not belong there, not as a badly written pair.
    CheckOptionsFit(command, verbName, given);
    for (const QString& value : keyValues) {
        // Only rows gets in here, as --key has been refused for the other commands. No table name
        // is split off, so a colon stays part of the System 1 field name.
        if (command.Verb != TCliVerb::Database) {
            CheckKeyPair(value);
            command.KeyPairs << value;
            continue;
        }
        // The table's name ends at the last colon before the pair, so a
        // field name may hold one but a table name may too.
        const qsizetype separator = value.indexOf(KeySeparator);
        // Searches backwards from the "<->", or from the end when there is none. In "s:t:ID<->x:y"
        // the separator is at 6 and the colon found at 3, which gives the table "s:t" and the pair
        // "ID<->x:y"; the colon after the separator is not looked at.
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'), separator < 0 ? -1 : separator);
        // Covers both a missing colon (-1) and an empty table name (0).
        if (colon <= 0)
            Fail(QStringLiteral("The key pair '%1' names no table: with database write --key "
                                "'TABLE:NAME1<->NAME2'").arg(ShownValue(value)));
        const QString pair = value.mid(colon + 1);
        CheckKeyPair(pair);
        // One entry for each --key, so a table with two key fields appears twice, in the order
        // typed.
        command.TableKeyPairs.append({value.left(colon), pair});
    }
    // The second of the two would replace what the first had written. The test for an empty name
    // is needed because both are empty when neither option is given. The names are compared as
    // typed.
    if (!command.SqlFile.isEmpty() && command.SqlFile == command.OutputFile)
        Fail(QStringLiteral("--sql and --output name the same file %1").arg(command.SqlFile));
    return command;
}

// Returns the whole text with the default folder put in; printing it is left to the caller.
QString CliHelpText(const QString& defaultConfigFolder)
{
    // A raw string, so line breaks and quotes appear as they stand, and a closing parenthesis
    // directly followed by a double quote would end it. As the text goes through arg, a percent
    // sign followed by a digit is a place marker: keep the one at --config the only one.
    return QStringLiteral(R"(quorvane-cli: Quorvane's comparisons without windows, for scripts and CI.

Usage:
  quorvane-cli databases
      the database names (aliases), one a line
  quorvane-cli tables-of DB
      the table names of DB, as the main window's table list shows them
  quorvane-cli tables DB1 DB2 [options]
      tables listed on one side only
  quorvane-cli fields DB1 TABLE1 DB2 TABLE2 [options]
      fields missing on one side, or of another type or size
  quorvane-cli rows DB1 TABLE1 DB2 TABLE2 [--key NAME1<->NAME2 ...] [options]
      rows missing on one side, and fields whose values differ, rows matched
      by the key fields paired with --key, or without --key by the two
      tables' primary keys, field by field in key order
  quorvane-cli procs DB1 DB2 [options]
      stored procedures, and their parameters, missing on one side
  quorvane-cli database DB1 DB2 [options]
      the two whole databases in one run: tables on one side only, then for
      every table pair the fields, the schema and the rows (matched by the
      primary keys, or the keys --key TABLE:NAME1<->NAME2 pairs), the stored
      procedures, and a summary with a line per table pair
  quorvane-cli schema DB1 DB2 [TABLE1 TABLE2] [options]
      what the schemas hold beyond the fields' types and sizes (columns'
      nullability, defaults, collations and identity; keys, constraints,
      indexes, triggers; and for whole databases views and sequences) that
      is missing on one side or different; without TABLE1 and TABLE2 the
      two whole databases

DB1 and TABLE1 are System 1 (Live), DB2 and TABLE2 System 2 (Dev). Database
names are the aliases of the alias file, in any letter case; quote names
that hold blanks: "Shop Live".

Options:
  --no-check1          clear "Check 1": skip the pass over System 2's items,
                       which reports what System 1 lacks or holds otherwise;
                       tables, fields, rows, schema
  --no-check2          clear "Check 2": skip the pass over System 1's items,
                       which reports what System 2 lacks or holds otherwise;
                       tables, fields, rows, schema
  --generate-sql       tick "Generate SQL": the lines are followed by a script
                       per direction that makes one side's rows (rows) or
                       schema (schema) match the other's ("Check 2": System
                       2's, "Check 1": System 1's), in that database's SQL;
                       rows and schema. Nothing is ever run
  --sql FILE           write the scripts alone into FILE (implies
                       --generate-sql; standard output stays as without
                       --sql); rows, schema and database (one script for
                       the whole database: its schema, then its rows in
                       the order of its foreign keys)
  --key NAME1<->NAME2  pair a key field of TABLE1 with one of TABLE2; repeat
                       for more keys, in order. Quote it: --key 'ID<->ID'
                       (the shell reads < and > itself)
  --format FORMAT      text (the default) or json: JSON Lines on standard
                       output, one object a result line, then one summary
                       object (with --generate-sql the script is the
                       summary's "script"); every comparison
  --where CONDITION    compare only the rows where CONDITION, SQL of the
                       databases' own, holds, on both sides (a row it takes
                       in on one side only is "not in System n"); rows,
                       database
  --columns A,B        compare only these fields (key fields are always
                       read); rows, database
  --ignore-columns A,B compare every field but these; rows, database. With
                       either list the scripts UPDATE only the fields
                       compared and INSERT whole rows
  --tables GLOB        database: compare only the System 1 tables whose
                       names match GLOB; repeat for more
  --exclude GLOB       database: leave out the tables whose names match
                       GLOB; repeatable
  --jobs N             database: compare N table pairs at a time, each on
                       connections of its own (default 2)
  --checksum           rows, database: checksum key ranges on each server
                       and read only the rows of ranges that differ
  --output FILE        also write the lines to FILE as the results window's
                       Save does: CR LF after each line (with --format json
                       the same JSON as standard output), replacing the
                       file only once it is written whole
  --config DIR         the folder holding aliases.ini and settings.reg
                       (default: %1)
  --timeout SECONDS    bound connecting to each database, and each statement
                       on it, to SECONDS (0: no bound), in place of the
                       aliases' TIMEOUT; a database that runs out ends the
                       run with an error
  --user NAME          the user name for the databases the command connects
  --password-file FILE their password: the first line of FILE. No option
                       takes a password itself, so none shows in the
                       process list
  -h, --help           this text
  --version            the program's version

Standard output gets the result lines, one a line, or "No Differences
Found". Exit status: 0 no differences, 1 differences found, 2 an error, whose
message goes to standard error (database goes on past a table pair that
fails, prints its whole report and then exits with 2); a result that cannot be written (to standard
output, --output or --sql) is an error too. The schema comparison's "Note :"
lines, which name what it could not compare, are no differences.

Each database connects with the parameters the login dialog keeps for it in
settings.reg; quorvane-cli never changes that file or the alias file. When a
server asks for a password that was not given and standard input is a
terminal, quorvane-cli asks for it without echo. While rows, procs and
database run, a progress line shows on standard error when that is a terminal.

Examples:
  quorvane-cli fields "Shop Live" Customers "Shop Dev" customers --output fields.txt
  quorvane-cli rows "Shop Live" Products "Shop Dev" Products --key 'ProductID<->ProductID'
  quorvane-cli rows "Shop Live" Products "Shop Dev" Products --no-check1 --sql sync.sql
  quorvane-cli schema "Shop Live" "Shop Dev" --no-check1 --sql schema.sql
)").arg(defaultConfigFolder);
}
