/*
 * Builds the data form of a result line, turns it into JSON, and sorts lines together with their
 * records. A record starts from the four values given for its line, the comparison fills in what
 * else applies, and the JSON writer leaves out the optional members that stayed empty. Sorting
 * treats the two lists as parallel: the record at an index describes the line at that index,
 * before and after.
 */
#include "compare/ResultRecord.h"

#include <QCollator>
#include <QJsonValue>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Text goes out as a JSON string even when it holds a number, since many parsers read JSON numbers
// as doubles and would round 9007199254740993. NULL becomes null, which keeps it distinct from an
// empty text.
QJsonValue ValueJson(const TResultValue& value)
{
    return value.Null ? QJsonValue(QJsonValue::Null) : QJsonValue(value.Text);
}

} // namespace

TResultRecord ResultRecordOf(const char* comparison, const char* kind, int system, const QString& line)
{
    TResultRecord record;
    record.Comparison = QLatin1String(comparison);
    record.Kind = QLatin1String(kind);
    record.System = system;
    record.Line = line;
    return record;
}

QJsonObject ResultRecordJson(const TResultRecord& record)
{
    QJsonObject object;
    object.insert(QStringLiteral("comparison"), record.Comparison);
    object.insert(QStringLiteral("kind"), record.Kind);
    if (record.System)
        object.insert(QStringLiteral("system"), record.System);
    if (!record.Table1.isEmpty())
        object.insert(QStringLiteral("table1"), record.Table1);
    if (!record.Table2.isEmpty())
        object.insert(QStringLiteral("table2"), record.Table2);
    if (!record.ObjectKind.isEmpty())
        object.insert(QStringLiteral("object_kind"), record.ObjectKind);
    if (!record.Object.isEmpty())
        object.insert(QStringLiteral("object"), record.Object);
    if (!record.Procedure.isEmpty())
        object.insert(QStringLiteral("procedure"), record.Procedure);
    if (!record.Key.isEmpty()) {
        QJsonObject key;
        for (const auto& [name, value] : record.Key)
            key.insert(name, ValueJson(value));
        object.insert(QStringLiteral("key"), key);
    }
    // The field name decides for both values: a null value1 then means a real NULL, while a record
    // about no field has neither member.
    if (!record.Field.isEmpty()) {
        object.insert(QStringLiteral("field"), record.Field);
        object.insert(QStringLiteral("value1"), ValueJson(record.Value1));
        object.insert(QStringLiteral("value2"), ValueJson(record.Value2));
    }
    if (!record.Detail.isEmpty())
        object.insert(QStringLiteral("detail"), record.Detail);
    object.insert(QStringLiteral("line"), record.Line);
    return object;
}

void SortResultLines(QStringList& lines, QList<TResultRecord>& records)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto before = [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; };
    if (records.isEmpty()) {
        std::stable_sort(lines.begin(), lines.end(), before);
        return;
    }
    // Sorting positions instead of lines lets one order serve both lists, so records must be as
    // long as lines. Lines b, A, a give the order 1, 2, 0 and come out as A, a, b.
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return before(lines[a], lines[b]); });
    QStringList sortedLines;
    QList<TResultRecord> sortedRecords;
    sortedLines.reserve(lines.size());
    sortedRecords.reserve(records.size());
    for (const qsizetype at : order) {
        sortedLines << lines[at];
        sortedRecords << records[at];
    }
    lines = std::move(sortedLines);
    records = std::move(sortedRecords);
}
