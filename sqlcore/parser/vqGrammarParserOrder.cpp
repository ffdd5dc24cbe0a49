// Paths that enter a reused rule at several tokens (see TvqGrammarParser::Recognize): the kept results of
// each token are grafted in the order one run over all of them would have left them in, which the order
// keys of their paths tell.
//
// A key reads out a path's decisions in the order they rank: a decision, then what it chose; a
// sequence's parts last first; a loop's count, then its iterations last first. What a reused rule did
// (run there or grafted) stands as one entry, the number of its own key: keys are numbered by content as
// they are made, so a path's key costs only the decisions of its own run, and two keys compare entry by
// entry, equal entries passed over whole and the comparison of two rule keys remembered.
// A loop's rest grafted from a kept run (see GraftLoopRest) stands likewise as one entry, the number of
// the entries its iterations make, so that the paths of many results that end in the same rest read it
// once; but that entry is spliced into the loop's own entries wherever keys are compared (the iterations
// of a rest and those run in place read out alike), so it stands for them without changing any order.
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqNestLevel.h"

#include <algorithm>

namespace {

// Key numbers: -1 for a key that reads out nothing, below that a leaf (its value v as -2 - v), 0 and up
// a part.
constexpr int32_t kEmptyKey = -1;
constexpr int32_t kUnknownKey = INT32_MIN;
// Kept results of one path each, alike, that read one token at most this many levels deep, are grafted
// into paths at several tokens in the order of those (see RunReusedMixed): comparing them costs little.
constexpr int32_t kAlikeRunDepth = 16;

int32_t LeafKey(int32_t Value)
{
    return -2 - Value;
}

uint64_t Mix(uint64_t H)
{
    H ^= H >> 33;
    H *= 0xff51afd7ed558ccdull;
    H ^= H >> 33;
    return H;
}

// Int sequences by content: each one stored once in a pool and numbered in the order first added; an
// open-addressing table over them, at most half full.
class TSequences
{
public:
    // The number of Data[0..Length), added when new (Added then true).
    int32_t Add(const int32_t *Data, std::size_t Length, bool &Added)
    {
        uint64_t h = 1469598103934665603ull ^ Length;
        for (std::size_t i = 0; i < Length; ++i)
            h = (h ^ static_cast<uint32_t>(Data[i])) * 1099511628211ull;
        h = Mix(h);
        if ((FEntries.size() + 1) * 2 > FSlots.size()) {
            FSlots.assign(std::max<std::size_t>(1024, FSlots.size() * 2), 0);
            for (std::size_t k = 0; k < FEntries.size(); ++k)
                FSlots[FreeSlot(FEntries[k].Hash)] = static_cast<int32_t>(k + 1);
        }
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
            const int32_t slot = FSlots[i];
            if (!slot) {
                const auto id = static_cast<int32_t>(FEntries.size());
                FEntries.push_back({h, static_cast<int32_t>(FPool.size()), static_cast<int32_t>(Length)});
                FPool.insert(FPool.end(), Data, Data + Length);
                FSlots[i] = id + 1;
                Added = true;
                return id;
            }
            const TEntry &e = FEntries[static_cast<std::size_t>(slot - 1)];
            if (e.Hash == h && static_cast<std::size_t>(e.Length) == Length &&
                std::equal(Data, Data + Length, FPool.begin() + e.Offset)) {
                Added = false;
                return slot - 1;
            }
        }
    }
    const int32_t *Data(int32_t Id) const
    {
        return FPool.data() + FEntries[static_cast<std::size_t>(Id)].Offset;
    }
    int32_t Length(int32_t Id) const { return FEntries[static_cast<std::size_t>(Id)].Length; }
    void Clear()
    {
        if (FEntries.empty())
            return;
        FEntries.clear();
        FPool.clear();
        std::fill(FSlots.begin(), FSlots.end(), 0);
    }

private:
    struct TEntry
    {
        uint64_t Hash;
        int32_t Offset, Length;
    };
    std::size_t FreeSlot(uint64_t Hash) const
    {
        const std::size_t mask = FSlots.size() - 1;
        std::size_t i = static_cast<std::size_t>(Hash) & mask;
        while (FSlots[i])
            i = (i + 1) & mask;
        return i;
    }
    std::vector<TEntry> FEntries;
    std::vector<int32_t> FPool;
    // An entry's number + 1 per slot, 0 when free.
    std::vector<int32_t> FSlots;
};

