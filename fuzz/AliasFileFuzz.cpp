// The alias file: any bytes give either aliases that keep the file's
// promises or an error that names the file, never a crash.
#include "config/Aliases.h"
#include "base/Exception.h"
#include "fuzz/FuzzSupport.h"

// Writes the input to a scratch file, loads it as aliases, then checks each alias on its own and
// against those before it; a failed check aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so later inputs in the same process reuse one path; WriteScratch truncates it first.
    static const QString fileName = ScratchFile(QStringLiteral("aliases.ini"));
    WriteScratch(fileName, data, size);
    QList<TAlias> aliases;
    try {
        aliases = TAliasFile::Load(fileName);
    } catch (const Exception& error) {
        // A refused file is a valid outcome, but an exception of another type escapes and stops
        // the run.
        FUZZ_CHECK(error.Message().contains(fileName));
        return 0;
    }
    for (qsizetype i = 0; i < aliases.size(); ++i) {
        const TAlias& alias = aliases[i];
        FUZZ_CHECK(!alias.Name.isEmpty() && alias.Name == alias.Name.trimmed());
        FUZZ_CHECK(alias.FileName == fileName && alias.Line > 0);
        // Looking only backwards still compares each pair once: alias 2 meets 0 and 1. "Db" and
        // "DB" count as duplicates.
        for (qsizetype j = 0; j < i; ++j)
            FUZZ_CHECK(aliases[j].Name.compare(alias.Name, Qt::CaseInsensitive) != 0);
        for (qsizetype k = 0; k < alias.Params.size(); ++k) {
            const auto& [key, value] = alias.Params[k];
            FUZZ_CHECK(!key.isEmpty() && key == key.trimmed() && value == value.trimmed());
            FUZZ_CHECK(alias.Has(key) && alias.Value(key) == value);
            for (qsizetype m = 0; m < k; ++m)
                FUZZ_CHECK(alias.Params[m].first.compare(key, Qt::CaseInsensitive) != 0);
        }
        FUZZ_CHECK(alias.DriverLine > 0 && KnownDrivers().contains(alias.Driver()));
        int port = 0;
        // A missing PORT passes; ParsePort runs only when one is given.
        FUZZ_CHECK(!alias.Has(QStringLiteral("PORT")) || ParsePort(alias.Value(QStringLiteral("PORT")), port));
        FUZZ_CHECK(!alias.Name.contains(QChar(u'\0')));
    }
    return 0;
}
