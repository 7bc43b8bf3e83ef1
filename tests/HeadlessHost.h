// The host without windows: it keeps the lines shown, answers the key
// pairing with pairs given beforehand and keeps the progress calls.
#pragma once

#include "compare/ComparisonHost.h"

#include <functional>
#include <optional>

class THeadlessHost : public TComparisonHost
{
public:
    void ShowResults(const QStringList& lines) override;
    std::unique_ptr<TProgress> CreateProgress() override;
    bool ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs) override;

    // The lines of every ShowResults call, in order, as the viewer would show
    // them ("No Differences Found" for an empty list).
    QList<QStringList> Shown;
    // The key pairs to answer with; no value means the user did not choose OK.
    std::optional<QStringList> KeyPairs;
    // The field lists the last key pairing offered.
    QStringList OfferedFields1, OfferedFields2;
    // Receives every progress call as text ("caption 1 ...", "range 1 0 9 0",
    // "position 1 3", "show", "status ...", "free"); may be empty.
    std::function<void(const QString&)> ProgressLog;
    // Every notice, in order.
    QStringList Notices;
    void Notice(const QString& text) override { Notices << text; }
    // Progress windows not yet freed.
    int OpenProgressWindows = 0;
};
