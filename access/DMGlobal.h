// The connection manager: one database component per database name the
// session knows, the user's choice of which to connect (kept in the settings
// store), and the connect task that writes its events for the login dialog.
#pragma once

#include "access/DataAccess.h"

#include <QObject>
#include <QStringList>
#include <bitset>
#include <functional>

// Receives the connect task's event lines; an empty function receives none.
using TEventLines = std::function<void(const QString& line)>;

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

    QString FSettingsFile;
    QList<TDatabase*> FDatabases;   // in creation order; index = Tag
    quint8 FLastIndex = 0;
    quint8 FCurrentIndex = 0;
    std::bitset<256> FToConnect;
    std::bitset<256> FConnected;
    TDatabase* FCurrentDatabase = nullptr;
};

extern TDMStandardHarrowfen* DMStandardHarrowfen;
