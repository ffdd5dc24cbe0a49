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

namespace {
// The writer places (TastClass::WriterPlace) given so far; 0 is none.
constexpr uint32_t kWriterPlaces = 1024;
std::atomic<uint32_t> GNextWriterPlace{1};
uint32_t NewWriterPlace()
{
    uint32_t Place = GNextWriterPlace.load(std::memory_order_relaxed);
    while (Place < kWriterPlaces)
        if (GNextWriterPlace.compare_exchange_weak(Place, Place + 1, std::memory_order_relaxed))
            return Place;
    return 0;
}
} // namespace

TastClass::TastClass(const char *Name, const TastClass *Parent, TFactory Factory,
                     std::initializer_list<TFieldAccess> OwnFields)
    : FName(Name), FParent(Parent), FDepth(Parent ? Parent->FDepth + 1 : 0), FFactory(Factory),
      FWriterPlace(NewWriterPlace())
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
    FClassWriterPlace.store(Info.WriterPlace(), std::memory_order_relaxed);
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

// Per context, by its number: how the nodes of each class are written in the context's current dialect, at
// the class's writer place (TastClass::WriterPlace). A place holds 0 while unknown, kWritesItself for a class
// whose nodes write themselves (no extender in that dialect, or an optional one, made when something asks
// for it), or the WritesAsNode test of a class whose extender writes as the node when its test says so. The
// context empties its table when its dialect changes and as it goes (astForgetWritesItself), and both wait
// until no other thread uses the context, so a place holds no answer of another dialect or context. Every
// number given has a table, made with its first context and kept (a few kilobytes, a few contexts), and
// number 0 (nodes without a context) an empty one that is never written: a writer tests for none.
constexpr uint32_t kFastContexts = TastContextBase::kMaxContexts;
constexpr std::uintptr_t kWritesItself = 1;
struct TWriterAnswers
{
    std::atomic<std::uintptr_t> Places[kWriterPlaces];
    // The places given an answer since the table was last emptied, the first kNoted of them: a statement
    // writes nodes of a few dozen classes, and a builder made for each statement empties its table twice
    // (once already empty), so only those places are emptied; past kNoted, all of them are.
    static constexpr uint32_t kNoted = 256;
    std::atomic<uint32_t> NotedCount{0};
    std::atomic<uint16_t> Noted[kNoted];
};
static_assert(kWriterPlaces <= 65536, "a noted place is 16 bits");
TWriterAnswers GNoAnswers;
std::atomic<TWriterAnswers *> GWriterAnswers[kFastContexts];
[[maybe_unused]] const bool GNoAnswersSet =
    (GWriterAnswers[0].store(&GNoAnswers, std::memory_order_relaxed), true);

inline std::atomic<std::uintptr_t> &AnswerPlace(uint32_t ContextNumber, std::size_t Place)
{
    return GWriterAnswers[ContextNumber].load(std::memory_order_relaxed)->Places[Place];
}

// Keeps Answer at Place of the context's table (never number 0's).
inline void KeepAnswer(uint32_t ContextNumber, std::size_t Place, std::uintptr_t Answer)
{
    TWriterAnswers *Table = GWriterAnswers[ContextNumber].load(std::memory_order_relaxed);
    std::atomic<std::uintptr_t> &Kept = Table->Places[Place];
    const std::uintptr_t Old = Kept.load(std::memory_order_relaxed);
    if (Old == Answer)
        return;
    Kept.store(Answer, std::memory_order_relaxed);
    // Two threads that both find the place empty note it twice: that costs only room.
    if (Old == 0)
        if (const uint32_t N = Table->NotedCount.fetch_add(1, std::memory_order_relaxed);
            N < TWriterAnswers::kNoted)
            Table->Noted[N].store(static_cast<uint16_t>(Place), std::memory_order_relaxed);
}
} // namespace

void astPrepareWritesItself(uint32_t Number)
{
    if (Number != 0 && Number < kFastContexts && !GWriterAnswers[Number].load(std::memory_order_acquire))
        GWriterAnswers[Number].store(new TWriterAnswers{}, std::memory_order_release);
}

