// The SQL text of one engine, and nothing but text: quoted names, values as
// literals that give back exactly the value read, the words around a
// script's transaction, the statements of a grid reading in pages, of a
// server cursor and of a block lookup, and the text a date parameter is
// sent as. A dialect needs no connection, so it is tested on text alone.
// This class writes ISO SQL, for a database whose engine the program does
// not know; each engine's dialect changes what its engine reads otherwise.
// Every literal fits on one line, so a script holds one statement per line
// whatever its texts hold.
#pragma once

#include "engine/SchemaObjects.h"
#include "values/FieldTypes.h"
#include "values/Variant.h"

struct TColumnRule;

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDialect
{
public:
    virtual ~TDialect() = default;

    // A name as SQL text: the whole name in double quotes, each quote in it
    // doubled, read as one identifier of exactly that spelling (a dot or
    // quotes at its ends included, where Qt's own escaping would split the
    // name or take it as quoted already).
    virtual QString Quote(const QString& name) const;

    // The value as a literal for a column of the given type; the type
    // decides the literal's form where the value's kind leaves a choice
    // (bytes or text, date or date-time, a number kept as text).
    virtual QString Literal(const TVariant& value, TFieldType type) const;
    // The statements that begin and commit a script's transaction, without
    // the closing ";".
    virtual QString BeginScript() const;
    virtual QString CommitScript() const;

    // The statements of a grid that reads in pages (where the engine's
    // capabilities say it does): a page of the rows select gives, in
    // keyOrder after the key whose keyFields values are bound to "?" marks
    // (from the start when keyFields is 0); a page from a position on; and
    // a write (INSERT or UPDATE) that gives back the row it wrote as
    // selectList reads it. These are the LIMIT, row value and RETURNING
    // forms that SQLite and PostgreSQL read.
    virtual QString PageAfterKey(const QString& select, const QString& keyOrder, int keyFields, int rows) const;
    virtual QString PageFromPosition(const QString& select, qint64 position, int rows) const;
    virtual QString WriteReturning(const QString& write, const QString& selectList) const;
    // A key field (quoted) as such a grid reads its value, to bind it back
    // unchanged when it addresses the row.
    virtual QString BrowseKeyValue(const QString& field) const;
    // The row address that starts a storage block, for a grid that reads a
    // table by row address; none where the engine has no such address.
    virtual QString BlockAddress(qint64 block) const;

    // The statements that read a query's rows in batches through a cursor
    // inside a read transaction (where the engine's capabilities say it
    // has a server cursor); raise for a dialect without one.
    virtual QString DeclareCursor(const QString& cursor, const QString& select) const;
    virtual QString FetchCursor(const QString& cursor, int rows) const;
    virtual QString CloseCursor(const QString& cursor) const;

    // A statement that looks count keys up at once in a table (its SQL
    // name), each key as "where field1 = :b<j>_1 and ..." would for key j
    // (from 1), keeping only the first row each key finds: its first column
    // gives j, the table's fields follow, rows come in the order of j. The
    // parameters are ":b<j>_<i>", i from 1 in the order of fields; casts
    // holds the type each field's parameters are cast to, where the engine
    // names one (empty: none, or no list at all). By default each key is
    // looked up by a lookup of its own, joined into one result: every key
    // is decided exactly as on its own, and LIMIT keeps its first row.
    // Where a key may find several rows, order names the fields (unquoted)
    // whose values, in that order, decide which of them comes first.
    // Filter, where given, is a term (its own parentheses included) that
    // each key's row must also meet: "where field1 = ... and <filter>".
    // Ruled holds, where a field's pair compares under a column rule, the
    // form both the field and its parameter are compared in ("%1" standing
    // for each; RuledKey).
    virtual QString LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& casts,
                                int count, const QStringList& order = {}, const QString& filter = {},
                                const QStringList& ruled = {}) const;
    // A fixed-length text key field (quoted) as a lookup compares it with
    // a key bound without trailing blanks: as it stands where the engine's
    // own comparison of char drops them, else without them.
    virtual QString UnpaddedKey(const QString& field) const;
    // The form in which a lookup compares a key field of the column with
    // the key bound for it, both alike, where the key's pair of fields has
    // a column rule (values/ValueRules): "%1" stands for the field or the
    // parameter; empty where the engine's own comparison already holds the
    // rule or cannot be told it. By default: a text column as it stands
    // when fixed-length (UnpaddedKey), else without trailing blanks; a
    // float as a single (CAST AS REAL); a date-time as it stands.
    virtual QString RuledKey(const TFieldDef& column, const TColumnRule& rule) const;
    // A statement that gives, without reading every row, a number no
    // smaller than the rows of a table (its SQL name; fields are its
    // field names), for a progress bar that starts from it and is set to
    // the true count once every row is read; none (the default) where the
    // engine has no such number, and the rows are counted.
    virtual QString RowCountBound(const QString& tableSQL, const QStringList& fields) const;

    // The checksum walk's row hash: each compared field's text in a form
    // that only the same value gives (CanonicalText, SQL text for a quoted
    // field, NULL for a NULL; empty where the engine cannot write one for
    // that type), and an aggregate over a table's rows (RowHashSum) that
    // sums, as a number or its text, the 64-bit hash of each row: the first
    // 16 hex digits of the MD5 of every field's part in order, "N" for a
    // NULL, else "V", the text's length in bytes, ":" and the text. The sum
    // is taken modulo 2^64 by the reader. Empty where the engine has no such
    // aggregate; here in ISO SQL, which has none.
    virtual QString CanonicalText(const QString& field, TFieldType type) const;
    virtual QString RowHashSum(const QStringList& canonicalTexts) const;
    // The same where both sides are of this engine and only have to agree
    // with each other: any 64-bit hash of the engine that only the same
    // texts give alike. By default RowHashSum.
    virtual QString OwnRowHashSum(const QStringList& canonicalTexts) const;
    // The number of the range an integer key (SQL text) falls in, given
    // the ranges' bounds in ascending order as literals: 0 below the first,
    // n from bound n on to the next; found by the server in one pass over
    // a table. Empty where the engine has no such function (here).
    virtual QString IntegerRange(const QString& key, const QStringList& bounds) const;

    // A date, time or date-time parameter (by the parameter's type) as the
    // text the server reads: ISO-8601 at the microsecond, with the offset
    // the value carries and "BC" after a date before year 1.
    virtual QString DateTimeText(const TTimeStamp& value, TFieldType type) const;

    // The engine whose SQL this is, as a schema comparison tells two
    // databases of one engine from two of different engines: "SQLite",
    // "PostgreSQL", "MariaDB"; "SQL" here.
    virtual QString Family() const;

    // The statements of a schema script that changes a database of this
    // engine, each without its closing ";". The script is never run by the
    // program; the user reads and runs it.
    //
    // Whether the engine's DDL runs inside a transaction, so that a script
    // is all or nothing (PostgreSQL, SQLite); a script for an engine whose
    // DDL commits as it goes carries a heading that says so.
    virtual bool TransactionalDdl() const;
    // Makes the object: its own Statement where it was read from a
    // database of this engine (sameEngine), else statements written from
    // its attributes; empty where this engine cannot make it on its own
    // (a SQLite constraint, made only with its table: the script rebuilds
    // the table instead).
    virtual QStringList CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const;
    // Drops the object; empty where this engine cannot drop it on its own.
    virtual QStringList DropSchemaObject(const TSchemaObject& object) const;
    // Changes a column (TSchemaKind::Column) from what it is to what it
    // should be; empty where the engine cannot alter it in place.
    virtual QStringList AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const;
    // Rebuilds a table so that it is made by wantedCreate (a CREATE TABLE
    // statement of this engine naming the table), keeping every row of the
    // fields both shapes hold (keptFields, quoted by the caller), then makes
    // again the objects that went with the old table (recreate, statements
    // as CreateSchemaObject gives them). Empty where the engine alters
    // tables in place.
    virtual QStringList RebuildTable(const QString& table, const QString& wantedCreate, const QStringList& keptFields,
                                     const QStringList& recreate) const;
    // The statements around a schema script's own: its transaction where
    // the DDL is transactional (none where it is not), and around a script
    // that rebuilds tables what the engine asks for it (SQLite turns its
    // foreign key checks off outside the transaction and checks the keys
    // before it commits).
    virtual QStringList BeginSchemaScript(bool rebuildsTables) const;
    virtual QStringList CommitSchemaScript(bool rebuildsTables) const;
    // Around the rows of a script whose tables' foreign keys run in a
    // cycle, which no order of tables satisfies key by key: the statements
    // just after its transaction begins and just after it commits (a line
    // beginning "--" among them is a comment for the reader, without ";").
    // Here the standard's SET CONSTRAINTS ALL DEFERRED, which only defers
    // the keys declared DEFERRABLE; the others still check each statement,
    // and a failure leaves the transaction to keep nothing.
    virtual QStringList DeferForeignKeys() const;
    virtual QStringList ResumeForeignKeys() const;

    // A list value as the schema records join it (", "), split where a
    // comma stands outside parentheses and quotes, so that an index's
    // expression stays one term.
    static QStringList SplitList(const QString& list);
    // A foreign key's " DEFERRABLE" or " DEFERRABLE INITIALLY DEFERRED",
    // from its record, for a statement that makes it; empty where it is
    // checked at once, or where the value is no such words.
    static QString DeferrableClause(const TSchemaObject& object);

