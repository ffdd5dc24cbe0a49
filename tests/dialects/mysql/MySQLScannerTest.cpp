/*
 * Checks how the two MySQL scanners cut a text into tokens and which kind number each word gets.
 * Corpus entries go through both scanners, and the tokens are compared as rendered text, a kind
 * number followed by the token in brackets. The keyword table is tested directly through its
 * lookup and once more through a scan, since names and keywords differ only in the kind they
 * receive.
 */
#include "dialects/mysql/MYSQLScanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/mysql/MYSQLTokens.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Both scanners over one table: "tokens" is what the standard scanner gives, "ansi" what the
// ANSI-quotes scanner gives where it differs.
void CheckCorpus(const QString &File)
{
    for (const CorpusEntry &e : ReadCorpus(File)) {
        const QString sql = e.Value(QStringLiteral("sql"));
        MYSQLScanner standard;
        standard.ScanText(sql);
        EXPECT_EQ(ShowEscapes(RenderTokens(standard)).toStdString(),
                  ShowEscapes(e.Value(QStringLiteral("tokens"))).toStdString())
            << e.Where.toStdString();
        MYSQLANSIScanner ansi;
        ansi.ScanText(sql);
        const QString expected =
            e.Value(e.Has(QStringLiteral("ansi")) ? QStringLiteral("ansi") : QStringLiteral("tokens"));
        EXPECT_EQ(ShowEscapes(RenderTokens(ansi)).toStdString(), ShowEscapes(expected).toStdString())
            << e.Where.toStdString() << " (ANSI quotes)";
        // Positions are checked for the standard scanner alone, and only in entries that state
        // them.
        if (e.Has(QStringLiteral("at"))) {
            EXPECT_EQ(TokenPositions(standard).toStdString(), e.Value(QStringLiteral("at")).toStdString())
                << e.Where.toStdString();
        }
    }
}

} // namespace

TEST(MySQLScanner, TokensOfTheCorpus)
{
    CheckCorpus(QStringLiteral("mysql_scanner.txt"));
}

TEST(MySQLScanner, KeywordTableKinds)
{
    using namespace mysql;
    // The lookup ignores case and matches whole words: "SeLeCt" is found, while "selects" and the
    // empty text give -1.
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"avg", 13},
                 {"timestamp", 250},
                 {"share", 258},
                 {"rollup", 266},
                 {"full", 269},
                 {"escape", 273},
                 {"any", 275},
                 {"trim", 287},
                 {"cast", 315},
                 {"f_connections", 317},
                 {"localtimestamp", 357},
                 {"SeLeCt", kwSELECT},
                 {"F_Version", kwF_VERSION},
                 {"stddev", kwSTDDEV},
                 {"&", kAmp},
                 {"~", kTilde},
                 {"selects", -1},
                 {"", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(LookupKeyword(QString::fromUtf8(c.Word)), c.Kind) << c.Word;
    ASSERT_EQ(KeywordCount(), 321);
    // Looking up each entry's own text must give its own kind, so a word entered twice with
    // different kinds fails here. Kinds 251 to 253 must stay free of keywords.
    for (int i = 0; i < KeywordCount(); ++i) {
        EXPECT_EQ(LookupKeyword(QString::fromLatin1(KeywordText(i))), KeywordKind(i)) << KeywordText(i);
        EXPECT_TRUE(KeywordKind(i) < 251 || KeywordKind(i) > 253) << KeywordText(i);
    }
    // The Unicode lower case of the whole word is compared: a dotted capital I is no "i".
    EXPECT_EQ(LookupKeyword(QStringLiteral("\u0130N")), -1);
    MYSQLScanner scanner;
    scanner.ScanText(QStringLiteral("\u0130N IN"));
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "4⟨\u0130N⟩ 107⟨IN⟩ 0⟨EOF⟩");
}

TEST(MySQLScanner, CommentsSwitchedOffMakeHashInvalid)
{
    MYSQLScanner scanner;
    // Set before ScanText, which does the reading. The "#" then becomes a token of its own, and
    // the "b" behind it is still read instead of being skipped as a comment.
    scanner.SetSkipComments(false);
    scanner.ScanText(QStringLiteral("a # b"));
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "4⟨a⟩ 367⟨#⟩ 4⟨b⟩ 0⟨EOF⟩");
}