void astForgetWritesItself(uint32_t Number) noexcept
{
    if (Number == 0 || Number >= kFastContexts)
        return;
    TWriterAnswers *Table = GWriterAnswers[Number].load(std::memory_order_acquire);
    const uint32_t Count = Table ? Table->NotedCount.load(std::memory_order_relaxed) : 0;
    if (Count == 0)
        return;
    if (Count > TWriterAnswers::kNoted) {
        for (std::atomic<std::uintptr_t> &Place : Table->Places)
            Place.store(0, std::memory_order_relaxed);
    } else {
        for (uint32_t I = 0; I < Count; ++I)
            Table->Places[Table->Noted[I].load(std::memory_order_relaxed)].store(0,
                                                                                 std::memory_order_relaxed);
    }
    Table->NotedCount.store(0, std::memory_order_relaxed);
}

void astWriteNodeOfClass(TastNodeBase *Base, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                         std::size_t Place)
{
    auto *Node = static_cast<TastNode *>(Base);
    // Most nodes: no events, no extender (nor extras that may hold one), a class that the context's table
    // finds writing itself, or whose extender's test finds this node written as the node. Tail calls, so
    // that a nesting of nodes stacks no frames of this function.
    if (!Builder->OnBeginBuildSQLForNode && !Builder->OnEndBuildSQLForNode && !Node->FRare.Node()) {
        const std::uintptr_t Answer =
            AnswerPlace(Node->FContextNumber, Place).load(std::memory_order_relaxed);
        if (Answer == kWritesItself || (Answer != 0 && reinterpret_cast<TastWritesAsNode>(Answer)(*Node))) {
            Node->DoBuildSQL(Builder, Format);
            return;
        }
    }
    Node->BuildSQLFramed(Builder, Format);
}

[[gnu::noinline]] void TastNode::BuildSQLFramed(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (BuildSQLUnframed(Builder, Format))
        return;
    if (Builder->OnBeginBuildSQLForNode && !vqBeginNode(Builder, this))
        return;
    try {
        TastExtender *Ext = nullptr;
        const TastContextBase *Ctx = Context();
        if (FExtenderPending && !ExtenderSlot().Node()) {
            // What the context's table keeps for the class, else EnsureExtender's lookup, without making an
            // optional extender: it would write the node as the node writes itself, and is made when
            // something asks for it. Most classes have no extender in the context's dialect, which the class
            // itself says. The node stays pending (a later ask settles it): it is seldom written twice.
            const TastClass &NodeClass = ClassType();
            const std::size_t KeptPlace = Ctx ? NodeClass.WriterPlace() : 0;
            const std::uintptr_t Known =
                KeptPlace != 0 ? AnswerPlace(FContextNumber, KeptPlace).load(std::memory_order_relaxed) : 0;
            if (Known != 0) {
                if (Known != kWritesItself && !reinterpret_cast<TastWritesAsNode>(Known)(*this))
                    Ext = Extender();
            } else {
                const TPendingAnswer Answer = !Ctx || NodeClass.NoExtenderEpoch() == Ctx->ExtenderEpoch()
                                                  ? TPendingAnswer{TPendingExtender::None}
                                                  : LookUpPendingExtender(*Ctx, NodeClass, *this);
                const TPendingExtender Found = Answer.Found;
                if (Found == TPendingExtender::None && FContextIndex != TastContextBase::kUnregistered)
                    FExtenderPending = false;
                if (KeptPlace != 0 &&
                    (Found == TPendingExtender::None || Found == TPendingExtender::Optional))
                    KeepAnswer(FContextNumber, KeptPlace, kWritesItself);
                else if (KeptPlace != 0 && Answer.Test)
                    KeepAnswer(FContextNumber, KeptPlace, reinterpret_cast<std::uintptr_t>(Answer.Test));
                if (Found == TPendingExtender::Writes)
                    Ext = Extender();
            }
        } else {
            Ext = Extender();
            // A settled node holds its class's extender, made whether optional or not: without one, the
            // class has none in this dialect.
            if (!Ext && !FExtenderPending && Ctx)
                if (const uint32_t Place = ClassType().WriterPlace(); Place != 0)
                    KeepAnswer(FContextNumber, Place, kWritesItself);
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
        !Builder->OnEndBuildSQLForNode && !Part->FRare.Node() &&
        AnswerPlace(Part->FContextNumber, TastTokenIdentifier::ClassWriterPlace())
                .load(std::memory_order_relaxed) == kWritesItself) {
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
