#include "sqlcore/ast/astNode.h"

#include "sqlcore/ast/astAssignSource.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astIdentifierWriting.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/astWritesItself.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqWritingStop.h"
#include "sqlcore/metadata/vqSQLStatistics.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

std::unique_ptr<TastNodeBase> TastFieldSlot::ReleaseNode()
{
    return std::move(FNode);
}

void TastFieldSlot::SetNode(std::unique_ptr<TastNodeBase> Node)
{
    FNode = std::move(Node);
}

TastClass::TastClass(const char *Name, const TastClass *Parent, TFactory Factory,
                     std::initializer_list<TFieldAccess> OwnFields)
    : FName(Name), FParent(Parent), FDepth(Parent ? Parent->FDepth + 1 : 0), FFactory(Factory)
{
    if (Parent)
        std::copy(std::begin(Parent->FAncestors), std::end(Parent->FAncestors), std::begin(FAncestors));
    if (FDepth < kAncestorSlots)
        FAncestors[FDepth] = this;
    if (Parent)
        FFields = Parent->FFields;
    FFields.reserve(FFields.size() + OwnFields.size());
    for (TFieldAccess Access : OwnFields)
        FFields.push_back(TastFieldEntry{Access, this});
}

std::unique_ptr<TastNodeBase> TastClass::Create(TastContextBase *Context) const
{
    if (!FFactory)
        throw EConvertError(
            QStringLiteral("Cannot create an instance of abstract class %1").arg(QLatin1String(FName)));
    return std::unique_ptr<TastNodeBase>(FFactory(Context));
}

// ---------------------------------------------------------------------------------------------------

TastFieldsList::TastFieldsList(TastNodeBase *Node) : FNode(Node), FEntries(&Node->ClassType().Fields()) {}

void TastFieldsList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

TastNodeBase *TastFieldsList::GetField(int Index) const
{
    return GetSlot(Index).Node();
}

const TastClass *TastFieldsList::GetFieldClass(int Index) const
{
    CheckIndex(Index);
    return (*FEntries)[static_cast<std::size_t>(Index)].DeclaringClass;
}

TastFieldSlot &TastFieldsList::GetSlot(int Index) const
{
    CheckIndex(Index);
    return (*FEntries)[static_cast<std::size_t>(Index)].Access(*FNode);
}

// ---------------------------------------------------------------------------------------------------

const TastClass &TastNodeBase::StaticClass()
{
    static const TastClass Info("TastNodeBase", nullptr, nullptr, {});
    return Info;
}

struct TastNodeBase::TExtras : TExtrasHead
{
    std::unique_ptr<TvqStatsObjects> StatsObjects;
    std::unique_ptr<TvqStatsColumns> StatsColumns;
    std::vector<std::unique_ptr<TastNodeBase>> Retired;
    void *Tag = nullptr;
};

TastNodeBase::TExtras *TastNodeBase::ExtrasIfAny() const
{
    if (!HasExtras())
        return nullptr;
    return static_cast<TExtras *>(
        reinterpret_cast<TExtrasHead *>(reinterpret_cast<std::uintptr_t>(FRare.Node()) - 1u));
}

TastNodeBase::TExtras &TastNodeBase::Extras()
{
    if (TExtras *Made = ExtrasIfAny())
        return *Made;
    auto Made = std::make_unique<TExtras>();
    Made->Extender.SetNode(FRare.ReleaseNode());
    TExtras *Raw = Made.release();
    FRare.FNode.reset(reinterpret_cast<TastNodeBase *>(
        reinterpret_cast<std::uintptr_t>(static_cast<TExtrasHead *>(Raw)) | 1u));
    return *Raw;
}

void TastNodeBase::FreeExtras() noexcept
{
    TExtras *Made = ExtrasIfAny();
    (void)FRare.FNode.release();
    delete Made;
}

void *TastNodeBase::Tag() const
{
    const TExtras *E = ExtrasIfAny();
    return E ? E->Tag : nullptr;
}

void TastNodeBase::SetTag(void *Value)
{
    if (Value || HasExtras())
        Extras().Tag = Value;
}

TvqStatsObjects *TastNodeBase::StatsObjects() const
{
    const TExtras *E = ExtrasIfAny();
    return E ? E->StatsObjects.get() : nullptr;
}

TvqStatsColumns *TastNodeBase::StatsColumns() const
{
    const TExtras *E = ExtrasIfAny();
    return E ? E->StatsColumns.get() : nullptr;
}

TastFieldsList TastNodeBase::FieldsList()
{
    return TastFieldsList(this);
}

