#include "builder/model/vqQueryBuilderControlOwner.h"

#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectRowsBySource.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

namespace {
// How many delivering unlocks run on this thread: while one runs, the nodes of its chain are unlocked
// one by one, so no chain may take a new bracket for all of its nodes at once.
thread_local int GUnlockWalks = 0;

// Moves on whenever a node of this thread builds and keeps a syntax-tree node, delivers a change or
// changes chains: a node marked changed with no move since has its cache and every cache above it
// dropped and every node above it marked, so marking it again changes nothing.
thread_local std::uint64_t GChangeEpoch = 1;

// The last epoch at which the epoch moved for a node at each depth of a change chain, kept as a tree of
// prefix maxima, so that one query tells whether it moved for any node at a depth up to a given one. A node
// marked up to the top at an epoch stays so while it has not moved for a node above it or for the node
// itself; a move for a node elsewhere in the chain changed nothing on its way up, yet made every change
// after it walk up the whole chain again, at every level of a nested load as each level was delivered.
class TDepthEpochs
{
public:
    void Moved(int Depth, std::uint64_t Epoch)
    {
        if (Depth >= static_cast<int>(FLast.size()))
            Grow(Depth + 1);
        FLast[static_cast<size_t>(Depth)] = Epoch;
        for (size_t I = static_cast<size_t>(Depth) + 1; I < FTree.size(); I += I & (~I + 1))
            FTree[I] = std::max(FTree[I], Epoch);
    }
    void MovedEverywhere(std::uint64_t Epoch) { FEverywhere = Epoch; }
    // The last epoch at which the epoch moved for a node at a depth up to Depth.
    std::uint64_t LastUpTo(int Depth) const
    {
        std::uint64_t Last = FEverywhere;
        for (size_t I = std::min(static_cast<size_t>(Depth) + 1, FTree.size() - 1); I > 0; I -= I & (~I + 1))
            Last = std::max(Last, FTree[I]);
        return Last;
    }

private:
    void Grow(int Depths)
    {
        size_t Size = 64;
        while (Size < static_cast<size_t>(Depths))
            Size *= 2;
        FLast.resize(Size, 0);
        FTree.assign(Size + 1, 0);
        for (size_t D = 0; D < Size; ++D)
            for (size_t I = D + 1; I <= Size; I += I & (~I + 1))
                FTree[I] = std::max(FTree[I], FLast[D]);
    }
    std::vector<std::uint64_t> FLast;
    std::vector<std::uint64_t> FTree{0};
    std::uint64_t FEverywhere = 0;
};
thread_local TDepthEpochs GDepthEpochs;

// The epoch moves for Node: its cache was built, its change delivered, or its pending change dropped.
void MoveEpochFor(int Depth)
{
    GDepthEpochs.Moved(Depth, ++GChangeEpoch);
}

// The epoch moves for every node: a pending change was left unlocked.
void MoveEpochEverywhere()
{
    GDepthEpochs.MovedEverywhere(++GChangeEpoch);
}
} // namespace

// The nodes at and below this one change chains or their place in one: the epoch moves for all of them,
// and for no node above or beside them. A node without dependants is the only one, and only its own mark
// goes.
void TvqQueryBuilderControlOwner::MoveEpochForSubtree()
{
    if (FDependants.isEmpty()) {
        ++GChangeEpoch;
        FMarkedEpoch = 0;
    } else {
        MoveEpochFor(FChainDepth);
    }
}

namespace {

// The chain tops of brackets opened during a delivering unlock whose locks are not put on yet, in the
// order they were opened (see EnterChain).
thread_local std::vector<TvqQueryBuilderControlOwner *> GDeferredLocks;
// Set when a delivering unlock left a node unlocked with a change still pending (a delivery below it
// raised): a bracket's unlock would deliver that change, so no lock is deferred until the outermost walk
// ends.
thread_local bool GPendingLeftUnlocked = false;
} // namespace

TvqQueryBuilderControlOwner::TvqQueryBuilderControlOwner(TvqQueryBuilderControlOwner *Parent,
                                                         TvqQueryBuilderControlOwner *ChangeParent,
                                                         TvqQueryBuilder *Builder)
    : FParent(Parent), FBuilder(Builder)
{
    if (FParent)
        FParent->FChildren.push_back(this);
    FContext = Builder ? Builder->Context() : nullptr;
    SetChangeParent(ChangeParent);
}

