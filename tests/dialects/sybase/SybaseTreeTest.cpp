// The Sybase dialect's trees without a server: tree dumps, regenerated text and parse errors.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/sybase/vqSybaseSynProvider.h"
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
