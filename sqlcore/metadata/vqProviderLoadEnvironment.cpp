#include "sqlcore/metadata/vqProviderLoadEnvironment.h"

#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/parser/vqSQLError.h"

TvqProviderLoadEnvironment::TvqProviderLoadEnvironment(TvqBaseMetadataProvider &Provider,
                                                       dac::Connection *Connection,
                                                       const TvqServerDescriptor &Server)
    : FProvider(Provider), FConnection(Connection), FServer(Server)
{
}

bool TvqProviderLoadEnvironment::CanExecSQL() const
{
    return FProvider.CanExecSQL();
}

std::unique_ptr<TvqMetadataDataset> TvqProviderLoadEnvironment::ExecSQLDataset(const QString &sql,
                                                                               const TvqParams &params)
{
    std::unique_ptr<TvqMetadataDataset> dataset = FProvider.ExecSQLDataset(FConnection, sql, params);
    if (!dataset)
        throw EvqQueryBuilderError(
            QueryErrorMessage(sql, QStringLiteral("the metadata provider returned no dataset")));
    return dataset;
}
