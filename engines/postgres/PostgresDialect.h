// PostgreSQL's SQL: escape strings for control characters and backslashes,
// bytes through decode(), money as a cast, NaN and the infinities as their
// quoted words; tables browsed by row address, rows read through cursors,
// and keys looked up a block at a time by a list of values joined
// laterally to a lookup per key. Schema scripts run in one transaction and
// restate what the catalog gave (pg_get_indexdef, pg_get_constraintdef...)
// for another PostgreSQL database.
#pragma once

#include "engine/Dialect.h"

class TPostgresDialect final : public TDialect
{
public:
    // The checksum walk's texts and row hashes (TDialect::CanonicalText).
    QString CanonicalText(const QString& field, TFieldType type) const override;
    QString RowHashSum(const QStringList& canonicalTexts) const override;
    QString IntegerRange(const QString& key, const QStringList& bounds) const override;
    // The texts as a row's text (each quoted as it needs, NULL as
    // nothing) through the server's own 64-bit text hash, which is faster
    // than MD5.
    QString OwnRowHashSum(const QStringList& canonicalTexts) const override;
    QString BeginScript() const override;
    // As text, which keeps every type's value exactly (a timestamp to the
    // microsecond, a numeric to its last digit) and is read back by the type
    // of the column it meets.
    QString BrowseKeyValue(const QString& field) const override;
    QString BlockAddress(qint64 block) const override;
    QString DeclareCursor(const QString& cursor, const QString& select) const override;
    QString FetchCursor(const QString& cursor, int rows) const override;
    QString CloseCursor(const QString& cursor) const override;
    // Each key cast to the type its field gives a lookup's parameter.
    QString LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& casts,
                        int count, const QStringList& order = {}, const QString& filter = {},
                        const QStringList& ruled = {}) const override;
    QString RuledKey(const TFieldDef& column, const TColumnRule& rule) const override;

    QString Family() const override;
    bool TransactionalDdl() const override;
    // A trigger read disabled is made disabled. From another engine: keys,
    // unique constraints, foreign keys, indexes by their fields and
    // sequences; a comment line for what is written in that engine's SQL
    // (a check, a view, a trigger, an index's expressions or condition).
    QStringList CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const override;
    QStringList DropSchemaObject(const TSchemaObject& object) const override;
    // Every attribute where the two differ. A collation is changed by
    // restating the column's type (from's Statement), a comment line said
    // in its place without one; auto-increment is a serial column's owned
    // sequence and its nextval default.
    QStringList AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const override;

    // A table, view or sequence as a table list shows it ("orders",
    // "sales.orders") as SQL text, each part quoted.
    QString RelationSql(const QString& shown) const;
    // The name PostgreSQL makes up for an object named after a table and
    // its columns ("orders_pkey", "orders_day_idx", "orders_id_seq"): the
    // parts joined by "_", the longer part cut first to fit 63 bytes.
    static QString ChosenName(const QString& table, const QString& columns, const QString& label);

protected:
    QString TextLiteral(const QByteArray& text) const override;
    QString BytesLiteral(const QByteArray& bytes) const override;
    QString NumberLiteral(const QString& number, TFieldType type) const override;
    QString NonFiniteLiteral(double value) const override;
    // Quoted: the quoted word is read as the number, where a bare NaN
    // would be taken for a column's name.
    QString NanOrInfinityLiteral(const QByteArray& text) const override;
    QString TimeStampLiteral(const TTimeStamp& value, TFieldType type) const override;
};
