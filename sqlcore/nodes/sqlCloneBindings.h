// TClonedSourcesScope: a copied statement's names refer to the copied FROM sources, not the original's.
#pragma once

class TastNodeBase;
class TSQLFromSource;

// Opened by an Assign that copies FROM sources together with names bound to them (a SELECT block, a
// union group, a FROM group). While the outermost scope of a thread is open, every FROM source an Assign
// copies is noted with its original; Rebind of the outermost scope then binds every name in its copy that
// refers to a noted original to that original's copy, in one walk of the copy. Names bound to sources
// outside what was copied keep their binding. A copy nested in another is rebound once, by the outermost
// scope, instead of once per level: nested blocks would otherwise walk their subtree at every level.
class TClonedSourcesScope
{
public:
    TClonedSourcesScope();
    // Drops the notes when the outermost scope ends without Rebind (an Assign that raised).
    ~TClonedSourcesScope();
    TClonedSourcesScope(const TClonedSourcesScope &) = delete;
    TClonedSourcesScope &operator=(const TClonedSourcesScope &) = delete;

    // The end of the Assign that opened the scope, with Copy the node assigned to; nothing inside an
    // outer scope, which rebinds its own copy, this one included.
    void Rebind(TastNodeBase *Copy);
};

// Called by every FROM source's Assign: notes Copy as the copy of Original while a scope is open.
void NoteClonedSource(const TSQLFromSource *Original, TSQLFromSource *Copy);
