// The checksum walk: each database counts and hashes the rows of key
// ranges itself, so that only the ranges whose counts or hash sums differ
// travel. The ranges' bounds are keys of one side read by its server at a
// stride; a range that differs is split again the same way until it holds
// a few rows, and those rows alone are read from both sides and compared
// by the merge, which gives them the very lines of a merge over the whole
// tables. Rows with a NULL in a key field are in no range: they are read
// directly, where their database sorts them. Only SELECTs run, inside the
// run's read transactions.
//
// A range's hash is the sum modulo 2^64 of each row's hash over the text
// the dialect writes for each compared field (TDialect::CanonicalText),
// which only the same value gives: equal sums say the rows are the same
// under the value rules, while rows the rules call the same but written
// otherwise merely make their range be read.
#include "compare/rows/RowWalk.h"

#include "compare/rows/ChecksumFields.h"
#include "compare/rows/ChecksumProgress.h"

#include "access/OpenDatabase.h"
#include "base/Exception.h"
#include "compare/ComparisonHost.h"
#include "engine/Dialect.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

int LeafRows = 64;
int Fanout = 16;
// The ranges a table is cut into first.
int FirstRanges = 16384;
// Ranges checksummed by one statement.
constexpr int ArmsPerStatement = 200;
// Ranges of differing rows read by one statement.
constexpr int RangesPerRead = 200;

// A sum as a database writes it (a decimal of any size, maybe negative, or
// NULL for no row) modulo 2^64.
quint64 SumModulo(const QString& text)
{
    quint64 sum = 0;
    bool negative = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('-'))
            negative = true;
        else if (c.isDigit())
            sum = sum * 10 + quint64(c.digitValue());
        else if (c == QLatin1Char('.') || c == QLatin1Char('e') || c == QLatin1Char('E'))
            break;
    }
    return negative ? quint64(0) - sum : sum;
}

// A count as a database gives it, of whatever type it reads as; NULL is 0.
qint64 Number(const TField& field)
{
    return field.IsNull() ? 0 : field.AsString().toLongLong();
}

// A bound between two ranges: a key of one side, as each side's literals.
struct TBound
{
    QStringList Literals[2];
};

// A range of keys from one bound (included) to the next (excluded); -1
// stands for no bound at that end.
struct TSegment
{
    int Low = -1;
    int High = -1;
    qint64 Count[2] = {0, 0};
    quint64 Sum[2] = {0, 0};
    bool Checked = false;
    // The rows of one key, which no bound splits.
    bool Whole = false;
    // The counts of the range it was cut from, if it was.
    qint64 Parent[2] = {-1, -1};
    bool Differs() const { return Count[0] != Count[1] || Sum[0] != Sum[1]; }
    qint64 Rows() const { return qMax(Count[0], Count[1]); }
};

// What one side reads by.
struct TChecksumSide
{
    QString Database;
    QString TableSQL;
    const TDialect* Dialect = nullptr;
    // The key fields as the merge orders them, their names, their types.
    QStringList KeyTerms;
    QStringList KeyNames;
    std::vector<TFieldType> KeyTypes;
    QString HashSum;
    QString ReadOrder;
    bool NullsLast = false;
};

class TChecksum
{
public:
    TChecksum(TRowWalk& walk) : FWalk(walk), FContext(walk.Context) {}
    void Run();

private:
    TChecksumSide& Side(int s) { return FSides[s]; }
    // "k IS NULL OR ...", and its negation.
    QString AnyNull(int s) const;
    QString Compare(int s, int bound, const char* op) const;
    QString Condition(int s, const TSegment& segment) const;
    // Keys of side s in the segment at a stride, as bounds.
    std::vector<int> Bounds(int s, const TSegment& segment, qint64 stride);
    // Counts and sums the segments on both sides.
    void Check(std::vector<TSegment*>& segments);
    bool CheckInOnePass(std::vector<TSegment*>& segments);
    void ReadSums(const QString (&statements)[2], std::vector<TSegment*>& segments);
    // Takes the segments' counts and sums as checked.
    void Checked(std::vector<TSegment*>& segments);
    void ReadPiece(const QString& condition1, const QString& condition2);
    void Status();

    TRowWalk& FWalk;
    TRowCompareContext& FContext;
    TChecksumSide FSides[2];
    // Both tables on one connection, which runs one statement at a time.
    bool FOneConnection = false;
    std::vector<TBound> FBounds;
    std::vector<TSegment> FSegments;
    qint64 FChecked = 0;
    qint64 FRowsCovered = 0;
    qint64 FRowsRead = 0;
    // Where each side's rows read by the merge stand among all its rows:
    // the start of each piece read and its position in the whole walk.
    std::vector<std::pair<qint64, qint64>> FPieces[2];
    qint64 FAt[2] = {-1, -1};
};

