/*
 * Compares the schema objects of one pair of tables, or of two whole databases, and shows the
 * differences as sorted lines, with records and a script where asked for. CompareSchema drives it
 * in a fixed order: both sides are read into a context, the objects are paired into matches, and
 * each check then turns the matches into lines. The matches hold pointers into the two readings,
 * so the readings must stay unchanged for as long as matches are used. Whether both databases are
 * of one family is settled at the reading and decides later how strictly objects are paired and
 * compared.
 */
#include "compare/schema/SchemaDif.h"

#include "access/DataAccess.h"
#include "base/Exception.h"
#include "compare/ComparisonHost.h"
#include "compare/NamePairs.h"
#include "compare/schema/SchemaScript.h"

#include <QHash>
#include <QMap>
#include <algorithm>

namespace {

// The kinds looked up in each reading's list of what it could not tell. A kind left out here would
// not be marked unknown, and its objects would be compared even where one side could not read
// them.
const TSchemaKind AllKinds[] = {TSchemaKind::Column, TSchemaKind::PrimaryKey, TSchemaKind::Unique,
                                TSchemaKind::ForeignKey, TSchemaKind::Check, TSchemaKind::Index,
                                TSchemaKind::Trigger, TSchemaKind::View, TSchemaKind::Sequence};

bool Compared(const TSchemaCompareContext& context, TAttributeRole role)
{
    // Across families an attribute of role SameEngine is not compared; MatchGroup mentions it in a
    // note instead.
    return context.SameFamily || role != TAttributeRole::SameEngine;
}

// What an object without a name of its own is matched by: its Identity
// attributes, or where it has none (an unnamed check) everything compared.
QString MatchKey(const TSchemaCompareContext& context, const TSchemaObject& object)
{
    // The parts follow the order of the object's attributes, so two objects get equal keys only
    // where both list their attributes in the same order. An attribute without a value reads the
    // same as an empty one.
    QStringList parts;
    for (const TSchemaAttribute& attribute : object.Attributes)
        if (attribute.Role == TAttributeRole::Identity)
            parts << attribute.Label + QLatin1Char('=') + attribute.Value.value_or(QString());
    // Across families the key stays empty here, so two unnamed objects without Identity attributes
    // have equal keys and pair in the order they were read.
    if (parts.isEmpty() && context.SameFamily)
        for (const TSchemaAttribute& attribute : object.Attributes)
            parts << attribute.Label + QLatin1Char('=') + attribute.Value.value_or(QString());
    return parts.join(QLatin1Char('\n'));
}

// Whether an index is no more than a unique constraint: unique, over every
// row, on whole columns in ascending order, of the plain method. MariaDB
// and ODBC's catalog read such an index as the constraint, so across
// engines it is compared as one; within one engine that keeps them apart,
// they stay apart.
bool ActsAsUnique(const TSchemaObject& object)
{
    if (object.Kind != TSchemaKind::Index || object.Value(SchemaLabel::IsUnique) != QLatin1String("unique"))
        return false;
    // An attribute other than the fields, the uniqueness and the method rules the index out as
    // soon as it has a value, so one newly added to indexes does so without a change here.
    for (const TSchemaAttribute& attribute : object.Attributes) {
        const QString value = attribute.Value.value_or(QString());
        if (attribute.Label == QLatin1String(SchemaLabel::Fields) || attribute.Label == QLatin1String(SchemaLabel::IsUnique))
            continue;
        if (attribute.Label == QLatin1String(SchemaLabel::Method)) {
            // A method that is absent or empty counts as the plain one, and btree does in any
            // letter case.
            if (!value.isEmpty() && value.compare(QLatin1String("btree"), Qt::CaseInsensitive) != 0)
                return false;
        } else if (!value.isEmpty()) {
            return false;  // a condition, included columns, operator classes
        }
    }
    // An empty list must be refused separately, since none_of is true for it. A term like lower(b)
    // fails by its closing bracket and "day DESC" by its ending, while plain "day" passes.
    const QStringList terms = TDialect::SplitList(object.Value(SchemaLabel::Fields));
    return !terms.isEmpty() && std::none_of(terms.cbegin(), terms.cend(), [](const QString& term) {
        return term.startsWith(QLatin1Char('(')) || term.endsWith(QLatin1Char(')')) || term.endsWith(QLatin1String(" DESC"))
               || term.contains(QLatin1String(" NULLS ")) || term.contains(QLatin1String(" COLLATE "));
    });
}

// The kind an object is compared as.
TSchemaKind ComparedKind(const TSchemaCompareContext& context, const TSchemaObject& object)
{
    // Only the group changes: the object keeps its own Kind, so MatchGroup can meet a pair of an
    // index and a unique constraint.
    return !context.SameFamily && ActsAsUnique(object) ? TSchemaKind::Unique : object.Kind;
}

QStringList Names(const QList<const TSchemaObject*>& objects)
{
    // The names keep the order of the objects, so an index that PairNames returns is also a
    // position in the list passed in.
    QStringList names;
    for (const TSchemaObject* object : objects)
        names << object->Name;
    return names;
}

// Pairs the objects of one kind on one pair of tables (or the views, or
// the sequences).
void MatchGroup(TSchemaCompareContext& context, TSchemaKind kind, int tablePair,
                const QList<const TSchemaObject*>& objects1, const QList<const TSchemaObject*>& objects2)
{
    // For each object, the index of its partner on the other side, or -1. The two vectors must
    // mirror each other: the second tells which objects of System 2 are taken and which are left
    // over at the end.
    std::vector<int> partners1(objects1.size(), -1), partners2(objects2.size(), -1);
    if (kind == TSchemaKind::PrimaryKey) {
        // A table has one at most, whatever it is called.
        if (!objects1.isEmpty() && !objects2.isEmpty()) {
            partners1[0] = 0;
            partners2[0] = 0;
        }
    } else {
        // By name first, among the objects that carry a name of their own.
        QList<const TSchemaObject*> named1, named2;
        // The positions of the named objects in the full lists. With an engine-named object at 0
        // and ix_a at 1, named1 holds just ix_a and at1 is [1], so partner 0 of the short list
        // leads back to object 1.
        QList<int> at1, at2;
        for (int i = 0; i < objects1.size(); ++i)
            if (!objects1[i]->NamedByEngine) {
                named1 << objects1[i];
                at1 << i;
            }
        for (int j = 0; j < objects2.size(); ++j)
            if (!objects2[j]->NamedByEngine) {
                named2 << objects2[j];
                at2 << j;
            }
        const TNamePairs byName = PairNames(Names(named1), Names(named2), CompareIgnoringCase);
        for (int i = 0; i < named1.size(); ++i)
            if (byName.Partners1[i] >= 0) {
                partners1[at1[i]] = at2[byName.Partners1[i]];
                partners2[at2[byName.Partners1[i]]] = at1[i];
            }
        // Then an object whose name the engine made up, by what it defines;
        // across engines an unnamed object of no Identity pairs in order.
        for (int i = 0; i < objects1.size(); ++i) {
            // A pair made by name stands; only objects still without a partner are tried by
            // content.
            if (partners1[i] >= 0)
                continue;
            const QString key = MatchKey(context, *objects1[i]);
            for (int j = 0; j < objects2.size(); ++j) {
                // Two objects that both carry names of their own are not paired by content, so a
                // renamed index shows as missing on each side rather than as the same one.
                if (partners2[j] >= 0 || !(objects1[i]->NamedByEngine || objects2[j]->NamedByEngine))
                    continue;
                if (MatchKey(context, *objects2[j]) != key)
                    continue;
                // The first free partner is taken and then closed to others, so equal objects pair
                // one to one: of two identical unnamed checks against a single one, the second
                // stays without a partner.
                partners1[i] = j;
                partners2[j] = i;
                break;
            }
        }
    }
    // Every object of System 1 gives one match, with a null Object2 where it has no partner; the
    // objects of System 2 left over follow with a null Object1.
    for (int i = 0; i < objects1.size(); ++i) {
        TSchemaMatch match;
        match.Object1 = objects1[i];
        match.Object2 = partners1[i] >= 0 ? objects2[partners1[i]] : nullptr;
        match.TablePair = tablePair;
        if (match.Object2) {
            // The labels of both sides together, so that an attribute only one of the two objects
            // carries is compared as well.
            QStringList labels;
            for (const TSchemaAttribute& attribute : match.Object1->Attributes)
                labels << attribute.Label;
            for (const TSchemaAttribute& attribute : match.Object2->Attributes)
                if (!labels.contains(attribute.Label))
                    labels << attribute.Label;
            // An index compared as a unique constraint: by what both carry.
            if (match.Object1->Kind != match.Object2->Kind)
                labels.removeIf([&](const QString& label) {
                    return !match.Object1->Attribute(label) || !match.Object2->Attribute(label);
                });
            for (const QString& label : labels) {
                const TSchemaAttribute* a = match.Object1->Attribute(label);
                const TSchemaAttribute* b = match.Object2->Attribute(label);
                // Each label comes from one of the two objects, so where the first lacks it the
                // second has it and b is not null.
                const TAttributeRole role = a ? a->Role : b->Role;
                // An attribute that is absent and one without a value both become nullopt and
                // count as equal, whereas an empty text differs from nullopt.
                const std::optional<QString> value1 = a ? a->Value : std::nullopt;
                const std::optional<QString> value2 = b ? b->Value : std::nullopt;
                if (Compared(context, role)) {
                    if (value1 != value2)
                        match.Differing << label;
                } else if (value1 || value2) {
                    // Noted only where at least one side sets the attribute, and once for each
                    // label and kind however many objects have it.
                    const QString note = QStringLiteral("%1 of %2").arg(label, SchemaKindText(kind).toLower());
                    if (!context.Notes.contains(note))
                        context.Notes << note;
                }
            }
        }
        context.Matches << match;
    }
    for (int j = 0; j < objects2.size(); ++j)
        if (partners2[j] < 0) {
            TSchemaMatch match;
            match.Object2 = objects2[j];
            match.TablePair = tablePair;
            context.Matches << match;
        }
}

// "Price", "ix_orders_day", "v_open_orders"; an object whose name the
// engine made up by what it defines, unless its partner has a name of its
// own.
QString ObjectName(const TSchemaMatch& match, int system)
{
    // The match must have an object on the given system, as it is used without a test.
    // CheckSchemaInSystem keeps to this by naming a missing object as the side that has it does.
    const TSchemaObject* object = system == 1 ? match.Object1 : match.Object2;
    const TSchemaObject* partner = system == 1 ? match.Object2 : match.Object1;
    QString name = object->Name;
    if (object->NamedByEngine) {
        // A partner's own name comes first, then the fields, as in "(a, b)", then the expression.
        // Where there is none of these, the name made up by the engine remains.
        if (partner && !partner->NamedByEngine)
            name = partner->Name;
        else if (!object->Value(SchemaLabel::Fields).isEmpty())
            name = QLatin1Char('(') + object->Value(SchemaLabel::Fields) + QLatin1Char(')');
        else if (!object->Value(SchemaLabel::Expression).isEmpty())
            name = QLatin1Char('(') + object->Value(SchemaLabel::Expression) + QLatin1Char(')');
    }
    return name;
}

// "Price of Products", "ix_orders_day on Orders", "v_open_orders".
QString ObjectText(const TSchemaCompareContext& context, const TSchemaMatch& match, int system)
{
    const TSchemaObject* object = system == 1 ? match.Object1 : match.Object2;
    const QString name = ObjectName(match, system);
    // Views and sequences belong to no table and carry -1, which must not reach the list of pairs
    // as an index.
    if (match.TablePair < 0)
        return name;
    const auto& tables = context.TablePairs[match.TablePair];
    const QString table = system == 1 ? tables.first : tables.second;
    return name + (object->Kind == TSchemaKind::Column ? QStringLiteral(" of ") : QStringLiteral(" on ")) + table;
}

QString ValueText(const TSchemaObject* object, const QString& label)
{
    // An attribute that is missing and one without a value read alike here, just as MatchGroup
    // compares them.
    const TSchemaAttribute* attribute = object->Attribute(label);
    if (attribute && attribute->Value)
        return *attribute->Value;
    // Where having none is a setting of its own, the words SQL gives it.
    if (label == QLatin1String(SchemaLabel::Deferrable))
        return QStringLiteral("NOT DEFERRABLE");
    if (label == QLatin1String(SchemaLabel::Match))
        return QStringLiteral("SIMPLE");
    return QStringLiteral("none");
}

// "ON DELETE CASCADE / NO ACTION, not null / null": System 1's value, then
// System 2's; values that say what they are alone, and bodies too long for
// a line, go without their label or entirely.
QString DifferenceDetail(const TSchemaMatch& match)
{
    static const QStringList bare{QLatin1String(SchemaLabel::Nullable), QLatin1String(SchemaLabel::IsUnique),
                                  QLatin1String(SchemaLabel::Enabled), QLatin1String(SchemaLabel::Cycle),
                                  QLatin1String(SchemaLabel::Deferrable)};
    static const QStringList silent{QLatin1String(SchemaLabel::Definition), QLatin1String(SchemaLabel::Body)};
    QStringList parts;
    for (const QString& label : match.Differing) {
        // Where only such labels differ the detail is empty, and the line ends at "is different"
        // without brackets.
        if (silent.contains(label))
            continue;
        const QString values = ValueText(match.Object1, label) + QStringLiteral(" / ") + ValueText(match.Object2, label);
        parts << (bare.contains(label) ? values : label + QLatin1Char(' ') + values);
    }
    return parts.join(QStringLiteral(", "));
}

// " (ON DELETE CASCADE / NO ACTION, not null / null)", or nothing.
QString DifferenceText(const TSchemaMatch& match)
{
    const QString detail = DifferenceDetail(match);
    return detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')');
}

