// TastContextBase: what the syntax tree needs of its SQL context (node registry, dialect questions, presets).
#pragma once

#include "sqlcore/ast/astClass.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TastClass;
class TastNode;
class TastNodeBase;
class TastToken;
class TastTokenIdentifier;
class TSQLQualifiedName;
class TSQLIdentifiersCollection;
class TSQLBuilder;

enum TvqIdentCaseSensitivity { icsNonSensitive, icsSensitiveUpperCase, icsSensitiveLowerCase };

// A thread freeing a whole tree (a statement) frees its nodes as one run: each node of the run's context
// links its slot into a chain of the run's own, without the lock, and the chain joins the registry's free
// list in one step when the root goes, in the order the nodes went. The registry then is as if each
// node had unregistered alone; meanwhile the run's slots are neither free for others nor counted out.
// Nodes without a slot are only counted by the run, and leave the context's count together with the root.
struct TastFreeRun
{
    // The first page of the run's context (the inline step reaches no other).
    std::uintptr_t *FirstPage;
    // The number of the run's context; kNone (no context has it, nor a detached node) while none is open.
    uint32_t Number;
    // The slot last freed (-1 for none), and the first.
    int Top;
    int Bottom;
    int Count;
    // The nodes without a slot freed in the run.
    int Unslotted;
    // The root's own slot: the root, freed last, joins the free list on top of the run (kUnregistered for
    // a root without one).
    int RootSlot;
    static constexpr uint32_t kNone = ~0u;
};
extern thread_local constinit TastFreeRun GastFreeRun;

// The part of the SQL context that tree nodes talk to. The parse context (TvqBaseSQLContext) derives
// from it and answers the dialect questions from its syntax provider, metadata provider and container;
// this base answers them as a context without any provider does, which is also what tests use.
//
// Node registry: every TastNode registers at creation and unregisters when freed. Slots of freed
// nodes are reused (most recently freed first), so registering and unregistering take constant time.
// Destroying a context while nodes of it still live is harmless: those nodes are detached (their
// Context becomes null and they no longer unregister), and they keep working as nodes without a
// dialect; they can still be cloned into a live context.
//
// A context may have its nodes go without slots (SetNodesRegister (false): the parse context, whose
// parses make nodes by the million): such a node is only counted. A change of dialect need not visit it:
// it looks its extender up in the current dialect whenever asked (and takes a slot once it holds one,
// whose state a change must convert), and an identifier re-checks its quoting when read in another
// extender epoch. Nor need the context's end visit it: the context's number is not given again while
// such nodes of it live, so they read a null context.
//
// Threads: several threads may parse through one context at once, each making and freeing its own
// trees (a tree may be freed on another thread than the one that made it). The registry and the
// remembered extender answers are safe for that; a change of dialect, and destroying the context, are
// not, and wait until no other thread uses the context.
class TastContextBase
{
public:
    TastContextBase();
    TastContextBase(const TastContextBase &) = delete;
    TastContextBase &operator=(const TastContextBase &) = delete;
    virtual ~TastContextBase();

    // The context's number, which its nodes keep instead of a pointer (half the size); numbers are
    // given again once their context is gone. FromNumber (0) is null.
    uint32_t Number() const { return FNumber; }
    // Every number is below it, so that tables by number need no bounds check.
    static constexpr uint32_t kMaxContexts = 1u << 18;
    static TastContextBase *FromNumber(uint32_t Number) { return GByNumber[Number]; }

