// SQLite's stored SQL read as tokens: the statements sqlite_master keeps
// as they were written, cut into words, quoted names, strings, numbers and
// punctuation, and put back into one normal form, so that a schema
// comparison never counts spacing, line breaks, comments, the letter case
// of keywords and function names, or how a name is quoted as a difference.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TSqliteToken
{
    enum TKind { Word, QuotedName, String, Number, Punctuation };
    TKind Kind = Word;
    QString Text;
    // Where the token stands in the statement, for cutting it by position.
    qsizetype Start = 0;
    qsizetype End = 0;

    // A bare word, compared without regard to letter case.
    bool Is(const char* keyword) const;
    bool IsPunctuation(const char* text) const;
    // The name a word or quoted name stands for, quotes taken off.
    QString Name() const;
};

using TSqliteTokens = QList<TSqliteToken>;

TSqliteTokens TokenizeSqlite(const QString& sql);

// The tokens from..to (end excluded) in the normal form: keywords upper
// case, function names lower case, names without quotes where they need
// none (else in double quotes), one space between tokens except inside
// parentheses, before commas and around dots.
QString NormalSqlite(const TSqliteTokens& tokens, qsizetype from = 0, qsizetype to = -1);

// The position of the parenthesis that closes the one at open; the end
// when it is never closed.
qsizetype ClosingParenthesis(const TSqliteTokens& tokens, qsizetype open);

// The tokens between the parenthesis at open and its closing one, cut at
// the commas of that level: each part's first and end position.
QList<QPair<qsizetype, qsizetype>> ParenthesisedParts(const TSqliteTokens& tokens, qsizetype open);

// The position just past the object's name in a CREATE statement (CREATE
// [TEMP] TABLE|INDEX|VIEW|TRIGGER [IF NOT EXISTS] [schema.]name), and that
// name's own position in nameAt; -1 when the statement is not one.
qsizetype AfterCreatedName(const TSqliteTokens& tokens, qsizetype* nameAt = nullptr);
