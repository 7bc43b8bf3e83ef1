/*
 * Cuts SQL text into tokens and joins tokens back into text in which equal definitions come out
 * alike. TokenizeSqlite runs first, and the other functions work on its list. The positions they
 * take and return are therefore indexes into that list, while a token's Start and End count
 * characters in the SQL. The ranges ParenthesisedParts gives can go straight to NormalSqlite as
 * from and to. The one thing shared between calls is the keyword set, built once and then only
 * read.
 */
#include "engines/sqlite/SqliteSql.h"

#include <QSet>

namespace {

// The words are held in upper case, so a caller must upper-case a word before looking it up.
// Adding a word has two effects: it is upper-cased when bare, and a quoted name spelled like it
// keeps its quotes.
const QSet<QString>& Keywords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "AND", "AS", "ASC", "AUTOINCREMENT",
              "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE", "COLUMN",
              "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME",
              "CURRENT_TIMESTAMP", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DISTINCT", "DO", "DROP",
              "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXISTS", "FAIL", "FALSE", "FILTER", "FOLLOWING", "FOR",
              "FOREIGN", "FROM", "FULL", "GENERATED", "GLOB", "GROUP", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN",
              "INDEX", "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY",
              "LEFT", "LIKE", "LIMIT", "MATCH", "NATURAL", "NEW", "NO", "NOT", "NOTHING", "NOTNULL", "NULL", "OF", "OFFSET", "OLD",
              "ON", "OR", "ORDER", "OUTER", "OVER", "PARTITION", "PRECEDING", "PRIMARY", "RAISE", "RANGE",
              "RECURSIVE", "REFERENCES", "REGEXP", "REPLACE", "RESTRICT", "RETURNING", "RIGHT", "ROLLBACK", "ROW",
              "ROWS", "SELECT", "SET", "STORED", "STRICT", "TABLE", "TEMP", "TEMPORARY", "THEN", "TO", "TRIGGER",
              "TRUE", "UNBOUNDED", "UNION", "UNIQUE", "UPDATE", "USING", "VALUES", "VIEW", "VIRTUAL", "WHEN",
              "WHERE", "WINDOW", "WITH", "WITHOUT"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Quoted names never count, so a column written "order" is not taken for the keyword.
bool IsKeyword(const TSqliteToken& token)
{
    return token.Kind == TSqliteToken::Word && Keywords().contains(token.Text.toUpper());
}

bool IsWordStart(QChar c)
{
    // QChar holds one UTF-16 unit, so the test from 0x80 up also accepts both halves of a
    // surrogate pair and keeps such a character inside one word.
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool IsWordPart(QChar c)
{
    return IsWordStart(c) || c.isDigit() || c == QLatin1Char('$');
}

// A quoted name as it would be written bare ("Price", [Price] and `Price`
// all as Price), unless it must be quoted (a keyword, a name of other
// characters), then in double quotes, whichever quotes it had.
QString NormalName(const QString& name)
{
    // An empty name fails the first test, before name[0] is read, and comes out as a pair of
    // double quotes.
    bool plain = !name.isEmpty() && IsWordStart(name[0]) && !Keywords().contains(name.toUpper());
    for (qsizetype i = 1; plain && i < name.size(); ++i)
        plain = IsWordPart(name[i]);
    if (plain)
        return name;
    QString quoted = name;
    // Name() has already undoubled the quotes inside, so they are doubled again here: a"b becomes
    // "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

bool TSqliteToken::Is(const char* keyword) const
{
    return Kind == Word && Text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool TSqliteToken::IsPunctuation(const char* text) const
{
    return Kind == Punctuation && Text == QLatin1String(text);
}

QString TSqliteToken::Name() const
{
    if (Kind != QuotedName)
        return Text;
    // The last character tells which quotes were used, as the token's text still has them on.
    const QChar close = Text.endsWith(QLatin1Char(']')) ? QLatin1Char(']') : Text.back();
    QString inner = Text.mid(1, Text.size() - 2);
    // Undoes the doubling for the three symmetrical quotes, so "a""b" gives a"b. Text in brackets
    // has no escape and is taken as it stands.
    if (close != QLatin1Char(']'))
        inner.replace(QString(2, close), QString(close));
    return inner;
}

TSqliteTokens TokenizeSqlite(const QString& sql)
{
    TSqliteTokens tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        TSqliteToken token;
        token.Start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled quote stands for itself; brackets have no escape.
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j stops at n, and the limit keeps the token's end inside the
            // text.
            i = qMin(j + 1, n);
            token.Kind = c == QLatin1Char('\'') ? TSqliteToken::String : TSqliteToken::QuotedName;
        } else if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsWordPart(sql[j]))
                ++j;
            // X'..' is a blob literal, one token.
            if (j == i + 1 && (c == QLatin1Char('x') || c == QLatin1Char('X')) && j < n && sql[j] == QLatin1Char('\'')) {
                const qsizetype end = sql.indexOf(QLatin1Char('\''), j + 1);
                j = end < 0 ? n : end + 1;
                token.Kind = TSqliteToken::String;
            } else {
                token.Kind = TSqliteToken::Word;
            }
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i + 1;
            // Letters are taken along so that 0x1F and 1e5 stay whole. A sign belongs to the
            // number only right after an e: 1e-5 is one token, 1-2 is three.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.')
                             || ((sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-'))
                                 && (sql[j - 1] == QLatin1Char('e') || sql[j - 1] == QLatin1Char('E')))))
                ++j;
            i = j;
            token.Kind = TSqliteToken::Number;
        } else {
            static const char* const pairs[] = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>", "->"};
            qsizetype length = 1;
            for (const char* pair : pairs)
                if (sql.mid(i, 2) == QLatin1String(pair))
                    length = 2;
            // Tested after the pairs because ->> also matches -> and the longer operator must win.
            // A character that fits no operator becomes a token of its own, so nothing is lost.
            if (sql.mid(i, 3) == QLatin1String("->>"))
                length = 3;
            i += length;
            token.Kind = TSqliteToken::Punctuation;
        }
        token.End = i;
        token.Text = sql.mid(token.Start, token.End - token.Start);
        tokens << token;
    }
    return tokens;
}

