// Parameters and SQL text: the ":name" marks of a query's text, found and
// replaced by the placeholder the driver takes.
#pragma once

#include <QString>
#include <QStringList>

// Replaces each ":name" outside quotes with "?" and returns the names in
// order. "::" (a cast) is no parameter.
QString PositionalText(const QString& text, QStringList& names);
