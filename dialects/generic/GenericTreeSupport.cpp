#include "dialects/generic/GenericTreeSupport.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/parser/vqSQLContext.h"

bool IsAggregateName(TvqBaseSQLContext *Context, const TSQLQualifiedName &Name)
{
    if (!Context)
        return false;
    if (Context->IsAggregateFunction(Name) || Context->IsExtraAggregateFunction(Name))
        return true;
    const TvqMetadataContainer *container = Context->MetadataContainer();
    return container && container->CustomAggregateFunctions() &&
           container->CustomAggregateFunctions()->IndexOf(&Name) >= 0;
}
