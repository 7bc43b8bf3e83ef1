/*
 * Supplies what a walk over the rows of two tables needs around its queries: SQL fragments that
 * sort and look up keys, the binding of a walked key to parameters, the pairing of fields by name,
 * and the reporting of differences and failures. A key travels as a list of names whose order also
 * numbers its parameters, so names, rules, positions and bound values have to stay aligned by
 * index. Reports gather in the shared TRowWalk, the printed line first and then, where records are
 * kept, a record built from that line. The last functions narrow a failed read or lookup down to
 * the key and fields to name in the error.
 */
#include "compare/rows/RowWalk.h"

#include "compare/rows/KeyBinding.h"
#include "access/OpenDatabase.h"
#include "base/Exception.h"

QStringList QuotedNames(const QString& databaseName, const QStringList& names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted << Session.QuoteName(databaseName, name);
    return quoted;
}

// A rule is a pattern with a %1 for the quoted name: "lower(%1)" turns "id" into lower("id"). The
// ruled list may be shorter than names, and an empty entry means no rule.
QStringList KeyTerms(const QString& databaseName, const TTable& table, const QStringList& names,
                     const QStringList& ruled)
{
    QStringList terms = QuotedNames(databaseName, names);
    const TDialect& dialect = Session.Dialect(databaseName);
    for (int i = 0; i < names.size(); ++i) {
        if (i < ruled.size() && !ruled[i].isEmpty()) {
            terms[i] = QString(ruled[i]).arg(terms[i]);
            // A ruled key skips the unpadding below, so its pattern alone decides the term.
            continue;
        }
        // The field of exactly that name, else the first of another letter
        // case, as the key pairing reads it.
        const TFieldDef* found = nullptr;
        // The exact pass has to finish before the one that ignores case starts; in a single loop a
        // column "A" listed first would win over the "a" that was asked for.
        for (const TFieldDef& def : table.FieldDefs())
            if (!found && def.Name == names[i])
                found = &def;
        for (const TFieldDef& def : table.FieldDefs())
            if (!found && def.Name.compare(names[i], Qt::CaseInsensitive) == 0)
                found = &def;
        if (found && found->DataType == ftFixedChar)
            terms[i] = dialect.UnpaddedKey(terms[i]);
    }
    return terms;
}

// The leading space lets the clause be appended straight to a statement, and no fields add nothing
// at all.
QString TieOrder(const QString& databaseName, const QStringList& fields)
{
    if (fields.isEmpty())
        return QString();
    return QStringLiteral(" order by ") + QuotedNames(databaseName, fields).join(QStringLiteral(", "));
}

// Numbered rather than named after the field, so any field name gives a
// valid parameter and a key listed twice gets two parameters.
QString KeyParamName(int index)
{
    // Built once on first use, so the usual short keys share ready strings instead of formatting
    // one per row. Index 0 gives k1, 15 gives k16, and 16 falls through to the formatted k17.
    static const QStringList names = [] {
        QStringList list;
        for (int i = 1; i <= 16; ++i)
            list << QStringLiteral("k%1").arg(i);
        return list;
    }();
    return index < names.size() ? names[index] : QStringLiteral("k%1").arg(index + 1);
}

// The rule wraps only the parameter, as quotedNames go in unchanged. Names "a" and "b" with rules
// "" and "lower(%1)" give "a" = :k1 and "b" = lower(:k2). An empty key gives an empty condition.
QString KeyCondition(const QStringList& quotedNames, const QStringList& ruled)
{
    QString condition;
    for (int i = 0; i < quotedNames.size(); ++i) {
        if (i > 0)
            condition += QStringLiteral(" and ");
        const QString param = QLatin1Char(':') + KeyParamName(i);
        condition += quotedNames[i] + QStringLiteral(" = ")
                     + (i < ruled.size() && !ruled[i].isEmpty() ? QString(ruled[i]).arg(param) : param);
    }
    return condition;
}

