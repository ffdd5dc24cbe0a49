// TvqProviderLoadEnvironment: catalog routines run through a metadata provider on one connection (the
// provider's own, or a loading thread's).
#pragma once

#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

namespace dac {
class Connection;
}
class TvqBaseMetadataProvider;

class TvqProviderLoadEnvironment : public TvqMetadataLoadEnvironment
{
public:
    // Provider and server are not owned; Connection may be null for providers that need none.
    TvqProviderLoadEnvironment(TvqBaseMetadataProvider &Provider, dac::Connection *Connection,
                               const TvqServerDescriptor &Server);

    const TvqServerDescriptor &Server() const override { return FServer; }
    bool CanExecSQL() const override;
    std::unique_ptr<TvqMetadataDataset> ExecSQLDataset(const QString &sql, const TvqParams &params) override;

private:
    TvqBaseMetadataProvider &FProvider;
    dac::Connection *FConnection;
    const TvqServerDescriptor &FServer;
};
