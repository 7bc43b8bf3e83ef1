// Sessions and connections: the alias registry as the session reads it, the
// connections it opens (through a database component or on its own), the
// login prompt and the merging of a database's parameters over its alias's.
#include "access/Session.h"

#include <atomic>
#include <mutex>

#include "engine/Engine.h"
#include "engines/EngineFactory.h"
#include "base/Exception.h"
#include "config/ParamLines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <cstdio>

thread_local TSession Session;

namespace {

void Overlay(QList<QPair<QString, QString>>& params, const QString& key, const QString& value)
{
    for (auto& param : params)
        if (param.first.compare(key, Qt::CaseInsensitive) == 0) {
            param.second = value;
            return;
        }
    params.append({key, value});
}

// Qt's drivers tell on standard error what goes wrong while they connect (a
// server that goes quiet halfway has them guess its version, and warn of
// it); the user learns of such a failure from the program's own message.
class TQuietConnect
{
public:
    // Qt's message handler is one for the process: threads that connect at
    // the same time would each keep the other's Drop as the handler to put
    // back, so they connect one after the other.
    TQuietConnect() : FLock(ConnectLock()) { Previous() = qInstallMessageHandler(Drop); }
    ~TQuietConnect() { qInstallMessageHandler(Previous()); }
    TQuietConnect(const TQuietConnect&) = delete;
    TQuietConnect& operator=(const TQuietConnect&) = delete;

private:
    static std::recursive_mutex& ConnectLock()
    {
        static std::recursive_mutex lock;
        return lock;
    }
    std::unique_lock<std::recursive_mutex> FLock;
    static QtMessageHandler& Previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    static void Drop(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtCriticalMsg && type != QtFatalMsg)
            return;
        if (Previous())
            Previous()(type, context, message);
        else
            std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);
    }
};

} // namespace

// ---------------------------------------------------------------- TSession

TSession::TSession() = default;

TSession::~TSession()
{
    CloseSessionConnections();
}

QString TSession::ConfigFolder() const
{
    if (!FConfigFolder.isEmpty())
        return FConfigFolder;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quorvane");
}

void TSession::SetConfigFolder(const QString& folder)
{
    FConfigFolder = folder;
}

void TSession::SetTimeoutOverride(std::optional<int> seconds)
{
    FTimeoutOverride = seconds;
}

QList<const TDatabase*> TSession::ConnectedDatabases() const
{
    QList<const TDatabase*> connected;
    for (const TDatabase* database : FDatabases)
        if (database->Connected())
            connected << database;
    return connected;
}

void TSession::SetLoginPrompt(TLoginPrompt prompt)
{
    FLoginPrompt = std::move(prompt);
}

const TLoginPrompt& TSession::LoginPrompt() const
{
    return FLoginPrompt;
}

QString TSession::AliasFileName() const
{
    return ConfigFolder() + QStringLiteral("/aliases.ini");
}

void TSession::LoadAliases()
{
    FAliases = TAliasFile::Load(AliasFileName());
}

// The file is read afresh on each connect, so an edit takes effect without
// a restart.
const TAlias& TSession::FindAlias(const QString& databaseName)
{
    LoadAliases();
    for (const TAlias& alias : std::as_const(FAliases))
        if (alias.Name.compare(databaseName, Qt::CaseInsensitive) == 0)
            return alias;
    throw Exception(QStringLiteral("Unknown database: '%1' is not an alias in %2").arg(databaseName, AliasFileName()));
}

void TSession::GetDatabaseNames(QStringList& list)
{
    LoadAliases();
    // Each name with its case-folded form, which orders the list without
    // folding the names again on every comparison; a name in another letter
    // case then stands right after the first of its kind, which keeps its
    // place. So a long alias file lists in n log n.
    QList<QPair<QString, QString>> names;
    names.reserve(FAliases.size() + FDatabases.size());
    for (const TAlias& alias : std::as_const(FAliases))
        names.append({alias.Name.toCaseFolded(), alias.Name});
    for (const TDatabase* database : std::as_const(FDatabases))
        if (!database->DatabaseName().isEmpty())
            names.append({database->DatabaseName().toCaseFolded(), database->DatabaseName()});
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.clear();
    list.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        if (i == 0 || names[i].first != names[i - 1].first)
            list << names[i].second;
}