// Values by a word key, a pointer or a number, none of which is zero (open addressing, at most half full).
template <typename TKey, typename TValue> class TWordMap
{
public:
    const TValue *Find(TKey Key) const
    {
        if (FSlots.empty())
            return nullptr;
        const TSlot &slot = FSlots[SlotOf(Key)];
        return slot.Key ? &slot.Value : nullptr;
    }
    // Value for Key, unless Key has one already.
    void Add(TKey Key, const TValue &Value)
    {
        if ((FUsed + 1) * 2 > FSlots.size()) {
            std::vector<TSlot> old(std::max<std::size_t>(1024, FSlots.size() * 2), TSlot{});
            old.swap(FSlots);
            for (const TSlot &s : old)
                if (s.Key)
                    FSlots[SlotOf(s.Key)] = s;
        }
        TSlot &slot = FSlots[SlotOf(Key)];
        if (!slot.Key) {
            slot = TSlot{Key, Value};
            ++FUsed;
        }
    }
    void Clear()
    {
        if (FUsed)
            std::fill(FSlots.begin(), FSlots.end(), TSlot{});
        FUsed = 0;
    }

private:
    struct TSlot
    {
        TKey Key{};
        TValue Value{};
    };
    static uint64_t Word(const void *Key) { return reinterpret_cast<uintptr_t>(Key); }
    static uint64_t Word(uint64_t Key) { return Key; }
    // The slot of Key, or the free one where its probe ends.
    std::size_t SlotOf(TKey Key) const
    {
        const std::size_t mask = FSlots.size() - 1;
        std::size_t i = static_cast<std::size_t>(Mix(Word(Key))) & mask;
        while (FSlots[i].Key && FSlots[i].Key != Key)
            i = (i + 1) & mask;
        return i;
    }
    std::vector<TSlot> FSlots;
    std::size_t FUsed = 0;
};

// Marks a grafted kept result among a path's decisions (TMixedReuse::KeyAt), and a grafted loop rest.
constexpr int32_t kGraftMark = INT32_MIN;
constexpr int32_t kRestMark = INT32_MIN + 1;
// Entries from here up are loop rests' keys (their number above this), which comparisons splice in.
constexpr int32_t kRestBase = 1 << 29;

// Refuses a key or rest key numbered past what an entry can tell apart, rather than read it as something
// else (2^29 keys of one recognition would take over 10 GB, so no text is known to get there).
void CheckKeyNumber(int32_t Number, int32_t Limit)
{
    if (Number >= Limit) [[unlikely]]
        throw EvqGrammarError("too many order keys in one recognition");
}

} // namespace

struct TvqGrammarParser::TMixedReuse
{
    explicit TMixedReuse(TvqGrammarParser &Parser) : P(Parser) {}

    TvqGrammarParser &P;

    // Keys by content: a key's number is that of its entries.
    TSequences Keys;
    // Loop rests' keys by content, and per exit of a kept rest the key of its iterations (made when first
    // met in a walk, for the loop met there), how many there are and where they end.
    TSequences RestKeys;
    struct TRestExit
    {
        const TvqWayPoint *Exit;
        int32_t Rest;
        int32_t Key, Count, Loop;
    };
    std::vector<TRestExit> RestExits;
    // The way points grafted paths end at that were asked about: a rest exit's index in RestExits, -1
    // for another path. Kept rests by their roots; rests below RestsIndexed are listed.
    // Both hold way points by address, which is sound as only kept results' paths and kept rests' exits
    // and roots are grafted or asked about: those stay held until ClearReused, which clears both, so no
    // address here can be taken by another way point meanwhile.
    TWordMap<const TvqWayPoint *, int32_t> GraftedPaths;
    TWordMap<const TvqWayPoint *, int32_t> RestRoots;
    std::size_t RestsIndexed = 0;
    // Keys by the decisions that made them: the rule body and the path's decisions root first, a graft
    // as kGraftMark, its rule body, where it stands from the start and its key; and the key each made.
    TSequences Readings;
    std::vector<int32_t> ReadingKeys;
    std::vector<int32_t> Reading;
    // The entries of the keys being made, one frame per rule, and where the parts of the open sequences
    // and loops end.
    std::vector<int32_t> Frames;
    std::vector<std::size_t> Bounds;

    // Comparisons made, by the numbers of the two keys (each + 1, the first in the high half).
    TWordMap<uint64_t, int32_t> Orders;

    // Which kept result and path each kept path is; results below Indexed are listed.
    struct TKept
    {
        int32_t Result, Index;
    };
    TWordMap<const TvqWayPoint *, TKept> Kept;
    std::size_t Indexed = 0;

    // A path's decisions root first, a graft of a kept path standing as that path; one list per level of
    // KeyAt (a key that grafts a result whose key is not made yet makes that one first).
    struct TItem
    {
        const TvqWayPoint *Graft;
        int32_t Decision;
        // A grafted loop rest's exit (its index in RestExits), -1 for none.
        int32_t Rest = -1;
    };
    std::vector<std::unique_ptr<std::vector<TItem>>> Items;
    std::size_t Depth = 0;
    struct TWalk
    {
        const std::vector<TItem> *Items;
        std::size_t At;
        // TokenIndex where the walk stands.
        int32_t Position;
        // The parser's count of decisions read (OrderKeyDecisionsRead).
        int64_t &Read;
        int32_t Next()
        {
            if (At == Items->size() || (*Items)[At].Graft || (*Items)[At].Rest >= 0)
                throw EvqGrammarError("a kept rule result has no decision where its rule makes one");
            ++Read;
            return (*Items)[At++].Decision;
        }
    };

