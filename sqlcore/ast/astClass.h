// TastClass: the class record of a syntax-tree class (name, parent, factory, registered child fields).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class TastNodeBase;
class TastContextBase;
class TSQLBuilder;
class TSQLBuilderSelectFormat;

// How node classes are used as values, and how their children are known.
//
// Every syntax-tree class (nodes and extenders) has one TastClass record, made once on first use by
// the AST_CLASS / AST_DEFINE_CLASS pair. The record is the "class reference" of the tree:
//   - Create (Context) makes a new instance of that exact class (clones, extenders, collection items,
//     sub-select proxies are all made this way);
//   - Fields () lists the registered child fields of the whole class chain, ancestors first, each with
//     the class that declared it; Assign, Clone, GetChildren and the destructor walk this table instead
//     of per-class code.
// A child field is a TastField<T> member: it owns its node (a std::unique_ptr inside) and is typed for
// the class that holds it. Plain values (texts, flags, kinds) are ordinary members copied by Assign.
//
// Declaring a class (header):
//
//     class TSQLFoo : public TastNode
//     {
//         AST_CLASS(TSQLFoo, TastNode)
//     public:
//         explicit TSQLFoo(TastContextBase *Context);   // every concrete class has this constructor
//         void Assign(const TPersistent *Source) override;   // only when it has plain values to copy
//         TastField<TSQLBar> Bar;                        // an owned, registered child
//         QString Text;                                  // a plain value
//     protected:
//         void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
//     };
//
// Defining it (source), listing the child fields in registration order:
//
//     AST_DEFINE_CLASS(TSQLFoo, AST_FIELD(Bar))
//     AST_DEFINE_CLASS(TSQLPlain)                      // a class without child fields of its own
//     AST_DEFINE_ABSTRACT_CLASS(TSQLBase, AST_FIELD(X)) // a class that is never created from its record
//
// Assign of a subclass calls the inherited Assign first (which copies the registered children) and then
// its plain values when Source is of its own class (dynamic_cast). A class that forgets AST_CLASS is
// caught by Clone, which checks that the copy has the source's exact type. Assign from a part of the
// node itself is safe: the base takes that part out of the tree first (ExtractChild) and keeps it alive,
// so a class that holds children anywhere but in TastField members or TastNodeWithList items overrides
// ExtractChild.
//
// Ownership in signatures: a std::unique_ptr argument is taken over, a std::unique_ptr result is the
// caller's, a raw pointer is borrowed.

// A registered child slot. It owns the node it holds; the typed wrapper TastField<T> is what classes
// declare. The generic operations see every slot through this untyped base.
class TastFieldSlot
{
public:
    TastFieldSlot() = default;
    TastFieldSlot(const TastFieldSlot &) = delete;
    TastFieldSlot &operator=(const TastFieldSlot &) = delete;
    // Inline (astNode.h, where nodes are complete): every node frees one or more slots.
    inline ~TastFieldSlot();

    TastNodeBase *Node() const { return FNode.get(); }
    bool IsAssigned() const { return FNode != nullptr; }
    explicit operator bool() const { return FNode != nullptr; }
    // Frees the node held and holds Node instead (null allowed).
    void SetNode(std::unique_ptr<TastNodeBase> Node);
    // Gives up the node without freeing it.
    std::unique_ptr<TastNodeBase> ReleaseNode();

protected:
    // A node keeps its extender slot and its extras in one word (see TastNodeBase).
    friend class TastNodeBase;
    std::unique_ptr<TastNodeBase> FNode;
};

// An owned child field holding a T (or a class derived from T).
template <class T> class TastField : public TastFieldSlot
{
public:
    T *get() const { return static_cast<T *>(FNode.get()); }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }
    operator T *() const { return get(); }
    // Frees the current child and takes Node; returns the new child for chaining.
    T *reset(std::unique_ptr<T> Node = nullptr)
    {
        T *Raw = Node.get();
        FNode = std::move(Node);
        return Raw;
    }
    std::unique_ptr<T> release() { return std::unique_ptr<T>(static_cast<T *>(FNode.release())); }
};

// One registered field of a class chain: how to reach the slot in an instance, and the declaring class.
struct TastFieldEntry
{
    TastFieldSlot &(*Access)(TastNodeBase &Node) = nullptr;
    const class TastClass *DeclaringClass = nullptr;
};

class TastClass
{
public:
    using TFactory = TastNodeBase *(*)(TastContextBase *Context);
    using TFieldAccess = TastFieldSlot &(*)(TastNodeBase &Node);

    // Parent is null only for TastNodeBase. Factory is null for abstract classes.
    TastClass(const char *Name, const TastClass *Parent, TFactory Factory,
              std::initializer_list<TFieldAccess> OwnFields);
    TastClass(const TastClass &) = delete;
    TastClass &operator=(const TastClass &) = delete;

    const char *ClassName() const { return FName; }
    const TastClass *ClassParent() const { return FParent; }
    // How many records up the chain the root is (0 for TastNodeBase).
    int ClassDepth() const { return FDepth; }
    // True for this class and every class derived from it. Inline: writers and builders ask it of
    // nearly every node they meet. An ancestor is found at its own depth in the record's table, one
    // comparison where a walk up the chain took one per record (a failing ask walked all of them).
    bool InheritsFrom(const TastClass &Ancestor) const
    {
        const int Depth = Ancestor.FDepth;
        if (Depth < kAncestorSlots) [[likely]]
            return FAncestors[Depth] == &Ancestor;
        for (const TastClass *C = this; C; C = C->FParent)
            if (C == &Ancestor)
                return true;
        return false;
    }
    bool IsAbstract() const { return FFactory == nullptr; }