void TSession::GetTableNames(const QString& databaseName, const QString& pattern, QStringList& list)
{
    list.clear();
    const TOpenDatabase database = Open(databaseName);
    QSqlDatabase db = database.Db();
    QStringList names = database.Run([&] { return database.Engine().TableNames(db); });
    if (!pattern.isEmpty() && pattern != QStringLiteral("*")) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        names = names.filter(re);
    }
    list = names;
}

void TSession::GetStoredProcNames(const QString& databaseName, QStringList& list)
{
    list.clear();
    const TOpenDatabase database = Open(databaseName);
    QSqlDatabase db = database.Db();
    list = database.Run([&] { return database.Engine().StoredProcNames(db); });
}

TOpenDatabase TSession::Open(const QString& databaseName)
{
    for (TDatabase* database : std::as_const(FDatabases)) {
        if (database->DatabaseName().compare(databaseName, Qt::CaseInsensitive) != 0)
            continue;
        if (!database->Connected())
            database->SetConnected(true);
        return *database->FConnection;
    }
    for (const TOpenDatabase& open : std::as_const(FSessionConnections))
        if (open.Name().compare(databaseName, Qt::CaseInsensitive) == 0)
            return open;
    // No database component holds this name: the session opens it on its
    // own with the alias's parameters, without a login prompt.
    const TAlias alias = FindAlias(databaseName);
    const QList<QPair<QString, QString>> params = alias.Params;
    const QString password = alias.Value(QStringLiteral("PASSWORD"));
    // Qt's connection names are one list for the whole process, whichever
    // thread's session opens them.
    static std::atomic<int> connectionCounter = 0;
    const QString connectionName = QStringLiteral("quorvane-session-%1").arg(++connectionCounter);
    const TOpenDatabase open = OpenConnection(alias, params, connectionName, password);
    FSessionConnections.append(open);
    return open;
}