    // Per kept result (its index in the parser's results), the number in Alike of its one path's
    // decisions where it may be grafted in the order of the entering paths among results alike to it
    // (see RunReusedMixed), kNotAlike where it may not, kAlikeUnknown until asked.
    static constexpr int32_t kAlikeUnknown = -2;
    static constexpr int32_t kNotAlike = -1;
    TSequences Alike;
    std::vector<int32_t> AlikeOf;
    std::vector<int32_t> AlikeDecisions;
    int32_t AlikeClass(const TReusedResult &R, std::size_t Entry)
    {
        // Asked once per entering token: the answer known is read here, the rest worked out once.
        if (Entry < AlikeOf.size() && AlikeOf[Entry] != kAlikeUnknown) [[likely]]
            return AlikeOf[Entry];
        return FindAlikeClass(R, Entry);
    }
    [[gnu::noinline]] int32_t FindAlikeClass(const TReusedResult &R, std::size_t Entry)
    {
        if (Entry >= AlikeOf.size())
            AlikeOf.resize(std::max(Entry + 1, AlikeOf.size() * 2), kAlikeUnknown);
        int32_t &known = AlikeOf[Entry];
        if (known != kAlikeUnknown)
            return known;
        known = kNotAlike;
        if (R.Paths.size() != 1 || R.Paths[0]->TokenIndex != R.Position + 1 || R.Depth > kAlikeRunDepth)
            return known;
        AlikeDecisions.clear();
        for (const TvqWayPoint *p = R.Paths[0]; p != R.Root; p = p->Parent) {
            if (IsWayPointLink(p))
                return known;
            if (IsWayPointBlock(p))
                ForEachWayPointDecision(p, [this](int32_t Decision) { AlikeDecisions.push_back(Decision); });
            else
                AlikeDecisions.push_back(p->Decision);
        }
        bool added = false;
        known = Alike.Add(AlikeDecisions.data(), AlikeDecisions.size(), added);
        return known;
    }

    // RunReusedMixed's answers: for a rule and the results of the tokens its entering paths stood at (in
    // the order they came), the grafts it made, as (token's place, path of that token's result).
    TSequences Entries;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> Answers;
    // What one RunReusedMixed call works with, one frame per call open (a call may run the rule, and so
    // another call, inside): a join chain's nested loops call it at every iteration, and the lists made
    // anew each time cost more than the rest of the call.
    struct TCandidate
    {
        std::size_t Group, Index;
    };
    struct TCallFrame
    {
        std::vector<int32_t> Positions;
        std::vector<int> FirstOf, Entries;
        std::vector<TCandidate> Best;
    };
    std::vector<std::unique_ptr<TCallFrame>> CallFrames;
    std::size_t CallDepth = 0;

    // Per token (one place per token and one before the first), told apart by stamp: where RunReusedMixed
    // saw an entering path, and which candidate ends there. Also the result kept for the rule body Body at
    // the token, in the recognition numbered Kept (see KeptAt).
    struct TTokenSlot
    {
        uint32_t Entered = 0, Call = 0, Group = 0;
        int32_t Best = 0;
        uint32_t Kept = 0;
        int32_t Body = 0, Entry = 0;
        // Pads a slot to 32 bytes, so that finding one takes a shift.
        int32_t Unused = 0;
    };
    std::vector<TTokenSlot> TokenSlots;
    uint32_t Stamp = 0;
    // This recognition's number for TTokenSlot::Kept, moved on by Clear (0 is never one).
    uint32_t Recognition = 1;

    // ReusedEntry(Body, Position), stable for the recognition once made, remembered at the token: paths at
    // many tokens enter one rule again and again (the operand of each ELSE, entered from every END a
    // nesting's paths may stand at, once per CASE around it), and the lookup of the reuse slot cost more
    // than the rest of what such an entry does.
    int KeptAt(int Body, int32_t Position)
    {
        TTokenSlot *slot = &TokenSlot(Position);
        if (slot->Kept == Recognition && slot->Body == Body)
            return slot->Entry;
        const int entry = P.ReusedEntry(Body, Position);
        if (entry >= 0) {
            // The run that made it may have grown the table.
            slot = &TokenSlot(Position);
            slot->Kept = Recognition;
            slot->Body = Body;
            slot->Entry = entry;
        }
        return entry;
    }

    void Clear()
    {
        Keys.Clear();
        RestKeys.Clear();
        RestExits.clear();
        GraftedPaths.Clear();
        RestRoots.Clear();
        RestsIndexed = 0;
        Readings.Clear();
        ReadingKeys.clear();
        Frames.clear();
        Orders.Clear();
        Kept.Clear();
        Indexed = 0;
        Entries.Clear();
        Answers.clear();
        Alike.Clear();
        AlikeOf.clear();
        if (++Recognition == 0) {
            for (TTokenSlot &slot : TokenSlots)
                slot.Kept = 0;
            Recognition = 1;
        }
    }

    // The token slot of Position, the table grown to hold it.
    TTokenSlot &TokenSlot(int32_t Position)
    {
        const auto at = static_cast<std::size_t>(Position + 1);
        if (at >= TokenSlots.size())
            TokenSlots.resize(std::max<std::size_t>(at + 1, static_cast<std::size_t>(P.KindsCount()) + 1),
                              TTokenSlot{});
        return TokenSlots[at];
    }
    // Count fresh stamps, the table cleared when they would run out.
    uint32_t Stamps(std::size_t Count)
    {
        if (Stamp > UINT32_MAX - 2 - Count) {
            Stamp = 0;
            std::fill(TokenSlots.begin(), TokenSlots.end(), TTokenSlot{});
        }
        const uint32_t first = Stamp + 1;
        Stamp += static_cast<uint32_t>(Count);
        return first;
    }

