// TvqSelectList: the column grid's model of one SELECT block: the select items, GROUP BY, the criteria
// for values (WHERE) and for groups (HAVING) and the sort (ORDER BY). This kernel keeps each clause as
// the syntax tree it was loaded from; grid rows are made from them later.
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"

class TSQLSelectItems;
class TSQLGroupByList;
class TSQLExpressionItem;
class TSQLOrderByClause;
class TvqUnionSubQuery;

class TvqSelectList : public TvqQueryBuilderControlOwner
{
public:
    explicit TvqSelectList(TvqUnionSubQuery *Owner);
    ~TvqSelectList() override;
    void BeforeDestruction() override;

    TvqUnionSubQuery *UnionSubQuery() const { return FUnionSubQuery; }

    // Each Load takes the clause over (null allowed) and turns its sub-selects into model subqueries.
    void LoadSelectItems(std::unique_ptr<TSQLSelectItems> Items);
    void LoadGroupBy(std::unique_ptr<TSQLGroupByList> GroupBy);
    // ConditionType 1: WHERE, 2: HAVING.
    void LoadCriteria(std::unique_ptr<TSQLExpressionItem> Condition, int ConditionType);
    // InBlock 1: the ORDER BY came from the SELECT block, 0: from the statement.
    void LoadOrderBy(std::unique_ptr<TSQLOrderByClause> OrderBy, int InBlock);
    void ResetConditionTypes() {}
    void NormalizeAggregates() {}

    // New clauses built from the model, owned by the caller (null when empty).
    std::unique_ptr<TSQLSelectItems> BuildSelectItems();
    std::unique_ptr<TSQLGroupByList> BuildGroupBy();
    // Which 2: the WHERE condition, 4: the HAVING condition.
    std::unique_ptr<TSQLExpressionItem> BuildCriteria(int Which);
    std::unique_ptr<TSQLOrderByClause> BuildOrderBy();

protected:
    std::unique_ptr<TastNode> BuildASTNode() override;
    int GetControlCount() const override { return 1; }

private:
    TvqUnionSubQuery *FUnionSubQuery;
    std::unique_ptr<TSQLSelectItems> FItems;
    std::unique_ptr<TSQLGroupByList> FGroupBy;
    std::unique_ptr<TSQLExpressionItem> FWhere;
    std::unique_ptr<TSQLExpressionItem> FHaving;
    std::unique_ptr<TSQLOrderByClause> FOrderBy;
};
