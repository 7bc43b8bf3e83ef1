// The settings store the desktop program's connection manager keeps and
// quorvane-cli reads: settings.reg in the configuration folder, one key per
// database under one root, holding the database's own connection
// parameters and whether the program connects it at start. Both programs
// reach a database's settings only through here, so they always agree on
// where they are.
#pragma once

#include "config/ParamLines.h"

#include <QString>
#include <QStringList>

class TSettingsStore
{
public:
    explicit TSettingsStore(const QString& fileName) : FFileName(fileName) {}
    // The store of a configuration folder.
    static TSettingsStore In(const QString& configFolder);

    const QString& FileName() const { return FFileName; }
    // The path of a database's key.
    static QString DatabaseKey(const QString& databaseName);
    // How a message names a database's parameters in the store:
    // "Settings file F, database 'D'".
    QString Origin(const QString& databaseName) const;

    // Adds the values of the database's key to params as "NAME=value" lines
    // in the store's order, "Connect" read into connect (when given)
    // instead; false, adding none, when the store has no key for it. A
    // value of the wrong type raises the store's text after "Settings file
    // F, database 'D': ", which names the key too; params then holds the
    // values read before it. A file that cannot be read raises its error.
    bool ReadDatabase(const QString& databaseName, QStringList& params, bool* connect = nullptr) const;
    // Writes params into the database's key, all but a password (one there
    // already stays as it is), and "Connect"; its other values stay.
    void WriteDatabase(const QString& databaseName, const TParamLines& params, bool connect) const;

private:
    QString FFileName;
};
