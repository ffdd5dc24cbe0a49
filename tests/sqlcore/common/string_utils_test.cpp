#include "sqlcore/common/vqFormat.h"
#include "sqlcore/common/vqStringUtils.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    QString Input;
    QString Expected;
};

TEST(StringUtils, SQLQuoteAndUnquote)
{
    const TextCase quote[] = {{"", "''"}, {"abc", "'abc'"}, {"it's", "'it''s'"}, {"'", "''''"}};
    for (const TextCase &c : quote)
        EXPECT_EQ(SQLQuote(c.Input), c.Expected) << c.Input.toStdString();

    const TextCase unquote[] = {
        {"'", "'"},          // one quote character stays
        {"''", ""},          // two quote characters are an empty string
        {"'it''s'", "it's"}, // doubled inner quotes undoubled
        {"'a'b'", "a'b"},    // a single inner quote stays
        {"abc", "abc"},      // not quoted
        {"'abc", "'abc"},    // unterminated
        {"", ""},
    };
    for (const TextCase &c : unquote)
        EXPECT_EQ(SQLUnquote(c.Input), c.Expected) << c.Input.toStdString();
    for (const QString &text : {QString("x"), QString("o'clock"), QString("''"), QString()})
        EXPECT_EQ(SQLUnquote(SQLQuote(text)), text);
}

TEST(StringUtils, QuoteAndUnquoteIdentifier)
{
    struct Case
    {
        QString Text, Open, Close, Expected;
    };
    const Case quote[] = {
        {"a]b", "[", "]", "[a]]b]"},
        {"my \"x\"", "\"", "\"", "\"my \"\"x\"\"\""},
        {"\u0418\u043c\u044f", "`", "`", "`\u0418\u043c\u044f`"},
    };
    for (const Case &c : quote)
        EXPECT_EQ(QuoteIdentifier(c.Text, c.Open, c.Close), c.Expected);

    const Case unquote[] = {
        {"[a]]b]", "[", "]", "a]b"},
        {"abc", "\"", "\"", "abc"},
        {"[abc", "[", "]", "[abc"}, // unterminated: kept as written, no character lost
        {"[]", "[", "]", ""},
        {"[", "[", "]", "["},
        {"\"a\"\"b\"", "\"", "\"", "a\"b"},
        {"n'x'", "N'", "'", "x"}, // the opening quote is compared without regard to case
        {"xabcX", "X", "x", "abc"},
        {"`a```", "`", "`", "a`"}, // pairs are taken from the left; a quote alone stays
        {"`a`b`", "`", "`", "a`b"},
        {"```", "`", "`", "`"},
        {"````", "`", "`", "`"},
        {"`````", "`", "`", "``"},
        {"``", "`", "`", ""},
        {"]a]", "[", "]", "]a]"},
        {"[a]b", "[", "]", "[a]b"},
        {"[a]]]]b]", "[", "]", "a]]b"},
        {"\"\u0418\"\"\u044f\"", "\"", "\"", "\u0418\"\u044f"},
    };
    for (const Case &c : unquote)
        EXPECT_EQ(UnquoteIdentifier(c.Text, c.Open, c.Close), c.Expected) << c.Text.toStdString();
}

TEST(StringUtils, WideStartsTextAndReplace)
{
    EXPECT_TRUE(WideStartsText("sel", "SELECT 1"));
    EXPECT_TRUE(WideStartsText("", "x"));
    EXPECT_FALSE(WideStartsText("selectx", "SELECT"));

    struct Case
    {
        QString Text, Old, New;
        int Flags;
        QString Expected;
    };
    const Case cases[] = {
        {"a.b.c", ".", "::", 0, "a::b.c"},
        {"a.b.c", ".", "::", rfReplaceAll, "a::b::c"},
        {"Connected = True", "connected = true", "Connected = False", rfIgnoreCase, "Connected = False"},
        {"x AND y and z", "and", "OR", rfReplaceAll | rfIgnoreCase, "x OR y OR z"},
        {"x AND y", "and", "OR", rfReplaceAll, "x AND y"},
        // Upper-casing "ß" gives two letters; positions must still refer to the original text.
        {"straße ok OK", "ok", "fine", rfReplaceAll | rfIgnoreCase, "straße fine fine"},
        {"aaa", "aa", "b", rfReplaceAll, "ba"},
        {"abc", "", "x", rfReplaceAll, "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WideStringReplace(c.Text, c.Old, c.New, c.Flags), c.Expected) << c.Text.toStdString();
}

TEST(Format, PositionalAndSequentialPlaceholders)
{
    struct Case
    {
        QString Pattern;
        QVariantList Args;
        QString Expected;
    };
    const Case cases[] = {
        {" Unexpected token \"%0:s\" at line %1:d, pos %2:d",
         {"FROM", 3, 14},
         " Unexpected token \"FROM\" at line 3, pos 14"},
        {"%1:s before %0:s", {"a", "b"}, "b before a"},
        {"%1:s then %s", {"a", "b", "c"}, "b then c"}, // a plain one follows the last index used
        {"Unknown object name: \"%s\"", {"t"}, "Unknown object name: \"t\""},
        {"100%% sure", {}, "100% sure"},
        {"%5d|%-5s|%.3d", {42, "ab", 7}, "   42|ab   |007"},
        {"%x %.2f %g", {255, 3.14159, 0.5}, "FF 3.14 0.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vqFormat(c.Pattern, c.Args), c.Expected) << c.Pattern.toStdString();
}

// Arguments are data: a "%" inside a token or a message argument is printed, never interpreted; a
// broken translation keeps its placeholders visible instead of failing.
TEST(Format, ArgumentsAreNeverFormatsAndBrokenPatternsSurvive)
{
    struct Case
    {
        QString Pattern;
        QVariantList Args;
        QString Expected;
    };
    const Case cases[] = {
        {"Unexpected token \"%s\"", {"%1:s%s%d"}, "Unexpected token \"%1:s%s%d\""},
        {"Error: %s", {"50% done"}, "Error: 50% done"},
        {"at %2:d", {"a"}, "at %2:d"},  // missing argument stays as written
        {"100% sure", {}, "100% sure"}, // "% s" is no placeholder
        {"trailing %", {}, "trailing %"},
        {"%s and %s", {"one"}, "one and %s"},
        {"%d rows", {"many"}, "many rows"}, // a non-number for %d is shown as it is
    };
    for (const Case &c : cases)
        EXPECT_EQ(vqFormat(c.Pattern, c.Args), c.Expected) << c.Pattern.toStdString();
    EXPECT_LE(vqFormat("%99999999999d", {1}).size(), 10000) << "a huge width must not allocate without limit";
}

} // namespace
