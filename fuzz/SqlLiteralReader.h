// Reads a SQL literal back as each dialect's engine would, by the quoting
// rules its documentation gives: what the literal fuzz target holds the
// dialect writers to where SQLite cannot read the form itself.
#pragma once

#include "values/Variant.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cctype>
#include <optional>

// The dialect whose literals are read; numbered as the fuzz inputs choose
// them, so the seeds keep choosing the same ones.
enum class TLiteralDialect { Standard, Sqlite, Postgres, Mysql };

// What a literal stands for once read.
struct TReading
{
    // Form starts as Null, so a default-built reading already stands for NULL and its Value stays
    // empty.
    enum TForm { Null, Number, Text, Bytes, Boolean };
    TForm Form = Null;
    // Number: its digits as written; Text: UTF-8; Bytes: the bytes;
    // Boolean: "1" or "0".
    QByteArray Value;
    // DATE, TIME or TIMESTAMP before a text, where the dialect types it.
    QString Keyword;
};

// A number as SQL writes it bare.
inline const QRegularExpression& NumberPattern()
{
    // Anchored at both ends, so nothing may precede or follow the number. 5. and .5 match, while a
    // lone point, a lone sign and an empty text do not. Built once, on first use.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
    return pattern;
}

// Digits in their normal form; digits with an exponent of more than four
// digits (the normal form would run to its length) stand for themselves.
inline QByteArray Normal(const QByteArray& digits)
{
    // indexOf gives -1 for a letter that is absent, so the larger result is the exponent's place
    // in either case, or -1 when there is none.
    const qsizetype e = std::max(digits.indexOf('e'), digits.indexOf('E'));
    // The length compared counts the letter and a sign: 1e+9999 gives 6 and is normalised,
    // 1e+10000 gives 7 and is returned as written.
    if (e >= 0 && digits.size() - e > 6)
        return digits;
    QByteArray normal;
    return NormalDecimal(digits, normal) ? normal : digits;
}

// A recursive-descent reader over one literal. Its methods share the cursor FAt and consume text
// as they match, and an empty optional means the text is not a literal this dialect accepts.
// Failure is final, since the cursor is not put back, and an object serves for one Read because
// the cursor is never rewound.
class TLiteralReader
{
public:
    TLiteralReader(TLiteralDialect dialect, const QString& text) : FDialect(dialect), FText(text) {}

    std::optional<TReading> Read()
    {
        std::optional<TReading> reading = Value();
        // The literal must use up the whole text: NULLx reads as NULL but leaves the x, so it is
        // refused.
        if (!reading || FAt != FText.size())
            return std::nullopt;
        return reading;
    }

private:
    bool Word(QLatin1StringView word)
    {
        // Case counts, so null does not match NULL. A failed match leaves the cursor alone, which
        // lets Value try one prefix after another.
        if (!QStringView(FText).mid(FAt).startsWith(word))
            return false;
        FAt += word.size();
        return true;
    }