namespace {
thread_local const TastNodeBase *GLeftOutChild = nullptr;
// The copy Clone is filling: made just now, it cannot hold its own source.
thread_local const TastNodeBase *GFreshCopy = nullptr;

// Node's children appended to Stack and turned around, so that the first is taken from it first: one
// list serves a whole walk instead of a list of children per node.
void PushChildren(TastNodeList &Stack, const TastNodeBase *Node)
{
    const qsizetype First = Stack.size();
    Node->GetChildren(Stack);
    std::reverse(Stack.begin() + First, Stack.end());
}

// Node and its descendants, each before its children, children in GetChildren order; Visit (N) runs
// before N's children are asked for, so it may replace them.
template <class TVisit> void WalkPreOrder(TastNodeBase *Node, TVisit &&Visit)
{
    TastNodeList Stack{Node};
    while (!Stack.isEmpty()) {
        TastNodeBase *N = Stack.takeLast();
        Visit(N);
        PushChildren(Stack, N);
    }
}
} // namespace

TastNodeBase::TLeaveOutChild::TLeaveOutChild(const TastNodeBase *Child) : FSaved(GLeftOutChild)
{
    GLeftOutChild = Child;
}

TastNodeBase::TLeaveOutChild::~TLeaveOutChild()
{
    GLeftOutChild = FSaved;
}

const TastNodeBase *TastNodeBase::LeftOutChild()
{
    return GLeftOutChild;
}

void TastNodeBase::Assign(const TPersistent *Source)
{
    // Only this Assign leaves the child out, not the copies it makes of the other children.
    const TastNodeBase *LeftOut = std::exchange(GLeftOutChild, nullptr);
    const bool Fresh = std::exchange(GFreshCopy, nullptr) == this;
    const auto *Src = astAssignSource<TastNodeBase>(*this, Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    if (Src == this)
        return;
    if (TExtras *E = ExtrasIfAny())
        E->Retired.clear();
    if (!Fresh)
        RetireDescendantSource(Src);
    SetTag(Src->Tag());
    if (Src->StatsObjects() || Src->StatsColumns()) {
        ResetStats();
        if (Src->StatsColumns())
            StatsColumns()->Assign(Src->StatsColumns());
        if (Src->StatsObjects())
            StatsObjects()->Assign(Src->StatsObjects());
    }

    // Clones are made before anything is freed, so a source that lives inside this node's own
    // subtree stays intact while it is read.
    auto &OwnFields = ClassType().Fields();
    auto &SrcFields = Src->ClassType().Fields();
    auto *MutableSrc = const_cast<TastNodeBase *>(Src);
    // A node has a few fields: their copies are held on the stack.
    QVarLengthArray<std::unique_ptr<TastNodeBase>, 8> Copies(static_cast<qsizetype>(OwnFields.size()));
    for (std::size_t I = 0; I < OwnFields.size(); ++I) {
        if (I < SrcFields.size() && SrcFields[I].DeclaringClass == OwnFields[I].DeclaringClass) {
            TastNodeBase *Child = SrcFields[I].Access(*MutableSrc).Node();
            if (Child && Child != LeftOut)
                Copies[I] = Child->Clone(Context());
        }
    }
    for (std::size_t I = 0; I < OwnFields.size(); ++I)
        OwnFields[I].Access(*this).SetNode(std::move(Copies[I]));
}

std::unique_ptr<TastNodeBase> TastNodeBase::ExtractChild(TastNodeBase *Child)
{
    for (const TastFieldEntry &E : ClassType().Fields()) {
        TastFieldSlot &Slot = E.Access(*this);
        if (Slot.Node() == Child)
            return Slot.ReleaseNode();
    }
    return nullptr;
}

namespace {
// The direct parent of Target within Root's subtree (Root included), or null.
TastNodeBase *FindParent(TastNodeBase *Root, const TastNodeBase *Target)
{
    // Every Assign asks, mostly of a node with a few children: one list serves as the stack of the
    // nodes still to search, each node's children appended to it, checked, and the last one taken next.
    TastNodeList Pending;
    for (TastNodeBase *N = Root;;) {
        const qsizetype First = Pending.size();
        N->GetChildren(Pending);
        for (qsizetype I = First; I < Pending.size(); ++I)
            if (Pending[I] == Target)
                return N;
        if (Pending.isEmpty())
            return nullptr;
        N = Pending.takeLast();
    }
}
} // namespace

void TastNodeBase::RetireDescendantSource(const TastNodeBase *Source)
{
    TastNodeBase *Parent = FindParent(this, Source);
    if (!Parent)
        return;
    // A parent that keeps the part somewhere ExtractChild does not know leaves it in place; the
    // class's own Assign must then read its source before freeing its children.
    std::unique_ptr<TastNodeBase> Taken = Parent->ExtractChild(const_cast<TastNodeBase *>(Source));
    if (!Taken)
        return;
    Extras().Retired.push_back(std::move(Taken));
}

std::unique_ptr<TastNodeBase> TastNodeBase::Clone(TastContextBase *Context) const
{
    std::unique_ptr<TastNodeBase> Copy = ClassType().Create(Context);
    // A class without its own AST_CLASS would silently clone as its parent class.
    const TastNodeBase &Made = *Copy;
    if (typeid(Made) != typeid(*this))
        throw EConvertError(QStringLiteral("%1 has no class record of its own").arg(ClassName()));
    // The copy's Assign skips the search of its own tree for its source, which every node of every
    // copy made; an Assign that raises before reaching it leaves no mark behind.
    struct TFresh
    {
        explicit TFresh(const TastNodeBase *Copy) { GFreshCopy = Copy; }
        ~TFresh() { GFreshCopy = nullptr; }
    } Fresh(Copy.get());
    Copy->Assign(this);
    return Copy;
}

int TastNodeBase::CollectStats()
{
    // Lists exist only after ResetStats; a node without them has nothing to merge into.
    if (!StatsObjects() || !StatsColumns())
        return 0;
    TastNodeList Children;
    GetChildren(Children);
    int Added = 0;
    for (TastNodeBase *Child : Children) {
        Added += StatsObjects()->Merge(Child->StatsObjects());
        Added += StatsColumns()->Merge(Child->StatsColumns());
    }
    return Added;
}

void TastNodeBase::ResetStats()
{
    TExtras &E = Extras();
    if (!E.StatsObjects)
        E.StatsObjects = std::make_unique<TvqStatsObjects>(Context());
    if (!E.StatsColumns)
        E.StatsColumns = std::make_unique<TvqStatsColumns>(Context());
    E.StatsObjects->Clear();
    E.StatsColumns->Clear();
}

void TastNodeBase::ResetStatsDeep()
{
    WalkPreOrder(this, [](TastNodeBase *N) { N->ResetStats(); });
}

void TastNodeBase::ReplaceSubSelectInSlot(TastFieldSlot &Slot, TastNodeBase *Parent,
                                          TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass)
{
    TastNodeBase *Child = Slot.Node();
    if (!Child || !ProxyClass.SubSelectClass || !Child->ClassType().InheritsFrom(*ProxyClass.SubSelectClass))
        return;
    std::unique_ptr<TastNodeBase> Statement = Slot.ReleaseNode();
    Slot.SetNode(ProxyClass.CreateProxy(Parent->Context(), Loader, Parent, std::move(Statement)));
}

void TastNodeBase::ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass)
{
    for (const TastFieldEntry &E : ClassType().Fields())
        ReplaceSubSelectInSlot(E.Access(*this), this, Loader, ProxyClass);
}

