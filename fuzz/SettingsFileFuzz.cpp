// The settings file: any bytes read without a crash, every value reads as
// its type or fails with the typed error, and a write keeps everything it
// did not change: the values read the same after it, and writing again
// gives the same file.
#include "base/Exception.h"
#include "config/Registry.h"
#include "fuzz/FuzzSupport.h"

namespace {

const QString Probe = QStringLiteral("Software\\Harrowfen\\Quorvane\\FuzzProbe");

// Every key's values as the reader gives them, string and integer alike.
QStringList Everything(TRegistry& registry)
{
    registry.OpenKey(QStringLiteral("\\"), false);
    QStringList seen;
    for (const QString& path : registry.KeyPaths()) {
        if (path.compare(Probe, Qt::CaseInsensitive) == 0)
            continue;
        FUZZ_CHECK(registry.OpenKey(path, false));
        seen << QStringLiteral("[") + path + QStringLiteral("]");
        for (const QString& name : registry.GetValueNames()) {
            FUZZ_CHECK(registry.ValueExists(name));
            QString line = name + QLatin1Char('=');
            try {
                line += registry.ReadString(name);
            } catch (const Exception& error) {
                FUZZ_CHECK(error.Message() == QStringLiteral("Invalid data type for '%1'").arg(ShownValue(name)));
                line += QStringLiteral("<not text>");
            }
            try {
                line += QStringLiteral(" / ") + QString::number(registry.ReadInteger(name));
            } catch (const Exception& error) {
                FUZZ_CHECK(error.Message() == QStringLiteral("Invalid data type for '%1'").arg(ShownValue(name))
                           || error.Message() == QStringLiteral("Failed to get data for '%1'").arg(ShownValue(name)));
                line += QStringLiteral(" / <not integer>");
            }
            seen << line;
        }
    }
    return seen;
}

QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString fileName = ScratchFile(QStringLiteral("settings.reg"));
    WriteScratch(fileName, data, size);
    TRegistry registry(fileName);
    const QStringList before = Everything(registry);

    FUZZ_CHECK(registry.OpenKey(Probe, true));
    registry.WriteInteger(QStringLiteral("Connect"), 1);
    const QByteArray written = Contents(fileName);
    FUZZ_CHECK(Everything(registry) == before);

    registry.OpenKey(Probe, true);
    registry.WriteInteger(QStringLiteral("Connect"), 1);
    FUZZ_CHECK(Contents(fileName) == written);
    return 0;
}