    // The number of the key whose entries are on Frames from Start to the top, which are popped.
    int32_t Seal(std::size_t Start)
    {
        const std::size_t length = Frames.size() - Start;
        if (length == 0)
            return kEmptyKey;
        bool added = false;
        const int32_t id = Keys.Add(Frames.data() + Start, length, added);
        CheckKeyNumber(id, kRestBase);
        Frames.erase(Frames.begin() + static_cast<std::ptrdiff_t>(Start), Frames.end());
        return id;
    }
    // The parts on Frames from Start, whose ends are on Bounds from First, in reverse order (each part's
    // entries kept in theirs); the bounds are popped.
    void ReverseParts(std::size_t Start, std::size_t First)
    {
        std::size_t filled = 0;
        for (std::size_t b = First, from = Start; b < Bounds.size(); from = Bounds[b++])
            filled += Bounds[b] > from;
        if (filled > 1) {
            const std::size_t end = Frames.size();
            std::reverse(Frames.begin() + static_cast<std::ptrdiff_t>(Start), Frames.end());
            for (std::size_t b = First, from = Start; b < Bounds.size(); from = Bounds[b++]) {
                // Part [from, Bounds[b]) now stands at [Start + end - Bounds[b], Start + end - from).
                const auto to = static_cast<std::ptrdiff_t>(Start + end - from);
                std::reverse(Frames.begin() + to - static_cast<std::ptrdiff_t>(Bounds[b] - from),
                             Frames.begin() + to);
            }
        }
        Bounds.resize(First);
    }

    void IndexRests()
    {
        for (; RestsIndexed < P.FLoopRestCount; ++RestsIndexed)
            RestRoots.Add(P.FLoopRests[RestsIndexed].Root, static_cast<int32_t>(RestsIndexed));
    }
    // The index in RestExits of Path, a grafted path, when it is an exit of a kept loop rest (its run's
    // root, the end of its own way points, is a rest's); -1 when not.
    int32_t FindRest(const TvqWayPoint *Path)
    {
        if (const int32_t *known = GraftedPaths.Find(Path))
            return *known;
        const TvqWayPoint *root = Path;
        while (root->Parent)
            root = root->Parent;
        int32_t index = -1;
        if (const int32_t *rest = RestRoots.Find(root)) {
            index = static_cast<int32_t>(RestExits.size());
            RestExits.push_back({Path, *rest, kUnknownKey, 0, -1});
        }
        GraftedPaths.Add(Path, index);
        return index;
    }
    // Where the iterations of a rest exit begin.
    int32_t RestPosition(const TRestExit &X) const
    {
        return P.FLoopRests[static_cast<std::size_t>(X.Rest)].Root->TokenIndex;
    }

    void IndexKept()
    {
        // The first result that kept a path names it.
        for (; Indexed < P.FReusedCount; ++Indexed) {
            const TReusedResult &r = P.FReused[Indexed];
            for (std::size_t k = 0; k < r.Paths.size(); ++k)
                Kept.Add(r.Paths[k], TKept{static_cast<int32_t>(Indexed), static_cast<int32_t>(k)});
        }
    }
    const TKept *FindKept(const TvqWayPoint *Path) const { return Kept.Find(Path); }

    // The decisions of the path from Head to its root into Out, head first.
    void CollectItems(const TvqWayPoint *Head, std::vector<TItem> &Out)
    {
        for (const TvqWayPoint *q = Head; q; q = q->Parent) {
            if (IsWayPointLink(q)) {
                const TvqWayPoint *target = WayPointLinkTarget(q);
                if (FindKept(target))
                    Out.push_back({target, 0});
                else if (const int32_t rest = FindRest(target); rest >= 0)
                    Out.push_back({nullptr, 0, rest});
                else
                    CollectItems(target, Out);
            } else {
                ForEachWayPointDecision(q, [&Out](int32_t Decision) { Out.push_back({nullptr, Decision}); });
            }
        }
    }

    // The decisions of the path from Head to its root, root first, in the list of this level, which the
    // caller then opens (TvqNestLevel) for as long as it reads them: making a key may make others first.
    std::vector<TItem> &LevelItems(const TvqWayPoint *Head)
    {
        if (Depth == Items.size())
            Items.push_back(std::make_unique<std::vector<TItem>>());
        std::vector<TItem> &items = *Items[Depth];
        items.clear();
        CollectItems(Head, items);
        std::reverse(items.begin(), items.end());
        return items;
    }

