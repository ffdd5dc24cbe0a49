/*
 * Runs the Access corpora through a context bound to the Access provider, comparing the parsed
 * trees in one test and the SQL text written back from them in the other.
 */
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/access/ACCESSNodes.h"
#include "dialects/access/vqACCESSSynProvider.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqMSAccessSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(ACCESSTrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("access_trees.txt"), f.Context);
}

TEST(ACCESSTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("access_regen.txt"), f.Context);
}
