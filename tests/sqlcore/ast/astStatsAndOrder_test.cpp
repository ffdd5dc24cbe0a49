// Node statistics (reset, merge up the tree, copy with Assign) and the orders of metadata objects.
#include "astTestPrinters.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astMetadataOrder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqSQLStatistics.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A node that uses one object (by name) of its own.
class TUsesObject : public TSQLQualifiedName
{
    AST_CLASS(TUsesObject, TSQLQualifiedName)
public:
    using TSQLQualifiedName::TSQLQualifiedName;
    // Runs the inherited collection first, then enters this node by name. The result counts only
    // entries really added, so CalcStats can total them over the tree.
    int CollectStats() override
    {
        int Added = TSQLQualifiedName::CollectStats();
        // The list is null until a reset has made it, so the null test must come before Find. An
        // equal name already in the list adds nothing.
        if (StatsObjects() && !StatsObjects()->Find(nullptr, this)) {
            StatsObjects()->Add(nullptr, this);
            ++Added;
        }
        return Added;
    }
};

} // namespace

AST_DEFINE_CLASS(TUsesObject)

TEST(AstStats, CalcStatsMergesChildrenWithoutDuplicates)
{
    TastContextBase Context;
    TastNodeWithList Root(&Context);
    // The names a and A differ only in case and count as one object, so three children give two
    // distinct entries.
    for (const char *N : {"a", "b", "A"}) {
        auto Use = std::make_unique<TUsesObject>(&Context);
        Use->AppendName(QString::fromUtf8(N), false);
        Root.Add(std::move(Use));
    }
    EXPECT_EQ(Root.StatsObjects(), nullptr);
    EXPECT_EQ(Root.CalcStats(), 0); // no lists yet: nothing collected

    // The reset has to reach the children too: a child without a list of its own would add nothing
    // to the total.
    Root.ResetStatsDeep();
    EXPECT_EQ(Root.CalcStats(), 3 + 2); // each child adds its own; the root merges two distinct names
    ASSERT_NE(Root.StatsObjects(), nullptr);
    EXPECT_EQ(Root.StatsObjects()->GetCount(), 2);
    EXPECT_EQ(Root.StatsColumns()->GetCount(), 0);

    auto Copy = astClone(Root, &Context);
    ASSERT_NE(Copy->StatsObjects(), nullptr);
    EXPECT_EQ(Copy->StatsObjects()->GetCount(), 2);
    // With a shared list, resetting the statistics of one tree would empty those of the other.
    EXPECT_NE(Copy->StatsObjects(), Root.StatsObjects());

    // ResetStats empties the list but keeps it, so it can be used straight afterwards.
    Root.ResetStats();
    EXPECT_EQ(Root.StatsObjects()->GetCount(), 0);
}

TEST(AstMetadataOrder, KindRanksAndTheThreeSortingTypes)
{
    TastContextBase Context;
    // Tag is a null pointer that only carries the type to create; it is never dereferenced.
    auto Make = [&](auto *Tag, const char *Schema, const char *ObjectName) {
        using T = std::remove_pointer_t<decltype(Tag)>;
        auto Object = std::make_unique<T>(nullptr, &Context);
        auto S = TastTokenIdentifier::CreateWithName(&Context, QString::fromUtf8(Schema), false);
        auto N = TastTokenIdentifier::CreateWithName(&Context, QString::fromUtf8(ObjectName), false);
        Object->SetSchema(S.get());
        Object->SetName(N.get());
        return Object;
    };
    auto TableB = Make((TvqMetadataTable *)nullptr, "dbo", "b");
    auto ViewA = Make((TvqMetadataView *)nullptr, "dbo", "A");
    auto ProcC = Make((TvqMetadataProcedure *)nullptr, "aux", "c");
    auto SynD = Make((TvqMetadataSynonym *)nullptr, "dbo", "d");
    EXPECT_EQ(MetadataObjectKindRank(TableB.get()), 0);
    EXPECT_EQ(MetadataObjectKindRank(ViewA.get()), 1);
    EXPECT_EQ(MetadataObjectKindRank(ProcC.get()), 2);
    EXPECT_EQ(MetadataObjectKindRank(SynD.get()), 3);

    // This starting order d, c, b, A differs from all three expected orders, so a sort that moves
    // nothing cannot pass.
    std::vector<TvqMetadataObject *> All = {SynD.get(), ProcC.get(), TableB.get(), ViewA.get()};
    auto Sorted = [&](TvqQBObjectsSortingType Type) {
        auto Compare = MetadataObjectCompareFor(Type);
        std::vector<TvqMetadataObject *> List = All;
        // The comparers are three-way, while the sort needs a strict "less": testing for < 0 makes
        // equal objects compare false, as std::stable_sort requires.
        std::stable_sort(List.begin(), List.end(), [&](auto *X, auto *Y) { return Compare(X, Y) < 0; });
        QStringList Names;
        for (TvqMetadataObject *O : List)
            Names << O->Name()->Text();
        return Names;
    };
    EXPECT_EQ(Sorted(ostName), QStringList({"c", "A", "b", "d"}));     // schema aux first, then names
    EXPECT_EQ(Sorted(ostTypeName), QStringList({"b", "A", "c", "d"})); // table, view, procedure, synonym
    EXPECT_EQ(Sorted(ostSchemaTypeName), QStringList({"c", "b", "A", "d"})); // schema, then kind
    // There is no comparer for ostNone, so a caller has to test the result before calling it.
    EXPECT_EQ(MetadataObjectCompareFor(ostNone), nullptr);

    // Alternate names count when the never-quoting preset uses them, and not otherwise.
    TableB->SetAltName(QStringLiteral("zz"));
    EXPECT_GT(CompareMetadataObjectsByName(TableB.get(), SynD.get()), 0);
    // With alternate names off, TableB compares as "b" again and comes before "d"; as "zz" it came
    // after it.
    Context.UnquotedSQLBuilder()->SetUseAltNames(false);
    EXPECT_LT(CompareMetadataObjectsByName(TableB.get(), SynD.get()), 0);
}
