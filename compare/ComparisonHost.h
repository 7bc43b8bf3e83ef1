// The seam between the comparisons and the windows. A comparison asks its
// host to show its result lines, to make a progress window and to let the
// user pair key fields; under the program these are the real windows, in
// tests, benchmarks and the command-line front end a headless host answers.
#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

struct TResultRecord;

// What a comparison asks of a progress window; tag 1 is System 1's label
// and bar, tag 2 System 2's.
class TProgress
{
public:
    virtual ~TProgress() = default;
    virtual void SetLabelCaption(int tag, const QString& caption) = 0;
    virtual void SetBarRange(int tag, int min, int max, int position) = 0;
    virtual void SetBarPosition(int tag, int position) = 0;
    // Shows the window without waiting.
    virtual void Show() = 0;
    // A line on how far a walk has come beyond the bars (the checksum
    // walk's segments, rows and data read); shown where the host has room.
    virtual void SetStatus(const QString& /*text*/) {}
};

// How far the checksum walk came: its key ranges, those checked on both
// servers, the rows the equal ones covered, and the rows read from both.
struct TChecksumFigures
{
    qint64 Segments = 0;
    qint64 SegmentsChecked = 0;
    qint64 RowsCovered = 0;
    qint64 RowsRead = 0;
};

class TComparisonHost
{
public:
    virtual ~TComparisonHost() = default;
    // Shows the lines (or "No Differences Found") and returns when the user
    // has closed them.
    virtual void ShowResults(const QStringList& lines) = 0;
    virtual std::unique_ptr<TProgress> CreateProgress() = 0;
    // Lets the user pair System 1's fields with System 2's; true with the
    // pairs ("NAME1<->NAME2") when the user chose OK.
    virtual bool ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs) = 0;
    // The "Generate SQL" scripts of a row comparison, told just before its
    // lines are shown, which end with them; a host that keeps them apart
    // (the command line's --sql) takes them from here.
    virtual void KeepSyncScript(const QStringList& /*script*/) {}
    // The result lines as data, one record a difference or note line (not
    // the scripts', nor "No Differences Found"), in the lines' order, told
    // just before the lines are shown; a host that writes them for another
    // program (the command line's --format json) takes them from here.
    virtual void KeepRecords(const QList<TResultRecord>& /*records*/) {}
    // A word about how the comparison ran that is no result (a way of
    // walking asked for that the tables do not allow); the command line
    // writes it to standard error.
    virtual void Notice(const QString& /*text*/) {}
    // The checksum walk's figures as they stand, told as they change; the
    // command line's JSON summary ends with the last.
    virtual void KeepChecksumFigures(const TChecksumFigures& /*figures*/) {}
    // The bytes a row comparison received from its two databases, told once
    // just before its lines are shown; none where a connection keeps no
    // count of them (a unix-domain socket, ODBC).
    virtual void KeepBytesReceived(std::optional<qint64> /*bytes*/) {}
    // Whether the host takes records at all: a comparison builds them only
    // when it does, so the windows and the benchmarks, which show lines
    // alone, pay nothing for them on a table with many differences.
    virtual bool WantsRecords() const { return false; }
};

// The host the comparisons use; the headless one until the program installs
// its windows. The host is not owned.
TComparisonHost& ComparisonHost();
void SetComparisonHost(TComparisonHost* host);

// Installs a host for this thread while it lives, the one before it again
// afterwards.
class TComparisonHostScope
{
public:
    explicit TComparisonHostScope(TComparisonHost& host);
    ~TComparisonHostScope();
    TComparisonHostScope(const TComparisonHostScope&) = delete;
    TComparisonHostScope& operator=(const TComparisonHostScope&) = delete;

private:
    TComparisonHost* FOuter;
};

// The comparisons' way to their host.
void ShowResults(const QStringList& lines);
// Whether the installed host takes records (TComparisonHost::WantsRecords).
bool WantRecords();
// The records first, then the lines, as a comparison that keeps records
// tells them.
void ShowResults(const QStringList& lines, const QList<TResultRecord>& records);

// Checks a progress window makes of its arguments, shared by every host so
// a comparison fails the same way with or without windows.
void CheckLabelCaption(int tag, const QString& caption);
void CheckBarTag(int tag);
