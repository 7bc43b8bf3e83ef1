/*
 * Reduces column values to one agreed text each and folds rows of such texts into a single 64-bit
 * sum. A value passes through Canonical with the kind letter that SqliteCanonicalKind gives for
 * its field type, and the texts of a row then go to HashStep, which has RowHash digest them and
 * adds the result to a running total. Row hashes are added, so the order in which SQLite visits
 * the rows does not change the sum. That total lives in SQLite's aggregate context, and HashFinal
 * hands it out when the group ends.
 */
#include "engines/sqlite/SqliteHash.h"

#include "values/Variant.h"

#include <QCryptographicHash>
#include <QLocale>
#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace {

QByteArray ShortestDouble(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    // As PostgreSQL writes a double: its shortest exact digits, with an
    // exponent (a sign and two digits at least) below 1e-4 and from 1e15 on.
    const QByteArray exponential = QByteArray::number(value, 'e', QLocale::FloatingPointShortest);
    const int exponent = exponential.mid(exponential.indexOf('e') + 1).toInt();
    // 123456.5 has exponent 5 and is written in full, while 1e15 stays "1e+15" and 0.00001 stays
    // "1e-05".
    if (value != 0 && (exponent < -4 || exponent >= 15))
        return exponential;
    return QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
}

// A date or time text as the servers write the moment it stands for: ISO,
// the fraction only as far as it has digits, a UTC offset taken off; text
// that is no date stays as it is, as the comparison keeps it.
QByteArray DateTimeText(const QByteArray& text, char kind)
{
    TTimeStamp value;
    if (!ReadTimeStamp(text, value))
        return text;
    if (value.HasOffset) {
        // 00:30 at +01:00 is 1800 s less 3600 s, so -1800 s: a date-time moves to 23:30 of the day
        // before.
        qint64 microsecond = value.Microsecond - qint64(value.OffsetSeconds) * 1000000;
        if (kind != 't') {
            while (microsecond < 0) {
                microsecond += TTimeStamp::MicrosecondsPerDay;
                --value.Day;
            }
            while (microsecond >= TTimeStamp::MicrosecondsPerDay) {
                microsecond -= TTimeStamp::MicrosecondsPerDay;
                ++value.Day;
            }
        } else {
            // A time of day has no day to borrow from, so it wraps. The remainder of a negative
            // number is negative in C++, hence the added day and second remainder: -1800 s becomes
            // 84600 s, 23:30.
            microsecond = ((microsecond % TTimeStamp::MicrosecondsPerDay) + TTimeStamp::MicrosecondsPerDay)
                          % TTimeStamp::MicrosecondsPerDay;
        }
        value.Microsecond = microsecond;
        value.HasOffset = false;
    }
    // A date column holding a time of day too keeps it.
    if (kind == 'd' && value.Microsecond == 0)
        return value.IsoDate().toUtf8();
    if (kind == 't')
        return value.IsoTime().toUtf8();
    return value.IsoDateTime().toUtf8();
}

QByteArray ValueBytes(sqlite3_value* value)
{
    // The pointer is fetched before the length, because fetching may convert the value and the
    // length must be that of the converted bytes.
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    return QByteArray(bytes, sqlite3_value_bytes(value));
}

void Canonical(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    // The type is read before any text or blob access, since SQLite leaves it undefined once a
    // value has been converted.
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const char* kindText = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    const char kind = kindText ? kindText[0] : 'v';
    QByteArray text;
    // Tested ahead of the storage class, so text or a number in a bytes field is written in hex
    // too: 'AB' gives "4142".
    if (kind == 'b') {
        text = ValueBytes(value).toHex();
    } else if (type == SQLITE_INTEGER) {
        text = QByteArray::number(sqlite3_value_int64(value));
    } else if (type == SQLITE_FLOAT) {
        text = ShortestDouble(sqlite3_value_double(value));
    } else {
        text = ValueBytes(value);
        if (kind == 'd' || kind == 't' || kind == 's')
            text = DateTimeText(text, kind);
        if (kind == 'c') {
            qsizetype size = text.size();
            while (size > 0 && text[size - 1] == ' ')
                --size;
            text.truncate(size);
        }
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is destroyed on
    // return.
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

struct TSum
{
    quint64 Sum;
};

void HashStep(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    // SQLite zeroes this memory on the first call of a group, so the sum starts at 0 without being
    // set.
    auto* sum = static_cast<TSum*>(sqlite3_aggregate_context(context, sizeof(TSum)));
    if (!sum)
        return;
    // Sized once and never grown, since pointers holds addresses into it. A pointer left null
    // stands for NULL.
    std::vector<QByteArray> texts(static_cast<size_t>(count));
    std::vector<const QByteArray*> pointers(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL)
            continue;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[i]));
        texts[size_t(i)] = QByteArray(bytes, sqlite3_value_bytes(arguments[i]));
        pointers[size_t(i)] = &texts[size_t(i)];
    }
    sum->Sum += RowHash(pointers.data(), count);
}

void HashFinal(sqlite3_context* context)
{
    // Size 0 asks for the existing context without making one, so a group without rows yields null
    // here and the sum is 0.
    auto* sum = static_cast<TSum*>(sqlite3_aggregate_context(context, 0));
    // As a signed integer of the same bits: the reader takes it modulo 2^64.
    sqlite3_result_int64(context, sum ? sqlite3_int64(sum->Sum) : 0);
}

} // namespace

char SqliteCanonicalKind(TFieldType type)
{
    switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: return 'b';
    case ftFixedChar: return 'c';
    case ftDate: return 'd';
    case ftTime: return 't';
    case ftDateTime: return 's';
    default: return 'v';
    }
}

// Each text is preceded by its length, so moving a boundary changes the digest: "ab", "c" is fed
// as "V2:abV1:c" and "a", "bc" as "V1:aV2:bc". NULL is "N" and an empty text "V0:", which keeps
// those two apart.
quint64 RowHash(const QByteArray* const* texts, int count)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (int i = 0; i < count; ++i) {
        if (!texts[i]) {
            md5.addData(QByteArrayView("N"));
            continue;
        }
        md5.addData(QByteArrayView("V"));
        md5.addData(QByteArray::number(texts[i]->size()));
        md5.addData(QByteArrayView(":"));
        md5.addData(*texts[i]);
    }
    const QByteArray digest = md5.result();
    quint64 hash = 0;
    for (int i = 0; i < 8; ++i)
        hash = (hash << 8) | quint8(digest[i]);
    return hash;
}

void RegisterChecksumFunctions(sqlite3* connection)
{
    // SQLITE_DETERMINISTIC promises equal results for equal arguments, so neither function may
    // come to depend on outside state.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(connection, "quorvane_canonical", 2, flags, nullptr, &Canonical, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(connection, "quorvane_hash_sum", -1, flags, nullptr, nullptr, &HashStep, &HashFinal,
                               nullptr);
}
