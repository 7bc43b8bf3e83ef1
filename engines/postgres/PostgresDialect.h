// PostgreSQL's SQL: escape strings for control characters and backslashes,
// bytes through decode(), money as a cast, NaN and the infinities as their
// quoted words; tables browsed by row address, rows read through cursors,
// and keys looked up a block at a time by a list of values joined
// laterally to a lookup per key.
#pragma once

#include "engine/Dialect.h"

class TPostgresDialect final : public TDialect
{
public:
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
                        int count, const QStringList& order = {}) const override;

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
