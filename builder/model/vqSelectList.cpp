#include "builder/model/vqSelectList.h"

#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

template <class T> std::unique_ptr<T> CloneOrNull(const std::unique_ptr<T> &Node, TastContextBase *Context)
{
    return Node ? astClone(*Node, Context) : nullptr;
}

} // namespace

TvqSelectList::TvqSelectList(TvqUnionSubQuery *Owner)
    : TvqQueryBuilderControlOwner(Owner, Owner, Owner->Builder()), FUnionSubQuery(Owner)
{
}

TvqSelectList::~TvqSelectList() = default;

void TvqSelectList::BeforeDestruction()
{
    if (IsDestroying())
        return;
    TvqQueryBuilderControlOwner::BeforeDestruction();
    // The clauses hold the proxies of this list's subqueries; they go after the children.
    FOrderBy.reset();
    FHaving.reset();
    FWhere.reset();
    FGroupBy.reset();
    FItems.reset();
}

void TvqSelectList::LoadSelectItems(std::unique_ptr<TSQLSelectItems> Items)
{
    FItems = std::move(Items);
    LoadSubQueries(FItems.get());
    Changed();
}

void TvqSelectList::LoadGroupBy(std::unique_ptr<TSQLGroupByList> GroupBy)
{
    FGroupBy = std::move(GroupBy);
    LoadSubQueries(FGroupBy.get());
    Changed();
}

void TvqSelectList::LoadCriteria(std::unique_ptr<TSQLExpressionItem> Condition, int ConditionType)
{
    std::unique_ptr<TSQLExpressionItem> &Slot = ConditionType == 2 ? FHaving : FWhere;
    Slot = std::move(Condition);
    LoadSubQueries(Slot.get());
    Changed();
}

void TvqSelectList::LoadOrderBy(std::unique_ptr<TSQLOrderByClause> OrderBy, int InBlock)
{
    Q_UNUSED(InBlock);
    FOrderBy = std::move(OrderBy);
    LoadSubQueries(FOrderBy.get());
    Changed();
}

std::unique_ptr<TSQLSelectItems> TvqSelectList::BuildSelectItems()
{
    if (!FItems)
        return std::make_unique<TSQLSelectItems>(Context());
    return astClone(*FItems, Context());
}

std::unique_ptr<TSQLGroupByList> TvqSelectList::BuildGroupBy()
{
    return CloneOrNull(FGroupBy, Context());
}

std::unique_ptr<TSQLExpressionItem> TvqSelectList::BuildCriteria(int Which)
{
    return CloneOrNull(Which == 4 ? FHaving : FWhere, Context());
}

std::unique_ptr<TSQLOrderByClause> TvqSelectList::BuildOrderBy()
{
    if (!FOrderBy || FOrderBy->GetCount() == 0)
        return nullptr;
    return astClone(*FOrderBy, Context());
}

std::unique_ptr<TastNode> TvqSelectList::BuildASTNode()
{
    return BuildSelectItems();
}
