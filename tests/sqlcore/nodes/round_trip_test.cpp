// Statements parsed in the universal dialect and written back with the one-line builder (automatic
// brackets on): the text is as expected, and a second parse of the written text writes it again.
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "fixtures/tree_dump.h"
#include "nodes_fixture.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

// The fixture calls no helper from the other node tests: its statements come from the real parser,
// which needs the provider that SetUp puts into the context.
class RoundTripTest : public ::testing::Test
{
protected:
    TvqBaseSQLContext Context;
    TvqUniversalSyntaxProvider Provider;
    void SetUp() override { Context.SetSyntaxProvider(&Provider); }

    // The tree and the builder die on return and only the text comes out. A second call on that
    // text therefore starts from a fresh parse and cannot lean on the first tree.
    QString Written(const QString &SQL)
    {
        auto Statement = Context.ParseSelectStatement(SQL);
        TSQLBuilderFast Builder;
        return Statement->GetSQL(&Builder);
    }
};

TEST_F(RoundTripTest, WrittenTextIsStable)
{
    struct Case
    {
        const char *SQL;
        const char *Expected;
    };
    // The third case shows the automatic brackets: And binds tighter than Or, so b = 2 and c = 3
    // comes back as (b = 2 And c = 3).
    const Case Cases[] = {
        {"select a, b as x from t", "Select a, b As x From t"},
        {"select distinct t.* from t inner join u on t.cid = u.cid left outer join v on v.k = u.k",
         "Select Distinct t.* From t Inner Join u On t.cid = u.cid Left Outer Join v On v.k = u.k"},
        {"select a from t where a = 1 or b = 2 and c = 3",
         "Select a From t Where a = 1 Or (b = 2 And c = 3)"},
        {"select a from t where not (a = 1 and b in (1, 2)) and c between 1 and 2",
         "Select a From t Where Not (a = 1 And b In (1, 2)) And c Between 1 And 2"},
        {"select count(*), count(distinct x) from t group by y having sum(z) > 1 order by 1 desc",
         "Select Count(*), Count(Distinct x) From t Group By y Having Sum(z) > 1 Order By 1 Desc"},
        {"select case when a = 1 then 'x' else 'y' end from t where exists (select 1 from u)",
         "Select Case When a = 1 Then 'x' Else 'y' End From t Where Exists(Select 1 From u)"},
        {"select q.a from (select a from t) q", "Select q.a From (Select a From t) q"},
    };
    for (const Case &K : Cases) {
        const QString First = Written(K.SQL);
        EXPECT_EQ(First, K.Expected) << K.SQL;
        // Parsing the written text must not add a second pair of brackets, or the text would grow
        // on each pass.
        EXPECT_EQ(Written(First), First) << K.SQL;
    }
}

} // namespace
