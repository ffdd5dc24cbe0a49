// Union groups and union subqueries: the loaded structure, operators, moves, brackets, and a member's
// own ORDER BY.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

class Unions : public ModelFixture
{
protected:
    TvqQuery *Root() const { return Builder->RootQuery(); }
};

TEST_F(Unions, BracketedExceptLoadsAsNestedGroup)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL (SELECT b FROM u EXCEPT SELECT c FROM v)"));
    ASSERT_EQ(Root()->GetCount(), 2);
    EXPECT_TRUE(dynamic_cast<TvqUnionSubQuery *>(Root()->GetItem(0)));
    auto *Group = dynamic_cast<TvqUnionGroup *>(Root()->GetItem(1));
    ASSERT_TRUE(Group);
    ASSERT_EQ(Group->GetCount(), 2);
    EXPECT_EQ(Group->GetUnionOperatorText().toStdString(), "UNION All");
    EXPECT_EQ(Group->GetItem(1)->GetUnionOperatorText().toStdString(), "EXCEPT");
    EXPECT_EQ(Root()->UnionSubQueries().size(), 3);
    EXPECT_TRUE(Root()->HasUnions());
    EXPECT_EQ(Sql(), "Select a From t UNION All (Select b From u EXCEPT Select c From v)");
}

TEST_F(Unions, OperatorTextEdits)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u"));
    TvqQueryBase *Second = Root()->GetItem(1);
    int Updates = 0;
    Builder->OnSQLUpdated = [&](TvqQueryBuilder *) { ++Updates; };
    Second->SetUnionOperatorText(QStringLiteral("union all"));
    EXPECT_EQ(Updates, 0);
    Second->SetUnionOperatorText(QStringLiteral("EXCEPT"));
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(Sql(), "Select a From t EXCEPT Select b From u");
}

TEST_F(Unions, MovingTheFirstOperandRightHandsOverTheOperator)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u EXCEPT SELECT c FROM v"));
    auto *First = static_cast<TvqUnionSubQuery *>(Root()->GetItem(0));
    First->MoveRight();
    // The operand that became first keeps its own operator, which is not written while it stays first.
    EXPECT_EQ(Sql(), "Select b From u Union All Select a From t EXCEPT Select c From v");
    EXPECT_EQ(Root()->UnionSubQueries().first(), Root()->GetItem(0));
}

TEST_F(Unions, RemovingBracketsGivesTheGroupOperatorToItsFirstOperand)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t EXCEPT (SELECT b FROM u UNION SELECT c FROM v)"));
    auto *Group = static_cast<TvqUnionGroup *>(Root()->GetItem(1));
    Group->RemoveBrackets();
    ASSERT_EQ(Root()->GetCount(), 3);
    EXPECT_EQ(Root()->GetItem(1)->GetUnionOperatorText().toStdString(), "EXCEPT");
    EXPECT_EQ(Sql(), "Select a From t EXCEPT Select b From u UNION Select c From v");
}

TEST_F(Unions, EncloseInBracketsAndAddOperand)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION SELECT b FROM u"));
    static_cast<TvqUnionSubQuery *>(Root()->GetItem(1))->EncloseInBrackets();
    TvqUnionSubQuery *Added = static_cast<TvqUnionSubQuery *>(Root()->GetItem(0))->AddNewUnionSubQuery();
    ASSERT_TRUE(Added);
    EXPECT_EQ(Root()->ActiveUnionSubQuery(), Added);
    EXPECT_EQ(Root()->UnionSubQueries().size(), 3);
    EXPECT_EQ(Sql(), "Select a From t Union (Select b From u) Union Select *");
}

TEST_F(Unions, DuplicateCopiesTheBlockAndItsBoxes)
{
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM t x, u WHERE x.a = u.b"));
    Datasources()[0]->SetLeft(40);
    Datasources()[1]->SetLeft(240);
    TvqUnionSubQuery *Copy = Root()->GetFirstUnionSubQuery()->DuplicateUnionSubQuery();
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Root()->ActiveUnionSubQuery(), Copy);
    EXPECT_EQ(Sql(), "Select x.a From t x, u Where x.a = u.b Union Select x.a From t x, u Where x.a = u.b");
    const QList<TvqDatasource *> Boxes = Datasources();
    ASSERT_EQ(Boxes.size(), 4);
    EXPECT_EQ(Boxes[2]->Left(), 40);
    EXPECT_EQ(Boxes[3]->Left(), 240);
    // The copy's names refer to the copy's own sources.
    Boxes[0]->Delete();
    EXPECT_NE(Sql().find("Union Select x.a From t x, u"), std::string::npos) << Sql();
}

// A member that limits its rows keeps its own ORDER BY: moving it after the union would sort and limit
// the whole result instead.
TEST_F(Unions, LimitedMemberKeepsItsOrderByInBrackets)
{
    TvqBaseSQLContext *Ctx = Builder->Context();
    std::unique_ptr<TSQLSelectStatement> Statement =
        Ctx->ParseSelectStatement(QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u"));
    std::unique_ptr<TSQLSelectStatement> Ordered =
        Ctx->ParseSelectStatement(QStringLiteral("SELECT a FROM t ORDER BY a"));
    auto *First = static_cast<TSQLSubQuerySelectExpression *>(Statement->GetItem(0));
    First->OrderBy.reset(Ordered->OrderBy.release());
    auto Limit = std::make_unique<TSQLFetchFirstClause>(Ctx);
    Limit->Count.reset(Ctx->ParseExpression(QStringLiteral("3")));
    First->FetchFirst.reset(std::move(Limit));
    const std::string Written = Statement->GetSQL(Ctx->ExpandedSQLBuilder()).toStdString();

    Builder->BeginUpdate();
    Builder->ResetQuery();
    Root()->LoadFromStatement(std::move(Statement));
    Builder->EndUpdate();
    const std::string Text = Sql();
    EXPECT_NE(Text.find("(Select a From t Order By a"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("Select b From u Order By"), std::string::npos) << Text;
    EXPECT_NE(Written, Text);
}

TEST_F(Unions, OrderByFollowsTheUnionWhenAnOperandIsAdded)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t ORDER BY a"));
    EXPECT_EQ(Sql(), "Select a From t Order By a");
    Root()->AddUnionSubQuery();
    EXPECT_EQ(Sql(), "Select a From t Union Select * Order By a");
}

} // namespace
