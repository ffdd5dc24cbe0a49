// TvqMetadataFetcherFromQuery: a dataset fetcher that reads the rows of its own statement, the same way
// for fields, objects and relations.
#pragma once

#include "sqlcore/metadata/vqMetadataDataset.h"

#include <QString>
#include <memory>

// Base is a fetcher over a dataset: a public Dataset, the load environment m_env, virtual Open and Close.
// Instantiated in vqMetadataFetcherFromQuery.cpp for the fields, objects and relations fetchers.
template <class Base> class TvqMetadataFetcherFromQuery : public Base
{
public:
    using Base::Base;

    QString SQL;
    TvqParams Params;

    // Runs the statement and reads its rows; raises EvqDatasetError when the provider cannot run SQL,
    // EvqQueryBuilderError when the server rejects the statement (no rows are kept then).
    void ExecuteQuery();
    // Runs the statement unless rows of a run are still held, then binds the columns.
    void Open() override;
    void Close() override;

protected:
    // The statement as it is sent.
    virtual QString StatementSQL() const { return SQL; }

    std::unique_ptr<TvqMetadataDataset> m_owned;
};
