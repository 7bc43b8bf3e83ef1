/*
 * Keeps one database component per name the session knows and connects the ones marked for it. A
 * component's place in the list is also its tag and its bit in two sets, one for what to connect
 * and one for what has connected. Creation marks each component, then the stored settings unmark
 * some; the connect task works through the marks and writes back which databases connected.
 * Loading, saving and connecting share one current selection, which they move.
 */
#include "access/DMGlobal.h"

#include "base/ErrorHandler.h"
#include "base/Exception.h"
#include "config/SettingsStore.h"

TDMStandardHarrowfen* DMStandardHarrowfen = nullptr;

namespace {
// Matches the range of the quint8 indexes, 0 to 255, and the size of both bitsets, so the three
// change together.
constexpr int MaxDatabases = 256;

}

TDMStandardHarrowfen::TDMStandardHarrowfen(QObject* owner, const QString& settingsFile)
    : QObject(owner),
      FSettingsFile(settingsFile.isEmpty() ? TSettingsStore::In(Session.ConfigFolder()).FileName() : settingsFile)
{
    setObjectName(QStringLiteral("DMStandardHarrowfen"));
    Guarded([this] { DMStandardHarrowfenCreate(); });
}

TDMStandardHarrowfen::~TDMStandardHarrowfen()
{
    qDeleteAll(FDatabases);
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
    // Ends at the last valid index: three databases give 2. With none it stays -1, and FLastIndex
    // keeps its 0.
    int counter = -1;
    for (int i = 0; i < FDatabases.size(); ++i) {
        ++counter;
        if (counter <= 255)
            FToConnect.set(counter);
    }
    if (counter >= 0)
        FLastIndex = quint8(counter);
    // Comes after the marking, because loading only clears bits and the loop above would set them
    // again.
    LoadSettings();
}

void TDMStandardHarrowfen::SetToConnect(bool connect, quint8 index)
{
    FToConnect.set(index, connect);
}

void TDMStandardHarrowfen::SelectDatabase(quint8 index)
{
    // Thrown before anything changes, so a rejected index leaves the earlier selection in place.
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
    const TSettingsStore store(FSettingsFile);
    for (int i = 0; i < FDatabases.size(); ++i) {
        SelectDatabase(quint8(i));
        FCurrentDatabase->Params().clear();
        FCurrentDatabase->SetParamsOrigin(store.Origin(FCurrentDatabase->DatabaseName()));
        bool connect = false;
        store.ReadDatabase(FCurrentDatabase->DatabaseName(), FCurrentDatabase->Params(), &connect);
        if (!connect)
            FToConnect.reset(i);
    }
}

void TDMStandardHarrowfen::SaveSettings()
{
    const TSettingsStore store(FSettingsFile);
    for (int i = 0; i < FDatabases.size(); ++i) {
        SelectDatabase(quint8(i));
        store.WriteDatabase(FCurrentDatabase->DatabaseName(), FCurrentDatabase->Params(), FConnected.test(i));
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
    // Reached only when the connection succeeded, since the handler above rethrows; SaveSettings
    // stores this bit.
    FConnected.set(index);
}

quint8 TDMStandardHarrowfen::ConnectDatabases(const TEventLines& events)
{
    // ConnectOne and SaveSettings both move the selection, so the earlier one is put back at the
    // end. When a connection fails, the exception skips the later databases, the saving and this
    // restoring.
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
