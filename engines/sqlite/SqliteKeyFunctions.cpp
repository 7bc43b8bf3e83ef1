/*
 * Adds two SQL functions that bring a key value down to a coarser precision before it is compared.
 * Each hands back unchanged what it cannot reduce, NULL included.
 */
#include "engines/sqlite/SqliteKeyFunctions.h"

#include "values/ValueRules.h"
#include "values/Variant.h"

#include <QByteArrayView>

#include <sqlite3.h>

namespace {

void Single(sqlite3_context* context, int /*count*/, sqlite3_value** values)
{
    // The numeric type also counts text that looks like a number, so '0.1' is rounded like 0.1, to
    // 0.10000000149011612.
    const int type = sqlite3_value_numeric_type(values[0]);
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
        sqlite3_result_double(context, double(float(sqlite3_value_double(values[0]))));
    else
        sqlite3_result_value(context, values[0]);
}

void Fraction(sqlite3_context* context, int /*count*/, sqlite3_value** values)
{
    TTimeStamp stamp;
    if (sqlite3_value_type(values[0]) == SQLITE_TEXT) {
        const QByteArrayView text(reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                                  sqlite3_value_bytes(values[0]));
        if (ReadTimeStamp(text, stamp)) {
            const TTimeStamp reduced =
                AtFraction(stamp, sqlite3_value_int(values[1]), sqlite3_value_int(values[2]) != 0);
            // A whole number of microseconds makes texts with different offsets equal when they
            // name the same moment.
            sqlite3_result_int64(context, reduced.UtcMicroseconds());
            return;
        }
    }
    sqlite3_result_value(context, values[0]);
}

} // namespace

void AddKeyFunctions(sqlite3* connection)
{
    // SQLITE_INNOCUOUS lets views and triggers call these even where the connection does not trust
    // its schema.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(connection, "quorvane_single", 1, flags, nullptr, &Single, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(connection, "quorvane_fraction", 3, flags, nullptr, &Fraction, nullptr, nullptr, nullptr);
}
