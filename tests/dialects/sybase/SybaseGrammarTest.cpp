// The Sybase grammar without a server: accept/reject with the error token, reserved words, live paths.
#include "dialects/sybase/SybaseGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/sybase/SybaseParser.h"
#include "dialects/sybase/SybaseScanner.h"
#include "dialects/sybase/SybaseTokens.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict = true)
{
    SybaseScanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(SybaseSqlGrammar().G, scanner, Start, Strict);
}

} // namespace

TEST(SybaseGrammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("sybase_grammar.txt"), SybaseSqlGrammar(),
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(SybaseGrammar, OnlyTheNonReservedKeywordsStandAsNames)
{
    const QSet<QString> nonReserved = [] {
        QSet<QString> s;
        for (const char *w : {"auto",     "base64",         "binary",       "cast",
                              "concat",   "cube",           "elements",     "expand",
                              "explicit", "fast",           "fastfirstrow", "force",
                              "hash",     "keep",           "keepfixed",    "loop",
                              "maxdop",   "merge",          "nolock",       "paglock",
                              "raw",      "readcommitted",  "readpast",     "readuncommitted",
                              "remote",   "repeatableread", "robust",       "rollup",
                              "rowlock",  "serializable",   "tablock",      "tablockx",
                              "ties",     "updlock",        "views",        "xlock",
                              "xml",      "xmldata",        "avg",          "sum",
                              "count",    "count_big",      "max",          "min",
                              "left",     "right",          "char",         "nchar",
                              "true",     "false"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    ASSERT_EQ(nonReserved.size(), 50);
    for (int i = 0; i < sybase::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(sybase::KeywordText(i));
        EXPECT_EQ(Recognize(word, SybaseSqlGrammar().Name).Accepted, nonReserved.contains(word))
            << word.toStdString();
        EXPECT_TRUE(Recognize(QStringLiteral("[%1]").arg(word), SybaseSqlGrammar().Name).Accepted)
            << word.toStdString();
    }
}

TEST(SybaseGrammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    SybaseScanner scanner;
    scanner.ScanText(LongExpressionStatement());
    ASSERT_GT(scanner.TokenCount(), 4000);
    SybaseParser parser(&scanner, nullptr);
    bool onePath = false;
    const int peak = PeakLivePaths(parser, SybaseSqlGrammar().SelectStatement, onePath);
    EXPECT_TRUE(onePath);
    // An operand followed by "*" keeps one more path for a token: "*" may begin the "*=" comparison.
    EXPECT_LE(peak, 16);
    RecordProperty("PeakLivePaths", peak);
}

TEST(SybaseGrammar, JoinChainsWithoutOnKeepFewPaths)
{
    // LEFT and RIGHT also stand as aliases ("t RIGHT JOIN u" may join t, called RIGHT, to u): read both
    // ways, each one doubled the readings that went on alike until an ON, which may never come.
    struct Case
    {
        const char *Piece;
        const char *End;
        bool Accepted;
    } cases[] = {
        {" RIGHT JOIN t", "", true},
        {" LEFT JOIN t", "", true},
        {" LEFT JOIN t", " ON 1 = 1", true},
        {" RIGHT JOIN t", " )", false},
    };
    for (const Case &c : cases) {
        QString text = QStringLiteral("SELECT * FROM a");
        for (int i = 0; i < 16; ++i)
            text += QString::fromLatin1(c.Piece) + QString::number(i);
        text += QString::fromLatin1(c.End);
        SybaseScanner scanner;
        scanner.ScanText(text);
        SybaseParser parser(&scanner, nullptr);
        TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
        list->Add(NewWayPoint(nullptr, 0));
        parser.Recognize(SybaseSqlGrammar().SelectStatement, *list);
        parser.Expect(*list, 0);
        EXPECT_EQ(list->Count() > 0, c.Accepted) << text.toStdString();
        TvqQBWayPointListsCache::Release(list);
        EXPECT_LE(parser.PeakListSize(), 32) << text.toStdString();
    }
}

TEST(SybaseGrammar, NoDotFollowsADottedName)
{
    // A name's first part is not read as the whole name before a dot: exact only while no dot can follow
    // an object, nor a column but where a TOP value ends (the select list may begin with a dot there),
    // which is never a column.
    const SybaseGrammar &g = SybaseSqlGrammar();
    EXPECT_FALSE(g.G.FollowOf(g.ObjectName).Contains(sybase::kDot));
    EXPECT_TRUE(Recognize(QStringLiteral("SELECT TOP 5 ..t.c, .t.c FROM t"), g.SelectStatement).Accepted);
    EXPECT_EQ(Recognize(QStringLiteral("SELECT TOP a .b FROM t"), g.SelectStatement).ErrorAt,
              QStringLiteral("a"));
}

TEST(SybaseGrammar, QualifiedColumnsAfterAJoinKeepOnePath)
{
    // An ON condition is read once for the join forms that may hold it, where what may follow it is not
    // known: a qualified column's first part was read there as the whole column too, a path that went on
    // beside the column's up to the dot.
    for (const char *text : {"SELECT * FROM a JOIN b ON a.k = b.k",
                             "SELECT * FROM a x LEFT JOIN b y ON x.k = y.k RIGHT JOIN c z ON z.k = y.k"}) {
        SybaseScanner scanner;
        scanner.ScanText(QString::fromLatin1(text));
        SybaseParser parser(&scanner, nullptr);
        TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
        list->Add(NewWayPoint(nullptr, 0));
        parser.Recognize(SybaseSqlGrammar().SelectStatement, *list);
        parser.Expect(*list, 0);
        EXPECT_EQ(list->Count(), 1) << text;
        TvqQBWayPointListsCache::Release(list);
        EXPECT_EQ(parser.PeakListSize(), 1) << text;
    }
}

TEST(SybaseGrammar, CastBeforeABracketReadsAlikeWithOneRecognitionAndTwo)
{
    // CAST before "(" is no call in a first recognition: where that leaves no reading (a call CAST(x)), the
    // text is recognised again. One recognition and two read every text alike and refuse the others at
    // the same token.
    const SybaseGrammar &g = SybaseSqlGrammar();
    ExpectOneRecognitionAndTwoAlike(
        {
            {"CAST(x AS int)", g.Expression, ""},
            {"CAST(x)", g.Expression, ""},
            {"cast (x, y) + 1", g.Expression, ""},
            {"CAST(x AS int) + CAST(y)", g.Expression, ""},
            {"dbo.CAST(x)", g.Expression, ""},
            {"CAST(x AS int", g.Expression, "EOF"},
            {"CAST(x", g.Expression, "EOF"},
            {"CAST(x AS)", g.Expression, ")"},
            {"SELECT CAST(a AS varchar(10)), Sum(b), CAST(c) FROM t GROUP BY a", g.SelectStatement, ""},
        },
        RecognizeStrictly<SybaseScanner, SybaseParser, nullptr>);
}

TEST(SybaseGrammar, JoinFormsAreThoseOfEachTextReadInTurn)
{
    // The join guards' table of the last text is kept for the next guard that asks: texts of as many
    // tokens, with JOINs at the same places, must each read in a first recognition, whatever came before.
    ExpectEachReadInAFirstRecognition<SybaseScanner, SybaseParser, nullptr>(
        SybaseSqlGrammar().SelectStatement, {
                                                "select * from t1 join t2 join t3 on t2.a = t3.a",
                                                "select * from t1 join t2 join t3 , t4 , t5 , t6 , t7",
                                                "select * from t1 join t2 join t3 on t2.a = t3.a",
                                                "select * from t1 join t2 on t2.a = t3.a join t3",
                                                "select * from t1 join t2 join t3 , t4 , t5 , t6 , t7",
                                            });
}
