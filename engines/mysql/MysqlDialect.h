// The SQL of MySQL and MariaDB, read the same under any SQL mode and
// character set of the client: names in backticks, text that needs escaping
// as its UTF-8 bytes in hexadecimal with the character set named, Booleans
// as 1 and 0, dates without offsets or eras, and keys looked up a block at
// a time as a union of a select per key.
#pragma once

#include "engine/Dialect.h"

class TMysqlDialect final : public TDialect
{
public:
    // The checksum walk's texts and row hashes (TDialect::CanonicalText).
    QString CanonicalText(const QString& field, TFieldType type) const override;
    QString RowHashSum(const QStringList& canonicalTexts) const override;
    QString IntegerRange(const QString& key, const QStringList& bounds) const override;
    QString Quote(const QString& name) const override;
    QString LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& casts,
                        int count, const QStringList& order = {}, const QString& filter = {},
                        const QStringList& ruled = {}) const override;
    QString RuledKey(const TFieldDef& column, const TColumnRule& rule) const override;
    // Without an offset, which the server's date-times do not take, and
    // before year 1 with a minus sign, which it refuses.
    QString DateTimeText(const TTimeStamp& value, TFieldType type) const override;

    // How every block lookup in the table starts (up to its first key's
    // condition), and a select without rows whose result columns describe
    // the fields of such a block as one select of the table gives them: a
    // union's columns lose what tells a Boolean (tinyint(1)) from a small
    // integer and which table they come from.
    static QString LookupBlockStart(const QString& tableSQL);
    static QString LookupBlockShape(const QString& tableSQL);

    // The schema script of a MariaDB database. Its DDL commits as it goes,
    // so a script is no transaction.
    QString Family() const override { return QStringLiteral("MariaDB"); }
    bool TransactionalDdl() const override { return false; }
    // From another engine only what is written the same everywhere (keys,
    // unique constraints, foreign keys, indexes of plain fields,
    // sequences); checks, triggers and views are in the other engine's SQL.
    QStringList CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const override;
    QStringList DropSchemaObject(const TSchemaObject& object) const override;
    // MODIFY COLUMN restates the whole column: its type comes from the
    // Statement of the column as this engine reads it ("`name` type", and
    // the column's own check, which it keeps); a
    // column without one (a generated column, one read otherwise) gets a
    // comment saying what to change by hand.
    QStringList AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const override;
    // InnoDB checks each row at once and defers nothing: the checks are
    // off while the rows are written (the rows are the model's, whose keys
    // hold) and back on after the commit.
    QStringList DeferForeignKeys() const override;
    QStringList ResumeForeignKeys() const override;
    // The statement that makes an object read from a MariaDB database, from
    // its attributes; empty for a column.
    QString Creation(const TSchemaObject& object) const;

protected:
    QString TextLiteral(const QByteArray& text) const override;
    QString BooleanLiteral(bool value) const override;
    // MariaDB keeps neither offsets nor eras; what it read has none.
    QString TimeStampLiteral(const TTimeStamp& value, TFieldType type) const override;
};
