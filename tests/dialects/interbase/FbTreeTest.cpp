// Firebird tree building: regenerated text and its stability, and the constructs refused at their token.
#include "DialectTestSupport.h"
#include "IBFamilyRecognizer.h"
#include "RowLimitChecks.h"
#include "dialects/interbase/FBNodes.h"
#include "dialects/interbase/FBParser.h"
#include "dialects/interbase/FBScanner.h"
#include "dialects/interbase/FBTokens.h"
#include "dialects/interbase/vqFbSynProvider.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <gtest/gtest.h>

namespace {

// Parses Firebird SQL into trees and compares the text written back from them, which shows at once
// whether a clause, flag or bracket was lost. Other tests ask the provider directly what each
// server version supports, read and rewrite row limits, or drive the parser without a context to
// count its live paths. Most tests share this fixture, in which the provider is declared before
// the context that borrows it and so outlives it.
struct Fixture
{
    TvqFirebirdSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture()
    {
        // A new provider stands at svFirebird2, which is too low for SIMILAR TO, so the version is
        // raised before anything is parsed.
        Provider.SetServerVersion(svFirebird2_5);
        Context.SetSyntaxProvider(&Provider);
    }
};

} // namespace

TEST(FbTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("fb_regen.txt"), f.Context);
}

TEST(FbProvider, VersionGatesListsAndAnswers)
{
    TvqFirebirdSyntaxProvider p;
    EXPECT_EQ(p.ServerVersion(), svFirebird2);
    const struct
    {
        TvqFirebirdVersion Version;
        // The code is the version times ten, so 1.5 gives 15.
        int Code;
        int Aggregates;
        bool Nulls;
        bool Derived;
    } cases[] = {{svFirebird1, 10, 5, false, false},
                 {svFirebird1_5, 15, 5, true, false},
                 {svFirebird2, 20, 6, true, true},
                 {svFirebird2_5, 25, 6, true, true}};
    // One provider goes through all the versions, so its answers must follow the current setting.
    // The name list is new in each pass, so no count carries over from the version before.
    for (const auto &c : cases) {
        p.SetServerVersion(c.Version);
        EXPECT_EQ(p.ServerVersionCode(), c.Code);
        QStringList names;
        p.GetAggregateFunctions(names);
        EXPECT_EQ(names.size(), c.Aggregates) << c.Code;
        EXPECT_EQ(p.SupportsNullsOrdering(), c.Nulls) << c.Code;
        EXPECT_EQ(p.SupportsDerivedTables(), c.Derived) << c.Code;
        EXPECT_EQ(p.SupportsDerivedTablesInSubQueries(), c.Derived) << c.Code;
    }
    // The loop leaves the provider at 2.5, so these counts and names belong to that version.
    QStringList builtins;
    p.GetBuiltinFunctionNames(builtins);
    ASSERT_EQ(builtins.size(), 92);
    EXPECT_EQ(builtins.front(), QStringLiteral("Abs"));
    EXPECT_EQ(builtins.back(), QStringLiteral("Yearday"));
    // A name entered twice would show here as 2.
    EXPECT_EQ(builtins.count(QStringLiteral("Right")), 1);
    EXPECT_EQ(p.GetDescription(), QStringLiteral("Firebird"));
    // The two type names differ in letter case as well: a varying character type takes a length,
    // an integer does not.
    EXPECT_FALSE(p.IsSizelessType(QStringLiteral("Character Varying")));
    EXPECT_TRUE(p.IsSizelessType(QStringLiteral("integer")));

    TvqFirebirdSyntaxProvider copy;
    // A new provider would answer svFirebird2, so reading 2.5 here proves that Assign carried the
    // version over.
    copy.Assign(&p);
    EXPECT_EQ(copy.ServerVersion(), svFirebird2_5);
}

TEST(FbProvider, TheServerVersionGatesWhatTheParserReads)
{
    Fixture f;
    // The version changes while the context already holds the provider; the next parse must follow
    // it without the provider being set again.
    f.Provider.SetServerVersion(svFirebird1);
    EXPECT_THROW(f.Context.ParseSelectStatement(QStringLiteral("select a from t where a similar to 'x'")),
                 EvqSQLError);
    f.Provider.SetServerVersion(svFirebird2_5);
    EXPECT_NO_THROW(f.Context.ParseSelectStatement(QStringLiteral("select a from t where a similar to 'x'")));
}

TEST(FbTrees, LongExpressionsKeepFewPaths)
{
    const QString text = IBFamilyLongExpression();
    FBScanner scanner;
    scanner.ScanText(text);
    // Guards the limit below: with a short text a low peak would prove nothing.
    ASSERT_GT(scanner.TokenCount(), 4000);
    FBParser parser(&scanner, nullptr);
    bool onePath = false;
    const int peak = PeakLivePaths(parser, FirebirdGrammar().SelectStatement, onePath);
    EXPECT_TRUE(onePath);
    // With over 4000 tokens, an ambiguity left open at every term would soon pass 64 paths. The
    // peak also goes into the test report, so growth below the limit can be seen.
    EXPECT_LE(peak, 64);
    RecordProperty("PeakLivePaths", peak);
}

