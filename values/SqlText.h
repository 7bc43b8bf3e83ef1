// Parameters and SQL text: the one scanner that finds the parameter marks
// of a statement's text outside its quotes. The layer reads ":name" marks
// and sends "?" in their place; each driver then writes the placeholder its
// server takes ("?", "$n", or the value as a literal) at the "?" marks.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Which marks a text holds: ":name" (where "::", a cast, is no mark) or "?".
enum class TMarkStyle { Named, Positional };

// A text taken apart at its marks: Pieces holds the text around the marks,
// one more than there are marks; Names holds each mark's name in order
// (empty for "?").
struct TSqlMarks
{
    QStringList Pieces;
    QStringList Names;
};

// Marks inside a quote opened by one of quotes (up to the same character)
// are text.
TSqlMarks ScanMarks(const QString& text, TMarkStyle style, QStringView quotes);

// Replaces each ":name" outside quotes (', " and MySQL's backtick) with "?"
// and returns the names in order. "::" (a cast) is no parameter.
QString PositionalText(const QString& text, QStringList& names);
