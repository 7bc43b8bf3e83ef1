#include "engines/mysql/MysqlStatement.h"

#include "base/Exception.h"
#include "engines/mysql/MysqlEngine.h"
#include "values/SqlText.h"

#include <QLocale>
#include <QMetaType>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace {

// The text between the "?" marks outside quotes, as the layer marks its
// parameters.
QStringList SplitAtMarks(const QString& text)
{
    return ScanMarks(text, TMarkStyle::Positional, u"'\"`").Pieces;
}

[[noreturn]] void RaiseMysqlError(const QSqlQuery& query)
{
    RaiseDriverError(QString(), query);
}

// A statement sent as text with its values written in as literals. The
// driver's server-side statements reserve, for every column of a result, a
// buffer as long as the longest value the column's type allows, which for
// a geometry column is 4 GB; the text protocol sends each value as long as
// it is.
class TMysqlStatement final : public TRegisteredStatement
{
public:
    // shape: a select whose fields the statement's rows have, where its own
    // result would not tell them.
    TMysqlStatement(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db, const QString& text,
                    const TMysqlEngine& catalog, const QString& shape)
        : TRegisteredStatement(std::move(registry)), FQuery(db), FCatalog(catalog), FParts(SplitAtMarks(text)),
          FShape(shape), FBlock(!shape.isEmpty())
    {
        FQuery.setForwardOnly(true);
        // Decimals as the server writes them, to their last digit.
        FQuery.setNumericalPrecisionPolicy(QSql::HighPrecision);
        Register();
    }

    // Qt's result would run on a driver that has closed.
    void ReleaseDriver() override { FQuery.finish(); }

    void Execute(const QList<QVariant>& values) override
    {
        CheckOpen();
        const TServerWait wait(FCatalog.Watch());
        if (values.size() != FParts.size() - 1)
            throw Exception(QStringLiteral("The statement has %1 parameter marks but %2 values")
                                .arg(FParts.size() - 1).arg(values.size()), TErrorKind::Sql);
        if (!FShape.isEmpty()) {
            if (!FQuery.exec(FShape))
                RaiseMysqlError(FQuery);
            FFields = Fields();
            FShape.clear();
        }
        QString sql = FParts[0];
        for (qsizetype i = 0; i < values.size(); ++i)
            sql += TMysqlEngine::Literal(values[i]) + FParts[i + 1];
        if (!FQuery.exec(FFloatsStart + sql + FFloatsEnd))
            RaiseMysqlError(FQuery);
        if (!FFloatsChecked)
            ReadFloatsInFull(sql);
    }
    bool Next() override
    {
        const TServerWait wait(FCatalog.Watch());
        if (FQuery.next())
            return true;
        // Qt's next() says false for a read that broke off as for the end of
        // the rows; only the error tells them apart.
        if (FQuery.lastError().isValid())
            RaiseMysqlError(FQuery);
        return false;
    }
    QVariant Value(int column) const override { return FQuery.isValid() ? FQuery.value(column) : QVariant(); }
    int Size() const override { return FQuery.isSelect() ? FQuery.size() : -1; }
    QList<TFieldDef> Fields() const override
    {
        if (!FFields.isEmpty())
            return FFields;
        QList<TFieldDef> fields;
        const QSqlRecord record = FQuery.record();
        for (int i = 0; i < record.count(); ++i)
            fields << FCatalog.ResultField(FQuery, i);
        return fields;
    }
    void Finish() override { FQuery.finish(); }

private:
    // The text protocol writes a FLOAT with six significant digits, so
    // 1.0000001 would read as 1 and a key of 123456.7 as 123457, and the
    // driver reads date-times to the millisecond. Where a result has such
    // columns the statement is run, from its first run on, inside a select
    // that reads each FLOAT as the double it widens to exactly and each
    // date-time with fractions as its text; the fields keep the types of
    // the statement as written. Where the server refuses that (two columns
    // of one name), it runs as written.
    void ReadFloatsInFull(const QString& sql)
    {
        FFloatsChecked = true;
        const QSqlRecord record = FQuery.record();
        QStringList columns;
        bool wrap = false;
        for (int i = 0; i < record.count(); ++i) {
            QString name = record.fieldName(i);
            name = QLatin1Char('`') + name.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
            const QSqlField field = record.field(i);
            const bool fraction = field.precision() > 0;
            switch (field.typeID()) {
            case mtFloat:
                wrap = true;
                columns << QStringLiteral("CAST(%1 AS DOUBLE) AS %1").arg(name);
                break;
            case mtDateTime: case mtDateTime2: case mtTimestamp: case mtTimestamp2: case mtTime: case mtTime2:
                wrap = wrap || fraction;
                columns << (fraction ? QStringLiteral("CAST(%1 AS CHAR) AS %1").arg(name) : name);
                break;
            default:
                columns << name;
            }
        }
        if (!wrap)
            return;
        const QList<TFieldDef> fields = Fields();
        const QString start = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (");
        // A block of lookups is ordered outside the wrap too: the server
        // may drop an ORDER BY inside a derived table.
        const QString end = QStringLiteral(") AS quorvane_exact") + (FBlock ? QStringLiteral(" ORDER BY 1") : QString());
        if (FQuery.exec(start + sql + end)) {
            FFloatsStart = start;
            FFloatsEnd = end;
            FFields = fields;
        } else if (!FQuery.exec(sql)) {
            RaiseMysqlError(FQuery);
        }
    }

    QSqlQuery FQuery;
    const TMysqlEngine& FCatalog;
    QStringList FParts;
    bool FFloatsChecked = false;
    QString FFloatsStart;
    QString FFloatsEnd;
    // Run once, at the first run, for the fields.
    QString FShape;
    // A block of lookups, its rows in the order of its first column.
    const bool FBlock;
    // The fields of the statement as written, where it runs wrapped.
    QList<TFieldDef> FFields;
};

} // namespace

std::unique_ptr<TDriverStatement> MakeMysqlStatement(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db,
                                                     const QString& text, const TMysqlEngine& catalog,
                                                     const QString& shape)
{
    return std::make_unique<TMysqlStatement>(std::move(registry), db, text, catalog, shape);
}

// Text goes as UTF-8 in hexadecimal with its character set named, which
// needs no escaping whether or not the server reads backslashes as escapes.
QString TMysqlEngine::Literal(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.metaType() == QMetaType::fromType<TExactNumber>()) {
        QByteArray normal;
        if (NormalDecimal(value.value<TExactNumber>().Digits.toLatin1(), normal))
            return QString::fromLatin1(normal);
        return QStringLiteral("NULL");
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double: case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return QStringLiteral("NULL");
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return bytes.isEmpty() ? QStringLiteral("X''") : QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
    }
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('\'');
    default: {
        const QByteArray text = value.toString().toUtf8();
        return text.isEmpty() ? QStringLiteral("''") : QStringLiteral("_utf8mb4 X'") + QString::fromLatin1(text.toHex()) + QLatin1Char('\'');
    }
    }
}
