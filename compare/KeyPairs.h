// Key pairs that come from elsewhere than the key pairing dialog: the two
// tables' primary keys paired in key order, and pairs typed on a command
// line, each name spelt as its table spells it.
#pragma once

#include <QString>
#include <QStringList>

// The primary key fields of the two tables, paired in key order, or the
// reason they cannot be: a table without a primary key, or keys of
// different lengths. keyOption is what the reason offers instead
// ("--key NAME1<->NAME2").
struct TPrimaryKeyPairing
{
    QStringList Pairs;
    QString Problem;
};
TPrimaryKeyPairing PairPrimaryKeys(const QString& database1, const QString& table1, const QString& database2,
                                   const QString& table2, const QString& keyOption);

// The pairs ("NAME1<->NAME2") with each name spelt as its table's field
// list gives it: the same name, else the first that differs in letter case
// only. A name the table lacks raises an error naming the pair and the
// table's fields.
QStringList MatchKeyPairs(const QStringList& fields1, const QStringList& fields2, const QStringList& keyPairs);
