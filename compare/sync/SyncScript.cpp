#include "compare/sync/SyncScript.h"

#include "values/ValueRules.h"

namespace {

// A name in the heading's comment, which must not end the comment's line.
QString CommentText(const QString& text)
{
    QString flat = text;
    for (QChar& c : flat)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return flat;
}

// The index of the name exactly, else of the first that differs from it in
// letter case only ("a" and "A" may be two columns of one table); -1 when
// there is none.
template <typename TList, typename TNameOf>
qsizetype PairedIndex(const TList& list, const QString& name, TNameOf nameOf)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (nameOf(list[i]) == name)
            return i;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (nameOf(list[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

const TVariant* TSyncRow::Find(const QString& name) const
{
    const qsizetype i = PairedIndex(Names, name, [](const QString& n) -> const QString& { return n; });
    return i < 0 ? nullptr : &Values[i];
}

TSyncRow ReadSyncRow(TQuery& query, int first)
{
    TSyncRow row;
    const int count = query.FieldCount();
    row.Names.reserve(qMax(count - first, 0));
    row.Values.reserve(qMax(count - first, 0));
    // Each value read once, as the driver holds it: asking a field whether
    // it is null reads the driver's value in full. Only an empty text needs
    // asking, where a driver may hold a null as one.
    TRawValue raw;
    for (int i = first; i < count; ++i) {
        TField& field = *query.Fields(i);
        row.Names << field.FieldName();
        field.ReadRaw(raw);
        const bool null = raw.Kind == TRawValue::Null
                          || (raw.Kind == TRawValue::Utf8 && raw.Text.isEmpty() && field.IsNull());
        row.Values << (null ? TVariant() : ReadFieldValue(field.DataType(), raw));
    }
    return row;
}

TSyncScript::TSyncScript(const TSyncTable& table1, const TDialect& dialect1, const TSyncTable& table2,
                         const TDialect& dialect2, bool toSystem2, bool toSystem1)
{
    FTargets[0].Table = table1;
    FTargets[0].Dialect = &dialect1;
    FTargets[0].Wanted = toSystem1;
    FTargets[0].System = 1;
    FTargets[1].Table = table2;
    FTargets[1].Dialect = &dialect2;
    FTargets[1].Wanted = toSystem2;
    FTargets[1].System = 2;
}

void TSyncScript::RowMissing(int walkedSystem, const TSyncRow& walkedRow)
{
    TTarget& walked = FTargets[walkedSystem - 1];
    TTarget& other = FTargets[2 - walkedSystem];
    if (other.Wanted) {
        QStringList names, values;
        // Every field of the target that has a partner in the walked row,
        // each given its partner's value; without the target's fields, the
        // walked row's own.
        QStringList targetNames;
        for (const TFieldDef& def : other.Table.Fields)
            targetNames << def.Name;
        if (targetNames.isEmpty()) {
            targetNames = walkedRow.Names;
            // A field listed twice is set once.
            targetNames.removeDuplicates();
        }
        for (const QString& name : targetNames) {
            const TVariant* value = walkedRow.Find(name);
            if (!value)
                continue;
            names << other.Dialect->Quote(name);
            values << Literal(other, *value, name);
        }
        if (FReplacesMissingRows)
            other.Deletes << QStringLiteral("DELETE FROM %1 WHERE %2;")
                                 .arg(other.Table.TableSQL, KeyCondition(other, walkedRow, walked));
        other.Inserts << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                             .arg(other.Table.TableSQL, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
    if (walked.Wanted)
        walked.Deletes << QStringLiteral("DELETE FROM %1 WHERE %2;")
                              .arg(walked.Table.TableSQL, KeyCondition(walked, walkedRow, walked));
}

void TSyncScript::FieldsDiffer(int walkedSystem, const TSyncRow& walkedRow, const QStringList& fields)
{
    const TTarget& walked = FTargets[walkedSystem - 1];
    TTarget& other = FTargets[2 - walkedSystem];
    if (!other.Wanted || fields.isEmpty())
        return;
    QStringList settings;
    for (const QString& field : fields) {
        const TVariant* value = walkedRow.Find(field);
        if (!value)
            continue;
        settings << other.Dialect->Quote(field) + QStringLiteral(" = ") + Literal(other, *value, field);
    }
    if (settings.isEmpty())
        return;
    other.Updates << QStringLiteral("UPDATE %1 SET %2 WHERE %3;")
                         .arg(other.Table.TableSQL, settings.join(QStringLiteral(", ")),
                              KeyCondition(other, walkedRow, walked));
}

QStringList TSyncScript::Lines() const
{
    // Copies of the targets share their statements, which stay.
    TTarget target2 = FTargets[1];
    TTarget target1 = FTargets[0];
    QStringList lines;
    lines.reserve(LineCount());
    MoveScriptOf(target2, lines);
    MoveScriptOf(target1, lines);
    return lines;
}

void TSyncScript::MoveLinesTo(QStringList& lines)
{
    lines.reserve(lines.size() + LineCount());
    MoveScriptOf(FTargets[1], lines);
    MoveScriptOf(FTargets[0], lines);
}

qsizetype TSyncScript::LineCount() const
{
    qsizetype count = 0;
    for (const TTarget& target : FTargets)
        if (target.Wanted && target.HasStatements())
            count += 3 + target.Deletes.size() + target.Inserts.size() + target.Updates.size();
    return count;
}

void TSyncScript::MoveScriptOf(TTarget& target, QStringList& lines)
{
    if (!target.Wanted || !target.HasStatements())
        return;
    lines << QStringLiteral("-- Makes table %1 of database %2 (System %3) match System %4")
                 .arg(CommentText(target.Table.TableName), CommentText(target.Table.Database))
                 .arg(target.System)
                 .arg(3 - target.System);
    lines << target.Dialect->BeginScript() + QLatin1Char(';');
    // Deleting first frees any key an insert is about to take.
    for (QStringList* statements : {&target.Deletes, &target.Inserts, &target.Updates}) {
        lines.append(std::move(*statements));
        *statements = QStringList();
    }
    lines << target.Dialect->CommitScript() + QLatin1Char(';');
}

const TFieldDef* TSyncScript::TargetField(const TTarget& target, const QString& field)
{
    const qsizetype i = PairedIndex(target.Table.Fields, field, [](const TFieldDef& def) -> const QString& { return def.Name; });
    return i < 0 ? nullptr : &target.Table.Fields[i];
}

QString TSyncScript::KeyCondition(const TTarget& target, const TSyncRow& row, const TTarget& source)
{
    QStringList terms;
    const QStringList& keys = target.Table.KeyNames;
    const QStringList& sourceKeys = source.Table.KeyNames;
    for (qsizetype i = 0; i < keys.size() && i < sourceKeys.size(); ++i) {
        const TVariant* value = row.Find(sourceKeys[i]);
        QString name = target.Dialect->Quote(keys[i]);
        if (!value || value->IsNull()) {
            terms << name + QStringLiteral(" IS NULL");
            continue;
        }
        // A key of a pair with a fixed-length side is found without
        // trailing blanks, on either side's column, as the comparison
        // found it (KeyBinding, TDialect::RuledKey).
        const TFieldDef* targetDef = TargetField(target, keys[i]);
        const TFieldDef* sourceDef = TargetField(source, sourceKeys[i]);
        const bool targetFixed = targetDef && targetDef->DataType == ftFixedChar;
        if ((targetFixed || (sourceDef && sourceDef->DataType == ftFixedChar)) && IsTextual(*value)) {
            TColumnRule unpadded;
            unpadded.Unpadded = true;
            const QString form = targetDef ? target.Dialect->RuledKey(*targetDef, unpadded) : QString();
            if (!form.isEmpty())
                name = QString(form).arg(name);
            terms << name + QStringLiteral(" = ") + Literal(target, TVariant::Text(Unpadded(value->TextValue())), keys[i]);
            continue;
        }
        terms << name + QStringLiteral(" = ") + Literal(target, *value, keys[i]);
    }
    return terms.join(QStringLiteral(" AND "));
}

QString TSyncScript::Literal(const TTarget& target, const TVariant& value, const QString& field)
{
    const TFieldDef* def = TargetField(target, field);
    return target.Dialect->Literal(value, def ? def->DataType : ftUnknown);
}

TSyncStatements SyncScriptStatements(const QStringList& lines, int targetSystem)
{
    // A heading ends with the systems, whatever the table's name holds;
    // every statement stands on a line of its own.
    const QString start = QStringLiteral("-- Makes table ");
    const QString end = QStringLiteral(" (System %1) match System %2").arg(targetSystem).arg(3 - targetSystem);
    TSyncStatements statements;
    bool inTarget = false;
    for (const QString& line : lines) {
        if (line.startsWith(start))
            inTarget = line.endsWith(end);
        else if (!inTarget)
            continue;
        else if (line.startsWith(QLatin1String("DELETE FROM ")))
            statements.Deletes << line;
        else if (line.startsWith(QLatin1String("INSERT INTO ")))
            statements.Inserts << line;
        else if (line.startsWith(QLatin1String("UPDATE ")))
            statements.Updates << line;
    }
    return statements;
}
