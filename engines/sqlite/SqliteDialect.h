// SQLite's SQL: control characters as char(n) joined to the text around
// them, Booleans as 1 and 0, infinities as numbers too large to hold, and a
// date the file keeps as text goes back as that very text.
#pragma once

#include "engine/Dialect.h"

class TSqliteDialect final : public TDialect
{
public:
    // The checksum walk's texts and row hashes (TDialect::CanonicalText).
    QString CanonicalText(const QString& field, TFieldType type) const override;
    QString RowHashSum(const QStringList& canonicalTexts) const override;
    QString BeginScript() const override;
    // SQLite keeps dates as text and compares them as text: a value read
    // from SQLite goes back as the very text it was read as; any other as
    // "yyyy-MM-dd hh:mm:ss" with ".zzz" for milliseconds or ".zzzzzz" for
    // microseconds where there are any, and the offset it carries.
    QString DateTimeText(const TTimeStamp& value, TFieldType type) const override;
    // SQLite keeps a CHAR(n) text as given, trailing blanks and all.
    QString UnpaddedKey(const QString& field) const override;
    // Rowids are distinct integers: the span between the largest and the
    // smallest, two seeks in the table's tree, bounds the rows, and is
    // their count where none was deleted from the middle. None where a
    // field of the table takes a rowid's name, which then means the field.
    QString RowCountBound(const QString& tableSQL, const QStringList& fields) const override;
    // A field whose cast is "CHAR" (SqliteEngine's block lookup) is a
    // fixed-length key, compared without its trailing blanks.
    QString LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& casts,
                        int count, const QStringList& order = {}, const QString& filter = {},
                        const QStringList& ruled = {}) const override;
    QString RuledKey(const TFieldDef& column, const TColumnRule& rule) const override;

    QString Family() const override;
    bool TransactionalDdl() const override;
    // Indexes, triggers and views on their own; a key or a constraint only
    // with its table, so none here: the script rebuilds the table.
    QStringList CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const override;
    QStringList DropSchemaObject(const TSchemaObject& object) const override;
    // SQLite changes no column in place.
    QStringList AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const override;
    // The way SQLite's documentation gives for any change ALTER TABLE
    // cannot make: a new table made by wantedCreate, the rows copied into
    // it, the old table dropped and the new one renamed, then the indexes
    // and triggers made again. Foreign key checks are off around it
    // (BeginSchemaScript), since dropping the old table would otherwise
    // act on the rows that refer to it.
    QStringList RebuildTable(const QString& table, const QString& wantedCreate, const QStringList& keptFields,
                             const QStringList& recreate) const override;
    QStringList BeginSchemaScript(bool rebuildsTables) const override;
    QStringList CommitSchemaScript(bool rebuildsTables) const override;
    // Every key waits for the commit, which fails while one is broken; the
    // setting ends with the transaction.
    QStringList DeferForeignKeys() const override;

protected:
    QString TextLiteral(const QByteArray& text) const override;
    QString BooleanLiteral(bool value) const override;
    QString NonFiniteLiteral(double value) const override;
    // Quoted, as the text SQLite keeps the word as.
    QString NanOrInfinityLiteral(const QByteArray& text) const override;
    QString TimeStampLiteral(const TTimeStamp& value, TFieldType type) const override;
};
