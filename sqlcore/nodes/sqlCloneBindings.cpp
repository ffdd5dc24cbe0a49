#include "sqlcore/nodes/sqlCloneBindings.h"

#include "sqlcore/nodes/sqlFrom.h"

#include <unordered_map>

namespace {
struct TClonedSources
{
    int Depth = 0;
    std::unordered_map<const TSQLFromSource *, TSQLFromSource *> Copies;

    // clear() empties every bucket, as many as the biggest copy ever needed: each small copy after a big
    // one paid for the big one again. A few notes are taken out one by one instead.
    void Forget()
    {
        if (Copies.size() * 4 >= Copies.bucket_count()) {
            Copies.clear();
            return;
        }
        for (auto It = Copies.begin(); It != Copies.end();)
            It = Copies.erase(It);
    }
};
thread_local TClonedSources GCloned;
} // namespace

TClonedSourcesScope::TClonedSourcesScope()
{
    ++GCloned.Depth;
}

TClonedSourcesScope::~TClonedSourcesScope()
{
    if (--GCloned.Depth == 0)
        GCloned.Forget();
}

void TClonedSourcesScope::Rebind(TastNodeBase *Copy)
{
    if (GCloned.Depth != 1 || GCloned.Copies.empty() || !Copy)
        return;
    // One stack for the whole walk (with a stack of its own: a tree can be as deep as an operator chain is
    // long); the order of the nodes does not matter here.
    TastNodeList Stack{Copy};
    TastSourceList Refs;
    while (!Stack.isEmpty()) {
        TastNodeBase *N = Stack.takeLast();
        Refs.clear();
        N->GetSourceReferences(Refs);
        for (TSQLFromSource *Old : Refs)
            if (auto It = GCloned.Copies.find(Old); It != GCloned.Copies.end())
                N->ReplaceSourceReference(Old, It->second);
        N->GetChildren(Stack);
    }
    GCloned.Forget();
}

void NoteClonedSource(const TSQLFromSource *Original, TSQLFromSource *Copy)
{
    if (GCloned.Depth > 0 && Original != Copy)
        GCloned.Copies[Original] = Copy;
}
