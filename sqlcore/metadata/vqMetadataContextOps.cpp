#include "sqlcore/metadata/vqMetadataContextOps.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

namespace vqctx {

namespace {

using vqnames::LocalizedText;

TvqBaseSQLContext *ParseContext(TastContextBase *Context)
{
    return dynamic_cast<TvqBaseSQLContext *>(Context);
}

TvqBaseSyntaxProvider *SyntaxProvider(TastContextBase *Context)
{
    TvqBaseSQLContext *context = ParseContext(Context);
    return context ? context->SyntaxProvider() : nullptr;
}

TvqBaseMetadataProvider *MetadataProvider(TastContextBase *Context)
{
    TvqBaseSQLContext *context = ParseContext(Context);
    return context ? context->MetadataProvider() : nullptr;
}

// The context's loaders forward to the metadata provider through the syntax provider; without a
// syntax provider they raise, as the context does.
TvqBaseMetadataProvider *LoaderProvider(TastContextBase *Context)
{
    if (!SyntaxProvider(Context))
        throw Exception(
            LocalizedText("vqQBNoSyntaxProvider", QStringLiteral("Syntax provider is not specified")));
    return MetadataProvider(Context);
}

} // namespace

bool HasSyntaxProvider(TastContextBase *Context)
{
    return Context && Context->HasSyntaxProvider();
}

QString UpperFunctionName(TastContextBase *Context)
{
    TvqBaseSyntaxProvider *provider = SyntaxProvider(Context);
    return provider ? provider->GetUpperFunctionName() : QStringLiteral("upper");
}

bool HasMetadataProvider(TastContextBase *Context)
{
    return MetadataProvider(Context) != nullptr;
}

dac::Connection *MetadataProviderConnection(TastContextBase *Context)
{
    TvqBaseMetadataProvider *provider = MetadataProvider(Context);
    return provider ? provider->GetConnection() : nullptr;
}

void LoadTableFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataTable *Table)
{
    if (TvqBaseMetadataProvider *provider = LoaderProvider(Context))
        provider->LoadTableFields(Context, Connection, Table);
}

void LoadViewFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataView *View)
{
    if (TvqBaseMetadataProvider *provider = LoaderProvider(Context))
        provider->LoadViewFields(Context, Connection, View);
}

void LoadProcedureMetadata(TastContextBase *Context, dac::Connection *Connection,
                           TvqMetadataProcedure *Procedure)
{
    if (TvqBaseMetadataProvider *provider = LoaderProvider(Context))
        provider->LoadProcedureMetadata(Context, Connection, Procedure);
}

void LoadSynonymFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataSynonym *Synonym)
{
    if (TvqBaseMetadataProvider *provider = LoaderProvider(Context))
        provider->LoadSynonymFields(Context, Connection, Synonym);
}

void LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                         TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                         const TSQLQualifiedName *Database)
{
    if (TvqBaseMetadataProvider *provider = LoaderProvider(Context))
        provider->LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void LoadMetadataRelations(TastContextBase *Context, dac::Connection *Connection,
                           TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                           const TSQLQualifiedName *Database)
{
    if (TvqBaseMetadataProvider *provider = LoaderProvider(Context))
        provider->LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

void LoadCustomAggregateFunctions(TastContextBase *Context, dac::Connection *Connection,
                                  TvqMetadataContainer *Container, const TSQLQualifiedName *Database)
{
    // No server kind lists user aggregates through the provider base yet; nothing to add.
    Q_UNUSED(Connection);
    Q_UNUSED(Container);
    Q_UNUSED(Database);
    LoaderProvider(Context);
}

QString GetQueryToLoadFields(TastContextBase *Context, FieldsQueryKind Kind, const QString &FieldName,
                             const QString &ObjectName, const QString &Arguments)
{
    TvqBaseSyntaxProvider *provider = SyntaxProvider(Context);
    if (!provider)
        throw Exception(
            LocalizedText("vqQBNoSyntaxProvider", QStringLiteral("Syntax provider is not specified")));
    switch (Kind) {
    case FieldsQueryKind::Table:
        return provider->GetQueryToLoadTableFields(FieldName, ObjectName);
    case FieldsQueryKind::View:
        return provider->GetQueryToLoadViewFields(FieldName, ObjectName);
    case FieldsQueryKind::Procedure:
        return provider->GetQueryToLoadProcedureFields(FieldName, ObjectName, Arguments);
    case FieldsQueryKind::Synonym:
        return provider->GetQueryToLoadSynonymFields(FieldName, ObjectName);
    case FieldsQueryKind::Object:
        break;
    }
    return provider->GetQueryToLoadFields(FieldName, ObjectName);
}

void LoadVirtualObjectFields(TastNode *ExpressionSource, dac::Connection *Connection,
                             TvqMetadataFieldsList *Fields)
{
    auto *source = dynamic_cast<TSQLFromSource *>(ExpressionSource);
    if (!source)
        return;
    TastSourceList ctes;
    TastSourceList outer;
    source->PrepareAndFixup(ctes, outer, Connection);
    if (source->Fields())
        Fields->Assign(source->Fields());
}

} // namespace vqctx
