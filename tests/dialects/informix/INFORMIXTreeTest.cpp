// The Informix parser through the provider's context: tree dumps, written text, the counts and clauses the
// extenders receive, and the token a parse error names.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/informix/INFORMIXNodes.h"
#include "dialects/informix/vqInformixSynProvider.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqInformixSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(INFORMIXTrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("informix_trees.txt"), f.Context);
}

TEST(INFORMIXTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("informix_regen.txt"), f.Context);
}

// The tree builder decides whether a plain name token needs quotes without asking the context; its
// answer must be the context's for every identifier of the corpora and a few unusual names.
TEST(INFORMIXTrees, IdentifiersKnowTheirQuotingAsTheContextDoes)
{
    Fixture f;
    ExpectIdentifiersQuotedAsContext(
        f.Context, {QStringLiteral("informix_trees.txt"), QStringLiteral("informix_regen.txt")},
        {QStringLiteral("a#b"), QStringLiteral("c$d"), QStringLiteral("_z"), QStringLiteral("\u00e9x"),
         QStringLiteral("x\u00a0y"), QStringLiteral("\"a b\""), QStringLiteral("rowidx"),
         QStringLiteral("sUm")});
}

TEST(INFORMIXTrees, CountsAndClausesReachTheExtenders)
{
    struct Case
    {
        const char *Sql, *Skip, *Keyword, *Count, *ForClause;
    } cases[] = {
        {"select skip 10 first 5 * from t", "10", "First", "5", nullptr},
        {"SELECT LIMIT 007 a FROM t FOR READ ONLY", "", "Limit", "007", "For Read Only"},
        {"select middle 4 a from t for update of a, \"b c\"", "", "Middle", "4", "For Update Of a, \"b c\""},
        {"select skip 3 a from t", "3", nullptr, "", nullptr},
        // A count too large for any integer is kept as written; the server judges it.
        {"select first 99999999999999999999 a from t", "", "First", "99999999999999999999", nullptr},
    };
    Fixture f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Sql);
        std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(QString::fromLatin1(c.Sql));
        ASSERT_TRUE(s);
        auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(s->GetItem(0));
        ASSERT_TRUE(block);
        auto *x = dynamic_cast<TinfSQLSubQuerySelectExpressionExtender *>(block->Extender());
        ASSERT_TRUE(x);
        EXPECT_EQ(x->SkipCountText.toStdString(), c.Skip);
        EXPECT_EQ(x->FirstCountText.toStdString(), c.Count);
        EXPECT_EQ(x->FirstKeyword ? x->FirstKeyword->Text().toStdString() : std::string(),
                  c.Keyword ? c.Keyword : "");
        auto *y = dynamic_cast<TinfSQLSelectStatementExtender *>(s->Extender());
        ASSERT_TRUE(y);
        EXPECT_EQ(y->ForClause ? Regenerate(f.Context, y->ForClause.get()).toStdString() : std::string(),
                  c.ForClause ? c.ForClause : "");
    }
}

TEST(INFORMIXTrees, ParseErrorsNameTheToken)
{
    struct Case
    {
        const char *Sql, *Token;
    } cases[] = {
        {"select first 5 skip 10 * from t", "skip"},
        {"select first n * from t", "n"},
        {"select a from t for update", "EOF"},
        {"select a from t order by a union select b from u", "union"},
        {"select * from (select 1 from t) x", "select"},
        {"select date from t", "date"},
        {"select 0x1F from t", "0x1F"},
        {"select a from t where a = 1 /* open", "/*"},
        {"select a::datetime year from t", "from"},
        {"select set() from t", ")"},
    };
    Fixture f;
    for (const Case &c : cases) {
        try {
            f.Context.ParseSelectStatement(QString::fromLatin1(c.Sql));
            ADD_FAILURE() << c.Sql << " parsed";
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText().toStdString(), c.Token) << c.Sql;
        }
    }
}

// The deepest nestings the grammar reads (its nesting limit counts grammar levels, and a level of a value,
// a condition, a sub-query or a call costs few) must also be built, written back as they read and freed:
// the tree builder, the writer and the destructors recurse once a level or more.
TEST(INFORMIXTrees, TheDeepestNestingsReadAreBuiltWrittenAndFreed)
{
    struct TCase
    {
        const char *Open, *Inner, *Close;
        int Levels;
    };
    const TCase cases[] = {
        {"(", "a", ")", 440},     {"a = CASE WHEN ", "a = 1", " THEN 1 END", 170},
        {"(", "a = 1", ")", 440}, {"(SELECT ", "a", " FROM t)", 190},
        {"f(", "a", ")", 290},
    };
    Fixture f;
    for (const TCase &c : cases) {
        const QString nested = QString::fromLatin1(c.Open).repeated(c.Levels) + QString::fromLatin1(c.Inner) +
                               QString::fromLatin1(c.Close).repeated(c.Levels);
        const bool isCondition = QByteArray(c.Inner).contains('=');
        const QString text = isCondition ? QStringLiteral("SELECT a FROM t WHERE ") + nested
                                         : QStringLiteral("SELECT ") + nested + QStringLiteral(" FROM t");
        std::unique_ptr<TastNode> tree = ParseFrom(f.Context, QStringLiteral("select"), text);
        ASSERT_TRUE(tree) << c.Open << c.Levels;
        const QString written = Regenerate(f.Context, tree.get());
        std::unique_ptr<TastNode> again = ParseFrom(f.Context, QStringLiteral("select"), written);
        ASSERT_TRUE(again) << c.Open << c.Levels;
        EXPECT_EQ(Regenerate(f.Context, again.get()), written) << c.Open << c.Levels;
    }
}