// The line just added, as a record: about the system the object is
// missing from or differs on, the object named as namedSystem names it.
void KeepRecord(TSchemaCompareContext& context, const TSchemaMatch& match, const TSchemaObject& object,
                int system, const char* kind, int namedSystem)
{
    if (!context.KeepRecords)
        return;
    // Takes its text from the last line of Differences, so it must be called right after that line
    // is added. This also keeps one record to a line in the same order, as the sorting of both
    // together needs.
    TResultRecord record = ResultRecordOf("schema", kind, system, context.Differences.last());
    if (match.TablePair >= 0) {
        record.Table1 = context.TablePairs[match.TablePair].first;
        record.Table2 = context.TablePairs[match.TablePair].second;
    }
    record.ObjectKind = SchemaKindText(object.Kind).toLower();
    record.Object = ObjectName(match, namedSystem);
    record.Detail = record.Kind == QLatin1String("different") ? DifferenceDetail(match) : QString();
    context.Records << record;
}

// The pair of tables each of the side's objects belongs to, by the name
// the side's database spells it.
QHash<QString, int> TableIndex(const TSchemaCompareContext& context, int system)
{
    QHash<QString, int> index;
    for (int i = 0; i < context.TablePairs.size(); ++i) {
        const QString& table = system == 1 ? context.TablePairs[i].first : context.TablePairs[i].second;
        index.insert(table, i);
    }
    // A name the reading spells in other letter case still finds its pair.
    for (int i = 0; i < context.TablePairs.size(); ++i) {
        const QString& table = system == 1 ? context.TablePairs[i].first : context.TablePairs[i].second;
        // An exact spelling wins over a lowered one. With the pairs Orders (0) and orders (1),
        // "orders" already leads to 1 and is not overwritten by the lowered form of Orders.
        if (!index.contains(table.toLower()))
            index.insert(table.toLower(), i);
    }
    return index;
}

} // namespace