// Held keys use the same names as the parameters KeyCondition writes, so the two numberings cannot
// drift apart.
QString HolderParamName(int index)
{
    return KeyParamName(index);
}

void HoldKey(TQuery& holder, TQuery& keys, int count)
{
    // One holder serves row after row; without the clearing, the previous row's parameters would
    // stay in front of the new ones.
    holder.Params().Clear();
    for (int i = 0; i < count; ++i) {
        TField& field = *keys.Fields(i);
        holder.Params().CreateParam(field.DataType(), HolderParamName(i), ptInput);
        BindParamValue(holder, field.DataType(), field);
    }
}

// Takes the key from any fields of the row: positions {3, 1} bind field 3 as k1 and field 1 as k2.
// A key beyond the end of rules is bound as not unpadded.
void HoldKey(TQuery& holder, TQuery& keys, const std::vector<int>& positions, const std::vector<TColumnRule>& rules)
{
    holder.Params().Clear();
    for (int i = 0; i < int(positions.size()); ++i) {
        TField& field = *keys.Fields(positions[size_t(i)]);
        holder.Params().CreateParam(field.DataType(), HolderParamName(i), ptInput);
        BindParamValue(holder, field.DataType(), field, size_t(i) < rules.size() && rules[size_t(i)].Unpadded);
    }
}

// The result counts from foundFirst, but its values are whole indexes into walked. With both sides
// starting at 1, found fields id, Name, x against walked id, name give {1, -1}. Two found fields
// may share a partner when only their letter case differs.
std::vector<int> PairFields(TQuery& found, int foundFirst, TQuery& walked, int walkedFirst)
{
    std::vector<int> pairs;
    for (int n = foundFirst; n < found.FieldCount(); ++n) {
        // The field of exactly that name, else the first whose name
        // differs in letter case only ("a" and "A" may be two columns).
        const QString name = found.Fields(n)->FieldName();
        int match = -1;
        for (int m = walkedFirst; m < walked.FieldCount() && match < 0; ++m)
            if (walked.Fields(m)->FieldName() == name)
                match = m;
        for (int m = walkedFirst; m < walked.FieldCount() && match < 0; ++m)
            if (walked.Fields(m)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                match = m;
        pairs.push_back(match);
    }
    return pairs;
}

// Each column ends in a comma and a space, so the text belongs in front of a further select list.
// The number is filled into the alias before it is joined on, so a %1 inside an expression is left
// alone.
QString SortKeyColumns(const QStringList& expressions)
{
    QString columns;
    for (int i = 0; i < expressions.size(); ++i)
        columns += expressions[i] + QStringLiteral(" AS quorvane_sort_key%1, ").arg(i + 1);
    return columns;
}

QString WhereRowCondition(const QString& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + RowConditionTerm(condition);
}

QString AndRowCondition(const QString& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" and ") + RowConditionTerm(condition);
}

// foundSystem says which system the found name belongs to; the walked name is then checked against
// the other system's lists. Both names must be compared fields for the pair to count.
bool ComparesPair(const TRowCompareContext& context, int foundSystem, const QString& foundName,
                  const QString& walkedName)
{
    const TComparedFields& compared = context.FCompared;
    if (!compared.Filters)
        return true;
    const bool foundIsOne = foundSystem == 1;
    return IsComparedField(foundIsOne ? compared.Names1 : compared.Names2,
                           foundIsOne ? context.FFieldNames1 : context.FFieldNames2, foundName)
           && IsComparedField(foundIsOne ? compared.Names2 : compared.Names1,
                              foundIsOne ? context.FFieldNames2 : context.FFieldNames1, walkedName);
}

