// The SQL:2003 dialect without a server: scanner tokens, the keyword table, accept/reject with the
// error token.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/SQL2003Grammar.h"
#include "dialects/generic/SQL2003Scanner.h"
#include "dialects/generic/SQL2003Tokens.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict)
{
    SQL2003Scanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(Sql2003Grammar().G, scanner, Start, Strict, true);
}

} // namespace

TEST(Sql2003Scanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("sql2003_scanner.txt"),
                        [] { return std::make_unique<SQL2003Scanner>(); });
}

TEST(Sql2003Scanner, KeywordTableKinds)
{
    using namespace sql2003;
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"abs", 11},          {"end", 98},
                 {"escape", 100},      {"year", 298},
                 {"asc", 304},         {"zone", 326},
                 {"SELECT", kwSELECT}, {"~", kTilde},
                 {"top", kIdentifier}, {"end-exec", kIdentifier},
                 {"", kIdentifier}};
    for (const Case &c : cases) {
        const QString w = QString::fromUtf8(c.Word);
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), c.Kind) << c.Word;
    }
    ASSERT_EQ(KeywordCount(), 299);
    QSet<int32_t> kinds;
    for (int i = 0; i < KeywordCount(); ++i) {
        const QString w = QString::fromLatin1(KeywordText(i));
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), KeywordKind(i)) << KeywordText(i);
        EXPECT_NE(KeywordKind(i), kEndExec);
        kinds.insert(KeywordKind(i));
    }
    EXPECT_EQ(kinds.size(), KeywordCount());
    // The Unicode lower case of the whole word is compared: a dotted capital I is no "i".
    const QString dotted = QStringLiteral("\u0130N");
    EXPECT_EQ(LookupKeyword(dotted.constData(), static_cast<int>(dotted.size())), kIdentifier);
}

TEST(Sql2003Grammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("sql2003_grammar.txt"), Sql2003Grammar(),
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

