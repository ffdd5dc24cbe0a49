// The Informix nodes and extenders, written through a context whose provider attaches the two extenders
// (the trees come from the universal reader, the Informix parts are set by hand).
#include "dialects/informix/INFORMIXNodes.h"

#include "DialectTestSupport.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    Fixture()
    {
        Provider.RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                                  TinfSQLSubQuerySelectExpressionExtender::StaticClass());
        Provider.RegisterExtender(TSQLSelectStatement::StaticClass(),
                                  TinfSQLSelectStatementExtender::StaticClass());
        Context.SetSyntaxProvider(&Provider);
    }

    std::unique_ptr<TSQLSelectStatement> Parse(const char *Text)
    {
        std::unique_ptr<TastNode> node =
            ParseFrom(Context, QStringLiteral("select"), QString::fromUtf8(Text));
        return std::unique_ptr<TSQLSelectStatement>(dynamic_cast<TSQLSelectStatement *>(node.release()));
    }

    static TinfSQLSubQuerySelectExpressionExtender *BlockExtender(TSQLSelectStatement &Statement)
    {
        auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(Statement.GetItem(0));
        return block ? dynamic_cast<TinfSQLSubQuerySelectExpressionExtender *>(block->Extender()) : nullptr;
    }

    std::unique_ptr<TastTokenKeyword> Keyword(const char *Text)
    {
        auto k = std::make_unique<TastTokenKeyword>(&Context);
        k->SetText(QString::fromLatin1(Text));
        return k;
    }

    TvqUniversalSyntaxProvider Provider;
    TvqBaseSQLContext Context;
};

} // namespace

TEST(INFORMIXNodes, BlockWritesSkipAndFirstBeforeTheMode)
{
    Fixture f;
    struct Case
    {
        const char *Sql, *Skip, *Keyword, *Count, *Expected;
    } cases[] = {
        {"SELECT DISTINCT a FROM t WHERE a > 1", "2", "First", "10",
         "Select Skip 2 First 10 Distinct a From t Where a > 1"},
        {"SELECT a FROM t", "", "Limit", "3", "Select Limit 3 a From t"},
        {"SELECT a FROM t", "", "Middle", "4", "Select Middle 4 a From t"},
        {"SELECT a FROM t", "5", nullptr, "", "Select Skip 5 a From t"},
        {"SELECT a, b FROM t GROUP BY a, b HAVING a > 1 ORDER BY a", "", nullptr, "",
         "Select a, b From t Group By a, b Having a > 1 Order By a"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TSQLSelectStatement> s = f.Parse(c.Sql);
        ASSERT_TRUE(s) << c.Sql;
        TinfSQLSubQuerySelectExpressionExtender *x = Fixture::BlockExtender(*s);
        ASSERT_TRUE(x) << c.Sql;
        x->SkipCountText = QString::fromLatin1(c.Skip);
        if (c.Keyword)
            x->FirstKeyword.reset(f.Keyword(c.Keyword));
        x->FirstCountText = QString::fromLatin1(c.Count);
        EXPECT_EQ(Regenerate(f.Context, s.get()).simplified().toStdString(), c.Expected);
    }
}

TEST(INFORMIXNodes, CloningABlockCopiesItsCounts)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("SELECT a FROM t");
    ASSERT_TRUE(s);
    TinfSQLSubQuerySelectExpressionExtender *x = Fixture::BlockExtender(*s);
    ASSERT_TRUE(x);
    x->SkipCountText = QStringLiteral("7");
    x->FirstKeyword.reset(f.Keyword("First"));
    x->FirstCountText = QStringLiteral("8");
    auto copy = std::make_unique<TSQLSelectStatement>(&f.Context);
    copy->Assign(s.get());
    TinfSQLSubQuerySelectExpressionExtender *y = Fixture::BlockExtender(*copy);
    ASSERT_TRUE(y);
    EXPECT_EQ(y->SkipCountText, QStringLiteral("7"));
    EXPECT_EQ(y->FirstCountText, QStringLiteral("8"));
    ASSERT_TRUE(y->FirstKeyword);
    EXPECT_NE(y->FirstKeyword.get(), x->FirstKeyword.get());
    EXPECT_EQ(Regenerate(f.Context, copy.get()).simplified(),
              QStringLiteral("Select Skip 7 First 8 a From t"));
}

TEST(INFORMIXNodes, StatementWritesItsForClauseLast)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("SELECT a FROM t ORDER BY a");
    ASSERT_TRUE(s);
    auto *x = dynamic_cast<TinfSQLSelectStatementExtender *>(s->Extender());
    ASSERT_TRUE(x);
    EXPECT_EQ(Regenerate(f.Context, s.get()).simplified(), QStringLiteral("Select a From t Order By a"));
    auto clause = std::make_unique<TastTokenList>(&f.Context);
    clause->AddKeyword(QStringLiteral("For"), false);
    clause->AddKeyword(QStringLiteral("Read"), true);
    clause->AddKeyword(QStringLiteral("Only"), true);
    x->ForClause.reset(std::move(clause));
    EXPECT_EQ(Regenerate(f.Context, s.get()).simplified(),
              QStringLiteral("Select a From t Order By a For Read Only"));
}

TEST(INFORMIXNodes, ExpressionForms)
{
    Fixture f;
    auto column = [&f](const char *Name) {
        return std::unique_ptr<TSQLExpressionItem>(dynamic_cast<TSQLExpressionItem *>(
            ParseFrom(f.Context, QStringLiteral("expression"), QString::fromLatin1(Name)).release()));
    };
    auto substring =
        TSQLExpressionExpressionItem::CreateWithOperand<TinfSQLSubstringOperator>(&f.Context, column("a"));
    substring->StartText = QStringLiteral("1");
    substring->EndText = QStringLiteral("3");
    EXPECT_EQ(Regenerate(f.Context, substring.get()), QStringLiteral("a[1,3]"));

    auto set = std::make_unique<TinfSQLConctructorExpression>(&f.Context);
    set->KindText = QStringLiteral("Set");
    set->Add(column("1"));
    set->Add(column("2"));
    EXPECT_EQ(Regenerate(f.Context, set.get()), QStringLiteral("Set(1, 2)"));
    auto copy = std::make_unique<TinfSQLConctructorExpression>(&f.Context);
    copy->Assign(set.get());
    EXPECT_EQ(Regenerate(f.Context, copy.get()), QStringLiteral("Set(1, 2)"));

    auto multiset = std::make_unique<TinfSQLCollectionSubquery>(&f.Context);
    multiset->KindText = QStringLiteral("MultiSet");
    multiset->Statement.reset(f.Parse("SELECT a FROM t"));
    EXPECT_EQ(Regenerate(f.Context, multiset.get()).simplified(),
              QStringLiteral("MultiSet(Select a From t)"));
}
