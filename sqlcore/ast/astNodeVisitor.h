// TastNodeVisitor: a tree walk with a parameter object per node, handed down to the node's children.
#pragma once

#include "sqlcore/ast/astNode.h"

// The parameter object a visitor makes for a node's children; the walk frees it when the node is left.
class TastVisitParam
{
public:
    virtual ~TastVisitParam() = default;
};

// Visit (Node, Parent, Param): EnterNode gives the children's parameter, the children are visited in
// GetChildren order, then LeaveNode runs and the parameter is freed; LeaveNode and the freeing happen
// also when a visit below raised (the exception then goes on).
class TastNodeVisitor
{
public:
    virtual ~TastNodeVisitor() = default;

    void Visit(TastNodeBase *Node, TastVisitParam *Param) { Visit(Node, nullptr, Param); }
    void Visit(TastNodeBase *Node, TastNodeBase *Parent, TastVisitParam *Param);

protected:
    // Node's children, which a visitor may reorder or filter.
    virtual TastNodeList GetChildren(TastNodeBase *Node, TastVisitParam *ChildParam, TastNodeBase *Parent,
                                     TastVisitParam *Param);
    // The parameter for Node's children (may be null).
    virtual std::unique_ptr<TastVisitParam> EnterNode(TastNodeBase *Node, TastNodeBase *Parent,
                                                      TastVisitParam *Param) = 0;
    virtual void LeaveNode(TastNodeBase *Node, TastVisitParam *ChildParam, TastNodeBase *Parent,
                           TastVisitParam *Param)
    {
        Q_UNUSED(Node);
        Q_UNUSED(ChildParam);
        Q_UNUSED(Parent);
        Q_UNUSED(Param);
    }
};