QString TChecksum::AnyNull(int s) const
{
    QStringList terms;
    for (const QString& name : FSides[s].KeyNames)
        terms << name + QStringLiteral(" IS NULL");
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')') + AndRowCondition(FContext.FFilters.Where);
}

// The key against a bound, as a row value where the key has several fields.
QString TChecksum::Compare(int s, int bound, const char* op) const
{
    const TChecksumSide& side = FSides[s];
    const QStringList& literals = FBounds[size_t(bound)].Literals[s];
    if (side.KeyTerms.size() == 1)
        return side.KeyTerms[0] + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + literals[0];
    return QStringLiteral("(%1) %2 (%3)")
        .arg(side.KeyTerms.join(QStringLiteral(", ")), QLatin1String(op), literals.join(QStringLiteral(", ")));
}

QString TChecksum::Condition(int s, const TSegment& segment) const
{
    QStringList terms;
    for (const QString& name : FSides[s].KeyNames)
        terms << name + QStringLiteral(" IS NOT NULL");
    if (segment.Low >= 0)
        terms << Compare(s, segment.Low, ">=");
    if (segment.High >= 0)
        terms << Compare(s, segment.High, "<");
    return terms.join(QStringLiteral(" AND ")) + AndRowCondition(FContext.FFilters.Where);
}

std::vector<int> TChecksum::Bounds(int s, const TSegment& segment, qint64 stride)
{
    const TChecksumSide& side = FSides[s];
    const QString keys = side.KeyNames.join(QStringLiteral(", "));
    TQuery query;
    query.SetDatabaseName(side.Database);
    // One arg() call: the condition holds key values from the data, which a
    // second pass of arg() or a replace() would read as markers.
    query.SetSQLText(QStringLiteral("Select %1 from (Select %1, row_number() over (order by %2) as quorvane_n from %3 "
                                    "where %4) quorvane_s where quorvane_n % %5 = 0 order by quorvane_n")
                         .arg(keys, side.KeyTerms.join(QStringLiteral(", ")), side.TableSQL, Condition(s, segment),
                              QString::number(stride)));
    query.Open();
    std::vector<int> bounds;
    QStringList last;
    for (; !query.Eof(); query.Next()) {
        TBound bound;
        for (int side2 = 0; side2 < 2; ++side2)
            for (int i = 0; i < side.KeyNames.size(); ++i)
                bound.Literals[side2] << FSides[side2].Dialect->Literal(query.Fields(i)->AsVariant(),
                                                                        FSides[side2].KeyTypes[size_t(i)]);
        // A key several rows share is one bound.
        if (bound.Literals[0] == last)
            continue;
        last = bound.Literals[0];
        FBounds.push_back(bound);
        bounds.push_back(int(FBounds.size() - 1));
    }
    query.Close();
    return bounds;
}

// Runs each side's statement, both servers hashing at once where the two
// tables are on two connections, and takes the counts and sums of the
// segments they number.
void TChecksum::ReadSums(const QString (&statements)[2], std::vector<TSegment*>& segments)
{
    TQuery queries[2];
    for (int s = 0; s < 2; ++s) {
        queries[s].SetDatabaseName(FSides[s].Database);
        queries[s].SetSQLText(statements[s]);
        if (!FOneConnection)
            queries[s].Send();
    }
    for (int s = 0; s < 2; ++s) {
        TQuery& query = queries[s];
        query.Open();
        for (; !query.Eof(); query.Next()) {
            const qint64 j = Number(*query.Fields(0));
            if (j < 0 || j >= qint64(segments.size()))
                continue;
            segments[size_t(j)]->Count[s] = Number(*query.Fields(1));
            segments[size_t(j)]->Sum[s] = query.Fields(2)->IsNull() ? 0 : SumModulo(query.Fields(2)->AsString());
        }
        query.Close();
    }
}