    // A new TastNode's slot, or kUnregistered where the context's nodes go without one.
    int AdmitNode(TastNode *Node)
    {
        if (!FNodesRegister) {
            FUnregisteredLive.fetch_add(1, std::memory_order_relaxed);
            return kUnregistered;
        }
        return RegisterNode(Node);
    }
    // The slot of a node that had none (it now holds state a change of dialect must reach).
    int AdoptNode(TastNode *Node);
    // A node without a slot goes (or a detached node, of number 0); its context may be gone already. Inside
    // this thread's run of its context it is only counted there.
    static void UnregisteredNodeGone(uint32_t Number)
    {
        TastFreeRun &Run = GastFreeRun;
        if (Run.Number == Number) {
            ++Run.Unslotted;
            return;
        }
        if (TastContextBase *Context = FromNumber(Number))
            Context->FUnregisteredLive.fetch_sub(1, std::memory_order_relaxed);
        else
            OrphanGone(Number);
    }
    // The ContextIndex of a node without a slot (-1 is a detached node's).
    static constexpr int kUnregistered = -2;

    // Node registry. Inline: every node of every parse passes here twice. A short spin lock rather than
    // a mutex: taken by one thread it costs one atomic exchange, and no thread holds it for longer than a
    // vector step. Only the common steps are written here; a held lock, a new page and the last node
    // going are one out-of-line call each way, so that the constructors and destructors this is written
    // into save no registers for them. The inline steps reach only the first page's slots, without the
    // page table: a statement's nodes rarely need more.
    int RegisterNode(TastNode *Node)
    {
        if (!FRegistryLock.TryLock())
            return RegisterNodeSlow(Node);
        int Slot = FFreeSlot;
        if (static_cast<unsigned>(Slot) < static_cast<unsigned>(kPageSlots)) {
            std::uintptr_t &Entry = FFirstPage[Slot];
            FFreeSlot = NextFreeSlot(Entry);
            Entry = reinterpret_cast<std::uintptr_t>(Node);
        } else if (Slot < 0 && FSlotCount < FFirstPageRoom) {
            Slot = FSlotCount++;
            FFirstPage[Slot] = reinterpret_cast<std::uintptr_t>(Node);
        } else {
            FRegistryLock.Unlock();
            return RegisterNodeSlow(Node);
        }
        ++FLiveNodes;
        FRegistryLock.Unlock();
        return Slot;
    }
    // Slot is a node's: a node of a live context always has one (its context detaches it before the
    // slots go, and they are only given up once no node holds one), so it is taken without a check.
    void UnregisterNode(int Slot)
    {
        if (FRegistryLock.TryLock()) {
            if (FLiveNodes != 1 && static_cast<unsigned>(Slot) < static_cast<unsigned>(kPageSlots)) {
                FFirstPage[Slot] = FreeEntry(FFreeSlot);
                FFreeSlot = Slot;
                --FLiveNodes;
                FRegistryLock.Unlock();
                return;
            }
            FRegistryLock.Unlock();
        }
        UnregisterNodeSlow(Slot);
    }
    // The unregistration of a node freed inside this thread's run (see TastFreeRun): false, and nothing
    // done, for a node of another context.
    static bool UnregisterIntoFreeRun(uint32_t Number, int Slot)
    {
        TastFreeRun &Run = GastFreeRun;
        if (Run.Number != Number)
            return false;
        if (static_cast<unsigned>(Slot) >= static_cast<unsigned>(kPageSlots)) {
            JoinFreeRunSlow(Slot);
            return true;
        }
        const int Top = Run.Top;
        Run.FirstPage[Slot] = FreeEntry(Top);
        if (Top < 0)
            Run.Bottom = Slot;
        Run.Top = Slot;
        ++Run.Count;
        return true;
    }
    // Opens this thread's run for Root's tree, unless one is open; Root's slot is then kFreeRunRoot until
    // its unregistration ends the run.
    static void BeginFreeRun(TastNode *Root)
    {
        if (GastFreeRun.Number == TastFreeRun::kNone)
            OpenFreeRun(Root);
    }
    // The slot a run's root holds while its tree is freed: beyond every page, so that its unregistration
    // takes the slow step, which ends the run.
    static constexpr int kFreeRunRoot = (1 << 30) - 1;
    int LiveNodeCount() const;
    // SyntaxProviderChanged on every live node, in slot order (nodes created meanwhile included).
    void NotifyNodesSyntaxProviderChanged();

