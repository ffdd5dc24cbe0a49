/*
 * Connects metadata code that holds only an abstract TastContextBase to the providers behind the
 * concrete parse context. Most functions downcast the context first and then forward the call.
 * Questions about providers answer with a fallback when the context or provider is absent, while
 * the loaders and GetQueryToLoadFields raise an Exception instead. LoadVirtualObjectFields stands
 * apart: it takes an expression node rather than a context and gets the fields by letting the FROM
 * source bind itself.
 */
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
    // The cast gives null both for a null Context and for a context of another type, so callers
    // need a single test for the two cases.
    return dynamic_cast<TvqBaseSQLContext *>(Context);
}

TvqBaseSyntaxProvider *SyntaxProvider(TastContextBase *Context)
{
    TvqBaseSQLContext *context = ParseContext(Context);
    // Null means either that the context is not a parse context or that it has no syntax provider;
    // callers cannot tell the two apart.
    return context ? context->SyntaxProvider() : nullptr;
}

TvqBaseMetadataProvider *MetadataProvider(TastContextBase *Context)
{
    TvqBaseSQLContext *context = ParseContext(Context);
    return context ? context->MetadataProvider() : nullptr;
}

// The parse context whose loaders forward to the syntax provider (and on to the metadata provider).
TvqBaseSQLContext *RequireContext(TastContextBase *Context)
{
    TvqBaseSQLContext *context = ParseContext(Context);
    // Only the context itself is tested here. Whether it has a provider is left to the loader
    // called on the result.
    if (!context)
        throw Exception(
            LocalizedText("vqQBNoSyntaxProvider", QStringLiteral("Syntax provider is not specified")));
    return context;
}

} // namespace

bool HasSyntaxProvider(TastContextBase *Context)
{
    // The base class answers this itself, so no downcast is needed and a context of any derived
    // type can say yes.
    return Context && Context->HasSyntaxProvider();
}

QString UpperFunctionName(TastContextBase *Context)
{
    TvqBaseSyntaxProvider *provider = SyntaxProvider(Context);
    return provider ? provider->GetUpperFunctionName() : QStringLiteral("upper");
}

bool HasMetadataProvider(TastContextBase *Context)
{
    // True takes both a parse context and a provider set on it.
    return MetadataProvider(Context) != nullptr;
}

dac::Connection *MetadataProviderConnection(TastContextBase *Context)
{
    TvqBaseMetadataProvider *provider = MetadataProvider(Context);
    return provider ? provider->GetConnection() : nullptr;
}

void LoadTableFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataTable *Table)
{
    // RequireContext runs before the loader, so an unsuitable context raises while Table is still
    // untouched. The other loaders below work in the same way.
    RequireContext(Context)->LoadTableFields(Connection, Table);
}

void LoadViewFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataView *View)
{
    RequireContext(Context)->LoadViewFields(Connection, View);
}

void LoadProcedureMetadata(TastContextBase *Context, dac::Connection *Connection,
                           TvqMetadataProcedure *Procedure)
{
    RequireContext(Context)->LoadProcedureMetadata(Connection, Procedure);
}

void LoadSynonymFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataSynonym *Synonym)
{
    RequireContext(Context)->LoadSynonymFields(Connection, Synonym);
}

void LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                         TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                         const TSQLQualifiedName *Database)
{
    // Filter and Database are passed on unchecked, so the meaning of a null pointer is decided by
    // the context's loader.
    RequireContext(Context)->LoadMetadataObjects(Connection, Container, Filter, Database);
}

void LoadMetadataRelations(TastContextBase *Context, dac::Connection *Connection,
                           TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                           const TSQLQualifiedName *Database)
{
    RequireContext(Context)->LoadMetadataRelations(Connection, Container, Filter, Database);
}

void LoadCustomAggregateFunctions(TastContextBase *Context, dac::Connection *Connection,
                                  TvqMetadataContainer *Container, const TSQLQualifiedName *Database)
{
    RequireContext(Context)->LoadCustomAggregateFunctions(Connection, Container, Database);
}

QString GetQueryToLoadFields(TastContextBase *Context, FieldsQueryKind Kind, const QString &FieldName,
                             const QString &ObjectName, const QString &Arguments)
{
    // This goes straight to the syntax provider and raises when it is missing, because there is no
    // default text for a field query as there is for the upper function.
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
        // Arguments is used for procedures alone; the other kinds ignore it.
        return provider->GetQueryToLoadProcedureFields(FieldName, ObjectName, Arguments);
    case FieldsQueryKind::Synonym:
        return provider->GetQueryToLoadSynonymFields(FieldName, ObjectName);
    case FieldsQueryKind::Object:
        // Object has no query of its own kind and leaves the switch for the general query below,
        // as would a value outside the enumerators.
        break;
    }
    return provider->GetQueryToLoadFields(FieldName, ObjectName);
}

void LoadVirtualObjectFields(TastNode *ExpressionSource, dac::Connection *Connection,
                             TvqMetadataFieldsList *Fields)
{
    auto *source = dynamic_cast<TSQLFromSource *>(ExpressionSource);
    // A null expression or a node that is not a FROM source leaves Fields as it was, without an
    // error.
    if (!source)
        return;
    // Both lists start empty, so the expression is bound on its own, with no CTEs or outer sources
    // from a surrounding query.
    TastCTEList ctes;
    TastSourceList outer;
    // Binding has to come before Fields() is read, since the field list is its result.
    source->PrepareAndFixup(ctes, outer, Connection);
    if (source->Fields())
        Fields->Assign(source->Fields());
}

} // namespace vqctx
