// How a node that keeps a list of items beside its registered fields hands out its children.
#pragma once

#include "sqlcore/ast/astNode.h"

// Appends Node's children to List, after what List already holds: the set registered fields of the
// ancestors, then the items, then the set fields from the first one Node's own class declared. Straight
// into List, without a list of the items first: every walk over a tree asks each node for its children.
// With SkipEmpty an empty item place is no child; otherwise it is handed out as null.
template <class T>
void astAppendChildrenWithItems(const TastNodeBase &Node, TastNodeList &List, const TastOwnedNodes<T> &Items,
                                bool SkipEmpty)
{
    auto &Self = const_cast<TastNodeBase &>(Node);
    const TastClass &Own = Node.ClassType();
    const std::vector<TastFieldEntry> &Fields = Own.Fields();
    std::size_t I = 0;
    for (; I < Fields.size() && !Fields[I].DeclaringClass->InheritsFrom(Own); ++I)
        if (TastNodeBase *Child = Fields[I].Access(Self).Node())
            List.append(Child);
    for (const auto &Item : Items)
        if (Item || !SkipEmpty)
            List.append(Item.get());
    for (; I < Fields.size(); ++I)
        if (TastNodeBase *Child = Fields[I].Access(Self).Node())
            List.append(Child);
}
