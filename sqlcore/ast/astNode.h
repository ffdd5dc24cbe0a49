// TastNodeBase, TastExtender, TastNode: the root classes of every syntax-tree node and dialect extender.
#pragma once

#include "sqlcore/ast/astClass.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astNodeMemory.h"
#include "sqlcore/common/vqObject.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>

class TastNode;
class TastFieldsList;
class TSQLBuilder;
class TSQLBuilderSelectFormat;
class TSQLFromSource;
class TSQLWithClauseItem;
class TvqStatsObjects;
class TvqStatsColumns;
namespace dac {
class Connection;
}

using TastNodeList = QList<TastNodeBase *>;
using TastSourceList = QList<TSQLFromSource *>;
// The common table expressions visible to names being bound, innermost last.
using TastCTEList = QList<TSQLWithClauseItem *>;

// The loader handed to ReplaceSubSelects; the query model derives its own.
class TastSubSelectLoader
{
public:
    virtual ~TastSubSelectLoader() = default;
};

// The "proxy class" of ReplaceSubSelects: which children are sub-selects, and how a proxy is made.
// CreateProxy takes ownership of the statement (the loader's owner decides its fate).
struct TastProxyClass
{
    const TastClass *SubSelectClass = nullptr;
    std::unique_ptr<TastNode> (*CreateProxy)(TastContextBase *Context, TastSubSelectLoader *Loader,
                                             TastNodeBase *Parent,
                                             std::unique_ptr<TastNodeBase> Statement) = nullptr;
};

// The root of every tree class. A node belongs to one context for its whole life (see
// TastContextBase for what happens when the context goes first) and owns the nodes in its registered
// fields. Children have no back pointer to their parent.
class TastNodeBase : public TPersistent
{
public:
    // Inline, as the rest of the construction and destruction chain: a parse makes nodes by the
    // hundred. Registered children are TastField members of the subclasses, so C++ frees them with
    // their class, the last declared first.
    explicit TastNodeBase(TastContextBase *Context) : FContextNumber(Context ? Context->Number() : 0u) {}
    ~TastNodeBase() override
    {
        if (HasExtras())
            FreeExtras();
    }

    // Nodes live in blocks the freeing thread keeps for the next nodes of their size (astNodeMemory.h).
    static void *operator new(std::size_t Size) { return astAllocateNodeBlock(Size); }
    static void operator delete(void *Block, std::size_t Size) noexcept { astFreeNodeBlock(Block, Size); }

    static const TastClass &StaticClass();
    // The record of this node's most derived class.
    virtual const TastClass &ClassType() const { return StaticClass(); }

    // Null only after the context was destroyed while the node lived on.
    TastContextBase *Context() const { return TastContextBase::FromNumber(FContextNumber); }

    // Set by the query model on nodes it builds; not owned; copied by Assign. Kept with the extras: few
    // nodes carry one.
    void *Tag() const;
    void SetTag(void *Value);

    // The registered child fields of this node, ancestors' first.
    TastFieldsList FieldsList();

    // Generic copy: Tag, then every registered child that both classes declared (same declaring class
    // at the same index) is replaced by a clone of the source's child made in this node's context;
    // every other registered child is freed. Subclasses copy their plain values after it.
    void Assign(const TPersistent *Source) override;
    // A new node of this node's own class in Context, assigned from this node.
    virtual std::unique_ptr<TastNodeBase> Clone(TastContextBase *Context) const;
    // Whether Other, a node of this node's own class read back from what this node was written as, holds
    // the same plain values that the SQL carries (texts, flags, kinds); children, bindings and metadata
    // are left to the caller (CompareSyntaxTrees). A class with such values compares them after the
    // inherited answer.
    virtual bool SameValues(const TastNodeBase &Other) const
    {
        Q_UNUSED(Other);
        return true;
    }

