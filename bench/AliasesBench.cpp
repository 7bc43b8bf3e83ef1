// Times reading the alias file: a file of many aliases, as Load and as the
// database list that `quorvane-cli databases` prints, and one alias of many
// keys. Both grow in linear time; a file past the size limit is refused
// unread.
//   bench_aliases [count]     (default 100000)
#include "bench/BenchSupport.h"
#include "config/Aliases.h"
#include "access/DataAccess.h"
#include "base/Exception.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot write %1").arg(name));
}

// count aliases of four lines each, as a user writes them.
QByteArray ManyAliases(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "[Database " + QByteArray::number(i) + "]\nDRIVER=SQLITE\nDATABASE NAME=/srv/data/db"
                + QByteArray::number(i) + ".db\nTIMEOUT=30\n\n";
    return text;
}

// One alias of count driver options.
QByteArray ManyKeys(int count)
{
    QByteArray text("[Wide]\nDRIVER=POSTGRESQL\n");
    for (int i = 0; i < count; ++i)
        text += "option_" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\n";
    return text;
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The best of three reads: the clock's seconds and the processor's, which
// a machine busy with other work leaves the same.
struct TTiming
{
    double Wall = 1e9;
    double Cpu = 1e9;
};

template <typename F>
TTiming BestOfThree(F&& work)
{
    TTiming best;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = CpuSeconds();
        work();
        best.Cpu = qMin(best.Cpu, CpuSeconds() - cpu);
        best.Wall = qMin(best.Wall, Seconds(timer));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir folder;
    Session.SetConfigFolder(folder.path());
    const QString fileName = Session.AliasFileName();
    try {
        const QByteArray aliases = ManyAliases(count);
        WriteFile(fileName, aliases);
        qsizetype loaded = 0;
        const TTiming load = BestOfThree([&] { loaded = TAliasFile::Load(fileName).size(); });
        QStringList names;
        const TTiming list = BestOfThree([&] { Session.GetDatabaseNames(names); });
        if (loaded != count || names.size() != count)
            throw Exception(QStringLiteral("read %1 aliases and listed %2, not %3").arg(loaded).arg(names.size()).arg(count));
        std::printf("%d aliases (%.1f MB): Load %.3f s (processor %.3f s), database list %.3f s (processor %.3f s)\n", count,
                    aliases.size() / 1048576.0, load.Wall, load.Cpu, list.Wall, list.Cpu);

        const QByteArray keys = ManyKeys(count);
        WriteFile(fileName, keys);
        const TTiming wide = BestOfThree([&] { loaded = TAliasFile::Load(fileName).first().Params.size(); });
        std::printf("1 alias of %d keys (%.1f MB): Load %.3f s (processor %.3f s)\n", count, keys.size() / 1048576.0,
                    wide.Wall, wide.Cpu);

        WriteFile(fileName, QByteArray(MaxAliasFileBytes + 1, '\n'));
        QString refusal;
        const TTiming refused = BestOfThree([&] {
            try {
                TAliasFile::Load(fileName);
            } catch (const Exception& error) {
                refusal = error.Message();
            }
        });
        if (refusal.isEmpty())
            throw Exception(QStringLiteral("a file past the limit was read"));
        std::printf("a file of 16 MB and a byte: refused in %.3f s\n", refused.Wall);
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
