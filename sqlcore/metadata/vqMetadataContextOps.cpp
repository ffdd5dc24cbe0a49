#include "sqlcore/metadata/vqMetadataContextOps.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"

namespace vqctx {

bool HasSyntaxProvider(TastContextBase *Context)
{
    return Context && Context->HasSyntaxProvider();
}

QString UpperFunctionName(TastContextBase *Context)
{
    Q_UNUSED(Context);
    return QStringLiteral("upper");
}

bool HasMetadataProvider(TastContextBase *Context)
{
    Q_UNUSED(Context);
    return false;
}

dac::Connection *MetadataProviderConnection(TastContextBase *Context)
{
    Q_UNUSED(Context);
    return nullptr;
}

void LoadTableFields(TastContextBase *, dac::Connection *, TvqMetadataTable *) {}
void LoadViewFields(TastContextBase *, dac::Connection *, TvqMetadataView *) {}
void LoadProcedureMetadata(TastContextBase *, dac::Connection *, TvqMetadataProcedure *) {}
void LoadSynonymFields(TastContextBase *, dac::Connection *, TvqMetadataSynonym *) {}
void LoadMetadataObjects(TastContextBase *, dac::Connection *, TvqMetadataContainer *, TvqMetadataFilter *,
                         const TSQLQualifiedName *)
{
}
void LoadMetadataRelations(TastContextBase *, dac::Connection *, TvqMetadataContainer *, TvqMetadataFilter *,
                           const TSQLQualifiedName *)
{
}
void LoadCustomAggregateFunctions(TastContextBase *, dac::Connection *, TvqMetadataContainer *,
                                  const TSQLQualifiedName *)
{
}

QString GetQueryToLoadFields(TastContextBase *Context, FieldsQueryKind Kind, const QString &FieldName,
                             const QString &ObjectName, const QString &Arguments)
{
    Q_UNUSED(Context);
    Q_UNUSED(Kind);
    Q_UNUSED(FieldName);
    Q_UNUSED(ObjectName);
    Q_UNUSED(Arguments);
    return QString();
}

void LoadVirtualObjectFields(TastNode *ExpressionSource, dac::Connection *Connection,
                             TvqMetadataFieldsList *Fields)
{
    Q_UNUSED(ExpressionSource);
    Q_UNUSED(Connection);
    Q_UNUSED(Fields);
}

} // namespace vqctx