    // Dialect questions. Without a syntax provider: no extenders, nothing is a valid unquoted
    // identifier (so nothing gets quoted either, see the identifier writing rule), double quotes.
    virtual bool HasSyntaxProvider() const { return false; }
    // The extender class registered for the node class, or for its nearest ancestor; null for none.
    virtual const TastClass *FindExtenderClass(const TastClass &NodeClass) const;
    // FindExtenderClass's answer, remembered per node class until the nodes are told of a provider
    // change: a subclass whose answers change calls NotifyNodesSyntaxProviderChanged (as it must anyway,
    // for the nodes that already live).
    const TastClass *ExtenderClassFor(const TastClass &NodeClass) const
    {
        if (NodeClass.NoExtenderEpoch() == FExtenderEpoch)
            return nullptr;
        // A place is read as a whole or not at all: its version is even and unchanged around the read
        // (plain loads on common hardware).
        const TExtenderAnswer &Answer = FExtenderAnswers[ExtenderAnswerPlace(NodeClass)];
        const uint32_t Version = Answer.Version.load(std::memory_order_acquire);
        const TastClass *Class = Answer.NodeClass.load(std::memory_order_relaxed);
        const TastClass *Extender = Answer.ExtenderClass.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (Class == &NodeClass && (Version & 1u) == 0 &&
            Answer.Version.load(std::memory_order_relaxed) == Version)
            return Extender;
        return RememberExtenderClass(NodeClass);
    }
    // A number given to no other context, nor to this one before its last provider change: the classes
    // remember in which epoch they had no extender (TastClass::NoExtenderEpoch).
    uint64_t ExtenderEpoch() const { return FExtenderEpoch; }
    virtual bool IsValidIdentifier(const QString &Text);
    virtual TvqIdentCaseSensitivity GetIdentCaseSens() const { return icsSensitiveUpperCase; }
    virtual QString GetQuoteBegin() const { return QStringLiteral("\""); }
    virtual QString GetQuoteEnd() const { return QStringLiteral("\""); }
    virtual QString GetNameSeparator() const { return QStringLiteral("."); }
    virtual bool SupportsSchemas() const { return true; }
    virtual bool SupportsMultipleDatabases() const { return true; }
    bool IsIdentCaseSensitive() const;

    // An identifier made from SQL text as written (quoted or not); null when the text is no identifier.
    // Without a syntax provider: a raw identifier holding the text.
    virtual std::unique_ptr<TastTokenIdentifier> MakeIdentifier(const QString &Text);

    // Name comparison by the dialect's case rules (see IdentifierKey).
    // A case-sensitive (quoted) name as written; otherwise folded to the dialect's case (upper case
    // for a dialect that is not case sensitive, and without a provider).
    QString IdentifierKey(const TastTokenIdentifier &Identifier) const;
    // Any two identifiers' keys ordered as QString::compare orders them (the sign alone says it).
    int CompareIdentifiers(const TastTokenIdentifier &A, const TastTokenIdentifier &B) const;
    // Tells the identifiers whose key is Name's (CompareIdentifiers answers 0), for a name looked up among
    // many: the dialect's rule is read once, not at each of them.
    class TIdentifierMatch
    {
    public:
        TIdentifierMatch(const TastContextBase &Context, const TastTokenIdentifier &Name);
        bool operator()(const TastTokenIdentifier &Other) const;

    private:
        const TastContextBase &FContext;
        const TastTokenIdentifier &FName;
        TvqIdentCaseSensitivity FRule;
        int FCase;
    };
    bool SameIdentifiers(const TastTokenIdentifier *A, const TastTokenIdentifier *B) const;
    // CompareIdentifiers for two identifiers, else the texts compared without regard to case.
    int CompareNameParts(const TastToken &A, const TastToken &B) const;
    // Fewer parts first; then the own parts from the last to the first.
    int CompareObjectNames(const TSQLQualifiedName &A, const TSQLQualifiedName &B) const;
    // As CompareObjectNames over GetParts (a bound name compares as what it refers to).
    int CompareQualifiedNames(const TSQLQualifiedName &A, const TSQLQualifiedName &B) const;
    bool SameQualifiedNames(const TSQLQualifiedName *A, const TSQLQualifiedName *B) const;
    bool SameNames(const TSQLQualifiedName *A, const TSQLQualifiedName *B) const;

