// The metadata filter applied by the loaders: in memory and as catalog conditions.
#include "loaders_support.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataFilter.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <gtest/gtest.h>

TEST(ObjectsFetcher, FilterRejectsObjectsInMemory)
{
    ReplayEnvironment env(ustSQLite);
    TvqMemoryDataset rows({"NAME"}, {{"orders"}, {"order_lines"}, {"customers"}});
    TvqMetadataFilter filter;
    TvqMetadataFilterItem *item = filter.Add();
    item->ObjectMask = "order%";
    TvqMetadataObjectFetcherFromDataset fetcher(env);
    fetcher.Dataset = &rows;
    fetcher.NameColumn = "NAME";
    fetcher.DefaultObjectClass = TvqObjectKind::Table;
    TvqMetadataRecords records;
    fetcher.FetchObjects(records, &filter, {});
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records.At(0).Object.Name, "orders");
    EXPECT_EQ(records.At(1).Object.Name, "order_lines");
}
