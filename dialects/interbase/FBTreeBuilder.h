// FBTreeBuilder: the tree-building half of FBParser. The productions the InterBase family shares are
// built by IBFamilyTreeBuilder; this class builds Firebird's own (WITH, FIRST/SKIP, derived tables,
// NULLS ordering, the special functions, parameters and the PLAN clause) in the parser's context.
#pragma once

#include "dialects/interbase/IBFamilyTreeBuilder.h"

class TSQLWithClause;
class TSQLWithClauseItem;
class TFirebirdSQLForUpdateClause;

class FBTreeBuilder : public IBFamilyTreeBuilder
{
public:
    explicit FBTreeBuilder(TvqReplay &Replay);

    std::unique_ptr<TSQLSelectStatement> SelectStatement() override;
    std::unique_ptr<TSQLSubSelectStatement> SubSelectStatement() override;
    std::unique_ptr<TSQLFromSource> FromSource() override;

protected:
    TPredicateForm PredicateFormOf(int Decision) const override;
    TPrimaryForm PrimaryFormOf(int Decision) const override;
    const TConstant *ConstantForms() const override;
    std::unique_ptr<TSQLExpressionItem> OtherPrimary(int Decision) override;
    std::unique_ptr<TSQLSubQuerySelectExpression> SubQuerySelectExpression() override;
    std::unique_ptr<TSQLOrderByItem> OrderByItem() override;
    std::unique_ptr<TSQLExpressionItem> FunctionCall() override;
    std::unique_ptr<TSQLType> DataType() override;

private:
    std::unique_ptr<TSQLWithClause> WithClause();
    std::unique_ptr<TSQLWithClauseItem> WithClauseItem();
    std::unique_ptr<TSQLSubQueryRowsClause> RowsClause();
    std::unique_ptr<TFirebirdSQLForUpdateClause> ForUpdateClause();
    std::unique_ptr<TastNodeWithList> PlanClause();
    std::unique_ptr<TastNode> PlanExpression();
    std::unique_ptr<TastNode> PlanItemList();
    std::unique_ptr<TastNode> PlanSort();
    std::unique_ptr<TastNode> PlanSortBody();
    std::unique_ptr<TastNode> PlanJoinBody();
    std::unique_ptr<TastNode> PlanMergeBody();
    std::unique_ptr<TastNode> PlanItem();
    std::unique_ptr<TastNode> PlanIndexList();
    // Node's Firebird extender of class Extender, made now, or the construct Name refused at the current
    // token when the node has none. Asked for only where a clause needs it: a node without one gets none at
    // the parse.
    template <class Extender> Extender *StatementPart(TastNode &Node, const char *Name);

    std::unique_ptr<TSQLExpressionItem> Iif();
    std::unique_ptr<TSQLExpressionItem> Substring();
    std::unique_ptr<TSQLExpressionItem> DateAdd();
    std::unique_ptr<TSQLExpressionItem> DateDiff();
    std::unique_ptr<TSQLExpressionItem> Overlay();
    std::unique_ptr<TSQLExpressionItem> Position();
    std::unique_ptr<TSQLExpressionItem> Trim();
};