std::optional<TOpenDatabase> TSession::FindOpen(const QString& databaseName) const
{
    for (const TDatabase* database : std::as_const(FDatabases))
        if (database->DatabaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return database->Connected() ? std::optional(*database->FConnection) : std::nullopt;
    for (const TOpenDatabase& open : std::as_const(FSessionConnections))
        if (open.Name().compare(databaseName, Qt::CaseInsensitive) == 0)
            return open;
    return std::nullopt;
}

// A NUL ends a C string: the client libraries would log in with what
// stands before it, or fail on a half-quoted connection string. The value
// itself is never shown: it may be the password.
static void RefuseNulInLogin(const TAlias& alias, const QList<QPair<QString, QString>>& params,
                             const QString& password)
{
    const auto refuse = [&alias](const QString& field) {
        throw Exception(QStringLiteral("Cannot connect to database '%1': its %2 holds a NUL character, which no "
                                       "database takes").arg(alias.Name, field),
                        TErrorKind::CannotConnect, alias.Name);
    };
    for (const auto& [key, value] : params) {
        const QString field = key.trimmed().toUpper();
        if ((field == QStringLiteral("USER NAME") || field == QStringLiteral("PASSWORD")) && value.contains(QChar(u'\0')))
            refuse(field);
    }
    if (password.contains(QChar(u'\0')))
        refuse(QStringLiteral("PASSWORD"));
}

// The alias file's TIMEOUT was checked as it was read; one that comes from
// the database's own parameters (settings.reg) is checked here.
int TSession::TimeoutOf(const TAlias& alias, const QList<QPair<QString, QString>>& params) const
{
    if (FTimeoutOverride)
        return *FTimeoutOverride;
    int seconds = 0;
    for (const auto& [key, value] : params)
        if (key.compare(QStringLiteral("TIMEOUT"), Qt::CaseInsensitive) == 0 && !ParseTimeout(value, seconds))
            throw Exception(alias.Source(key) + QStringLiteral(": TIMEOUT must be a whole number of seconds from 0 to %1, not '%2'")
                                .arg(MaxTimeoutSeconds).arg(ShownValue(value)),
                            TErrorKind::CannotConnect, alias.Name);
    return seconds;
}

TOpenDatabase TSession::OpenConnection(const TAlias& alias, const QList<QPair<QString, QString>>& params,
                                       const QString& connectionName, const QString& password)
{
    RefuseNulInLogin(alias, params, password);
    std::unique_ptr<TEngine> catalog = CreateEngine(alias);
    catalog->SetTimeout(alias.Name, TimeoutOf(alias, params));
    const auto connectTimedOut = [&](const QString& detail) {
        return Exception(QStringLiteral("Cannot connect to database '%1': timed out after %2 s (%3)")
                             .arg(alias.Name).arg(catalog->Timeout()).arg(detail),
                         TErrorKind::TimedOut, alias.Name);
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(catalog->QtDriver(), connectionName);
        try {
            if (!db.isValid())
                throw Exception(QStringLiteral("Cannot connect to database '%1': the Qt driver %2 is not installed")
                                    .arg(alias.Name, catalog->QtDriver()),
                                TErrorKind::CannotConnect, alias.Name);
            // TIMEOUT is the layer's own; the catalog turns it into the
            // driver's settings.
            QList<QPair<QString, QString>> driverParams;
            for (const auto& param : params)
                if (param.first.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) != 0
                    && param.first.compare(QStringLiteral("TIMEOUT"), Qt::CaseInsensitive) != 0)
                    driverParams.append(param);
            catalog->Configure(db, alias, driverParams);
            catalog->SetFileName(catalog->FileName(db));
            catalog->Attach(db);
            if (!password.isEmpty())
                db.setPassword(password);
            QElapsedTimer connecting;
            connecting.start();
            // Connecting, the driver's own first statements and the
            // catalog's are one wait: together they end within the bound.
            catalog->StartWatch();
            const TServerWait wait(catalog->Watch());
            bool opened = false;
            {
                const TQuietConnect quiet;
                opened = db.open();
            }
            if (!opened) {
                // Not every driver gives a code for a connect that ran out of
                // time, but every one gives up no sooner than its bound.
                const int timeout = catalog->Timeout();
                if (catalog->Abandoned())
                    throw connectTimedOut(catalog->Watch()->NoAnswer());
                if (timeout > 0 && connecting.elapsed() >= qint64(timeout) * 1000)
                    throw connectTimedOut(db.lastError().text().trimmed());
                // The drivers say no more than their text: a refusal that
                // names the password is one a caller may answer with one.
                const bool wantsPassword = db.lastError().text().contains(QStringLiteral("password"), Qt::CaseInsensitive);
                RaiseDriverError(QStringLiteral("Cannot connect to database '%1'").arg(alias.Name), db.lastError(),
                                 wantsPassword ? TErrorKind::LoginNeeded : TErrorKind::CannotConnect, alias.Name);
            }
            if (TServerWatch* watch = catalog->Watch())
                watch->SetAbandon(catalog->Abandoner(db));
            // The bound covers the catalog's own first statements too (a
            // SQLite header read waits on a lock like any other read).
            catalog->ApplyTimeout(db);
            catalog->Initialise(db);
        } catch (const Exception& e) {
            const TErrorKind kind = e.IsConnectFailure() ? e.Kind() : catalog->FailureKind(db, e.Kind());
            const QString file = db.isOpen() ? catalog->FileName(db) : QString();
            const QString noAnswer = catalog->Abandoned() ? catalog->Watch()->NoAnswer() : QString();
            catalog->StopWatch();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            if (e.IsConnectFailure() || e.Kind() == TErrorKind::TimedOut)
                throw;
            if (!noAnswer.isEmpty())
                throw connectTimedOut(noAnswer);
            QString where = QStringLiteral("Cannot connect to database '%1'").arg(alias.Name);
            if (!file.isEmpty())
                where += QStringLiteral(" (file %1)").arg(file);
            // A file that is locked or damaged says so; anything else is a
            // failure to connect.
            switch (kind) {
            case TErrorKind::Locked:
                throw Exception(where + QStringLiteral(": it is locked by another connection (%1)").arg(e.Message()), kind,
                                alias.Name);
            case TErrorKind::Damaged:
                throw Exception(where + QStringLiteral(": it is damaged or not a database (%1)").arg(e.Message()), kind,
                                alias.Name);
            default:
                throw Exception(where + QStringLiteral(": ") + e.Message(), TErrorKind::CannotConnect, alias.Name);
            }
        }
    }
    FEngines.push_back(std::move(catalog));
    return TOpenDatabase(alias.Name, connectionName, *FEngines.back());
}

void TSession::CloseSessionConnections()
{
    for (const TOpenDatabase& open : std::as_const(FSessionConnections))
        CloseConnection(open);
    FSessionConnections.clear();
}

void TSession::CloseConnection(const TOpenDatabase& database)
{
    // A transaction ends with its connection, and so do its statements.
    FReadTransactions.remove(database.ConnectionName());
    database.Engine().ReleaseStatements();
    database.Engine().StopWatch();
    database.Db().close();
    QSqlDatabase::removeDatabase(database.ConnectionName());
    std::erase_if(FEngines, [&database](const std::unique_ptr<TEngine>& engine) {
        return engine.get() == &database.Engine();
    });
}

