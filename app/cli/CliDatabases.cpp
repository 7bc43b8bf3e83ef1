#include "app/cli/CliDatabases.h"

#include "access/DMGlobal.h"
#include "base/Exception.h"
#include "config/Registry.h"
#include "base/RegularFile.h"

#include <QFile>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// The same file the connection manager reads at start.
QString SettingsFile()
{
    return Session.ConfigFolder() + QStringLiteral("/settings.reg");
}

QString ParamName(const QString& line)
{
    return line.section(QLatin1Char('='), 0, 0).trimmed();
}

QString ParamValue(const QStringList& params, const QString& name)
{
    for (const QString& line : params)
        if (ParamName(line).compare(name, Qt::CaseInsensitive) == 0)
            return line.section(QLatin1Char('='), 1);
    return QString();
}

bool HasParam(const QStringList& params, const QString& name)
{
    for (const QString& line : params)
        if (ParamName(line).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void SetParam(QStringList& params, const QString& name, const QString& value)
{
    for (QString& line : params)
        if (ParamName(line).compare(name, Qt::CaseInsensitive) == 0) {
            line = name + QLatin1Char('=') + value;
            return;
        }
    params << name + QLatin1Char('=') + value;
}

} // namespace

TCliDatabases::TCliDatabases(const QString& userName, const QString& password, TAskPassword askPassword)
    : FUserName(userName), FPassword(password), FAskPassword(std::move(askPassword))
{
}

TCliDatabases::~TCliDatabases() = default;

QStringList TCliDatabases::SettingsParams(const QString& databaseName)
{
    TRegistry registry(SettingsFile());
    QStringList params;
    if (!registry.OpenKey(SettingsKey(databaseName), false))
        return params;
    ReadDatabaseSettings(registry, databaseName, params);
    registry.CloseKey();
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
    database->Params() = SettingsParams(databaseName);
    // A value refused from there is the settings file's, not the alias's.
    database->SetParamsOrigin(SettingsOrigin(SettingsFile(), databaseName));
    if (!FUserName.isEmpty())
        SetParam(database->Params(), QStringLiteral("USER NAME"), FUserName);
    if (!FPassword.isEmpty())
        SetParam(database->Params(), QStringLiteral("PASSWORD"), FPassword);
    try {
        database->SetConnected(true);
    } catch (const Exception& error) {
        // A server that wants a password nobody gave: ask once, when there
        // is someone to ask.
        QString password;
        if (!FAskPassword || HasParam(database->Params(), QStringLiteral("PASSWORD"))
            || error.Kind() != TErrorKind::LoginNeeded
            || !FAskPassword(databaseName, ParamValue(database->Params(), QStringLiteral("USER NAME")), password))
            throw;
        SetParam(database->Params(), QStringLiteral("PASSWORD"), password);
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
