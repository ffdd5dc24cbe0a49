/*
 * Implements the bookkeeping and name rules that tree nodes share through their context. A context
 * takes a number under a global lock, and nodes find it again through the table at that number.
 * Nodes then enter a slot registry whose free slots form a linked list threaded through the
 * entries themselves, and leave it singly or as one thread-local run closed by the tree's root.
 * Remembered extender answers stay valid for one epoch, which a dialect change replaces before it
 * visits the nodes. Name comparisons all reduce to one case rule per context, with a fast path for
 * ASCII text.
 */
#include "sqlcore/ast/astContextBase.h"

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/astWritesItself.h"
#include "sqlcore/ast/vqSQLBuilder.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

// Entry 0 is never filled, because numbers start at 1, so a node of number 0 reads a null context
// without a test of its own.
TastContextBase *TastContextBase::GByNumber[TastContextBase::kMaxContexts] = {};
// Constant initialization lets the inline steps read the run without a check for first use on the
// thread.
thread_local constinit TastFreeRun GastFreeRun{nullptr, TastFreeRun::kNone, -1, -1, 0, 0, -1};

namespace {
// The numbers of contexts: the next one never given, and those given back.
std::mutex GNumbersLock;
uint32_t GNextNumber = 1;
std::vector<uint32_t> &FreeNumbers()
{
    // The vector is never deleted, so a context destroyed during static destruction can still give
    // its number back.
    static auto *Numbers = new std::vector<uint32_t>();
    return *Numbers;
}
// For each number whose context went while nodes of it without slots lived: how many still live. The
// number is given again once none does.
std::atomic<int> GOrphans[1u << 18];
void GiveBackNumber(uint32_t Number)
{
    std::lock_guard<std::mutex> Guard(GNumbersLock);
    FreeNumbers().push_back(Number);
}
// Extender epochs are never given twice (0 is none).
std::atomic<uint64_t> GNextExtenderEpoch{1};
uint64_t NewExtenderEpoch()
{
    return GNextExtenderEpoch.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Takes the number given back most recently, or else the next unused one. The context appears in
// GByNumber only after astPrepareWritesItself has succeeded, so a failed construction is never
// visible through its number.
TastContextBase::TastContextBase() : FExtenderEpoch(NewExtenderEpoch())
{
    // Last, so that a constructor that raises leaves no number behind.
    std::lock_guard<std::mutex> Guard(GNumbersLock);
    std::vector<uint32_t> &Free = FreeNumbers();
    if (!Free.empty()) {
        FNumber = Free.back();
        Free.pop_back();
    } else {
        // The highest number given is kMaxContexts - 1, that is 262143, which keeps every index
        // into GByNumber and GOrphans in range.
        if (GNextNumber >= kMaxContexts)
            throw std::bad_alloc();
        FNumber = GNextNumber++;
    }
    try {
        astPrepareWritesItself(FNumber);
    } catch (...) {
        Free.push_back(FNumber);
        throw;
    }
    GByNumber[FNumber] = this;
}

// Builds the preset without a lock, so two threads may each build one. The builder that gets into
// FPresets belongs to the context, and the callers must not delete it.
TSQLBuilder *TastContextBase::MakePreset(TPreset Which) const
{
    auto Made = std::make_unique<TSQLBuilderFast>();
    Made->SetParenthesizeANDGroups(false);
    Made->SetParenthesizeSingleCriterion(false);
    switch (Which) {
    case prQuoted:
        Made->SetQuoteIdentifiers(icAll);
        break;
    // Both expanded presets share these three settings; the unquoted one then also turns quoting
    // off.
    case prExpanded:
    case prExpandedUnquoted:
        Made->SetUseAltNames(false);
        Made->SetExpandVirtualFields(true);
        Made->SetExpandVirtualObjects(true);
        if (Which == prExpandedUnquoted)
            Made->SetQuoteIdentifiers(icNone);
        break;
    case prUnquoted:
    case prPlain:
        Made->SetQuoteIdentifiers(icNone);
        break;
    case prDefault:
    case prCount:
        break;
    }
    TSQLBuilder *Expected = nullptr;
    // On failure the exchange writes the builder already in place into Expected, which is
    // returned, while Made frees the one that came second.
    if (FPresets[Which].compare_exchange_strong(Expected, Made.get(), std::memory_order_acq_rel,
                                                std::memory_order_acquire))
        return Made.release();
    return Expected;
}

// Live nodes with slots are detached one by one, while nodes without slots cannot be reached and
// are handled through the number alone. The number must therefore be given back last, and only
// when no node still carries it.
TastContextBase::~TastContextBase()
{
    for (std::atomic<TSQLBuilder *> &Made : FPresets)
        delete Made.exchange(nullptr, std::memory_order_relaxed);
    {
        TRegistryGuard Guard(FRegistryLock);
        // DetachContext runs with the registry lock held, and that lock is not recursive: a node
        // that registered or unregistered here would spin forever.
        for (int Slot = 0; Slot < FSlotCount; ++Slot)
            if (const std::uintptr_t Entry = SlotEntry(Slot); !IsFreeEntry(Entry))
                reinterpret_cast<TastNode *>(Entry)->DetachContext();
    }
    astForgetWritesItself(FNumber);
    static_assert(sizeof(GOrphans) / sizeof(GOrphans[0]) == kMaxContexts);
    std::lock_guard<std::mutex> Guard(GNumbersLock);
    // From here on UnregisteredNodeGone finds no context for this number and counts the node down
    // in GOrphans instead.
    GByNumber[FNumber] = nullptr;
    // Nodes without slots still hold the number: it waits for the last of them.
    if (const int Orphans = FUnregisteredLive.load(std::memory_order_relaxed); Orphans != 0) {
        GOrphans[FNumber].store(Orphans, std::memory_order_relaxed);
        return;
    }
    // No node refers to the number any more: the next context may have it, without this one's answers.
    FreeNumbers().push_back(FNumber);
}

// fetch_sub returns the count before the subtraction, so 1 marks the last node. With three orphans
// the calls see 3, 2 and 1, and only the third gives the number back.
void TastContextBase::OrphanGone(uint32_t Number)
{
    // Number 0: a node made without a context.
    if (Number != 0 && GOrphans[Number].fetch_sub(1, std::memory_order_acq_rel) == 1)
        GiveBackNumber(Number);
}

// The node takes its slot before it leaves the count of nodes without one, so LiveNodeCount may
// briefly count it twice but never misses it.
int TastContextBase::AdoptNode(TastNode *Node)
{
    const int Slot = RegisterNode(Node);
    FUnregisteredLive.fetch_sub(1, std::memory_order_relaxed);
    return Slot;
}

// Needs the registry lock. The new entries are uninitialized, so nothing may read a slot at or
// above FSlotCount. Each page is its own allocation, so FFirstPage stays valid when the page table
// grows.
void TastContextBase::AddPage()
{
    FPages.push_back(std::unique_ptr<std::uintptr_t[]>(new std::uintptr_t[kPageSlots]));
    if (FPages.size() == 1) {
        FFirstPage = FPages.front().get();
        FFirstPageRoom = kPageSlots;
    }
}

int TastContextBase::RegisterNodeSlow(TastNode *Node)
{
    TRegistryGuard Guard(FRegistryLock);
    int Slot = FFreeSlot;
    if (Slot >= 0) {
        std::uintptr_t &Entry = SlotEntry(Slot);
        FFreeSlot = NextFreeSlot(Entry);
        Entry = reinterpret_cast<std::uintptr_t>(Node);
    } else {
        Slot = FSlotCount;
        // Slot 4095 shifts to page 0 and slot 4096 to page 1, so a registry with one page grows
        // exactly at slot 4096. The page is added before any counter changes, so a failed
        // allocation leaves the registry as it was.
        if (static_cast<std::size_t>(Slot) >> kPageShift >= FPages.size())
            AddPage();
        ++FSlotCount;
        SlotEntry(Slot) = reinterpret_cast<std::uintptr_t>(Node);
    }
    ++FLiveNodes;
    return Slot;
}

// Moves the root's real slot into the run and gives the root the marker kFreeRunRoot in its place.
// RootSlot is then the one record of that slot, so it has to last until JoinFreeRunSlow closes the
// run.
void TastContextBase::OpenFreeRun(TastNode *Root)
{
    // A detached root has no run to end.
    TastContextBase *Context = Root->Context();
    if (!Context || Root->FContextIndex == -1)
        return;
    TastFreeRun &Run = GastFreeRun;
    Run.FirstPage = Context->FFirstPage;
    Run.Number = Context->FNumber;
    Run.Top = -1;
    Run.Bottom = -1;
    Run.Count = 0;
    Run.Unslotted = 0;
    Run.RootSlot = Root->FContextIndex;
    Root->FContextIndex = kFreeRunRoot;
}

// Serves two cases told apart by Slot: a node beyond the first page is linked into the run's
// chain, while kFreeRunRoot closes the run. A run must be open, since the context is found from
// Run.Number.
void TastContextBase::JoinFreeRunSlow(int Slot)
{
    TastFreeRun &Run = GastFreeRun;
    TastContextBase *Context = FromNumber(Run.Number);
    if (Slot == kFreeRunRoot) {
        // The nodes without a slot leave the count at once; the lock only for a run that holds slots.
        const int Unslotted = Run.Unslotted + (Run.RootSlot == kUnregistered ? 1 : 0);
        if (Unslotted != 0)
            Context->FUnregisteredLive.fetch_sub(Unslotted, std::memory_order_relaxed);
        // With no slots in the run the registry is untouched, so closing it takes no lock.
        if (Run.RootSlot == kUnregistered && Run.Count == 0) {
            Run.Number = TastFreeRun::kNone;
            return;
        }
    }
    TRegistryGuard Guard(Context->FRegistryLock);
    if (Slot != kFreeRunRoot) {
        // The entry points at the slot freed before it. The first one points at -1 and is kept as
        // Bottom, the end where the free list is attached later.
        Context->SlotEntry(Slot) = FreeEntry(Run.Top);
        if (Run.Top < 0)
            Run.Bottom = Slot;
        Run.Top = Slot;
        ++Run.Count;
        return;
    }
    // Splices the chain in constant time. If slots 5 and 7 were freed, the root had slot 2 and the
    // free list began at 9, then 5 is linked to 9, 7 already leads to 5, and 2 is linked to 7: the
    // list reads 2, 7, 5, 9.
    if (Run.Count != 0) {
        Context->SlotEntry(Run.Bottom) = FreeEntry(Context->FFreeSlot);
        Context->FFreeSlot = Run.Top;
    }
    int Slotted = Run.Count;
    if (Run.RootSlot != kUnregistered) {
        Context->SlotEntry(Run.RootSlot) = FreeEntry(Context->FFreeSlot);
        Context->FFreeSlot = Run.RootSlot;
        ++Slotted;
    }
    // The run's slots are counted out only now. Until then FLiveNodes cannot reach zero, so no
    // other thread's unregistration drops pages that the chain still runs through.
    Context->FLiveNodes -= Slotted;
    Run.Number = TastFreeRun::kNone;
    if (Context->FLiveNodes == 0)
        Context->LastNodeGone();
}

// Also the way out for the last live node and for slots beyond the first page, which the inline
// step declines even when the lock is free.
void TastContextBase::UnregisterNodeSlow(int Slot)
{
    TRegistryGuard Guard(FRegistryLock);
    SlotEntry(Slot) = FreeEntry(FFreeSlot);
    FFreeSlot = Slot;
    if (--FLiveNodes == 0)
        LastNodeGone();
}

// Needs the registry lock and a registry without live nodes. The first page stays allocated, so
// FFirstPage and FFirstPageRoom remain correct.
void TastContextBase::LastNodeGone()
{
    // With a single page the free list stays usable as it is. With more, it may lead into pages
    // about to be freed, so the slot count and the list are both reset below.
    if (FPages.size() <= 1)
        return;
    FPages.resize(1);
    FPages.shrink_to_fit();
    FSlotCount = 0;
    FFreeSlot = -1;
}

void TastContextBase::TRegistryLock::LockContended()
{
    // Another thread holds the lock for a few instructions: wait on a plain read (no cache-line ping-pong),
    // and give the processor away when the holder was descheduled.
    for (int Spins = 0;; ++Spins) {
        // The exchange is tried only after a plain read saw the lock free; its acquire order makes
        // the previous holder's registry writes visible.
        if (!FBusy.load(std::memory_order_relaxed) && !FBusy.exchange(true, std::memory_order_acquire))
            return;
        if (Spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}

// Nodes already freed in a run that is still open are included, because both counts drop only when
// the run's root goes.
int TastContextBase::LiveNodeCount() const
{
    TRegistryGuard Guard(FRegistryLock);
    return FLiveNodes + FUnregisteredLive.load(std::memory_order_relaxed);
}

void TastContextBase::StoreExtenderAnswer(TExtenderAnswer &Answer, const TastClass *NodeClass,
                                          const TastClass *ExtenderClass) const
{
    // An even version means the place is at rest. A writer moves it from 4 to 5, stores both
    // classes and ends at 6, so a reader that saw 4 at first finds another version on its second
    // look and discards what it read.
    uint32_t Version = Answer.Version.load(std::memory_order_relaxed);
    // Another thread is writing this place: its answer will do as well as ours.
    if ((Version & 1u) != 0 ||
        !Answer.Version.compare_exchange_strong(Version, Version + 1, std::memory_order_relaxed))
        return;
    // Keeps the odd version ahead of the two stores below: a reader that picks up a new class
    // pointer then also sees that the version has moved.
    std::atomic_thread_fence(std::memory_order_release);
    Answer.NodeClass.store(NodeClass, std::memory_order_relaxed);
    Answer.ExtenderClass.store(ExtenderClass, std::memory_order_relaxed);
    Answer.Version.store(Version + 2, std::memory_order_release);
}

const TastClass *TastContextBase::RememberExtenderClass(const TastClass &NodeClass) const
{
    const TastClass *Class = FindExtenderClass(NodeClass);
    StoreExtenderAnswer(FExtenderAnswers[ExtenderAnswerPlace(NodeClass)], &NodeClass, Class);
    // Reading first avoids writing a shared cache line again at each new answer once the flag is
    // set.
    if (!FExtenderAnswersKept.load(std::memory_order_relaxed))
        FExtenderAnswersKept.store(true, std::memory_order_relaxed);
    // A null answer is also stamped on the class, so ExtenderClassFor returns before it even looks
    // at the table. The table keeps the null as well, which still serves when the class bears
    // another epoch.
    if (!Class)
        NodeClass.SetNoExtenderEpoch(FExtenderEpoch);
    return Class;
}

// The old answers must go before any node is called, since a node that asks for its extender while
// notified would otherwise get the previous dialect's class.
void TastContextBase::NotifyNodesSyntaxProviderChanged()
{
    // The dialect's answers may differ now.
    FExtenderEpoch = NewExtenderEpoch();
    astForgetWritesItself(FNumber);
    if (FExtenderAnswersKept.load(std::memory_order_relaxed)) {
        // A null node class matches no lookup, because ExtenderClassFor compares it with the
        // address of a real class.
        for (TExtenderAnswer &Answer : FExtenderAnswers)
            StoreExtenderAnswer(Answer, nullptr, nullptr);
        FExtenderAnswersKept.store(false, std::memory_order_relaxed);
    }
    // Indexes, not iterators, and the lock only around each read: a node may create nodes (new
    // extenders) while it is notified.
    for (std::size_t I = 0;; ++I) {
        TastNode *Node = nullptr;
        {
            // FSlotCount is read again in each round, so slots appended by a notified node are
            // reached too.
            TRegistryGuard Guard(FRegistryLock);
            if (I >= static_cast<std::size_t>(FSlotCount))
                break;
            const std::uintptr_t Entry = SlotEntry(static_cast<int>(I));
            Node = IsFreeEntry(Entry) ? nullptr : reinterpret_cast<TastNode *>(Entry);
        }
        if (Node)
            Node->SyntaxProviderChanged();
    }
}

const TastClass *TastContextBase::FindExtenderClass(const TastClass &NodeClass) const
{
    Q_UNUSED(NodeClass);
    return nullptr;
}

bool TastContextBase::IsValidIdentifier(const QString &Text)
{
    Q_UNUSED(Text);
    return false;
}

bool TastContextBase::IsIdentCaseSensitive() const
{
    const TvqIdentCaseSensitivity Sens = GetIdentCaseSens();
    return Sens == icsSensitiveUpperCase || Sens == icsSensitiveLowerCase;
}

std::unique_ptr<TastTokenIdentifier> TastContextBase::MakeIdentifier(const QString &Text)
{
    return TastTokenIdentifier::CreateWithName(this, Text, false);
}

TvqIdentCaseSensitivity TastContextBase::KeyRule() const
{
    // Without a provider a name is kept as written when quoted, else upper-cased.
    return HasSyntaxProvider() ? GetIdentCaseSens() : icsSensitiveUpperCase;
}

// Under icsSensitiveLowerCase a quoted Ab keeps its spelling and an unquoted Ab becomes ab. Under
// icsNonSensitive both become AB, as quoting has no say there.
TastContextBase::TKeyCase TastContextBase::KeyCase(TvqIdentCaseSensitivity Rule, bool CaseSensitive)
{
    switch (Rule) {
    case icsSensitiveUpperCase:
        return CaseSensitive ? kcAsWritten : kcUpper;
    case icsSensitiveLowerCase:
        return CaseSensitive ? kcAsWritten : kcLower;
    case icsNonSensitive:
        break;
    }
    return kcUpper;
}

QString TastContextBase::IdentifierKey(const TastTokenIdentifier &Identifier) const
{
    switch (KeyCase(KeyRule(), Identifier.CaseSensitive())) {
    case kcAsWritten:
        return Identifier.Text();
    case kcLower:
        return Identifier.Text().toLower();
    case kcUpper:
        break;
    }
    return Identifier.Text().toUpper();
}

// Folds unit by unit without allocating. Ab folded to upper case against AB as written gives 0,
// while Ab as written against AB as written gives 1, since b sorts after B.
int TastContextBase::CompareAsciiKeys(const QString &A, TKeyCase CaseA, const QString &B, TKeyCase CaseB)
{
    const auto Fold = [](char16_t C, TKeyCase Case) -> char16_t {
        if (Case == kcUpper && C >= u'a' && C <= u'z')
            return C - (u'a' - u'A');
        if (Case == kcLower && C >= u'A' && C <= u'Z')
            return C + (u'a' - u'A');
        return C;
    };
    const char16_t *PA = QStringView(A).utf16();
    const char16_t *PB = QStringView(B).utf16();
    const qsizetype Common = std::min(A.size(), B.size());
    qsizetype I = 0;
    // Stops at the first unit beyond ASCII in either text, but a difference found before it
    // already decides: ab against b followed by é gives -1. If the units agree up to that point,
    // the result is kUnknownOrder.
    for (; I < Common && PA[I] < 0x80 && PB[I] < 0x80; ++I) {
        const char16_t FA = Fold(PA[I], CaseA);
        const char16_t FB = Fold(PB[I], CaseB);
        if (FA != FB)
            return FA < FB ? -1 : 1;
    }
    // A name that goes on where the other ends sorts after it: casing makes no character nothing.
    if (I == Common)
        return A.size() == B.size() ? 0 : A.size() < B.size() ? -1 : 1;
    return kUnknownOrder;
}

int TastContextBase::CompareIdentifiers(const TastTokenIdentifier &A, const TastTokenIdentifier &B) const
{
    // Names in ASCII, nearly all of them, compare as their keys would without the keys being made.
    const TvqIdentCaseSensitivity Rule = KeyRule();
    const int Order = CompareAsciiKeys(A.Text(), KeyCase(Rule, A.CaseSensitive()), B.Text(),
                                       KeyCase(Rule, B.CaseSensitive()));
    // kUnknownOrder is 2, apart from the -1, 0 and 1 of a decided comparison, so it must be tested
    // before the value is used as a sign. Only then are both full keys built.
    return Order != kUnknownOrder ? Order : IdentifierKey(A).compare(IdentifierKey(B), Qt::CaseSensitive);
}

// Keeps references to the context and the name, so both must outlive the matcher. The rule is
// fixed here, so a matcher should not be kept across a change of dialect.
TastContextBase::TIdentifierMatch::TIdentifierMatch(const TastContextBase &Context,
                                                    const TastTokenIdentifier &Name)
    : FContext(Context), FName(Name), FRule(Context.KeyRule()), FCase(KeyCase(FRule, Name.CaseSensitive()))
{
}

bool TastContextBase::TIdentifierMatch::operator()(const TastTokenIdentifier &Other) const
{
    const int Order = CompareAsciiKeys(FName.Text(), static_cast<TKeyCase>(FCase), Other.Text(),
                                       KeyCase(FRule, Other.CaseSensitive()));
    return Order != kUnknownOrder ? Order == 0 : FContext.CompareIdentifiers(FName, Other) == 0;
}

bool TastContextBase::SameIdentifiers(const TastTokenIdentifier *A, const TastTokenIdentifier *B) const
{
    if (A == B)
        return true;
    if (!A || !B)
        return false;
    return CompareIdentifiers(*A, *B) == 0;
}

// Dialect case rules apply only when both parts are identifiers. If one is another kind of token,
// quoting is ignored and ab equals AB.
int TastContextBase::CompareNameParts(const TastToken &A, const TastToken &B) const
{
    // The class records answer what a cast would, without walking the node hierarchy at every compare.
    const TastClass &Identifier = TastTokenIdentifier::StaticClass();
    if (A.ClassType().InheritsFrom(Identifier) && B.ClassType().InheritsFrom(Identifier))
        return CompareIdentifiers(static_cast<const TastTokenIdentifier &>(A),
                                  static_cast<const TastTokenIdentifier &>(B));
    return A.Text().compare(B.Text(), Qt::CaseInsensitive);
}

// A name with two parts sorts before any with three, whatever the texts. With equal counts the
// highest index that differs decides, and a null part sorts before a present one.
int TastContextBase::CompareObjectNames(const TSQLQualifiedName &A, const TSQLQualifiedName &B) const
{
    if (A.GetCount() != B.GetCount())
        return A.GetCount() < B.GetCount() ? -1 : 1;
    for (int I = A.GetCount() - 1; I >= 0; --I) {
        TastToken *PA = A.GetItem(I);
        TastToken *PB = B.GetItem(I);
        if (!PA || !PB) {
            if (PA != PB)
                return PA ? 1 : -1;
            continue;
        }
        if (const int Cmp = CompareNameParts(*PA, *PB))
            return Cmp;
    }
    return 0;
}

int TastContextBase::CompareQualifiedNames(const TSQLQualifiedName &A, const TSQLQualifiedName &B) const
{
    TastTokenPtrList PartsA, PartsB;
    A.GetParts(PartsA);
    B.GetParts(PartsB);
    // Equal sizes are settled first, so the loop below can index both lists with one counter.
    if (PartsA.size() != PartsB.size())
        return PartsA.size() < PartsB.size() ? -1 : 1;
    for (qsizetype I = PartsA.size() - 1; I >= 0; --I)
        if (const int Cmp = CompareNameParts(*PartsA[I], *PartsB[I]))
            return Cmp;
    return 0;
}

bool TastContextBase::SameQualifiedNames(const TSQLQualifiedName *A, const TSQLQualifiedName *B) const
{
    if (A == B)
        return true;
    if (!A || !B)
        return false;
    return CompareQualifiedNames(*A, *B) == 0;
}

// A null name equals an empty one here, unlike in SameQualifiedNames, where null equals only null.
bool TastContextBase::SameNames(const TSQLQualifiedName *A, const TSQLQualifiedName *B) const
{
    if (A == B)
        return true;
    if (!A || !B)
        return IsEmptyQualifiedName(A) && IsEmptyQualifiedName(B);
    if (A->GetCount() == 0 && B->GetCount() == 0 && !A->DBLink && !B->DBLink)
        return true;
    if (A->GetCount() != B->GetCount())
        return false;
    if (A->DBLink || B->DBLink)
        return CompareObjectNames(*A, *B) == 0;
    // Comparing the first parts without case rejects most different names before the full
    // comparison. A null first part on either side means different here, although
    // CompareObjectNames treats two null parts as equal.
    TastToken *FirstA = A->GetItem(0);
    TastToken *FirstB = B->GetItem(0);
    if (!FirstA || !FirstB || FirstA->Text().compare(FirstB->Text(), Qt::CaseInsensitive) != 0)
        return false;
    return CompareObjectNames(*A, *B) == 0;
}