TvqQueryBuilderControlOwner::~TvqQueryBuilderControlOwner() = default;

void TvqQueryBuilderControlOwner::FreeNode(TvqQueryBuilderControlOwner *Node)
{
    if (!Node)
        return;
    Node->BeforeDestruction();
    delete Node;
}

bool TvqQueryBuilderControlOwner::RequestDelete()
{
    if (!AllowDelete())
        return false;
    FreeNode(this);
    return true;
}

void TvqNodeDeleter::operator()(TvqQueryBuilderControlOwner *Node) const noexcept
{
    TvqQueryBuilder *Builder = Node ? Node->Builder() : nullptr;
    try {
        TvqQueryBuilderControlOwner::FreeNode(Node);
    } catch (...) {
        if (Builder)
            Builder->HandleException(std::current_exception());
    }
}

void TvqQueryBuilderControlOwner::BeforeDestruction()
{
    if (FDestroying)
        return;
    FDestroying = true;
    PutOnDeferredLocks();
    // Listeners detach here; one that fails must not stop the teardown half-way.
    try {
        FFreeNotification.Notify(this);
    } catch (...) {
        if (FBuilder)
            FBuilder->HandleException(std::current_exception());
    }
    if (FControlsCreated)
        DestroyControls();
    while (!FChildren.empty())
        FreeNode(FChildren.back());
    try {
        SetChangeParent(nullptr);
    } catch (...) {
        if (FBuilder)
            FBuilder->HandleException(std::current_exception());
    }
    // The dependants become tops of their own chains, holding the locks this node's top kept for them.
    ReleaseSkippedLocks(ChainTop(this));
    MoveEpochForSubtree();
    const QList<TvqQueryBuilderControlOwner *> Dependants = std::exchange(FDependants, {});
    for (TvqQueryBuilderControlOwner *Dependant : Dependants) {
        Dependant->FChangeParent = nullptr;
        Dependant->SetChainTop(Dependant, 0);
        Dependant->FLockFloor = 0;
    }
    // Each keeps the locks of the brackets open on it and below it only: those of the chain it leaves would
    // hold its changes for good. Unlocking can deliver their pending changes.
    for (TvqQueryBuilderControlOwner *Dependant : Dependants) {
        const int Open = Dependant->OpenBracketsInChain();
        while (Dependant->FLockCount > Open) {
            try {
                UnlockDelivery(Dependant);
            } catch (...) {
                if (FBuilder)
                    FBuilder->HandleException(std::current_exception());
            }
        }
    }
    FCachedASTNode.reset();
    // From the end: a parent frees its children last first.
    if (FParent)
        vqLookupSteps::RemoveLast(FParent->FChildren, this);
}

void TvqQueryBuilderControlOwner::SetParent(TvqQueryBuilderControlOwner *NewParent)
{
    if (NewParent == FParent)
        return;
    if (FParent) {
        // The node moves: the name scopes kept below it are those of where it stood.
        TvqDatasourceGroup::ScopeChanged();
        vqLookupSteps::RemoveLast(FParent->FChildren, this);
    }
    FParent = NewParent;
    if (FParent)
        FParent->FChildren.push_back(this);
    SetChangeParent(NewParent);
}

// ---------------------------------------------------------------------------------------------------
// Change protocol

void TvqQueryBuilderControlOwner::SetChainTop(TvqQueryBuilderControlOwner *Top, int Depth)
{
    FChainTop = Top;
    FChainDepth = Depth;
    for (TvqQueryBuilderControlOwner *Dependant : std::as_const(FDependants))
        Dependant->SetChainTop(Top, Depth + 1);
}

int TvqQueryBuilderControlOwner::OpenBracketsInChain() const
{
    int Open = FUpdateCount > 0 ? 1 : 0;
    for (const TvqQueryBuilderControlOwner *Dependant : FDependants)
        Open += Dependant->OpenBracketsInChain();
    return Open;
}

