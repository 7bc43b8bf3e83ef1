#include "access/DMGlobal.h"

#include "base/ErrorHandler.h"
#include "base/Exception.h"
#include "config/Registry.h"

TDMStandardHarrowfen* DMStandardHarrowfen = nullptr;

namespace {
const QString KeyRoot = QStringLiteral("\\Software\\Harrowfen\\Quorvane\\");
constexpr int MaxDatabases = 256;

}

TDMStandardHarrowfen::TDMStandardHarrowfen(QObject* owner, const QString& settingsFile)
    : QObject(owner),
      FSettingsFile(settingsFile.isEmpty() ? Session.ConfigFolder() + QStringLiteral("/settings.reg") : settingsFile)
{
    setObjectName(QStringLiteral("DMStandardHarrowfen"));
    Guarded([this] { DMStandardHarrowfenCreate(); });
}

TDMStandardHarrowfen::~TDMStandardHarrowfen()
{
    qDeleteAll(FDatabases);
}

QString SettingsOrigin(const QString& settingsFile, const QString& databaseName)
{
    return QStringLiteral("Settings file %1, database '%2'").arg(settingsFile, databaseName);
}

QString SettingsKey(const QString& databaseName)
{
    return KeyRoot + databaseName;
}

QString TDMStandardHarrowfen::KeyFor(const TDatabase* database)
{
    return SettingsKey(database->DatabaseName());
}

void ReadDatabaseSettings(const TRegistry& registry, const QString& databaseName, QStringList& params, bool* connect)
{
    try {
        for (const QString& name : registry.GetValueNames()) {
            if (name.toUpper() == QStringLiteral("CONNECT")) {
                if (connect)
                    *connect = registry.ReadBool(name);
            } else {
                params << name + QLatin1Char('=') + registry.ReadString(name);
            }
        }
    } catch (const Exception& error) {
        // A value of the wrong type is the settings file's fault, and
        // belongs to one database.
        throw Exception(SettingsOrigin(registry.FileName(), databaseName) + QStringLiteral(": ") + error.Message(),
                        error.Kind(), databaseName);
    }
}

void TDMStandardHarrowfen::DMStandardHarrowfenCreate()
{
    FLoginPrompt = true;
    QStringList names;
    Session.GetDatabaseNames(names);
    // Indexes are bytes: names past the 256th get no component.
    for (int i = 0; i < names.size() && i < MaxDatabases; ++i) {
        auto* database = new TDatabase(this);
        database->SetName(QStringLiteral("DataBase%1").arg(i));
        database->SetDatabaseName(names[i]);
        database->SetTag(i);
        database->SetLoginPrompt(FLoginPrompt);
        FDatabases.append(database);
    }
    int counter = -1;
    for (int i = 0; i < FDatabases.size(); ++i) {
        ++counter;
        if (counter <= 255)
            FToConnect.set(counter);
    }
    if (counter >= 0)
        FLastIndex = quint8(counter);
    LoadSettings();
}

void TDMStandardHarrowfen::SetToConnect(bool connect, quint8 index)
{
    FToConnect.set(index, connect);
}

void TDMStandardHarrowfen::SelectDatabase(quint8 index)
{
    if (index > FLastIndex)
        throw Exception(QStringLiteral("Invaild Index. No Database has that index [%1]").arg(index));
    FCurrentIndex = index;
    FCurrentDatabase = nullptr;
    for (TDatabase* database : std::as_const(FDatabases))
        if (database->Tag() == index) {
            FCurrentDatabase = database;
            break;
        }
}

void TDMStandardHarrowfen::GetDatabaseList(QStringList& list, bool connectedOnly) const
{
    list.clear();
    for (int i = 0; i < FDatabases.size(); ++i)
        if (!connectedOnly || FConnected.test(i))
            list << FDatabases[i]->DatabaseName();
}

void TDMStandardHarrowfen::LoadSettings()
{
    TRegistry registry(FSettingsFile);
    for (int i = 0; i < FDatabases.size(); ++i) {
        SelectDatabase(quint8(i));
        const bool opened = registry.OpenKey(KeyFor(FCurrentDatabase), false);
        FCurrentDatabase->Params().clear();
        FCurrentDatabase->SetParamsOrigin(SettingsOrigin(FSettingsFile, FCurrentDatabase->DatabaseName()));
        bool connect = false;
        if (opened)
            ReadDatabaseSettings(registry, FCurrentDatabase->DatabaseName(), FCurrentDatabase->Params(), &connect);
        if (!connect)
            FToConnect.reset(i);
        registry.CloseKey();
    }
}

void TDMStandardHarrowfen::SaveSettings()
{
    TRegistry registry(FSettingsFile);
    for (int i = 0; i < FDatabases.size(); ++i) {
        SelectDatabase(quint8(i));
        registry.OpenKey(KeyFor(FCurrentDatabase), true);
        for (const QString& line : FCurrentDatabase->Params()) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? line : line.left(eq);
            const QString value = eq < 0 ? QString() : line.mid(eq + 1);
            // The password is never stored; one already in the key stays as it is.
            if (name.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0)
                continue;
            registry.WriteString(name, value);
        }
        registry.WriteInteger(QStringLiteral("Connect"), FConnected.test(i) ? 1 : 0);
        registry.CloseKey();
    }
}

void TDMStandardHarrowfen::ConnectOne(quint8 index, const TEventLines& events)
{
    SelectDatabase(index);
    if (FCurrentDatabase->Connected())
        return;
    if (events)
        events(FCurrentDatabase->Name() + QLatin1Char(':'));
    FCurrentDatabase->SetLoginPrompt(FLoginPrompt);
    if (events)
        events(QStringLiteral("Connecting"));
    try {
        FCurrentDatabase->SetConnected(true);
    } catch (...) {
        if (events)
            events(QStringLiteral("Error in Connecting"));
        throw;
    }
    if (events)
        events(QStringLiteral("Connected"));
    FConnected.set(index);
}

quint8 TDMStandardHarrowfen::ConnectDatabases(const TEventLines& events)
{
    const quint8 remembered = FCurrentIndex;
    if (events)
        events(QStringLiteral("Starting Conenction Tasks"));
    for (int i = 0; i < FDatabases.size(); ++i)
        if (FToConnect.test(i))
            ConnectOne(quint8(i), events);
    SaveSettings();
    if (!FDatabases.isEmpty())
        SelectDatabase(remembered);
    return 0;
}