// Groups each side's objects by compared kind and pair of tables, then has MatchGroup pair each
// group, so an object finds its partner only within the same kind and the same pair. Needs the
// readings, the table pairs and SameFamily that ReadSchemaPairs sets.
void MatchSchemaObjects(TSchemaCompareContext& context)
{
    using TGroups = QMap<QPair<int, int>, QList<const TSchemaObject*>>;
    TGroups groups[2];
    // With a single pair, an object that has a table goes to pair 0 however the reading spells
    // that table's name.
    const bool onePair = context.TablePairs.size() == 1;
    for (int side = 0; side < 2; ++side) {
        TSchemaSide& schema = context.Sides[side];
        schema.UnknownKinds.clear();
        for (TSchemaKind kind : AllKinds)
            if (schema.Reading.Unknown.contains(SchemaKindUnknownText(kind)))
                schema.UnknownKinds << kind;
        const QHash<QString, int> tables = TableIndex(context, side + 1);
        for (const TSchemaObject& object : std::as_const(schema.Reading.Objects)) {
            // Stays -1 for an object without a table, such as a view. The lookup tries the exact
            // name, then the lowered one, and gives -2 for a table in no pair.
            int pair = -1;
            if (!object.Table.isEmpty()) {
                pair = onePair ? 0 : tables.value(object.Table, tables.value(object.Table.toLower(), -2));
                if (pair < 0)
                    continue;  // a table the other side lacks
            }
            // The address of the object inside the reading, not a copy: changing the list of
            // objects afterwards would leave the matches pointing at nothing valid.
            groups[side][qMakePair(int(ComparedKind(context, object)), pair)] << &object;
        }
    }
    // The groups of both sides together: a kind found on one side only still gets its turn, with
    // an empty list for the other side, so its objects come out as missing.
    QList<QPair<int, int>> keys = groups[0].keys();
    for (const QPair<int, int>& key : groups[1].keys())
        if (!groups[0].contains(key))
            keys << key;
    std::sort(keys.begin(), keys.end());
    for (const QPair<int, int>& key : keys) {
        const TSchemaKind kind = TSchemaKind(key.first);
        // A kind that either side cannot tell is left out for both, or the objects of the side
        // that can would all be reported as missing from the other.
        if (context.Sides[0].UnknownKinds.contains(kind) || context.Sides[1].UnknownKinds.contains(kind))
            continue;
        MatchGroup(context, kind, key.second, groups[0].value(key), groups[1].value(key));
    }
}