void TvqQueryBuilderControlOwner::EnterChain(TvqQueryBuilderControlOwner *Start)
{
    TvqQueryBuilderControlOwner *Top = ChainTop(Start);
    // Every node of the chain locked already: one more bracket delivers nothing when it closes, so the
    // top counts it for all of them instead of a walk of the whole tree (once per bracket of a load).
    if (Top->FLockFloor > 0 && GUnlockWalks == 0) {
        ++Top->FSkippedLocks;
        return;
    }
    // During a delivering unlock, the lock of a bracket only matters to the nodes it raises from zero: the
    // unlock of the bracket delivers only theirs. It goes on when a count is read that it would change or
    // a node moves (PutOnDeferredLocks); a bracket that closes before then skips both walks of the whole
    // tree, which each level of a nested load paid when a subquery's fields reached the box holding it.
    if (GUnlockWalks > 0 && !GPendingLeftUnlocked) {
        Top->FLockFloor = 0;
        GDeferredLocks.push_back(Top);
        return;
    }
    const int Floor = LockDelivery(Top);
    Top->FLockFloor = GUnlockWalks == 0 ? Floor : 0;
}

bool TvqQueryBuilderControlOwner::PutOnDeferredLocks()
{
    if (GDeferredLocks.empty())
        return false;
    for (TvqQueryBuilderControlOwner *Top : GDeferredLocks)
        LockDelivery(Top);
    GDeferredLocks.clear();
    return true;
}

void TvqQueryBuilderControlOwner::LeaveChain(TvqQueryBuilderControlOwner *Start)
{
    TvqQueryBuilderControlOwner *Top = ChainTop(Start);
    // The last bracket deferred, on this top, closes without its lock ever put on: its unlock would
    // deliver nothing.
    if (!GDeferredLocks.empty() && GDeferredLocks.back() == Top && Top->FSkippedLocks == 0) {
        GDeferredLocks.pop_back();
        Top->FLockFloor = 0;
        return;
    }
    PutOnDeferredLocks();
    if (Top->FSkippedLocks > 0) {
        --Top->FSkippedLocks;
        return;
    }
    Top->FLockFloor = 0;
    UnlockDelivery(Top);
}

// Adds Times to the count and level of Node and its dependants; answers the least count or level
// among them.
int TvqQueryBuilderControlOwner::LockDelivery(TvqQueryBuilderControlOwner *Node, int Times)
{
    Node->FLockCount += Times;
    Node->FLockLevel += Times;
    int Floor = std::min(Node->FLockCount, Node->FLockLevel);
    // Read through a const list: a copy of it held up the stack must not make every lock copy it.
    for (TvqQueryBuilderControlOwner *Dependant : std::as_const(Node->FDependants))
        Floor = std::min(Floor, LockDelivery(Dependant, Times));
    return Floor;
}

// The brackets a top counted for all of its chain go onto every node, before nodes join or leave it.
void TvqQueryBuilderControlOwner::ReleaseSkippedLocks(TvqQueryBuilderControlOwner *Top)
{
    if (Top->FSkippedLocks == 0)
        return;
    LockDelivery(Top, Top->FSkippedLocks);
    Top->FSkippedLocks = 0;
}

void TvqQueryBuilderControlOwner::UnlockDelivery(TvqQueryBuilderControlOwner *Node)
{
    struct TWalk
    {
        TWalk()
        {
            ++GUnlockWalks;
            TvqSelectRowsBySource::DeliveryBegins();
        }
        ~TWalk()
        {
            TvqSelectRowsBySource::DeliveryEnds();
            if (--GUnlockWalks > 0)
                return;
            // A bracket opened in a delivery and still open holds its lock from here on. A node left
            // unlocked with its change is locked again, and delivers it, by the next walk that reaches it.
            PutOnDeferredLocks();
            GPendingLeftUnlocked = false;
        }
    } Walk;
    UnlockDeliveryWalk(Node);
}