void KeepComparedPairs(const TRowCompareContext& context, int foundSystem, std::vector<int>& pairs, TQuery& found,
                       int foundFirst, TQuery& walked)
{
    if (!context.FCompared.Filters)
        return;
    // A dropped pair becomes -1 and is not erased, because entry k stands for found field
    // foundFirst + k and erasing would shift those after it.
    for (size_t k = 0; k < pairs.size(); ++k)
        if (pairs[k] >= 0
            && !ComparesPair(context, foundSystem, found.Fields(foundFirst + int(k))->FieldName(),
                             walked.Fields(pairs[k])->FieldName()))
            pairs[k] = -1;
}

TResultValue RecordValue(TFieldType dataType, const TVariant& value)
{
    // The flag set here is what tells a null from an empty text, since both carry an empty string.
    if (value.IsNull())
        return {QString(), true};
    try {
        return {ValueText(dataType, value), false};
    } catch (const Exception&) {
        // A value its field's type cannot read (a text in an integer column
        // of SQLite) shows as it stands.
        return {ToText(value), false};
    }
}

TResultValue RecordValue(TField& field)
{
    // The null test comes first, so a null field is never read as a variant. A failure of that
    // read reaches the caller, as it happens outside the other overload's try.
    return field.IsNull() ? TResultValue{QString(), true} : RecordValue(field.DataType(), field.AsVariant());
}

namespace {

// A pass's line as a record: its side, its tables and the walked key, each
// key name with the value the line prints for it.
TResultRecord RowRecord(TRowWalk& walk, int pass, const char* kind, TQuery& key)
{
    // Reads the last line of its pass, so that line must already be appended. Pass 1 gives side 2
    // and pass 2 side 1: the system searched, not the one walked.
    TResultRecord record =
        ResultRecordOf("rows", kind, pass == 1 ? 2 : 1, (pass == 1 ? walk.Lines1 : walk.Lines2).last());
    record.Table1 = walk.Context.FTableName1;
    record.Table2 = walk.Context.FTableName2;
    record.ObjectKind = QStringLiteral("row");
    const QStringList& names = pass == 1 ? walk.Names1 : walk.Names2;
    for (int i = 0; i < names.size(); ++i)
        record.Key.append({names[i], {ParamText(key, i), key.Params()[i].IsNull()}});
    return record;
}

} // namespace

void ReportMissingRow(TRowWalk& walk, int pass, TQuery& key)
{
    // Each line made at its length (arg, not appending, which leaves room
    // to grow): a run with many differences holds them all until shown.
    if (pass == 1)
        walk.Lines1 << QStringLiteral("Row : %1 is not in System 2").arg(KeyText(key, walk.Names1));
    else
        walk.Lines2 << QStringLiteral("Row : %1 is not in System 1").arg(KeyText(key, walk.Names2));
    if (walk.KeepRecords)
        (pass == 1 ? walk.Records1 : walk.Records2) << RowRecord(walk, pass, "missing", key);
}

// The values matter only when records are kept. Both texts go into the line in one arg call, so a
// %1 or %2 within a field name or key value is not replaced in turn.
void ReportDifferentField(TRowWalk& walk, int pass, const QString& fieldName, TQuery& key,
                          const TFieldValuePair& values)
{
    (pass == 1 ? walk.Lines1 : walk.Lines2)
        << QStringLiteral("Field : %1 is different in %2").arg(fieldName, KeyText(key, pass == 1 ? walk.Names1 : walk.Names2));
    if (!walk.KeepRecords)
        return;
    TResultRecord record = RowRecord(walk, pass, "different", key);
    record.Field = fieldName;
    // Pass 1 walks System 1's rows, pass 2 System 2's.
    record.Value1 = pass == 1 ? values.Walked : values.Found;
    record.Value2 = pass == 1 ? values.Found : values.Walked;
    (pass == 1 ? walk.Records1 : walk.Records2) << record;
}