    // Merges the statistics of the direct children into this node's lists; returns entries added.
    virtual int CollectStats();
    // A hook run on every node after parsing and before binding.
    virtual void BeforePrepare() {}
    // Bound name nodes drop their binding.
    virtual void Unbind() {}
    // Replaces registered sub-select children by proxies; the statements go to the proxies.
    virtual void ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass);
    // Bound name nodes add the FROM source they refer to.
    virtual void GetSourceReferences(TastSourceList &List) { Q_UNUSED(List); }
    // Column references add themselves.
    virtual void GetColumnReferences(TastNodeList &List) { Q_UNUSED(List); }
    virtual bool ReplaceSourceReference(TSQLFromSource *OldSource, TSQLFromSource *NewSource)
    {
        Q_UNUSED(OldSource);
        Q_UNUSED(NewSource);
        return false;
    }
    // Frees every registered child whose subtree refers to Source.
    virtual void RemoveSourceReferences(TSQLFromSource *Source);
    // Appends every registered child that is set, in registration order (list nodes add their items).
    virtual void GetChildren(TastNodeList &List) const;
    // Binds the tree's names (see the binding visitor).
    virtual void PrepareAndFixup(TastCTEList &VisibleCTEs, TastSourceList &OuterSources,
                                 dac::Connection *Connection);
    // CalcStats of every child (in GetStatsChildren order), then own CollectStats; the sum of all.
    int CalcStats();
    // Unbind when IncludeSelf, then UnbindAll on every child, with IncludeSelf as UnbindsChild answers
    // (a FROM source keeps the binding of its own name to itself).
    void UnbindAll(bool IncludeSelf);

    // Binding with empty scopes.
    void Fixup(dac::Connection *Connection);

    // Statistics: the objects and the columns this node's subtree uses; null until ResetStats.
    TvqStatsObjects *StatsObjects() const;
    TvqStatsColumns *StatsColumns() const;
    // Creates both lists when missing (in the node's context) and clears them.
    void ResetStats();
    void ResetStatsDeep();

    // Recursive operations over GetChildren. They walk with a stack of their own rather than calling
    // themselves: a chain of binary operators makes a tree as deep as the chain is long.
    void GetAllChildren(TastNodeList &List) const;
    void CollectSourceReferences(TastSourceList &List);
    void CollectColumnReferences(TastNodeList &List);
    void ReplaceSubSelectsDeep(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass);
    bool ReplaceSourceReferenceDeep(TSQLFromSource *OldSource, TSQLFromSource *NewSource);
    bool RemoveSourceReferencesDeep(TSQLFromSource *Source);
    void BeforePrepareDeep();
    // Proc (Data, Child) for every descendant in depth-first order; the node itself is not passed.
    void ForEachDescendant(void (*Proc)(void *Data, TastNodeBase *Child), void *Data);

protected:
    // For TastNode, which takes its registry slot before its bases are built: no call follows then that
    // could see the node half made, so the classes' vtable stores fold into the last one, and the slot is
    // stored once.
    TastNodeBase(TastContextBase *Context, int ContextIndex)
        : FContextNumber(Context ? Context->Number() : 0u), FExtenderPending(true),
          FContextIndex(ContextIndex)
    {
    }

    // The children CalcStats walks into, in the order their statistics are computed: GetChildren.
    virtual void GetStatsChildren(TastNodeList &List) const { GetChildren(List); }
    // Whether UnbindAll unbinds Child itself (it always walks into Child's children).
    virtual bool UnbindsChild(const TastNodeBase *Child) const
    {
        Q_UNUSED(Child);
        return true;
    }

    // While it lives, the next generic Assign on this thread copies every registered child of its source
    // but Child, whose own field it sets to null: for classes that copy a long chain of such children
    // one after another instead of one copy inside the other.
    class TLeaveOutChild
    {
    public:
        explicit TLeaveOutChild(const TastNodeBase *Child);
        ~TLeaveOutChild();
        TLeaveOutChild(const TLeaveOutChild &) = delete;
        TLeaveOutChild &operator=(const TLeaveOutChild &) = delete;

    private:
        const TastNodeBase *FSaved;
    };
    // The child the next generic Assign on this thread leaves out (null for none).
    static const TastNodeBase *LeftOutChild();

    // Takes Child (a direct child) out of this node without freeing it; null when it is not one.
    // Classes that keep children outside registered fields and TastNodeWithList items override it.
    virtual std::unique_ptr<TastNodeBase> ExtractChild(TastNodeBase *Child);
    // Replaces Slot's node by a proxy when it is a sub-select.
    static void ReplaceSubSelectInSlot(TastFieldSlot &Slot, TastNodeBase *Parent, TastSubSelectLoader *Loader,
                                       const TastProxyClass &ProxyClass);