void TastNodeBase::RemoveSourceReferences(TSQLFromSource *Source)
{
    for (const TastFieldEntry &E : ClassType().Fields()) {
        TastFieldSlot &Slot = E.Access(*this);
        if (!Slot.Node())
            continue;
        TastSourceList Refs;
        Slot.Node()->CollectSourceReferences(Refs);
        if (Refs.contains(Source))
            Slot.SetNode(nullptr);
    }
}

void TastNodeBase::GetChildren(TastNodeList &List) const
{
    auto *Self = const_cast<TastNodeBase *>(this);
    for (const TastFieldEntry &E : ClassType().Fields())
        if (TastNodeBase *Child = E.Access(*Self).Node())
            List.append(Child);
}

namespace {
TastBindingRunner GBindingRunner = nullptr;
} // namespace

void astSetBindingRunner(TastBindingRunner Runner)
{
    GBindingRunner = Runner;
}

TastBindingRunner astBindingRunner()
{
    return GBindingRunner;
}

void TastNodeBase::PrepareAndFixup(TastCTEList &VisibleCTEs, TastSourceList &OuterSources,
                                   dac::Connection *Connection)
{
    if (GBindingRunner) {
        GBindingRunner(this, VisibleCTEs, OuterSources, Connection);
        return;
    }
    throw Exception(QStringLiteral("Name binding needs the metadata model, which is not linked in"));
}

int TastNodeBase::CalcStats()
{
    // A node's statistics merge its children's, so every child is done before its parent. The children
    // of the open nodes share one list, each node's after its parent's.
    struct TFrame
    {
        TastNodeBase *Node;
        qsizetype First, Next, End;
    };
    TastNodeList Children;
    std::vector<TFrame> Stack;
    auto Open = [&Children, &Stack](TastNodeBase *N) {
        const qsizetype First = Children.size();
        N->GetStatsChildren(Children);
        Stack.push_back({N, First, First, Children.size()});
    };
    Open(this);
    int Sum = 0;
    while (!Stack.empty()) {
        TFrame &Top = Stack.back();
        if (Top.Next < Top.End) {
            Open(Children[Top.Next++]);
            continue;
        }
        Sum += Top.Node->CollectStats();
        Children.resize(Top.First);
        Stack.pop_back();
    }
    return Sum;
}

void TastNodeBase::UnbindAll(bool IncludeSelf)
{
    std::vector<std::pair<TastNodeBase *, bool>> Stack{{this, IncludeSelf}};
    TastNodeList Children; // one list for every node's children
    while (!Stack.empty()) {
        auto [N, Self] = Stack.back();
        Stack.pop_back();
        if (Self)
            N->Unbind();
        Children.clear();
        N->GetChildren(Children);
        for (qsizetype I = Children.size(); I-- > 0;)
            Stack.emplace_back(Children[I], N->UnbindsChild(Children[I]));
    }
}