// The first ranges of an integer key, each side's counted and hashed by
// its server in one pass over its table, where both engines can tell a
// key's range themselves.
bool TChecksum::CheckInOnePass(std::vector<TSegment*>& segments)
{
    if (FSides[0].KeyNames.size() != 1 || FContext.FKeyCompares.size() != 1
        || FContext.FKeyCompares[0] != TKeyCompare::Integer || segments.size() < 2)
        return false;
    QString ranges[2];
    for (int s = 0; s < 2; ++s) {
        QStringList bounds;
        for (size_t j = 1; j < segments.size(); ++j)
            bounds << FBounds[size_t(segments[j]->Low)].Literals[s][0];
        ranges[s] = FSides[s].Dialect->IntegerRange(FSides[s].KeyNames[0], bounds);
        if (ranges[s].isEmpty())
            return false;
    }
    QString statements[2];
    for (int s = 0; s < 2; ++s)
        statements[s] = QStringLiteral("Select %1, count(*), %2 from %3 where %4 IS NOT NULL%5 group by 1")
                            .arg(ranges[s], FSides[s].HashSum, FSides[s].TableSQL, FSides[s].KeyNames[0],
                                 AndRowCondition(FContext.FFilters.Where));
    ReadSums(statements, segments);
    Checked(segments);
    return true;
}

void TChecksum::Check(std::vector<TSegment*>& segments)
{
    if (segments.empty())
        return;
    for (size_t first = 0; first < segments.size(); first += ArmsPerStatement) {
        const size_t end = qMin(segments.size(), first + ArmsPerStatement);
        QString statements[2];
        for (int s = 0; s < 2; ++s) {
            QStringList arms;
            for (size_t j = first; j < end; ++j)
                arms << QStringLiteral("Select %1, count(*), %2 from %3 where %4")
                            .arg(qint64(j))
                            .arg(FSides[s].HashSum, FSides[s].TableSQL, Condition(s, *segments[j]));
            statements[s] = arms.join(QStringLiteral(" union all "));
        }
        ReadSums(statements, segments);
    }
    Checked(segments);
}

void TChecksum::Checked(std::vector<TSegment*>& segments)
{
    size_t differing = 0;
    for (TSegment* segment : segments) {
        segment->Checked = true;
        ++FChecked;
        if (!segment->Differs())
            FRowsCovered += segment->Count[0];
        else
            ++differing;
    }
    // Where most ranges differ, their parts would differ too: cutting them
    // again would scan them again for little, so they are read as they are.
    if (differing * 2 > segments.size())
        for (TSegment* segment : segments)
            segment->Whole = true;
    Status();
}

void TChecksum::Status()
{
    ComparisonHost().KeepChecksumFigures({qint64(FSegments.size()), FChecked, FRowsCovered, FRowsRead});
    QString status = QStringLiteral("segments %1 of %2 checked, %3 rows covered, %4 rows read")
                         .arg(FChecked)
                         .arg(qint64(FSegments.size()))
                         .arg(FRowsCovered)
                         .arg(FRowsRead);
    // Left out where a connection keeps no count, rather than a wrong one.
    if (const std::optional<qint64> received = FContext.FReceived ? FContext.FReceived->SoFar() : std::nullopt)
        status += QStringLiteral(", %1 received").arg(DataAmountText(*received));
    FWalk.Progress.SetStatus(status);
}

// The merge over the rows of both sides that meet the conditions, its
// lines added to the walk's, its bars placed among all rows.
void TChecksum::ReadPiece(const QString& condition1, const QString& condition2)
{
    TQuery* queries[2] = {FContext.FKeyQuery1.get(), FContext.FKeyQuery2.get()};
    const QString conditions[2] = {condition1, condition2};
    // The sort keys ahead of the row, where the merge compares keys by
    // them, as the key queries were opened to tell their fields.
    const QStringList* sortKeys[2] = {&FContext.FSortKeys1, &FContext.FSortKeys2};
    for (int s = 0; s < 2; ++s) {
        queries[s]->Close();
        queries[s]->SetSQLText(QStringLiteral("Select %1q.* from %2 q where %3 order by %4")
                                   .arg(SortKeyColumns(*sortKeys[s]), FSides[s].TableSQL, conditions[s],
                                        FSides[s].ReadOrder));
        queries[s]->Open();
        queries[s]->First();
    }
    TPlacedProgress placed(FWalk.Progress, FPieces, FAt);
    TRowWalk piece{FContext, placed, FWalk.Names1, FWalk.Names2, {}, {}, FWalk.KeepRecords, {}, {}};
    MergeRows(piece);
    FWalk.Lines1 += piece.Lines1;
    FWalk.Lines2 += piece.Lines2;
    FWalk.Records1 += piece.Records1;
    FWalk.Records2 += piece.Records2;
    for (int s = 0; s < 2; ++s) {
        queries[s]->Close();
        FPieces[s].clear();
    }
}

