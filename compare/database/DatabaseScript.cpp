#include "compare/database/DatabaseScript.h"

#include <algorithm>
#include <vector>

namespace {

// A name in a comment, which must not end the comment's line.
QString CommentText(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return text;
}

// Each statement with its ";", a comment as it stands.
QStringList Ended(const QStringList& statements)
{
    QStringList ended;
    for (const QString& statement : statements)
        ended << (statement.startsWith(QLatin1String("--")) ? statement : statement + QLatin1Char(';'));
    return ended;
}

// Where the table of that name stands: exactly so spelt, else differing
// in letter case only; -1 when it has no rows to write.
qsizetype TableIndex(const QList<TTableRows>& tables, const QString& name)
{
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (tables[i].Table == name)
            return i;
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (tables[i].Table.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The tables in an order where each comes after the tables it references,
// the tables of a cycle together and in name order, with a comment per
// cycle.
struct TTableOrder
{
    QList<qsizetype> ReferencedFirst;
    QStringList Comments;
    bool Cyclic = false;
};

TTableOrder OrderTables(const QList<TTableRows>& tables, const QList<TTableReference>& references)
{
    const qsizetype count = tables.size();
    const auto nameLess = [&](qsizetype a, qsizetype b) {
        const int folded = tables[a].Table.compare(tables[b].Table, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : tables[a].Table < tables[b].Table;
    };
    // references[i][j]: table i references table j.
    std::vector<std::vector<bool>> refers(count, std::vector<bool>(count, false));
    std::vector<bool> selfReferring(count, false);
    for (const TTableReference& reference : references) {
        const qsizetype from = TableIndex(tables, reference.Table);
        const qsizetype to = TableIndex(tables, reference.Referenced);
        if (from < 0 || to < 0)
            continue;
        if (from == to)
            selfReferring[from] = true;
        else
            refers[from][to] = true;
    }
    // reaches[i][j]: table i references table j, through other tables or not.
    std::vector<std::vector<bool>> reaches(count, std::vector<bool>(count, false));
    for (qsizetype start = 0; start < count; ++start) {
        std::vector<qsizetype> pending{start};
        while (!pending.empty()) {
            const qsizetype at = pending.back();
            pending.pop_back();
            for (qsizetype next = 0; next < count; ++next)
                if (refers[at][next] && !reaches[start][next]) {
                    reaches[start][next] = true;
                    pending.push_back(next);
                }
        }
    }
    // The groups: a table alone, or the tables of one cycle, in name order.
    std::vector<qsizetype> groupOf(count, -1);
    std::vector<std::vector<qsizetype>> groups;
    for (qsizetype i = 0; i < count; ++i) {
        if (groupOf[i] >= 0)
            continue;
        std::vector<qsizetype> group{i};
        for (qsizetype j = i + 1; j < count; ++j)
            if (reaches[i][j] && reaches[j][i])
                group.push_back(j);
        std::sort(group.begin(), group.end(), nameLess);
        for (qsizetype member : group)
            groupOf[member] = qsizetype(groups.size());
        groups.push_back(group);
    }

    TTableOrder order;
    std::vector<bool> placed(groups.size(), false);
    for (size_t round = 0; round < groups.size(); ++round) {
        // Of the groups whose referenced tables are all written, the one
        // first in name order: the same input gives the same script.
        qsizetype pick = -1;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (placed[g])
                continue;
            bool ready = true;
            for (qsizetype member : groups[g])
                for (qsizetype other = 0; other < count && ready; ++other)
                    if (refers[member][other] && groupOf[other] != qsizetype(g) && !placed[groupOf[other]])
                        ready = false;
            if (ready && (pick < 0 || nameLess(groups[g].front(), groups[pick].front())))
                pick = qsizetype(g);
        }
        placed[pick] = true;
        const std::vector<qsizetype>& group = groups[pick];
        for (qsizetype member : group)
            order.ReferencedFirst << member;
        if (group.size() > 1) {
            QStringList names;
            for (qsizetype member : group)
                names << tables[member].Table;
            order.Comments << CommentText(QStringLiteral("-- The foreign keys of tables %1 run in a cycle: these "
                                                         "tables are written in name order")
                                              .arg(names.join(QStringLiteral(", "))));
            order.Cyclic = true;
        } else if (selfReferring[group.front()]) {
            order.Comments << CommentText(QStringLiteral("-- Table %1 references itself: its rows are written in the "
                                                         "order compared")
                                              .arg(tables[group.front()].Table));
            order.Cyclic = true;
        }
    }
    return order;
}

} // namespace

QList<TTableReference> TableReferences(const TSchemaReading& reading)
{
    QList<TTableReference> references;
    for (const TSchemaObject& object : reading.Objects) {
        if (object.Kind != TSchemaKind::ForeignKey)
            continue;
        QString referenced, fields;
        SplitReferences(object.Value(SchemaLabel::References), referenced, fields);
        references << TTableReference{object.Table, referenced};
    }
    return references;
}

QStringList DatabaseScript(const TDialect& dialect, const QString& database, int targetSystem,
                           const TSchemaStatements& schema, const QList<TTableRows>& tables,
                           const QList<TTableReference>& references)
{
    QList<TTableRows> written;
    QStringList notWritten;
    for (const TTableRows& table : tables) {
        if (!table.Statements.IsEmpty())
            written << table;
        if (!table.NotWritten.isEmpty())
            notWritten << CommentText(QStringLiteral("-- The rows of table %1 are not in this script: %2")
                                          .arg(table.Table, table.NotWritten));
    }
    const bool hasSchema = !schema.Statements.isEmpty();
    const bool hasRows = !written.isEmpty();
    if (!hasSchema && !hasRows && notWritten.isEmpty())
        return {};

    QStringList rows;
    QStringList defer, resume;
    if (hasRows) {
        const TTableOrder order = OrderTables(written, references);
        // A table no key references loses its rows first, so that what they
        // held of a unique field is free for the inserts, as in a table's
        // own script. A referenced table loses its rows last, once the rows
        // that referenced them are gone or have been updated to reference
        // another (with ON DELETE CASCADE, deleting them sooner would delete
        // those rows too).
        std::vector<bool> referenced(written.size(), false);
        for (const TTableReference& reference : references)
            if (const qsizetype at = TableIndex(written, reference.Referenced); at >= 0)
                referenced[at] = true;
        rows << order.Comments;
        for (auto at = order.ReferencedFirst.crbegin(); at != order.ReferencedFirst.crend(); ++at)
            if (!referenced[*at])
                rows << written[*at].Statements.Deletes;
        for (qsizetype at : order.ReferencedFirst)
            rows << written[at].Statements.Inserts << written[at].Statements.Updates;
        for (auto at = order.ReferencedFirst.crbegin(); at != order.ReferencedFirst.crend(); ++at)
            if (referenced[*at])
                rows << written[*at].Statements.Deletes;
        if (order.Cyclic) {
            defer = Ended(dialect.DeferForeignKeys());
            resume = Ended(dialect.ResumeForeignKeys());
        }
    }

    QStringList lines;
    lines << CommentText(QStringLiteral("-- Makes database %1 (System %2) match System %3: its schema, then its rows "
                                        "in the order of its foreign keys")
                             .arg(database)
                             .arg(targetSystem)
                             .arg(3 - targetSystem));
    lines << notWritten;
    if (!hasSchema && !hasRows)
        return lines;
    if (dialect.TransactionalDdl()) {
        lines << Ended(hasSchema ? dialect.BeginSchemaScript(schema.RebuildsTables) : QStringList{dialect.BeginScript()});
        lines << schema.Statements << defer << rows;
        lines << Ended(hasSchema ? dialect.CommitSchemaScript(schema.RebuildsTables)
                                 : QStringList{dialect.CommitScript()});
        lines << resume;
        return lines;
    }
    if (hasSchema) {
        lines << DdlCommitsNote();
        lines << Ended(dialect.BeginSchemaScript(schema.RebuildsTables)) << schema.Statements
              << Ended(dialect.CommitSchemaScript(schema.RebuildsTables));
    }
    if (hasRows)
        lines << Ended({dialect.BeginScript()}) << defer << rows << Ended({dialect.CommitScript()}) << resume;
    return lines;
}