void TastNodeBase::Fixup(dac::Connection *Connection)
{
    TastCTEList CTEs;
    TastSourceList Outer;
    PrepareAndFixup(CTEs, Outer, Connection);
}

void TastNodeBase::GetAllChildren(TastNodeList &List) const
{
    // Each node's children as one block, then the blocks of those children in order.
    std::vector<const TastNodeBase *> Stack{this};
    while (!Stack.empty()) {
        const TastNodeBase *N = Stack.back();
        Stack.pop_back();
        const qsizetype First = List.size();
        N->GetChildren(List);
        for (qsizetype I = List.size(); I-- > First;)
            Stack.push_back(List[I]);
    }
}

void TastNodeBase::CollectSourceReferences(TastSourceList &List)
{
    WalkPreOrder(this, [&List](TastNodeBase *N) { N->GetSourceReferences(List); });
}

void TastNodeBase::CollectColumnReferences(TastNodeList &List)
{
    WalkPreOrder(this, [&List](TastNodeBase *N) { N->GetColumnReferences(List); });
}

void TastNodeBase::ReplaceSubSelectsDeep(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass)
{
    WalkPreOrder(this, [&](TastNodeBase *N) { N->ReplaceSubSelects(Loader, ProxyClass); });
}

bool TastNodeBase::ReplaceSourceReferenceDeep(TSQLFromSource *OldSource, TSQLFromSource *NewSource)
{
    // The old source's own subtree is not walked into.
    bool Result = false;
    std::vector<TastNodeBase *> Stack{this};
    TastNodeList Children; // one list for every node's children
    while (!Stack.empty()) {
        TastNodeBase *N = Stack.back();
        Stack.pop_back();
        Result = N->ReplaceSourceReference(OldSource, NewSource) || Result;
        Children.clear();
        N->GetChildren(Children);
        for (qsizetype I = Children.size(); I-- > 0;)
            if (static_cast<void *>(Children[I]) != static_cast<void *>(OldSource))
                Stack.push_back(Children[I]);
    }
    return Result;
}

bool TastNodeBase::RemoveSourceReferencesDeep(TSQLFromSource *Source)
{
    // Children first: a node may free a child only after the child's own subtree was done. The children
    // of the open nodes share one list, each node's after its parent's.
    struct TFrame
    {
        TastNodeBase *Node;
        qsizetype First, Next, End;
    };
    TastNodeList Children;
    std::vector<TFrame> Stack;
    auto Open = [&Children, &Stack](TastNodeBase *N) {
        const qsizetype First = Children.size();
        N->GetChildren(Children);
        Stack.push_back({N, First, First, Children.size()});
    };
    Open(this);
    while (!Stack.empty()) {
        TFrame &Top = Stack.back();
        if (Top.Next < Top.End) {
            Open(Children[Top.Next++]);
            continue;
        }
        Top.Node->RemoveSourceReferences(Source);
        Children.resize(Top.First);
        Stack.pop_back();
    }
    TastSourceList Refs;
    CollectSourceReferences(Refs);
    return !Refs.contains(Source);
}

void TastNodeBase::BeforePrepareDeep()
{
    WalkPreOrder(this, [](TastNodeBase *N) { N->BeforePrepare(); });
}

void TastNodeBase::ForEachDescendant(void (*Proc)(void *, TastNodeBase *), void *Data)
{
    WalkPreOrder(this, [this, Proc, Data](TastNodeBase *N) {
        if (N != this)
            Proc(Data, N);
    });
}

// ---------------------------------------------------------------------------------------------------

AST_DEFINE_CLASS(TastExtender)
AST_DEFINE_ABSTRACT_CLASS(TastOptionalExtender)

bool TastExtender::ForwardHook(TastNode *Node, void *Value)
{
    return Node->Hook(Value);
}

void TastExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Node->DoBuildSQL(Builder, Format);
}

// ---------------------------------------------------------------------------------------------------

const TastClass &TastNode::MakeStaticClass()
{
    // The extender slot resolves a pending extender first, so every generic operation sees it.
    static const TastClass Info("TastNode", &inherited::StaticClass(), &astCreateInstance<TastNode>,
                                {[](TastNodeBase &Node) -> TastFieldSlot & {
                                    auto &Self = static_cast<TastNode &>(Node);
                                    Self.EnsureExtender();
                                    return Self.ExtenderSlot();
                                }});
    FStaticClass.store(&Info, std::memory_order_release);
    return Info;
}

void TastNode::UnregisterAlone() noexcept
{
    if (TastContextBase *Ctx = Context())
        Ctx->UnregisterNode(FContextIndex);
}

void TastNode::DetachContext()
{
    TastExtender::DetachContext();
    FContextIndex = -1;
    if (TastNodeBase *Ext = ExtenderSlot().Node())
        Ext->DetachContext();
}

