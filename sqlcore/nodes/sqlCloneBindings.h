// RebindClonedSources: a copied statement's names refer to the copied FROM sources, not the original's.
#pragma once

class TastNodeBase;

// After Copy was assigned from Source (same shape), every name in Copy bound to a FROM source inside
// Source is bound to that source's copy instead. Names bound to sources outside Source keep their
// binding. So a copied statement stays correctly bound after the original tree is freed.
void RebindClonedSources(const TastNodeBase *Source, TastNodeBase *Copy);
