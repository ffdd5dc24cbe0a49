// The Sybase dialect's trees without a server: tree dumps, regenerated text and parse errors.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/sybase/vqSybaseSynProvider.h"
#include "fixtures/tree_dump.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqSybaseSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(SybaseTrees, RegeneratedTextIsStable)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("sybase_regen.txt"), f.Context);
}

TEST(SybaseTrees, TextsBuildTheirTrees)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("sybase_trees.txt"), f.Context);
}

TEST(SybaseTrees, AJoinWithoutOnStaysBareWhateverTheInnerKeywordMode)
{
    // "Inner Join" without ON would no longer parse; a join with ON still follows the mode.
    Fixture f;
    f.Context.DefaultSQLBuilder()->SetInnerKeywordInLinks(skPrintAlways);
    for (const auto &[in, out] :
         {std::pair{"select * from a join b", "Select * From a Join b"},
          std::pair{"select * from c join d on p = 1", "Select * From c Inner Join d On p = 1"}}) {
        std::unique_ptr<TastNode> node =
            ParseFrom(f.Context, QStringLiteral("select"), QString::fromLatin1(in));
        const QString text = Regenerate(f.Context, node.get());
        EXPECT_EQ(text.toStdString(), out);
        EXPECT_EQ(Regenerate(f.Context, ParseFrom(f.Context, QStringLiteral("select"), text).get()), text);
    }
}

// A column of a qualifier and a name is read one way where both are plain and another where either is
// quoted or the column is a keyword: the trees are alike.
TEST(SybaseTrees, QualifiedColumnsOfEveryPartForm)
{
    Fixture f;
    std::unique_ptr<TastNode> node =
        ParseFrom(f.Context, QStringLiteral("expression"),
                  QStringLiteral("t.[b c] + [u].v + t.w + t.rowguidcol + t.\"x\""));
    ASSERT_TRUE(node);
    EXPECT_EQ(DumpTree(node.get()).trimmed().toStdString(), R"(TSQLExpressionOperatorBinary
  TSQLExpressionOperatorBinary
    TSQLExpressionOperatorBinary
      TSQLExpressionOperatorBinary
        TSQLExpressionColumn
          TSQLObjectColumn
            TastTokenIdentifier text="b c" case_sens=1
            TastTokenIdentifier text="t" case_sens=0
        TSQLOperator text="+"
        TSQLExpressionColumn
          TSQLObjectColumn
            TastTokenIdentifier text="v" case_sens=0
            TastTokenIdentifier text="u" case_sens=1
      TSQLOperator text="+"
      TSQLExpressionColumn
        TSQLObjectColumn
          TastTokenIdentifier text="w" case_sens=0
          TastTokenIdentifier text="t" case_sens=0
    TSQLOperator text="+"
    TSQLExpressionColumn
      TSQLObjectColumn
        TastTokenKeyword text="RowGUIDCol"
        TastTokenIdentifier text="t" case_sens=0
  TSQLOperator text="+"
  TSQLExpressionColumn
    TSQLObjectColumn
      TastTokenIdentifier text="x" case_sens=1
      TastTokenIdentifier text="t" case_sens=0)");
    EXPECT_EQ(Regenerate(f.Context, node.get()).toStdString(),
              "t.[b c] + [u].v + t.w + t.RowGUIDCol + t.[x]");
}