void TastNode::Assign(const TPersistent *Source)
{
    const auto *Src = astAssignSource<TastNodeBase>(*this, Source);
    const bool OtherContext = Src && Src != this && Src->Context() != Context();
    TastExtender::Assign(Source);
    // A copy into another dialect must not keep writing itself the source dialect's way.
    if (OtherContext)
        UpdateExtender();
}

void TastNode::EnsureExtender() const
{
    if (!FExtenderPending)
        return;
    // Most nodes are written once, hold no extender and get none in their dialect: for them the lookup
    // alone settles them. The class found is put in place without a second lookup.
    TastContextBase *Ctx = Context();
    const TastClass *Class = Ctx ? Ctx->ExtenderClassFor(ClassType()) : nullptr;
    if (FContextIndex == TastContextBase::kUnregistered) {
        // No change of dialect reaches a node without a slot: it stays pending, so that the next ask
        // looks again, until it holds an extender, whose state a change must convert.
        if (!Ctx)
            return;
        if (!Class) {
            if (ExtenderSlot().Node())
                const_cast<TastNode *>(this)->PutExtender(nullptr);
            return;
        }
        const_cast<TastNode *>(this)->FContextIndex = Ctx->AdoptNode(const_cast<TastNode *>(this));
    }
    FExtenderPending = false;
    if (Class || ExtenderSlot().Node())
        const_cast<TastNode *>(this)->PutExtender(Class);
}

void TastNode::UpdateExtender()
{
    // A node without a slot is pending for good until it takes one.
    if (FContextIndex == TastContextBase::kUnregistered) {
        EnsureExtender();
        return;
    }
    FExtenderPending = false;
    PutExtender(Context() ? Context()->ExtenderClassFor(ClassType()) : nullptr);
}

void TastNode::PutExtender(const TastClass *Class)
{
    if (!Class) {
        if (ExtenderSlot().Node())
            ExtenderSlot().SetNode(nullptr);
        return;
    }
    if (const TastNodeBase *Current = ExtenderSlot().Node(); Current && &Current->ClassType() == Class)
        return;
    // Every class record makes objects of its own class, so the class tells what Create returns.
    if (!Class->InheritsFrom(TastExtender::StaticClass()))
        throw EConvertError(
            QStringLiteral("%1 is not an extender class").arg(QLatin1String(Class->ClassName())));
    std::unique_ptr<TastNodeBase> New = Class->Create(Context());
    TastNodeBase *Made = New.get();
    std::unique_ptr<TastNodeBase> Old = ExtenderSlot().ReleaseNode();
    ExtenderSlot().SetNode(std::move(New));
    if (Old)
        Made->Assign(Old.get());
}

void TastNode::SyntaxProviderChanged()
{
    UpdateExtender();
}

namespace {
// The extender classes with a WritesAsNode test: a few, set while the dialects start and read by every
// thread that writes, so each place is published whole (the test before the class).
struct TWritesAsNodeEntry
{
    std::atomic<const TastClass *> ExtenderClass{nullptr};
    std::atomic<TastWritesAsNode> Test{nullptr};
};
constexpr int kWritesAsNodeEntries = 16;
TWritesAsNodeEntry GWritesAsNode[kWritesAsNodeEntries];
std::mutex GWritesAsNodeLock;

// The WritesAsNode test of ExtenderClass, null for none. Out of line: asked only for nodes whose class has
// an extender that is not optional.
[[gnu::noinline]] TastWritesAsNode WritesAsNodeTestOf(const TastClass &ExtenderClass)
{
    for (const TWritesAsNodeEntry &Entry : GWritesAsNode) {
        const TastClass *Class = Entry.ExtenderClass.load(std::memory_order_acquire);
        if (!Class)
            return nullptr;
        if (Class == &ExtenderClass)
            return Entry.Test.load(std::memory_order_relaxed);
    }
    return nullptr;
}
} // namespace

void astSetWritesAsNode(const TastClass &ExtenderClass, TastWritesAsNode Test)
{
    std::lock_guard<std::mutex> Guard(GWritesAsNodeLock);
    for (TWritesAsNodeEntry &Entry : GWritesAsNode) {
        const TastClass *Class = Entry.ExtenderClass.load(std::memory_order_relaxed);
        if (Class == &ExtenderClass)
            return;
        if (!Class) {
            Entry.Test.store(Test, std::memory_order_relaxed);
            Entry.ExtenderClass.store(&ExtenderClass, std::memory_order_release);
            return;
        }
    }
    throw std::length_error("astSetWritesAsNode: too many extender classes");
}

