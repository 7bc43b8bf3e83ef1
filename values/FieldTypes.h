// The field types of the data-access layer and the definition of one field.
#pragma once

#include <QString>
#include <QtGlobal>

// The numbering is part of the program's output (the field comparison prints
// names by number), so the order must never change.
enum TFieldType : int {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
    ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes,
    ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
    ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
    ftArray, ftReference, ftDataSet
};

constexpr int FieldTypeCount = ftDataSet + 1;

// The identifier of a type as a programmer writes it ("ftString"); used in
// the layer's own error messages.
QString FieldTypeIdentifier(TFieldType type);

struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    quint16 Size = 0;
    // A float column that keeps single precision (PostgreSQL real, MariaDB
    // FLOAT): its values compare with a double's rounded to a single.
    bool Single = false;
    // The digits of a second's fraction a date or time column keeps, and
    // whether a value with more is rounded to them (PostgreSQL) or cut
    // (MariaDB); -1 where the column keeps what it is given (SQLite text)
    // or its engine does not tell.
    qint8 Fraction = -1;
    bool RoundsFraction = false;
};
