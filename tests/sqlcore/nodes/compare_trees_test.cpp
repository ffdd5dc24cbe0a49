// CompareSyntaxTrees on pairs of statements, the second standing for what the first was written as and
// read back: what a writer may change (layout, brackets, keyword case) is no difference, what it must
// keep (a clause, an alias, a quantifier, a quote, the grouping) is.
#include "dialects/generic/vqSQL89SyntaxProvider.h"
#include "dialects/generic/vqSQL92SyntaxProvider.h"
#include "nodes_fixture.h"
#include "sqlcore/nodes/sqlCompareTrees.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

TEST(CompareSyntaxTrees, WhatAWriterMustKeepDiffers)
{
    // SQL-92 has no folding rule of its own (a quoted name keeps its quotes); SQL-89 folds plain names
    // to upper case.
    TvqBaseSQLContext Sql92, Sql89;
    TvqSQL92SyntaxProvider Provider92;
    TvqSQL89SyntaxProvider Provider89;
    Sql92.SetSyntaxProvider(&Provider92);
    Sql89.SetSyntaxProvider(&Provider89);
    struct Case
    {
        const char *Read;
        const char *ReadBack;
        bool Same;
        TvqBaseSQLContext *Context;
    };
    TvqBaseSQLContext *const S92 = &Sql92;
    TvqBaseSQLContext *const S89 = &Sql89;
    const Case Cases[] = {
        {"select a, b as x from t", "SELECT A,\r\n  B AS X\r\nFROM T", true, S92},
        {"select a from t where a = 1 or b = 2 and c = 3", "select a from t where a = 1 or (b = 2 and c = 3)",
         true, S92},
        {"select a from t where (a = 1 or b = 2) and c = 3", "select a from t where a = 1 or b = 2 and c = 3",
         false, S92},
        {"select a x from t", "select a from t", false, S92},
        {"select count(distinct a) from t", "select count(a) from t", false, S92},
        {"select a from t order by a desc", "select a from t order by a", false, S92},
        {"select a from t group by a", "select a from t", false, S92},
        {"select a from t union all select b from u", "select a from t union select b from u", false, S92},
        {"select a from t where a not in (1, 2)", "select a from t where a in (1, 2)", false, S92},
        {"select 'a' from t", "select 'A' from t", false, S92},
        {"select a + 1 from t", "select a - 1 from t", false, S92},
        // A quoted name read back plain: SQL-92 folds the plain one to upper case.
        {"select \"Mixed\" from t", "select Mixed from t", false, S92},
        {"select \"B\" from t", "select B from t", false, S92},
        // A plain name read back quoted (a keyword written in quotes) is the same name here.
        {"select a from t", "select \"a\" from t", true, S92},
        {"select \"B\" from t", "select B from t", true, S89},
        {"select \"Mixed\" from t", "select Mixed from t", false, S89},
        {"select \"b\" from t", "select b from t", false, S89},
    };
    for (const Case &K : Cases) {
        std::unique_ptr<TastNode> Read = K.Context->ParseSelectStatement(QString::fromUtf8(K.Read));
        std::unique_ptr<TastNode> Back = K.Context->ParseSelectStatement(QString::fromUtf8(K.ReadBack));
        const TastTreeDifference Difference = CompareSyntaxTrees(Read.get(), Back.get());
        EXPECT_EQ(!Difference.Found(), K.Same)
            << K.Read << " / " << K.ReadBack << ": " << Difference.What.toStdString();
    }
}

} // namespace