namespace {
// What a pending lookup found for a node whose class may have an extender, and the WritesAsNode test of an
// extender that is not optional (null for none).
enum class TPendingExtender { None, Optional, WritesAsNode, Writes };
struct TPendingAnswer
{
    TPendingExtender Found;
    TastWritesAsNode Test = nullptr;
};

// The lookup past the class's own answer, out of line: the writers that inline the rest keep no register
// for it.
[[gnu::noinline]] TPendingAnswer LookUpPendingExtender(const TastContextBase &Ctx, const TastClass &NodeClass,
                                                       const TastNode &Node)
{
    const TastClass *Found = Ctx.ExtenderClassFor(NodeClass);
    if (!Found)
        return {TPendingExtender::None};
    if (Found->InheritsFrom(TastOptionalExtender::StaticClass()))
        return {TPendingExtender::Optional};
    const TastWritesAsNode Test = WritesAsNodeTestOf(*Found);
    return {Test && Test(Node) ? TPendingExtender::WritesAsNode : TPendingExtender::Writes, Test};
}

// The end event, out of line: most writes have none, and their frame then keeps no room for the call.
[[gnu::noinline]] void EndNodeEvent(TSQLBuilder *Builder, TastNode *Node)
{
    Builder->EndNode(Node);
}

// The node types written so far, placed by their C++ type, with the extender epoch in which the type's
// nodes were found to write themselves: no extender in that epoch, or an optional one (made when something
// asks for it). Read without ClassType's virtual call, which would cost the writers a frame. A record is
// published once and never freed (a few hundred classes); a type whose place another took is asked the
// slow way.
struct TTypeClass
{
    const std::type_info *Type;
    mutable std::atomic<uint64_t> WritesItselfEpoch{0};
    // For a type whose extender (not optional) has a WritesAsNode test: the epoch it was found in and the
    // test, so that its nodes, which ask on every write until the extender is made, need not find the
    // extender class again. Read as one: a writer makes the version odd while it writes them.
    mutable std::atomic<uint32_t> TestVersion{0};
    mutable std::atomic<uint64_t> TestEpoch{0};
    mutable std::atomic<TastWritesAsNode> Test{nullptr};

    TastWritesAsNode TestIn(uint64_t Epoch) const
    {
        const uint32_t Version = TestVersion.load(std::memory_order_acquire);
        const uint64_t Found = TestEpoch.load(std::memory_order_relaxed);
        const TastWritesAsNode Answer = Test.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        return (Version & 1u) == 0 && Found == Epoch && TestVersion.load(std::memory_order_relaxed) == Version
                   ? Answer
                   : nullptr;
    }
    void KeepTest(uint64_t Epoch, TastWritesAsNode Answer) const
    {
        uint32_t Version = TestVersion.load(std::memory_order_relaxed);
        // Another thread is writing them: its answer will do as well as ours.
        if ((Version & 1u) != 0 ||
            !TestVersion.compare_exchange_strong(Version, Version + 1, std::memory_order_relaxed))
            return;
        std::atomic_thread_fence(std::memory_order_release);
        TestEpoch.store(Epoch, std::memory_order_relaxed);
        Test.store(Answer, std::memory_order_relaxed);
        TestVersion.store(Version + 2, std::memory_order_release);
    }
};
constexpr std::size_t kTypeClassPlaces = 1024;
std::atomic<const TTypeClass *> GTypeClasses[kTypeClassPlaces];

inline std::atomic<const TTypeClass *> &TypeClassPlace(const std::type_info *Type)
{
    // Type records lie a few words apart.
    return GTypeClasses[(reinterpret_cast<std::uintptr_t>(Type) >> 3) & (kTypeClassPlaces - 1)];
}

// Per context, by its number: the node types found to write themselves in the context's current dialect,
// placed by their C++ type. A writer asks here first: the table and one place, where the type's record and
// the context's epoch take twice the loads. The context empties its table when its dialect changes and as
// it goes (astForgetWritesItself), and both wait until no other thread uses the context, so a place holds
// no answer of another dialect or context. A table is kept for its number once made (a few kilobytes, a
// few contexts). There is a place for every number, so that a writer tests none: the pages of numbers
// never given are never touched.
constexpr uint32_t kFastContexts = TastContextBase::kMaxContexts;
constexpr std::size_t kWritesItselfPlaces = 256;
// A type whose extender (not optional) has a WritesAsNode test, with the test: made once for each pair and
// never freed (a few), so that a table place holds both in one word.
struct TTypeTest
{
    const std::type_info *Type;
    TastWritesAsNode Test;
};
struct TWritesItselfTable
{
    std::atomic<const std::type_info *> Places[kWritesItselfPlaces];
    // The types whose extender writes as the node when its test says so, at their own places.
    std::atomic<const TTypeTest *> Tests[kWritesItselfPlaces];
};
std::atomic<TWritesItselfTable *> GWritesItself[kFastContexts];

inline std::size_t WritesItselfPlace(const std::type_info *Type)
{
    // Type records are two words.
    return (reinterpret_cast<std::uintptr_t>(Type) >> 4) & (kWritesItselfPlaces - 1);
}

// A type whose place another type holds is kept in the place across the table: a few of a parse's types
// share a place, and a type that found neither was asked its own record at every write.
inline std::size_t OtherWritesItselfPlace(std::size_t Place)
{
    return Place ^ (kWritesItselfPlaces / 2);
}

inline bool KnownToWriteItself(const std::type_info *Type, uint32_t ContextNumber)
{
    const TWritesItselfTable *Table = GWritesItself[ContextNumber].load(std::memory_order_acquire);
    if (!Table)
        return false;
    const std::size_t Place = WritesItselfPlace(Type);
    return Table->Places[Place].load(std::memory_order_relaxed) == Type ||
           Table->Places[OtherWritesItselfPlace(Place)].load(std::memory_order_relaxed) == Type;
}

// The WritesAsNode test the context's table holds for Type, null for none.
inline TastWritesAsNode KnownWritesAsNodeTest(const std::type_info *Type, uint32_t ContextNumber)
{
    const TWritesItselfTable *Table = GWritesItself[ContextNumber].load(std::memory_order_acquire);
    if (!Table)
        return nullptr;
    const TTypeTest *Entry = Table->Tests[WritesItselfPlace(Type)].load(std::memory_order_acquire);
    return Entry && Entry->Type == Type ? Entry->Test : nullptr;
}

// The table of a context number, made when missing (null for number 0, a node without a context).
TWritesItselfTable *WritesItselfTableOf(uint32_t ContextNumber)
{
    if (ContextNumber == 0 || ContextNumber >= kFastContexts)
        return nullptr;
    std::atomic<TWritesItselfTable *> &Place = GWritesItself[ContextNumber];
    TWritesItselfTable *Table = Place.load(std::memory_order_acquire);
    if (!Table) {
        auto *Made = new TWritesItselfTable{};
        if (Place.compare_exchange_strong(Table, Made, std::memory_order_acq_rel, std::memory_order_acquire))
            Table = Made;
        else
            delete Made;
    }
    return Table;
}

// Once per type, test and context, from the framed path.
[[gnu::noinline]] void RememberWritesAsNodeTest(const std::type_info *Type, uint32_t ContextNumber,
                                                TastWritesAsNode Test)
{
    TWritesItselfTable *Table = WritesItselfTableOf(ContextNumber);
    if (!Table)
        return;
    static std::mutex Lock;
    static auto *Made = new std::vector<std::unique_ptr<TTypeTest>>();
    const TTypeTest *Entry = nullptr;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        for (const auto &Kept : *Made)
            if (Kept->Type == Type && Kept->Test == Test)
                Entry = Kept.get();
        if (!Entry) {
            Made->push_back(std::make_unique<TTypeTest>(TTypeTest{Type, Test}));
            Entry = Made->back().get();
        }
    }
    Table->Tests[WritesItselfPlace(Type)].store(Entry, std::memory_order_release);
}