    // The key of path Index of R, made when first asked for.
    int32_t KeyAt(TReusedResult &R, std::size_t Index)
    {
        if (R.Keys.size() != R.Paths.size())
            R.Keys.assign(R.Paths.size(), kUnknownKey);
        if (R.Keys[Index] != kUnknownKey)
            return R.Keys[Index];
        IndexKept();
        IndexRests();
        const std::vector<TItem> &items = LevelItems(R.Paths[Index]);
        const TvqNestLevel<std::size_t> level(Depth);
        // A key depends on nothing but the rule, the decisions and the keys grafted where they stand:
        // paths that read alike (the continuations of nested operands mostly do) share the walk.
        for (const TItem &item : items)
            if (item.Graft) {
                const TKept *kept = FindKept(item.Graft);
                KeyAt(P.FReused[static_cast<std::size_t>(kept->Result)],
                      static_cast<std::size_t>(kept->Index));
            }
        Reading.clear();
        Reading.push_back(R.Body);
        for (const TItem &item : items) {
            if (item.Rest >= 0) {
                // The exit tells the rest's iterations; the walk tells the loop.
                Reading.push_back(kRestMark);
                Reading.push_back(RestPosition(RestExits[static_cast<std::size_t>(item.Rest)]) - R.Position);
                Reading.push_back(item.Rest);
                continue;
            }
            if (!item.Graft) {
                Reading.push_back(item.Decision);
                continue;
            }
            const TKept *kept = FindKept(item.Graft);
            const TReusedResult &r = P.FReused[static_cast<std::size_t>(kept->Result)];
            Reading.push_back(kGraftMark);
            Reading.push_back(r.Body);
            Reading.push_back(r.Position - R.Position);
            Reading.push_back(r.Keys[static_cast<std::size_t>(kept->Index)]);
        }
        bool added = false;
        const int32_t reading = Readings.Add(Reading.data(), Reading.size(), added);
        if (!added)
            return R.Keys[Index] = ReadingKeys[static_cast<std::size_t>(reading)];
        TWalk walk{&items, 0, R.Position, P.FOrderKeyDecisionsRead};
        const std::size_t start = Frames.size();
        Walk(R.Body, walk);
        if (walk.At != items.size())
            throw EvqGrammarError("a kept rule result has decisions its rule does not make");
        const int32_t key = Seal(start);
        ReadingKeys.push_back(key);
        R.Keys[Index] = key;
        return key;
    }

    // Adds to the open frame the entries of the walk's decisions through Element.
    void Walk(int Element, TWalk &W)
    {
        for (;;) {
            const TvqPackedElement &e = P.Packed(Element);
            switch (e.Kind) {
            case TvqGrammarExpr::Token:
                ++W.Position;
                return;
            case TvqGrammarExpr::RuleRef: {
                if (!(e.Flags & TvqPackedElement::pfReused)) {
                    Element = e.Link;
                    continue;
                }
                // A kept result of this rule grafted at this token stands as its key; a run of the rule
                // as the key its own decisions make.
                int32_t key = kEmptyKey;
                if (W.At < W.Items->size() && (*W.Items)[W.At].Graft) {
                    const TKept *kept = FindKept((*W.Items)[W.At].Graft);
                    TReusedResult &r = P.FReused[static_cast<std::size_t>(kept->Result)];
                    if (r.Body == e.Link && r.Position == W.Position) {
                        ++W.At;
                        const auto index = static_cast<std::size_t>(kept->Index);
                        key = KeyAt(r, index);
                        W.Position = r.Paths[index]->TokenIndex;
                        if (key != kEmptyKey)
                            Frames.push_back(key);
                        return;
                    }
                }
                const std::size_t start = Frames.size();
                Walk(e.Link, W);
                key = Seal(start);
                if (key != kEmptyKey)
                    Frames.push_back(key);
                return;
            }
            case TvqGrammarExpr::Sequence: {
                // A later part decides first.
                const std::size_t start = Frames.size();
                const std::size_t first = Bounds.size();
                for (int32_t i = 0; i < e.Count; ++i) {
                    Walk(P.FChildren[e.Link + i], W);
                    Bounds.push_back(Frames.size());
                }
                ReverseParts(start, first);
                return;
            }
            case TvqGrammarExpr::Option: {
                const int32_t d = W.Next();
                // Taken first.
                Frames.push_back(LeafKey(d == 1 ? 0 : 1));
                if (d != 1)
                    return;
                Element = e.Link;
                continue;
            }
            case TvqGrammarExpr::Choice: {
                const int32_t d = W.Next();
                if (d < 0 || d >= e.Count)
                    throw EvqGrammarError("a kept rule result has no such alternative");
                Frames.push_back(LeafKey(d));
                Element = P.FChildren[e.Link + d];
                continue;
            }
            case TvqGrammarExpr::Loop: {
                // Fewer iterations first, then the iterations, the last deciding first.
                const std::size_t count = Frames.size();
                Frames.push_back(0);
                const std::size_t start = Frames.size();
                const std::size_t first = Bounds.size();
                const int32_t n = WalkIterations(Element, W);
                ReverseParts(start, first);
                Frames[count] = LeafKey(n);
                return;
            }
            default:
                return;
            }
        }
    }

    // The iterations of loop Loop from where the walk stands, each a part on Frames (their ends on Bounds),
    // up to and with the loop's exit; a grafted rest of the loop stands as one part, the entry of its key.
    // Returns how many iterations there were.
    int32_t WalkIterations(int Loop, TWalk &W)
    {
        const int body = P.Packed(Loop).Link;
        int32_t n = 0;
        for (;;) {
            if (W.At < W.Items->size() && (*W.Items)[W.At].Rest >= 0) {
                const auto index = static_cast<std::size_t>((*W.Items)[W.At++].Rest);
                if (RestPosition(RestExits[index]) != W.Position)
                    throw EvqGrammarError(
                        "a grafted loop rest stands where its loop does not begin an iteration");
                // (Making the key may list more rests, and move them.)
                if (RestExits[index].Key == kUnknownKey)
                    RestKeyAt(static_cast<int32_t>(index), Loop);
                const TRestExit &x = RestExits[index];
                if (x.Loop != Loop)
                    throw EvqGrammarError("a grafted loop rest stands in another loop");
                if (x.Key != kEmptyKey)
                    Frames.push_back(kRestBase + x.Key);
                Bounds.push_back(Frames.size());
                W.Position = x.Exit->TokenIndex;
                return n + x.Count;
            }
            if (W.Next() != 1)
                return n;
            Walk(body, W);
            Bounds.push_back(Frames.size());
            ++n;
        }
    }

