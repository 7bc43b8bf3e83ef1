#include "compare/rows/RowWalk.h"

#include "compare/rows/KeyBinding.h"

QStringList QuotedNames(const QString& databaseName, const QStringList& names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted << Session.QuoteName(databaseName, name);
    return quoted;
}

// Numbered rather than named after the field, so any field name gives a
// valid parameter and a key listed twice gets two parameters.
QString KeyParamName(int index)
{
    static const QStringList names = [] {
        QStringList list;
        for (int i = 1; i <= 16; ++i)
            list << QStringLiteral("k%1").arg(i);
        return list;
    }();
    return index < names.size() ? names[index] : QStringLiteral("k%1").arg(index + 1);
}

QString KeyCondition(const QStringList& quotedNames)
{
    QString condition;
    for (int i = 0; i < quotedNames.size(); ++i) {
        if (i > 0)
            condition += QStringLiteral(" and ");
        condition += quotedNames[i] + QStringLiteral(" = :") + KeyParamName(i);
    }
    return condition;
}

QString HolderParamName(int index)
{
    return QStringLiteral("k%1").arg(index + 1);
}

void HoldKey(TQuery& holder, TQuery& keys, int count)
{
    holder.Params().Clear();
    for (int i = 0; i < count; ++i) {
        TField& field = *keys.Fields(i);
        holder.Params().CreateParam(field.DataType(), HolderParamName(i), ptInput);
        BindParamValue(holder, field.DataType(), field);
    }
}

void HoldKey(TQuery& holder, TQuery& keys, const std::vector<int>& positions)
{
    holder.Params().Clear();
    for (int i = 0; i < int(positions.size()); ++i) {
        TField& field = *keys.Fields(positions[size_t(i)]);
        holder.Params().CreateParam(field.DataType(), HolderParamName(i), ptInput);
        BindParamValue(holder, field.DataType(), field);
    }
}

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

void ReportMissingRow(TRowWalk& walk, int pass, TQuery& key)
{
    if (pass == 1)
        walk.Lines1 << QStringLiteral("Row : ") + KeyText(key, walk.Names1) + QStringLiteral(" is not in System 2");
    else
        walk.Lines2 << QStringLiteral("Row : ") + KeyText(key, walk.Names2) + QStringLiteral(" is not in System 1");
}

void ReportDifferentField(TRowWalk& walk, int pass, const QString& fieldName, TQuery& key)
{
    (pass == 1 ? walk.Lines1 : walk.Lines2)
        << QStringLiteral("Field : ") + fieldName + QStringLiteral(" is different in ")
               + KeyText(key, pass == 1 ? walk.Names1 : walk.Names2);
}
