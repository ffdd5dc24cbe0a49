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

class TastContextBase;
class TSQLQualifiedName;
class TvqMetadataContainer;
class TvqMetadataFilter;

// A server descriptor's operations in the terms of the parse context and the metadata container, as
// the universal dialect calls them: the SQL runs through the metadata provider on Connection.
int DescriptorIsSupportConnectedServer(const TvqServerDescriptor &Server, TvqBaseMetadataProvider &Provider,
                                       dac::Connection *Connection);
std::unique_ptr<TSQLQualifiedName> DescriptorGetDefaultDatabaseName(const TvqServerDescriptor &Server,
                                                                    TastContextBase *Context,
                                                                    TvqBaseMetadataProvider &Provider,
                                                                    dac::Connection *Connection);
bool DescriptorGetDefaultSchemaNames(const TvqServerDescriptor &Server, TvqBaseMetadataProvider &Provider,
                                     dac::Connection *Connection, QStringList &Schemas);
bool DescriptorGetDatabasesList(const TvqServerDescriptor &Server, TvqBaseMetadataProvider &Provider,
                                dac::Connection *Connection, QStringList &List);
bool DescriptorLoadMetadataObjects(const TvqServerDescriptor &Server, TastContextBase *Context,
                                   TvqBaseMetadataProvider &Provider, dac::Connection *Connection,
                                   TvqMetadataContainer *Container, const TvqMetadataFilter *Filter,
                                   const TSQLQualifiedName *DatabaseName);
bool DescriptorLoadMetadataRelations(const TvqServerDescriptor &Server, TastContextBase *Context,
                                     TvqBaseMetadataProvider &Provider, dac::Connection *Connection,
                                     TvqMetadataContainer *Container, const TvqMetadataFilter *Filter,
                                     const TSQLQualifiedName *DatabaseName, bool InvertedRelations = false);
