/*
 * Gives a dataset fetcher its own statement: Open runs it when no rows are held and then lets Base
 * bind the columns, and Close drops the rows so that the next Open queries again.
 */
#include "sqlcore/metadata/vqMetadataFetcherFromQuery.h"

#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataFetcherRelations.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

template <class Base> void TvqMetadataFetcherFromQuery<Base>::ExecuteQuery()
{
    // StatementSQL is virtual, so a subclass can change the text just before it is sent.
    this->m_env.RunFetcherQuery(StatementSQL(), Params, m_owned, this->Dataset);
}

template <class Base> void TvqMetadataFetcherFromQuery<Base>::Open()
{
    if (!m_owned)
        ExecuteQuery();
    Base::Open();
}

template <class Base> void TvqMetadataFetcherFromQuery<Base>::Close()
{
    // The raw pointer is cleared before its owner, so Dataset does not point at destroyed rows.
    this->Dataset = nullptr;
    m_owned.reset();
}

// The method bodies are visible only in this source file, so a further Base needs its own line
// here to link.
template class TvqMetadataFetcherFromQuery<TvqMetadataFieldsFetcherFromDataset>;
template class TvqMetadataFetcherFromQuery<TvqMetadataObjectFetcherFromDataset>;
template class TvqMetadataFetcherFromQuery<TvqMetadataRelationsFetcherFromDataset>;
