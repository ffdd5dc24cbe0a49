/*
 * Runs SQL through a dac::Query and hands the result back as rows held in memory. The one-shot
 * OpenDacDataset and the reusable provider dataset both open a query first and then build a
 * TvqDacDataset from it, which copies the field definitions, then the rows, and closes the query.
 * The load environment logs each statement and goes through OpenDacDataset. A dac::DacError raised
 * while a query is opened, read or executed here leaves as EvqQueryBuilderError with the SQL in
 * its message.
 */
#include "sqlcore/metadata/vqDacDataset.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Query.h"
#include "sqlcore/parser/vqSQLError.h"

namespace {

std::vector<TvqFieldDef> DefsOf(const dac::Query &query)
{
    std::vector<TvqFieldDef> defs;
    for (const dac::FieldDefinition &field : query.fieldDefinitions()) {
        TvqFieldDef def;
        def.Name = field.name;
        def.DataType = field.valueType;
        // Negative sizes and precisions become 0: -1 gives 0, while 20 stays 20.
        def.Size = std::max(field.size, 0);
        def.Precision = std::max(field.precision, 0);
        // Only a definite NotNull makes the field required; any other nullability leaves it
        // optional.
        def.Required = field.nullable == dac::Nullability::NotNull;
        defs.push_back(def);
    }
    return defs;
}

[[noreturn]] void Rethrow(const QString &sql, const dac::DacError &e)
{
    // The server's own text is preferred; the general message stands in when the server gave none.
    const QString server = e.serverMessage().isEmpty() ? e.message() : e.serverMessage();
    throw EvqQueryBuilderError(QueryErrorMessage(sql, server));
}

} // namespace

TvqDacDataset::TvqDacDataset(dac::Query &query) : m_defs(DefsOf(query))
{
    QStringList columns;
    for (const TvqFieldDef &def : m_defs)
        columns.append(def.Name);
    // Column names and row values both follow the order of the field definitions, so index i means
    // the same column in each.
    SetColumns(columns);
    const int count = int(columns.size());
    while (query.next()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(query.value(i));
        AppendRow(std::move(row));
    }
    query.close();
}

std::unique_ptr<TvqDacDataset> OpenDacDataset(dac::Connection &connection, const QString &sql,
                                              const TvqParams &params)
{
    dac::Query query(connection);
    try {
        query.setSql(sql);
        for (const auto &[name, value] : params) {
            // Names the SQL does not use are skipped, so a caller may pass one parameter set to
            // several statements.
            if (query.hasParam(name))
                query.setParam(name, value);
        }
        query.open();
        // All rows are copied before the local query is destroyed, so the result does not depend
        // on it.
        return std::make_unique<TvqDacDataset>(query);
    } catch (const dac::DacError &e) {
        Rethrow(sql, e);
    }
}

TvqDacProviderDataset::TvqDacProviderDataset(dac::Connection &connection)
    : m_connection(connection), m_query(std::make_unique<dac::Query>(connection))
{
}

// Defined here because deleting the query needs the complete dac::Query type, which the header
// only forward-declares.
TvqDacProviderDataset::~TvqDacProviderDataset() = default;

void TvqDacProviderDataset::SetCommandText(const QString &sql)
{
    m_query->setSql(sql);
}

QString TvqDacProviderDataset::CommandText() const
{
    return m_query->sql();
}

TvqParams TvqDacProviderDataset::Params() const
{
    TvqParams params;
    for (const QString &name : m_query->paramNames())
        params.emplace_back(name, m_query->param(name));
    return params;
}

void TvqDacProviderDataset::SetParams(const TvqParams &params)
{
    for (const auto &[name, value] : params) {
        if (m_query->hasParam(name))
            m_query->setParam(name, value);
    }
}

void TvqDacProviderDataset::Close()
{
    m_query->close();
}

std::unique_ptr<TvqMetadataDataset> TvqDacProviderDataset::Open()
{
    try {
        m_query->open();
        return std::make_unique<TvqDacDataset>(*m_query);
    } catch (const dac::DacError &e) {
        Rethrow(m_query->sql(), e);
    }
}

void TvqDacProviderDataset::ExecuteStatement()
{
    try {
        m_query->execute();
        m_query->close();
    } catch (const dac::DacError &e) {
        Rethrow(m_query->sql(), e);
    }
}

std::vector<TvqFieldDef> TvqDacProviderDataset::DescribeFields()
{
    try {
        m_query->open();
        // The definitions must be copied while the query is still open; no row is fetched.
        std::vector<TvqFieldDef> defs = DefsOf(*m_query);
        m_query->close();
        return defs;
    } catch (const dac::DacError &e) {
        Rethrow(m_query->sql(), e);
    }
}

TvqConnectionLoadEnvironment::TvqConnectionLoadEnvironment(dac::Connection &connection,
                                                           const TvqServerDescriptor &server)
    : m_connection(connection), m_server(server)
{
}

std::unique_ptr<TvqMetadataDataset> TvqConnectionLoadEnvironment::ExecSQLDataset(const QString &sql,
                                                                                 const TvqParams &params)
{
    // Logged before the run, so a statement that fails is listed too.
    m_sent.append(sql);
    return OpenDacDataset(m_connection, sql, params);
}
