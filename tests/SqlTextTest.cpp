// The parameter marks of a statement's text as each driver reads them.
#include "values/SqlText.h"

#include <gtest/gtest.h>

namespace {

struct TNamedCase
{
    const char* Text;
    const char* Positional;
    // The names in the order of their marks, one for each mark, so ":a, :a" gives "a" twice.
    QStringList Names;
};

// A colon makes a mark only when a name follows it directly, so "::text" and ": c" stay as they
// are. A quote that is never closed runs to the end of the text and hides the marks after it.
TEST(SqlText, NamedMarksBecomeQuestionMarksOutsideQuotes)
{
    const TNamedCase cases[] = {
        {"", "", {}},
        {"SELECT 1", "SELECT 1", {}},
        {"SELECT * FROM t WHERE a = :a AND b = :B_2", "SELECT * FROM t WHERE a = ? AND b = ?", {"a", "B_2"}},
        {"SELECT :a, :a", "SELECT ?, ?", {"a", "a"}},
        {"SELECT x::text FROM t WHERE k = :k", "SELECT x::text FROM t WHERE k = ?", {"k"}},
        {"SELECT ':no', \":no\", `:no` FROM t WHERE k=:yes", "SELECT ':no', \":no\", `:no` FROM t WHERE k=?", {"yes"}},
        {"SELECT 'it''s :no' WHERE a=:a", "SELECT 'it''s :no' WHERE a=?", {"a"}},
        {"SELECT ': ', a FROM t WHERE b = : c", "SELECT ': ', a FROM t WHERE b = : c", {}},
        {"SELECT :ä", "SELECT ?", {"ä"}},
        {"SELECT ':open", "SELECT ':open", {}},
    };
    for (const TNamedCase& c : cases) {
        QStringList names;
        EXPECT_EQ(PositionalText(QString::fromUtf8(c.Text), names), QString::fromUtf8(c.Positional)) << c.Text;
        EXPECT_EQ(names, c.Names) << c.Text;
    }
}

TEST(SqlText, QuestionMarksSplitTheTextWhereTheDriverHonoursTheQuote)
{
    struct TCase
    {
        const char* Text;
        // The characters that open a quoted stretch for the driver in question; a question mark
        // inside one is plain text.
        const char16_t* Quotes;
        // The text between the marks, with an empty last piece when the text ends in a mark.
        QStringList Pieces;
    };
    const TCase cases[] = {
        {"SELECT 1", u"'\"", {"SELECT 1"}},
        {"a = ? AND b = ?", u"'\"", {"a = ", " AND b = ", ""}},
        {"'?' ? \"?\"", u"'\"", {"'?' ", " \"?\""}},
        // Backticks quote only where the server knows them (MySQL).
        {"`?` ?", u"'\"`", {"`?` ", ""}},
        {"`?` ?", u"'\"", {"`", "` ", ""}},
    };
    for (const TCase& c : cases) {
        const TSqlMarks marks = ScanMarks(QString::fromUtf8(c.Text), TMarkStyle::Positional, c.Quotes);
        EXPECT_EQ(marks.Pieces, c.Pieces) << c.Text;
        // Positional marks get an entry in Names too: "a = ? AND b = ?" has two marks and three
        // pieces.
        EXPECT_EQ(marks.Names.size(), marks.Pieces.size() - 1) << c.Text;
    }
}

} // namespace
