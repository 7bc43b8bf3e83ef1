/*
 * Turns the matches of a finished comparison into DDL text for one side, and takes such text apart
 * again. SchemaScript sorts the matches into objects to drop, objects to create and columns to
 * alter, and marks a table for rebuilding when the dialect answers one of its changes with no
 * statement. The marked tables' own objects then leave those lists, and what remains is written
 * phase by phase between the dialect's opening and closing words. SchemaScriptStatements finds
 * that script by its heading and strips those words, so the heading, the commit note and the ";"
 * endings must stay the same in both functions. The dialect supplies the DDL, and an empty answer
 * from it means it has no such statement.
 */
#include "compare/schema/SchemaScript.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <deque>

namespace {

// The order of the phases: what depends on others goes first and comes
// back last.
const TSchemaKind DropOrder[] = {TSchemaKind::View, TSchemaKind::Trigger, TSchemaKind::ForeignKey,
                                 TSchemaKind::Check, TSchemaKind::Unique, TSchemaKind::Index,
                                 TSchemaKind::PrimaryKey};
// Primary keys and unique constraints come before foreign keys, which need a key to refer to. This
// holds the same seven kinds as DropOrder; a kind missing from either list would be gathered but
// never written. Sequences stand in neither, because SchemaScript places them itself around the
// column changes.
const TSchemaKind CreateOrder[] = {TSchemaKind::PrimaryKey, TSchemaKind::Unique, TSchemaKind::Index,
                                   TSchemaKind::Check, TSchemaKind::ForeignKey, TSchemaKind::Trigger,
                                   TSchemaKind::View};

// The kinds whose missing DDL can be made good by rebuilding their table. Views and sequences have
// to stay out: their TablePair is -1, which must not get into the set of rebuilt pairs, as those
// numbers index TablePairs.
bool MadeWithTable(TSchemaKind kind)
{
    return kind == TSchemaKind::PrimaryKey || kind == TSchemaKind::Unique || kind == TSchemaKind::ForeignKey
           || kind == TSchemaKind::Check || kind == TSchemaKind::Index || kind == TSchemaKind::Trigger
           || kind == TSchemaKind::Column;
}

// A line break inside a name would end the "--" comment and leave the rest of the name standing as
// SQL. A run of breaks becomes one space, so "a\r\nb" gives "a b".
QString CommentText(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
}

// Whether a view's definition or a trigger's body names the object, as a
// whole word.
bool Mentions(const TSchemaObject& view, const QString& name)
{
    // The name is escaped, so its dots or brackets match only themselves, and "$" counts as part
    // of a word. For "orders", both "x.orders" and a quoted "orders" match, while "orders_old" and
    // "orders$1" do not.
    const QRegularExpression word(QStringLiteral("(^|[^\\w$])") + QRegularExpression::escape(name)
                                      + QStringLiteral("($|[^\\w$])"),
                                  QRegularExpression::CaseInsensitiveOption);
    return view.Value(SchemaLabel::Definition).contains(word) || view.Value(SchemaLabel::Body).contains(word);
}

// Views in an order where each comes after the views it reads
// (dependentsFirst: before them).
QList<const TSchemaObject*> ViewOrder(QList<const TSchemaObject*> views, bool dependentsFirst)
{
    // Each round takes the first view that nothing left in the list holds back. If A reads B,
    // creating finds A held back by B and gives B, A; with dependentsFirst B is held back by A,
    // giving A, B.
    QList<const TSchemaObject*> ordered;
    while (!views.isEmpty()) {
        // When the views left all wait on each other, none is free and the first is taken, so each
        // round shortens the list and the loop ends.
        qsizetype pick = 0;
        for (qsizetype i = 0; i < views.size(); ++i) {
            bool free = true;
            for (qsizetype j = 0; j < views.size() && free; ++j)
                if (i != j)
                    free = dependentsFirst ? !Mentions(*views[j], views[i]->Name) : !Mentions(*views[i], views[j]->Name);
            if (free) {
                pick = i;
                break;
            }
        }
        ordered << views.takeAt(pick);
    }
    return ordered;
}

} // namespace

