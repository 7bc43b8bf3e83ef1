// The statements the MySQL/MariaDB catalog runs through Qt's driver: sent
// as text with their values written in as literals, rather than as the
// driver's server-side statements.
#pragma once

#include "engine/Engine.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class TMysqlEngine;

// The driver's result column types (enum_field_types of the client library).
enum TMysqlType {
    mtDecimal = 0, mtTiny = 1, mtShort = 2, mtLong = 3, mtFloat = 4, mtDouble = 5, mtTimestamp = 7,
    mtLongLong = 8, mtInt24 = 9, mtDate = 10, mtTime = 11, mtDateTime = 12, mtNewDate = 14, mtVarchar = 15,
    mtTimestamp2 = 17, mtDateTime2 = 18, mtTime2 = 19, mtJson = 245, mtNewDecimal = 246, mtEnum = 247,
    mtSet = 248, mtTinyBlob = 249, mtMediumBlob = 250, mtLongBlob = 251, mtBlob = 252, mtVarString = 253,
    mtString = 254
};

// A statement of the layer's text with its "?" marks; shape: a select whose
// fields the statement's rows have, where its own result would not tell
// them (a block of lookups), else empty.
std::unique_ptr<TDriverStatement> MakeMysqlStatement(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db,
                                                     const QString& text, const TMysqlEngine& catalog,
                                                     const QString& shape);
