// The empty-query test and the list set operations.
#include "ModelFixture.h"
#include "builder/model/vqBuilderRoutines.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

class BuilderRoutines : public ModelFixture
{
};

TEST_F(BuilderRoutines, TheEmptyQueryIsOneSelectOfStarOrNothingWithoutSources)
{
    EXPECT_TRUE(IsEmptySelectStatement(nullptr));
    const std::pair<const char *, bool> Cases[] = {
        {"", true},
        {"SELECT *", true},
        {"SELECT * FROM t", false},
        {"SELECT a", false},
        {"SELECT *, a", false},
        {"SELECT * WHERE 1 = 1", false},
        {"SELECT * UNION SELECT *", false},
    };
    for (const auto &[Sql, Empty] : Cases) {
        SCOPED_TRACE(Sql);
        std::unique_ptr<TSQLSelectStatement> Statement = Builder->ParseSQL(QString::fromUtf8(Sql));
        ASSERT_TRUE(Statement);
        EXPECT_EQ(IsEmptySelectStatement(Statement.get()), Empty);
    }
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_FALSE(IsEmptySelectStatement(Builder->GetQueryStatement()));
    Builder->ClearQuery();
    EXPECT_TRUE(IsEmptySelectStatement(Builder->GetQueryStatement()));
}

TEST(AssignList, SetOperationsKeepOrderAndAddNothingTwice)
{
    using L = QList<int>;
    const L Dest{1, 2, 3, 4, 5};
    const L Source{3, 4, 6};
    const std::pair<TListAssignOp, L> Cases[] = {
        {laCopy, {3, 4, 6}},   {laAnd, {3, 4}},          {laOr, {1, 2, 3, 4, 5, 6}},
        {laXor, {1, 2, 5, 6}}, {laSrcUnique, {1, 2, 5}}, {laDestUnique, {6}},
    };
    for (const auto &[Op, Expected] : Cases) {
        SCOPED_TRACE(int(Op));
        L D = Dest;
        AssignList(D, Source, Op);
        EXPECT_EQ(D, Expected);
        // With ListB the first list stands in for Dest.
        L Other{9};
        AssignList(Other, Dest, Op, &Source);
        EXPECT_EQ(Other, Expected);
    }
}

} // namespace