QStringList SchemaScript(const TSchemaCompareContext& context, int targetSystem)
{
    const TSchemaSide& target = context.Sides[targetSystem - 1];
    // The other side's index: for target 1 it is Sides[1], for target 2 Sides[0].
    const TSchemaSide& model = context.Sides[2 - targetSystem];
    const TDialect& dialect = *target.Dialect;
    const bool sameEngine = context.SameFamily;
    // Needs a real pair: views and sequences carry -1, so callers check the pair or the kind
    // first.
    const auto targetTable = [&](int pair) {
        return targetSystem == 1 ? context.TablePairs[pair].first : context.TablePairs[pair].second;
    };
    const auto modelTable = [&](int pair) {
        return targetSystem == 1 ? context.TablePairs[pair].second : context.TablePairs[pair].first;
    };

    // The model's object as the target would hold it: on the target's table.
    // Kept where they stand while the lists below point at them.
    std::deque<TSchemaObject> retargeted;
    // The drops point at the objects the matches hold, the creates at the copies in retargeted.
    // Both must outlive the writing at the end, and a deque leaves its elements in place when it
    // grows at the back.
    QMap<TSchemaKind, QList<const TSchemaObject*>> drops, creates;
    QList<QPair<const TSchemaObject*, TSchemaObject>> alters;
    QList<const TSchemaObject*> replaced;
    // Numbers of table pairs. Being a set, it has a table rebuilt once however many of its changes
    // ask for it.
    QSet<int> rebuilt;
    // Call it only where the model's side has the object, since the pointer is followed unchecked.
    const auto wanted = [&](const TSchemaMatch& match) -> const TSchemaObject& {
        const TSchemaObject* object = targetSystem == 1 ? match.Object2 : match.Object1;
        TSchemaObject copy = *object;
        if (match.TablePair >= 0)
            copy.Table = targetTable(match.TablePair);
        retargeted.push_back(copy);
        return retargeted.back();
    };

    for (const TSchemaMatch& match : context.Matches) {
        const TSchemaObject* held = targetSystem == 1 ? match.Object1 : match.Object2;
        const TSchemaObject* modelled = targetSystem == 1 ? match.Object2 : match.Object1;
        if (modelled && modelled->Kind == TSchemaKind::Column) {
            // Only a column that both sides hold is altered here; one that either side lacks gets
            // no statement from this loop.
            if (!held || match.Differing.isEmpty())
                continue;
            // Only what the run compared changes; the rest stays the target's.
            // Within one engine the column restates as the model's does (an
            // engine that restates a column whole restates its own check).
            TSchemaObject to = *held;
            if (sameEngine)
                to.Statement = modelled->Statement;
            // The target's value for each differing label is taken out and the model's put in.
            // Where the model has no such attribute, none is put back: a default only the target
            // has is gone from the wanted column.
            for (const QString& label : match.Differing) {
                const TSchemaAttribute* source = modelled->Attribute(label);
                to.Attributes.removeIf([&](const TSchemaAttribute& attribute) { return attribute.Label == label; });
                if (source)
                    to.Attributes << *source;
            }
            // No statement means this engine cannot alter the column in place, so its whole table
            // is rebuilt.
            if (dialect.AlterColumn(*held, to).isEmpty())
                rebuilt << match.TablePair;
            else
                alters << qMakePair(held, to);
            continue;
        }
        if (held && held->Kind == TSchemaKind::Column)
            continue;
        // A changed object is both dropped and created. One only the target holds is just dropped,
        // one only the model holds just created, and an equal pair is neither.
        const bool drop = held && (!modelled || !match.Differing.isEmpty());
        const bool create = modelled && (!held || !match.Differing.isEmpty());
        if (drop && create && held->Kind == TSchemaKind::Sequence) {
            // A changed sequence goes before it is made again; a new one is
            // made before the columns that may take their values from it,
            // an unwanted one dropped after them.
            replaced << held;
        } else if (drop) {
            drops[held->Kind] << held;
            // The entry just added to drops does no harm here: the filter for rebuilt tables below
            // takes it out again.
            if (MadeWithTable(held->Kind) && dialect.DropSchemaObject(*held).isEmpty())
                rebuilt << match.TablePair;
        }
        if (create) {
            const TSchemaObject& object = wanted(match);
            creates[object.Kind] << &object;
            if (MadeWithTable(object.Kind) && dialect.CreateSchemaObject(object, sameEngine).isEmpty())
                rebuilt << match.TablePair;
        }
    }

    // A rebuilt table is made whole from the model's statement: what went
    // with the old table goes with it and is made again after it.
    QStringList rebuilds;
    if (!rebuilt.isEmpty()) {
        for (TSchemaKind kind : DropOrder) {
            // Views belong to no table pair, so they keep their own drops and creates. The other
            // kinds on a rebuilt table lose theirs, even where the rebuild below comes out as a
            // comment line only.
            drops[kind].removeIf([&](const TSchemaObject* object) {
                return kind != TSchemaKind::View && std::any_of(rebuilt.cbegin(), rebuilt.cend(), [&](int pair) {
                           return object->Table == targetTable(pair);
                       });
            });
            creates[kind].removeIf([&](const TSchemaObject* object) {
                return kind != TSchemaKind::View && std::any_of(rebuilt.cbegin(), rebuilt.cend(), [&](int pair) {
                           return object->Table == targetTable(pair);
                       });
            });
        }
        // A QSet has no fixed order; sorting makes the same comparison give the same script.
        QList<int> pairs = rebuilt.values();
        std::sort(pairs.begin(), pairs.end());
        for (int pair : pairs) {
            const QString table = targetTable(pair);
            QString statement;
            for (const auto& [name, create] : model.Reading.TableStatements)
                if (name.compare(modelTable(pair), Qt::CaseInsensitive) == 0)
                    statement = create;
            // The fields both tables hold keep their rows; a field only the
            // target holds would be lost, so such a table is left for the
            // user to decide on.
            QStringList kept, lost;
            QList<const TSchemaObject*> recreated;
            for (const TSchemaMatch& match : context.Matches) {
                if (match.TablePair != pair)
                    continue;
                const TSchemaObject* held = targetSystem == 1 ? match.Object1 : match.Object2;
                const TSchemaObject* modelled = targetSystem == 1 ? match.Object2 : match.Object1;
                // The target's spelling of the shared fields goes into the copying of rows, quoted
                // as SQL. The lost names stay unquoted, since they appear only in a comment.
                if (held && held->Kind == TSchemaKind::Column) {
                    if (modelled)
                        kept << dialect.Quote(held->Name);
                    else
                        lost << held->Name;
                }
                // Indexes and triggers are gathered even when they do not differ, because the old
                // table takes them with it.
                if (modelled && (modelled->Kind == TSchemaKind::Index || modelled->Kind == TSchemaKind::Trigger))
                    recreated << &wanted(match);
            }
            QStringList recreate;
            // Indexes are written before triggers, whatever order the matches have.
            for (TSchemaKind kind : {TSchemaKind::Index, TSchemaKind::Trigger})
                for (const TSchemaObject* object : recreated)
                    if (object->Kind == kind)
                        recreate << dialect.CreateSchemaObject(*object, sameEngine);
            QStringList statements;
            if (!sameEngine || statement.isEmpty())
                rebuilds << CommentText(QStringLiteral("-- Table %1 is not rebuilt here: System %2's table is made by "
                                                       "another engine's SQL")
                                            .arg(table)
                                            .arg(3 - targetSystem));
            else if (!lost.isEmpty())
                rebuilds << CommentText(QStringLiteral("-- Table %1 is not rebuilt here: it would lose its fields %2, "
                                                       "which System %3's table lacks")
                                            .arg(table, lost.join(QStringLiteral(", ")))
                                            .arg(3 - targetSystem));
            else if ((statements = dialect.RebuildTable(table, statement, kept, recreate)).isEmpty())
                rebuilds << CommentText(QStringLiteral("-- Table %1 cannot be changed in place on this engine").arg(table));
            else
                rebuilds << statements;
        }
        // Renaming a table checks every view and every trigger that names
        // it, so the views, and the other tables' triggers that name a
        // rebuilt table, go before and come back after; those already
        // changing do so anyway.
        for (const TSchemaMatch& match : context.Matches) {
            const TSchemaObject* held = targetSystem == 1 ? match.Object1 : match.Object2;
            const TSchemaObject* modelled = targetSystem == 1 ? match.Object2 : match.Object1;
            // Changed objects are already in drops and creates, and adding them again would write
            // their statements twice.
            if (!held || !modelled || !match.Differing.isEmpty())
                continue;
            // Every unchanged view goes and comes back, whether or not it names a rebuilt table. A
            // trigger does so only if its own table is not rebuilt, as a rebuild already makes
            // that table's triggers again.
            const bool view = held->Kind == TSchemaKind::View;
            const bool trigger = held->Kind == TSchemaKind::Trigger && !rebuilt.contains(match.TablePair)
                                 && std::any_of(rebuilt.cbegin(), rebuilt.cend(), [&](int pair) {
                                        return Mentions(*held, targetTable(pair));
                                    });
            if (view || trigger) {
                drops[held->Kind] << held;
                creates[held->Kind] << &wanted(match);
            }
        }
    }

    QStringList body;
    // The dialect's statements come without their ";", which is added here; a comment line stays
    // as it is.
    const auto add = [&](const QStringList& statements) {
        for (const QString& statement : statements)
            body << (statement.startsWith(QLatin1String("--")) ? statement : statement + QLatin1Char(';'));
    };
    for (TSchemaKind kind : DropOrder) {
        const QList<const TSchemaObject*> objects =
            kind == TSchemaKind::View ? ViewOrder(drops.value(kind), true) : drops.value(kind);
        for (const TSchemaObject* object : objects)
            add(dialect.DropSchemaObject(*object));
    }
    // Changed sequences were put here and not in drops, so the last phase does not drop the new
    // ones again.
    for (const TSchemaObject* object : replaced)
        add(dialect.DropSchemaObject(*object));
    for (const TSchemaObject* object : creates.value(TSchemaKind::Sequence))
        add(dialect.CreateSchemaObject(*object, sameEngine));
    for (const auto& [from, to] : alters)
        add(dialect.AlterColumn(*from, to));
    add(rebuilds);
    for (TSchemaKind kind : CreateOrder) {
        const QList<const TSchemaObject*> objects =
            kind == TSchemaKind::View ? ViewOrder(creates.value(kind), false) : creates.value(kind);
        for (const TSchemaObject* object : objects)
            add(dialect.CreateSchemaObject(*object, sameEngine));
    }
    for (const TSchemaObject* object : drops.value(TSchemaKind::Sequence))
        add(dialect.DropSchemaObject(*object));
    // With nothing to do there is no heading and no empty transaction either.
    if (body.isEmpty())
        return {};

    QStringList lines;
    lines << CommentText(QStringLiteral("-- Makes the schema of database %1 (System %2) match System %3")
                             .arg(target.Database)
                             .arg(targetSystem)
                             .arg(3 - targetSystem));
    // The note stands directly below the heading, the one place where SchemaScriptStatements looks
    // for it.
    if (!dialect.TransactionalDdl())
        lines << DdlCommitsNote();
    const bool rebuilding = !rebuilt.isEmpty();
    for (const QString& statement : dialect.BeginSchemaScript(rebuilding))
        lines << statement + QLatin1Char(';');
    lines << body;
    for (const QString& statement : dialect.CommitSchemaScript(rebuilding))
        lines << statement + QLatin1Char(';');
    return lines;
}