    // Makes the key of rest exit Index's iterations, its rest being of loop Loop. A rest's run grafts the
    // loop's rest from the next iteration where it was kept already, and so on to the end of a long
    // chain: those are made first, innermost first, so that no walk nests in another per iteration.
    void RestKeyAt(int32_t Index, int Loop)
    {
        std::vector<int32_t> chain{Index};
        for (;;) {
            // A rest the exit's path ends in, grafted after the exit's own iterations.
            const TvqWayPoint *q = RestExits[static_cast<std::size_t>(chain.back())].Exit;
            int32_t inner = -1;
            for (; q; q = q->Parent) {
                if (IsWayPointLink(q)) {
                    const TvqWayPoint *target = WayPointLinkTarget(q);
                    if (!FindKept(target))
                        inner = FindRest(target);
                    break;
                }
                if (WayPointDecides(q))
                    break;
            }
            if (inner < 0 || RestExits[static_cast<std::size_t>(inner)].Key != kUnknownKey)
                break;
            chain.push_back(inner);
        }
        for (std::size_t c = chain.size(); c-- > 0;) {
            const auto index = static_cast<std::size_t>(chain[c]);
            if (RestExits[index].Key != kUnknownKey)
                continue;
            const std::vector<TItem> &items = LevelItems(RestExits[index].Exit);
            const TvqNestLevel<std::size_t> level(Depth);
            TWalk walk{&items, 0, RestPosition(RestExits[index]), P.FOrderKeyDecisionsRead};
            const std::size_t start = Frames.size();
            const std::size_t first = Bounds.size();
            const int32_t n = WalkIterations(Loop, walk);
            if (walk.At != items.size())
                throw EvqGrammarError("a kept loop rest has decisions its loop does not make");
            ReverseParts(start, first);
            TRestExit &x = RestExits[index];
            x.Count = n;
            x.Loop = Loop;
            const std::size_t length = Frames.size() - start;
            if (length == 0) {
                x.Key = kEmptyKey;
            } else {
                bool added = false;
                x.Key = RestKeys.Add(Frames.data() + start, length, added);
                CheckKeyNumber(x.Key, INT32_MAX - kRestBase);
                Frames.resize(start);
            }
        }
    }

    // The entries of a key one by one, rests' keys spliced in.
    struct TSpliced
    {
        TMixedReuse &M;
        struct TAt
        {
            const int32_t *Data;
            int32_t Length, At;
        };
        std::vector<TAt> Stack;
        // The next entry as it stands (a rest's key too), false at the end.
        bool Raw(int32_t &Entry)
        {
            while (!Stack.empty() && Stack.back().At == Stack.back().Length)
                Stack.pop_back();
            if (Stack.empty())
                return false;
            TAt &top = Stack.back();
            Entry = top.Data[top.At++];
            return true;
        }
        void Splice(int32_t Rest)
        {
            Stack.push_back({M.RestKeys.Data(Rest - kRestBase), M.RestKeys.Length(Rest - kRestBase), 0});
        }
    };
    // Compare's reading of keys A and B from their entries at I on, where one is a rest's key: entry by
    // entry with rests spliced in, a rest met on both sides at once passed over whole.
    int CompareSpliced(int32_t A, int32_t B, int32_t I)
    {
        TSpliced a{*this, {{Keys.Data(A), Keys.Length(A), I}}};
        TSpliced b{*this, {{Keys.Data(B), Keys.Length(B), I}}};
        for (;;) {
            int32_t x = 0, y = 0;
            const bool hasX = a.Raw(x), hasY = b.Raw(y);
            if (!hasX || !hasY)
                return hasX == hasY ? 0 : hasX ? 1 : -1;
            if (x == y)
                continue;
            if (x >= kRestBase || y >= kRestBase) {
                // Spliced in, and the other side's entry read again.
                if (x >= kRestBase) {
                    a.Splice(x);
                    b.Stack.back().At -= 1;
                } else {
                    b.Splice(y);
                    a.Stack.back().At -= 1;
                }
                continue;
            }
            if (const int order = Compare(x, y))
                return order;
        }
    }

    // Below zero when key A reads out before key B, zero when they read out the same. Keys of one rule
    // body make the same entries up to the first decision where they differ, so they are compared entry
    // by entry, two rules' keys by theirs.
    int Compare(int32_t A, int32_t B)
    {
        if (A == B)
            return 0;
        if (A < 0 || B < 0) {
            if (A < kEmptyKey && B < kEmptyKey)
                return A > B ? -1 : 1;
            throw EvqGrammarError("two order keys of one rule differ in shape before they differ in value");
        }
        const uint64_t pair =
            (static_cast<uint64_t>(static_cast<uint32_t>(A) + 1) << 32) | (static_cast<uint32_t>(B) + 1);
        if (const int32_t *known = Orders.Find(pair))
            return *known;
        int order = 0;
        const int32_t *a = Keys.Data(A), *b = Keys.Data(B);
        const int32_t lengthA = Keys.Length(A), lengthB = Keys.Length(B);
        bool spliced = false;
        for (int32_t i = 0; i < std::min(lengthA, lengthB) && order == 0; ++i)
            if (a[i] != b[i]) {
                if (a[i] >= kRestBase || b[i] >= kRestBase) {
                    order = CompareSpliced(A, B, i);
                    spliced = true;
                    break;
                }
                order = Compare(a[i], b[i]);
            }
        // Every entry reads out something (a rest that makes no entry has none), so more entries read more.
        if (order == 0 && !spliced && lengthA != lengthB)
            order = lengthA < lengthB ? -1 : 1;
        Orders.Add(pair, order);
        return order;
    }
};