// Reports what the checked system lacks of the other one's objects and, where asked, the pairs
// that differ. The matches are only read, so the check can run once for each direction.
void CheckSchemaInSystem(TSchemaCompareContext& context, int checkedSystem, bool reportDifferent)
{
    // Gives 1 for 2 and 2 for 1.
    const int modelSystem = 3 - checkedSystem;
    for (const TSchemaMatch& match : std::as_const(context.Matches)) {
        const TSchemaObject* model = modelSystem == 1 ? match.Object1 : match.Object2;
        const TSchemaObject* checked = checkedSystem == 1 ? match.Object1 : match.Object2;
        // An object that only the checked system has is reported by the check in the other
        // direction.
        if (!model)
            continue;
        const QString kind = SchemaKindText(model->Kind) + QStringLiteral(" : ");
        if (!checked) {
            // A column one side lacks is the field comparison's to report.
            if (model->Kind != TSchemaKind::Column) {
                context.Differences << kind + ObjectText(context, match, modelSystem)
                                           + QStringLiteral(" is not in System %1").arg(checkedSystem);
                KeepRecord(context, match, *model, checkedSystem, "missing", modelSystem);
            }
        } else if (reportDifferent && !match.Differing.isEmpty()) {
            // A difference is named as System 1 names it and lists System 1's value first,
            // whichever system is checked. Reporting it in both directions would therefore repeat
            // it.
            context.Differences << kind + ObjectText(context, match, 1) + QStringLiteral(" is different")
                                       + DifferenceText(match);
            KeepRecord(context, match, *model, checkedSystem, "different", 1);
        }
    }
}

