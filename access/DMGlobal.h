// The connection manager: one database component per database name the
// session knows, the user's choice of which to connect (kept in the settings
// store), and the connect task that writes its events for the login dialog.
#pragma once

#include "access/DataAccess.h"

#include <QObject>
#include <QStringList>
#include <bitset>
#include <functional>

class TRegistry;

// Receives the connect task's event lines; an empty function receives none.
using TEventLines = std::function<void(const QString& line)>;

// How a message names a database's parameters in the settings file:
// "Settings file F, database 'D'".
QString SettingsOrigin(const QString& settingsFile, const QString& databaseName);

// The path of a database's key in the settings store.
QString SettingsKey(const QString& databaseName);

// Reads the values of a database's key, open in registry: "Connect" into
// connect, when given, the others into params as "NAME=value" lines in the
// store's order. A value of the wrong type raises the platform's text after
// "Settings file F, database 'D': ", which names the key too; params then
// holds the values read before it.
void ReadDatabaseSettings(const TRegistry& registry, const QString& databaseName, QStringList& params,
                          bool* connect = nullptr);

class TDMStandardHarrowfen : public QObject
{
    Q_OBJECT
public:
    // Runs the creation handler; an error there is reported through the
    // application's default handler and the start goes on.
    explicit TDMStandardHarrowfen(QObject* owner = nullptr, const QString& settingsFile = QString());
    ~TDMStandardHarrowfen() override;

    void DMStandardHarrowfenCreate();

    bool IsToConnect(quint8 index) const { return FToConnect.test(index); }
    void SetToConnect(bool connect, quint8 index);
    void SelectDatabase(quint8 index);
    void GetDatabaseList(QStringList& list, bool connectedOnly) const;
    quint8 ConnectDatabases(const TEventLines& events);

    // Read and set by the login dialog; given to each database right before
    // it connects; never stored.
    bool FLoginPrompt = true;

    TDatabase* CurrentDatabase() const { return FCurrentDatabase; }
    int DatabaseCount() const { return int(FDatabases.size()); }
    TDatabase* Database(int index) const { return FDatabases.value(index); }
    bool IsConnected(quint8 index) const { return FConnected.test(index); }
    const QString& SettingsFile() const { return FSettingsFile; }

private:
    void LoadSettings();
    void SaveSettings();
    void ConnectOne(quint8 index, const TEventLines& events);
    static QString KeyFor(const TDatabase* database);

    QString FSettingsFile;
    QList<TDatabase*> FDatabases;   // in creation order; index = Tag
    quint8 FLastIndex = 0;
    quint8 FCurrentIndex = 0;
    std::bitset<256> FToConnect;
    std::bitset<256> FConnected;
    TDatabase* FCurrentDatabase = nullptr;
};

extern TDMStandardHarrowfen* DMStandardHarrowfen;