    // The class-level virtual constructor: a new instance of exactly this class in Context.
    // Raises EConvertError for an abstract class.
    std::unique_ptr<TastNodeBase> Create(TastContextBase *Context) const;

    // The registered fields of the whole chain in registration order: ancestors' fields first.
    const std::vector<TastFieldEntry> &Fields() const { return FFields; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }

    // The extender epoch of a context (TastContextBase::ExtenderEpoch) in which this class was found to
    // have no dialect extender, 0 for none yet: most classes have none, and every node asks once.
    uint64_t NoExtenderEpoch() const { return FNoExtenderEpoch.load(std::memory_order_relaxed); }
    void SetNoExtenderEpoch(uint64_t Epoch) const
    {
        FNoExtenderEpoch.store(Epoch, std::memory_order_relaxed);
    }
    // The class's place in every context's table of how its nodes are written (astWriteNodeOfClass); 0 once
    // the places are all given, for a class whose nodes are then always asked the slow way.
    uint32_t WriterPlace() const { return FWriterPlace; }

private:
    // Depths with a place in FAncestors; deeper ancestors are found by the walk.
    static constexpr int kAncestorSlots = 16;

    const char *FName;
    const TastClass *FParent;
    int FDepth = 0;
    // The record itself and its ancestors, each at its depth; null past the record's own depth.
    const TastClass *FAncestors[kAncestorSlots] = {};
    TFactory FFactory;
    std::vector<TastFieldEntry> FFields;
    // One word that any thread may overwrite: every value it holds was true for its epoch.
    mutable std::atomic<uint64_t> FNoExtenderEpoch{0};
    uint32_t FWriterPlace;
};

// The writer's step for a node of a class with its writer place (the class's WriterPlace once its record
// is made, 0 before): BuildSQL of the node (TastNode), which then need not tell its class by its type.
void astWriteNodeOfClass(TastNodeBase *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                         std::size_t Place);

template <class T> TastNodeBase *astCreateInstance(TastContextBase *Context)
{
    return new T(Context);
}

// Inside the class body, first thing. Leaves the access at public.
//
// StaticClass reads the record's address, kept once the record is made, inline: a function-local static
// costs a call and the guard's check on every ask, and every node's class is asked for many times.
// MakeStaticClass makes the record (on first use, so that a parent's record exists before its child's).
// BuildSQLOfClass is the writer's entry for nodes of exactly this class: it hands on the class's writer
// place, so that the writer looks the class up in the context's table by it, with no type to hash.
#define AST_CLASS(Cls, Base)                                                                                 \
public:                                                                                                      \
    using inherited = Base;                                                                                  \
    static const TastClass &StaticClass()                                                                    \
    {                                                                                                        \
        if (const TastClass *Made = FStaticClass.load(std::memory_order_acquire)) [[likely]]                 \
            return *Made;                                                                                    \
        return MakeStaticClass();                                                                            \
    }                                                                                                        \
    const TastClass &ClassType() const override                                                              \
    {                                                                                                        \
        return StaticClass();                                                                                \
    }                                                                                                        \
    static uint32_t ClassWriterPlace()                                                                       \
    {                                                                                                        \
        return FClassWriterPlace.load(std::memory_order_relaxed);                                            \
    }                                                                                                        \
                                                                                                             \
protected:                                                                                                   \
    void BuildSQLOfClass(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override                     \
    {                                                                                                        \
        astWriteNodeOfClass(this, Builder, Format, ClassWriterPlace());                                      \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    static const TastClass &MakeStaticClass();                                                               \
    static inline std::atomic<const TastClass *> FStaticClass{nullptr};                                      \
    static inline std::atomic<uint32_t> FClassWriterPlace{0};                                                \
                                                                                                             \
public:

// One registered child field of the class being defined (a TastField<T> member).
#define AST_FIELD(Member)                                                                                    \
    [](TastNodeBase &Node) -> TastFieldSlot & { return static_cast<ThisClass &>(Node).Member; }

#define AST_DEFINE_CLASS_WITH_FACTORY(Cls, Factory, ...)                                                     \
    const TastClass &Cls::MakeStaticClass()                                                                  \
    {                                                                                                        \
        using ThisClass = Cls;                                                                               \
        static const TastClass Info(#Cls, &ThisClass::inherited::StaticClass(), Factory, {__VA_ARGS__});     \
        FClassWriterPlace.store(Info.WriterPlace(), std::memory_order_relaxed);                              \
        FStaticClass.store(&Info, std::memory_order_release);                                                \
        return Info;                                                                                         \
    }

// In the source file: the class record of a concrete class, with its own child fields in order.
#define AST_DEFINE_CLASS(Cls, ...) AST_DEFINE_CLASS_WITH_FACTORY(Cls, &astCreateInstance<Cls>, __VA_ARGS__)
// The same for a class that is never created from its record.
#define AST_DEFINE_ABSTRACT_CLASS(Cls, ...) AST_DEFINE_CLASS_WITH_FACTORY(Cls, nullptr, __VA_ARGS__)
