// The one error type of the program: an English message that the default
// error handler shows as it stands, the kind of failure that code decides
// by (never by the text), and the database involved where there is one.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

enum class TErrorKind {
    General,
    // A connection could not be opened.
    CannotConnect,
    // A connection was refused over its password (none given, or a wrong
    // one); a caller may ask for one.
    LoginNeeded,
    // The user cancelled (a login prompt, a comparison under way).
    Cancelled,
    // The database rejected a statement.
    Sql,
    // A value could not be read as the type asked for.
    Conversion,
    // An operation the object's state does not allow.
    Misuse,
    // Another connection held the database past the wait allowed.
    Locked,
    // The database file is damaged or is not a database at all.
    Damaged,
    // The connection to the server broke during the work.
    ConnectionLost,
    // The database's time bound (its TIMEOUT) ran out while connecting or
    // running a statement.
    TimedOut
};

class Exception : public std::exception
{
public:
    explicit Exception(const QString& message, TErrorKind kind = TErrorKind::General,
                       const QString& databaseName = QString())
        : FMessage(message), FUtf8(message.toUtf8()), FKind(kind), FDatabaseName(databaseName) {}

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }
    TErrorKind Kind() const noexcept { return FKind; }
    // Whether the failure is one of opening a connection.
    bool IsConnectFailure() const noexcept
    {
        return FKind == TErrorKind::CannotConnect || FKind == TErrorKind::LoginNeeded || FKind == TErrorKind::Cancelled;
    }
    // The alias of the database involved; empty when none is.
    const QString& DatabaseName() const noexcept { return FDatabaseName; }

private:
    QString FMessage;
    QByteArray FUtf8;
    TErrorKind FKind;
    QString FDatabaseName;
};

// The longest part of an outside value a message quotes: enough to know it
// by, while a value of megabytes would bury the message itself.
constexpr int MaxShownValue = 200;

// A value as a message quotes it: its first MaxShownValue characters, with
// "..." after them when it is longer, and a NUL shown as \0, since a NUL
// would end the message wherever it is printed as C text.
inline QString ShownValue(const QString& value)
{
    QString shown = value.size() > MaxShownValue ? value.left(MaxShownValue) + QStringLiteral("...") : value;
    shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
    return shown;
}

// "Database 'X'", followed by " (file F)" where the database is a file:
// how a message names the database that failed.
inline QString DatabasePlace(const QString& name, const QString& file)
{
    QString place = QStringLiteral("Database '%1'").arg(name);
    if (!file.isEmpty())
        place += QStringLiteral(" (file %1)").arg(file);
    return place;
}
