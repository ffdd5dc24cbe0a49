// The metadata dataset over a data-access query, and the load environment over a data-access
// connection: how catalog routines run on a real server. Both belong to the thread that owns the
// connection.
#pragma once

#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"
#include "sqlcore/metadata/vqProviderDataset.h"

#include <memory>

namespace dac {
class Connection;
class Query;
} // namespace dac

// The rows are read at once and the query is closed: several drivers (PostgreSQL's single-row mode)
// lose an open result when the connection runs the next statement, and a fetch loop asks the server
// other questions while it walks the rows.
class TvqDacDataset : public TvqMemoryDataset
{
public:
    // Reads every row of an open query (positioned before its first row).
    explicit TvqDacDataset(dac::Query &query);

    std::vector<TvqFieldDef> FieldDefs() const override { return m_defs; }

private:
    std::vector<TvqFieldDef> m_defs;
};

// Opens SQL with bound ":NAME" parameters on a connection; a server error becomes EvqQueryBuilderError
// with the SQL and the server's message.
std::unique_ptr<TvqDacDataset> OpenDacDataset(dac::Connection &connection, const QString &sql,
                                              const TvqParams &params);

// A provider dataset over a data-access query on one connection (same thread rule as the connection).
class TvqDacProviderDataset : public TvqProviderDataset
{
public:
    explicit TvqDacProviderDataset(dac::Connection &connection);
    ~TvqDacProviderDataset() override;

    void SetCommandText(const QString &sql) override;
    QString CommandText() const override;
    TvqParams Params() const override;
    void SetParams(const TvqParams &params) override;
    void Close() override;
    std::unique_ptr<TvqMetadataDataset> Open() override;
    void ExecuteStatement() override;
    std::vector<TvqFieldDef> DescribeFields() override;

    dac::Connection &Connection() const { return m_connection; }

private:
    dac::Connection &m_connection;
    std::unique_ptr<dac::Query> m_query;
};

class TvqConnectionLoadEnvironment : public TvqMetadataLoadEnvironment
{
public:
    // connection: open or openable, owned by the calling thread, not owned here.
    // server: the server kind's descriptor (identifier rules, quotes).
    TvqConnectionLoadEnvironment(dac::Connection &connection, const TvqServerDescriptor &server);

    const TvqServerDescriptor &Server() const override { return m_server; }
    bool CanExecSQL() const override { return true; }
    std::unique_ptr<TvqMetadataDataset> ExecSQLDataset(const QString &sql, const TvqParams &params) override;

    // Every statement sent, in order (for diagnostics and tests).
    const QStringList &StatementsSent() const { return m_sent; }

private:
    dac::Connection &m_connection;
    const TvqServerDescriptor &m_server;
    QStringList m_sent;
};
