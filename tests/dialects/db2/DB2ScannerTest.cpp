#include "dialects/db2/DB2Scanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/db2/DB2Tokens.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(DB2Scanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("db2_scanner.txt"), [] { return std::make_unique<DB2Scanner>(); });
}

TEST(DB2Scanner, TokensUnderSystemNaming)
{
    ExpectScannerCorpus(QStringLiteral("db2_scanner_system.txt"),
                        [] { return std::make_unique<DB2Scanner>(true); });
}

TEST(DB2Scanner, KeywordTable)
{
    using namespace db2;
    ASSERT_EQ(KeywordCount(), 552);
    for (int i = 0; i < KeywordCount(); ++i) {
        const QString w = QString::fromLatin1(KeywordText(i));
        EXPECT_EQ(LookupKeyword(w), KeywordKind(i)) << KeywordText(i);
        EXPECT_EQ(LookupKeyword(w.toUpper()), KeywordKind(i)) << KeywordText(i);
    }
    // Unicode lower-casing only: a word that narrows to a keyword in some code page stays a name.
    EXPECT_EQ(LookupKeyword(QStringLiteral("SELECT")), kwSELECT);
    EXPECT_EQ(LookupKeyword(QString::fromUtf8("s\xc3\xa9lect")), kIdentifier);
    EXPECT_EQ(LookupKeyword(QStringLiteral("selects")), kIdentifier);
    QSet<int32_t> identifierKeywords;
    for (int i = 0; i < IdentifierKeywordCount(); ++i)
        identifierKeywords.insert(IdentifierKeyword(i));
    EXPECT_EQ(identifierKeywords.size(), 480);
    EXPECT_TRUE(identifierKeywords.contains(kwEND_EXEC));
    for (int32_t k : {kwAS, kwALL, kwFROM, kwORDER, kwFETCH, kwROW, kwROWS, kwVALUE, kwB, kwT, kwL})
        EXPECT_TRUE(identifierKeywords.contains(k)) << k;
    for (int32_t k :
         {kwDISTINCT, kwMINUS, kwASC, kwDESC, kwFIRST, kwLAST, kwYEAR, kwDAY, kwLEFT, kwBIT, kTilde})
        EXPECT_FALSE(identifierKeywords.contains(k)) << k;
}

// Blanks skipped but comments not: "/" may then begin a token after the blank a name's reading steps
// over, and it joins no system name with the name before the blank.
TEST(DB2Scanner, CommentsSwitchedOffLeaveASlashAfterABlankToItself)
{
    DB2Scanner scanner(true);
    scanner.SetSkipComments(false);
    scanner.ScanText(QStringLiteral("lib /tab lib/tab"));
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "4⟨lib⟩ 25⟨/⟩ 4⟨tab⟩ 6⟨lib/tab⟩ 0⟨EOF⟩");
}
