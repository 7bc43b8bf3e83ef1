// Sort keys of an ICU collation made on the client. A key text under a
// collation that holds texts of other bytes equal (a PostgreSQL ICU
// collation that is not deterministic) cannot be paired by its bytes; its
// ICU sort keys pair it exactly as the server's comparison does, equal
// when the collation holds the texts equal and in its order, provided the
// client runs the very collator version the server runs.
#pragma once

#include "values/KeyOrder.h"

#include <QByteArray>
#include <QString>

struct UCollator;

class TCollationKeys : public TClientSortKeys
{
public:
    // The collator of an ICU locale ("und-u-ks-level2"); not Valid where
    // ICU cannot open it.
    explicit TCollationKeys(const QString& locale);
    ~TCollationKeys() override;
    TCollationKeys(const TCollationKeys&) = delete;
    TCollationKeys& operator=(const TCollationKeys&) = delete;

    bool Valid() const { return FCollator != nullptr; }
    // The collator's version as ICU writes it ("153.120"), as PostgreSQL's
    // pg_collation_actual_version shows it.
    QString Version() const;
    // Replaces a UTF-8 text by its sort key.
    void MakeSortKey(QByteArray& text) const override;

private:
    UCollator* FCollator = nullptr;
};
