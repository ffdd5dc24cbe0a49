#include "sqlcore/ast/astNodeVisitor.h"

TastNodeList TastNodeVisitor::GetChildren(TastNodeBase *Node, TastVisitParam *ChildParam,
                                          TastNodeBase *Parent, TastVisitParam *Param)
{
    Q_UNUSED(ChildParam);
    Q_UNUSED(Parent);
    Q_UNUSED(Param);
    TastNodeList Children;
    Node->GetChildren(Children);
    return Children;
}

void TastNodeVisitor::Visit(TastNodeBase *Node, TastNodeBase *Parent, TastVisitParam *Param)
{
    std::unique_ptr<TastVisitParam> ChildParam = EnterNode(Node, Parent, Param);
    try {
        const TastNodeList Children = GetChildren(Node, ChildParam.get(), Parent, Param);
        for (TastNodeBase *Child : Children)
            Visit(Child, Node, ChildParam.get());
    } catch (...) {
        LeaveNode(Node, ChildParam.get(), Parent, Param);
        throw;
    }
    LeaveNode(Node, ChildParam.get(), Parent, Param);
}
