// Statistics entries: found by metadata identity or by name, merged without duplicates.
#include "metadata_fixture.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqSQLStatistics.h"

#include <gtest/gtest.h>

namespace {

// Tests the lists that collect which objects and columns a query uses. An entry is matched by its
// metadata pointers where they are known and by its names where they are not, and aliases gather
// on the entry found. The tests call FindOrAdd with chosen mixes of pointers and names, then copy
// the lists with Assign or Merge to see what survives. The members depend on one another in order
// of declaration: context, fixture container, then the object looked up in it.
class MetadataStats : public ::testing::Test
{
protected:
    TestMetadataContext Context;
    std::unique_ptr<TvqMetadataContainer> Fixture = BuildFixtureContainer(&Context);
    // Points into the fixture container, which owns the object, so it is valid only as long as
    // that container lives.
    TvqMetadataObject *Customers = Fixture->FindObject(MakeName(&Context, QStringLiteral("customers")).get());
    std::unique_ptr<TastTokenIdentifier> A = MakeIdent(&Context, QStringLiteral("a"));
    std::unique_ptr<TastTokenIdentifier> B = MakeIdent(&Context, QStringLiteral("b"));
    std::unique_ptr<TastTokenIdentifier> NoAlias = MakeIdent(&Context, QString());
};

// The result is true only when a new entry was made. Four calls with the aliases a, b, a and an
// empty one leave one entry with two aliases: the repeated and the empty alias add nothing, and
// the first-seen order is kept.
TEST_F(MetadataStats, FindOrAddCollectsAliasesOnce)
{
    TvqStatsObjects stats(&Context);
    auto name = MakeName(&Context, QStringLiteral("customers"));
    EXPECT_TRUE(stats.FindOrAdd(Customers, name.get(), A.get()));
    EXPECT_FALSE(stats.FindOrAdd(Customers, name.get(), B.get()));
    EXPECT_FALSE(stats.FindOrAdd(Customers, name.get(), A.get()));
    EXPECT_FALSE(stats.FindOrAdd(Customers, name.get(), NoAlias.get()));
    ASSERT_EQ(stats.Count(), 1);
    ASSERT_EQ(stats.GetItem(0)->Aliases()->GetCount(), 2);
    EXPECT_EQ(stats.GetItem(0)->Aliases()->GetItem(0)->Text(), QStringLiteral("a"));
    EXPECT_EQ(stats.GetItem(0)->Aliases()->GetItem(1)->Text(), QStringLiteral("b"));
}

TEST_F(MetadataStats, KnownAndUnknownObjectsNeverMatch)
{
    TvqStatsObjects stats(&Context);
    auto name = MakeName(&Context, QStringLiteral("customers"));
    stats.Add(nullptr, name.get());
    EXPECT_EQ(stats.Find(Customers, name.get()), nullptr);
    // Between two unknown objects the name decides, compared by the rules of the context. These
    // are case insensitive here, so "CUSTOMERS" finds "customers".
    EXPECT_NE(stats.Find(nullptr, MakeName(&Context, QStringLiteral("CUSTOMERS")).get()), nullptr);
    TvqStatsObjects known(&Context);
    known.Add(Customers, name.get());
    EXPECT_EQ(known.Find(nullptr, name.get()), nullptr);
}

TEST_F(MetadataStats, AssignDropsAliasesMergeKeepsThem)
{
    TvqStatsObjects source(&Context);
    source.FindOrAdd(Customers, Customers->FullName(), A.get());
    source.FindOrAdd(nullptr, MakeName(&Context, QStringLiteral("f")).get(), B.get());
    TvqStatsObjects assigned(&Context);
    assigned.Assign(&source);
    ASSERT_EQ(assigned.Count(), 2);
    EXPECT_EQ(assigned.GetItem(0)->Aliases()->GetCount(), 0);
    TvqStatsObjects merged(&Context);
    EXPECT_EQ(merged.Merge(&source), 2);
    EXPECT_EQ(merged.GetItem(0)->Aliases()->GetCount(), 1);
    // Merge returns the number of entries it added, so a second merge of the same source gives 0.
    // A null source is accepted and also counts as nothing added.
    EXPECT_EQ(merged.Merge(&source), 0);
    EXPECT_EQ(merged.Merge(nullptr), 0);
    EXPECT_EQ(merged.Count(), 2);
}

TEST_F(MetadataStats, ColumnFindRules)
{
    TvqMetadataField *id = Customers->Fields()->GetField(0);
    TvqMetadataField *name = Customers->Fields()->GetField(1);
    auto cust = MakeName(&Context, QStringLiteral("c"));
    auto other = MakeName(&Context, QStringLiteral("x"));
    auto idName = MakeName(&Context, QStringLiteral("id"));
    auto nameName = MakeName(&Context, QStringLiteral("name"));
    TvqStatsColumns stats(&Context);
    EXPECT_EQ(stats.FindOrAdd(Customers, cust.get(), id, idName.get()), 1);
    // Object and field given: found whatever names it was stored with.
    EXPECT_EQ(stats.FindOrAdd(Customers, other.get(), id, nameName.get()), 0);
    // Object only: the column name decides.
    EXPECT_EQ(
        stats.FindOrAdd(Customers, other.get(), nullptr, MakeName(&Context, QStringLiteral("ID")).get()), 0);
    // The object matches the first entry, but that one is stored under column "id", so "name"
    // becomes the second entry.
    EXPECT_EQ(stats.FindOrAdd(Customers, other.get(), nullptr, nameName.get()), 1);
    // Field only: the object name decides.
    EXPECT_EQ(stats.FindOrAdd(nullptr, cust.get(), id, nameName.get()), 0);
    // The second entry has the same two names but was stored without a field. A given field is
    // compared by identity, so that entry does not match and a third is added.
    EXPECT_EQ(stats.FindOrAdd(nullptr, other.get(), name, nameName.get()), 1);
    // Neither: both names.
    EXPECT_EQ(stats.FindOrAdd(nullptr, other.get(), nullptr, nameName.get()), 0);
    EXPECT_EQ(stats.FindOrAdd(nullptr, cust.get(), nullptr, MakeName(&Context, QStringLiteral("zz")).get()),
              1);
    EXPECT_EQ(stats.Count(), 4);
    TvqStatsColumns copy(&Context);
    // Merging into an empty list must keep all four entries apart, including the two that differ
    // only in which pointers are known.
    EXPECT_EQ(copy.Merge(&stats), 4);
    EXPECT_EQ(copy.Merge(&stats), 0);
}

} // namespace
