/*
 * Keeps a stack per thread of the definitions being written out: the constructor raises when its
 * entry is already there and pushes it otherwise, the destructor pops, so guards must end in
 * reverse order.
 */
#include "sqlcore/nodes/sqlExpansionGuard.h"

#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqObject.h"

#include <vector>

namespace {
struct TExpansion
{
    TvqExpansionGuard::TKind Kind;
    const TvqMetadataObject *Object;
    QString Key;
};

// Expansion runs while one tree is written, on one thread; each thread keeps its own stack.
thread_local std::vector<TExpansion> Expanding;
} // namespace

TvqExpansionGuard::TvqExpansionGuard(TKind Kind, const TvqMetadataObject *Object, const QString &Name)
{
    const QString Key = Name.toUpper();
    // Raised before the push: a refused guard's destructor does not run, so nothing may be left to
    // pop.
    for (const TExpansion &E : Expanding) {
        if (E.Kind == Kind && E.Object == Object && E.Key == Key)
            throw Exception(vqLocalizedFormat(Kind == VirtualField ? "vqQBVirtualFieldRefersToItself"
                                                                   : "vqQBVirtualObjectRefersToItself",
                                              {Name}));
    }
    Expanding.push_back(TExpansion{Kind, Object, Key});
}

TvqExpansionGuard::~TvqExpansionGuard()
{
    Expanding.pop_back();
}