// Both the writer and the reader take the text from here, as the reader recognises the line by
// exact comparison.
QString DdlCommitsNote()
{
    return QStringLiteral("-- This engine commits each schema statement as it runs: a statement that fails "
                          "leaves the ones before it done");
}

TSchemaStatements SchemaScriptStatements(const QStringList& lines, int targetSystem, const TDialect& dialect)
{
    // A heading ends with the systems, whatever the database's name holds.
    const QString start = QStringLiteral("-- Makes the schema of database ");
    // For target 2 this is " (System 2) match System 1". It must match the wording of
    // SchemaScript's heading letter by letter.
    const QString end = QStringLiteral(" (System %1) match System %2").arg(targetSystem).arg(3 - targetSystem);
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size() && first < 0; ++i)
        if (lines[i].startsWith(start) && lines[i].endsWith(end))
            first = i + 1;
    if (first < 0)
        return {};
    // The script runs to the next heading of either direction, or to the end of the lines.
    qsizetype last = first;
    while (last < lines.size() && !lines[last].startsWith(start))
        ++last;
    if (!dialect.TransactionalDdl() && first < last && lines[first] == DdlCommitsNote())
        ++first;
    const QStringList script = lines.mid(first, last - first);
    // The dialect's words get the same ";" as in the written script, so that whole lines can be
    // compared.
    const auto withEnds = [](const QStringList& statements) {
        QStringList ended;
        for (const QString& statement : statements)
            ended << statement + QLatin1Char(';');
        return ended;
    };
    // The words of a rebuilding script hold those of a plain one, so they
    // are tried first.
    for (const bool rebuilds : {true, false}) {
        const QStringList begin = withEnds(dialect.BeginSchemaScript(rebuilds));
        const QStringList commit = withEnds(dialect.CommitSchemaScript(rebuilds));
        // The size is checked first so that the opening and closing words cannot overlap. With one
        // line of each, a script of five lines gives back the three between them.
        if (script.size() >= begin.size() + commit.size() && script.mid(0, begin.size()) == begin
            && script.mid(script.size() - commit.size()) == commit)
            return {script.mid(begin.size(), script.size() - begin.size() - commit.size()), rebuilds};
    }
    // Neither form of the words fits, so the lines are returned whole and count as not rebuilding.
    return {script, false};
}