QString NormalSqlite(const TSqliteTokens& tokens, qsizetype from, qsizetype to)
{
    if (to < 0 || to > tokens.size())
        to = tokens.size();
    QString text;
    for (qsizetype i = from; i < to; ++i) {
        const TSqliteToken& token = tokens[i];
        // A parenthesis at or beyond to is not seen, so the last word of a range is never treated
        // as a call.
        const bool call = i + 1 < to && tokens[i + 1].IsPunctuation("(");
        QString part = token.Text;
        if (token.Kind == TSqliteToken::QuotedName)
            part = NormalName(token.Name());
        else if (IsKeyword(token))
            part = part.toUpper();
        else if (token.Kind == TSqliteToken::Word && call)
            part = part.toLower();
        if (i > from) {
            const TSqliteToken& before = tokens[i - 1];
            // An opening parenthesis is tight only after a name, not after a keyword or an
            // operator. For example, check( [Price]>0 and Abs( x )<9 ) becomes CHECK (Price > 0
            // AND abs(x) < 9).
            const bool tight = before.IsPunctuation("(") || before.IsPunctuation(".") || token.IsPunctuation(")")
                               || token.IsPunctuation(",") || token.IsPunctuation(".") || token.IsPunctuation(";")
                               || (token.IsPunctuation("(") && !IsKeyword(before)
                                   && (before.Kind == TSqliteToken::Word || before.Kind == TSqliteToken::QuotedName));
            if (!tight)
                text += QLatin1Char(' ');
        }
        text += part;
    }
    return text;
}

// The token at open must itself be the opening parenthesis, as it raises the depth to 1.
// Parentheses inside strings or quoted names do not count, being part of those tokens.
qsizetype ClosingParenthesis(const TSqliteTokens& tokens, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (tokens[i].IsPunctuation("("))
            ++depth;
        else if (tokens[i].IsPunctuation(")") && --depth == 0)
            return i;
    }
    return tokens.size();
}

// In (a, f(b, c), d) with open at 0 the parts are 1 to 2, 3 to 9 and 10 to 11; the comma inside f(
// ) lies at depth 1 and cuts nothing.
QList<QPair<qsizetype, qsizetype>> ParenthesisedParts(const TSqliteTokens& tokens, qsizetype open)
{
    QList<QPair<qsizetype, qsizetype>> parts;
    const qsizetype close = ClosingParenthesis(tokens, open);
    qsizetype start = open + 1;
    int depth = 0;
    for (qsizetype i = open + 1; i < close; ++i) {
        if (tokens[i].IsPunctuation("("))
            ++depth;
        else if (tokens[i].IsPunctuation(")"))
            --depth;
        else if (depth == 0 && tokens[i].IsPunctuation(",")) {
            parts << qMakePair(start, i);
            start = i + 1;
        }
    }
    // Empty parentheses give no part at all, since start already equals close.
    if (start < close)
        parts << qMakePair(start, close);
    return parts;
}

qsizetype AfterCreatedName(const TSqliteTokens& tokens, qsizetype* nameAt)
{
    qsizetype i = 0;
    if (i >= tokens.size() || !tokens[i].Is("CREATE"))
        return -1;
    ++i;
    while (i < tokens.size() && (tokens[i].Is("TEMP") || tokens[i].Is("TEMPORARY") || tokens[i].Is("UNIQUE")
                                 || tokens[i].Is("VIRTUAL")))
        ++i;
    if (i >= tokens.size())
        return -1;
    ++i;  // TABLE, INDEX, VIEW or TRIGGER
    // All three words must be there before they are skipped, so an object itself named if is still
    // found.
    if (i + 2 < tokens.size() && tokens[i].Is("IF") && tokens[i + 1].Is("NOT") && tokens[i + 2].Is("EXISTS"))
        i += 3;
    if (i >= tokens.size())
        return -1;
    // With a schema before it, the name is the token after the dot. CREATE TABLE IF NOT EXISTS
    // main.Price (...) sets nameAt to 7 and returns 8.
    if (i + 2 < tokens.size() && tokens[i + 1].IsPunctuation("."))
        i += 2;
    if (nameAt)
        *nameAt = i;
    // This equals tokens.size() when the name is the last token, so check it before using it as an
    // index. On -1 nameAt is left untouched.
    return i + 1;
}
