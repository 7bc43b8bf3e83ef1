// Parameters and SQL text: the ":name" marks of a query's text, found and
// replaced by the placeholder the driver takes.
#include "connections/SqlText.h"

namespace {

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Replaces each ":name" outside quotes with "?" and returns the names in
// order. "::" (a cast) is no parameter.
QString PositionalText(const QString& text, QStringList& names)
{
    QString out;
    out.reserve(text.size());
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        // MySQL quotes names in backticks.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < text.size() && text[i + 1] == QLatin1Char(':')) {
            out += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < text.size() && IsIdentifierChar(text[i + 1])) {
            qsizetype end = i + 1;
            while (end < text.size() && IsIdentifierChar(text[end]))
                ++end;
            names << text.mid(i + 1, end - i - 1);
            out += QLatin1Char('?');
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}
