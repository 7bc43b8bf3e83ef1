#include "app/cli/CliDatabases.h"

#include "base/Exception.h"
#include "base/RegularFile.h"
#include "config/SettingsStore.h"

#include <QFile>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// The same store the connection manager reads at start.
TSettingsStore Settings()
{
    return TSettingsStore::In(Session.ConfigFolder());
}

} // namespace

TCliDatabases::TCliDatabases(const QString& userName, const QString& password, TAskPassword askPassword)
    : FUserName(userName), FPassword(password), FAskPassword(std::move(askPassword))
{
}

TCliDatabases::~TCliDatabases() = default;

QStringList TCliDatabases::SettingsParams(const QString& databaseName)
{
    QStringList params;
    Settings().ReadDatabase(databaseName, params);
    return params;
}

QString TCliDatabases::Connect(const QString& name)
{
    QStringList names;
    Session.GetDatabaseNames(names);
    int index = int(names.size());
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    // A name the session does not know goes on as given, so that connecting
    // raises the session's own message for it.
    const QString databaseName = index < names.size() ? names[index] : name;
    for (const auto& database : FDatabases)
        if (database->DatabaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return database->DatabaseName();

    auto database = std::make_unique<TDatabase>();
    database->SetName(QStringLiteral("DataBase%1").arg(index));
    database->SetDatabaseName(databaseName);
    database->SetTag(index);
    database->SetLoginPrompt(false);
    TParamLines params = SettingsParams(databaseName);
    // A value refused from there is the settings file's, not the alias's.
    database->SetParamsOrigin(Settings().Origin(databaseName));
    if (!FUserName.isEmpty())
        params.Set(QStringLiteral("USER NAME"), FUserName);
    if (!FPassword.isEmpty())
        params.Set(QStringLiteral("PASSWORD"), FPassword);
    database->Params() = params;
    try {
        database->SetConnected(true);
    } catch (const Exception& error) {
        // A server that wants a password nobody gave: ask once, when there
        // is someone to ask.
        QString password;
        TParamLines given = database->Params();
        if (!FAskPassword || given.Has(QStringLiteral("PASSWORD")) || error.Kind() != TErrorKind::LoginNeeded
            || !FAskPassword(databaseName, given.Value(QStringLiteral("USER NAME")), password))
            throw;
        given.Set(QStringLiteral("PASSWORD"), password);
        database->Params() = given;
        database->SetConnected(true);
    }
    FDatabases.push_back(std::move(database));
    return databaseName;
}

QString ReadPasswordFile(const QString& fileName)
{
    QFile file(fileName);
    if (!OpenRegularFile(file, QStringLiteral("password file")))
        throw Exception(QStringLiteral("Cannot read the password file %1: No such file or directory").arg(fileName));
    // Only the first line is read, and only so far: a file that is not a
    // password at all must not be read whole.
    QByteArray line = file.readLine(MaxPasswordLine + 2);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.size() > MaxPasswordLine)
        throw Exception(QStringLiteral("The password file %1 has a first line longer than %2 bytes").arg(fileName).arg(MaxPasswordLine));
    if (line.isEmpty())
        throw Exception(QStringLiteral("The password file %1 holds no password on its first line").arg(fileName));
    return QString::fromUtf8(line);
}

bool AskPasswordOnTerminal(const QString& databaseName, const QString& userName, QString& password)
{
    const QString prompt = userName.isEmpty()
                               ? QStringLiteral("Password for %1: ").arg(databaseName)
                               : QStringLiteral("Password of %1 for %2: ").arg(userName, databaseName);
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);

    termios saved{};
    const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        hidden.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    QByteArray typed;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        typed += c;
    if (canHide)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (typed.endsWith('\r'))
        typed.chop(1);
    password = QString::fromUtf8(typed);
    return !password.isEmpty();
}