    // The metadata container's defaults, when the context has a container (null otherwise).
    virtual bool HasMetadataContainer() const { return false; }
    virtual const TSQLQualifiedName *DefaultDatabaseName() const { return nullptr; }
    virtual const TSQLIdentifiersCollection *DefaultSchemas() const { return nullptr; }

    // The six builder presets (all fast, one-line builders; no automatic brackets).
    TSQLBuilder *DefaultSQLBuilder() const { return Preset(prDefault); }
    TSQLBuilder *QuotedSQLBuilder() const { return Preset(prQuoted); }
    TSQLBuilder *UnquotedSQLBuilder() const { return Preset(prUnquoted); }
    TSQLBuilder *ExpandedSQLBuilder() const { return Preset(prExpanded); }
    TSQLBuilder *ExpandedUnquotedSQLBuilder() const { return Preset(prExpandedUnquoted); }
    TSQLBuilder *PlainSQLBuilder() const { return Preset(prPlain); }

protected:
    // Whether the nodes made from now on take registry slots (the default); set before any is made.
    void SetNodesRegister(bool Value) { FNodesRegister = Value; }

private:
    // How an identifier's key is spelled from its text, by the dialect's rule (KeyRule) and whether the
    // identifier is case sensitive (quoted).
    enum TKeyCase { kcAsWritten, kcUpper, kcLower };
    TvqIdentCaseSensitivity KeyRule() const;
    static TKeyCase KeyCase(TvqIdentCaseSensitivity Rule, bool CaseSensitive);
    // The order of the keys of two texts spelled so, where it is told by their ASCII units alone (a unit
    // beyond ASCII may change the length of a key); kUnknownOrder where it is not.
    static constexpr int kUnknownOrder = 2;
    static int CompareAsciiKeys(const QString &A, TKeyCase CaseA, const QString &B, TKeyCase CaseB);

    // Holds the registry lock for one step.
    class TRegistryLock
    {
    public:
        void Lock()
        {
            if (FBusy.exchange(true, std::memory_order_acquire))
                LockContended();
        }
        void Unlock() { FBusy.store(false, std::memory_order_release); }
        bool TryLock() { return !FBusy.exchange(true, std::memory_order_acquire); }

    private:
        void LockContended();
        std::atomic<bool> FBusy{false};
    };
    class TRegistryGuard
    {
    public:
        explicit TRegistryGuard(TRegistryLock &Lock) : FLock(Lock) { FLock.Lock(); }
        ~TRegistryGuard() { FLock.Unlock(); }
        TRegistryGuard(const TRegistryGuard &) = delete;
        TRegistryGuard &operator=(const TRegistryGuard &) = delete;

    private:
        TRegistryLock &FLock;
    };
    // One remembered answer. A writer makes Version odd while it writes (a writer that finds it odd
    // leaves the place alone), so a reader never takes one class's answer for another's.
    struct TExtenderAnswer
    {
        std::atomic<uint32_t> Version{0};
        std::atomic<const TastClass *> NodeClass{nullptr};
        std::atomic<const TastClass *> ExtenderClass{nullptr};
    };
    static constexpr std::size_t kExtenderAnswers = 128;
    // Class records are static objects spread over the data segment: their low address bits alone put
    // many classes of one parse in the same place, so the address is mixed first.
    static std::size_t ExtenderAnswerPlace(const TastClass &NodeClass)
    {
        const uint64_t Mixed =
            static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(&NodeClass)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(Mixed >> 57) % kExtenderAnswers;
    }
    const TastClass *RememberExtenderClass(const TastClass &NodeClass) const;
    void StoreExtenderAnswer(TExtenderAnswer &Answer, const TastClass *NodeClass,
                             const TastClass *ExtenderClass) const;