void TvqQueryBuilderControlOwner::UnlockDeliveryWalk(TvqQueryBuilderControlOwner *Node)
{
    struct TLowerCount
    {
        TvqQueryBuilderControlOwner *N;
        ~TLowerCount()
        {
            if (--N->FLockCount == 0 && N->FChangePending) {
                GPendingLeftUnlocked = true;
                MoveEpochEverywhere();
            }
        }
    } Lower{Node};
    // Every dependant is unlocked even when one of them raises, so the lock depths stay balanced. A node
    // without dependants (most of a chain) copies no list: a bracket opened in a delivery walks the whole
    // chain twice, at each CTE of a long list.
    if (!Node->FDependants.isEmpty()) {
        std::exception_ptr Failure;
        const QList<TvqQueryBuilderControlOwner *> Dependants = Node->FDependants;
        for (qsizetype I = Dependants.size() - 1; I >= 0; --I) {
            try {
                UnlockDeliveryWalk(Dependants[I]);
            } catch (...) {
                if (!Failure)
                    Failure = std::current_exception();
            }
        }
        --Node->FLockLevel;
        if (Failure)
            std::rethrow_exception(Failure);
    } else {
        --Node->FLockLevel;
    }
    if (!GDeferredLocks.empty())
        PutOnDeferredLocks();
    if (Node->FLockCount != 1)
        return;
    while (Node->FChangePending) {
        MoveEpochFor(Node->FChainDepth);
        try {
            Node->DoChanged();
        } catch (...) {
            Node->FChangePending = false;
            MoveEpochFor(Node->FChainDepth);
            throw;
        }
        // Nodes below marked meanwhile found this one waiting; it waits no more.
        Node->FChangePending = false;
        MoveEpochFor(Node->FChainDepth);
        Node->DropASTNode();
        Node->AfterChanged();
        Node->FChangeNotification.Notify(Node);
    }
}

void TvqQueryBuilderControlOwner::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        EnterChain(this);
}

void TvqQueryBuilderControlOwner::EndUpdate()
{
    if (--FUpdateCount == 0)
        LeaveChain(this);
}

bool TvqQueryBuilderControlOwner::MarkedSinceMoved() const
{
    return FMarkedEpoch != 0 && FMarkedEpoch >= GDepthEpochs.LastUpTo(FChainDepth);
}

void TvqQueryBuilderControlOwner::MarkChanged(bool WithDependants)
{
    // Whether this node and every node above it wait to deliver a change, hold no syntax-tree node and
    // are locked, so that marking this node again would change nothing on the way up. The walk ends at a
    // node marked so since the epoch last moved for it or above it; the nodes walked are marked so too.
    const auto MarkedUpToTop = [this] {
        const TvqQueryBuilderControlOwner *Known = nullptr;
        for (const TvqQueryBuilderControlOwner *N = this; N; N = N->FChangeParent) {
            if (N != this && N->MarkedSinceMoved()) {
                Known = N;
                break;
            }
            if (!N->FChangePending || N->FCachedASTNode || !N->IsUpdating())
                return false;
        }
        for (TvqQueryBuilderControlOwner *N = FChangeParent; N != Known; N = N->FChangeParent)
            N->FMarkedEpoch = GChangeEpoch;
        return true;
    };
    // A change reaches the top of the chain each time: at every level of a nested load that walked the
    // whole chain above once per change made below.
    if (!WithDependants && FChangePending && (MarkedSinceMoved() || MarkedUpToTop())) {
        FMarkedEpoch = GChangeEpoch;
        return;
    }
    const std::uint64_t Epoch = GChangeEpoch;
    FChangePending = true;
    DropASTNode();
    if (WithDependants) {
        const QList<TvqQueryBuilderControlOwner *> Dependants = FDependants;
        for (TvqQueryBuilderControlOwner *Dependant : Dependants)
            Dependant->ChangedWithDependants();
    }
    if (FChangeParent)
        FChangeParent->Changed();
    FMarkedEpoch = GChangeEpoch == Epoch ? Epoch : 0;
}

void TvqQueryBuilderControlOwner::Changed()
{
    MarkChangedInBracket(false);
}

void TvqQueryBuilderControlOwner::ChangedWithDependants()
{
    MarkChangedInBracket(true);
}

// A change outside any delivery lock opens its own bracket, so that it is delivered before returning.
void TvqQueryBuilderControlOwner::MarkChangedInBracket(bool WithDependants)
{
    if (IsUpdating())
        MarkChanged(WithDependants);
    else
        vqInUpdate(this, [&] { MarkChanged(WithDependants); });
}

