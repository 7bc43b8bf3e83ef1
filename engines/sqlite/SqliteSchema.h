// A SQLite database's schema as the schema comparison reads it: columns,
// keys, unique, foreign key and check constraints, indexes and triggers
// from the pragmas and the stored SQL, and the views. SQLite names its
// constraints' indexes itself and keeps no name of an unnamed constraint,
// so those are marked as named by the engine and matched by what they
// define.
#pragma once

#include "engine/SchemaObjects.h"

#include <QSqlDatabase>
#include <QStringList>

// The tables given (a view among them is passed over) and with
// wholeDatabase the views; raises when a name is neither.
TSchemaReading ReadSqliteSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                                const QString& databaseName);
