// Firebird tree building: regenerated text and its stability, and the constructs refused at their token.
#include "DialectTestSupport.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "dialects/interbase/FBParser.h"
#include "dialects/interbase/FBScanner.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

// The universal provider's answers with the Firebird scanner and parser, so the trees are built the way
// a Firebird context builds them.
class FirebirdTreeProvider : public TvqUniversalSyntaxProvider
{
public:
    QString GetQuoteBegin() const override { return QStringLiteral("\""); }
    QString GetQuoteEnd() const override { return QStringLiteral("\""); }

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override { return std::make_unique<FBScanner>(); }
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override
    {
        return std::make_unique<FBParser>(Scanner, Context);
    }
};

struct Fixture
{
    FirebirdTreeProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(FbTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("fb_regen.txt"), f.Context);
}

TEST(FbTrees, ConstructsWithoutATreeAreRefusedAtTheirToken)
{
    struct Case
    {
        const char *Sql;
        const char *Token;
        int Column;
    };
    const Case cases[] = {
        {"with q as (select 1 from t) select * from q", "with", 1},
        {"select first 1 a from t", "first", 8},
        {"select a from t rows 5", "rows", 17},
        {"select a from t for update", "for", 17},
        {"select a from t plan (t natural)", "plan", 17},
        {"select cast(a as integer) from t", "cast", 8},
        {"select a from t where a containing 'x'", "containing", 25},
        {"select a from t where a starting with 'x'", "starting", 25},
        {"select a from t where a is distinct from b", "is", 25},
        {"select a from t where singular (select b from u)", "singular", 23},
        {"select date '2020-01-01' from t", "date", 8},
        {"select a from t where a = ?", "?", 27},
    };
    Fixture f;
    for (const Case &c : cases) {
        try {
            f.Context.ParseSelectStatement(QString::fromLatin1(c.Sql));
            ADD_FAILURE() << c.Sql << ": accepted";
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText().toLower().toStdString(), c.Token) << c.Sql;
            EXPECT_EQ(e.TokenColumn(), c.Column) << c.Sql;
        }
    }
}
