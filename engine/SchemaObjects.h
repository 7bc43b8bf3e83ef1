// A database's schema beyond its fields' types and sizes, as plain records
// every engine reads into and the schema comparison and its scripts read
// from: one record per object (a column's attributes, a key, a constraint,
// an index, a trigger, a view, a sequence), each a list of labelled
// attributes in the engine's normal form. Nothing here speaks to a
// database.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

enum class TSchemaKind
{
    Column,      // a column's nullability, default, collation and identity
    PrimaryKey,
    Unique,      // a unique constraint (a unique index is an Index)
    ForeignKey,
    Check,
    Index,
    Trigger,
    View,
    Sequence,
};

// How an attribute takes part in a comparison.
enum class TAttributeRole
{
    // Says what the object is (a key's fields, a foreign key's fields and
    // referenced table and fields, an index's terms): an object whose name
    // the engine made up is matched by these, and they are compared across
    // engines.
    Identity,
    // Compared across engines too (nullability, ON DELETE, uniqueness).
    Portable,
    // Written in the engine's own SQL (a default, a check's expression, a
    // view's or trigger's body, an index's predicate): compared only
    // between two databases of the same engine.
    SameEngine,
};

// One attribute: its label as a result line prints it ("default",
// "ON DELETE", "fields") and its value in the engine's normal form; no
// value where the object has none of it (no default).
struct TSchemaAttribute
{
    QString Label;
    std::optional<QString> Value;
    TAttributeRole Role = TAttributeRole::SameEngine;

    bool operator==(const TSchemaAttribute&) const = default;
};

// The labels the engines read into, so that two engines' records of the
// same object carry the same labels. Lists (fields, terms, events) are
// joined by ", " in their order; names are as the database spells them.
namespace SchemaLabel {
// Column (Identity: none; the column is matched by its name).
inline constexpr char Nullable[] = "null";            // "null" or "not null"; Portable
inline constexpr char Default[] = "default";          // the default's expression; SameEngine
inline constexpr char Collation[] = "collation";      // none: the database's own; SameEngine
inline constexpr char Identity[] = "identity";        // "always", "by default", "auto-increment"; none: not one; Portable
// PrimaryKey, Unique, ForeignKey, Index.
inline constexpr char Fields[] = "fields";            // Identity
// ForeignKey.
inline constexpr char References[] = "references";    // "table (field, field)"; Identity
inline constexpr char OnDelete[] = "ON DELETE";       // "NO ACTION", "CASCADE", ...; Portable
inline constexpr char OnUpdate[] = "ON UPDATE";       // Portable
// "DEFERRABLE" or "DEFERRABLE INITIALLY DEFERRED"; none: checked at once
// (NOT DEFERRABLE, as every MariaDB key is); Portable.
inline constexpr char Deferrable[] = "deferrable";
// "FULL" or "PARTIAL"; none: SIMPLE, the default (SQLite's NONE); SameEngine,
// since MariaDB reads the clause and drops it.
inline constexpr char Match[] = "MATCH";
// Check, and an index's predicate.
inline constexpr char Expression[] = "expression";    // SameEngine
// Index: its terms are Fields, each an expression in parentheses where it
// is one, each followed by " DESC" where it runs downwards.
inline constexpr char IsUnique[] = "unique";          // "unique" or "not unique"; Portable
inline constexpr char Predicate[] = "where";          // a partial index's condition; SameEngine
inline constexpr char Method[] = "method";            // "btree", "hash", "gin"...; SameEngine
inline constexpr char Include[] = "include";          // PostgreSQL's INCLUDE columns; SameEngine
// Each term whose operator class is not its type's default, followed by
// that class ("(lower(b)) text_pattern_ops"); SameEngine.
inline constexpr char OperatorClasses[] = "operator classes";
// Trigger.
inline constexpr char Timing[] = "timing";            // "BEFORE", "AFTER", "INSTEAD OF"; Portable
inline constexpr char Events[] = "events";            // "INSERT, UPDATE"; Portable
inline constexpr char Body[] = "body";                // SameEngine
inline constexpr char Enabled[] = "enabled";          // "enabled" or "disabled"; Portable
// View.
inline constexpr char Definition[] = "definition";    // SameEngine
// Sequence (never its current value).
inline constexpr char Type[] = "type";                // Portable
inline constexpr char Start[] = "start";              // Portable
inline constexpr char Increment[] = "increment";      // Portable
inline constexpr char Minimum[] = "minimum";          // Portable
inline constexpr char Maximum[] = "maximum";          // Portable
inline constexpr char Cycle[] = "cycle";              // "cycle" or "no cycle"; Portable
} // namespace SchemaLabel

