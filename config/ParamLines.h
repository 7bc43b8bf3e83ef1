// A database's own connection parameters as "NAME=value" lines: the form the
// settings store keeps them in and a database component hands them to its
// connection in. A name is the text before a line's first "=" without the
// blanks around it, matched ignoring letter case; the value is everything
// after that "=", blanks included. A line without "=" is all name.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TParamLines
{
public:
    TParamLines() = default;
    TParamLines(const QStringList& lines) : FLines(lines) {}

    const QStringList& Lines() const { return FLines; }
    operator const QStringList&() const { return FLines; }

    // A line's name and value, the name with the blanks around it kept, as
    // a key of the settings store is written.
    static QPair<QString, QString> Split(const QString& line);
    // A line's name as parameters are matched by.
    static QString Name(const QString& line) { return Split(line).first.trimmed(); }
    static QString Line(const QString& name, const QString& value) { return name + QLatin1Char('=') + value; }

    bool Has(const QString& name) const;
    // The value of the first line of that name; empty when there is none.
    QString Value(const QString& name) const;
    // Replaces the first line of that name, or adds one at the end.
    void Set(const QString& name, const QString& value);
    // Replaces every line of that name, or adds one at the end.
    void SetEvery(const QString& name, const QString& value);
    void Append(const QString& name, const QString& value) { FLines << Line(name, value); }

    // The lines holding an "=", as names and values in line order; a name
    // given twice comes twice, so whoever lays them over others in order
    // ends with the last.
    QList<QPair<QString, QString>> Pairs() const;

private:
    QStringList FLines;
};
