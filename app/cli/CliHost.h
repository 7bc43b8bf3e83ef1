// The comparisons' host under quorvane-cli: it keeps the lines a comparison
// shows, answers the key pairing with the pairs of the command line, and
// draws the progress calls as one line on a terminal.
#pragma once

#include "compare/ComparisonHost.h"
#include "compare/ResultRecord.h"

#include <optional>

class TCliHost : public TComparisonHost
{
public:
    // keyPairs: "NAME1<->NAME2" lines; showProgress: draw the progress line
    // on standard error; keepRecords: take the comparisons' records (for
    // --format json).
    TCliHost(const QStringList& keyPairs, bool showProgress, bool keepRecords = false);

    void ShowResults(const QStringList& lines) override;
    std::unique_ptr<TProgress> CreateProgress() override;
    // Answers with the command line's pairs, each name spelled as the table
    // gives it; a name the table lacks raises an error.
    bool ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs) override;
    void KeepSyncScript(const QStringList& script) override { FScript = script; }
    // On standard error, once per text.
    void Notice(const QString& text) override;
    void KeepRecords(const QList<TResultRecord>& records) override { FRecords = records; }
    bool WantsRecords() const override { return FKeepRecords; }
    void KeepChecksumFigures(const TChecksumFigures& figures) override { FChecksum = figures; }
    void KeepBytesReceived(std::optional<qint64> bytes) override
    {
        FBytesTold = true;
        FBytesReceived = bytes;
    }
    // The pairs to answer with from now on.
    void SetKeyPairs(const QStringList& keyPairs) { FKeyPairs = keyPairs; }

    // The result list of the last comparison; none before one has shown it.
    const std::optional<QStringList>& Results() const { return FResults; }
    // The "Generate SQL" scripts the last comparison's lines end with.
    const QStringList& Script() const { return FScript; }
    // The records of the last comparison's lines, where the host takes them.
    const QList<TResultRecord>& Records() const { return FRecords; }
    // What the run told on standard error besides its results, each once.
    const QStringList& Notices() const { return FNotices; }
    // The checksum walk's last figures, where it ran.
    const std::optional<TChecksumFigures>& Checksum() const { return FChecksum; }
    // Whether a row comparison told the bytes it received, and how many
    // (none where its connections keep no count).
    bool BytesTold() const { return FBytesTold; }
    const std::optional<qint64>& BytesReceived() const { return FBytesReceived; }

private:
    QStringList FKeyPairs;
    bool FShowProgress;
    bool FKeepRecords;
    std::optional<QStringList> FResults;
    QStringList FScript;
    QStringList FNotices;
    QList<TResultRecord> FRecords;
    std::optional<TChecksumFigures> FChecksum;
    bool FBytesTold = false;
    std::optional<qint64> FBytesReceived;
};