// Once per type and context, from the framed path.
void RememberWritesItself(const std::type_info *Type, uint32_t ContextNumber)
{
    TWritesItselfTable *Table = WritesItselfTableOf(ContextNumber);
    if (!Table)
        return;
    // The type's own place unless another type holds it and the other place is free.
    std::size_t At = WritesItselfPlace(Type);
    if (const std::type_info *Held = Table->Places[At].load(std::memory_order_relaxed);
        Held && Held != Type && !Table->Places[OtherWritesItselfPlace(At)].load(std::memory_order_relaxed))
        At = OtherWritesItselfPlace(At);
    Table->Places[At].store(Type, std::memory_order_relaxed);
}

inline const TTypeClass *KnownTypeOf(const TastNode &Node)
{
    const std::type_info *Type = &typeid(Node);
    const TTypeClass *Known = TypeClassPlace(Type).load(std::memory_order_acquire);
    return Known && Known->Type == Type ? Known : nullptr;
}

// The record of Node's type, made when missing; null when another type holds its place.
[[gnu::noinline]] const TTypeClass *RememberTypeOf(const TastNode &Node)
{
    const std::type_info *Type = &typeid(Node);
    std::atomic<const TTypeClass *> &Place = TypeClassPlace(Type);
    const TTypeClass *Known = Place.load(std::memory_order_acquire);
    if (!Known) {
        const TTypeClass *Made = new TTypeClass{Type};
        if (Place.compare_exchange_strong(Known, Made, std::memory_order_acq_rel, std::memory_order_acquire))
            return Made;
        delete Made;
    }
    return Known->Type == Type ? Known : nullptr;
}
} // namespace

[[gnu::always_inline]] inline bool TastNode::WritesItselfNow() const
{
    // An extender, or the extras that may hold one.
    if (FRare.Node())
        return false;
    if (!FExtenderPending)
        return true;
    // The framed path's answer for a type seen before in this epoch: no extender, an optional one not
    // made yet, or one whose test finds that it writes as the node. The node stays pending (a later ask
    // settles it): it is seldom written twice. The context's table first (the framed path fills it), then the
    // type's record, which answers as well for a type whose place in the table another took.
    if (KnownToWriteItself(&typeid(*this), FContextNumber))
        return true;
    // A type whose extender writes as the node when its test says so: the test alone decides.
    if (const TastWritesAsNode Test = KnownWritesAsNodeTest(&typeid(*this), FContextNumber))
        return Test(*this);
    const TTypeClass *Known = KnownTypeOf(*this);
    const TastContextBase *Ctx = Context();
    return Known && Ctx && Known->WritesItselfEpoch.load(std::memory_order_relaxed) == Ctx->ExtenderEpoch();
}

