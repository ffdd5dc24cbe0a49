#include "sqlcore/common/vqMask.h"

#include <gtest/gtest.h>

namespace {

// LIKE-style masks as the metadata filter uses them ("_" one character, "%" any run).
TEST(Mask, LikeSemantics)
{
    struct Case
    {
        QString Mask, Text;
        bool CaseSensitive, Expected;
    };
    const Case cases[] = {
        {"a%", "a", true, true},
        {"a%", "abc", true, true},
        {"a%", "bac", true, false},
        {"_", "x", true, true},
        {"_", "", true, false},
        {"_", "xy", true, false},
        {"ab", "abc", true, false}, // a literal end does not match a longer text
        {"%c", "abc", true, true},
        {"%b%", "abc", true, true},
        {"%", "", true, true},
        {"", "", true, true},
        {"", "a", true, false},
        // "_" right after "%" still needs a character.
        {"%_x", "x", true, false},
        {"%_x", "ax", true, true},
        {"%_", "", true, false},
        {"%__", "a", true, false},
        {"a%%b", "ab", true, true},
        // Backtracking past an early candidate.
        {"%ab", "aab", true, true},
        {"%a_c", "abcaxc", true, true},
        {"t%_%s", "tables", true, true},
        // Case: sensitive and not, the search after "%" included.
        {"A%", "abc", true, false},
        {"A%", "abc", false, true},
        {"%B", "ab", false, true},
        {"%b", "AB", false, true},
        {"%\u00e9", "CAF\u00c9", false, true},
        // Literal runs: quotes and brackets (no character sets).
        {"\"%\"x", "%x", true, true},
        {"\"%\"x", "ax", true, false},
        {"[_]%", "_abc", true, true},
        {"[_]%", "xabc", true, false},
        {"[ab]", "ab", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesMask(c.Text, c.Mask, c.CaseSensitive), c.Expected)
            << "mask '" << c.Mask.toStdString() << "' text '" << c.Text.toStdString() << "'";
}

TEST(Mask, OtherWildcardCharacters)
{
    TMask mask("*.t?t");
    EXPECT_TRUE(mask.Matches("notes.txt", true));
    EXPECT_FALSE(mask.Matches("notes.tt", true));
}

TEST(Mask, LimitsRaiseInvalidMask)
{
    QString thirty, thirtyOne;
    for (int i = 0; i < 30; ++i)
        thirty += "%a";
    thirtyOne = thirty + "%a";
    EXPECT_NO_THROW(TMask(thirty, '_', '%'));
    EXPECT_THROW(TMask(thirtyOne, '_', '%'), EMaskException);
    EXPECT_THROW(TMask(thirty + "%", '_', '%'), EMaskException) << "a trailing % is the 31st";
    EXPECT_NO_THROW(TMask(QString(128, 'a')));
    EXPECT_THROW(TMask(QString(129, 'a')), EMaskException);
    try {
        TMask(QString(200, '_'), '_', '%');
        FAIL();
    } catch (const EMaskException &e) {
        EXPECT_EQ(e.Message(), "Invalid Mask");
    }
    // Many wildcards against a long text that fails late: no overrun, an answer.
    EXPECT_FALSE(MatchesMask(QString(5000, 'a'), thirty.left(40) + "b", true));
}

} // namespace
