#include "sqlcore/metadata/vqDacDataset.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Query.h"
#include "sqlcore/parser/vqSQLError.h"

TvqDacDataset::TvqDacDataset(dac::Query &query)
{
    QStringList columns;
    for (const dac::FieldDefinition &field : query.fieldDefinitions()) {
        columns.append(field.name);
        TvqFieldDef def;
        def.Name = field.name;
        def.DataType = field.valueType;
        def.Size = std::max(field.size, 0);
        def.Precision = std::max(field.precision, 0);
        def.Required = field.nullable == dac::Nullability::NotNull;
        m_defs.push_back(def);
    }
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
            if (query.hasParam(name))
                query.setParam(name, value);
        }
        query.open();
        return std::make_unique<TvqDacDataset>(query);
    } catch (const dac::DacError &e) {
        const QString server = e.serverMessage().isEmpty() ? e.message() : e.serverMessage();
        throw EvqQueryBuilderError(QueryErrorMessage(sql, server));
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
    m_sent.append(sql);
    return OpenDacDataset(m_connection, sql, params);
}
