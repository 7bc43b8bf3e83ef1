// How a comparison's figures of its own running read in a JSON summary:
// the checksum walk's segments and rows, and the data received. Shared by
// the summaries of the single comparisons and of the database comparison.
#pragma once

#include "compare/ComparisonHost.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

// {"segments":..,"segments_checked":..,"rows_covered":..,"rows_read":..}
QJsonObject ChecksumFiguresJson(const TChecksumFigures& figures);

// The bytes as a number, null where they were not counted.
QJsonValue BytesReceivedJson(const std::optional<qint64>& bytes);
