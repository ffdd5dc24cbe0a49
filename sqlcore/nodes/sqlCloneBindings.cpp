#include "sqlcore/nodes/sqlCloneBindings.h"

#include "sqlcore/nodes/sqlFrom.h"

#include <utility>
#include <vector>

namespace {
using TSourcePairs = std::vector<std::pair<TSQLFromSource *, TSQLFromSource *>>;

// Walks both trees side by side; a subtree whose shape differs (a sub-query proxy copied as a plain
// statement, for example) is skipped.
void PairSources(const TastNodeBase *Old, TastNodeBase *New, TSourcePairs &Pairs)
{
    if (&Old->ClassType() != &New->ClassType())
        return;
    if (auto *OldSource = dynamic_cast<TSQLFromSource *>(const_cast<TastNodeBase *>(Old)))
        Pairs.emplace_back(OldSource, static_cast<TSQLFromSource *>(New));
    TastNodeList OldChildren, NewChildren;
    Old->GetChildren(OldChildren);
    New->GetChildren(NewChildren);
    if (OldChildren.size() != NewChildren.size())
        return;
    for (qsizetype I = 0; I < OldChildren.size(); ++I)
        PairSources(OldChildren[I], NewChildren[I], Pairs);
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