struct TSchemaObject
{
    TSchemaKind Kind = TSchemaKind::Column;
    // The table it belongs to; empty for a view or a sequence.
    QString Table;
    // As the database names it (for a column, the column's name).
    QString Name;
    // Whether the engine made the name up (SQLite's sqlite_autoindex_*, a
    // PostgreSQL key named by default, MariaDB's PRIMARY): such an object
    // is matched by its Identity attributes, not by its name.
    bool NamedByEngine = false;
    QList<TSchemaAttribute> Attributes;
    // The engine's own statement that creates the object as it stands
    // (CREATE INDEX ..., ALTER TABLE ... ADD CONSTRAINT ..., CREATE TRIGGER
    // ..., CREATE VIEW ...), for a script to the same engine; empty where
    // the object is made only with its table (a SQLite constraint). For a
    // column, what the engine must restate to change it, else empty: the
    // name and full type for MariaDB's MODIFY COLUMN ("`c` varchar(20)"),
    // the type alone for PostgreSQL's change of collation.
    QString Statement;

    // The attribute of that label; null when the object has none.
    const TSchemaAttribute* Attribute(const QString& label) const
    {
        for (const TSchemaAttribute& attribute : Attributes)
            if (attribute.Label == label)
                return &attribute;
        return nullptr;
    }
    // Its value, or an empty text when it has none.
    QString Value(const QString& label) const
    {
        const TSchemaAttribute* attribute = Attribute(label);
        return attribute && attribute->Value ? *attribute->Value : QString();
    }
};

// A foreign key's References value, "table (field, field)", as the table
// and its fields; false (the whole value as the table, no fields) where it
// has not that form.
inline bool SplitReferences(const QString& references, QString& table, QString& fields)
{
    const qsizetype open = references.lastIndexOf(QStringLiteral(" ("));
    if (open < 0 || !references.endsWith(QLatin1Char(')'))) {
        table = references;
        fields.clear();
        return false;
    }
    table = references.left(open);
    fields = references.mid(open + 2, references.size() - open - 3);
    return true;
}

// The kind as a result line or a script's comment names it.
inline QString SchemaKindText(TSchemaKind kind)
{
    switch (kind) {
    case TSchemaKind::Column: return QStringLiteral("Column");
    case TSchemaKind::PrimaryKey: return QStringLiteral("Primary key");
    case TSchemaKind::Unique: return QStringLiteral("Unique");
    case TSchemaKind::ForeignKey: return QStringLiteral("Foreign key");
    case TSchemaKind::Check: return QStringLiteral("Check");
    case TSchemaKind::Index: return QStringLiteral("Index");
    case TSchemaKind::Trigger: return QStringLiteral("Trigger");
    case TSchemaKind::View: return QStringLiteral("View");
    case TSchemaKind::Sequence: return QStringLiteral("Sequence");
    }
    return QString();
}

// How a reading names a kind it cannot tell in TSchemaReading::Unknown, so
// that a comparison leaves that kind alone on both sides rather than
// calling every object of it missing: "columns' nullability and defaults",
// "primary keys", "unique constraints", "foreign keys", "check
// constraints", "indexes", "triggers", "views", "sequences". A reading may
// list other things it cannot tell too; those are only named.
inline QString SchemaKindUnknownText(TSchemaKind kind)
{
    switch (kind) {
    case TSchemaKind::Column: return QStringLiteral("columns' nullability and defaults");
    case TSchemaKind::PrimaryKey: return QStringLiteral("primary keys");
    case TSchemaKind::Unique: return QStringLiteral("unique constraints");
    case TSchemaKind::ForeignKey: return QStringLiteral("foreign keys");
    case TSchemaKind::Check: return QStringLiteral("check constraints");
    case TSchemaKind::Index: return QStringLiteral("indexes");
    case TSchemaKind::Trigger: return QStringLiteral("triggers");
    case TSchemaKind::View: return QStringLiteral("views");
    case TSchemaKind::Sequence: return QStringLiteral("sequences");
    }
    return QString();
}

// What one reading of a schema found.
struct TSchemaReading
{
    // Every object read, in no particular order.
    QList<TSchemaObject> Objects;
    // What the source cannot tell, told once per reading ("check
    // constraints", "triggers"), so that a comparison never calls something
    // equal that it could not see.
    QStringList Unknown;
    // Each table read, as the database spells it, with the statement that
    // creates it as it stands (SQLite's stored CREATE TABLE), for the script
    // of an engine that must rebuild a table to change it; empty elsewhere.
    QList<QPair<QString, QString>> TableStatements;
};
