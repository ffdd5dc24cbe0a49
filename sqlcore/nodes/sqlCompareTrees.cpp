#include "sqlcore/nodes/sqlCompareTrees.h"

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/nodes/sqlValues.h"

#include <utility>
#include <vector>

namespace {

bool IsLayout(const TastNodeBase *Node)
{
    const TastClass &Class = Node->ClassType();
    return &Class == &TastNodeSpace::StaticClass() || &Class == &TastNodeNewLine::StaticClass();
}

// The node a bracketed expression holds, when the brackets carry nothing else (an extender holding a
// clause of its own, a COLLATE after them, keeps them).
const TastNodeBase *WithoutBrackets(const TastNodeBase *Node)
{
    while (Node && &Node->ClassType() == &TSQLExpressionBrackets::StaticClass()) {
        const auto *Brackets = static_cast<const TSQLExpressionBrackets *>(Node);
        if (const TastExtender *Extender = Brackets->Extender()) {
            TastNodeList Held;
            Extender->GetChildren(Held);
            if (!Held.isEmpty())
                break;
        }
        Node = Brackets->Operand.get();
    }
    return Node;
}

TastNodeList MeaningfulChildren(const TastNodeBase *Node)
{
    TastNodeList Children;
    Node->GetChildren(Children);
    Children.removeIf(IsLayout);
    for (TastNodeBase *&Child : Children)
        Child = const_cast<TastNodeBase *>(WithoutBrackets(Child));
    return Children;
}

// Whether B, read back from what A was written as, is A's procedure call without arguments read as a
// plain FROM object: dialects that refuse "p()" (InterBase, Firebird) write such a call "p", which
// their servers read as the same call.
bool CallReadAsObject(const TastNodeBase *A, const TastNodeBase *B)
{
    if (&A->ClassType() != &TSQLFromFunction::StaticClass() ||
        &B->ClassType() != &TSQLFromObject::StaticClass())
        return false;
    const auto *Call = static_cast<const TSQLFromFunction *>(A);
    return (!Call->Arguments || Call->Arguments->GetCount() == 0) &&
           !NodeDialect(A->Context()).ProcedureNeedsParentheses();
}

QString ClassName(const TastNodeBase *Node)
{
    return Node ? QString::fromLatin1(Node->ClassType().ClassName()) : QStringLiteral("nothing");
}

} // namespace

TastTreeDifference CompareSyntaxTrees(const TastNodeBase *First, const TastNodeBase *Second)
{
    std::vector<std::pair<const TastNodeBase *, const TastNodeBase *>> Stack{
        {WithoutBrackets(First), WithoutBrackets(Second)}};
    while (!Stack.empty()) {
        const auto [A, B] = Stack.back();
        Stack.pop_back();
        if (!A && !B)
            continue;
        const bool CallAsObject = A && B && CallReadAsObject(A, B);
        if (!CallAsObject && (!A || !B || &A->ClassType() != &B->ClassType()))
            return {A, B, QStringLiteral("%1 where %2 stood").arg(ClassName(B), ClassName(A))};
        if (!CallAsObject && !A->SameValues(*B))
            return {A, B, QStringLiteral("%1 with other values").arg(ClassName(A))};
        TastNodeList ChildrenA = MeaningfulChildren(A);
        if (CallAsObject)
            ChildrenA.removeOne(
                static_cast<TastNodeBase *>(static_cast<const TSQLFromFunction *>(A)->Arguments.get()));
        const TastNodeList ChildrenB = MeaningfulChildren(B);
        if (ChildrenA.size() != ChildrenB.size()) {
            // The first child one side has and the other lacks names the place.
            const qsizetype Common = std::min(ChildrenA.size(), ChildrenB.size());
            const TastNodeBase *Extra = ChildrenA.size() > Common ? ChildrenA[Common] : ChildrenB[Common];
            return {A, B,
                    QStringLiteral("%1 with %2 children where %3 stood (first unmatched: %4)")
                        .arg(ClassName(A))
                        .arg(ChildrenB.size())
                        .arg(ChildrenA.size())
                        .arg(ClassName(Extra))};
        }
        for (qsizetype I = ChildrenA.size() - 1; I >= 0; --I)
            Stack.emplace_back(ChildrenA[I], ChildrenB[I]);
    }
    return {};
}