void astForgetWritesItself(uint32_t Number) noexcept
{
    if (Number >= kFastContexts)
        return;
    if (TWritesItselfTable *Table = GWritesItself[Number].load(std::memory_order_acquire)) {
        for (std::atomic<const std::type_info *> &Place : Table->Places)
            Place.store(nullptr, std::memory_order_relaxed);
        for (std::atomic<const TTypeTest *> &Place : Table->Tests)
            Place.store(nullptr, std::memory_order_relaxed);
    }
}

void TastNode::BuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Most nodes: no events, no extender. A tail call, so that a nesting of nodes stacks no frames of
    // this function.
    if (!Builder->OnBeginBuildSQLForNode && !Builder->OnEndBuildSQLForNode && WritesItselfNow()) {
        DoBuildSQL(Builder, Format);
        return;
    }
    BuildSQLFramed(Builder, Format);
}

[[gnu::noinline]] void TastNode::BuildSQLFramed(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (Builder->OnBeginBuildSQLForNode && !vqBeginNode(Builder, this))
        return;
    try {
        TastExtender *Ext = nullptr;
        const bool Pending = FExtenderPending && !ExtenderSlot().Node();
        // A type whose extender writes as the node while it holds nothing, as this node's type was found to
        // have in this epoch: the test alone decides.
        TastWritesAsNode Test = nullptr;
        if (const TTypeClass *Seen = Pending ? KnownTypeOf(*this) : nullptr; Seen && Context()) {
            Test = Seen->TestIn(Context()->ExtenderEpoch());
            if (Test && KnownWritesAsNodeTest(Seen->Type, FContextNumber) != Test)
                RememberWritesAsNodeTest(Seen->Type, FContextNumber, Test);
        }
        if (Test) {
            if (!Test(*this))
                Ext = Extender();
        } else if (Pending) {
            // EnsureExtender's lookup, without making an optional extender: it would write the node as
            // the node writes itself, and is made when something asks for it. Most classes have no
            // extender in the context's dialect, which the class itself says.
            const TastClass &NodeClass = ClassType();
            const TTypeClass *Known = RememberTypeOf(*this);
            const TastContextBase *Ctx = Context();
            const TPendingAnswer Answer = !Ctx || NodeClass.NoExtenderEpoch() == Ctx->ExtenderEpoch()
                                              ? TPendingAnswer{TPendingExtender::None}
                                              : LookUpPendingExtender(*Ctx, NodeClass, *this);
            const TPendingExtender Found = Answer.Found;
            if (Found == TPendingExtender::None && FContextIndex != TastContextBase::kUnregistered)
                FExtenderPending = false;
            if (Answer.Test && Known)
                Known->KeepTest(Ctx->ExtenderEpoch(), Answer.Test);
            if ((Found == TPendingExtender::None || Found == TPendingExtender::Optional) && Known && Ctx) {
                Known->WritesItselfEpoch.store(Ctx->ExtenderEpoch(), std::memory_order_relaxed);
                RememberWritesItself(Known->Type, FContextNumber);
            } else if (Found == TPendingExtender::Writes)
                Ext = Extender();
        } else {
            Ext = Extender();
        }
        if (Ext)
            Ext->BuildNodeSQL(this, Builder, Format);
        else
            DoBuildSQL(Builder, Format);
    } catch (...) {
        EndNodeEvent(Builder, this);
        throw;
    }
    if (Builder->OnEndBuildSQLForNode)
        EndNodeEvent(Builder, this);
}

void TastNode::SpaceAfterChild(TSQLBuilder *Builder)
{
    Builder->Space(3);
}

void TastNode::BuildNamePartSQL(TastNode *Part, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Part)
        return;
    // Exactly the identifier class (a subclass may write itself otherwise), told by its type: no call.
    if (&typeid(*Part) == &typeid(TastTokenIdentifier) && !Builder->OnBeginBuildSQLForNode &&
        !Builder->OnEndBuildSQLForNode && Part->WritesItselfNow()) {
        // What BuildSQL would do, without the node frame (no events to call); most names are written as
        // their text, in place.
        auto *Identifier = static_cast<TastTokenIdentifier *>(Part);
        if (WritesAsItsText(*Identifier, *Builder))
            Builder->WriteIdentifier(Identifier->Text());
        else
            Identifier->TastTokenIdentifier::DoBuildSQL(Builder, Format);
        return;
    }
    Part->BuildSQL(Builder, Format);
}

QString TastNode::GetSQL(TSQLBuilder *Builder)
{
    Builder->Reset();
    try {
        BuildSQL(Builder, Builder->MainQueryFormat());
    } catch (...) {
        Builder->Flush();
        throw;
    }
    Builder->Flush();
    return Builder->GetText();
}
