// TvqProviderDataset: a statement bound to one connection, as a metadata provider makes it — set the
// text and parameters, then open it for rows, execute it, or only describe its result columns.
#pragma once

#include "sqlcore/metadata/vqMetadataDataset.h"

#include <memory>
#include <vector>

class TvqProviderDataset
{
public:
    virtual ~TvqProviderDataset() = default;

    virtual void SetCommandText(const QString &sql) = 0;
    virtual QString CommandText() const = 0;
    // The parameters named in the text (":NAME"), in order, with their values.
    virtual TvqParams Params() const = 0;
    virtual void SetParams(const TvqParams &params) = 0;
    virtual void Close() = 0;
    // Runs the statement and returns its rows (read completely).
    virtual std::unique_ptr<TvqMetadataDataset> Open() = 0;
    // Runs a statement that returns no rows.
    virtual void ExecuteStatement() = 0;
    // The result columns. Runs the statement without reading a row: callers pass queries that select
    // nothing ("where 0<>0").
    virtual std::vector<TvqFieldDef> DescribeFields() = 0;
};

// A provider dataset over rows held in memory: what an application hands to the event-driven
// provider, and canned catalogs in tests. Opening returns a copy of the rows.
class TvqMemoryProviderDataset : public TvqProviderDataset
{
public:
    TvqMemoryProviderDataset(QStringList columns, std::vector<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }

    void SetCommandText(const QString &sql) override { m_sql = sql; }
    QString CommandText() const override { return m_sql; }
    TvqParams Params() const override { return m_params; }
    void SetParams(const TvqParams &params) override { m_params = params; }
    void Close() override {}
    std::unique_ptr<TvqMetadataDataset> Open() override
    {
        return std::make_unique<TvqMemoryDataset>(m_columns, m_rows);
    }
    void ExecuteStatement() override {}
    std::vector<TvqFieldDef> DescribeFields() override
    {
        std::vector<TvqFieldDef> defs;
        for (const QString &column : m_columns)
            defs.push_back(TvqFieldDef{column, QMetaType::QString, 0, 0, false, false});
        return defs;
    }

private:
    QStringList m_columns;
    std::vector<QVariantList> m_rows;
    QString m_sql;
    TvqParams m_params;
};