    mutable TExtenderAnswer FExtenderAnswers[kExtenderAnswers];
    // Whether a place holds an answer since the places were last emptied: a context given its first
    // dialect, or one that found nothing since its last, has nothing to forget.
    mutable std::atomic<bool> FExtenderAnswersKept{false};
    // The registry's slots, in pages of kPageSlots so that it grows without copying and by no more than
    // a page: an entry holds its node, or for a free slot the next free one (odd, which no node address
    // is), so the free slots need no list of their own.
    static constexpr int kPageShift = 12;
    static constexpr int kPageSlots = 1 << kPageShift;
    std::uintptr_t &SlotEntry(int Slot) const
    {
        return FPages[static_cast<std::size_t>(Slot) >> kPageShift][Slot & (kPageSlots - 1)];
    }
    // Twice the next free slot plus one: odd, and -1 (no next) is all ones; one instruction each way.
    static std::uintptr_t FreeEntry(int NextFree)
    {
        return static_cast<std::uintptr_t>(2 * static_cast<std::intptr_t>(NextFree) + 1);
    }
    static int NextFreeSlot(std::uintptr_t Entry)
    {
        return static_cast<int>(static_cast<std::intptr_t>(Entry) >> 1);
    }
    static bool IsFreeEntry(std::uintptr_t Entry) { return (Entry & 1u) != 0; }
    void AddPage();
    // The registry's steps in full, taking the lock themselves: for a held lock, a new page and the
    // last node going.
    int RegisterNodeSlow(TastNode *Node);
    void UnregisterNodeSlow(int Slot);
    // The last node is gone: the pages but the first go back (a huge tree's registry is not kept).
    void LastNodeGone();
    static void OpenFreeRun(TastNode *Root);
    // A node of the run beyond the first page joins the chain under the lock (another thread may add a
    // page meanwhile); the root ends the run: the chain and then the root join the free list.
    static void JoinFreeRunSlow(int Slot);
    // A node without a slot went after its context: the last such one gives the number back.
    static void OrphanGone(uint32_t Number);

    // Every live context at its number; the rest are null. Written under a lock when a context is made
    // or destroyed; a node reads only the place of its own context, which is set for as long as the
    // node may read it.
    static TastContextBase *GByNumber[kMaxContexts];
    uint32_t FNumber;
    bool FNodesRegister = true;
    uint64_t FExtenderEpoch;
    // The live nodes without a slot: each thread parses through its own context, so no line is fought
    // over.
    std::atomic<int> FUnregisteredLive{0};
    mutable TRegistryLock FRegistryLock;
    std::vector<std::unique_ptr<std::uintptr_t[]>> FPages;
    // The first page (null until made), and how many slots of it the inline steps may take: none until
    // it is made.
    std::uintptr_t *FFirstPage = nullptr;
    int FFirstPageRoom = 0;
    int FSlotCount = 0;
    int FFreeSlot = -1;
    int FLiveNodes = 0;
    // Each preset is made at its first use: a context uses two or three of them, and a builder's format
    // objects cost more to make and free than a short statement's parse. Made on any thread; the first
    // one put in place is kept.
    enum TPreset { prDefault, prQuoted, prUnquoted, prExpanded, prExpandedUnquoted, prPlain, prCount };
    TSQLBuilder *Preset(TPreset Which) const
    {
        if (TSQLBuilder *Made = FPresets[Which].load(std::memory_order_acquire)) [[likely]]
            return Made;
        return MakePreset(Which);
    }
    TSQLBuilder *MakePreset(TPreset Which) const;
    mutable std::atomic<TSQLBuilder *> FPresets[prCount] = {};
};
