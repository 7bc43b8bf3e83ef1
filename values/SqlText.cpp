// Parameters and SQL text: the one scanner that finds the parameter marks
// of a statement's text outside its quotes.
#include "values/SqlText.h"

namespace {

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Walks the text once, copying into the current piece. A mark closes that piece and opens an empty
// one, so "a=:x and b=:y" gives the pieces "a=", " and b=" and "" with the names x and y.
TSqlMarks ScanMarks(const QString& text, TMarkStyle style, QStringView quotes)
{
    TSqlMarks marks;
    marks.Pieces << QString();
    QString* piece = &marks.Pieces.last();
    piece->reserve(text.size());
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            *piece += c;
            // A doubled quote, as in 'it''s', closes the quote and opens it again at once, so the
            // text after it still counts as quoted.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (quotes.contains(c)) {
            quote = c;
            *piece += c;
            continue;
        }
        if (style == TMarkStyle::Positional && c == QLatin1Char('?')) {
            marks.Names << QString();
            marks.Pieces << QString();
            // Appending can move the list's strings, so the pointer has to be taken anew.
            piece = &marks.Pieces.last();
            continue;
        }
        if (style == TMarkStyle::Named && c == QLatin1Char(':') && i + 1 < text.size()) {
            if (text[i + 1] == QLatin1Char(':')) {
                *piece += QStringLiteral("::");
                ++i;
                continue;
            }
            if (IsIdentifierChar(text[i + 1])) {
                qsizetype end = i + 1;
                while (end < text.size() && IsIdentifierChar(text[end]))
                    ++end;
                marks.Names << text.mid(i + 1, end - i - 1);
                marks.Pieces << QString();
                piece = &marks.Pieces.last();
                // The loop's own ++i then goes on at the first character after the name.
                i = end - 1;
                continue;
            }
        }
        *piece += c;
    }
    return marks;
}

// Adds to names without clearing it, so names already there stay in front.
QString PositionalText(const QString& text, QStringList& names)
{
    // MySQL quotes names in backticks; a colon inside one is no mark.
    const TSqlMarks marks = ScanMarks(text, TMarkStyle::Named, u"'\"`");
    names << marks.Names;
    return marks.Pieces.join(QLatin1Char('?'));
}
