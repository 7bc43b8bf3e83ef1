#include "config/SettingsStore.h"

#include "base/Exception.h"
#include "config/Registry.h"

namespace {

// A database's key is this and its name; the desktop program's own key
// ("Quorvane Desktop") stands beside the root, so no database name lands on it.
const QString KeyRoot = QStringLiteral("\\Software\\Harrowfen\\Quorvane\\");
const QString Connect = QStringLiteral("Connect");

} // namespace

TSettingsStore TSettingsStore::In(const QString& configFolder)
{
    return TSettingsStore(configFolder + QStringLiteral("/settings.reg"));
}

QString TSettingsStore::DatabaseKey(const QString& databaseName)
{
    return KeyRoot + databaseName;
}

QString TSettingsStore::Origin(const QString& databaseName) const
{
    return QStringLiteral("Settings file %1, database '%2'").arg(FFileName, databaseName);
}

bool TSettingsStore::ReadDatabase(const QString& databaseName, QStringList& params, bool* connect) const
{
    TRegistry registry(FFileName);
    if (!registry.OpenKey(DatabaseKey(databaseName), false))
        return false;
    try {
        for (const QString& name : registry.GetValueNames()) {
            if (name.toUpper() == QStringLiteral("CONNECT")) {
                if (connect)
                    *connect = registry.ReadBool(name);
            } else {
                params << TParamLines::Line(name, registry.ReadString(name));
            }
        }
    } catch (const Exception& error) {
        // A value of the wrong type is the settings file's fault, and
        // belongs to one database.
        throw Exception(Origin(databaseName) + QStringLiteral(": ") + error.Message(), error.Kind(), databaseName);
    }
    registry.CloseKey();
    return true;
}

void TSettingsStore::WriteDatabase(const QString& databaseName, const TParamLines& params, bool connect) const
{
    TRegistry registry(FFileName);
    registry.OpenKey(DatabaseKey(databaseName), true);
    for (const QString& line : params.Lines()) {
        // Written under the name as the line spells it, blanks and all, so
        // a key read from the store is written back to itself.
        const auto [name, value] = TParamLines::Split(line);
        if (name.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0)
            continue;
        registry.WriteString(name, value);
    }
    registry.WriteInteger(Connect, connect ? 1 : 0);
    registry.CloseKey();
}