private:
    friend class TastContextBase;
    friend class TastNode;
    friend void astWriteNodeOfClass(TastNodeBase *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                    std::size_t Place);
    // Called by a context that is destroyed before its nodes.
    virtual void DetachContext() { FContextNumber = 0; }
    // TastNode::BuildSQL, through the class's own step (AST_CLASS), which knows the class's writer place.
    virtual void BuildSQLOfClass(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
    {
        Q_UNUSED(Builder);
        Q_UNUSED(Format);
    }

    // Keeps Source alive when it lies inside this node's own subtree, so that an Assign from a
    // descendant (a node replaced by one of its parts) reads it whole to the end of every override.
    void RetireDescendantSource(const TastNodeBase *Source);

    // What few nodes carry, made when first needed (a parsed node is smaller without it): the Tag, the
    // statistics lists, and the sources taken out of this node's subtree by an Assign from a
    // descendant, freed with the node or at its next Assign. The extender slot of a TastNode moves
    // into them when they are made.
    struct TExtrasHead
    {
        TastFieldSlot Extender;
    };
    struct TExtras;
    TExtras &Extras();
    TExtras *ExtrasIfAny() const;
    bool HasExtras() const { return (reinterpret_cast<std::uintptr_t>(FRare.Node()) & 1u) != 0; }
    void FreeExtras() noexcept;
    // The extender slot (TastNode), wherever it is kept. A reference to it lasts until the extras are
    // made: nothing that holds one asks for them.
    TastFieldSlot &ExtenderSlot()
    {
        if (!HasExtras())
            return FRare;
        return reinterpret_cast<TExtrasHead *>(reinterpret_cast<std::uintptr_t>(FRare.Node()) - 1u)->Extender;
    }
    const TastFieldSlot &ExtenderSlot() const { return const_cast<TastNodeBase *>(this)->ExtenderSlot(); }

    // One word in every node: the extender of a TastNode while the node has no extras, else the extras
    // (their address with the low bit set), which then hold the extender. Parsed nodes carry neither
    // or only the extender, and a long statement makes millions of them.
    TastFieldSlot FRare;
    // The context by its number (TastContextBase::FromNumber): half a pointer.
    uint32_t FContextNumber;
    // Whether a TastNode's extender is still to be looked up (always, for a node without a slot), and its
    // slot in its context's node registry (-1 once detached, TastContextBase::kUnregistered); kept here,
    // beside the context's number, so that a node takes three words. The slot in the high bits is read with
    // one shift.
    mutable bool FExtenderPending : 1 = true;
    int32_t FContextIndex : 31 = -1;
};

TastFieldSlot::~TastFieldSlot() = default;

// A dialect's stand-in for how one node class is written. It is a child node of its owner node.
class TastExtender : public TastNodeBase
{
    AST_CLASS(TastExtender, TastNodeBase)
public:
    explicit TastExtender(TastContextBase *Context) : TastNodeBase(Context) {}

    // Node's Hook (Value).
    virtual bool ForwardHook(TastNode *Node, void *Value);
    // Writes the owner node; the base writes it through the owner's DoBuildSQL.
    virtual void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);

protected:
    TastExtender(TastContextBase *Context, int ContextIndex) : TastNodeBase(Context, ContextIndex) {}
};

// The base of every node that is written as SQL.
class TastNode : public TastExtender
{
    AST_CLASS(TastNode, TastExtender)
public:
    explicit TastNode(TastContextBase *Context)
        : TastExtender(Context, Context ? Context->AdmitNode(this) : -1)
    {
    }
    // Most nodes go with their statement's tree, in its run (TastFreeRun): that step is written into every
    // destructor, the step of a node going alone is one call.
    ~TastNode() override
    {
        // Without a slot (kUnregistered), or detached (-1, whose number 0 no context has): one sign test.
        if (FContextIndex < 0)
            TastContextBase::UnregisteredNodeGone(FContextNumber);
        else if (!TastContextBase::UnregisterIntoFreeRun(FContextNumber, FContextIndex))
            UnregisterAlone();
    }

    // The generic copy, then, for a source from another context, the extender is brought in line with
    // this context's dialect (kept, converted or dropped as a change of dialect would do).
    void Assign(const TPersistent *Source) override;

    // The dialect extender of this node's class, or null.
    TastExtender *Extender() const
    {
        if (FExtenderPending)
            EnsureExtender();
        return static_cast<TastExtender *>(ExtenderSlot().Node());
    }
    // The node's slot in its context's node registry (-1 once detached; kUnregistered for none).
    int ContextIndex() const { return FContextIndex; }

    virtual bool Hook(void *Value)
    {
        Q_UNUSED(Value);
        return false;
    }
    // Attaches, keeps, replaces or drops the extender after the context's syntax provider.
    virtual void UpdateExtender();
    // Called by the context after its syntax provider changed.
    virtual void SyntaxProviderChanged();

