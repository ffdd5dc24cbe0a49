// The parts of an MS Access SELECT block the shared syntax tree does not hold: TOP (rows or percent) and
// the INTO target. Their extender writes the whole block in the Access order.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astOptionalExtender.h"

class TSQLQualifiedName;
class TSQLSubQueryTopRows;

class TAccessSubQuerySelectExpressionExtender : public TastExtender
{
    AST_CLASS(TAccessSubQuerySelectExpressionExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    // A TSQLSubQueryTopRows, or a TSQLSubQueryTopPercent for TOP n PERCENT.
    TastField<TSQLSubQueryTopRows> Top;
    TastField<TSQLQualifiedName> Into;
    // Select, mode, TOP, the items, Into, then From, Where, Group By, Having and Order By.
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a block without the clauses that
    // BuildNodeSQL leaves out (WINDOW, the trailing clause, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};
