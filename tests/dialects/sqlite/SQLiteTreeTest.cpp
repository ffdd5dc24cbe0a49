/*
 * Checks the trees, the regenerated text and one parse error of the SQLite dialect. Each test
 * builds its own Fixture, which ties a syntax provider to a parsing context. Two tests hand that
 * context to a shared corpus runner with a file name, and the third parses a single statement
 * itself.
 */
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/sqlite/SQLiteNodes.h"
#include "dialects/sqlite/vqSQLiteSyntaxProvider.h"
#include "fixtures/tree_dump.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqSQLiteSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(SQLiteTrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("sqlite_trees.txt"), f.Context);
}

TEST(SQLiteTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("sqlite_regen.txt"), f.Context);
}

TEST(SQLiteTrees, ALimitBeyondAnIntegerIsAnErrorAtItsToken)
{
    Fixture f;
    try {
        ParseFrom(f.Context, QStringLiteral("select"),
                  QStringLiteral("SELECT a FROM t LIMIT 5 OFFSET 2147483648"));
        FAIL() << "no error";
    } catch (const EvqSQLError &e) {
        // Counted from 0, the offset's number starts at character 31; 2147483648 is 2^31, one more
        // than a signed 32-bit integer holds.
        EXPECT_EQ(e.TokenPosition(), 31);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'2147483648' is not a valid integer value")))
            << e.Message().toStdString();
    }
}
