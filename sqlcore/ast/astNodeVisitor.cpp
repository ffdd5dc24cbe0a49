#include "sqlcore/ast/astNodeVisitor.h"

#include <exception>
#include <vector>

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
    // The nodes being visited, outermost first: a tree can be as deep as an operator chain is long, so
    // the walk keeps its own stack instead of one call per level.
    struct TFrame
    {
        TastNodeBase *Node;
        TastNodeBase *Parent;
        TastVisitParam *Param;
        std::unique_ptr<TastVisitParam> ChildParam;
        TastNodeList Children;
        qsizetype Next = 0;
    };
    std::vector<TFrame> Stack;
    // Enters a node: its parameter, then its children (LeaveNode runs for it from here on, also when
    // asking for the children raised).
    auto Enter = [this, &Stack](TastNodeBase *N, TastNodeBase *P, TastVisitParam *PP) {
        std::unique_ptr<TastVisitParam> ChildParam = EnterNode(N, P, PP);
        Stack.push_back(TFrame{N, P, PP, std::move(ChildParam), {}});
        TFrame &Top = Stack.back();
        Top.Children = GetChildren(N, Top.ChildParam.get(), P, PP);
    };
    try {
        Enter(Node, Parent, Param);
        while (!Stack.empty()) {
            TFrame &Top = Stack.back();
            if (Top.Next < Top.Children.size()) {
                TastNodeBase *Child = Top.Children[Top.Next++];
                Enter(Child, Top.Node, Top.ChildParam.get());
                continue;
            }
            TFrame Done = std::move(Stack.back());
            Stack.pop_back();
            LeaveNode(Done.Node, Done.ChildParam.get(), Done.Parent, Done.Param);
        }
    } catch (...) {
        // Every node still on the path is left, innermost first; a LeaveNode that raises replaces the
        // exception on its way out, as it would unwinding nested visits.
        std::exception_ptr Error = std::current_exception();
        while (!Stack.empty()) {
            TFrame Done = std::move(Stack.back());
            Stack.pop_back();
            try {
                LeaveNode(Done.Node, Done.ChildParam.get(), Done.Parent, Done.Param);
            } catch (...) {
                Error = std::current_exception();
            }
        }
        std::rethrow_exception(Error);
    }
}