    std::optional<TReading> Value()
    {
        if (Word(QLatin1StringView("NULL")))
            return TReading{};
        // For the other two dialects these words fall through to Number, which refuses them.
        if (FDialect == TLiteralDialect::Postgres || FDialect == TLiteralDialect::Standard) {
            if (Word(QLatin1StringView("TRUE")))
                return TReading{TReading::Boolean, "1", {}};
            if (Word(QLatin1StringView("FALSE")))
                return TReading{TReading::Boolean, "0", {}};
        }
        // The space that ends each keyword is part of the match, so TIME cannot match the start of
        // TIMESTAMP. It is trimmed off before the keyword is stored.
        if (FDialect == TLiteralDialect::Standard)
            for (const char* keyword : {"DATE ", "TIME ", "TIMESTAMP "})
                if (Word(QLatin1StringView(keyword))) {
                    std::optional<QString> text = Quoted();
                    if (!text)
                        return std::nullopt;
                    return TReading{TReading::Text, text->toUtf8(), QString::fromLatin1(keyword).trimmed()};
                }
        // The prefix takes in the opening quote and HexDigits takes the closing one, so what must
        // follow starts at the comma.
        if (FDialect == TLiteralDialect::Postgres && Word(QLatin1StringView("decode('"))) {
            std::optional<QByteArray> bytes = HexDigits();
            if (!bytes || !Word(QLatin1StringView(", 'hex')")))
                return std::nullopt;
            return TReading{TReading::Bytes, *bytes, {}};
        }
        // The character set in front makes the hex a text: its bytes become the UTF-8 value as
        // they are. A backslash can arrive this way, as X'5C', though PlainText refuses one in
        // quotes.
        if (FDialect == TLiteralDialect::Mysql && Word(QLatin1StringView("_utf8mb4 X'"))) {
            std::optional<QByteArray> bytes = HexDigits();
            if (!bytes)
                return std::nullopt;
            return TReading{TReading::Text, *bytes, {}};
        }
        // PostgreSQL is left out because X'..' is a bit string there, not bytes.
        if (FDialect != TLiteralDialect::Postgres && Word(QLatin1StringView("X'"))) {
            std::optional<QByteArray> bytes = HexDigits();
            if (!bytes)
                return std::nullopt;
            return TReading{TReading::Bytes, *bytes, {}};
        }
        // PostgreSQL's money, as the amount it is.
        if (FDialect == TLiteralDialect::Postgres && Word(QLatin1StringView("CAST("))) {
            // Number stops at the space before AS, so CAST(12.50 AS money) yields the number
            // 12.50.
            std::optional<TReading> amount = Number();
            if (!amount || !Word(QLatin1StringView(" AS money)")))
                return std::nullopt;
            return amount;
        }
        // Word has already consumed the opening quote, so Escaped starts at the first character of
        // the body.
        if (FDialect == TLiteralDialect::Postgres && Word(QLatin1StringView("E'")))
            return Escaped(FDialect);
        if (FDialect == TLiteralDialect::Standard && Word(QLatin1StringView("U&'")))
            return Escaped(FDialect);
        // Only SQLite's reader understands a parenthesis or char(; in the other dialects both end
        // in Quoted, which refuses anything that does not open with a quote.
        if (FAt < FText.size()
            && (FText[FAt] == QLatin1Char('\'') || FText[FAt] == QLatin1Char('(') || FText.mid(FAt).startsWith(QLatin1String("char("))))
            return FDialect == TLiteralDialect::Sqlite ? SqliteText() : PlainText();
        return Number();
    }

    std::optional<QString> Quoted()
    {
        if (!Word(QLatin1StringView("'")))
            return std::nullopt;
        QString text;
        while (FAt < FText.size()) {
            const QChar c = FText[FAt++];
            if (c != QLatin1Char('\'')) {
                text += c;
                continue;
            }
            // A quote followed by another is one quote of the text, and any other quote ends it:
            // 'it''s' gives it's, and '' gives an empty text, which is not a failure.
            if (FAt < FText.size() && FText[FAt] == QLatin1Char('\'')) {
                text += c;
                ++FAt;
                continue;
            }
            return text;
        }
        // The text ran out before a closing quote.
        return std::nullopt;
    }

    std::optional<TReading> PlainText()
    {
        std::optional<QString> text = Quoted();
        if (!text)
            return std::nullopt;
        // MySQL reads a backslash as an escape, and PostgreSQL may; a plain
        // quote of theirs holds none.
        if ((FDialect == TLiteralDialect::Mysql || FDialect == TLiteralDialect::Postgres) && text->contains(QLatin1Char('\\')))
            return std::nullopt;
        return TReading{TReading::Text, text->toUtf8(), {}};
    }

    std::optional<TReading> SqliteText()
    {
        std::optional<QString> text = SqliteParts();
        if (!text)
            return std::nullopt;
        return TReading{TReading::Text, text->toUtf8(), {}};
    }

