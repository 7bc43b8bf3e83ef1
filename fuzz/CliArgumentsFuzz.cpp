// quorvane-cli's command line: any words give a command whose parts agree
// with each other, or an error that says what is wrong; the value given to
// a password option never shows in that error.
#include "app/cli/CommandLine.h"
#include "config/Aliases.h"
#include "base/Exception.h"
#include "fuzz/FuzzSupport.h"

#include <QStringList>

namespace {

// The number of names each command takes after its word.
int NameCount(TCliVerb verb)
{
    switch (verb) {
    case TCliVerb::Help: case TCliVerb::Version: case TCliVerb::Databases: return 0;
    case TCliVerb::TablesOf: return 1;
    case TCliVerb::Tables: case TCliVerb::Procs: return 2;
    case TCliVerb::Fields: case TCliVerb::Rows: return 4;
    }
    return -1;
}

bool SameCommand(const TCliCommand& a, const TCliCommand& b)
{
    return a.Verb == b.Verb && a.Arguments == b.Arguments && a.CheckInSystem1 == b.CheckInSystem1
           && a.CheckInSystem2 == b.CheckInSystem2 && a.GenerateSQL == b.GenerateSQL && a.KeyPairs == b.KeyPairs
           && a.OutputFile == b.OutputFile && a.SqlFile == b.SqlFile && a.ConfigFolder == b.ConfigFolder
           && a.UserName == b.UserName && a.PasswordFile == b.PasswordFile && a.Timeout == b.Timeout;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The words are the input's lines, read as the system hands arguments
    // over (UTF-8, a bad byte kept as a replacement character).
    QStringList arguments = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QLatin1Char('\n'));
    if (size == 0)
        arguments.clear();

    // A password given on the line as an option of its own (not the value
    // of the option before it, nor after "--"): the same words with its
    // value swapped for a mark that no message holds must fail, and the
    // message must not show the mark.
    static const QStringList valued{QStringLiteral("--key"), QStringLiteral("--output"), QStringLiteral("--sql"),
                                    QStringLiteral("--config"), QStringLiteral("--timeout"), QStringLiteral("--user"),
                                    QStringLiteral("--password-file")};
    const QString mark = QStringLiteral("\u0001password\u0001");
    QStringList marked = arguments;
    bool passwordGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--"))
            break;
        if (valued.contains(argument)) {
            ++i;
            continue;
        }
        for (const QString& option : {QStringLiteral("--password="), QStringLiteral("-p=")})
            if (argument.startsWith(option)) {
                marked[i] = option + mark;
                passwordGiven = true;
            }
    }
    if (passwordGiven && !arguments.join(QLatin1Char('\n')).contains(QLatin1Char(u'\u0001'))) {
        try {
            const TCliCommand markedCommand = ParseCommandLine(marked);
            FUZZ_CHECK(markedCommand.Verb == TCliVerb::Help || markedCommand.Verb == TCliVerb::Version);
        } catch (const Exception& e) {
            FUZZ_CHECK(!e.Message().contains(mark));
        }
    }

    std::optional<TCliCommand> command;
    try {
        command = ParseCommandLine(arguments);
    } catch (const Exception& e) {
        FUZZ_CHECK(!e.Message().isEmpty());
        return 0;
    }

    FUZZ_CHECK(command->Arguments.size() == NameCount(command->Verb));
    FUZZ_CHECK(command->KeyPairs.isEmpty() || command->Verb == TCliVerb::Rows);
    for (const QString& pair : std::as_const(command->KeyPairs)) {
        const qsizetype separator = pair.indexOf(QStringLiteral("<->"));
        FUZZ_CHECK(separator > 0 && separator + 3 < pair.size());
    }
    FUZZ_CHECK(command->SqlFile.isEmpty() || command->SqlFile != command->OutputFile);
    FUZZ_CHECK(!command->Timeout || (*command->Timeout >= 0 && *command->Timeout <= MaxTimeoutSeconds));

    // The same words give the same command.
    FUZZ_CHECK(SameCommand(ParseCommandLine(arguments), *command));
    return 0;
}