QString TSession::QuoteName(const QString& databaseName, const QString& name)
{
    return Dialect(databaseName).Quote(name);
}

const TDialect& TSession::Dialect(const QString& databaseName)
{
    return Open(databaseName).Dialect();
}

QStringList TSession::PrimaryKeyFields(const QString& databaseName, const QString& table)
{
    const TOpenDatabase database = Open(databaseName);
    QSqlDatabase db = database.Db();
    return database.Run([&] { return database.Engine().PrimaryKeyFields(db, table, databaseName); });
}

TSchemaReading TSession::ReadSchema(const QString& databaseName, const QStringList& tables, bool wholeDatabase)
{
    const TOpenDatabase database = Open(databaseName);
    QSqlDatabase db = database.Db();
    return database.Run([&] { return database.Engine().ReadSchema(db, tables, wholeDatabase, databaseName); });
}

bool TSession::InReadTransaction(const QString& connectionName) const
{
    return FReadTransactions.contains(connectionName);
}

void TSession::BeginReadTransaction(const TOpenDatabase& database)
{
    TReadTransactionState& state = FReadTransactions[database.ConnectionName()];
    if (state.Depth == 0) {
        try {
            QSqlDatabase db = database.Db();
            database.Run([&] { database.Engine().BeginReadOnly(db); });
        } catch (...) {
            FReadTransactions.remove(database.ConnectionName());
            throw;
        }
        state.Engine = &database.Engine();
    }
    ++state.Depth;
}

void TSession::EndReadTransaction(const QString& connectionName) noexcept
{
    const auto found = FReadTransactions.find(connectionName);
    if (found == FReadTransactions.end())
        return;
    if (--found->Depth > 0)
        return;
    TEngine* engine = found->Engine;
    FReadTransactions.erase(found);
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.isOpen())
        engine->EndReadOnly(db);
}

void TSession::Register(TDatabase* database)
{
    FDatabases.append(database);
}

void TSession::Unregister(TDatabase* database)
{
    FDatabases.removeAll(database);
}

// --------------------------------------------------------------- TDatabase

TDatabase::TDatabase(QObject* owner) : QObject(owner)
{
    Session.Register(this);
}

TDatabase::~TDatabase()
{
    SetConnected(false);
    Session.Unregister(this);
}

void TDatabase::SetDatabaseName(const QString& name)
{
    if (Connected())
        throw Exception(QStringLiteral("Cannot perform this operation on an open database"), TErrorKind::Misuse);
    FDatabaseName = name;
}

bool TDatabase::Connected() const
{
    return FConnection.has_value();
}

void TDatabase::SetConnected(bool connected)
{
    if (connected == Connected())
        return;
    if (!connected) {
        Session.CloseConnection(*FConnection);
        FConnection.reset();
        return;
    }
    TAlias alias = Session.FindAlias(FDatabaseName);
    QList<QPair<QString, QString>> params = alias.Params;
    for (const auto& [key, value] : TParamLines(FParams).Pairs()) {
        Overlay(params, key, value);
        alias.OriginKeys << key.trimmed();
    }
    alias.ParamsOrigin = FParamsOrigin;
    QString password;
    for (const auto& [key, value] : params)
        if (key.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0)
            password = value;
    if (FLoginPrompt && alias.Has(QStringLiteral("USER NAME"))) {
        QString user;
        for (const auto& [key, value] : params)
            if (key.compare(QStringLiteral("USER NAME"), Qt::CaseInsensitive) == 0)
                user = value;
        // The password typed serves this connection only; it never enters Params.
        password.clear();
        const TLoginPrompt& prompt = Session.LoginPrompt();
        if (!prompt || !prompt(FDatabaseName, user, password))
            throw Exception(QStringLiteral("Cannot connect to database '%1'").arg(FDatabaseName), TErrorKind::Cancelled,
                            FDatabaseName);
        Overlay(params, QStringLiteral("USER NAME"), user);
        TParamLines lines(FParams);
        lines.SetEvery(QStringLiteral("USER NAME"), user);
        FParams = lines;
    }
    const QString connectionName = QStringLiteral("quorvane-%1-%2").arg(Name()).arg(quintptr(this), 0, 16);
    FConnection = Session.OpenConnection(alias, params, connectionName, password);
}
