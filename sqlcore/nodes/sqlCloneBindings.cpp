#include "sqlcore/nodes/sqlCloneBindings.h"

#include "sqlcore/nodes/sqlFrom.h"

#include <utility>
#include <vector>

namespace {
using TSourcePairs = std::vector<std::pair<TSQLFromSource *, TSQLFromSource *>>;

// Walks both trees side by side (with a stack of its own: a tree can be as deep as an operator chain is
// long); a subtree whose shape differs (a sub-query proxy copied as a plain statement, for example) is
// skipped.
void PairSources(const TastNodeBase *OldRoot, TastNodeBase *NewRoot, TSourcePairs &Pairs)
{
    std::vector<std::pair<const TastNodeBase *, TastNodeBase *>> Stack{{OldRoot, NewRoot}};
    while (!Stack.empty()) {
        auto [Old, New] = Stack.back();
        Stack.pop_back();
        if (&Old->ClassType() != &New->ClassType())
            continue;
        // The class record answers without the cost of a failing cast at every node.
        if (Old->ClassType().InheritsFrom(TSQLFromSource::StaticClass()))
            Pairs.emplace_back(static_cast<TSQLFromSource *>(const_cast<TastNodeBase *>(Old)),
                               static_cast<TSQLFromSource *>(New));
        TastNodeList OldChildren, NewChildren;
        Old->GetChildren(OldChildren);
        New->GetChildren(NewChildren);
        if (OldChildren.size() != NewChildren.size())
            continue;
        for (qsizetype I = OldChildren.size(); I-- > 0;)
            Stack.emplace_back(OldChildren[I], NewChildren[I]);
    }
}
} // namespace

void RebindClonedSources(const TastNodeBase *Source, TastNodeBase *Copy)
{
    if (!Source || !Copy || Source == Copy)
        return;
    TSourcePairs Pairs;
    PairSources(Source, Copy, Pairs);
    for (const auto &[Old, New] : Pairs)
        Copy->ReplaceSourceReferenceDeep(Old, New);
}
