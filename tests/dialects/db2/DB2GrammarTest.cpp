/*
 * Checks which token sequences the DB2 grammar accepts and at which token it refuses the others,
 * without building a tree. Text is scanned by a DB2Scanner and then recognised from a start rule,
 * either by Recognize, which can switch the lookahead filters off, or by RecognizerOnly, a parser
 * whose builders return nothing. StartOf turns the field name of a corpus entry into that start
 * rule. Further tests question the grammar and the keyword table directly, and the last one
 * measures how many parse paths stay alive on a very long statement.
 */
#include "dialects/db2/DB2Grammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/db2/DB2Scanner.h"
#include "dialects/db2/DB2Tokens.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, bool Filters = true)
{
    DB2Scanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(Db2Grammar().G, scanner, Start, Strict, Filters);
}

// Maps a corpus field to its start rule. "condition" and "criterion" share one rule and differ
// only in strictness, which the caller chooses. An unknown field gives a default TvqRule and no
// error.
TvqRule StartOf(const QString &Field)
{
    const DB2Grammar &g = Db2Grammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.SubSelect;
    if (Field == u"object")
        return g.ObjectName;
    if (Field == u"expression")
        return g.Expression;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"condition" || Field == u"criterion")
        return g.SearchCondition;
    if (Field == u"from")
        return g.TableReference;
    if (Field == u"name")
        return g.AnyIdentifier;
    return TvqRule{};
}

// Recognition alone: no tree is built.
class RecognizerOnly : public TvqGrammarParser
{
public:
    explicit RecognizerOnly(TvqBaseScanner *Scanner) : TvqGrammarParser(Db2Grammar().G, Scanner, nullptr) {}
    // The builders return null, so a RecognizerOnly may be used for recognition and its statistics
    // but not to obtain a tree.
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }
};

} // namespace

TEST(DB2Grammar, AcceptsAndRejectsTheCorpus)
{
    // The lambda is needed because Recognize has a fourth parameter, and a default argument is
    // lost when a function is passed by its pointer. The corpus therefore runs with the filters
    // on.
    ExpectGrammarCorpus(
        QStringLiteral("db2_grammar.txt"), StartOf,
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(DB2Grammar, SubstringAndTrimFormsReadAlikeWithOneRecognitionAndTwo)
{
    // A call's arguments begin with no name before FROM in a first recognition (SUBSTRING's own form): a
    // text only such a call reads is recognised again. TRIM's kind word is no name before a string. One
    // recognition and two read every text alike and refuse the others at the same token.
    const DB2Grammar &g = Db2Grammar();
    // The last field is the token where reading must stop, or empty for accepted text. "f(a FROM
    // b)" stops at FROM because f is no SUBSTRING, while "SUBSTRING(a FROM" gets past FROM and
    // stops at the end. In "TRIM(L 'x' 'y' FROM a)" L and 'x' are used up, so 'y' has no place.
    ExpectOneRecognitionAndTwoAlike(
        {
            {"SUBSTRING(a FROM 1 FOR 3) || SUBSTRING(a, 1, 3) || f(a, b)", g.Expression, ""},
            {"TRIM(LEADING '0' FROM a) || TRIM(L '0' FROM a) || TRIM(L FROM a) || TRIM(L || 'x' FROM a)",
             g.Expression, ""},
            {"TRIM(BOTH FROM a) || TRIM('0' FROM a) || TRIM(FROM a)", g.Expression, ""},
            {"f(a FROM b)", g.Expression, "FROM"},
            {"f(a FROM", g.Expression, "FROM"},
            {"SUBSTRING(a FROM", g.Expression, "EOF"},
            {"TRIM(L 'x' 'y' FROM a)", g.Expression, "'y'"},
            {"SELECT SUBSTRING(a FROM 2), TRIM(T 'x' FROM b) FROM t", g.SelectStatement, ""},
        },
        RecognizeStrictly<DB2Scanner, RecognizerOnly>);
}

TEST(DB2Grammar, FiltersChangeNothing)
{
    // The lookahead filters only prune: every corpus text is accepted or rejected alike without them.
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("db2_grammar.txt"))) {
        // The first field of an entry carries both the start rule, by its name, and the text to
        // read.
        const auto &[field, sql] = e.Fields.front();
        // Only "criterion" entries are read without strictness; both runs must use the same value
        // or they could differ for that reason alone.
        const RecognizeResult with = Recognize(sql, StartOf(field), field != u"criterion", true);
        const RecognizeResult without = Recognize(sql, StartOf(field), field != u"criterion", false);
        EXPECT_EQ(with.Accepted, without.Accepted) << e.Where.toStdString();
        EXPECT_EQ(with.ErrorAt.toStdString(), without.ErrorAt.toStdString()) << e.Where.toStdString();
        // Comparing the decisions catches a filter that leaves the text accepted but leads to
        // another reading of it.
        EXPECT_EQ(with.Decisions, without.Decisions) << e.Where.toStdString();
    }
}

