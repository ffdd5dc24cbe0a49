// Copies of bound statements: every name bound to a FROM source of the original is bound to that source's
// copy, at every nesting level (correlated subqueries, derived tables, nested join groups, unions), and
// the copy writes the original's text after the original is gone.
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "nodes_fixture.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QSet>

namespace {

class CloneBindingsTest : public ::testing::Test
{
protected:
    TvqBaseSQLContext Context;
    TvqUniversalSyntaxProvider Provider;
    // Binding comes with the metadata model; no object is known, so qualified names bind by their sources.
    TvqMetadataContainer Container{nullptr, &Context};
    void SetUp() override
    {
        Context.SetSyntaxProvider(&Provider);
        Context.SetMetadataContainer(&Container);
        Container.SetWorkOffline(true);
    }
    void TearDown() override { Context.SetMetadataContainer(nullptr); }
};

TEST_F(CloneBindingsTest, NamesOfACopyAreBoundToTheCopiedSources)
{
    const char *const Cases[] = {
        "select t.a from t inner join u on u.k = t.k inner join v on v.k = u.k where v.b = 1",
        "select t.a from t where exists (select 1 from u where u.k = t.k and exists "
        "(select 1 from v where v.k = u.k and v.j = t.j))",
        "select t.a from t where t.a in (select u.a from u where u.k in (select v.k from v where v.a = t.a))",
        "select d2.a from (select d1.a from (select t.a from t where t.b = 1) d1 where d1.a > 0) d2",
        "select x.a from ((t x inner join u y on y.k = x.k) inner join v z on z.k = y.k) where z.b = x.b",
        "select t.a from t where t.b = 1 union select u.a from u where exists (select 1 from v where v.k = "
        "u.k)",
        "select t.a, (select max(u.b) from u where u.k = t.k) from t group by t.a having t.a > "
        "(select min(v.a) from v where v.k = t.a)",
    };
    for (const char *SQL : Cases) {
        auto Statement = Context.ParseSelectStatement(SQL);
        Statement->Fixup(nullptr);
        TSQLBuilderFast Builder;
        const QString Text = Statement->GetSQL(&Builder);
        TastSourceList Before;
        Statement->CollectSourceReferences(Before);
        ASSERT_FALSE(Before.isEmpty()) << SQL;

        auto Copy = astClone(*Statement, &Context);
        Statement.reset();
        TastNodeList Nodes;
        Copy->GetAllChildren(Nodes);
        const QSet<TastNodeBase *> Own(Nodes.begin(), Nodes.end());
        TastSourceList After;
        Copy->CollectSourceReferences(After);
        EXPECT_EQ(After.size(), Before.size()) << SQL;
        for (TSQLFromSource *Source : After)
            EXPECT_TRUE(Own.contains(Source)) << SQL;
        EXPECT_EQ(Copy->GetSQL(&Builder), Text) << SQL;
    }
}

} // namespace
