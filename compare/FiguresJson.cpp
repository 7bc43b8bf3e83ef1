#include "compare/FiguresJson.h"

// Counts as numbers: a double holds them exactly far beyond any table's
// size or any run's data.
QJsonObject ChecksumFiguresJson(const TChecksumFigures& figures)
{
    QJsonObject object;
    object.insert(QStringLiteral("segments"), double(figures.Segments));
    object.insert(QStringLiteral("segments_checked"), double(figures.SegmentsChecked));
    object.insert(QStringLiteral("rows_covered"), double(figures.RowsCovered));
    object.insert(QStringLiteral("rows_read"), double(figures.RowsRead));
    return object;
}

QJsonValue BytesReceivedJson(const std::optional<qint64>& bytes)
{
    return bytes ? QJsonValue(double(*bytes)) : QJsonValue(QJsonValue::Null);
}
