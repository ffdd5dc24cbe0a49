// IBTreeBuilder: the tree-building half of IBParser. The productions the InterBase family shares are built
// by IBFamilyTreeBuilder; this class builds InterBase's own: the statement with ROWS and FOR UPDATE, the
// SELECT block with TRANSACTION and PLAN, FROM sources, parameters, calls and data types.
#pragma once

#include "dialects/interbase/IBFamilyTreeBuilder.h"

class TIBSQLForUpdateClause;
class TIBSQLPlanExpression;
class TIBSQLPlanItem;

class IBTreeBuilder : public IBFamilyTreeBuilder
{
public:
    explicit IBTreeBuilder(TvqReplay &Replay);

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
    // ROWS a [TO b | BY b] [PERCENT] [WITH TIES], keeping which of TO and BY was written.
    std::unique_ptr<TSQLSubQueryRowsClause> RowsClause();
    std::unique_ptr<TIBSQLForUpdateClause> ForUpdateClause();
    std::unique_ptr<TIBSQLPlanExpression> PlanExpression();
    std::unique_ptr<TIBSQLPlanItem> PlanItem();
    // Node's InterBase extender of class Extender, made now, or the construct Name refused at the current
    // token when the node has none. Asked for only where a clause needs it: a node without one gets none at
    // the parse.
    template <class Extender> Extender *StatementPart(TastNode &Node, const char *Name);
};