namespace {

// Expects a statement whose first item is a select block built under the Firebird provider; with
// any other extender the cast gives null.
TFirebirdSQLSubQuerySelectExpressionExtender *BlockExtender(TSQLSubSelectStatement &Statement)
{
    return dynamic_cast<TFirebirdSQLSubQuerySelectExpressionExtender *>(Statement.GetItem(0)->Extender());
}

// Writes with the default builder of the node's own context, so that context must still be alive.
QString TextOf(TastNode &Node)
{
    return Node.GetSQL(Node.Context()->DefaultSQLBuilder());
}

} // namespace

TEST(FbTrees, AFirstOrSkipValueThatIsNotAPrimaryIsWrittenInBrackets)
{
    Fixture f;
    struct Case
    {
        const char *First;
        const char *Skip;
        const char *Out;
    };
    // A sum, a product or a signed value gets brackets from the writer. "(5)" already has its own
    // and gets no second pair, while a name, a call and a sub-query are written as they are.
    const Case cases[] = {
        {"a + 1", "2 * b", "Select First (a + 1) Skip (2 * b) x From t"},
        {"-1", "- ?", "Select First ( -1) Skip ( - ?) x From t"},
        {"(5)", "n", "Select First (5) Skip n x From t"},
        {"coalesce(n, 1)", "(select max(b) from u)",
         "Select First Coalesce(n, 1) Skip (Select Max(b) From u) x From t"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TSQLSelectStatement> s =
            f.Context.ParseSelectStatement(QStringLiteral("select x from t"));
        // The clause is put together by hand from separately parsed expressions, so a value such
        // as a + 1 reaches the writer without brackets of its own.
        auto clause = std::make_unique<TSQLSubQueryFirstSkipClause>(&f.Context);
        clause->First.reset(f.Context.ParseExpression(QString::fromLatin1(c.First)));
        clause->Skip.reset(f.Context.ParseExpression(QString::fromLatin1(c.Skip)));
        ASSERT_TRUE(clause->First && clause->Skip) << c.First;
        // The extender takes ownership here and clause is empty afterwards, so its values must be
        // set and checked before this line.
        BlockExtender(*s)->FirstSkip.reset(std::move(clause));
        const QString out = TextOf(*s);
        EXPECT_EQ(out.toStdString(), c.Out);
        // The written text must parse again and come out unchanged, which shows the added brackets
        // do not pile up.
        std::unique_ptr<TSQLSelectStatement> again = f.Context.ParseSelectStatement(out);
        EXPECT_EQ(TextOf(*again).toStdString(), c.Out);
    }
}

// A select item may open with "(" right after FIRST's or SKIP's value: a name there is the value, and the
// bracket the item, not a call's arguments; a call keeps its own.
TEST(FbTrees, ABracketAfterAFirstOrSkipValueOpensTheFirstItem)
{
    Fixture f;
    // The spacing in Out tells the two readings apart: a call is written with its bracket
    // attached, as in Coalesce(a, b), while "f (a) x" is the value f followed by the item (a) with
    // alias x.
    const struct
    {
        const char *In;
        const char *Out;
    } cases[] = {
        {"select first 5 (a) from t", "Select First 5 (a) From t"},
        {"select first f (a) x from t", "Select First f (a) x From t"},
        {"select first n skip m (select 1 from u) from t", "Select First n Skip m (Select 1 From u) From t"},
        {"select first 1 skip f (1), g from t", "Select First 1 Skip f (1), g From t"},
        {"select first 1 coalesce (a, b) from t", "Select First 1 Coalesce(a, b) From t"},
        {"select first left(s, 2) (a) from t", "Select First Left(s, 2) (a) From t"},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(QString::fromLatin1(c.In));
        EXPECT_EQ(TextOf(*s).toStdString(), c.Out) << c.In;
    }
}

TEST(FbTrees, FirebirdClausesAndFlagsSurviveACopy)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(
        QStringLiteral("select first 1 skip 2 a from t where a not starting with 'x' and b not containing "
                       "'y' order by a rows 3 to 4 for update of a"));
    // A clause or NOT flag that the clone forgets would be missing from the text below, so a new
    // Firebird field needs its words added to this statement.
    std::unique_ptr<TSQLSelectStatement> copy = astClone(*s, &f.Context);
    EXPECT_EQ(TextOf(*copy).toStdString(), "Select First 1 Skip 2 a From t Where a Not Starting With 'x' And "
                                           "b Not Containing 'y' Order By a Rows 3 To 4 For Update Of a");
}

TEST(FbProvider, RowLimitsAreReadFromFirstAndSkip)
{
    Fixture f;
    // Each row gives the statement, whether a limit can be read, then the skipped count before the
    // row count. ROWS is not read as FIRST, and a FIRST inside one branch of a union does not
    // limit the whole result.
    ExpectRowLimitReads(f.Context, f.Provider,
                        {
                            {"select first 10 skip 20 a from t", true, "20", "10"},
                            {"select first (n + 1) a from t", true, "", "(n + 1)"},
                            {"select a from t rows 5", false, "", ""},
                            {"select first 1 a from t union select b from u", false, "", ""},
                        });
}

TEST(FbProvider, RowLimitRewritesTakeIntegersOnly)
{
    Fixture f;
    ExpectRowLimitRewrites(
        f.Context, f.Provider,
        {
            {"select a from t", "20", "10", "Select First 10 Skip 20 a From t"},
            {"select first 5 skip 1 a from t rows 2", "", "7", "Select First 7 a From t Rows 2"},
            {"select first 5 skip 1 a from t", "", "", "Select a From t"},
            {"select a from t union select b from u", "2", "1",
             "Select First 1 Skip 2 * From (Select a a From t union Select b From u) q"},
        });
}