void TvqQueryBuilderControlOwner::SetChangeParent(TvqQueryBuilderControlOwner *NewParent)
{
    if (NewParent == FChangeParent)
        return;
    // A node new to every chain (made just now; it holds no bracket, so no deferred lock is on its own)
    // joins at the new chain's level; the brackets its top counts for all of the chain hold for it as well.
    const bool Fresh = !FChangeParent && FLockCount == 0 && FLockLevel == 0 && FUpdateCount == 0 &&
                       FSkippedLocks == 0 && FDependants.isEmpty();
    // Joining a locked parent, it takes the parent's level with or without the deferred locks, which go on
    // (or are dropped) for it with the rest of the parent's chain; any other move reads them.
    if (!Fresh || !NewParent || NewParent->FLockLevel == 0)
        PutOnDeferredLocks();
    // The epoch stays: a node joining anew changes no node's chain above it, and each node made at every
    // level of a nested load moved it, after which every change marked the whole chain above again.
    if (Fresh && NewParent) {
        if (NewParent->FLockLevel > 0)
            LockDelivery(this, NewParent->FLockLevel);
        FChangeParent = NewParent;
        FChainTop = NewParent->FChainTop;
        FChainDepth = NewParent->FChainDepth + 1;
        // A node is among the dependants of its change parent only, so one joining anew is in no list yet.
        NewParent->FDependants.append(this);
        return;
    }
    MoveEpochForSubtree();
    MoveToChain(NewParent);
}

void TvqQueryBuilderControlOwner::MoveToChain(TvqQueryBuilderControlOwner *NewParent)
{
    TvqQueryBuilderControlOwner *Old = FChangeParent;
    const bool SameChain = Old && NewParent && ChainTop(NewParent) == ChainTop(this);
    // The node leaves with the counts it holds, those its old top kept for it included.
    ReleaseSkippedLocks(ChainTop(this));
    FLockFloor = 0;
    // Searched from the end: a parent's dependants leave it last first when it goes.
    if (Old)
        vqLookupSteps::RemoveLast(Old->FDependants, this);
    // The brackets open on the node and its dependants close on the old chain and open on the new one.
    const int Open = OpenBracketsInChain();
    for (int I = 0; I < Open; ++I) {
        if (NewParent)
            EnterChain(NewParent);
        if (Old)
            LeaveChain(Old);
    }
    if (NewParent) {
        TvqQueryBuilderControlOwner *NewTop = ChainTop(NewParent);
        ReleaseSkippedLocks(NewTop);
        // The node and its dependants may hold fewer locks than the chain they join.
        NewTop->FLockFloor = 0;
    }
    // Between chains the level to take is read at once, so the new chain's locks must be on.
    if (!SameChain)
        PutOnDeferredLocks();
    // Locked to the new chain's level at once: a node made deep inside brackets nested as deep as the
    // query is would otherwise be locked once per level.
    if (NewParent && NewParent->FLockLevel > FLockCount)
        LockDelivery(this, NewParent->FLockLevel - FLockCount);
    FChangeParent = NewParent;
    SetChainTop(NewParent ? NewParent->FChainTop : this, NewParent ? NewParent->FChainDepth + 1 : 0);
    // Once more at the node's new depth, which the moves before it did not reach when it went up.
    MoveEpochForSubtree();
    // It left Old's dependants above and was in no other node's: NewParent is not Old.
    if (NewParent)
        NewParent->FDependants.append(this);
    // Within one chain, the old parent's level is what the new one's comes to once a delivering unlock
    // going on meanwhile ends. Between chains the old chain's locks go, and the node holds the new chain's
    // level, or the brackets open on it and below it when it joins none; were it unlocked to the old
    // chain's level, a bracket open below it would no longer hold its changes, or locks of a chain it left
    // would hold them for good.
    // A node being freed leaves that to each of its dependants (BeforeDestruction); its own change goes
    // with it.
    const int Level = SameChain ? Old->FLockLevel : NewParent ? NewParent->FLockLevel : Open;
    if (Old && !FDestroying)
        while (FLockCount > Level)
            UnlockDelivery(this);
}

void TvqQueryBuilderControlOwner::AfterChanged()
{
    if (FParent)
        FParent->Changed();
}

// ---------------------------------------------------------------------------------------------------
// Syntax tree

namespace {
// How many nodes of this thread are building a syntax-tree node that they keep or hand to their parent.
thread_local int GBuildingKeptNodes = 0;

struct TKeptBuild
{
    TKeptBuild() { ++GBuildingKeptNodes; }
    ~TKeptBuild() { --GBuildingKeptNodes; }
    TKeptBuild(const TKeptBuild &) = delete;
    TKeptBuild &operator=(const TKeptBuild &) = delete;
};
} // namespace

bool TvqQueryBuilderControlOwner::BuildingKeptASTNode()
{
    return GBuildingKeptNodes > 0;
}

TastNode *TvqQueryBuilderControlOwner::GetASTNode()
{
    if (!FCachedASTNode) {
        TKeptBuild Building;
        FCachedASTNode = BuildASTNode();
        MoveEpochFor(FChainDepth);
    }
    return FCachedASTNode.get();
}