    // Quoted runs and char(n), joined by " || ", in groups in parentheses.
    std::optional<QString> SqliteParts()
    {
        QString text;
        do {
            if (Word(QLatin1StringView("("))) {
                // A group is read by the same method, so groups may nest: ('a' || char(10)) || 'b'
                // gives a, a line feed and b.
                std::optional<QString> group = SqliteParts();
                if (!group || !Word(QLatin1StringView(")")))
                    return std::nullopt;
                text += *group;
            } else if (Word(QLatin1StringView("char("))) {
                const qsizetype close = FText.indexOf(QLatin1Char(')'), FAt);
                bool ok = false;
                // Without a closing parenthesis ok stays false, so the placeholder code 0 is never
                // taken for a real char(0).
                const uint code = close < 0 ? 0 : FText.mid(FAt, close - FAt).toUInt(&ok);
                // The code has to fit one UTF-16 unit, so char(65536) is refused.
                if (!ok || code > 0xffff)
                    return std::nullopt;
                text += QChar(char16_t(code));
                FAt = close + 1;
            } else {
                std::optional<QString> run = Quoted();
                if (!run)
                    return std::nullopt;
                text += *run;
            }
        } while (Word(QLatin1StringView(" || ")));
        return text;
    }

    // PostgreSQL's E'..' (\\, \n, \r, \t, \xHH) and the standard's U&'..'
    // (\\, \XXXX); a quote doubled either way.
    std::optional<TReading> Escaped(TLiteralDialect dialect)
    {
        QString text;
        while (FAt < FText.size()) {
            const QChar c = FText[FAt++];
            if (c == QLatin1Char('\'')) {
                if (FAt < FText.size() && FText[FAt] == QLatin1Char('\'')) {
                    text += c;
                    ++FAt;
                    continue;
                }
                return TReading{TReading::Text, text.toUtf8(), {}};
            }
            if (c != QLatin1Char('\\')) {
                text += c;
                continue;
            }
            if (FAt >= FText.size())
                return std::nullopt;
            const QChar e = FText[FAt++];
            if (e == QLatin1Char('\\')) {
                text += e;
                continue;
            }
            if (dialect == TLiteralDialect::Postgres) {
                if (e == QLatin1Char('n') || e == QLatin1Char('r') || e == QLatin1Char('t')) {
                    text += e == QLatin1Char('n') ? QLatin1Char('\n') : e == QLatin1Char('r') ? QLatin1Char('\r') : QLatin1Char('\t');
                    continue;
                }
                if (e != QLatin1Char('x'))
                    return std::nullopt;
            } else {
                // The character just taken is already the first of the four hex digits, so step
                // back to it. PostgreSQL's x is only a marker and stays consumed.
                --FAt;
            }
            const int digits = dialect == TLiteralDialect::Postgres ? 2 : 4;
            bool ok = false;
            const uint code = FText.mid(FAt, digits).toUInt(&ok, 16);
            // Near the end of the text mid returns fewer characters, which could still convert;
            // the size check refuses such a cut-off escape.
            if (!ok || FText.mid(FAt, digits).size() != digits)
                return std::nullopt;
            text += QChar(char16_t(code));
            FAt += digits;
        }
        return std::nullopt;
    }

    std::optional<QByteArray> HexDigits()
    {
        const qsizetype close = FText.indexOf(QLatin1Char('\''), FAt);
        if (close < 0)
            return std::nullopt;
        // Characters outside Latin-1 become question marks here, which the digit check below then
        // refuses.
        const QByteArray hex = FText.mid(FAt, close - FAt).toLatin1();
        FAt = close + 1;
        // fromHex skips characters that are not hex digits, so they must be refused first. The
        // cast keeps a negative char from reaching isxdigit, where it would be undefined.
        for (const char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        // Half a byte is refused: X'ABC' fails, while X'' gives no bytes and succeeds.
        if (hex.size() % 2 != 0)
            return std::nullopt;
        return QByteArray::fromHex(hex);
    }

    std::optional<TReading> Number()
    {
        const qsizetype start = FAt;
        // Gathers every character a number might hold and leaves the order to the pattern: 1-2 is
        // taken whole and then refused. isDigit also accepts digits of other scripts, which
        // toLatin1 turns into question marks that the pattern rejects.
        while (FAt < FText.size() && (FText[FAt].isDigit() || QStringLiteral("+-.eE").contains(FText[FAt])))
            ++FAt;
        const QByteArray digits = FText.mid(start, FAt - start).toLatin1();
        if (!NumberPattern().match(QString::fromLatin1(digits)).hasMatch())
            return std::nullopt;
        return TReading{TReading::Number, digits, {}};
    }

    TLiteralDialect FDialect;
    QString FText;
    // Index of the next unread UTF-16 unit; it equals the text's size once everything is consumed.
    qsizetype FAt = 0;
};