TEST(DB2Grammar, NoDotFollowsANameOrAnExpression)
{
    // The dotted names choose their depth by the dot furthest ahead, which is exact only where no dot can
    // follow the whole name.
    const DB2Grammar &g = Db2Grammar();
    // The follow set holds the tokens that can come right after a rule. In a.b.c the last dot must
    // belong to the name; if a dot could also follow the whole name, the furthest one might not.
    for (TvqRule r : {g.ObjectName, g.ColumnReference, g.Expression})
        EXPECT_FALSE(g.G.FollowOf(r).Contains(db2::kDot)) << g.G.GetRule(r).Name.toStdString();
}

TEST(DB2Grammar, IdentifierKeywordsStandAsNamesAndTheOthersDoNot)
{
    QSet<int32_t> identifierKeywords;
    for (int i = 0; i < db2::IdentifierKeywordCount(); ++i)
        identifierKeywords.insert(db2::IdentifierKeyword(i));
    for (int i = 0; i < db2::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(db2::KeywordText(i));
        const bool accepted = Recognize(word, Db2Grammar().AnyIdentifier, true).Accepted;
        // The check works both ways: it fails for a listed keyword that is refused as a name and
        // for an unlisted one that is accepted.
        EXPECT_EQ(accepted, identifierKeywords.contains(db2::KeywordKind(i))) << word.toStdString();
    }
}

TEST(DB2Grammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    QString text = QStringLiteral("SELECT ");
    // Each round opens one bracket and leaves it open, so the nesting reaches 40. The inner text
    // has about 19 tokens and is repeated 15 times, which gives some 11,500 tokens for the whole
    // loop. Every round ends in a plus sign, so the next round, or the 1 after the loop, supplies
    // the missing operand.
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("- ~ + (");
        for (int j = 0; j < 15; ++j)
            text += QStringLiteral("-a%1 * (b || c) / ~d - f(x, 1) + ").arg(j);
    }
    text += QStringLiteral("1");
    // Closes the 40 brackets opened above; the two counts must stay equal or the statement is
    // refused.
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(") % -x");
    text += QStringLiteral(" FROM t WHERE ");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("NOT (x%1 = - (1) OR y IN (1, 2) AND z NOT LIKE 'a' AND ").arg(i);
    text += QStringLiteral("y = 2");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(")");
    DB2Scanner scanner;
    scanner.ScanText(text);
    // Guards the measurement: a low peak would show little if the text had become short.
    ASSERT_GT(scanner.TokenCount(), 4000);
    RecognizerOnly parser(&scanner);
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    // The list starts with one way point, and Recognize and then Expect carry it forward. What it
    // holds afterwards are the paths that reached the end token, so a count of at least 1 means
    // the statement was accepted.
    list->Add(NewWayPoint(nullptr, 0));
    parser.Recognize(Db2Grammar().SelectStatement, *list);
    parser.Expect(*list, db2::kEnd);
    EXPECT_GE(list->Count(), 1);
    // The list goes back to the cache here, so its count has to be read before this call.
    TvqQBWayPointListsCache::Release(list);
    // A peak of 16 against thousands of tokens shows that the number of paths does not grow with
    // length or nesting depth.
    EXPECT_LE(parser.PeakListSize(), 16);
    RecordProperty("PeakLivePaths", parser.PeakListSize());
    std::printf("peak live paths: %d\n", parser.PeakListSize());
}