std::unique_ptr<TastNode> TvqQueryBuilderControlOwner::CloneASTNode()
{
    TastNode *Node = GetASTNode();
    if (!Node)
        return nullptr;
    return astClone(*Node, FContext);
}

std::unique_ptr<TastNode> TvqQueryBuilderControlOwner::TakeASTNode()
{
    if (FCachedASTNode)
        return std::move(FCachedASTNode);
    TKeptBuild Building;
    return BuildASTNode();
}

QString TvqQueryBuilderControlOwner::GetSQL(TSQLBuilder *Builder)
{
    TastNode *Node = GetASTNode();
    return Node ? Node->GetSQL(Builder) : QString();
}

void TvqQueryBuilderControlOwner::DropASTNode()
{
    FCachedASTNode.reset();
}

void TvqQueryBuilderControlOwner::AddSubQueryProxy(TvqSubSelectStatementProxy *Proxy)
{
    if (!FSubQueryProxies.contains(Proxy))
        FSubQueryProxies.append(Proxy);
}

void TvqQueryBuilderControlOwner::RemoveSubQueryProxy(TvqSubSelectStatementProxy *Proxy)
{
    FSubQueryProxies.removeOne(Proxy);
}

void TvqQueryBuilderControlOwner::GetSubQueryProxies(const TastNodeBase *ASTNode,
                                                     QList<TvqSubSelectStatementProxy *> &List) const
{
    for (TvqSubSelectStatementProxy *Proxy : FSubQueryProxies)
        if (Proxy->ASTNode() == ASTNode)
            List.append(Proxy);
}

int TvqQueryBuilderControlOwner::CountSubQueryProxies(const TastNodeBase *ASTNode) const
{
    QList<TvqSubSelectStatementProxy *> List;
    GetSubQueryProxies(ASTNode, List);
    return static_cast<int>(List.size());
}

void TvqQueryBuilderControlOwner::LoadSubQueries(TastNodeBase *ASTNode)
{
    if (!ASTNode)
        return;
    TInternalSubqueriesLoader Loader;
    Loader.Owner = this;
    Loader.ASTNode = ASTNode;
    Loader.Builder = FBuilder;
    ASTNode->ReplaceSubSelectsDeep(&Loader,
                                   TSQLSubSelectStatementProxy::ProxyClassOf<TvqSubSelectStatementProxy>());
}

// ---------------------------------------------------------------------------------------------------
// Controls

TvqNodeControl *TvqQueryBuilderControlOwner::GetControl(int Index) const
{
    if (Index < 0 || static_cast<size_t>(Index) >= FControls.size())
        return nullptr;
    return FControls[static_cast<size_t>(Index)];
}

bool TvqQueryBuilderControlOwner::NeedsControls() const
{
    return FParent && FParent->FControlsCreated;
}

TvqNodeControl *TvqQueryBuilderControlOwner::CreateControl(int Index)
{
    return FBuilder ? FBuilder->CreateNodeControl(this, Index) : nullptr;
}

bool TvqQueryBuilderControlOwner::IsControlVisible(int Index) const
{
    Q_UNUSED(Index);
    return true;
}

void TvqQueryBuilderControlOwner::CreateControls()
{
    if (FControlsCreated)
        return;
    FControls.assign(static_cast<size_t>(GetControlCount()), nullptr);
    for (int I = 0; I < GetControlCount(); ++I) {
        TvqNodeControl *Control = CreateControl(I);
        FControls[static_cast<size_t>(I)] = Control;
        if (!Control)
            continue;
        if (auto *State = dynamic_cast<IvqControlState *>(Control))
            State->LoadState(this);
        if (auto *C = dynamic_cast<IvqControl *>(Control))
            C->ApplyOptions(this);
        if (FBuilder && FBuilder->OnAfterCreateControl)
            FBuilder->OnAfterCreateControl(FBuilder, this, Control);
        if (IsControlVisible(I))
            Control->SetVisible(true);
    }
    FControlsCreated = true;
    const std::vector<TvqQueryBuilderControlOwner *> Children = FChildren;
    for (TvqQueryBuilderControlOwner *Child : Children)
        Child->CreateControls();
}

