/*
 * Database components over Qt SQL: the shared Session opens connections by alias, and databases,
 * queries, tables and stored procedures reach theirs through it by name. A connection is a small
 * handle whose catalog pointer belongs to Session, and what differs between drivers is left to
 * that catalog. A query turns named parameters into question marks, binds their values in order
 * and walks the rows of a prepared statement or of a server cursor's batches. Fields hold no row
 * data: each read asks the query for its current row and converts the value. Read transactions
 * nest through a count that Session keeps per connection.
 */
#include "connections/DataAccess.h"

#include "connections/BrowseModel.h"
#include "connections/Catalog.h"
#include "connections/Exception.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Each TDatabase registers here when built and unregisters when destroyed, so this object has to
// outlive them all.
TSession Session;

namespace {

// Parameters in the text of a line list, as "name=value" lines.
QList<QPair<QString, QString>> ParseParamLines(const QStringList& lines)
{
    QList<QPair<QString, QString>> params;
    for (const QString& line : lines) {
        // Only the first "=" splits, so "PASSWORD=a=b" gives the value "a=b". The name is trimmed
        // but the value keeps its blanks, and a line without "=" is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        params.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return params;
}

// Replaces the value of the first entry with this key, whatever its case, or appends a new one. A
// replaced entry keeps its place and the spelling of its key.
void Overlay(QList<QPair<QString, QString>>& params, const QString& key, const QString& value)
{
    for (auto& param : params)
        if (param.first.compare(key, Qt::CaseInsensitive) == 0) {
            param.second = value;
            return;
        }
    params.append({key, value});
}

bool IsIdentifierChar(QChar c)
{
    // A digit may start a name as well, so ":1" is a parameter named "1".
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Replaces each ":name" outside quotes with "?" and returns the names in
// order. "::" (a cast) is no parameter. Outside the unit's own namespace so
// that its fuzz target can reach it.
QString PositionalText(const QString& text, QStringList& names)
{
    QString out;
    out.reserve(text.size());
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes everything is copied until the same quote character returns. A doubled
        // quote, as in 'it''s', closes and reopens at once, so it needs no case of its own. An
        // unclosed quote runs to the end of the text.
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        // MySQL quotes names in backticks.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
            continue;
        }
        // Both colons are taken together. Otherwise the second one in "x::int" would start a
        // parameter named "int".
        if (c == QLatin1Char(':') && i + 1 < text.size() && text[i + 1] == QLatin1Char(':')) {
            out += QStringLiteral("::");
            ++i;
            continue;
        }
        // "a = :id AND b = :n" becomes "a = ? AND b = ?" with the names id and n. A name used
        // twice is listed twice, because each "?" takes a value of its own. A colon with no
        // identifier character after it is copied as it stands.
        if (c == QLatin1Char(':') && i + 1 < text.size() && IsIdentifierChar(text[i + 1])) {
            qsizetype end = i + 1;
            while (end < text.size() && IsIdentifierChar(text[end]))
                ++end;
            names << text.mid(i + 1, end - i - 1);
            out += QLatin1Char('?');
            // Rests on the last character of the name, since the loop's own increment then steps
            // past it.
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

namespace {

QDateTime ParseDateTime(const QVariant& value);

// These two overloads let the templates below read UTF-16 and UTF-8 text alike, as the templates
// compare with ASCII characters only. The uchar cast keeps bytes above 127 from turning negative
// where char is signed.
inline char16_t CodeAt(QStringView text, qsizetype i) { return text[i].unicode(); }
inline char16_t CodeAt(QByteArrayView text, qsizetype i) { return uchar(text[i]); }

// Reads the digits text[at, at + count) as a number; false when one is no
// digit.
template <typename TText>
bool ReadDigits(TText text, qsizetype at, qsizetype count, int& number)
{
    // Checked before the loop reads anything, so callers may ask for digits past the end of the
    // text and get false.
    if (at + count > text.size())
        return false;
    number = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = CodeAt(text, i);
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    return true;
}

// "hh:mm", "hh:mm:ss" and "hh:mm:ss.fff..." from at to the end of the text.
template <typename TText>
bool ReadTime(TText text, qsizetype at, QTime& time)
{
    int hour = 0, minute = 0, second = 0;
    // The order matters: the length is tested before the colon at at + 2 is read. The second
    // ReadDigits checks its own bounds.
    if (!ReadDigits(text, at, 2, hour) || text.size() < at + 5 || CodeAt(text, at + 2) != u':'
        || !ReadDigits(text, at + 3, 2, minute))
        return false;
    qsizetype end = at + 5;
    double fraction = 0;
    // Seconds are optional, and a fraction may follow only after seconds. A point with no digit
    // behind it is refused.
    if (end < text.size()) {
        if (CodeAt(text, end) != u':' || !ReadDigits(text, end + 1, 2, second))
            return false;
        end += 3;
        if (end < text.size()) {
            if (CodeAt(text, end) != u'.' || end + 1 == text.size())
                return false;
            // The scale shrinks tenfold per digit, so ".250" adds 0.2, 0.05 and 0 to make 0.25.
            double scale = 0.1;
            for (qsizetype i = end + 1; i < text.size(); ++i, scale /= 10) {
                const char16_t c = CodeAt(text, i);
                if (c < u'0' || c > u'9')
                    return false;
                fraction += (c - u'0') * scale;
            }
        }
    }
    // Adding 0.5 before the cut rounds to the nearest millisecond: 0.25 gives 250. A fraction of
    // .9996 would round to 1000, which QTime rejects, so the result stops at 999. An hour such as
    // 25 gets this far and is refused by isValid.
    time = QTime(hour, minute, second, qMin(int(fraction * 1000 + 0.5), 999));
    return time.isValid();
}

// ISO text as written ("2024-01-31", "2024-01-31 10:00:00.250", "10:00:00"),
// taken apart by hand: the local time zone's rules, which QDateTime would
// apply, cost a look at the system's zone data per value and move the times
// that a daylight saving change skips. False for any other text.
template <typename TText>
bool ReadIsoDateTime(TText text, QDate& date, QTime& time)
{
    // The text is a view passed by value, so chopping blanks leaves the caller's text alone.
    // Without this a padded date would fail the test for exactly ten characters below.
    while (!text.isEmpty() && CodeAt(text, text.size() - 1) == u' ')
        text.chop(1);
    int year = 0, month = 0, day = 0;
    // The size comes first in the condition, so that positions 4 and 7 exist when they are read.
    if (text.size() >= 10 && CodeAt(text, 4) == u'-' && CodeAt(text, 7) == u'-' && ReadDigits(text, 0, 4, year)
        && ReadDigits(text, 5, 2, month) && ReadDigits(text, 8, 2, day)) {
        date = QDate(year, month, day);
        // Midnight stands for a date alone; ReadTime replaces it when a blank or a "T" and a time
        // follow.
        time = QTime(0, 0);
        return date.isValid()
               && (text.size() == 10
                   || ((CodeAt(text, 10) == u' ' || CodeAt(text, 10) == u'T') && ReadTime(text, 11, time)));
    }
    // A time alone is put on this day, the same one that SplitDateTime and ParseDateTime give to a
    // bare time.
    date = QDate(1899, 12, 30);
    return ReadTime(text, 0, time);
}

// The date and time of day a value stands for.
bool SplitDateTime(const QVariant& value, QDate& date, QTime& time)
{
    // Values the driver already typed are taken apart directly. Only the rest, text above all,
    // goes through the parsers below.
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        date = value.toDate();
        time = QTime(0, 0);
        return date.isValid();
    case QMetaType::QTime:
        date = QDate(1899, 12, 30);
        time = value.toTime();
        return time.isValid();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        date = dt.date();
        time = dt.time();
        return dt.isValid();
    }
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // The hand-written reader comes first because it is cheap. Text it refuses, such as
    // "2024-01-31T10:00:00Z" with its zone suffix, goes on to the slower Qt parsing.
    if (ReadIsoDateTime(QStringView(text), date, time))
        return true;
    const QDateTime dt = ParseDateTime(value);
    date = dt.date();
    time = dt.time();
    return dt.isValid();
}

QDateTime ParseDateTime(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    const QString text = value.toString().trimmed();
    // Dates and times kept as ISO-8601 text: "2024-01-31", "2024-01-31 10:00:00",
    // "2024-01-31T10:00:00.250", "10:00:00".
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The forms are tried from the fullest to the barest: date with time, the same with "T" for
    // the blank, date alone, time alone. When none fits, an invalid value is returned, so callers
    // have to check isValid.
    if (!dt.isValid())
        dt = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        if (time.isValid())
            return QDateTime(QDate(1899, 12, 30), time);
    }
    return dt;
}

} // namespace

// ---------------------------------------------------------------- TSession

TSession::TSession() = default;

TSession::~TSession()
{
    // Closes only what the session opened by itself; a connection opened by a TDatabase is closed
    // by that component.
    CloseSessionConnections();
}

QString TSession::ConfigFolder() const
{
    // A folder that was set wins, then XDG_CONFIG_HOME, then .config in the home folder. An empty
    // variable counts as unset.
    if (!FConfigFolder.isEmpty())
        return FConfigFolder;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quorvane");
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
    // The reference returned points into FAliases, which the next load replaces. Callers that go
    // on to other session calls therefore copy the alias first, as Connection and SetConnected do.
    LoadAliases();
    for (const TAlias& alias : std::as_const(FAliases))
        if (alias.Name.compare(databaseName, Qt::CaseInsensitive) == 0)
            return alias;
    throw Exception(QStringLiteral("Unknown database: '%1' is not an alias in %2").arg(databaseName, AliasFileName()));
}

void TSession::GetDatabaseNames(QStringList& list)
{
    LoadAliases();
    QStringList names;
    // Names that differ only in case count as one, and the first spelling stays. Aliases are added
    // before components, so the alias file's spelling wins.
    auto add = [&names](const QString& name) {
        for (const QString& known : std::as_const(names))
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return;
        names << name;
    };
    for (const TAlias& alias : std::as_const(FAliases))
        add(alias.Name);
    for (const TDatabase* database : std::as_const(FDatabases))
        if (!database->DatabaseName().isEmpty())
            add(database->DatabaseName());
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    list = names;
}

void TSession::GetTableNames(const QString& databaseName, const QString& pattern, bool extensions,
                             bool systemTables, QStringList& list)
{
    list.clear();
    TConnection connection = Connection(databaseName);
    // Connection has opened the database by now. The false keeps Qt from reopening a closed
    // connection on its own during the lookup.
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    QStringList names = connection.Catalog->TableNames(db);
    // The wildcard has to match the whole name, in any case: "cust*" finds "Customers" but not
    // "OldCustomers". An empty pattern or "*" keeps every name.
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
    TConnection connection = Connection(databaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    list = connection.Catalog->StoredProcNames(db);
}

TConnection TSession::Connection(const QString& databaseName)
{
    // Components come first, so that their own parameters and login prompt apply, and a closed one
    // is opened on the way. When two share a name, the one registered first serves.
    for (TDatabase* database : std::as_const(FDatabases)) {
        if (database->DatabaseName().compare(databaseName, Qt::CaseInsensitive) != 0)
            continue;
        if (!database->Connected())
            database->SetConnected(true);
        return database->Connection();
    }
    for (const TConnection& connection : std::as_const(FSessionConnections))
        if (connection.DatabaseName.compare(databaseName, Qt::CaseInsensitive) == 0)
            return connection;
    // No database component holds this name: the session opens it on its
    // own with the alias's parameters, without a login prompt.
    const TAlias alias = FindAlias(databaseName);
    const QList<QPair<QString, QString>> params = alias.Params;
    const QString password = alias.Value(QStringLiteral("PASSWORD"));
    // Qt replaces a connection whose name is used again, so the counter gives each session
    // connection a new name.
    const QString connectionName = QStringLiteral("quorvane-session-%1").arg(++FConnectionCounter);
    TConnection connection = OpenConnection(alias, params, connectionName, password);
    FSessionConnections.append(connection);
    return connection;
}

TConnection TSession::OpenConnection(const TAlias& alias, const QList<QPair<QString, QString>>& params,
                                     const QString& connectionName, const QString& password)
{
    std::unique_ptr<TCatalog> catalog = TCatalog::ForAlias(alias);
    {
        // The handle lives in this inner block so that it is gone before the connection is handed
        // out by name.
        QSqlDatabase db = QSqlDatabase::addDatabase(catalog->QtDriver(), connectionName);
        try {
            if (!db.isValid())
                throw Exception(QStringLiteral("Cannot connect to database '%1': the Qt driver %2 is not installed")
                                    .arg(alias.Name, catalog->QtDriver()));
            // Configure gets the parameters without the password. setPassword comes after it, so a
            // password passed in has the last word; an empty one leaves what Configure set.
            QList<QPair<QString, QString>> withoutPassword;
            for (const auto& param : params)
                if (param.first.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) != 0)
                    withoutPassword.append(param);
            catalog->Configure(db, alias, withoutPassword);
            if (!password.isEmpty())
                db.setPassword(password);
            if (!db.open())
                RaiseDriverError(QStringLiteral("Cannot connect to database '%1'").arg(alias.Name), db.lastError());
            catalog->Initialise(db);
        } catch (const Exception& e) {
            // Qt wants no handle left on a connection when it is removed, so the local one is
            // emptied first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            // A message that already starts with "Cannot connect" passes unchanged. Others, such
            // as one raised by Initialise, get that opening, so the alias is named once and not
            // twice.
            throw Exception(e.Message().startsWith(QStringLiteral("Cannot connect"))
                                ? e.Message()
                                : QStringLiteral("Cannot connect to database '%1': %2").arg(alias.Name, e.Message()));
        }
    }
    // The catalog joins the list only after the connection has opened. The handle carries a plain
    // pointer to it, which stays good when the list grows, because only the unique_ptr moves and
    // not the catalog.
    FCatalogs.push_back(std::move(catalog));
    return TConnection{alias.Name, connectionName, FCatalogs.back().get()};
}

void TSession::CloseSessionConnections()
{
    for (const TConnection& connection : std::as_const(FSessionConnections))
        CloseConnection(connection);
    FSessionConnections.clear();
}

void TSession::CloseConnection(const TConnection& connection)
{
    // A transaction ends with its connection, and so do its statements.
    FReadTransactions.remove(connection.ConnectionName);
    // Statements are released while the connection is still open and the catalog still exists; the
    // catalog itself goes last.
    if (connection.Catalog)
        connection.Catalog->ReleaseStatements();
    // This handle is a temporary that ends with the line, so none is left here when removeDatabase
    // runs.
    QSqlDatabase::database(connection.ConnectionName, false).close();
    QSqlDatabase::removeDatabase(connection.ConnectionName);
    // Ends the catalog's life, so other copies of this TConnection must not be used afterwards.
    std::erase_if(FCatalogs, [&connection](const std::unique_ptr<TCatalog>& catalog) {
        return catalog.get() == connection.Catalog;
    });
}

QString TSession::QuoteName(const QString& databaseName, const QString& name)
{
    const TConnection connection = Connection(databaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    return connection.Catalog->QuoteIdentifier(db, name);
}

bool TSession::InReadTransaction(const QString& connectionName) const
{
    return FReadTransactions.contains(connectionName);
}

void TSession::BeginReadTransaction(const TConnection& connection)
{
    TReadTransactionState& state = FReadTransactions[connection.ConnectionName];
    // Only the outermost call starts a transaction. Two nested ones take Depth to 1 and then 2,
    // and the database sees a single begin. If that begin fails, the new entry is removed, or
    // InReadTransaction would report a transaction that never started.
    if (state.Depth == 0) {
        try {
            QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
            connection.Catalog->BeginReadOnly(db);
        } catch (...) {
            FReadTransactions.remove(connection.ConnectionName);
            throw;
        }
        state.Catalog = connection.Catalog;
    }
    ++state.Depth;
}

void TSession::EndReadTransaction(const QString& connectionName) noexcept
{
    const auto found = FReadTransactions.find(connectionName);
    // Closing a connection drops its entry, so a TReadTransaction that ends later finds nothing to
    // do.
    if (found == FReadTransactions.end())
        return;
    if (--found->Depth > 0)
        return;
    // The pointer is copied first because erasing makes the iterator invalid.
    TCatalog* catalog = found->Catalog;
    FReadTransactions.erase(found);
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // This method is noexcept as a destructor relies on it, so EndReadOnly must not let an
    // exception out.
    if (db.isOpen())
        catalog->EndReadOnly(db);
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
    // Session finds an open database by this name. Changing it now would let one alias's
    // connection answer for another.
    if (Connected())
        throw Exception(QStringLiteral("Cannot perform this operation on an open database"));
    FDatabaseName = name;
}

bool TDatabase::Connected() const
{
    // The connection name doubles as the open flag. OpenConnection throws before FConnection is
    // assigned, so a failed attempt leaves the database closed.
    return !FConnection.ConnectionName.isEmpty();
}

void TDatabase::SetConnected(bool connected)
{
    if (connected == Connected())
        return;
    if (!connected) {
        Session.CloseConnection(FConnection);
        FConnection = TConnection();
        return;
    }
    const TAlias alias = Session.FindAlias(FDatabaseName);
    // The component's lines lie over the alias's parameters: "USER NAME=app" in the alias and
    // "user name=report" in FParams connect as report. The alias itself stays as loaded.
    QList<QPair<QString, QString>> params = alias.Params;
    for (const auto& [key, value] : ParseParamLines(FParams))
        Overlay(params, key, value);
    QString password;
    for (const auto& [key, value] : params)
        if (key.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0)
            password = value;
    // Whether to ask depends on the alias having a USER NAME, not on the component's lines. The
    // name in effect is offered to the prompt as its starting value.
    if (FLoginPrompt && alias.Has(QStringLiteral("USER NAME"))) {
        QString user;
        for (const auto& [key, value] : params)
            if (key.compare(QStringLiteral("USER NAME"), Qt::CaseInsensitive) == 0)
                user = value;
        // The password typed serves this connection only; it never enters Params.
        password.clear();
        const TLoginPrompt& prompt = Session.LoginPrompt();
        // A prompt that was not set counts like one the user cancelled: the connection is refused,
        // with no attempt to open it.
        if (!prompt || !prompt(FDatabaseName, user, password))
            throw Exception(QStringLiteral("Cannot connect to database '%1'").arg(FDatabaseName));
        Overlay(params, QStringLiteral("USER NAME"), user);
        // The name typed goes back into FParams, so the next opening offers it again. This happens
        // before the connection is tried, so it is kept even if the attempt fails.
        bool replaced = false;
        for (QString& line : FParams)
            if (line.section(QLatin1Char('='), 0, 0).trimmed().compare(QStringLiteral("USER NAME"), Qt::CaseInsensitive) == 0) {
                line = QStringLiteral("USER NAME=") + user;
                replaced = true;
            }
        if (!replaced)
            FParams << QStringLiteral("USER NAME=") + user;
    }
    // The object's address in hexadecimal keeps apart two components with the same name or with
    // none.
    const QString connectionName = QStringLiteral("quorvane-%1-%2").arg(Name()).arg(quintptr(this), 0, 16);
    FConnection = Session.OpenConnection(alias, params, connectionName, password);
}

// ------------------------------------------------------------ TParam(s)

void TParam::Set(TFieldType type, const TVariant& value)
{
    FDataType = type;
    FValue = value;
    // Records that a value was given, even a null one; BoundValues refuses a parameter of unknown
    // type that has neither this mark nor FDeclared.
    FBound = true;
}

void TParam::Clear()
{
    // Type and FBound stay, so a parameter that was set and then cleared is still sent, as a null
    // of its type.
    FValue = TVariant();
}

void TParam::SetAsString(const QString& value) { Set(ftString, TVariant::Text(value.toUtf8())); }
void TParam::SetAsInteger(qint32 value) { Set(ftInteger, TVariant::Integer(value)); }
void TParam::SetAsBoolean(bool value) { Set(ftBoolean, TVariant::Boolean(value)); }
void TParam::SetAsFloat(double value) { Set(ftFloat, TVariant::Float(value)); }
void TParam::SetAsCurrency(TCurrency value) { Set(ftCurrency, TVariant::Currency(value)); }
// Date, time and both together are stored alike as a count of days. Only the field type tells the
// catalog's ToDriver which one is meant.
void TParam::SetAsDate(double days) { Set(ftDate, TVariant::DateTime(days)); }
void TParam::SetAsTime(double days) { Set(ftTime, TVariant::DateTime(days)); }
void TParam::SetAsDateTime(double days) { Set(ftDateTime, TVariant::DateTime(days)); }

void TParam::AssignValue(const TParam& other)
{
    // Everything but the name and the parameter type is copied, including the two marks, so the
    // target passes or fails the check in BoundValues just as the source would.
    FDataType = other.FDataType;
    FValue = other.FValue;
    FBound = other.FBound;
    FDeclared = other.FDeclared;
}

TParam& TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    FItems.emplace_back(name, type, paramType);
    // A parameter created by hand may go to the driver without a value. SetSQL takes this mark
    // back for the ones it finds in the text.
    FItems.back().FDeclared = true;
    return FItems.back();
}

TParam* TParams::FindParam(const QString& name)
{
    // For a name that occurs more than once this gives the first parameter, which SetSQL relies on
    // when it carries values over.
    for (TParam& param : FItems)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const
{
    return const_cast<TParams*>(this)->FindParam(name);
}

void TParams::AssignValues(const TParams& source)
{
    // Parameters are matched by name and not by position. One without a counterpart on the other
    // side is left alone.
    for (const TParam& param : source.FItems)
        if (TParam* target = FindParam(param.Name()))
            target->AssignValue(param);
}

// ------------------------------------------------------------------ TField

// Without a current row (an empty result, or past its end) every field is
// null.
bool TQuery::Utf8Text(int index, QByteArray& bytes) const
{
    // Rows from a cursor batch have no driver statement behind them, so they answer false here and
    // callers fall back to Value.
    return !FEof && !FBatch && FStatement && FStatement->Utf8Text(index, bytes);
}

QVariant TQuery::Value(int index) const
{
    if (FEof)
        return QVariant();
    // The batch is asked before the statement, because a statement prepared by an earlier run may
    // still be held while a cursor is being read.
    if (FBatch)
        return FBatch->value(index);
    return FStatement ? FStatement->Value(index) : QVariant();
}

bool TField::IsNull() const
{
    return FQuery->Value(FIndex).isNull();
}

void TField::CannotAccess(const char* typeName) const
{
    throw Exception(QStringLiteral("Cannot access field '%1' as type %2").arg(FFieldName, QString::fromLatin1(typeName)));
}

QString TField::AsString() const
{
    const QVariant value = FQuery->Value(FIndex);
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

qint32 TField::AsInteger() const
{
    return IntegerOf(FQuery->Value(FIndex));
}

qint32 TField::IntegerOf(const QVariant& value) const
{
    // Tested before null, so reading a binary field as a number raises even when the row holds
    // nothing.
    if (FDataType == ftBytes || FDataType == ftVarBytes || FDataType == ftBlob)
        CannotAccess("Integer");
    if (value.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (ok)
        return qint32(n);
    // Text such as "12.7" is no whole number, so it is read again as a double and its fraction cut
    // off, giving 12.
    const double d = value.toDouble(&ok);
    if (!ok)
        CannotAccess("Integer");
    return qint32(d);
}

bool TField::AsBoolean() const
{
    return BooleanOf(FQuery->Value(FIndex));
}

bool TField::BooleanOf(const QVariant& value) const
{
    if (value.isNull())
        return false;
    // QVariant's own toBool takes nearly all text as true, "f" and "no" among it, so the words are
    // compared here. Other text has to be a number: "0.0" is false and "2" is true.
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QStringLiteral("true") || text == QStringLiteral("t") || text == QStringLiteral("yes"))
            return true;
        if (text == QStringLiteral("false") || text == QStringLiteral("f") || text == QStringLiteral("no") || text.isEmpty())
            return false;
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            CannotAccess("Boolean");
        return d != 0;
    }
    return value.toBool();
}

double TField::AsFloat() const
{
    return FloatOf(FQuery->Value(FIndex));
}

double TField::FloatOf(const QVariant& value) const
{
    if (value.isNull())
        return 0;
    // A date or time field read as a number gives its count of days, the same as AsDateTime.
    if (FDataType == ftDate || FDataType == ftTime || FDataType == ftDateTime)
        return DateTimeOf(value);
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) {
        // Money comes back as text with a currency symbol on some servers.
        QString text = value.toString();
        // Leaves digits, points, signs and exponent letters, so "$1,234.50" becomes "1234.50".
        // Text with no number left in it raises.
        text.remove(QRegularExpression(QStringLiteral("[^0-9.eE+-]")));
        const double parsed = text.toDouble(&ok);
        if (!ok)
            CannotAccess("Float");
        return parsed;
    }
    return d;
}

TCurrency TField::AsCurrency() const
{
    return TCurrency::FromDouble(AsFloat());
}

double TField::AsDateTime() const
{
    double days = 0;
    // Tried first because it parses the driver's bytes without building a QVariant or QString.
    // When it fails, the general path reads the value again and decides between null, another
    // format and an error.
    if (DateTimeOfText(days))
        return days;
    return DateTimeOf(FQuery->Value(FIndex));
}

double TField::DateTimeOf(const QVariant& value) const
{
    if (value.isNull())
        return 0;
    QDate date;
    QTime time;
    if (!SplitDateTime(value, date, time))
        CannotAccess("DateTime");
    return Days(date, time);
}

// From ISO text the driver holds as UTF-8 (SQLite keeps dates so); false
// when it holds none.
bool TField::DateTimeOfText(double& days) const
{
    QByteArray bytes;
    QDate date;
    QTime time;
    if (!FQuery->Utf8Text(FIndex, bytes) || !ReadIsoDateTime(QByteArrayView(bytes), date, time))
        return false;
    days = Days(date, time);
    return true;
}

double TField::Days(const QDate& date, const QTime& time) const
{
    // A time field ignores the date, so a bare time does not depend on the day it was put on.
    if (FDataType == ftTime)
        return TimeToDays(time);
    // Before the epoch whole days count down and the time of day up.
    const double days = DateToDays(date);
    // With -2 for the day and 0.25 for 06:00 the result is -2.25, not -1.75: the whole part stays
    // the day and the fraction stays the time.
    return days >= 0 ? days + TimeToDays(time) : days - TimeToDays(time);
}

// The value is read from the query once; a comparison reads every field of
// two rows per key.
TVariant TField::AsVariant() const
{
    // Works in three steps. This switch decides whether the driver's UTF-8 bytes may serve
    // directly: numbers and booleans need conversion, dates are parsed from them, all other types
    // take them as text. The next one settles nulls, and the last converts what remains.
    switch (FDataType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftFloat: case ftCurrency: case ftBCD:
    case ftBoolean:
        break;
    case ftDate: case ftTime: case ftDateTime: {
        double days = 0;
        if (DateTimeOfText(days))
            return TVariant::DateTime(days);
        break;
    }
    default: {
        // Text the driver holds as UTF-8 is taken as it stands.
        QByteArray bytes;
        if (FQuery->Utf8Text(FIndex, bytes))
            return TVariant::Text(bytes);
    }
    }
    const QVariant value = FQuery->Value(FIndex);
    switch (FDataType) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary:
        // A large object that is null reads as empty text.
        if (value.isNull())
            return TVariant::Text(QByteArray());
        break;
    default:
        if (value.isNull())
            return TVariant();
    }
    switch (FDataType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        return TVariant::Integer(IntegerOf(value));
    // ftCurrency gives a Float and only ftBCD gives a Currency, so the two kinds of money field
    // yield different variants.
    case ftFloat: case ftCurrency:
        return TVariant::Float(FloatOf(value));
    case ftBCD:
        return TVariant::Currency(TCurrency::FromDouble(FloatOf(value)));
    case ftDate: case ftTime: case ftDateTime:
        return TVariant::DateTime(DateTimeOf(value));
    case ftBoolean:
        return TVariant::Boolean(BooleanOf(value));
    default:
        // Bytes pass through unchanged; a detour through QString could alter any that are not
        // valid UTF-8.
        if (value.metaType().id() == QMetaType::QByteArray)
            return TVariant::Text(value.toByteArray());
        return TVariant::Text(value.toString().toUtf8());
    }
}

// ------------------------------------------------------------------ TQuery

namespace {
// Rows a cursor hands over per round trip: few enough to keep memory small,
// enough that the round trips do not count.
constexpr int CursorBatch = 2000;
// Shared by all queries, so that two cursors open on one connection do not get the same name.
int CursorCounter = 0;
}

TQuery::TQuery() = default;

TQuery::~TQuery()
{
    CloseCursor();
}

void TQuery::SetUniDirectional(bool value)
{
    if (FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"));
    FUniDirectional = value;
}

void TQuery::SetDatabaseName(const QString& name)
{
    if (FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"));
    FDatabaseName = name;
}

void TQuery::SetSQL(const QStringList& lines)
{
    Close();
    FSQL = lines;
    const QString text = SQLText();
    // A lookup sets the same text again for every row: the last text read
    // is kept with what was read from it.
    if (text != FParsedSQL || text.isEmpty()) {
        FParamOrder.clear();
        FDriverText = PositionalText(text, FParamOrder);
        if (!text.isEmpty()) {
            FParsedSQL = text;
            FParsedDriverText = FDriverText;
            FParsedParamOrder = FParamOrder;
        }
    } else {
        FDriverText = FParsedDriverText;
        FParamOrder = FParsedParamOrder;
    }
    // The parameters follow the text; a parameter keeps the type and value of
    // an earlier one of the same name (the first of a repeated name only).
    TParams previous = std::move(FParams);
    FParams.Clear();
    for (const QString& name : std::as_const(FParamOrder)) {
        // Asked before CreateParam adds the new one, or each name would count as repeated. In "a =
        // :x OR b = :x" the first x takes over the old value and the second does not.
        const bool repeated = FParams.FindParam(name) != nullptr;
        TParam& param = FParams.CreateParam(ftUnknown, name, ptInput);
        param.FDeclared = false;
        if (const TParam* old = previous.FindParam(name); old && !repeated)
            param.AssignValue(*old);
    }
}

TConnection TQuery::Connection()
{
    return Session.Connection(FDatabaseName);
}

QList<QVariant> TQuery::BoundValues(const TConnection& connection) const
{
    QList<QVariant> values;
    values.reserve(FParams.Count());
    // SetSQL creates one parameter per placeholder in text order, so position i here is the i-th
    // "?" of the driver's text.
    for (int i = 0; i < FParams.Count(); ++i) {
        const TParam& param = FParams[i];
        if (param.DataType() == ftUnknown && !param.Bound() && !param.Declared())
            throw Exception(QStringLiteral("No value for parameter '%1'").arg(param.Name()));
        values << connection.Catalog->ToDriver(param.Value(), param.DataType());
    }
    return values;
}

bool TQuery::ReadsThroughCursor(const TConnection& connection) const
{
    // All four conditions are needed. OpenCursor runs the text without binding values, so it
    // cannot take parameters. A cursor gives rows in one direction only, and it lasts no longer
    // than its transaction, so one must already be running.
    return FUniDirectional && FParamOrder.isEmpty() && connection.Catalog->StreamingBlocksConnection()
           && Session.InReadTransaction(connection.ConnectionName);
}

void TQuery::OpenCursor(const TConnection& connection)
{
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    const QString cursor = QStringLiteral("quorvane_rows_%1").arg(++CursorCounter);
    {
        QSqlQuery declare(db);
        if (!declare.exec(connection.Catalog->DeclareCursorSQL(cursor, FDriverText)))
            RaiseDriverError(QString(), declare.lastError());
    }
    // Both texts are kept so that later batches and CloseCursor need no catalog. They are set
    // after the declaration succeeded, so a failed one leaves CloseCursor nothing to close.
    FCursorFetch = connection.Catalog->FetchCursorSQL(cursor, CursorBatch);
    FCursorClose = connection.Catalog->CloseCursorSQL(cursor);
    FCursorConnection = connection.ConnectionName;
    // Each batch arrives whole, so other statements may run between them.
    FBatch = std::make_unique<QSqlQuery>(db);
    FBatch->setForwardOnly(false);
}

// Reads the cursor's next batch; false when it brought no row.
bool TQuery::FetchBatch()
{
    if (!FBatch->exec(FCursorFetch))
        RaiseDriverError(QString(), FBatch->lastError());
    // A full batch means more rows may follow; a shorter one was the last. 4500 rows take batches
    // of 2000, 2000 and 500, while 4000 rows need a third, empty fetch to find the end. The driver
    // has to report the size of its result for this to work.
    FBatchFull = FBatch->size() >= CursorBatch;
    return FBatch->next();
}

void TQuery::CloseCursor() noexcept
{
    FBatch.reset();
    if (FCursorClose.isEmpty())
        return;
    // The names are copied and the members cleared before the statement runs, so a second call
    // finds no cursor and returns early.
    const QString close = FCursorClose;
    const QString connectionName = FCursorConnection;
    FCursorFetch.clear();
    FCursorClose.clear();
    FCursorConnection.clear();
    FBatchFull = false;
    // The cursor ends with its transaction anyway; closing it early only
    // frees the server sooner, so a failure here changes nothing.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.isOpen())
        QSqlQuery(db).exec(close);
}

void TQuery::ReadFields(const TConnection& connection)
{
    // The same text on the same connection gives the same fields; reading
    // them again for each run of a lookup would cost more than the lookup.
    if (!FFields.empty() && FFieldsText == FDriverText && FFieldsConnection == connection.ConnectionName)
        return;
    // Destroys the TField objects handed out before, so pointers to them end here. While text,
    // connection and statement stay the same, they outlast a Close and a new Open.
    FFields.clear();
    QList<TFieldDef> defs;
    if (FBatch) {
        const QSqlRecord record = FBatch->record();
        for (int i = 0; i < record.count(); ++i) {
            defs << connection.Catalog->ResultField(*FBatch, i);
            if (defs.back().Name.isEmpty())
                defs.back().Name = record.fieldName(i);
        }
    } else {
        defs = FStatement->Fields();
    }
    for (int i = 0; i < defs.size(); ++i)
        FFields.push_back(std::make_unique<TField>(this, i, defs[i].Name, defs[i].DataType, defs[i].Size));
    // The hint is an index into the old list. The pairs are then compared until the first two
    // equal names, which is enough to make FindField search from the start.
    FFindHint = 0;
    FNamesUnique = true;
    for (int i = 0; i < defs.size() && FNamesUnique; ++i)
        for (int j = 0; j < i && FNamesUnique; ++j)
            FNamesUnique = defs[i].Name.compare(defs[j].Name, Qt::CaseInsensitive) != 0;
    FFieldsText = FDriverText;
    FFieldsConnection = connection.ConnectionName;
}

void TQuery::Execute()
{
    const TConnection connection = Connection();
    // An earlier cursor has to be gone before a new one replaces its stored names.
    CloseCursor();
    if (ReadsThroughCursor(connection)) {
        OpenCursor(connection);
        // The first batch comes before ReadFields, which takes the fields from that batch's
        // result.
        FEof = !FetchBatch();
        ReadFields(connection);
        FActive = true;
        FRow = 0;
        return;
    }
    // A statement is prepared once per text and connection, then run again
    // with new values: lookups repeat the same text once per row.
    if (!FStatement || !FStatement->Valid() || FPreparedText != FDriverText
        || FPreparedConnection != connection.ConnectionName) {
        // Everything tied to the old statement goes first. If Prepare throws, no text is left that
        // looks prepared, and the next run tries again.
        FStatement.reset();
        FPreparedText.clear();
        FFields.clear();
        QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
        FStatement = connection.Catalog->Prepare(db, FDriverText);
        FPreparedText = FDriverText;
        FPreparedConnection = connection.ConnectionName;
    }
    FStatement->Execute(BoundValues(connection));
    ReadFields(connection);
    FActive = true;
    FRow = 0;
    // Steps onto the first row, so an empty result is at its end at once, though FRow is 0.
    FEof = !FStatement->Next();
}

void TQuery::Open()
{
    if (FActive)
        return;
    // -1 stands for "not counted yet"; RecordCount fills it in when asked.
    FRecordCount = -1;
    Execute();
}

void TQuery::Close()
{
    // The statement is finished but not dropped, so opening the same text again skips the
    // preparation.
    if (FStatement)
        FStatement->Finish();
    CloseCursor();
    FActive = false;
    FEof = true;
    FRow = -1;
    FRecordCount = -1;
}

void TQuery::First()
{
    if (!FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Rows already passed are not kept, so going back runs the query again with the parameters'
    // present values. On the first row, or in an empty result, there is nothing to do.
    if (FRow != 0)
        Execute();
}

void TQuery::Next()
{
    if (!FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (FEof)
        return;
    ++FRow;
    if (FBatch) {
        FEof = !FBatch->next();
        // A batch that ran out is followed by another fetch only if it was full, which spares a
        // round trip after the last, shorter one.
        if (FEof && FBatchFull)
            FEof = !FetchBatch();
    } else {
        FEof = !FStatement->Next();
    }
}

int TQuery::RecordCount()
{
    if (!FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (FRecordCount >= 0)
        return FRecordCount;
    // A cursor's result knows the size of its batch only.
    if (!FBatch && FStatement && FStatement->Size() >= 0) {
        FRecordCount = FStatement->Size();
        return FRecordCount;
    }
    // The driver gave no size, so the text is wrapped and run once more with the same kind of
    // binding: "SELECT a FROM t" becomes "SELECT COUNT(*) FROM (SELECT a FROM t) AS counted".
    // MySQL refuses a derived table without a name, hence the last part. The result is kept, so
    // repeated calls cost nothing.
    const TConnection connection = Connection();
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    const std::unique_ptr<TDriverStatement> count = connection.Catalog->Prepare(
        db, QStringLiteral("SELECT COUNT(*) FROM (") + FDriverText + QStringLiteral(") AS counted"));
    count->Execute(BoundValues(connection));
    FRecordCount = count->Next() ? count->Value(0).toInt() : 0;
    count->Finish();
    return FRecordCount;
}

TField* TQuery::FieldByNumber(int number)
{
    // Numbers start at 1, so field 1 is FFields[0]; anything out of range gives null.
    if (number < 1 || number > FieldCount())
        return nullptr;
    return FFields[number - 1].get();
}

TField* TQuery::FindField(const QString& name)
{
    if (!FActive)
        return nullptr;
    // Callers often look fields up in field order: where no two names are
    // alike, the search starts after the last field found.
    const qsizetype count = qsizetype(FFields.size());
    // After finding index 1 of 5 the next search starts at index 2 and wraps round, so reading in
    // field order costs one comparison each. With repeated names it starts at 0, so the first of
    // them is found each time.
    const qsizetype start = FNamesUnique ? FFindHint : 0;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype i = (start + k) % count;
        if (FFields[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            FFindHint = (i + 1) % count;
            return FFields[i].get();
        }
    }
    return nullptr;
}

// ------------------------------------------------------------------ TTable

TTable::TTable() = default;
TTable::~TTable() = default;

void TTable::SetDatabaseName(const QString& name)
{
    if (Active())
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"));
    FDatabaseName = name;
}

void TTable::SetTableName(const QString& name)
{
    if (Active())
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"));
    FTableName = name;
}

void TTable::Open()
{
    if (Active())
        return;
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    FFieldDefs = connection.Catalog->FieldDefs(db, FTableName, FDatabaseName);
    // Set last, so an error while reading the field definitions leaves the table without a model.
    FModel = OpenBrowseModel(connection, FTableName, FDatabaseName);
}

void TTable::Close()
{
    // Only the model goes; the field definitions read last stay.
    FModel.reset();
}

QString TTable::SQLName()
{
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    return connection.Catalog->TableReference(db, FTableName, FDatabaseName);
}

void TTable::GetFieldNames(QStringList& list)
{
    list.clear();
    // Works on a closed table too: the connection is opened if need be, and the definitions are
    // read afresh and stored.
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    FFieldDefs = connection.Catalog->FieldDefs(db, FTableName, FDatabaseName);
    for (const TFieldDef& def : std::as_const(FFieldDefs))
        list << def.Name;
}

// -------------------------------------------------------- TReadTransaction

TReadTransaction::TReadTransaction(const QString& databaseName)
{
    const TConnection connection = Session.Connection(databaseName);
    // If this throws, the object was never built and its destructor does not run, so the nesting
    // count stays even.
    Session.BeginReadTransaction(connection);
    FConnectionName = connection.ConnectionName;
}

TReadTransaction::~TReadTransaction()
{
    // Only the name is kept, not the handle, so a connection closed in the meantime does no harm
    // here.
    Session.EndReadTransaction(FConnectionName);
}

// ------------------------------------------------------------- TStoredProc

void TStoredProc::SetStoredProcName(const QString& name)
{
    // Setting the same name again keeps the parameters and their values, but Prepare is asked for
    // either way. The comparison is case-sensitive.
    if (name != FStoredProcName)
        FParams.Clear();
    FStoredProcName = name;
    FPrepared = false;
}

bool TStoredProc::DescriptionsAvailable()
{
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    // A procedure without parameters gives an empty list, which still counts as described; only a
    // missing list means it was not found.
    return connection.Catalog->ProcParamNames(db, FStoredProcName).has_value();
}

void TStoredProc::Prepare()
{
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    const std::optional<QStringList> names = connection.Catalog->ProcParamNames(db, FStoredProcName);
    if (!names)
        throw Exception(QStringLiteral("Stored procedure '%1' not found in database '%2'").arg(FStoredProcName, FDatabaseName));
    // Parameters already present are left as they are, values included. Otherwise they follow the
    // catalog's list, and one named exactly "Result" becomes the result.
    if (FParams.Count() == 0)
        for (const QString& name : *names)
            FParams.CreateParam(ftUnknown, name, name == QStringLiteral("Result") ? ptResult : ptInput);
    FPrepared = true;
}
