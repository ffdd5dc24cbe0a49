// InterBase tree building and the provider: written text and its stability, trees of the cases that
// decide a reading, name lists and capabilities, row limits, and the live paths of a long expression.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "IBFamilyRecognizer.h"
#include "dialects/interbase/IBGrammar.h"
#include "dialects/interbase/IBNodes.h"
#include "dialects/interbase/IBParser.h"
#include "dialects/interbase/IBScanner.h"
#include "dialects/interbase/IBTokens.h"
#include "dialects/interbase/vqIBSynProvider.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <gtest/gtest.h>

namespace {

// Parses InterBase statements into trees and checks the trees and the SQL written back from them.
// Most tests take a Fixture, whose provider is declared before the context and so outlives it, and
// parse through that context. The long-expression test instead runs a scanner and parser directly,
// to measure how many readings the parser follows at once.
struct Fixture
{
    TvqIBSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

QString TextOf(TastNode &Node)
{
    return Node.GetSQL(Node.Context()->DefaultSQLBuilder());
}

} // namespace

TEST(IbTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("ib_regen.txt"), f.Context);
}

TEST(IbTrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("ib_trees.txt"), f.Context);
}

TEST(IbTrees, LongExpressionsKeepFewPaths)
{
    const QString text = IBFamilyLongExpression();
    IBScanner scanner;
    scanner.ScanText(text);
    // Guards the input itself: on a short text a low peak would prove little.
    ASSERT_GT(scanner.TokenCount(), 4000);
    IBParser parser(&scanner, nullptr);
    bool onePath = false;
    const int peak = PeakLivePaths(parser, InterBaseGrammar().SelectStatement, onePath);
    EXPECT_TRUE(onePath);
    // The bound is fixed although the text has over 4000 tokens, so paths that multiply with each
    // nested bracket or prefix sign would break it.
    EXPECT_LE(peak, 64);
    RecordProperty("PeakLivePaths", peak);
}

TEST(IbTrees, ClausesAndFlagsSurviveACopyAndTheLayout)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(QStringLiteral(
        "select transaction t1 distinct a from t where a not starting with 'x' and b not "
        "containing 'y' plan sort merge (t order i) union select b from u order by 1 rows 1 by "
        "2 percent with ties for update of a"));
    // The text is written from the clone, so a clause or flag that copying loses, such as WITH
    // TIES or the NOT before STARTING, would be missing from the result.
    std::unique_ptr<TSQLSelectStatement> copy = astClone(*s, &f.Context);
    EXPECT_EQ(
        TextOf(*copy).toStdString(),
        "Select Transaction t1 Distinct a From t Where a Not Starting With 'x' And b Not Containing 'y' "
        "Plan Sort Merge (t Order i) union Select b From u Order By 1 Rows 1 By 2 Percent With Ties For "
        "Update Of a");
}
