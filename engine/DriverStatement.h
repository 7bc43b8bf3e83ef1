// A statement of a driver as the engines hand it out: prepared once, run
// again and again, its rows read front to back; and the registry that lets
// go of what the statements of one connection hold before it closes.
#pragma once

#include "values/FieldTypes.h"
#include "values/FieldValues.h"

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <memory>
#include <vector>

// One statement of a driver: prepared once, then run again and again with
// new values, its rows read front to back, each value as the driver's
// QVariant would give it.
class TDriverStatement
{
public:
    virtual ~TDriverStatement() = default;
    // False once its connection has closed; it must then be prepared again.
    virtual bool Valid() const { return true; }
    // Runs with the values in the order of the text's "?" marks; raises the
    // database's error.
    virtual void Execute(const QList<QVariant>& values) = 0;
    // Execute in two steps, so that the database runs the statement while
    // the program does other work: Send hands it over, Receive waits for
    // its result (and raises its error). Nothing else may run on the
    // connection in between. By default Send runs it whole.
    virtual void Send(const QList<QVariant>& values) { Execute(values); }
    virtual void Receive() {}
    // Moves to the next row, the first one after Execute; false past the
    // last.
    virtual bool Next() = 0;
    // The current row's value; null without a current row.
    virtual QVariant Value(int column) const = 0;
    // The current row's value as UTF-8 when the driver holds it as text in
    // that form, sparing a detour through UTF-16; false otherwise.
    virtual bool Utf8Text(int /*column*/, QByteArray& /*bytes*/) const { return false; }
    // The current row's value as Utf8Text or else Value gives it; a driver
    // that holds the row itself may point into it rather than copy.
    virtual void RawValue(int column, TRawValue& raw) const
    {
        if (Utf8Text(column, raw.Buffer))
            raw.SetUtf8(raw.Buffer);
        else
            raw.SetValue(Value(column));
    }
    // Whether the next rows calls of Next are answered without asking the
    // database, so that another statement may be on its way on the
    // connection meanwhile; false where the driver cannot tell.
    virtual bool RowsAtHand(int /*rows*/) const { return false; }
    // The rows of the result when known without reading them, else -1.
    virtual int Size() const { return -1; }
    // Name (as the server spells it), type and size of each result column.
    virtual QList<TFieldDef> Fields() const = 0;
    // Lets go of the result; the statement stays prepared.
    virtual void Finish() = 0;
    // Frees what the driver holds for it, before its connection closes.
    virtual void Release() {}
};

// The statements of one connection that hold driver resources, so that they
// are released before the connection closes. Shared by a catalog and its
// statements, so either may go first.
class TStatementRegistry
{
public:
    void Add(TDriverStatement* statement) { FStatements.push_back(statement); }
    void Remove(TDriverStatement* statement) { std::erase(FStatements, statement); }
    void ReleaseAll();

private:
    std::vector<TDriverStatement*> FStatements;
};

// A statement that holds driver resources on its connection: it joins the
// connection's registry once prepared and leaves it when it goes first, so
// that what it holds is let go of exactly once, before the connection closes
// or with the statement, whichever comes first.
class TRegisteredStatement : public TDriverStatement
{
public:
    ~TRegisteredStatement() override
    {
        if (FValid)
            FRegistry->Remove(this);
    }

    bool Valid() const final { return FValid; }
    void Release() final
    {
        ReleaseDriver();
        FValid = false;
    }

protected:
    explicit TRegisteredStatement(std::shared_ptr<TStatementRegistry> registry) : FRegistry(std::move(registry)) {}

    // Joins the registry; called once the driver has prepared the statement.
    void Register() { FRegistry->Add(this); }
    // Raises when the connection has closed under the statement.
    void CheckOpen() const;
    // The same, and raises when values are given to a statement without
    // parameter marks.
    void CheckOpenWithoutValues(const QList<QVariant>& values) const;
    // Frees what the driver holds for the statement; it is not run again.
    virtual void ReleaseDriver() = 0;

private:
    std::shared_ptr<TStatementRegistry> FRegistry;
    bool FValid = true;
};