namespace {

// ", table 't', <rows>, field 'v'": where a failure on rows happened.
QString RowPlace(const QString& table, const QString& rows, const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << QLatin1Char('\'') + field + QLatin1Char('\'');
    // Filled in one call, so percent signs in a table name or key stay as they are. The result
    // reads like: , table 'orders', row id = 5, field 'total'.
    return QStringLiteral(", table '%1', %2, %3 %4")
        .arg(table, rows, fields.size() == 1 ? QStringLiteral("field") : QStringLiteral("fields"),
             quoted.join(QStringLiteral(", ")));
}

} // namespace

void RaiseOnRow(const Exception& error, const QString& database, const QString& table, const QString& key,
                const QStringList& fields)
{
    Session.Open(database).RaiseOnRow(error, RowPlace(table, QStringLiteral("row ") + key, fields));
}

void RaiseOnRows(const Exception& error, const QString& database, const QString& table, const QString& firstKey,
                 const QString& lastKey, const QStringList& fields)
{
    Session.Open(database).RaiseOnRow(error,
                                      RowPlace(table, QStringLiteral("rows %1 to %2").arg(firstKey, lastKey), fields));
}

QString HeldKeyText(TQuery& holder, const QStringList& names)
{
    QString text = KeyText(holder, names);
    // The last character is cut so that RowPlace can put its comma right after the key; an empty
    // text stays empty.
    text.chop(1);
    return text;
}

// Used to describe a row for an error, so a key that cannot be bound must not raise a second one:
// the catch falls through to the fields' plain strings.
QString RowKeyText(TQuery& keys, const std::vector<int>& positions, const QStringList& names)
{
    TQuery holder;
    try {
        HoldKey(holder, keys, positions);
        return HeldKeyText(holder, names);
    } catch (const Exception&) {
    }
    QStringList parts;
    for (int i = 0; i < names.size() && i < int(positions.size()); ++i)
        parts << names[i] + QStringLiteral(" = ") + ShownValue(keys.Fields(positions[size_t(i)])->AsString());
    return parts.join(QLatin1Char(' '));
}

QStringList UnboundKeyFields(TQuery& keys, const std::vector<int>& positions, const QStringList& names)
{
    // Binds each key field alone, in a fresh holder, and stops at the first that fails. If all of
    // them bind, the fault cannot be pinned to one and every name is returned.
    for (int i = 0; i < names.size() && i < int(positions.size()); ++i) {
        TQuery holder;
        TField& field = *keys.Fields(positions[size_t(i)]);
        holder.Params().CreateParam(field.DataType(), HolderParamName(0), ptInput);
        try {
            BindParamValue(holder, field.DataType(), field);
        } catch (const Exception&) {
            return {names[i]};
        }
    }
    return names;
}

bool QuotesParam(const QString& message, TQuery& holder, int position)
{
    // The quotes are part of the search, so the value 12 matches "12" but not "123".
    return message.contains(QLatin1Char('"') + ParamText(holder, position) + QLatin1Char('"'));
}

QStringList QuotedKeyFields(const QString& message, TQuery& holder, const QStringList& names)
{
    QStringList quoted;
    for (int i = 0; i < names.size() && i < holder.Params().Count(); ++i)
        if (QuotesParam(message, holder, i))
            quoted << names[i];
    // Only a single match is trusted. If two keys both hold 5 and the message quotes "5", or if
    // nothing matches, all names are given.
    return quoted.size() == 1 ? quoted : names;
}

// Decides whether value, not other, is to blame for a failed comparison. An unreadable value is at
// fault, and is tried first, so it is blamed even if both are unreadable. When both read, a text
// against a non-text is at fault: abc against 5 gives true, 5 against abc false, two texts false.
bool ValueAtFault(TField& value, TField& other)
{
    TVariant first, second;
    try {
        first = value.AsVariant();
    } catch (const Exception&) {
        return true;
    }
    try {
        second = other.AsVariant();
    } catch (const Exception&) {
        return false;
    }
    return IsTextual(first) && !IsTextual(second);
}