// Fills the context with all that the matching and the checks rely on. The two table lists are
// built side by side, so the same position in both is one pair.
void ReadSchemaPairs(TSchemaCompareContext& context, const QString& database1, const QString& database2,
                     const QList<QPair<QString, QString>>& tablePairs, bool wholeDatabases)
{
    context.Sides[0].Database = database1;
    context.Sides[1].Database = database2;
    context.Sides[0].Dialect = &Session.Dialect(database1);
    context.Sides[1].Dialect = &Session.Dialect(database2);
    context.SameFamily = context.Sides[0].Dialect->Family() == context.Sides[1].Dialect->Family();
    context.TablePairs = tablePairs;
    QStringList tables1, tables2;
    for (const auto& [table1, table2] : tablePairs) {
        tables1 << table1;
        tables2 << table2;
    }
    context.Sides[0].Reading = Session.ReadSchema(database1, tables1, wholeDatabases);
    context.Sides[1].Reading = Session.ReadSchema(database2, tables2, wholeDatabases);
}

void CompareSchema(const QString& Database1, const QString& Table1, const QString& Database2, const QString& Table2,
                   bool CheckInSystem2, bool CheckInSystem1, bool GenerateSQL)
{
    // Two empty names mean the whole databases; one name alone is refused before anything is read.
    if (Table1.isEmpty() != Table2.isEmpty())
        throw Exception(QStringLiteral("Please give a table on both sides, or none to compare the whole databases"),
                        TErrorKind::Misuse);
    const bool wholeDatabases = Table1.isEmpty();
    TSchemaCompareContext context;
    context.KeepRecords = WantRecords();
    {
        // Both read transactions last over the listing of the tables and the reading of the
        // schemas, and end with this block; the matching then works on what is in memory.
        const TReadTransaction reading1(Database1);
        const TReadTransaction reading2(Database2);
        QList<QPair<QString, QString>> tablePairs{qMakePair(Table1, Table2)};
        if (wholeDatabases) {
            QStringList all1, all2;
            Session.GetTableNames(Database1, QString(), all1);
            Session.GetTableNames(Database2, QString(), all2);
            // Tables without a partner are dropped here, and MatchSchemaObjects later passes over
            // any object that belongs to one.
            const TNamePairs pairs = PairNames(all1, all2, CompareIgnoringCase);
            tablePairs.clear();
            for (int i = 0; i < all1.size(); ++i)
                if (pairs.Partners1[i] >= 0)
                    tablePairs << qMakePair(all1[i], all2[pairs.Partners1[i]]);
        }
        ReadSchemaPairs(context, Database1, Database2, tablePairs, wholeDatabases);
    }

    MatchSchemaObjects(context);
    if (CheckInSystem2)
        CheckSchemaInSystem(context, 2, true);
    // Pairs that differ are reported by the first check where both run, so this one adds them only
    // when it runs alone.
    if (CheckInSystem1)
        CheckSchemaInSystem(context, 1, !CheckInSystem2);
    // Sorted before the notes are made, so these stay behind the differences in both the lines and
    // the records.
    SortResultLines(context.Differences, context.Records);

    QStringList notes;
    // Runs parallel to notes: the system each note is about, or 0 for one that concerns both.
    QList<int> noteSystems;
    if (!context.Notes.isEmpty()) {
        notes << QStringLiteral("Note : not compared across engines: ") + context.Notes.join(QStringLiteral(", "));
        noteSystems << 0;
    }
    for (int side = 0; side < 2; ++side)
        if (!context.Sides[side].Reading.Unknown.isEmpty()) {
            notes << QStringLiteral("Note : System %1 cannot tell %2")
                         .arg(side + 1)
                         .arg(context.Sides[side].Reading.Unknown.join(QStringLiteral(", ")));
            noteSystems << side + 1;
        }
    if (context.KeepRecords)
        for (qsizetype i = 0; i < notes.size(); ++i) {
            TResultRecord record = ResultRecordOf("schema", "note", noteSystems[i], notes[i]);
            if (context.TablePairs.size() == 1 && !wholeDatabases) {
                record.Table1 = context.TablePairs[0].first;
                record.Table2 = context.TablePairs[0].second;
            }
            // The text after the prefix: sizeof counts the closing zero too, so 8 - 1 skips the 7
            // characters of "Note : ".
            record.Detail = notes[i].mid(qsizetype(sizeof("Note : ")) - 1);
            context.Records << record;
        }

    QStringList results = context.Differences;
    // Said here only where notes follow, since otherwise they would stand alone with no word on
    // the outcome. Without notes the list goes on empty.
    if (results.isEmpty() && !notes.isEmpty())
        results << QStringLiteral("No Differences Found");
    results << notes;
    // The script is built from the matches, so it must come after the matching. The host receives
    // it alone, while the shown lines carry it after the notes; its lines have no records.
    if (GenerateSQL) {
        QStringList script;
        if (CheckInSystem2)
            script << SchemaScript(context, 2);
        if (CheckInSystem1)
            script << SchemaScript(context, 1);
        ComparisonHost().KeepSyncScript(script);
        results << script;
    }
    ShowResults(results, context.Records);
}
