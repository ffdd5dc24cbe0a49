// The metadata filter applied by the loaders: in memory and as catalog conditions.
#include "loaders_support.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataFilter.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <gtest/gtest.h>

// Checks the in-memory half of the filter: rows already fetched are tested against the mask one by
// one, and those that don't match never become records.
TEST(ObjectsFetcher, FilterRejectsObjectsInMemory)
{
    ReplayEnvironment env(ustSQLite);
    TvqMemoryDataset rows({"NAME"}, {{"orders"}, {"order_lines"}, {"customers"}});
    TvqMetadataFilter filter;
    TvqMetadataFilterItem *item = filter.Add();
    // The % matches any run of characters, so order% keeps orders and order_lines and drops
    // customers: three rows in, two records out, in dataset order.
    item->ObjectMask = "order%";
    TvqMetadataObjectFetcherFromDataset fetcher(env);
    fetcher.Dataset = &rows;
    fetcher.NameColumn = "NAME";
    // The dataset has no type column, so the kind of each object has to come from this default.
    fetcher.DefaultObjectClass = TvqObjectKind::Table;
    TvqMetadataRecords records;
    fetcher.FetchObjects(records, &filter, {});
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records.At(0).Object.Name, "orders");
    EXPECT_EQ(records.At(1).Object.Name, "order_lines");
}

// Checks the SQL half of the filter: the conditions are written into the catalog statement,
// separately for each kind of object.
TEST(ObjectsFetcher, FilterConditionsReplacePlaceholders)
{
    ReplayEnvironment env(
        ustPostgreSQL, {{"pg_class", false, {"SCHEMANAME", "TABLENAME", "TABLETYPE"}, {{"app", "t", "r"}}}});
    TvqMetadataFilter filter;
    TvqMetadataFilterItem *item = filter.Add();
    // The item covers tables alone. Its schema mask must therefore not narrow the views in the
    // same statement.
    item->ApplyFor = vqApplyForBit(mfTables);
    item->SchemaMask = "app";
    TvqMetadataRecords records;
    TvqLoadMetadataArgs args{&env, &records, &filter, {}};
    ASSERT_TRUE(PostgreSQLLoadMetadataObjects(args));
    const QStringList catalog = env.sent.filter("pg_class");
    // Both statements mention pg_class, so the count has to be settled before last() can be taken
    // as the objects query.
    ASSERT_EQ(catalog.size(), 2); // the existence probe, then the objects query
    const QString sql = catalog.last();
    // The tables get the filter's condition over the schema column; views, unrestricted, get (0=0).
    EXPECT_TRUE(sql.contains("(q.TABLETYPE in ('v','m') and (0=0))")) << sql.toStdString();
    EXPECT_TRUE(sql.contains("SCHEMANAME like 'app'")) << sql.toStdString();
    EXPECT_EQ(records.Count(), 1);
}