void TvqQueryBuilderControlOwner::MarkControlsDestroying()
{
    for (TvqQueryBuilderControlOwner *Child : FChildren)
        Child->MarkControlsDestroying();
    for (TvqNodeControl *Control : FControls)
        if (Control)
            Control->MarkDestroying();
}

void TvqQueryBuilderControlOwner::DestroyControls()
{
    if (!FControlsCreated)
        return;
    MarkControlsDestroying();
    for (TvqQueryBuilderControlOwner *Child : FChildren)
        Child->DestroyControls();
    FControlsCreated = false;
    for (TvqNodeControl *&Control : FControls) {
        if (!Control)
            continue;
        if (FBuilder && FBuilder->OnBeforeDestroyControl)
            FBuilder->OnBeforeDestroyControl(FBuilder, this, Control);
        if (!FDestroying)
            if (auto *State = dynamic_cast<IvqControlState *>(Control))
                State->SaveState(this);
        Control->SetVisible(false);
        Control->DetachFromParent();
        if (FBuilder)
            FBuilder->FreeControlLater(Control);
        else
            delete Control;
        Control = nullptr;
    }
    FControls.clear();
}

void TvqQueryBuilderControlOwner::ApplyOptionsToControls()
{
    if (!FControlsCreated)
        return;
    for (TvqNodeControl *Control : FControls)
        if (auto *C = dynamic_cast<IvqControl *>(Control))
            C->ApplyOptions(this);
    for (TvqQueryBuilderControlOwner *Child : FChildren)
        Child->ApplyOptionsToControls();
}

// ---------------------------------------------------------------------------------------------------
// Properties dialog, datasources, name scopes

void TvqQueryBuilderControlOwner::ShowPropertiesDialog(QPoint Position)
{
    if (!FContext || !FContext->SyntaxProvider() || !FBuilder)
        return;
    bool Allow = true;
    if (FBuilder->OnBeforePropertiesDialog)
        FBuilder->OnBeforePropertiesDialog(FBuilder, this, Allow);
    if (!Allow)
        return;
    // The dialect names the dialog; the widgets hold it. No name: the dialect has none for this node.
    const QString FormClass = FContext->SyntaxProvider()->GetPropertiesFormClass(this);
    if (FormClass.isEmpty() || !FBuilder->PropertiesDialogRunner)
        return;
    vqInUpdate(this, [&] {
        if (FBuilder->PropertiesDialogRunner(FormClass, this, Position))
            Changed();
        if (FBuilder->OnAfterPropertiesDialog)
            FBuilder->OnAfterPropertiesDialog(FBuilder, this);
    });
}

void TvqQueryBuilderControlOwner::ShowProperties()
{
    ShowPropertiesDialog(QPoint(-1, -1));
}

bool TvqQueryBuilderControlOwner::RemoveDatasourceReferences(TvqDatasource *Datasource)
{
    bool Result = false;
    vqInUpdate(this, [&] {
        if (DatasourceRemoved(Datasource)) {
            Result = true;
            return;
        }
        for (int I = GetChildCount() - 1; I >= 0; --I) {
            if (I >= GetChildCount())
                continue;
            TvqQueryBuilderControlOwner *Child = GetChild(I);
            if (Child->RemoveDatasourceReferences(Datasource)) {
                FreeNode(Child);
                Changed();
            }
        }
    });
    return Result;
}

bool TvqQueryBuilderControlOwner::DatasourceRemoved(TvqDatasource *Datasource)
{
    Q_UNUSED(Datasource);
    return false;
}

void TvqQueryBuilderControlOwner::ReplaceDatasource(TvqDatasource *Old, TvqDatasource *New)
{
    Q_UNUSED(Old);
    Q_UNUSED(New);
}

void TvqQueryBuilderControlOwner::CollectNameScope(TastCTEList &CTEItems, TastSourceList &Sources,
                                                   bool IncludeSources)
{
    if (FParent)
        FParent->CollectNameScope(CTEItems, Sources, IncludeSources);
}

void TvqQueryBuilderControlOwner::CollectVisibleDatasources(QList<TvqDatasource *> &List)
{
    if (!FParent)
        return;
    FParent->CollectVisibleDatasources(List);
    if (auto *Own = dynamic_cast<TvqDatasource *>(FParent))
        List.removeAll(Own);
}

void TvqQueryBuilderControlOwner::CollectVisibleCTEs(TastCTEList &List)
{
    if (FParent)
        FParent->CollectVisibleCTEs(List);
}