protected:
    // The parts of a literal whose form differs between engines; Literal
    // chooses which one a value takes. Here in ISO SQL: typed date and time
    // literals, X'..' bytes, U&'..' for control characters.
    //
    // Text, given as UTF-8.
    virtual QString TextLiteral(const QByteArray& text) const;
    virtual QString BytesLiteral(const QByteArray& bytes) const;
    virtual QString BooleanLiteral(bool value) const;
    // A number's own text in a column of the given type: bare, or quoted
    // for a text column, where a bare number would be compared as a number.
    virtual QString NumberLiteral(const QString& number, TFieldType type) const;
    // A double that is no finite number; only some engines keep one.
    virtual QString NonFiniteLiteral(double value) const;
    // A numeric NaN or infinity, as the engine wrote it, for a number
    // column; a text such as SQLite keeps in a number column can be one too.
    virtual QString NanOrInfinityLiteral(const QByteArray& text) const;
    virtual QString TimeStampLiteral(const TTimeStamp& value, TFieldType type) const;

    // The condition of each key of a block lookup, from j = 1: "k = :b<j>_1
    // AND ...", the fields quoted.
    QStringList LookupConditions(const QStringList& fields, int count, const QStringList& ruled = {}) const;
    // " ORDER BY f1, f2" over the fields quoted, or nothing for none.
    QString LookupOrder(const QStringList& order) const;

    // A script's comment line for what this engine cannot write of the
    // object; it says so rather than leaving the reader to guess.
    static QString CannotWrite(const TSchemaObject& object, const QString& why);
    // The "fields" of a key, an index or a foreign key, each a name quoted
    // or, for an index term, an expression kept as written, " DESC" kept.
    QString QuotedFields(const QString& fields) const;

    // Text in single quotes, each quote in it doubled.
    static QString Quoted(const QString& text);
    static QString Hex(const QByteArray& bytes);
    // A character that would end the line or that a client may take as
    // something other than itself.
    static bool IsControl(QChar c);
    // The value in ISO form at the precision it holds (microseconds, and
    // with full its UTC offset and its era where it has them), as a date,
    // a time or a date-time by the type.
    static QString TimeStampText(const TTimeStamp& value, TFieldType type, bool full);
};
