/*
 * Lets a server descriptor's catalog routines run through a metadata provider on a given
 * connection. The class forwards each query to the provider together with the connection it was
 * built with. The free functions below share one pattern: build a short-lived environment, call
 * the matching descriptor method, and turn the result into the parse-context terms that callers
 * use. The two load functions also wrap the metadata container in a load target, so loaded items
 * reach the container through that target.
 */
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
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
    // The connection stored at construction goes along with each query, so one provider can serve
    // environments on different connections.
    std::unique_ptr<TvqMetadataDataset> dataset = FProvider.ExecSQLDataset(FConnection, sql, params);
    // A null dataset becomes an exception that carries the SQL text, so routines can use the
    // result without testing it.
    if (!dataset)
        throw EvqQueryBuilderError(
            QueryErrorMessage(sql, QStringLiteral("the metadata provider returned no dataset")));
    return dataset;
}

namespace {

// Both the upper-case and the lower-case folding kinds count as sensitive here; only NonSensitive
// yields false.
bool CaseSensitive(const TvqServerDescriptor &Server)
{
    return Server.GetIdentCaseSens() != TvqServerIdentCase::NonSensitive;
}

} // namespace

int DescriptorIsSupportConnectedServer(const TvqServerDescriptor &Server, TvqBaseMetadataProvider &Provider,
                                       dac::Connection *Connection)
{
    TvqProviderLoadEnvironment env(Provider, Connection, Server);
    return Server.IsSupportConnectedServer(env);
}

std::unique_ptr<TSQLQualifiedName> DescriptorGetDefaultDatabaseName(const TvqServerDescriptor &Server,
                                                                    TastContextBase *Context,
                                                                    TvqBaseMetadataProvider &Provider,
                                                                    dac::Connection *Connection)
{
    TvqProviderLoadEnvironment env(Provider, Connection, Server);
    // The descriptor answers with plain strings, which keeps it free of AST types; the qualified
    // name is built here.
    const QStringList parts = Server.GetDefaultDatabaseName(env);
    // An empty list means the server has no default database to report, and the caller gets null,
    // not an empty name.
    if (parts.isEmpty())
        return nullptr;
    auto name = std::make_unique<TSQLQualifiedName>(Context);
    // Parts are appended in the order the descriptor lists them, each under the server's case
    // rule.
    for (const QString &part : parts)
        name->AppendName(part, CaseSensitive(Server));
    return name;
}

bool DescriptorGetDefaultSchemaNames(const TvqServerDescriptor &Server, TvqBaseMetadataProvider &Provider,
                                     dac::Connection *Connection, QStringList &Schemas)
{
    TvqProviderLoadEnvironment env(Provider, Connection, Server);
    return Server.GetDefaultSchemaNames(env, Schemas);
}

bool DescriptorGetDatabasesList(const TvqServerDescriptor &Server, TvqBaseMetadataProvider &Provider,
                                dac::Connection *Connection, QStringList &List)
{
    TvqProviderLoadEnvironment env(Provider, Connection, Server);
    return Server.GetDatabasesList(env, List);
}

bool DescriptorLoadMetadataObjects(const TvqServerDescriptor &Server, TastContextBase *Context,
                                   TvqBaseMetadataProvider &Provider, dac::Connection *Connection,
                                   TvqMetadataContainer *Container, const TvqMetadataFilter *Filter,
                                   const TSQLQualifiedName *DatabaseName)
{
    TvqProviderLoadEnvironment env(Provider, Connection, Server);
    // Unlike the relations loader below, this target is also given the connection.
    TvqContainerLoadTarget target(Container, Context, CaseSensitive(Server), Connection);
    TvqLoadMetadataArgs args(&env, &target, Filter);
    // The arguments hold pointers to the locals env and target, so they must not outlive this
    // call.
    SetDatabaseName(args, DatabaseName);
    return Server.LoadMetadataObjects(args);
}

bool DescriptorLoadMetadataRelations(const TvqServerDescriptor &Server, TastContextBase *Context,
                                     TvqBaseMetadataProvider &Provider, dac::Connection *Connection,
                                     TvqMetadataContainer *Container, const TvqMetadataFilter *Filter,
                                     const TSQLQualifiedName *DatabaseName, bool InvertedRelations)
{
    TvqProviderLoadEnvironment env(Provider, Connection, Server);
    TvqContainerLoadTarget target(Container, Context, CaseSensitive(Server));
    // Has to be set before the load call, because the routine writes through this target while it
    // runs.
    target.SetLoadInvertedRelations(InvertedRelations);
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, DatabaseName);
    return Server.LoadMetadataRelations(args);
}
