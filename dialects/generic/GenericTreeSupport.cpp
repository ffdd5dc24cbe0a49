#include "dialects/generic/GenericTreeSupport.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlValues.h"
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

std::unique_ptr<TSQLExpressionItem> MakeCallNode(TvqBaseSQLContext *Context, TastContextBase *C,
                                                 std::unique_ptr<TSQLQualifiedName> Name, bool Distinct,
                                                 std::unique_ptr<TSQLExpressionsList> Arguments)
{
    if (IsAggregateName(Context, *Name) || (Distinct && Arguments)) {
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        if (Context)
            Context->NormalizeAggregateName(*Name);
        aggregate->Name.reset(std::move(Name));
        aggregate->Quantifier = Distinct ? 1 : 0;
        if (Arguments && Arguments->GetCount() == 1) {
            aggregate->Argument.reset(std::unique_ptr<TSQLExpressionItem>(
                static_cast<TSQLExpressionItem *>(Arguments->ExtractAt(0).release())));
        } else if (Arguments) {
            auto list = std::make_unique<TSQLExpressionItemWithExpressionList>(C);
            while (Arguments->GetCount() > 0)
                list->Add(Arguments->ExtractAt(0));
            aggregate->Argument.reset(std::move(list));
        }
        return aggregate;
    }
    auto function = std::make_unique<TSQLExpressionFunction>(C);
    function->Name.reset(std::move(Name));
    function->Arguments.reset(std::move(Arguments));
    return function;
}