void TChecksum::Run()
{
    const TTable* tables[2] = {FContext.FTable1.get(), FContext.FTable2.get()};
    const QString databases[2] = {FContext.FDatabase1, FContext.FDatabase2};
    const QString tableSQL[2] = {FContext.FTableSQL1, FContext.FTableSQL2};
    const QStringList* names[2] = {&FWalk.Names1, &FWalk.Names2};
    const QStringList* orders[2] = {&FContext.FReadOrder1, &FContext.FReadOrder2};
    std::vector<TFieldPair> pairs;
    PairedFields(*tables[0], *tables[1], pairs);
    for (int s = 0; s < 2; ++s) {
        TChecksumSide& side = FSides[s];
        side.Database = databases[s];
        side.TableSQL = tableSQL[s];
        const TOpenDatabase database = Session.Open(databases[s]);
        side.Dialect = &database.Dialect();
        side.NullsLast = database.Capabilities().NullsSortLast;
        side.KeyNames = QuotedNames(databases[s], *names[s]);
        side.KeyTerms = orders[s]->mid(0, names[s]->size());
        for (const QString& name : *names[s]) {
            const TFieldDef* def = FieldDefOf(*tables[s], name);
            side.KeyTypes.push_back(def ? def->DataType : ftUnknown);
        }
        // The key fields first, paired as the keys are, whatever their names.
        QStringList texts;
        for (int i = 0; i < names[s]->size(); ++i)
            texts << side.Dialect->CanonicalText(side.KeyNames[i], side.KeyTypes[size_t(i)]);
        for (const TFieldPair& pair : pairs) {
            const TFieldDef& def = s == 0 ? *pair.Field1 : *pair.Field2;
            texts << side.Dialect->CanonicalText(side.Dialect->Quote(def.Name), def.DataType);
        }
        // Two databases of one engine may use its own faster hash.
        const bool oneEngine = Session.Dialect(databases[0]).Family() == Session.Dialect(databases[1]).Family();
        side.HashSum = oneEngine ? side.Dialect->OwnRowHashSum(texts) : side.Dialect->RowHashSum(texts);
        side.ReadOrder = orders[s]->join(QStringLiteral(", "));
    }
    FOneConnection = Session.Open(databases[0]).SharesConnectionWith(Session.Open(databases[1]));
    // The empty key queries held the connections only to tell their fields.
    FContext.FKeyQuery1->Close();
    FContext.FKeyQuery2->Close();

    // A row whose key holds a NULL after a value sorts among the rows of
    // that value, in no range: such tables are merged whole.
    qint64 nulls[2] = {0, 0};
    bool nullsInside = false;
    for (int s = 0; s < 2; ++s) {
        TQuery count;
        count.SetDatabaseName(FSides[s].Database);
        QString inside = QStringLiteral("0");
        if (FSides[s].KeyNames.size() > 1)
            inside = QStringLiteral("sum(case when %1 IS NOT NULL then 1 else 0 end)").arg(FSides[s].KeyNames[0]);
        count.SetSQLText(QStringLiteral("Select count(*), %1 from %2 where %3")
                             .arg(inside, FSides[s].TableSQL, AnyNull(s)));
        count.Open();
        nulls[s] = Number(*count.Fields(0));
        nullsInside = nullsInside || Number(*count.Fields(1)) > 0;
        count.Close();
    }
    if (nullsInside) {
        ComparisonHost().Notice(QStringLiteral("Table '%1': no checksums, a key holds a NULL after a value; rows "
                                               "compared by the merge").arg(FContext.FTableName1));
        const QString all = QStringLiteral("1 = 1") + AndRowCondition(FContext.FFilters.Where);
        ReadPiece(all, all);
        return;
    }

    // The first ranges, from System 1's keys; then each range that differs
    // split by the keys of the side that holds more of its rows.
    const qint64 rows1 = qMax<qint64>(FContext.FRowCount1 - nulls[0], 0);
    const qint64 stride = qMax<qint64>(LeafRows, (rows1 + FirstRanges - 1) / FirstRanges);
    FSegments.push_back(TSegment{});
    std::vector<int> first = Bounds(0, FSegments[0], stride);
    if (!first.empty()) {
        FSegments.clear();
        int low = -1;
        for (const int bound : first) {
            FSegments.push_back(TSegment{low, bound});
            low = bound;
        }
        FSegments.push_back(TSegment{low, -1});
    }
    std::vector<TSegment*> unchecked;
    for (TSegment& segment : FSegments)
        unchecked.push_back(&segment);
    if (!CheckInOnePass(unchecked))
        Check(unchecked);
    for (bool split = true; split;) {
        split = false;
        std::vector<TSegment> next;
        for (const TSegment& segment : FSegments) {
            if (!segment.Differs() || segment.Rows() <= LeafRows || segment.Whole) {
                next.push_back(segment);
                continue;
            }
            const int s = segment.Count[0] >= segment.Count[1] ? 0 : 1;
            const std::vector<int> inner = Bounds(s, segment, qMax<qint64>(1, (segment.Count[s] + Fanout - 1) / Fanout));
            std::vector<int> cuts;
            for (const int bound : inner)
                if (segment.Low < 0 || FBounds[size_t(bound)].Literals[0] != FBounds[size_t(segment.Low)].Literals[0])
                    cuts.push_back(bound);
            if (cuts.empty()) {
                // The rows of one key: read as they are.
                next.push_back(segment);
                next.back().Whole = true;
                continue;
            }
            split = true;
            --FChecked;
            int low = segment.Low;
            for (const int bound : cuts) {
                next.push_back(TSegment{low, bound});
                low = bound;
            }
            next.push_back(TSegment{low, segment.High});
            for (auto part = next.end() - qsizetype(cuts.size()) - 1; part != next.end(); ++part)
                std::copy(std::begin(segment.Count), std::end(segment.Count), std::begin(part->Parent));
        }
        FSegments = std::move(next);
        unchecked.clear();
        for (TSegment& segment : FSegments)
            if (!segment.Checked)
                unchecked.push_back(&segment);
        Check(unchecked);
        // A part that holds all its range's rows, cut at a bound the
        // server holds equal to the range's first (two spellings of one key
        // under a collation blind to letter case), would be cut so for ever:
        // it is read as it is.
        for (TSegment* segment : unchecked)
            if (segment->Count[0] == segment->Parent[0] && segment->Count[1] == segment->Parent[1])
                segment->Whole = true;
    }

    // The rows read: NULL keys where each side sorts them, the ranges that
    // differ in key order, adjacent ones read as one.
    const qint64 total[2] = {FContext.FRowCount1, FContext.FRowCount2};
    const auto nullPiece = [&](bool last) {
        QString conditions[2];
        bool any = false;
        for (int s = 0; s < 2; ++s) {
            conditions[s] = QStringLiteral("1 = 0");
            if (nulls[s] > 0 && FSides[s].NullsLast == last) {
                conditions[s] = AnyNull(s);
                FPieces[s].push_back({0, last ? total[s] - nulls[s] : 0});
                FRowsRead += nulls[s];
                any = true;
            }
        }
        if (any)
            ReadPiece(conditions[0], conditions[1]);
    };
    nullPiece(false);
    qint64 position[2] = {FSides[0].NullsLast ? 0 : nulls[0], FSides[1].NullsLast ? 0 : nulls[1]};
    qint64 readSoFar[2] = {0, 0};
    QStringList conditions[2];
    std::optional<TSegment> run;
    const auto endRun = [&] {
        if (!run)
            return;
        for (int s = 0; s < 2; ++s)
            conditions[s] << QLatin1Char('(') + Condition(s, *run) + QLatin1Char(')');
        run.reset();
    };
    const auto readRuns = [&] {
        endRun();
        if (conditions[0].isEmpty())
            return;
        ReadPiece(conditions[0].join(QStringLiteral(" OR ")), conditions[1].join(QStringLiteral(" OR ")));
        conditions[0].clear();
        conditions[1].clear();
        readSoFar[0] = readSoFar[1] = 0;
        Status();
    };
    for (const TSegment& segment : FSegments) {
        if (segment.Differs()) {
            if (run && run->High == segment.Low) {
                run->High = segment.High;
            } else {
                endRun();
                if (conditions[0].size() >= RangesPerRead)
                    readRuns();
                run = segment;
                for (int s = 0; s < 2; ++s)
                    FPieces[s].push_back({readSoFar[s], position[s]});
            }
            for (int s = 0; s < 2; ++s)
                readSoFar[s] += segment.Count[s];
            FRowsRead += segment.Count[0] + segment.Count[1];
        } else {
            endRun();
        }
        for (int s = 0; s < 2; ++s)
            position[s] += segment.Count[s];
    }
    readRuns();
    nullPiece(true);
    // The bars pass the equal rows after the last rows read.
    TPlacedProgress placed(FWalk.Progress, FPieces, FAt);
    for (int s = 0; s < 2; ++s)
        placed.PassTo(s + 1, total[s] - 1);
    Status();
}

} // namespace

void ChecksumRows(TRowWalk& walk)
{
    TChecksum(walk).Run();
}

void SetChecksumSizesForTesting(int leafRows, int fanout)
{
    LeafRows = leafRows > 0 ? leafRows : 64;
    Fanout = fanout > 1 ? fanout : 16;
    FirstRanges = fanout > 1 ? fanout : 16384;
}