    // The output protocol: BeginNode, the extender's BuildNodeSQL or DoBuildSQL, EndNode (always); or
    // BuildSQLUnframed alone, for a node that stands for another.
    void BuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) { BuildSQLOfClass(Builder, Format); }
    // Writes the node without node events or extender and answers true, for a node that stands for another
    // (a proxy writes the statement it stands for); false, writing nothing, for every other node.
    virtual bool BuildSQLUnframed(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
    {
        Q_UNUSED(Builder);
        Q_UNUSED(Format);
        return false;
    }
    // Writes the node's own text; nothing here.
    virtual void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
    {
        Q_UNUSED(Builder);
        Q_UNUSED(Format);
    }
    // Child's BuildSQL, then a space of kind 3 when SpaceAfter; nothing for a null child. Inline: most
    // writers hand on to their children through it, often as their last call.
    static void BuildChildSQL(TastNode *Child, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                              bool SpaceAfter)
    {
        if (!Child)
            return;
        Child->BuildSQL(Builder, Format);
        if (SpaceAfter)
            SpaceAfterChild(Builder);
    }
    // BuildChildSQL without the space, for the parts of names: a plain identifier that writes itself (no
    // extender, none in its dialect) is written without the node frame when the builder has no node
    // events. Names are most of what is written, a few small nodes each.
    static void BuildNamePartSQL(TastNode *Part, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    // The node alone as text: Reset, BuildSQL with the builder's main-query format, Flush (also when
    // building raised), GetText.
    QString GetSQL(TSQLBuilder *Builder);

private:
    friend class TastContextBase;
    friend void astWriteNodeOfClass(TastNodeBase *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                    std::size_t Place);
    void DetachContext() override;
    void UnregisterAlone() noexcept;
    void EnsureExtender() const;
    // The space BuildChildSQL writes after a child (the builder is not known here).
    static void SpaceAfterChild(TSQLBuilder *Builder);
    // BuildSQL for every case that the context's table of its class does not settle: the events, the
    // extender, a lookup that needs the class (whose answer the table then keeps).
    void BuildSQLFramed(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    // Keeps, replaces or drops the extender so that it is an instance of Class (null: none).
    void PutExtender(const TastClass *Class);

    // The extender is attached on first use instead of in the constructor, where the most derived
    // class is not known yet; a provider change resolves it at once, so nothing can observe the delay.
    // It is kept in the base's rare word (an extender is a TastExtender), the pending flag beside it.
};

// Whether Node is a T, read from the node's class record: a failing cast across the node hierarchy costs
// hundreds of instructions, and writers ask for every operand they write.
template <class T> bool IsNodeOf(const TastNode *Node)
{
    return Node && Node->ClassType().InheritsFrom(T::StaticClass());
}

// Node as a T, or null where it is none: dynamic_cast's answer read from the class record. T declares its
// own record (AST_CLASS), or the record of an ancestor would stand for it.
template <class T> T *NodeCast(TastNodeBase *Node)
{
    static_assert(std::is_same_v<decltype(&T::ClassType), const TastClass &(T::*)() const>,
                  "NodeCast needs a class with its own class record");
    return Node && Node->ClassType().InheritsFrom(T::StaticClass()) ? static_cast<T *>(Node) : nullptr;
}
template <class T> const T *NodeCast(const TastNodeBase *Node)
{
    return NodeCast<T>(const_cast<TastNodeBase *>(Node));
}

// The registered fields of one node: (slot, declaring class) in registration order.
class TastFieldsList
{
public:
    TastFieldsList(TastNodeBase *Node);
    int Count() const { return static_cast<int>(FEntries->size()); }
    // Raise EListError for an index outside 0..Count-1.
    TastNodeBase *GetField(int Index) const;
    const TastClass *GetFieldClass(int Index) const;
    TastFieldSlot &GetSlot(int Index) const;

private:
    void CheckIndex(int Index) const;
    TastNodeBase *FNode;
    const std::vector<TastFieldEntry> *FEntries;
};

// Name binding (the binding visitor) lives with the metadata model, which builds on this library; it
// installs its entry here, and PrepareAndFixup runs it: with a null Connection the runner takes the
// metadata provider's connection, creates the visitor for it, runs it over Node with the two scopes
// and frees it. Without a runner PrepareAndFixup raises a clear error.
using TastBindingRunner = void (*)(TastNodeBase *Node, TastCTEList &VisibleCTEs, TastSourceList &OuterSources,
                                   dac::Connection *Connection);
void astSetBindingRunner(TastBindingRunner Runner);
TastBindingRunner astBindingRunner();

// A deep copy of Node into Context, typed as Node's class.
template <class T> std::unique_ptr<T> astClone(const T &Node, TastContextBase *Context)
{
    return std::unique_ptr<T>(static_cast<T *>(Node.Clone(Context).release()));
}

// Frees the node held in the variable (null allowed) and leaves it null.
template <class T> void FreeAndNilNode(std::unique_ptr<T> &Node)
{
    Node.reset();
}