void TvqGrammarParser::TMixedDelete::operator()(TMixedReuse *Mixed) const
{
    delete Mixed;
}

TvqGrammarParser::TMixedReuse &TvqGrammarParser::Mixed()
{
    if (!FMixed)
        FMixed.reset(new TMixedReuse(*this));
    return *FMixed;
}

void TvqGrammarParser::ClearMixed()
{
    FMixed->Clear();
}

void TvqGrammarParser::CheckKeptOrder(TReusedResult &R)
{
    TMixedReuse &m = Mixed();
    for (std::size_t i = 1; i < R.Paths.size(); ++i)
        if (m.Compare(m.KeyAt(R, i - 1), m.KeyAt(R, i)) >= 0)
            throw EvqGrammarError("a kept rule result is out of order at path " + std::to_string(i));
}

bool TvqGrammarParser::RunReusedMixed(const TvqPackedElement &E, TvqWayPointsList &P)
{
    TMixedReuse &m = Mixed();
    if (m.CallDepth == m.CallFrames.size())
        m.CallFrames.push_back(std::make_unique<TMixedReuse::TCallFrame>());
    TMixedReuse::TCallFrame &frame = *m.CallFrames[m.CallDepth];
    const TvqNestLevel<std::size_t> level(m.CallDepth);
    // The tokens the paths stand at, each once, with the first entering path of each; reuse pays only
    // where the rule ran before at one of them, or where several paths stand at one token.
    // With each token, the result kept for the rule there where it is known already (KeptAt).
    std::vector<int32_t> &positions = frame.Positions;
    std::vector<int> &firstOf = frame.FirstOf;
    std::vector<int> &entries = frame.Entries;
    // Sized for a token per path and cut to the tokens found, so that the loop writes in place.
    const auto count = static_cast<std::size_t>(P.Count());
    positions.resize(count);
    firstOf.resize(count);
    entries.resize(count);
    int32_t *const position0 = positions.data();
    int *const first0 = firstOf.data();
    int *const entry0 = entries.data();
    constexpr int kNotKnown = INT32_MIN;
    bool seen = false;
    const uint32_t bit = uint32_t(1) << (E.Count & 31);
    const uint32_t entered = m.Stamps(1);
    const uint32_t recognition = m.Recognition;
    std::size_t found = 0;
    int k = 0;
    for (const TvqWayPoint *p : P) {
        const int32_t position = p->TokenIndex;
        TMixedReuse::TTokenSlot &slot = m.TokenSlot(position);
        if (slot.Entered != entered) {
            slot.Entered = entered;
            position0[found] = position;
            first0[found] = k;
            entry0[found] = slot.Kept == recognition && slot.Body == E.Link ? slot.Entry : kNotKnown;
            ++found;
            seen |= SeenBefore(position, bit);
        }
        ++k;
    }
    positions.resize(found);
    firstOf.resize(found);
    entries.resize(found);
    // Several paths at one token are readings that went apart before and go on alike from here (an
    // alias or a join word, "t RIGHT JOIN u"): run once for all, or such readings double at each one.
    if (!seen && positions.size() == static_cast<std::size_t>(P.Count()))
        return false;
    // FittingEntry, with the answer of Fits (which reads only the result's follow set and this level,
    // the same for the whole call) taken again for results of the same follow set.
    int32_t fitsFollow = INT32_MIN;
    bool fits = false;
    // Where each token's result is one path that read that token alone, a few levels deep, with the same
    // decisions at every token and no graft among them (the operand of an ELSE, entered from each END a
    // nesting's paths may stand at), their keys are alike: one run over all leaves them in the order of
    // the entering paths, each at a token of its own, without the layout by order key below. Told as the
    // results come, with what NoteReused would raise for them: the furthest token and depth reached.
    int32_t alike = TMixedReuse::kAlikeUnknown;
    int32_t furthest = -1;
    int32_t reach = INT32_MIN;
    // (FReuseSeen keeps its size through the recognition.)
    const std::size_t groups = positions.size();
    const std::size_t places = FReuseSeen.size();
    for (std::size_t g = 0; g < groups; ++g) {
        const int32_t position = positions[g];
        if (static_cast<std::size_t>(position + 1) >= places)
            return false;
        int entry = entries[g];
        if (entry == kNotKnown)
            entry = m.KeptAt(E.Link, position);
        if (entry >= 0 && !FTooDeep) {
            const TReusedResult &r = FReused[static_cast<std::size_t>(entry)];
            if (r.Follow != fitsFollow) {
                fitsFollow = r.Follow;
                fits = Fits(r);
            }
            if (!fits)
                entry = FittingEntry(E.Link, position);
        }
        if (FTooDeep) [[unlikely]] {
            P.Clear();
            return true;
        }
        if (entry == kRunning)
            return false;
        entries[g] = entry;
        const TReusedResult &r = FReused[static_cast<std::size_t>(entry)];
        if (!ReusableHere(r))
            return false;
        furthest = std::max(furthest, r.Furthest);
        reach = std::max(reach, FDepth + r.Depth);
        if (alike != TMixedReuse::kNotAlike) {
            const int32_t c = m.AlikeClass(r, static_cast<std::size_t>(entry));
            alike = alike == TMixedReuse::kAlikeUnknown || alike == c ? c : TMixedReuse::kNotAlike;
        }
    }
    // NoteReused for every result grafted.
    FReusedResults += static_cast<int64_t>(entries.size());
    RaiseFurthest(furthest);
    if (reach > FPeakDepth)
        SetPeakDepth(reach);
    if (alike != TMixedReuse::kNotAlike) {
        // Each such result is a path with a decision (every path through a reused rule makes one, the rule
        // being on a cycle of references), so each is grafted.
        TListLease out(*this);
        out->Reserve(static_cast<int>(entries.size()));
        for (std::size_t g = 0; g < entries.size(); ++g)
            out->Add(NewGraft(P.GetItem(firstOf[g]), FReused[static_cast<std::size_t>(entries[g])].Paths[0]));
        FReusedPathsGrafted += static_cast<int64_t>(entries.size());
        P.MoveFrom(*out);
        return true;
    }
    // The grafts depend on nothing but the rule and the results grafted, one per token (a token's result
    // for a level is the same throughout the recognition, and the entering paths of a token come in the
    // order of their first): the same entry again (nested prefix operators lead their operands to the
    // same tokens) makes the same grafts.
    entries.push_back(E.Link);
    bool added = false;
    const auto entry = static_cast<std::size_t>(m.Entries.Add(entries.data(), entries.size(), added));
    entries.pop_back();
    if (added) {
        m.Answers.emplace_back();
        // All paths go on alike from here, so of those that end at one token only the first can lead to
        // the reading built: one run over all of them would have left them by order key, then entering
        // path, and a later one at the same token adds nothing. The first of a token among one token's
        // continuations is the one of least key (they are in that order), taken with the first entering
        // path.
        using TCandidate = TMixedReuse::TCandidate;
        auto before = [&](const TCandidate &A, const TCandidate &B) {
            // One token's continuations are in key order already; keys are made only to compare two
            // tokens'.
            if (A.Group == B.Group)
                return A.Index < B.Index;
            const int order =
                m.Compare(m.KeyAt(FReused[static_cast<std::size_t>(entries[A.Group])], A.Index),
                          m.KeyAt(FReused[static_cast<std::size_t>(entries[B.Group])], B.Index));
            return order < 0 || (order == 0 && firstOf[A.Group] < firstOf[B.Group]);
        };
        std::vector<TCandidate> &best = frame.Best;
        best.clear();
        // Per token: the candidate of best that ends there, and whether this token's run of continuations
        // reached it already (stamps tell this call and group apart).
        const uint32_t call = m.Stamps(1 + positions.size());
        for (std::size_t g = 0; g < positions.size(); ++g) {
            const TReusedResult &r = FReused[static_cast<std::size_t>(entries[g])];
            const uint32_t group = call + 1 + static_cast<uint32_t>(g);
            for (std::size_t k = 0; k < r.Paths.size(); ++k) {
                TMixedReuse::TTokenSlot &slot = m.TokenSlot(r.Paths[k]->TokenIndex);
                if (slot.Group == group)
                    continue;
                slot.Group = group;
                const TCandidate c{g, k};
                if (slot.Call != call) {
                    slot.Call = call;
                    slot.Best = static_cast<int32_t>(best.size());
                    best.push_back(c);
                } else if (before(c, best[static_cast<std::size_t>(slot.Best)])) {
                    best[static_cast<std::size_t>(slot.Best)] = c;
                }
            }
        }
        // Mostly in order already (tokens' continuations alike, in the order of their entering paths):
        // the order is total, so a sorted list stays as it is.
        if (!std::is_sorted(best.begin(), best.end(), before))
            std::sort(best.begin(), best.end(), before);
        std::vector<std::pair<int32_t, int32_t>> &grafts = m.Answers[entry];
        grafts.reserve(best.size());
        for (const TCandidate &c : best)
            grafts.emplace_back(static_cast<int32_t>(c.Group), static_cast<int32_t>(c.Index));
    }
    TListLease out(*this);
    for (const auto &[group, index] : m.Answers[entry]) {
        const TReusedResult &r = FReused[static_cast<std::size_t>(entries[static_cast<std::size_t>(group)])];
        TvqWayPoint *p = P.GetItem(firstOf[static_cast<std::size_t>(group)]);
        TvqWayPoint *reused = r.Paths[static_cast<std::size_t>(index)];
        if (reused == r.Root) {
            // The rule consumed tokens and recorded nothing: the path advances in place.
            p->TokenIndex = r.Root->TokenIndex;
            out->Add(p);
        } else {
            out->Add(NewGraft(p, reused));
            ++FReusedPathsGrafted;
        }
    }
    P.MoveFrom(*out);
    return true;
}
