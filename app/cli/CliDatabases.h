// The databases one quorvane-cli command works on: a database component for
// each alias it names, with the connection parameters the connection
// manager keeps for that alias in the settings store, connected without the
// login prompt. The settings store and the alias file are only read.
#pragma once

#include "access/DataAccess.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Asks for the password of a database whose server demanded one; false
// when there is nobody to ask or nothing was typed.
using TAskPassword = std::function<bool(const QString& databaseName, const QString& userName, QString& password)>;

class TCliDatabases
{
public:
    // userName and password, when not empty, replace those of every
    // database's parameters; askPassword may be empty.
    TCliDatabases(const QString& userName, const QString& password, TAskPassword askPassword);
    ~TCliDatabases();

    // Connects the database of that name (in any letter case) unless it is
    // connected already, and returns the name as the session spells it.
    // Raises the session's or the server's error when it cannot connect.
    QString Connect(const QString& name);

    // The parameters kept for a database in the settings store, as
    // "NAME=value" lines in the store's order, "Connect" left out.
    static QStringList SettingsParams(const QString& databaseName);

private:
    QString FUserName;
    QString FPassword;
    TAskPassword FAskPassword;
    std::vector<std::unique_ptr<TDatabase>> FDatabases;
};

// The longest first line a password file may have.
inline constexpr int MaxPasswordLine = 4096;

// The first line of the file, without its line break; the file must be a
// regular file and the line at most MaxPasswordLine bytes.
QString ReadPasswordFile(const QString& fileName);

// Asks on the terminal without echo: the prompt on standard error, the
// answer from standard input. Only to be used when standard input is a
// terminal.
bool AskPasswordOnTerminal(const QString& databaseName, const QString& userName, QString& password);
