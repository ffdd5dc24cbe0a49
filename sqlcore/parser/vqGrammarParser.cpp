#include "sqlcore/parser/vqGrammarParser.h"

#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqLoopTokenSets.h"
#include "sqlcore/parser/vqNestLevel.h"
#include "sqlcore/parser/vqReplayProgram.h"
#include "sqlcore/parser/vqSQLError.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <type_traits>
#include <unordered_map>

namespace {

// DropRepeated's set of tokens: open addressing, at most half full, each token stored as TokenIndex + 2
// (0 is a free place); the first place holds how many there are. The place of Token (stored form).
template <typename Set>
[[gnu::always_inline]] inline auto &SeenPlace(Set &Seen, std::size_t Mask, int32_t Token)
{
    std::size_t j = (static_cast<uint32_t>(Token) * 2654435761u) & Mask;
    while (Seen[j + 1] && Seen[j + 1] != Token)
        j = (j + 1) & Mask;
    return Seen[j + 1];
}

// The iteration of a loop running now whose body ends with a reused rule (reached through rules that
// are each one reference), where DropRepeated will drop the iteration's paths that stand at a token of
// Seen: that rule's entry at Depth (the reference Element) grafts no kept path that ends there. A kept
// Expression of a DB2 CASE that may close at any of many later ENDs has a path per END, and a WHEN loop
// reading each later CASE as a name grafted them all again only for DropRepeated to drop them.
struct TTailDrop
{
    const void *Parser = nullptr;
    const std::vector<int32_t> *Seen = nullptr;
    int32_t Element = -1;
    int32_t Depth = -1;
};
thread_local TTailDrop tTailDrop;

// Whether the set holds Token (a TokenIndex).
[[gnu::always_inline]] inline bool SeenHolds(const std::vector<int32_t> &Seen, int32_t Token)
{
    return SeenPlace(Seen, Seen.size() - 2, Token + 2) != 0;
}

// Rests of loops that drop repeated paths (see RunIterations): the loop's set of tokens, handed to
// GraftLoopRest for the call RunIterations makes now.
struct TRestDrop
{
    const void *Parser = nullptr;
    const std::vector<int32_t> *Seen = nullptr;
};
thread_local TRestDrop tRestDrop;
// Per kept rest of such a loop (its index in the parser's rests), the tokens where its paths began an
// iteration after its first, for the recognition of Parser's Generation; and the tokens of the set of
// the loop that captured it, which the rest dropped paths at from the start (see CaptureLoopRest).
struct TRestThrough
{
    const void *Parser = nullptr;
    uint32_t Generation = 0;
    std::vector<int32_t> Tokens;
    std::vector<int32_t> Seed;
};
thread_local std::vector<TRestThrough> tRestThrough;
// The list a capture of such a rest fills (taken by the RunIterations call it makes), and the tokens of
// the rest GraftLoopRest grafted last (for the capture around it, if any).
thread_local std::vector<int32_t> *tThroughPending = nullptr;
// The set that capture's RunIterations call starts from: the capturing loop's.
thread_local const std::vector<int32_t> *tSeedPending = nullptr;
thread_local const std::vector<int32_t> *tThroughGrafted = nullptr;
// While a capture of such a rest runs: it captures no such rest inside it, but the join-part loops in it
// still capture theirs (a rest of a join chain run without them walked every later join part).
thread_local bool tCapturingLive = false;

// Whether every guard of the first pass that drops nested join parts (LaterAtSameDepth) stands on an
// option of a join part's inner parts, or on that option's body, where the body references no rule but
// the join part's own and the part reads a token before the option (its JOIN): then a reading the guards
// dropped nests a level deeper than the readings kept only for each part nested in another, each behind
// a token of Kinds (1 per kind) that the part around it read. False where one stands elsewhere.
bool JoinNestingKinds(const TvqGrammar &Grammar, std::vector<uint8_t> &Kinds)
{
    const auto laterGuard = [&](int Element) {
        const TvqGrammarElement &e = Grammar.Element(Element);
        for (const std::vector<TvqGuard> *list : {&e.Guards, &e.SkipGuards})
            for (const TvqGuard &g : *list)
                if (g.Kind == TvqGuard::gkLaterAtSameDepth)
                    return true;
        return false;
    };
    // Whether the elements under Element reference no rule but Rule.
    const auto onlyRefersTo = [&](int Element, int Rule) {
        std::vector<int> work{Element};
        while (!work.empty()) {
            const TvqGrammarElement &e = Grammar.Element(work.back());
            work.pop_back();
            if (e.Kind == TvqGrammarExpr::RuleRef) {
                if (e.Value != Rule)
                    return false;
            } else {
                work.insert(work.end(), e.Children.begin(), e.Children.end());
            }
        }
        return true;
    };
    int guards = 0;
    int placed = 0;
    for (int i = 0; i < Grammar.ElementCount(); ++i) {
        guards += laterGuard(i) ? 1 : 0;
        const TvqGrammarElement &s = Grammar.Element(i);
        if (s.Kind != TvqGrammarExpr::Sequence)
            continue;
        for (std::size_t j = 0; j < s.Children.size(); ++j) {
            const int option = s.Children[j];
            const TvqGrammarElement &o = Grammar.Element(option);
            if (o.Kind != TvqGrammarExpr::Option || o.Children.size() != 1)
                continue;
            const int onOption = laterGuard(option) ? 1 : 0;
            const int onBody = laterGuard(o.Children[0]) ? 1 : 0;
            if (!onOption && !onBody)
                continue;
            if (!onlyRefersTo(o.Children[0], Grammar.RuleOf(i)))
                return false;
            bool before = false;
            for (std::size_t k = 0; k < j; ++k) {
                const TvqGrammarElement &t = Grammar.Element(s.Children[k]);
                if (t.Kind != TvqGrammarExpr::Token)
                    continue;
                if (static_cast<std::size_t>(t.Value) >= Kinds.size())
                    Kinds.resize(static_cast<std::size_t>(t.Value) + 1, 0);
                Kinds[static_cast<std::size_t>(t.Value)] = 1;
                before = true;
            }
            if (!before)
                return false;
            placed += onOption + onBody;
        }
    }
    return placed == guards;
}

// How much deeper than the readings the first pass kept the readings its guards dropped can nest over the
// tokens First to Last: a level for each join part nested in another (see JoinNestingKinds), or where the
// guards stand elsewhere, a level for each token. Past Enough the count stops.
int DroppedNestingBound(const TvqGrammar &Grammar, const int32_t *Kinds, int First, int Last, int Enough)
{
    const int tokens = std::max(0, Last + 1 - First);
    // The grammar is looked at only for a text this long (a refused one, nesting near the limit).
    if (tokens < Enough)
        return tokens;
    std::vector<uint8_t> opening;
    if (!JoinNestingKinds(Grammar, opening))
        return tokens;
    int deeper = 0;
    for (int i = First; i <= Last && deeper < Enough; ++i)
        deeper += static_cast<std::size_t>(Kinds[i]) < opening.size() &&
                  opening[static_cast<std::size_t>(Kinds[i])];
    return deeper;
}

} // namespace

struct TvqGrammarParser::TDepthGuard : TvqNestLevel<int>
{
    using TvqNestLevel::TvqNestLevel;
};

TvqGrammarParser::~TvqGrammarParser() = default;

TvqGrammarParser::TvqGrammarParser(const TvqGrammar &Grammar, TvqBaseScanner *Scanner,
                                   TvqBaseSQLContext *Context, const TvqStartRules &Rules)
    : TvqBaseParser(Scanner, Context), FGrammar(Grammar), FRules(Rules)
{
    if (!Grammar.IsFinished())
        throw EvqGrammarError("grammar used before Finish");
    const TvqPackedGrammar &packed = Grammar.Packed();
    FPacked = packed.Elements.data();
    FChildren = packed.Children.data();
    FSets = packed.Sets.data();
    FSetBits = static_cast<uint32_t>(packed.SetWords) * 64;
    FAltEntries = packed.AltEntries.data();
    FAltLists = packed.AltLists.data();
    FGuards = packed.Guards.data();
    FRestFirst = packed.RestFirst.data();
    FRuleFollow = packed.RuleFollow.data();
    FSetWords = static_cast<std::size_t>(packed.SetWords);
    FLoneRowOf.assign(packed.Elements.size(), -1);
    FLoopResume.resize(packed.Elements.size());
    for (std::size_t i = 0; i < FLoopResume.size(); ++i)
        FLoopResume[i] = ~static_cast<int32_t>(i);
    FLoopTails.assign(packed.Elements.size(), 0);
}

void TvqGrammarParser::Recognize(TvqRule Start, TvqWayPointsList &List)
{
    if (!FGrammar.GetRule(Start).Start)
        throw EvqGrammarError("not a start rule: " + FGrammar.GetRule(Start).Name.toStdString());
    // Two passes start from one root of a parse, which the second makes again.
    const bool twoPasses = TwoPasses && FGrammar.Packed().FirstPassGuards && List.Count() == 1 &&
                           !List.GetItem(0)->Parent && WayPointDecides(List.GetItem(0));
    if (!twoPasses) {
        RecognizeOnce(Start, List, false);
        return;
    }
    const TvqWayPoint root = *List.GetItem(0);
    // The furthest token an earlier recognition left stays the parser's, whatever this one does; the
    // first pass is judged by its own reach.
    const int furthest = FurthestTokenIndex();
    ResetFurthest();
    struct TCarried
    {
        TvqGrammarParser &Parser;
        TCarried(TvqGrammarParser &P, int Furthest) : Parser(P) { Parser.FCarriedFurthest = Furthest; }
        ~TCarried()
        {
            Parser.RaiseFurthest(Parser.FCarriedFurthest);
            Parser.FCarriedFurthest = -1;
        }
    };
    int reach = -1;
    FDroppedReadingInFirstPass = false;
    try {
        const TCarried carried(*this, furthest);
        RecognizeOnce(Start, List, true);
        reach = FurthestTokenIndex();
        // A path before the end token reads the text; the second pass would find the same one first.
        if (!FDroppedInFirstPass || std::any_of(List.begin(), List.end(), [&](const TvqWayPoint *p) {
                return KindFarAhead(p, 1) == 0;
            }))
            return;
        // The second pass reads every reading this one did and those the guards dropped, none of which
        // reads the text: where no reading at all can take the token after this one's reach (the end
        // token, which none consumes, or one the grammar never has there), none reads further, so the
        // error stands where it would. A refused join chain cost its readings of every join form there
        // (1.7 G instructions at 4 KB). The readings dropped differ only in how join parts nest, at most
        // a level for each token up to there (see DroppedNestingBound), so below the limit by more than
        // that the second pass cannot nest too deeply either. A readable text may have only readings a
        // PreferTable guard dropped, so after one of those drops the second pass always runs.
        if (!FDroppedReadingInFirstPass &&
            FPeakDepth + DroppedNestingBound(FGrammar, KindsData(), root.TokenIndex + 1,
                                             std::min(reach + 1, KindsCount() - 1),
                                             MaxNestingDepth - FPeakDepth) <
                MaxNestingDepth &&
            (reach >= KindsCount() - 2 || NoReadingTakes(root.TokenIndex + 1, reach + 1)))
            return;
    } catch (const EvqSQLError &) {
        // Nested too deeply: where the guards dropped nothing, the second pass would fail alike.
        if (!FDroppedInFirstPass)
            throw;
    }
    ++FSecondPasses;
    List.Clear();
    TvqWayPoint *again = NewWayPoint(nullptr, root.Decision);
    again->TokenIndex = root.TokenIndex;
    again->Mark = root.Mark;
    List.Add(again);
    ResetFurthest();
    RaiseFurthest(furthest);
    RecognizeOnce(Start, List, false);
}

bool TvqGrammarParser::NoReadingTakes(int First, int At)
{
    const int32_t *kinds = KindsData();
    // A bracket that closes none open in the text from its first token on: every rule keeps them
    // balanced, so no reading takes it.
    for (const auto &[open, close] : FGrammar.Packed().BalancedBrackets) {
        if (kinds[At] != close)
            continue;
        int depth = 0;
        for (int i = First; i < At; ++i)
            depth += (kinds[i] == open ? 1 : 0) - (kinds[i] == close ? 1 : 0);
        if (depth <= 0)
            return true;
    }
    // Tokens up to it that stand in a row in no text: the further back the window reaches, the more it
    // tells (a name after a join's condition reads as an alias after "1" but not after "ON 1 = 1"). The
    // search's steps go with the grammar, not the text, so the windows share one budget as large as the
    // text: a short text is read again for less.
    int64_t budget = static_cast<int64_t>(KindsCount()) * kRowSearchStepsPerToken;
    for (int length = 2; length <= kRowSearchTokens; length *= 2) {
        const int from = std::max(First, At + 1 - length);
        if (!FGrammar.CanStandInARow(kinds + from, At + 1 - from, budget))
            return true;
        if (from == First)
            break;
    }
    return false;
}

void TvqGrammarParser::RecognizeOnce(TvqRule Start, TvqWayPointsList &List, bool FirstPass)
{
    SyncKinds();
    FFirstPass = FirstPass;
    FDroppedInFirstPass = false;
    ++FRecognition;
    struct TPassEnd
    {
        TvqGrammarParser &Parser;
        ~TPassEnd()
        {
            Parser.FFirstPass = false;
            // A long text's tables go back at once, as the reuse tables do.
            for (TLaterTable &t : Parser.FLaterTables)
                if (t.Passes.size() > (1 << 16))
                    std::vector<uint8_t>().swap(t.Passes);
        }
    } passEnd{*this};
    FWayPoints = &TvqWayPointThreadCache::Current();
    FSharedDecisions.Clear();
    FLogAt = FWayPoints->Live + LogSharedPathAfter;
    FDepth = 0;
    FLoneStep = LoneStepper && UseLookaheadFilters;
    FLoneFrames.clear();
    FTailPoints.clear();
    // Marks only tell loop iterations of one recognition apart; a reused parser starts them again.
    FNextMark = 1;
    FLaterAlternatives = 0;
    FSplitRuns = 0;
    NoteSize(List);
    if (List.IsEmpty())
        return;
    BeginReuse();
    struct TReuseEnd
    {
        TvqGrammarParser &Parser;
        ~TReuseEnd() { Parser.ClearReused(); }
    } reuseEnd{*this};
    TDepthGuard depth(FDepth);
    SetPeakDepth(FDepth);
    FFollowsUpTo = 0;
    EnterLevel(FDepth, kTextEndLevel);
    FTooDeep = false;
    Run(FGrammar.GetRule(Start).Body, List);
    if (FTooDeep) [[unlikely]]
        RaiseTooDeep();
}

// Entries of the reuse tables a parser keeps between texts.
constexpr std::size_t kKeptReuseTable = 1 << 16;

void TvqGrammarParser::BeginReuse()
{
    // Slots of earlier recognitions are told apart by their generation, so none need clearing.
    if (++FReuseGeneration == 0) {
        for (TReuseSlot &s : FReuseSlots)
            s.Generation = 0;
        for (TReuseSeen &s : FReuseSeen)
            s.Generation = 0;
        FReuseGeneration = 1;
    }
    FReuseSlotsUsed = 0;
    // One place per token and one for "before the first token"; paths past the end stand at the end token.
    if (FReuseSeen.size() < static_cast<std::size_t>(KindsCount()) + 1)
        FReuseSeen.resize(static_cast<std::size_t>(KindsCount()) + 1, TReuseSeen{0, 0});
    FDeadTails.clear();
}

void TvqGrammarParser::ClearReused()
{
    for (std::size_t i = 0; i < FReusedCount; ++i) {
        TReusedResult &r = FReused[i];
        for (TvqWayPoint *p : r.Paths)
            ReleaseWayPoint(p);
        r.Paths.clear();
        r.Keys.clear();
        ReleaseWayPoint(r.Root);
        r.Root = nullptr;
    }
    FReusedCount = 0;
    for (std::size_t i = 0; i < FLoopRestCount; ++i) {
        TLoopRest &r = FLoopRests[i];
        for (TvqWayPoint *p : r.Exits)
            ReleaseWayPoint(p);
        r.Exits.clear();
        ReleaseWayPoint(r.Root);
        r.Root = nullptr;
    }
    FLoopRestCount = 0;
    FCapturingRest = false;
    if (FMixed)
        ClearMixed();
    // A long text's tables go back at once: the parser lives on while its tree is built, and the next
    // text of that length makes them again at a small part of what its recognition costs.
    const auto giveBack = [](auto &Table) {
        if (Table.size() > kKeptReuseTable)
            std::decay_t<decltype(Table)>().swap(Table);
    };
    giveBack(FReuseSeen);
    giveBack(FReuseSlots);
    giveBack(FReused);
    giveBack(FDeadTailAt);
    giveBack(FDeadTails);
    giveBack(FLoopRests);
    giveBack(FTieTokens);
}

bool TvqGrammarParser::FindLoopTails(int Loop)
{
    const TvqPackedElement &loop = Packed(Loop);
    const int32_t rule = FGrammar.RuleOf(Loop);
    bool reaches = false;
    if (!(Packed(loop.Link).Flags & TvqPackedElement::pfNullable)) {
        // Whether an iteration can begin with the loop's own rule (through references, at its first
        // token): then a run of the rule inside an iteration stands, after its own iterations, where the
        // loop around it does after its next ones (a join part that holds join parts). A loop that reaches
        // its rule only further in (an operator chain's bracketed term) keeps its lone steps.
        std::vector<uint8_t> entered(static_cast<std::size_t>(FGrammar.RuleCount()), 0);
        std::vector<int32_t> work{loop.Link};
        while (!work.empty() && !reaches) {
            const TvqPackedElement &e = Packed(work.back());
            work.pop_back();
            switch (e.Kind) {
            case TvqGrammarExpr::RuleRef:
                reaches = e.Value == rule;
                if (!entered[static_cast<std::size_t>(e.Value)]) {
                    entered[static_cast<std::size_t>(e.Value)] = 1;
                    work.push_back(e.Link);
                }
                break;
            case TvqGrammarExpr::Sequence:
                for (const int32_t *c = FChildren + e.Link; c != FChildren + e.Link + e.Count; ++c) {
                    work.push_back(*c);
                    if (!(Packed(*c).Flags & TvqPackedElement::pfNullable))
                        break;
                }
                break;
            case TvqGrammarExpr::Choice:
                work.insert(work.end(), FChildren + e.Link, FChildren + e.Link + e.Count);
                break;
            case TvqGrammarExpr::Option:
            case TvqGrammarExpr::Loop:
                work.push_back(e.Link);
                break;
            default:
                break;
            }
        }
    }
    FLoopTails[static_cast<std::size_t>(Loop)] = reaches ? 1 : 2;
    return reaches;
}

[[gnu::always_inline]] inline bool TvqGrammarParser::TakeDeadTail(int Loop, int32_t Position)
{
    const auto at = static_cast<std::size_t>(Position + 1);
    if (at >= FDeadTailAt.size() || FDeadTailAt[at] != FReuseGeneration)
        return false;
    bool inserted = false;
    const int32_t entry = ReuseSlot(~Loop, Position, inserted).Entry;
    if (entry < 0)
        return false;
    const TDeadTail &d = FDeadTails[static_cast<std::size_t>(entry)];
    if (FDepth + d.Depth > MaxNestingDepth)
        return false;
    RaiseFurthest(d.Furthest);
    if (FDepth + d.Depth > FPeakDepth)
        SetPeakDepth(FDepth + d.Depth);
    ++FDeadLoopTails;
    return true;
}

bool TvqGrammarParser::CutDeadTail(int Loop, TvqWayPointsList &P)
{
    if (!TakeDeadTail(Loop, P.GetItem(0)->TokenIndex))
        return false;
    P.Clear();
    return true;
}

void TvqGrammarParser::CutDeadPaths(int Loop, TvqWayPointsList &P)
{
    if (FDeadTails.empty())
        return;
    P.Filter([&](TvqWayPoint *p) { return !TakeDeadTail(Loop, p->TokenIndex); });
}

namespace {
// The reuse slots of loop rests, apart from rules' (their bodies) and dead tails' (~loop).
int RestKey(int Loop)
{
    return ~(Loop + (1 << 28));
}
} // namespace

bool TvqGrammarParser::GraftLoopRest(const TvqPackedElement &E, TvqWayPointsList &P, TvqWayPointsList &Exits)
{
    // A loop that drops repeated paths hands its set (see RunIterations); none reaches a nested call.
    const std::vector<int32_t> *seen = tRestDrop.Parser == this ? tRestDrop.Seen : nullptr;
    tRestDrop = TRestDrop{};
    const int32_t ref = FLevelRef[static_cast<std::size_t>(FDepth)];
    if (ref == kTextEndLevel)
        return false;
    const int key = RestKey(IndexOf(E));
    const int32_t position = P.GetItem(0)->TokenIndex;
    bool inserted = false;
    int32_t entry = ReuseSlot(key, position, inserted).Entry;
    if (inserted) {
        ReuseSlot(key, position, inserted).Entry = kNone;
        return false;
    }
    // Whether this call captured the rest: its set then is this loop's own as it stands.
    bool captured = false;
    if (entry == kNone) {
        if (FCapturingRest || (seen && tCapturingLive))
            return false;
        captured = true;
        ReuseSlot(key, position, inserted).Entry = kRunning;
        std::vector<int32_t> through;
        if (seen) {
            tThroughPending = &through;
            tSeedPending = seen;
        }
        entry = CaptureLoopRest(E, position);
        tThroughPending = nullptr;
        tSeedPending = nullptr;
        // The run may have moved the slot.
        ReuseSlot(key, position, inserted).Entry = entry;
        if (seen) {
            if (tRestThrough.size() <= static_cast<std::size_t>(entry))
                tRestThrough.resize(static_cast<std::size_t>(entry) + 1);
            TRestThrough &t = tRestThrough[static_cast<std::size_t>(entry)];
            t.Parser = this;
            t.Generation = FReuseGeneration;
            t.Tokens.swap(through);
            t.Seed.clear();
            for (std::size_t i = 1; i < seen->size(); ++i)
                if ((*seen)[i])
                    t.Seed.push_back((*seen)[i] - 2);
        }
    }
    if (entry < 0)
        return false;
    const TLoopRest &rest = FLoopRests[static_cast<std::size_t>(entry)];
    if (FDepth + rest.Depth > MaxNestingDepth)
        return false;
    if (seen) {
        // The rest ran with a set of its own. A path it kept at a token of this loop's set is dropped
        // here, as it would be in place, where a path before it stood there and went on alike (and
        // reached as far). Exact where none of those began another iteration: their tokens are in no
        // set of the rest that could have dropped a path this loop keeps.
        if (static_cast<std::size_t>(entry) >= tRestThrough.size())
            return false;
        const TRestThrough &t = tRestThrough[static_cast<std::size_t>(entry)];
        if (t.Parser != this || t.Generation != FReuseGeneration)
            return false;
        // Both tests hold where this call captured the rest from this loop's set (Seed is that set, and
        // the rest began iterations only at tokens its set, grown from Seed, did not hold): they are
        // asked of the grafts after it, in other loops.
        if (!captured) {
            for (const int32_t token : t.Tokens)
                if (SeenHolds(*seen, token))
                    return false;
            // The rest dropped paths at the tokens of its capturer's set as this loop would in place:
            // where this loop's set holds them all, it drops at least those paths; the others are dropped
            // above and below as for any rest.
            for (const int32_t token : t.Seed)
                if (!SeenHolds(*seen, token))
                    return false;
        }
        tThroughGrafted = &t.Tokens;
    }
    RaiseFurthest(rest.Furthest);
    if (FDepth + rest.Depth > FPeakDepth)
        SetPeakDepth(FDepth + rest.Depth);
    TvqWayPoint *p = P.GetItem(0);
    for (TvqWayPoint *exit : rest.Exits)
        if ((!UseLookaheadFilters || Continues(E, KindAhead(exit, 1))) &&
            !(seen && SeenHolds(*seen, exit->TokenIndex)))
            Exits.Add(NewGraft(p, exit));
    NoteSize(Exits);
    P.Clear();
    return true;
}

template <typename F>
TvqGrammarParser::TRootRun TvqGrammarParser::RunFromResultRoot(int32_t Position, TvqWayPointsList &Paths,
                                                               F &&Steps)
{
    TvqWayPoint *root = NewResultRoot(Position);
    // The run's own reference, taken now: the run may drop every path.
    AddRefWayPoint(root);
    Paths.Add(root);
    // The run's own furthest token and depth, to repeat wherever its result is reused.
    const int furthest = FurthestTokenIndex();
    ResetFurthest();
    const int peak = FPeakDepth;
    SetPeakDepth(FDepth);
    // The run holds wherever it is grafted: what follows its rule anywhere may follow it.
    const int32_t ref = FLevelRef[static_cast<std::size_t>(FDepth)];
    EnterLevel(FDepth, ~(ref < 0 ? ~ref : Packed(ref).Value));
    Steps();
    EnterLevel(FDepth, ref);
    const int reached = FurthestTokenIndex();
    ResetFurthest();
    RaiseFurthest(furthest);
    RaiseFurthest(reached);
    const int depth = FPeakDepth - FDepth;
    SetPeakDepth(std::max(peak, FPeakDepth));
    return {root, reached, depth};
}

int32_t TvqGrammarParser::CaptureLoopRest(const TvqPackedElement &E, int32_t Position)
{
    TListLease paths(*this);
    TListLease exits(*this);
    const TRootRun run = RunFromResultRoot(Position, *paths, [&] {
        // The rest is grafted where no loop around drops what it leaves: it runs with no such drop.
        const TTailDrop drop = tTailDrop;
        tTailDrop = TTailDrop{};
        if (tThroughPending) {
            struct TLive
            {
                TLive() { tCapturingLive = true; }
                ~TLive() { tCapturingLive = false; }
            } live;
            RunIterations(E, *paths, *exits, 0);
        } else {
            FCapturingRest = true;
            RunIterations(E, *paths, *exits, 0);
            FCapturingRest = false;
        }
        tTailDrop = drop;
    });
    if (FLoopRestCount == FLoopRests.size())
        FLoopRests.push_back({});
    TLoopRest &rest = FLoopRests[FLoopRestCount];
    rest.Root = run.Root;
    rest.Exits.clear();
    for (TvqWayPoint *exit : *exits) {
        AddRefWayPoint(exit);
        rest.Exits.push_back(exit);
    }
    rest.Furthest = run.Reached;
    rest.Depth = run.Depth;
    return static_cast<int32_t>(FLoopRestCount++);
}

void TvqGrammarParser::KeepDeadTail(int Loop, int32_t Position, int32_t Furthest, int32_t Depth)
{
    bool inserted = false;
    TReuseSlot &slot = ReuseSlot(~Loop, Position, inserted);
    if (slot.Entry >= 0)
        return;
    slot.Entry = static_cast<int32_t>(FDeadTails.size());
    FDeadTails.push_back({Furthest, Depth});
    const auto at = static_cast<std::size_t>(Position + 1);
    if (at >= FDeadTailAt.size())
        FDeadTailAt.resize(std::max<std::size_t>(at + 1, static_cast<std::size_t>(KindsCount()) + 1), 0u);
    FDeadTailAt[at] = FReuseGeneration;
}

TvqGrammarParser::TReuseSlot &TvqGrammarParser::ReuseSlot(int Body, int32_t Position, bool &Inserted)
{
    if ((FReuseSlotsUsed + 1) * 2 > static_cast<int>(FReuseSlots.size())) {
        // Open addressing at most half full: grow, keeping this recognition's slots.
        TastTable<TReuseSlot> old;
        old.swap(FReuseSlots);
        FReuseSlots.assign(std::max<std::size_t>(256, old.size() * 2), TReuseSlot{0, 0, 0});
        FReuseSlotsUsed = 0;
        for (const TReuseSlot &s : old)
            if (s.Generation == FReuseGeneration) {
                bool inserted = false;
                ReuseSlot(static_cast<int>(s.Key >> 32), static_cast<int32_t>(s.Key), inserted).Entry =
                    s.Entry;
            }
    }
    const uint64_t key =
        static_cast<uint64_t>(static_cast<uint32_t>(Body)) << 32 | static_cast<uint32_t>(Position);
    const std::size_t mask = FReuseSlots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;;
         i = (i + 1) & mask) {
        TReuseSlot &s = FReuseSlots[i];
        if (s.Generation != FReuseGeneration) {
            s = TReuseSlot{key, FReuseGeneration, kRunning};
            ++FReuseSlotsUsed;
            Inserted = true;
            return s;
        }
        if (s.Key == key) {
            Inserted = false;
            return s;
        }
    }
}

int TvqGrammarParser::ReusedEntry(int Body, int32_t Position)
{
    bool inserted = false;
    TReuseSlot &slot = ReuseSlot(Body, Position, inserted);
    if (!inserted)
        return slot.Entry;
    // The second entry: run the rule once more, from a result root, and keep what it leaves.
    const int entry = CaptureRule(Body, Position, CapturesInContext());
    ReuseSlot(Body, Position, inserted).Entry = entry;
    return entry;
}

bool TvqGrammarParser::CapturesInContext() const
{
    if (FDepth < kContextCaptureDepth || FLaterAlternatives == 0 || !KeepDeepFirstRuns)
        return false;
    const int32_t ref = FLevelRef[static_cast<std::size_t>(FDepth)];
    return ref >= 0 && !(Packed(ref).Flags & TvqPackedElement::pfOpenEnd);
}

bool TvqGrammarParser::Fits(const TReusedResult &R) const
{
    if (R.Follow < 0)
        return true;
    const int32_t ref = FLevelRef[static_cast<std::size_t>(FDepth)];
    if (ref < 0 || (Packed(ref).Flags & TvqPackedElement::pfOpenEnd))
        return false;
    const int32_t follow = FRestFirst[ref];
    if (follow == R.Follow)
        return true;
    for (std::size_t w = 0; w < FSetWords; ++w)
        if (FSets[static_cast<std::size_t>(follow) + w] & ~FSets[static_cast<std::size_t>(R.Follow) + w])
            return false;
    return true;
}

int TvqGrammarParser::FittingEntry(int Body, int32_t Position)
{
    const int entry = ReusedEntry(Body, Position);
    if (entry == kRunning || FTooDeep || Fits(FReused[static_cast<std::size_t>(entry)]))
        return entry;
    const auto at = static_cast<std::size_t>(entry);
    int open = FReused[at].Open;
    if (open == kNone) {
        FReused[at].Open = kRunning;
        open = CaptureRule(Body, Position);
        FReused[at].Open = open;
    }
    return open;
}

void TvqGrammarParser::NoteReused(const TReusedResult &R)
{
    ++FReusedResults;
    RaiseFurthest(R.Furthest);
    if (FDepth + R.Depth > FPeakDepth)
        SetPeakDepth(FDepth + R.Depth);
}

int TvqGrammarParser::ReusableEntry(int Body, int32_t Position)
{
    const int entry = FittingEntry(Body, Position);
    if (entry == kRunning || FTooDeep)
        return kRunning;
    const auto at = static_cast<std::size_t>(entry);
    if (!FReused[at].Usable)
        return kRunning;
    if (ReusableHere(FReused[at]))
        return entry;
    // Running the rule in place would meet the same entries one level deeper each, none of them reusable
    // either: a text near the limit took time exponential in its depth. A run from a result root at this
    // depth is the run in place (it fails where that would), and its depth counts only what fits here, so
    // its result serves every entry at this depth or above.
    int nearer = FReused[at].Nearer;
    if (nearer == kRunning)
        return kRunning;
    if (nearer == kNone || !ReusableHere(FReused[static_cast<std::size_t>(nearer)])) {
        FReused[at].Nearer = kRunning;
        nearer = CaptureRule(Body, Position);
        FReused[at].Nearer = nearer;
    }
    const TReusedResult &r = FReused[static_cast<std::size_t>(nearer)];
    return r.Usable && ReusableHere(r) ? nearer : kRunning;
}

bool TvqGrammarParser::RunReusedAgain(const TvqPackedElement &E, TvqWayPointsList &P, int32_t Position)
{
    const int entry = ReusableEntry(E.Link, Position);
    if (FTooDeep) [[unlikely]] {
        // Refused in the run that was to give the result.
        P.Clear();
        return true;
    }
    if (entry == kRunning)
        return false;
    const TReusedResult &r = FReused[static_cast<std::size_t>(entry)];
    NoteReused(r);
    if (r.Paths.empty()) {
        P.Clear();
        return true;
    }
    if (r.Paths[0] == r.Root) {
        // The rule consumed tokens and recorded nothing: the paths advance in place, as they would have.
        for (TvqWayPoint *p : P)
            p->TokenIndex = r.Root->TokenIndex;
        return true;
    }
    TListLease out(*this);
    const TTailDrop &drop = tTailDrop;
    if (drop.Seen && drop.Element == IndexOf(E) && drop.Depth == FDepth && drop.Parser == this) [[unlikely]] {
        for (TvqWayPoint *reused : r.Paths)
            if (!SeenHolds(*drop.Seen, reused->TokenIndex))
                for (TvqWayPoint *p : P)
                    out->Add(NewGraft(p, reused));
    } else {
        for (TvqWayPoint *reused : r.Paths)
            for (TvqWayPoint *p : P)
                out->Add(NewGraft(p, reused));
    }
    FReusedPathsGrafted += out->Count();
    P.MoveFrom(*out);
    return true;
}

int TvqGrammarParser::CaptureRule(int Body, int32_t Position, bool InContext)
{
    TListLease paths(*this);
    const int32_t ref = FLevelRef[static_cast<std::size_t>(FDepth)];
    const TRootRun run = RunFromResultRoot(Position, *paths, [&] {
        // Kept in its context: the level's rule reference tells what may follow, as in place.
        if (InContext)
            EnterLevel(FDepth, ref);
        Run(Body, *paths);
    });
    TvqWayPoint *const root = run.Root;
    if (FReusedCount == FReused.size())
        FReused.emplace_back();
    TReusedResult &r = FReused[FReusedCount];
    r.Root = root;
    r.Paths.clear();
    bool rootLeft = false;
    for (TvqWayPoint *p : *paths) {
        AddRefWayPoint(p);
        r.Paths.push_back(p);
        rootLeft |= p == root;
    }
    r.Furthest = run.Reached;
    r.Depth = run.Depth;
    r.Usable = !rootLeft || r.Paths.size() == 1;
    r.Body = Body;
    r.Position = Position;
    r.Nearer = kNone;
    r.Follow = InContext ? FRestFirst[ref] : -1;
    r.Open = kNone;
    r.Keys.clear();
    if (CheckReusedOrder)
        CheckKeptOrder(r);
    return static_cast<int>(FReusedCount++);
}

// (Inlined where asked, so that the lone path's guards call nothing while they pass.)
[[gnu::always_inline]] inline bool TvqGrammarParser::PlainListShorter(const TvqWayPoint *Path, int32_t Items,
                                                                      int32_t Separator, int32_t Count) const
{
    for (int ahead = 1, separators = 0;; ahead += 2) {
        if (!InSet(Items, KindFarAhead(Path, ahead)))
            return false;
        if (KindFarAhead(Path, ahead + 1) != Separator)
            return true;
        if (++separators >= Count)
            return false;
    }
}

[[gnu::always_inline]] inline bool TvqGrammarParser::PlainListEndsOutside(const TvqWayPoint *Path,
                                                                          int32_t Items, int32_t Separator,
                                                                          int32_t MaxSeparators,
                                                                          int32_t Ends) const
{
    for (int ahead = 1, separators = 0;; ahead += 2) {
        if (!InSet(Items, KindFarAhead(Path, ahead)))
            return false;
        const int32_t next = KindFarAhead(Path, ahead + 1);
        if (next != Separator)
            return !InSet(Ends, next) && (separators != 0 || !InSet(Ends, Separator));
        if (++separators > MaxSeparators)
            return false;
    }
}

namespace {
// The lone path failed a guard: it goes (out of line, so that the guards' loop saves no registers).
[[gnu::noinline]] bool DropLonePath(TvqWayPointsList &P)
{
    P.Clear();
    return false;
}
} // namespace

bool TvqGrammarParser::ApplyGuardList(const TvqPackedElement &E, bool Skip, TvqWayPointsList &P)
{
    const TvqPackedGuard *g = GuardListOf(E, Skip);
    if (P.Count() != 1)
        return ApplyGuardsFrom(E, Skip, g, P);
    // Mostly one path comes (the lone stepper's) and its guards test the kind of a token ahead: those
    // are tested in place, with no list pass per guard and no register saved; the path goes at the
    // first guard it fails.
    const TvqWayPoint *p = P.GetItem(0);
    for (;; ++g) {
        switch (g->Kind) {
        case -1:
            return true;
        case TvqGuard::gkNextIn:
            if (!InSet(g->Set, KindAhead(p, 1)))
                return DropLonePath(P);
            continue;
        case TvqGuard::gkNextNotIn:
        case TvqGuard::gkSecondNextNotIn:
        case TvqGuard::gkAheadNotIn:
        case TvqGuard::gkAheadPair:
            // A pair's first kind mostly passes it; the second is tested out of line (a pair has a set
            // in Ends, AheadNotIn none).
            if (InSet(g->Set, KindFarAhead(p, g->Source)))
                return g->Ends >= 0 ? ApplyLoneGuards(E, Skip, g, P) : DropLonePath(P);
            continue;
        default:
            return ApplyLoneGuards(E, Skip, g, P);
        }
    }
}

int TvqGrammarParser::KindGuardsFor(const TvqPackedElement &E, bool Skip, int32_t Kind) const
{
    if (!(E.Flags & (Skip ? TvqPackedElement::pfSkipGuards : TvqPackedElement::pfGuards)))
        return 1;
    const TvqPackedGuard *g = GuardListOf(E, Skip);
    // In order, up to a guard the kind does not decide (a table guard there notes what it drops).
    for (; g->Kind >= 0; ++g) {
        switch (g->Kind) {
        case TvqGuard::gkNextIn:
            if (!InSet(g->Set, Kind))
                return 0;
            continue;
        case TvqGuard::gkNextNotIn:
        case TvqGuard::gkSecondNextNotIn:
        case TvqGuard::gkAheadNotIn:
            if (g->Source != 1)
                return -1;
            if (InSet(g->Set, Kind))
                return 0;
            continue;
        case TvqGuard::gkAheadPair:
            // A pair on the next token passes every path before a kind outside its first set (it notes
            // nothing then); before one inside, the token after decides.
            if (g->Source != 1 || InSet(g->Set, Kind))
                return -1;
            continue;
        default:
            return -1;
        }
    }
    return 1;
}

[[gnu::always_inline]] inline bool TvqGrammarParser::PairPasses(const TvqPackedGuard &G,
                                                                const TvqWayPoint *Path)
{
    if (!InSet(G.Set, KindFarAhead(Path, G.Source)))
        return true;
    const bool first = (G.Separator & TvqGuard::kPairFirstRecognition) != 0;
    if (first && !FFirstPass)
        return true;
    if (InSet(G.Ends, KindFarAhead(Path, G.Source + 1)) == ((G.Separator & TvqGuard::kPairThenIn) != 0))
        return true;
    FDroppedInFirstPass |= first;
    return false;
}

bool TvqGrammarParser::ApplyLoneGuards(const TvqPackedElement &E, bool Skip, const TvqPackedGuard *G,
                                       TvqWayPointsList &P)
{
    // The token-kind and plain-list tests in place, as ApplyGuardList's, up to a test of texts, of the
    // parser or of a table.
    const TvqWayPoint *p = P.GetItem(0);
    for (const TvqPackedGuard *g = G;; ++g) {
        bool fails;
        switch (g->Kind) {
        case -1:
            return true;
        case TvqGuard::gkNextIn:
            fails = !InSet(g->Set, KindAhead(p, 1));
            break;
        case TvqGuard::gkNextNotIn:
        case TvqGuard::gkSecondNextNotIn:
        case TvqGuard::gkAheadNotIn:
            fails = InSet(g->Set, KindFarAhead(p, g->Source));
            break;
        case TvqGuard::gkPlainListAtLeast:
            fails = PlainListShorter(p, g->Set, g->Separator, g->Source);
            break;
        case TvqGuard::gkPlainListEndsIn:
            fails = PlainListEndsOutside(p, g->Set, g->Separator, g->Source - 1, g->Ends);
            break;
        case TvqGuard::gkAheadPair:
            fails = !PairPasses(*g, p);
            break;
        case TvqGuard::gkLaterAtSameDepth:
        case TvqGuard::gkFewerInGroup:
        case TvqGuard::gkTokenTable:
        case TvqGuard::gkPreferTable:
            // One look-up in the table, with no pass over the list.
            fails = FFirstPass && !LoneTablePasses(E, Skip, *g, p);
            break;
        default:
            return ApplyGuardsFrom(E, Skip, g, P);
        }
        if (fails)
            return DropLonePath(P);
    }
}

bool TvqGrammarParser::LoneTablePasses(const TvqPackedElement &E, bool Skip, const TvqPackedGuard &G,
                                       const TvqWayPoint *Path)
{
    const bool table = G.Kind == TvqGuard::gkTokenTable || G.Kind == TvqGuard::gkPreferTable;
    const TvqGrammarElement *full = table ? &FGrammar.Element(IndexOf(E)) : nullptr;
    const uint8_t *passes = LaterTable(
        G, table ? &(Skip ? full->SkipGuards : full->Guards)[static_cast<std::size_t>(G.Source)] : nullptr);
    const uint8_t mask = table ? static_cast<uint8_t>(G.Separator) : 0xFF;
    const int last = KindsCount() - 1;
    const int next = Path->TokenIndex + 1;
    if ((passes[next < last ? next : last] & mask) != 0)
        return true;
    FDroppedInFirstPass = true;
    FDroppedReadingInFirstPass |= G.Kind == TvqGuard::gkPreferTable;
    return false;
}

bool TvqGrammarParser::ApplyGuardsFrom(const TvqPackedElement &E, bool Skip, const TvqPackedGuard *G,
                                       TvqWayPointsList &P)
{
    const TvqPackedGuard *g = G;
    // Text and predicate tests are read from the grammar's own guard.
    auto original = [&]() -> const TvqGuard & {
        const TvqGrammarElement &full = FGrammar.Element(IndexOf(E));
        return (Skip ? full.SkipGuards : full.Guards)[static_cast<std::size_t>(g->Source)];
    };
    for (; g->Kind >= 0; ++g) {
        const int32_t set = g->Set;
        switch (g->Kind) {
        case TvqGuard::gkNextIn:
            P.Filter([&](TvqWayPoint *p) { return InSet(set, KindAhead(p, 1)); });
            break;
        case TvqGuard::gkNextNotIn:
        case TvqGuard::gkSecondNextNotIn:
        case TvqGuard::gkAheadNotIn: {
            const int ahead = g->Source;
            P.Filter([&](TvqWayPoint *p) { return !InSet(set, KindFarAhead(p, ahead)); });
            break;
        }
        case TvqGuard::gkPlainListAtLeast: {
            const int32_t count = g->Source;
            const int32_t separator = g->Separator;
            P.Filter([&](TvqWayPoint *p) { return !PlainListShorter(p, set, separator, count); });
            break;
        }
        case TvqGuard::gkPlainListEndsIn: {
            const int32_t most = g->Source - 1;
            const int32_t separator = g->Separator;
            const int32_t ends = g->Ends;
            P.Filter([&](TvqWayPoint *p) { return !PlainListEndsOutside(p, set, separator, most, ends); });
            break;
        }
        case TvqGuard::gkAheadPair:
            P.Filter([&](TvqWayPoint *p) { return PairPasses(*g, p); });
            break;
        case TvqGuard::gkNextTextNotIn: {
            const TvqGuard &guard = original();
            const QStringList &texts = guard.TextsOf ? guard.TextsOf(*this) : guard.Texts;
            // As DropIfNextTextIn; paths before one token mostly come together, so its answer is kept.
            int32_t last = INT32_MIN;
            bool keep = true;
            P.Filter([&](TvqWayPoint *p) {
                const int32_t next = p->TokenIndex + 1;
                if (next != last) {
                    last = next;
                    keep = !texts.contains(Scanner()->GetToken(next)->Text, Qt::CaseInsensitive);
                }
                return keep;
            });
            break;
        }
        case TvqGuard::gkWhen:
            if (!original().Predicate(*this))
                P.Clear();
            break;
        case TvqGuard::gkLaterAtSameDepth:
        case TvqGuard::gkFewerInGroup:
        case TvqGuard::gkTokenTable:
        case TvqGuard::gkPreferTable: {
            if (!FFirstPass)
                break;
            const bool table = g->Kind == TvqGuard::gkTokenTable || g->Kind == TvqGuard::gkPreferTable;
            const uint8_t *passes = LaterTable(*g, table ? &original() : nullptr);
            const uint8_t mask = table ? static_cast<uint8_t>(g->Separator) : 0xFF;
            const int last = KindsCount() - 1;
            const int before = P.Count();
            P.Filter([&](TvqWayPoint *p) {
                const int next = p->TokenIndex + 1;
                return (passes[next < last ? next : last] & mask) != 0;
            });
            FDroppedInFirstPass |= P.Count() != before;
            FDroppedReadingInFirstPass |= g->Kind == TvqGuard::gkPreferTable && P.Count() != before;
            break;
        }
        }
        if (P.IsEmpty())
            return false;
    }
    return !P.IsEmpty();
}

const uint8_t *TvqGrammarParser::LaterTable(const TvqPackedGuard &Guard, const TvqGuard *Original)
{
    // Guards with one fill share its table: the two forms of a join each read it (the fill is the cost).
    // The guard's own table is looked for first: asking the fill's function for its target costs more.
    using TFill = void (*)(const int32_t *, int, std::vector<uint8_t> &);
    TFill fill = nullptr;
    TLaterTable *table = nullptr;
    for (TLaterTable &t : FLaterTables)
        if (t.Guard == &Guard)
            table = &t;
    if (!table && Original)
        if (const TFill *f = Original->Fill.target<TFill>()) {
            fill = *f;
            for (TLaterTable &t : FLaterTables)
                if (t.Fill == fill)
                    table = &t;
        }
    if (!table) {
        FLaterTables.emplace_back();
        table = &FLaterTables.back();
        table->Guard = &Guard;
        table->Fill = fill;
    } else if (table->Recognition == FRecognition &&
               table->Passes.size() == static_cast<std::size_t>(KindsCount())) {
        return table->Passes.data();
    }
    table->Recognition = FRecognition;
    if (Guard.Kind == TvqGuard::gkFewerInGroup) {
        FillGroupCounts(Guard, table->Passes);
        return table->Passes.data();
    }
    if (Guard.Kind == TvqGuard::gkTokenTable || Guard.Kind == TvqGuard::gkPreferTable) {
        // An entry for every token whatever the fill makes (one it leaves out passes).
        const auto count = static_cast<std::size_t>(KindsCount());
        table->Passes.clear();
        Original->Fill(KindsData(), KindsCount(), table->Passes);
        table->Passes.resize(count, 0xFF);
        return table->Passes.data();
    }
    // From the last token back: whether the kind comes later at the depth of each token, keeping the
    // answer of the outer depth while inside a bracket (a closing bracket opens a depth, read backwards).
    const int32_t open = Guard.Separator;
    const int32_t close = Guard.Ends;
    const int32_t *kinds = KindsData();
    const int count = KindsCount();
    std::vector<uint8_t> &passes = table->Passes;
    passes.assign(static_cast<std::size_t>(count), 0);
    std::vector<uint8_t> outer;
    uint8_t later = 0;
    for (int i = count - 1; i >= 0; --i) {
        const int32_t kind = kinds[i];
        if (kind == close) {
            // Nothing more at the depth of a path that stands before its bracket's end.
            outer.push_back(later);
            later = 0;
        } else if (kind == open) {
            // A bracket never closed: what it holds is deeper than what stands before it.
            later = 0;
            if (!outer.empty()) {
                later = outer.back();
                outer.pop_back();
            }
        } else if (InSet(Guard.Set, kind)) {
            later = 1;
        }
        passes[static_cast<std::size_t>(i)] = kind == close ? 0 : later;
    }
    return passes.data();
}

namespace {
struct TGroupCount
{
    int64_t Kind = 0;
    int64_t Than = 0;
};
} // namespace

void TvqGrammarParser::FillGroupCounts(const TvqPackedGuard &Guard, std::vector<uint8_t> &Passes) const
{
    // Each token's group, numbered as met; a bracket belongs to the group it opens or closes in, and a
    // closing bracket never opened starts a group of its own for what follows.
    const int32_t open = Guard.Separator;
    const int32_t close = Guard.Ends;
    const int32_t than = Guard.Source;
    const int32_t *kinds = KindsData();
    const int count = KindsCount();
    std::vector<int32_t> group(static_cast<std::size_t>(count));
    std::vector<TGroupCount> counts(1);
    std::vector<int32_t> outer;
    int32_t current = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t kind = kinds[i];
        if (kind == close) {
            group[static_cast<std::size_t>(i)] = current;
            if (outer.empty()) {
                current = static_cast<int32_t>(counts.size());
                counts.emplace_back();
            } else {
                current = outer.back();
                outer.pop_back();
            }
            continue;
        }
        group[static_cast<std::size_t>(i)] = current;
        if (kind == open) {
            outer.push_back(current);
            current = static_cast<int32_t>(counts.size());
            counts.emplace_back();
        } else if (InSet(Guard.Set, kind)) {
            ++counts[static_cast<std::size_t>(current)].Kind;
        } else if (kind == than) {
            ++counts[static_cast<std::size_t>(current)].Than;
        }
    }
    Passes.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TGroupCount &c = counts[static_cast<std::size_t>(group[static_cast<std::size_t>(i)])];
        Passes[static_cast<std::size_t>(i)] = c.Kind < c.Than;
    }
}

void TvqGrammarParser::FilterPredict(int32_t Set, TvqWayPointsList &P)
{
    if (!UseLookaheadFilters || P.IsEmpty())
        return;
    P.Filter([&](TvqWayPoint *p) { return InSet(Set, KindAhead(p, 1)); });
}

namespace {
// To becomes the paths of From that Keep keeps, in order, taking references.
template <class F> void CopyKept(const TvqWayPointsList &From, TvqWayPointsList &To, F &&Keep)
{
    To.Clear();
    To.Reserve(From.Count());
    for (TvqWayPoint *p : From)
        if (p && Keep(p))
            To.Add(p);
}
} // namespace

void TvqGrammarParser::CopyPredicted(int32_t Set, const TvqWayPointsList &From, TvqWayPointsList &To)
{
    if (!UseLookaheadFilters)
        To.Assign(From);
    else
        CopyKept(From, To, [&](const TvqWayPoint *p) { return InSet(Set, KindAhead(p, 1)); });
}

// (Inlined where asked: it runs for most options and loops that leave where their rule may end.)
[[gnu::always_inline]] inline int TvqGrammarParser::AskLevelFollows(int Level, int32_t Kind, int Levels) const
{
    // The tables are read through locals and Kind's word and bit worked out once: through the members
    // each level loaded them all again (about 22 instructions a level, about 8 levels an ask).
    const int32_t *refs = FLevelRef.data();
    const int32_t *restFirst = FRestFirst;
    const uint64_t *sets = FSets;
    const TvqPackedElement *packed = FPacked;
    const bool known = static_cast<uint32_t>(Kind) < FSetBits;
    const int32_t word = known ? Kind >> 6 : 0;
    const uint64_t bit = known ? uint64_t(1) << (Kind & 63) : 0;
    const int filled = FFollowsUpTo;
    const int last = std::max(filled, Level - Levels);
    for (int k = Level; k > last; --k) {
        const int32_t ref = refs[k];
        if (ref < 0)
            return ref == kTextEndLevel ? Kind == 0 : (sets[FRuleFollow[~ref] + word] & bit) != 0;
        if (sets[restFirst[ref] + word] & bit)
            return 1;
        if (!(packed[ref].Flags & TvqPackedElement::pfOpenEnd))
            return 0;
    }
    return last != filled ? -1 : FilledLevelFollows(filled, Kind);
}

bool TvqGrammarParser::FollowsUnfilled(int32_t Kind) const
{
    return AskLevelFollows(FDepth, Kind, 16) != 0;
}

bool TvqGrammarParser::UnfilledLevelFollows(int Level, int32_t Kind)
{
    // Each level's set is its reference's rest, united with the level above where that rest can be
    // empty (FillLevelFollows): the first level that holds Kind or ends the union answers. A deep
    // nesting of open ends is filled instead, so that asking at every level stays linear in the depth.
    const int asked = AskLevelFollows(Level, Kind, 8);
    if (asked >= 0)
        return asked != 0;
    // Where the fill would take more than 16 levels, the next 16 are asked first: mostly one of them
    // answers (a deep nesting's every level is still filled once).
    if (Level - FFollowsUpTo > 16) {
        const int further = AskLevelFollows(Level - 8, Kind, 16);
        if (further >= 0)
            return further != 0;
    }
    FillLevelFollows(Level);
    return FilledLevelFollows(Level, Kind);
}

void TvqGrammarParser::FillLevelFollows(int Level)
{
    const std::size_t words = FSetWords;
    if (FLevelFollows.size() < (static_cast<std::size_t>(Level) + 1) * words)
        FLevelFollows.resize((static_cast<std::size_t>(Level) + 16) * words);
    for (int k = FFollowsUpTo + 1; k <= Level; ++k) {
        const int32_t ref = FLevelRef[static_cast<std::size_t>(k)];
        uint64_t *out = FLevelFollows.data() + static_cast<std::size_t>(k) * words;
        if (ref == kTextEndLevel) {
            std::fill_n(out, words, 0);
            out[0] = 1; // the end token's kind, 0
            continue;
        }
        if (ref < 0) {
            std::copy_n(FSets + FRuleFollow[~ref], words, out);
            continue;
        }
        const uint64_t *rest = FSets + FRestFirst[ref];
        if (Packed(ref).Flags & TvqPackedElement::pfOpenEnd) {
            // Level 1 is the start rule's, so a reference stands at level 2 or deeper.
            const uint64_t *outer = out - words;
            for (std::size_t w = 0; w < words; ++w)
                out[w] = rest[w] | outer[w];
        } else {
            std::copy_n(rest, words, out);
        }
    }
    FFollowsUpTo = Level;
}

void TvqGrammarParser::CopyContinuing(const TvqPackedElement &E, const TvqWayPointsList &From,
                                      TvqWayPointsList &To)
{
    if (!UseLookaheadFilters) {
        To.Assign(From);
        return;
    }
    // The answer depends on the kind alone, and paths before one kind mostly come together (Continues
    // may climb several levels to give it).
    int32_t lastKind = INT32_MIN;
    bool keep = false;
    CopyKept(From, To, [&](const TvqWayPoint *p) {
        const int32_t kind = KindAhead(p, 1);
        if (kind != lastKind) {
            lastKind = kind;
            keep = Continues(E, kind);
        }
        return keep;
    });
}

void TvqGrammarParser::AddContinuingExits(const TvqPackedElement &E, TvqWayPointsList &Exits,
                                          const TvqWayPointsList &List)
{
    if (!UseLookaheadFilters) {
        AddExitPaths(Exits, List, 0);
        return;
    }
    // Each exit is the path, added, then continued in its slot from this thread's records (the new way
    // point takes over the reference Add took): the out-of-line NewWayPoint cost three times as much.
    // The answer of Continues is kept for the last kind, as in CopyContinuing.
    int32_t lastKind = INT32_MIN;
    bool keep = false;
    for (TvqWayPoint *p : List) {
        const int32_t kind = KindAhead(p, 1);
        if (kind != lastKind) {
            lastKind = kind;
            keep = Continues(E, kind);
        }
        if (keep) {
            Exits.Add(p);
            const int last = Exits.Count() - 1;
            TvqWayPoint *exit = p;
            FWayPoints->Continue(exit, 0);
            Exits.PutItem(last, exit);
        }
    }
}

void TvqGrammarParser::RefuseTooDeep(TvqWayPointsList &P)
{
    if (!FTooDeep) {
        FTooDeep = true;
        FTooDeepAt =
            P.IsEmpty() ? std::max(FurthestTokenIndex(), FCarriedFurthest) + 1 : P.GetItem(0)->TokenIndex + 1;
        FTooDeepFurthest = FurthestTokenIndex();
        FTooDeepDropped = FDroppedInFirstPass;
        ++FTooDeepRefusals;
    }
    P.Clear();
}

void TvqGrammarParser::RaiseTooDeep()
{
    // The recognition stands as it stood where the error was found.
    FTooDeep = false;
    FDroppedInFirstPass = FTooDeepDropped;
    ResetFurthest();
    RaiseFurthest(FTooDeepFurthest);
    throw EvqSQLError::CreateFromToken(
        GetQBLocalizer()->Translate(QStringLiteral("vqQBStatementTooDeep"),
                                    QStringLiteral("The statement is nested too deeply.")),
        Scanner()->GetToken(FTooDeepAt));
}

void TvqGrammarParser::RunElement(int Element, TvqWayPointsList &P, bool Guarded)
{
    // Nearly every step runs on one path: a token and a lone alternative's decision spare it the list's
    // loops (inlined: a call would cost what they save).
    const auto expect = [ this, &P ](int32_t Kind) __attribute__((always_inline))
    {
        if (P.Count() != 1) {
            ExpectToken(P, Kind);
            return;
        }
        TvqWayPoint *p = P.GetItem(0);
        const int index = AdvanceWayPoint(p);
        if (KindAhead(p, 0) != Kind)
            P.Clear();
        else
            RaiseFurthest(index);
    };
    const auto record = [ this, &P ](int32_t Decision) __attribute__((always_inline))
    {
        if (P.Count() != 1) {
            Record(P, Decision);
            return;
        }
        TvqWayPoint *p = P.GetItem(0);
        FWayPoints->Continue(p, Decision);
        P.PutItem(0, p);
    };
    // A rule reference runs the rule's body in the same call, one level deeper; so do a branch taken
    // on the paths themselves and the last part of a sequence.
    struct TDepthRestore
    {
        int &Depth;
        const int Saved;
        ~TDepthRestore() { Depth = Saved; }
    } restore{FDepth, FDepth};
    for (bool first = true;; first = false) {
        if (P.IsEmpty())
            return;
        if (!first && FLoneStep && P.Count() == 1) {
            Step(Element, P, Guarded);
            return;
        }
        const TvqPackedElement *element = &Packed(Element);
        for (;;) {
            // A branch's guards ran where it was taken (before its decision was recorded, to save the
            // copy); only the elements it leads to are guarded here.
            if ((element->Flags & TvqPackedElement::pfGuards) && !Guarded && !ApplyGuards(*element, P))
                return;
            Guarded = false;
            if (element->Kind != TvqGrammarExpr::RuleRef)
                break;
            if (FDepth >= FDepthLimit && !DepthLimitReached(P))
                return;
            ++FDepth;
            EnterLevel(FDepth, IndexOf(*element));
            if (element->Flags & TvqPackedElement::pfReused) {
                ++FReusedRuleEntries;
                if (ReuseRuleResults && RunReused(*element, P)) {
                    NoteSize(P);
                    return;
                }
            }
            element = &Packed(element->Link);
        }
        const TvqPackedElement &e = *element;
        switch (e.Kind) {
        case TvqGrammarExpr::Token:
            expect(e.Value);
            break;
        case TvqGrammarExpr::Sequence: {
            if (e.Count == 0)
                break;
            const int32_t *c = FChildren + e.Link;
            const int32_t *last = c + e.Count - 1;
            for (; c != last; ++c) {
                // A plain token needs no call of its own.
                const TvqPackedElement &child = Packed(*c);
                if (child.Flags & TvqPackedElement::pfGuards)
                    Run(*c, P);
                else if (child.Kind == TvqGrammarExpr::Token)
                    expect(child.Value);
                else if (child.Kind == TvqGrammarExpr::Option) {
                    // Options and loops need no pass through Run either (no guards, no depth change).
                    const int branch = RunOption(child, P);
                    if (branch >= 0)
                        Run(branch, P, true);
                    NoteSize(P);
                } else if (child.Kind == TvqGrammarExpr::Loop) {
                    RunLoop(child, P);
                    NoteSize(P);
                } else
                    Run(*c, P);
                if (P.IsEmpty())
                    break;
            }
            if (P.IsEmpty())
                break;
            Element = *last;
            continue;
        }
        case TvqGrammarExpr::Option:
            Element = RunOption(e, P);
            if (Element >= 0) {
                Guarded = true;
                continue;
            }
            break;
        case TvqGrammarExpr::Choice: {
            // Mostly every path stands before the same token and one alternative can start there: it goes
            // on with the paths themselves, in this call.
            int32_t next = 0;
            if (!SameNextKind(P, next)) {
                RunChoice(e, P);
                break;
            }
            int32_t single = 0;
            const uint16_t *list = nullptr;
            const int count = AlternativesFor(e, next, single, list);
            if (count > 1) {
                // Alternatives that share the next token mostly part at the token after it: where one
                // alone goes on, it too runs on the paths themselves (a choice that merges ties still
                // merges those it leaves).
                uint16_t kept[64];
                const int n = KeepBySecondKind(e, P, next, list, count, kept);
                if (n != 1 || (e.Flags & TvqPackedElement::pfMergeTies)) {
                    if (n < 0)
                        RunAlternatives(e, P, list, count);
                    else
                        RunAlternatives(e, P, kept, n);
                    break;
                }
                single = kept[0];
            } else if (count == 0) {
                P.Clear();
                break;
            }
            Element = FChildren[e.Link + single];
            if (!ApplyGuards(Packed(Element), P))
                break;
            record(single);
            Guarded = true;
            continue;
        }
        case TvqGrammarExpr::Loop:
            RunLoop(e, P);
            break;
        default:
            break;
        }
        NoteSize(P);
        return;
    }
}

int TvqGrammarParser::RunOption(const TvqPackedElement &E, TvqWayPointsList &P)
{
    const TvqPackedElement &body = Packed(E.Link);
    int32_t next = 0;
    if (SameNextKind(P, next)) {
        // Every path stands before the same token: when only one of skipping and taking the option can
        // go on from it, that one runs on the paths themselves.
        bool skip = InSet(E.Continuation, next);
        bool take = InSet(body.Predict, next);
        if (skip && take)
            skip = Continues(E, next);
        if (skip && take) {
            // Both mostly part at the token after the next.
            const int ways = WaysBySecondKind(E, P, next);
            skip = ways & 1;
            take = ways & 2;
        }
        if (!skip) {
            if (!take)
                P.Clear();
            else if (ApplyGuards(body, P)) {
                Record(P, 1);
                return E.Link;
            }
            return -1;
        }
        if (!take) {
            if (ApplySkipGuards(E, P))
                Record(P, 0);
            return -1;
        }
    } else if (UseLookaheadFilters && !P.IsEmpty() && !(body.Flags & TvqPackedElement::pfGuards) &&
               std::none_of(P.begin(), P.end(),
                            [&](const TvqWayPoint *p) { return InSet(body.Predict, KindAhead(p, 1)); })) {
        // Paths before several kinds, none of which the body can start with (paths that parted at an
        // option both ways, going on to the end): each skips, where it can go on, as RunOptionBothWays
        // would leave them, but in place, without the copy of the paths and the run of the body on none.
        if (FTooDeep) [[unlikely]] {
            P.Clear();
            return -1;
        }
        int32_t lastKind = INT32_MIN;
        bool keep = false;
        P.Filter([&](const TvqWayPoint *p) {
            const int32_t kind = KindAhead(p, 1);
            if (kind != lastKind) {
                lastKind = kind;
                keep = Continues(E, kind);
            }
            return keep;
        });
        if (ApplySkipGuards(E, P))
            Record(P, 0);
        return -1;
    }
    RunOptionBothWays(E, P);
    return -1;
}

void TvqGrammarParser::RunOptionBothWays(const TvqPackedElement &E, TvqWayPointsList &P)
{
    const TvqPackedElement &body = Packed(E.Link);
    TListLease skip(*this);
    CopyContinuing(E, P, *skip);
    if (ApplySkipGuards(E, *skip))
        Record(*skip, 0);
    // (The body runs beside the skip's paths: see FSplitRuns.)
    const bool apart = !skip->IsEmpty();
    if (ApplyGuards(body, P)) {
        FilterPredict(body.Predict, P);
        if (!P.IsEmpty()) {
            Record(P, 1);
            FSplitRuns += apart;
            Run(E.Link, P, true);
            FSplitRuns -= apart;
        }
    }
    if (!P.IsEmpty())
        P.AddAll(*skip);
    else if (!FTooDeep) [[likely]]
        P.MoveFrom(*skip);
}

bool TvqGrammarParser::AllBeforeKind(const TvqWayPointsList &P, int32_t Kind) const
{
    for (TvqWayPoint *p : P)
        if (KindAhead(p, 1) != Kind)
            return false;
    return true;
}

void TvqGrammarParser::RunChoice(const TvqPackedElement &E, TvqWayPointsList &P)
{
    // (RunElement takes the paths that stand before one token.)
    RunAlternatives(E, P, nullptr, E.Count);
}

namespace {
constexpr int kFewKinds = 8;
constexpr int kFewChosen = 64;
// Choices of fewer alternatives copy the paths for each, which costs less than choosing among them.
constexpr int kFewChosenFrom = 16;

// For a choice whose paths stand before several kinds: the alternatives whose prediction holds one of
// those kinds, in order, into Chosen, each with whether it holds them all (Whole), and how many; -1
// where the kinds or those alternatives are many. Entries, AltKinds and Lists are the choice's table
// of alternatives by kind (see AlternativesFor).
[[gnu::noinline]] int ChooseByNextKinds(const TvqWayPointsList &P, const int32_t *KindsData,
                                        const uint32_t *Entries, int32_t AltKinds, const uint16_t *Lists,
                                        uint16_t *Chosen, uint8_t *Whole)
{
    int32_t kinds[kFewKinds];
    int kindCount = 0;
    int32_t last = INT32_MIN;
    for (const TvqWayPoint *p : P) {
        const int32_t kind = KindsData[p->TokenIndex + 1];
        if (kind == last || std::find(kinds, kinds + kindCount, kind) != kinds + kindCount)
            continue;
        if (kindCount == kFewKinds)
            return -1;
        last = kind;
        kinds[kindCount++] = kind;
    }
    // Each kind's alternatives, in order (a lone one as a list of one), merged.
    const uint16_t *at[kFewKinds];
    const uint16_t *end[kFewKinds];
    uint16_t single[kFewKinds];
    int lists = 0;
    for (int j = 0; j < kindCount; ++j) {
        const int32_t kind = kinds[j];
        if (kind < 0 || kind >= AltKinds)
            continue;
        const uint32_t entry = Entries[kind];
        if (entry & 1) {
            single[lists] = static_cast<uint16_t>(entry >> 1);
            at[lists] = &single[lists];
            end[lists] = at[lists] + 1;
        } else {
            const uint16_t *list = Lists + (entry >> 1);
            at[lists] = list + 1;
            end[lists] = list + 1 + *list;
        }
        ++lists;
    }
    int n = 0;
    for (;;) {
        int next = INT_MAX;
        for (int j = 0; j < lists; ++j)
            if (at[j] != end[j] && *at[j] < next)
                next = *at[j];
        if (next == INT_MAX)
            return n;
        int holding = 0;
        for (int j = 0; j < lists; ++j)
            if (at[j] != end[j] && *at[j] == next) {
                ++at[j];
                ++holding;
            }
        if (n == kFewChosen)
            return -1;
        Chosen[n] = static_cast<uint16_t>(next);
        Whole[n] = holding == kindCount;
        ++n;
    }
}

// ChooseByNextKinds's lists, one per RunAlternatives call open on this thread that has needed one
// (outermost first), taken and given back in the order the calls nest: a frame of their own would
// deepen every level of a deep nesting. The flags (Whole) follow the alternatives, kFewChosen places on.
struct TChosenAlternatives
{
    uint16_t Alternatives[kFewChosen];
    uint8_t Whole[kFewChosen];
};
thread_local std::vector<std::unique_ptr<TChosenAlternatives>> tChosen;
thread_local std::size_t tChosenLevel = 0;

// ChooseByNextKinds into the next list, which List then points at and the caller gives back (--tChosenLevel)
// when done; -1 (nothing taken) where it gives that.
[[gnu::noinline]] int TakeChosen(const TvqWayPointsList &P, const int32_t *KindsData, const uint32_t *Entries,
                                 int32_t AltKinds, const uint16_t *Lists, const uint16_t *&List)
{
    if (tChosenLevel == tChosen.size())
        tChosen.push_back(std::make_unique<TChosenAlternatives>());
    TChosenAlternatives *c = tChosen[tChosenLevel].get();
    const int n = ChooseByNextKinds(P, KindsData, Entries, AltKinds, Lists, c->Alternatives, c->Whole);
    if (n >= 0) {
        List = c->Alternatives;
        ++tChosenLevel;
    }
    return n;
}

// Whether chosen alternative I (of a list TakeChosen gave, the Alternatives its record begins with) takes
// every path.
bool ChosenWhole(const uint16_t *List, int I)
{
    static_assert(offsetof(TChosenAlternatives, Alternatives) == 0);
    return reinterpret_cast<const TChosenAlternatives *>(List)->Whole[I];
}
} // namespace

void TvqGrammarParser::RunAlternatives(const TvqPackedElement &E, TvqWayPointsList &P, const uint16_t *List,
                                       int Count)
{
    const int32_t *children = FChildren + E.Link;
    if (Count <= 1 && List) {
        // One alternative runs on the paths themselves.
        if (Count == 0 || !ApplyGuards(Packed(children[List[0]]), P)) {
            P.Clear();
            return;
        }
        Record(P, List[0]);
        Run(children[List[0]], P, true);
        if (FTooDeep) [[unlikely]]
            P.Clear();
        else if (E.Flags & TvqPackedElement::pfMergeTies)
            DropTies(P);
        return;
    }
    TListLease saved(*this);
    TListLease result(*this);
    saved->MoveFrom(P);
    // Without the table's list for one kind (the paths stand before several): the alternatives that may
    // start with one of them, where they are few of many, each taking every path where its prediction
    // holds all those kinds, with no test per path and none for the others (a DB2 expression's choice
    // tried some 240 alternatives, all but a few on no path, on every path of a CASE nesting's ENDs).
    // Their list is leased outside the frame, which deep nestings repeat.
    bool chosen = false;
    if (!List && Count > kFewChosenFrom && UseLookaheadFilters) {
        const int n = TakeChosen(*saved, KindsData(), FAltEntries + E.AltStart, E.AltKinds, FAltLists, List);
        if (n >= 0) {
            Count = n;
            chosen = true;
        }
    }
    // Only the alternatives whose prediction holds the next token, from the table built with the grammar,
    // or every one on a copy of the paths that may start it; the last takes the saved paths instead.
    for (int i = 0; i < Count; ++i) {
        const int32_t k = List ? List[i] : i;
        if (List) {
            if (i + 1 == Count) {
                P.MoveFrom(*saved);
                if (chosen && !ChosenWhole(List, i))
                    FilterPredict(Packed(children[k]).Predict, P);
            } else if (!chosen || ChosenWhole(List, i)) {
                P.Assign(*saved);
            } else {
                CopyPredicted(Packed(children[k]).Predict, *saved, P);
            }
        } else if (i + 1 == Count) {
            P.MoveFrom(*saved);
            FilterPredict(Packed(children[k]).Predict, P);
        } else {
            CopyPredicted(Packed(children[k]).Predict, *saved, P);
        }
        if (!P.IsEmpty() && ApplyGuards(Packed(children[k]), P)) {
            Record(P, k);
            // (Beside the alternatives still to run, or the paths those before left: see FSplitRuns.)
            const bool apart = i + 1 < Count || !result->IsEmpty();
            FSplitRuns += apart;
            Run(children[k], P, true);
            FSplitRuns -= apart;
            if (!P.IsEmpty()) {
                if (result->IsEmpty()) {
                    // The alternatives after this one run after another left paths (see
                    // CapturesInContext).
                    ++FLaterAlternatives;
                    result->MoveFrom(P);
                } else {
                    result->AddAll(P);
                }
            }
        }
        if (FTooDeep) [[unlikely]]
            break;
    }
    tChosenLevel -= chosen;
    FLaterAlternatives -= !result->IsEmpty();
    if (FTooDeep) [[unlikely]]
        return;
    P.MoveFrom(*result);
    if (E.Flags & TvqPackedElement::pfMergeTies)
        DropTies(P);
}

// Which alternatives of a choice can go on past the token after the next one. Choices whose
// alternatives share a first token (a name that starts a column, a call and a qualified name) ran every
// one of them on a copy of the paths, and all but one died a token later. Whether an alternative can
// take the second token after the first is a property of the grammar and the two kinds, worked out here
// once per alternative and pair of kinds as the paths ask. The guards a path meets before the first token
// read these two kinds (or tokens further on, their text, or the parse: then the alternative runs);
// guards after it only drop paths, so the second kinds found are a superset of what a run takes.
struct TvqGrammarParser::TSecondKinds
{
    enum TGuardResult { grPass, grFail, grUnknown };
    // The ways into an element before kinds A and B. Reads: some way reads A (its guards passed). Takes:
    // some way reads B right after A; EndsAfter: some way reads A and can then end. Unknown: a guard that
    // the two kinds do not decide stands before A. Depth: how many rule levels below the element a path
    // of it can stand before it reads B.
    struct TWays
    {
        bool Reads = false;
        bool Takes = false;
        bool EndsAfter = false;
        bool Unknown = false;
        int Depth = 0;
    };
    // For a choice and two kinds: the alternatives kept (a bit each), whether one dropped would have read
    // the first token, and the deepest level below the choice one dropped would have entered.
    struct TChoice
    {
        uint64_t Key = ~uint64_t(0);
        uint64_t Kept = 0;
        int Depth = 0;
        bool Dropped = false;
        bool Reads = false;
        // An option's ways that go on only where B may follow where they end, having read A: skipping
        // (bit 0) at the end of the option's rule, taking (bit 1) after the option; and how deep they go.
        uint64_t Follows = 0;
        int FollowDepth = 0;
        // Skipping ends so where B follows the rule nowhere: no level above lets it go on.
        bool SkipEndsDead = false;
    };

    const TvqGrammarParser &Parser;
    const TvqGrammar &Grammar;
    std::unordered_map<uint64_t, TWays> Ways;
    std::unordered_map<uint64_t, TGuardResult> Empty;
    std::unordered_map<uint64_t, TChoice> Choices;
    // The choices asked last, by a hash of their key: most asks repeat one of a few. In 512 places the
    // pairs of kinds a bench corpus asks about pushed one another out (Sybase: about a hundred times a
    // pass).
    static constexpr int kRecentBits = 11;
    std::vector<TChoice> Recent = std::vector<TChoice>(std::size_t(1) << kRecentBits);
    std::vector<int32_t> CornerOf;
    // Each element's parent in its rule (-1 for a rule's body): options ask what follows them.
    std::vector<int32_t> ParentOf;
    // Each element's next part in its sequence (-1: the last, or no part of one): where an option is
    // skipped or a loop left, a path meets its guards first.
    std::vector<int32_t> NextOf;
    std::unordered_map<uint64_t, TWays> Rests;

    explicit TSecondKinds(const TvqGrammarParser &P)
        : Parser(P), Grammar(P.FGrammar), CornerOf(static_cast<std::size_t>(P.FGrammar.ElementCount()), -1),
          ParentOf(static_cast<std::size_t>(P.FGrammar.ElementCount()), -1),
          NextOf(static_cast<std::size_t>(P.FGrammar.ElementCount()), -1)
    {
        for (int i = 0; i < P.FGrammar.ElementCount(); ++i) {
            const std::vector<int> &children = Element(i).Children;
            for (int c : children)
                ParentOf[static_cast<std::size_t>(c)] = i;
            if (Element(i).Kind == TvqGrammarExpr::Sequence)
                for (std::size_t c = 0; c + 1 < children.size(); ++c)
                    NextOf[static_cast<std::size_t>(children[c])] = children[c + 1];
        }
    }

    const TvqGrammarElement &Element(int Index) const { return Grammar.Element(Index); }
    int Body(int Index) const { return Parser.Packed(Index).Link; }
    static uint64_t KeyOf(int Index, int32_t A, int32_t B)
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(Index)) << 32 | static_cast<uint64_t>(A) << 16 |
               static_cast<uint64_t>(B);
    }

    // Element Index's guards (or skip guards) for a path before kinds A and B.
    TGuardResult Guards(int Index, bool Skip, int32_t A, int32_t B) const
    {
        const TvqPackedElement &e = Parser.Packed(Index);
        if (!(e.Flags & (Skip ? TvqPackedElement::pfSkipGuards : TvqPackedElement::pfGuards)))
            return grPass;
        const TvqPackedGuard *g = Parser.GuardListOf(e, Skip);
        for (; g->Kind >= 0; ++g) {
            switch (g->Kind) {
            case TvqGuard::gkNextIn:
                if (!Parser.InSet(g->Set, A))
                    return grFail;
                break;
            case TvqGuard::gkNextNotIn:
            case TvqGuard::gkSecondNextNotIn:
            case TvqGuard::gkAheadNotIn:
                if (g->Source != 1 && g->Source != 2)
                    return grUnknown;
                if (Parser.InSet(g->Set, g->Source == 1 ? A : B))
                    return grFail;
                break;
            case TvqGuard::gkPlainListAtLeast:
                // As PlainListShorter, as far as the two kinds go.
                if (!Parser.InSet(g->Set, A))
                    break;
                if (B != g->Separator)
                    return grFail;
                if (g->Source > 1)
                    return grUnknown;
                break;
            case TvqGuard::gkPlainListEndsIn:
                // As PlainListEndsOutside, as far as the two kinds go.
                if (!Parser.InSet(g->Set, A))
                    break;
                if (B != g->Separator) {
                    if (!Parser.InSet(g->Ends, B) && !Parser.InSet(g->Ends, g->Separator))
                        return grFail;
                    break;
                }
                if (g->Source > 1)
                    return grUnknown;
                break;
            case TvqGuard::gkAheadPair: {
                // As PairPasses, as far as the two kinds go. Where its first kind passes, a pair passes
                // in every recognition; elsewhere one of the first recognition drops only in that one,
                // which an answer kept for both cannot tell.
                if (g->Source != 1 && g->Source != 2)
                    return grUnknown;
                if (!Parser.InSet(g->Set, g->Source == 1 ? A : B))
                    break;
                if (g->Source == 2 || (g->Separator & TvqGuard::kPairFirstRecognition))
                    return grUnknown;
                if (Parser.InSet(g->Ends, B) != ((g->Separator & TvqGuard::kPairThenIn) != 0))
                    return grFail;
                break;
            }
            default:
                return grUnknown;
            }
        }
        return grPass;
    }

    int Corner(int Index)
    {
        int32_t &known = CornerOf[static_cast<std::size_t>(Index)];
        if (known >= 0)
            return known;
        const TvqGrammarElement &e = Element(Index);
        int depth = 0;
        switch (e.Kind) {
        case TvqGrammarExpr::RuleRef:
            depth = 1 + Corner(Body(Index));
            break;
        case TvqGrammarExpr::Option:
        case TvqGrammarExpr::Loop:
            depth = Corner(Body(Index));
            break;
        case TvqGrammarExpr::Sequence:
            for (int c : e.Children) {
                depth = std::max(depth, Corner(c));
                if (!Element(c).Nullable)
                    break;
            }
            break;
        case TvqGrammarExpr::Choice:
            for (int c : e.Children)
                depth = std::max(depth, Corner(c));
            break;
        default:
            break;
        }
        CornerOf[static_cast<std::size_t>(Index)] = depth;
        return depth;
    }

    // Whether nullable element Index has a way to match empty for a path before A and B.
    TGuardResult EmptyWay(int Index, int32_t A, int32_t B)
    {
        const uint64_t key = KeyOf(Index, A, B);
        const auto found = Empty.find(key);
        if (found != Empty.end())
            return found->second;
        const TvqGrammarElement &e = Element(Index);
        TGuardResult r = Guards(Index, false, A, B);
        // Of several ways, one passing is enough.
        const auto either = [](TGuardResult X, TGuardResult Y) {
            return X == grPass || Y == grPass         ? grPass
                   : X == grUnknown || Y == grUnknown ? grUnknown
                                                      : grFail;
        };
        if (r != grFail) {
            TGuardResult ways = grFail;
            switch (e.Kind) {
            case TvqGrammarExpr::RuleRef:
                ways = EmptyWay(Body(Index), A, B);
                break;
            case TvqGrammarExpr::Option:
                ways = Guards(Index, true, A, B);
                if (Element(Body(Index)).Nullable)
                    ways = either(ways, EmptyWay(Body(Index), A, B));
                break;
            case TvqGrammarExpr::Loop:
                // An iteration that reads nothing is dropped: only leaving at once.
                ways = Guards(Index, true, A, B);
                break;
            case TvqGrammarExpr::Sequence:
                ways = grPass;
                for (int c : e.Children) {
                    const TGuardResult part = EmptyWay(c, A, B);
                    if (part == grFail) {
                        ways = grFail;
                        break;
                    }
                    if (part == grUnknown)
                        ways = grUnknown;
                }
                break;
            case TvqGrammarExpr::Choice:
                for (int c : e.Children)
                    if (Element(c).Nullable)
                        ways = either(ways, EmptyWay(c, A, B));
                break;
            case TvqGrammarExpr::Nothing:
                ways = grPass;
                break;
            default:
                break;
            }
            r = ways == grFail ? grFail : r == grUnknown || ways == grUnknown ? grUnknown : grPass;
        }
        Empty.emplace(key, r);
        return r;
    }

    // The ways into Index that read A first (A is in its FIRST set), for a path before A and B.
    TWays Into(int Index, int32_t A, int32_t B)
    {
        const uint64_t key = KeyOf(Index, A, B);
        const auto found = Ways.find(key);
        if (found != Ways.end())
            return found->second;
        TWays r;
        const TvqGrammarElement &e = Element(Index);
        const TGuardResult own = Guards(Index, false, A, B);
        if (own == grUnknown)
            r.Unknown = true;
        else if (own == grPass) {
            const auto merge = [&](const TWays &S, int Below) {
                r.Takes = r.Takes || S.Takes;
                r.Reads = r.Reads || S.Reads;
                r.Unknown = r.Unknown || S.Unknown;
                r.EndsAfter = r.EndsAfter || S.EndsAfter;
                r.Depth = std::max(r.Depth, Below + S.Depth);
            };
            switch (e.Kind) {
            case TvqGrammarExpr::Token:
                r.Reads = r.EndsAfter = e.Value == A;
                break;
            case TvqGrammarExpr::RuleRef:
            case TvqGrammarExpr::Option: {
                const int body = Body(Index);
                const int below = e.Kind == TvqGrammarExpr::RuleRef ? 1 : 0;
                r.Depth = below + Corner(body);
                if (Element(body).First.Contains(A))
                    merge(Into(body, A, B), below);
                break;
            }
            case TvqGrammarExpr::Loop: {
                const int body = Body(Index);
                r.Depth = Corner(body);
                if (Element(body).First.Contains(A)) {
                    TWays s = Into(body, A, B);
                    if (s.EndsAfter) {
                        // Another iteration, or the loop's end.
                        s.Takes = s.Takes || Element(body).First.Contains(B);
                        s.Depth = std::max(s.Depth, Corner(body));
                    }
                    merge(s, 0);
                }
                break;
            }
            case TvqGrammarExpr::Sequence: {
                const std::vector<int> &parts = e.Children;
                for (std::size_t i = 0; i < parts.size() && !r.Unknown; ++i) {
                    const int c = parts[i];
                    r.Depth = std::max(r.Depth, Corner(c));
                    if (Element(c).First.Contains(A)) {
                        TWays s = Into(c, A, B);
                        if (s.EndsAfter) {
                            // The parts after c, as far as they can be empty, may read B.
                            bool restEmpty = true;
                            for (std::size_t j = i + 1; j < parts.size() && restEmpty; ++j) {
                                s.Takes = s.Takes || Element(parts[j]).First.Contains(B);
                                s.Depth = std::max(s.Depth, Corner(parts[j]));
                                restEmpty = Element(parts[j]).Nullable;
                            }
                            s.EndsAfter = restEmpty;
                        }
                        merge(s, 0);
                    }
                    if (!Element(c).Nullable)
                        break;
                    // Past c empty on the way to A.
                    const TGuardResult empty = EmptyWay(c, A, B);
                    if (empty == grUnknown)
                        r.Unknown = true;
                    if (empty == grFail)
                        break;
                }
                break;
            }
            case TvqGrammarExpr::Choice:
                for (int c : e.Children) {
                    r.Depth = std::max(r.Depth, Corner(c));
                    if (Element(c).First.Contains(A))
                        merge(Into(c, A, B), 0);
                }
                break;
            default:
                break;
            }
        }
        Ways.emplace(key, r);
        return r;
    }

    // For ways that read A and ended element At: whether what follows At in its rule can read B (Takes),
    // or the rule can end there (EndsAfter); Unknown at a loop around At.
    void After(int At, int32_t B, TWays &S)
    {
        for (int at = At;;) {
            const int parent = ParentOf[static_cast<std::size_t>(at)];
            if (parent < 0) {
                // The rule's end: where B may follow the rule somewhere, the levels above decide.
                S.EndsAfter = S.EndsAfter || Element(at).Continuation.Contains(B);
                return;
            }
            const TvqGrammarElement &up = Element(parent);
            if (up.Kind == TvqGrammarExpr::Loop) {
                S.Unknown = true;
                return;
            }
            if (up.Kind == TvqGrammarExpr::Sequence) {
                const std::vector<int> &parts = up.Children;
                for (auto i = std::find(parts.begin(), parts.end(), at) + 1; i != parts.end(); ++i) {
                    S.Takes = S.Takes || Element(*i).First.Contains(B);
                    S.Depth = std::max(S.Depth, Corner(*i));
                    if (!Element(*i).Nullable)
                        return;
                }
            }
            at = parent;
        }
    }

    // The ways after Index to the end of its rule that read A first, for a path before A and B: a way
    // that reaches a loop around Index, or the rule's end before it reads A, is Unknown; EndsAfter: a
    // way that reads A and then can end the rule.
    TWays Rest(int Index, int32_t A, int32_t B)
    {
        const uint64_t key = KeyOf(Index, A, B);
        const auto found = Rests.find(key);
        if (found != Rests.end())
            return found->second;
        TWays r;
        for (int at = Index;;) {
            const int parent = ParentOf[static_cast<std::size_t>(at)];
            if (parent < 0 || Element(parent).Kind == TvqGrammarExpr::Loop) {
                r.Unknown = true;
                break;
            }
            const TvqGrammarElement &up = Element(parent);
            if (up.Kind == TvqGrammarExpr::Sequence) {
                // As Into's sequence, from the part after this one.
                const std::vector<int> &parts = up.Children;
                std::size_t i =
                    static_cast<std::size_t>(std::find(parts.begin(), parts.end(), at) - parts.begin());
                bool passed = true;
                for (++i; i < parts.size() && passed && !r.Unknown; ++i) {
                    const int c = parts[i];
                    r.Depth = std::max(r.Depth, Corner(c));
                    if (Element(c).First.Contains(A)) {
                        TWays s = Into(c, A, B);
                        if (s.EndsAfter) {
                            s.EndsAfter = false;
                            After(c, B, s);
                        }
                        r.Takes = r.Takes || s.Takes;
                        r.EndsAfter = r.EndsAfter || s.EndsAfter;
                        r.Reads = r.Reads || s.Reads;
                        r.Unknown = r.Unknown || s.Unknown;
                        r.Depth = std::max(r.Depth, s.Depth);
                    }
                    const TGuardResult empty = Element(c).Nullable ? EmptyWay(c, A, B) : grFail;
                    if (empty == grUnknown)
                        r.Unknown = true;
                    passed = empty != grFail;
                }
                if (!passed || r.Unknown)
                    break;
            }
            at = parent;
        }
        Rests.emplace(key, r);
        return r;
    }

    // The alternatives of choice Index, of the Count in List whose prediction holds A, that can take B
    // after A. An option counts as a choice of skipping it (0) and taking its body (1), a loop (its body
    // not nullable) as one of leaving it (0) and an iteration (1).
    const TChoice &Choose(int Index, int32_t A, int32_t B, const uint16_t *List, int Count)
    {
        const uint64_t key = KeyOf(Index, A, B);
        TChoice &recent =
            Recent[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits))];
        if (recent.Key == key) [[likely]]
            return recent;
        return Find(recent, key, Index, A, B, List, Count);
    }
    // Choose past the choices asked last (apart, so that the asks it answers at once stay short): the
    // answer kept or worked out for Key (KeyOf(Index, A, B)), also put in Recent's slot Slot.
    [[gnu::noinline]] const TChoice &Find(TChoice &Slot, uint64_t Key, int Index, int32_t A, int32_t B,
                                          const uint16_t *List, int Count)
    {
        const auto found = Choices.find(Key);
        if (found != Choices.end()) {
            Slot = found->second;
            return Slot;
        }
        TChoice out;
        out.Key = Key;
        const bool loop = Element(Index).Kind == TvqGrammarExpr::Loop;
        const bool option = loop || Element(Index).Kind == TvqGrammarExpr::Option;
        const std::vector<int> &alternatives = Element(Index).Children;
        for (int i = 0; i < Count; ++i) {
            const int k = List[i];
            bool keep;
            TWays s;
            if (option && k == 0) {
                // Skipping (leaving): the skip guards, then the rest of the rule.
                const TGuardResult skip = Guards(Index, true, A, B);
                keep = skip == grUnknown;
                if (skip == grPass) {
                    s = Rest(Index, A, B);
                    keep = s.Takes || s.EndsAfter || s.Unknown;
                }
            } else {
                const int c = option ? Body(Index) : alternatives[static_cast<std::size_t>(k)];
                keep = Element(c).Nullable || !Element(c).First.Contains(A);
                if (!keep) {
                    s = Into(c, A, B);
                    // An iteration that ends after A goes on where B begins another (as Into's loop).
                    if (loop && s.EndsAfter) {
                        s.Takes = s.Takes || Element(c).First.Contains(B);
                        s.Depth = std::max(s.Depth, Corner(c));
                    }
                    // A body or an alternative that ends after A goes on only where B may follow the
                    // choice: where only the levels above can tell, that is asked per path.
                    const TvqGrammarElement &choice = Element(Index);
                    if (!choice.Continuation.Contains(B))
                        s.EndsAfter = false;
                    else if (!option && s.EndsAfter && !s.Takes && !s.Unknown && choice.OpenEnd &&
                             !choice.RestFirst.Contains(B)) {
                        out.Follows |= uint64_t(1) << k;
                        out.FollowDepth = std::max(out.FollowDepth, s.Depth);
                        continue;
                    }
                    keep = s.Takes || s.EndsAfter || s.Unknown;
                }
            }
            if (option && keep && s.EndsAfter && !s.Takes && !s.Unknown) {
                out.Follows |= uint64_t(1) << k;
                out.FollowDepth = std::max(out.FollowDepth, s.Depth);
                // (A safeguard: the follow sets hold the end token wherever a rule can end the text.)
                if (k == 0 && B != 0 && !Grammar.GetRule(Grammar.RuleOf(Index)).Follow.Contains(B))
                    out.SkipEndsDead = true;
                continue;
            }
            if (!keep) {
                out.Dropped = true;
                out.Reads = out.Reads || s.Reads;
                out.Depth = std::max(out.Depth, s.Depth);
            }
            if (keep)
                out.Kept |= uint64_t(1) << k;
        }
        Slot = Choices.emplace(Key, out).first->second;
        return Slot;
    }
};

void TvqGrammarParser::TSecondKindsDelete::operator()(TSecondKinds *Second) const
{
    delete Second;
}

[[gnu::always_inline]] inline bool TvqGrammarParser::LoneGuardsFail(const TvqWayPoint *Path,
                                                                    const TvqPackedGuard *G, bool MayNote)
{
    // As ApplyLoneGuards would test them on a copy of the path; a guard of texts, of the parser or of a
    // table keeps the way (its run tests them all).
    for (const TvqPackedGuard *g = G;; ++g) {
        switch (g->Kind) {
        case -1:
            return false;
        case TvqGuard::gkNextIn:
            if (!InSet(g->Set, KindAhead(Path, 1)))
                return true;
            continue;
        case TvqGuard::gkNextNotIn:
        case TvqGuard::gkSecondNextNotIn:
        case TvqGuard::gkAheadNotIn:
            if (InSet(g->Set, KindFarAhead(Path, g->Source)))
                return true;
            continue;
        case TvqGuard::gkPlainListAtLeast:
            if (PlainListShorter(Path, g->Set, g->Separator, g->Source))
                return true;
            continue;
        case TvqGuard::gkPlainListEndsIn:
            if (PlainListEndsOutside(Path, g->Set, g->Separator, g->Source - 1, g->Ends))
                return true;
            continue;
        case TvqGuard::gkAheadPair:
            if ((g->Separator & TvqGuard::kPairFirstRecognition) && FFirstPass && !MayNote &&
                InSet(g->Set, KindFarAhead(Path, g->Source)))
                return false;
            if (!PairPasses(*g, Path))
                return true;
            continue;
        default:
            return false;
        }
    }
}

int TvqGrammarParser::LoneGuardWays(const TvqPackedElement &E, const TvqWayPoint *Path)
{
    // A loop with skip guards tests them where it begins but not where an iteration ends, and one that
    // notes its rests looks them up before an iteration's guards: such loops run as they are.
    const bool loop = E.Kind == TvqGrammarExpr::Loop;
    if (loop ? (E.Flags & TvqPackedElement::pfSkipGuards) || KeepsLoopTails(IndexOf(E))
             : E.Kind != TvqGrammarExpr::Option)
        return 3;
    // The body's guards are tested before any way runs. Where it fails them, skipping or leaving is
    // left, whose guards are applied where it goes on.
    const TvqPackedElement &body = Packed(E.Link);
    if ((body.Flags & TvqPackedElement::pfGuards) && LoneGuardsFail(Path, GuardListOf(body, false), true))
        return 1;
    // Skipping or leaving: an option's skip guards, then the own guards of the part after it in its
    // sequence, which that path meets before anything else. Both are tested only after the body ran
    // (the option's skip guards on the paths that go on after it, which may be none), so a pair of the
    // first recognition there must not drop early.
    if (!FSecond)
        FSecond.reset(new TSecondKinds(*this));
    const int32_t after = FSecond->NextOf[static_cast<std::size_t>(IndexOf(E))];
    if (((E.Flags & TvqPackedElement::pfSkipGuards) && LoneGuardsFail(Path, GuardListOf(E, true), false)) ||
        (after >= 0 && (Packed(after).Flags & TvqPackedElement::pfGuards) &&
         LoneGuardsFail(Path, GuardListOf(Packed(after), false), false)))
        return 2;
    return 3;
}

int TvqGrammarParser::KeepBySecondKind(const TvqPackedElement &E, const TvqWayPointsList &P, int32_t Next,
                                       const uint16_t *List, int Count, uint16_t *Kept)
{
    if (E.Count > 64 || Next < 0 || Next > 0xFFFF)
        return -1;
    // The paths must stand before one token for one token after it.
    const int32_t position = P.GetItem(0)->TokenIndex;
    for (TvqWayPoint *p : P)
        if (p->TokenIndex != position)
            return -1;
    const int32_t second = KindFarAhead(P.GetItem(0), 2);
    if (second < 0 || second > 0xFFFF)
        return -1;
    if (!FSecond)
        FSecond.reset(new TSecondKinds(*this));
    const TSecondKinds::TChoice &choice = FSecond->Choose(IndexOf(E), Next, second, List, Count);
    uint64_t keep = choice.Kept;
    bool dropped = choice.Dropped;
    bool reads = choice.Reads;
    int depth = choice.Depth;
    if (choice.Follows) [[unlikely]] {
        // Where an option's (or loop's) way ends after the next token, the levels above tell what may follow.
        const auto follows = [&] { return FollowsUnfilled(second); };
        if (E.Kind == TvqGrammarExpr::Choice) {
            // Alternatives that end after the next token, where the second may follow the choice's rule.
            // Where none other is kept, the path goes on with them: asking would only spare a run
            // that reads the next token and fails at the second.
            if (!keep || follows())
                keep |= choice.Follows;
        } else {
            // Where leaving a loop is all that is left, the path goes on with it unasked, as with a
            // choice's alternatives above.
            if ((choice.Follows & 1) && !choice.SkipEndsDead &&
                ((!keep && choice.Follows == 1 && E.Kind == TvqGrammarExpr::Loop) || follows()))
                keep |= 1;
            // (Continues, with the levels asked as above.)
            if ((choice.Follows & 2) && InSet(E.Continuation, second) &&
                (!(E.Flags & TvqPackedElement::pfOpenEnd) || InSet(FRestFirst[IndexOf(E)], second) ||
                 follows()))
                keep |= 2;
        }
        if (choice.Follows & ~keep) {
            dropped = reads = true;
            depth = std::max(depth, choice.FollowDepth);
        }
    }
    return KeepByOwnGuards(E, P, {keep, depth, dropped, reads}, Kept);
}

int TvqGrammarParser::KeepByOwnGuards(const TvqPackedElement &E, const TvqWayPointsList &P, TKeptWays Ways,
                                      uint16_t *Kept)
{
    uint64_t keep = Ways.Keep;
    bool dropped = Ways.Dropped;
    // An alternative dropped would have entered rules down to its depth and maybe read the next token:
    // past the nesting limit it must run (and fail as it did); otherwise what it would have left is noted.
    if (dropped) {
        if (FDepth + Ways.Depth > MaxNestingDepth)
            return -1;
        if (Ways.Reads)
            RaiseFurthest(P.GetItem(0)->TokenIndex + 1);
        if (FDepth + Ways.Depth > FPeakDepth)
            SetPeakDepth(FDepth + Ways.Depth);
    }
    // A lone path tests the own guards of the ways left, where the two kinds do not decide them (a plain
    // dotted name's end, a pair further on): each ran on a copy of the path only to fail them. A failed
    // pair of the first recognition notes its drop, and drops here only where the run would have tested
    // it before any way ran (an alternative before it could nest too deeply first).
    if (P.Count() == 1 && (keep & (keep - 1))) {
        const TvqWayPoint *path = P.GetItem(0);
        if (E.Kind == TvqGrammarExpr::Choice) {
            bool first = true;
            for (uint64_t left = keep; left; left &= left - 1) {
                const int k = std::countr_zero(left);
                const TvqPackedElement &a = Packed(FChildren[E.Link + k]);
                if ((a.Flags & TvqPackedElement::pfGuards) &&
                    LoneGuardsFail(path, GuardListOf(a, false), first)) {
                    keep &= ~(uint64_t(1) << k);
                    dropped = true;
                    continue;
                }
                first = false;
            }
        } else if (const int ways = LoneGuardWays(E, path); ways != 3) {
            keep &= static_cast<uint64_t>(ways);
            dropped = true;
        }
    }
    if (!dropped)
        return -1;
    // Only alternatives of List are kept, and List is in order: the bits set give them in order (looking at
    // each of List cost about 24 instructions an ask).
    int kept = 0;
    for (; keep; keep &= keep - 1)
        Kept[kept++] = static_cast<uint16_t>(std::countr_zero(keep));
    return kept;
}

namespace {
// What LoneChoiceWay gives for a choice whose alternatives all go on (KeepBySecondKind drops none) before
// the kinds, and the first of its values for the ways the grammar keeps for the path's guards to narrow:
// the stepper (vqLoneStep.cpp) reads them by the same names.
constexpr int32_t kLoneAllGoOn = -4;
constexpr int32_t kLoneKeptWays = -5;
} // namespace

int32_t TvqGrammarParser::LoneChoiceWay(const TvqPackedElement &E, int32_t Next, int32_t Second,
                                        const uint16_t *List, int Count)
{
    // As KeepBySecondKind with one path, up to where what it finds depends on the path (its depth).
    if (E.Count > 64 || Next < 0 || Next > 0xFFFF ||
        Second < 0 || Second > 0xFFFF)
        return kLoneNone;
    if (!FSecond)
        FSecond.reset(new TSecondKinds(*this));
    const TSecondKinds::TChoice &choice = FSecond->Choose(IndexOf(E), Next, Second, List, Count);
    if (E.Kind != TvqGrammarExpr::Choice) {
        // An option's (or loop's) ways as WaysBySecondKind gives them (both where none is dropped), with
        // the depth and read as for a choice. Where KeepBySecondKind asks the levels above whether the
        // second kind may follow, both answers' ways: 32 set, the ways, read and depth a yes leaves in
        // bits 0-1, 6 and 7-18, those a no leaves in bits 2-3, 4 and 19-30 (the stepper asks the path).
        if (std::min(choice.Depth, choice.FollowDepth) < 0 ||
            std::max(choice.Depth, choice.FollowDepth) >= (1 << 23))
            return kLoneNone;
        const auto word = [&](uint64_t Keep) {
            const bool dropped = choice.Dropped || (choice.Follows & ~Keep);
            const int depth =
                choice.Follows & ~Keep ? std::max(choice.Depth, choice.FollowDepth) : choice.Depth;
            const bool reads = choice.Reads || (choice.Follows & ~Keep);
            return !dropped ? 3 : depth << 7 | (reads ? 64 : 0) | static_cast<int32_t>(Keep & 3);
        };
        if (!choice.Follows)
            return word(choice.Kept);
        // What KeepBySecondKind keeps with the levels' answer no, and with yes.
        uint64_t no = choice.Kept;
        uint64_t yes = choice.Kept;
        if ((choice.Follows & 1) && !choice.SkipEndsDead) {
            yes |= 1;
            if (!choice.Kept && choice.Follows == 1 && E.Kind == TvqGrammarExpr::Loop)
                no |= 1;
        }
        if ((choice.Follows & 2) && InSet(E.Continuation, Second)) {
            yes |= 2;
            if (!(E.Flags & TvqPackedElement::pfOpenEnd) || InSet(FRestFirst[IndexOf(E)], Second))
                no |= 2;
        }
        if (yes == no)
            return word(yes);
        const int32_t ifYes = word(yes);
        const int32_t ifNo = word(no);
        if (std::max(choice.Depth, choice.FollowDepth) >= (1 << 12))
            return kLoneNone;
        return (ifNo >> 7) << 19 | (ifNo & 64 ? 16 : 0) | (ifNo & 3) << 2 | 32 | (ifYes & ~32);
    }
    // Where none is dropped, whatever the levels above say (none kept but those that end after the next
    // token, which go on then unasked), and none of those kept has guards of its own (a lone path tests
    // them first, see KeepBySecondKind), the ask keeps them all for any path: the stepper runs them at once.
    if (!choice.Dropped && (!choice.Follows || !choice.Kept)) {
        bool guarded = false;
        for (uint64_t left = choice.Kept | choice.Follows; left && !guarded; left &= left - 1)
            guarded = Packed(FChildren[E.Link + std::countr_zero(left)]).Flags & TvqPackedElement::pfGuards;
        if (!guarded)
            return kLoneAllGoOn;
    }
    // A choice's alternatives kept where the second kind may follow the rule count as kept here: what
    // the path finds above is not the row's to know.
    const uint64_t kept = choice.Kept | choice.Follows;
    if (choice.Depth < 0 || choice.Depth >= (1 << 23))
        return kLoneNone;
    if (choice.Dropped && std::popcount(kept) == 1)
        return choice.Depth << 7 | (choice.Reads ? 64 : 0) | std::countr_zero(kept);
    // Where the levels above have no say, what KeepBySecondKind keeps is the grammar's, up to the path's
    // own guards: the row keeps it for the stepper to test them.
    if (choice.Follows || FLoneKeptWays.size() >= static_cast<std::size_t>(INT32_MAX + kLoneKeptWays))
        return kLoneNone;
    FLoneKeptWays.push_back({choice.Kept, choice.Depth, choice.Dropped, choice.Reads});
    return kLoneKeptWays - static_cast<int32_t>(FLoneKeptWays.size() - 1);
}

void TvqGrammarParser::DropTies(TvqWayPointsList &P)
{
    if (P.Count() < 2)
        return;
    // One stamp per token (and one before the first) marks the tokens seen in this call, so a loop that
    // left paths at many tokens costs one look per path, not one per pair.
    if (++FTieStamp == 0) {
        std::fill(FTieTokens.begin(), FTieTokens.end(), 0u);
        FTieStamp = 1;
    }
    const uint32_t stamp = FTieStamp;
    P.Filter([&](TvqWayPoint *p) {
        const auto slot = static_cast<std::size_t>(p->TokenIndex + 1);
        if (slot >= FTieTokens.size())
            FTieTokens.resize(std::max<std::size_t>(slot + 1, static_cast<std::size_t>(KindsCount()) + 1),
                              0u);
        if (FTieTokens[slot] == stamp)
            return false;
        FTieTokens[slot] = stamp;
        return true;
    });
}

namespace {

// Drops the paths of a loop's iteration that stand where an earlier path of the loop's run stood (see
// RunLoop); Seen holds the tokens of those.
void DropRepeated(TvqWayPointsList &P, std::vector<int32_t> &Seen)
{
    // A later path of one iteration at a token goes on as the first there does, after it, and is dropped
    // too.
    const auto place = [](std::vector<int32_t> &Set, std::size_t Mask, int32_t Token) -> int32_t & {
        return SeenPlace(Set, Mask, Token);
    };
    if (Seen.empty())
        Seen.assign(65, 0);
    const auto used = static_cast<std::size_t>(Seen[0]);
    std::size_t size = Seen.size() - 1;
    while ((used + static_cast<std::size_t>(P.Count())) * 2 > size)
        size *= 2;
    if (Seen.size() != size + 1) {
        std::vector<int32_t> old(size + 1, 0);
        old.swap(Seen);
        Seen[0] = static_cast<int32_t>(used);
        for (std::size_t i = 1; i < old.size(); ++i)
            if (old[i])
                place(Seen, size - 1, old[i]) = old[i];
    }
    const std::size_t mask = size - 1;
    int32_t added = 0;
    P.Filter([&](TvqWayPoint *p) {
        int32_t &slot = place(Seen, mask, p->TokenIndex + 2);
        if (slot)
            return false;
        slot = p->TokenIndex + 2;
        ++added;
        return true;
    });
    Seen[0] += added;
}

// DropRepeated's tokens, one set per RunIterations call open on this thread that has needed one
// (outermost first): a loop takes its set when an iteration first leaves several paths, and gives it back
// on leaving, so loops that run on one path pay for none.
thread_local std::vector<std::unique_ptr<std::vector<int32_t>>> tLoopSeen;
thread_local std::size_t tLoopLevel = 0;

struct TLoopSeen
{
    std::vector<int32_t> *Set = nullptr;
    TLoopSeen() = default;
    TLoopSeen(const TLoopSeen &) = delete;
    TLoopSeen &operator=(const TLoopSeen &) = delete;
    ~TLoopSeen()
    {
        if (Set)
            --tLoopLevel;
    }
    std::vector<int32_t> &Take()
    {
        if (!Set) {
            // Sets are taken and given back in the order the calls nest.
            if (tLoopLevel == tLoopSeen.size())
                tLoopSeen.push_back(std::make_unique<std::vector<int32_t>>());
            Set = tLoopSeen[tLoopLevel++].get();
            Set->clear();
        }
        return *Set;
    }
};

} // namespace

std::size_t LoopTokenSetsHeld()
{
    return tLoopSeen.size();
}

void TvqGrammarParser::RunLoop(const TvqPackedElement &E, TvqWayPointsList &P)
{
    const TvqPackedElement &body = Packed(E.Link);
    int32_t next = 0;
    if (SameNextKind(P, next) && !InSet(body.Predict, next)) {
        // Every path stands before a token no iteration can start with: leaving is the only reading,
        // and it runs on the paths themselves.
        if (!InSet(E.Continuation, next))
            P.Clear();
        else if (ApplySkipGuards(E, P))
            Record(P, 0);
        return;
    }
    TListLease exits(*this);
    CopyContinuing(E, P, *exits);
    if (ApplySkipGuards(E, *exits))
        Record(*exits, 0);
    const int32_t mark = (body.Flags & TvqPackedElement::pfNullable) ? FNextMark++ : 0;
    struct TLiveMark
    {
        std::vector<int32_t> &Marks;
        const bool Live;
        TLiveMark(std::vector<int32_t> &M, int32_t Mark) : Marks(M), Live(Mark != 0)
        {
            if (Live)
                Marks.push_back(Mark);
        }
        ~TLiveMark()
        {
            if (Live)
                Marks.pop_back();
        }
    } liveMark(FLiveMarks, mark);
    RunIterations(E, P, *exits, mark);
    // (Refused too deep, P is empty and the exits go.)
    if (!FTooDeep) [[likely]]
        P.MoveFrom(*exits);
}

void TvqGrammarParser::ResumeLoop(const TvqPackedElement &E, TvqWayPointsList &P)
{
    TListLease exits(*this);
    // Mark -1: the paths ended an iteration already.
    RunIterations(E, P, *exits, -1);
    if (!FTooDeep) [[likely]]
        P.MoveFrom(*exits);
}

void TvqGrammarParser::RunIterations(const TvqPackedElement &E, TvqWayPointsList &P, TvqWayPointsList &Exits,
                                     int32_t Mark)
{
    const int bodyIndex = E.Link;
    const TvqPackedElement &body = Packed(bodyIndex);
    bool resume = Mark < 0;
    if (resume)
        Mark = 0;
    // A path that stands, after an iteration, where a path of an earlier iteration stood goes on as
    // that one does, and each reading it leads to comes after the same reading of the earlier one (a
    // loop leaves fewer iterations first): it can never be the reading built, so it is dropped. Join
    // parts that nest in many ways left a path per way at each token, iteration after iteration, up to
    // the end of the text. Not while a loop checks its iterations for progress (where each began tells
    // such paths apart).
    const bool dropRepeated = FLiveMarks.empty();
    TLoopSeen seen;
    // Dead tails (see KeepsLoopTails): looked up where a lone path begins an iteration, and noted by a
    // run at a result level where no path that DropRepeated may meet stands past that place.
    const int loopIndex = IndexOf(E);
    const bool tails = Mark == 0 && KeepsLoopTails(loopIndex);
    const bool note = tails && AtResultLevel();
    const std::size_t pointsBase = FTailPoints.size();
    int32_t seenUpTo = -1;
    // The reused rule reference the body ends with and its depth (see TTailDrop), -2 until asked.
    int tailRef = -2;
    int tailDepth = 0;
    const auto findTail = [&] {
        // Through the body's last part and rules that are each one reference.
        tailRef = body.Kind == TvqGrammarExpr::Sequence
                      ? (body.Count ? FChildren[body.Link + body.Count - 1] : -1)
                      : bodyIndex;
        tailDepth = FDepth;
        while (tailRef >= 0 && Packed(tailRef).Kind == TvqGrammarExpr::RuleRef &&
               !(Packed(tailRef).Flags & TvqPackedElement::pfReused)) {
            tailRef = Packed(tailRef).Link;
            ++tailDepth;
        }
        if (tailRef >= 0 && Packed(tailRef).Kind == TvqGrammarExpr::RuleRef)
            ++tailDepth;
        else
            tailRef = -1;
    };
    // Live rests. Such a loop that keeps its set of tokens (its iterations left several paths) and whose
    // lone path begins an iteration at a token where one began before in this recognition takes the
    // loop's rest from there as a kept rest (see GraftLoopRest), less the exits its set drops. A DB2 CASE
    // nested in THEN reads each later CASE as a name, so the run of every CASE around it walked its WHEN
    // loop through all of them, each time alike. A capture of such a rest notes where its paths began
    // iterations (Through) for the exactness check of later grafts.
    std::vector<int32_t> *through = nullptr;
    if (tThroughPending) [[unlikely]] {
        through = tThroughPending;
        tThroughPending = nullptr;
        // The rest starts from the capturing loop's set: a path it leaves at a token of that set would
        // be dropped there as one standing where an earlier path of the loop stood (the DB2 CASE's
        // WHEN loop: each rest read a later CASE's kept Expression, a path per END, only for every graft
        // to drop all but one of them).
        if (tSeedPending) {
            seen.Take() = *tSeedPending;
            tSeedPending = nullptr;
        }
    }
    bool firstIteration = true;
    // Several paths entering such a loop: a path that stands after an iteration where one stood before
    // the first goes on as that one does, after it, as after an earlier iteration (the DB2 CASE's WHEN
    // loop after the kept Expression of the CASE nested in its first THEN: one path per END that CASE
    // may close at, and as many again after the first iteration, read with it as a name).
    if (!resume && !tails && Mark == 0 && dropRepeated && P.Count() > 1) [[unlikely]] {
        findTail();
        if (tailRef >= 0)
            DropRepeated(P, seen.Take());
    }
    int savedFurthest = -1;
    int savedPeak = 0;
    while (!P.IsEmpty()) {
        if (resume) {
            resume = false;
            goto ended;
        }
        if (tails && P.Count() > 1) [[unlikely]] {
            CutDeadPaths(loopIndex, P);
            if (P.IsEmpty())
                break;
        }
        if (tails && P.Count() == 1) {
            if (CutDeadTail(loopIndex, P))
                break;
            const int32_t position = P.GetItem(0)->TokenIndex;
            if (note && position >= seenUpTo) {
                // What the rest reaches is measured from here: the furthest token and depth so far are
                // the earlier part's (or the run's before the loop) and come back at the end.
                if (FTailPoints.size() == pointsBase) {
                    savedFurthest = FurthestTokenIndex();
                    savedPeak = FPeakDepth;
                } else {
                    FTailPoints.back().Furthest = FurthestTokenIndex();
                    FTailPoints.back().Peak = FPeakDepth;
                }
                ResetFurthest();
                SetPeakDepth(FDepth);
                FTailPoints.push_back({position, Exits.Count(), -1, FDepth});
            }
            if (dropRepeated && ReuseRuleResults && GraftLoopRest(E, P, Exits))
                break;
        }
        if (!ApplyGuards(body, P))
            break;
        FilterPredict(body.Predict, P);
        if (P.IsEmpty())
            break;
        if (through && !firstIteration) [[unlikely]]
            for (const TvqWayPoint *p : P)
                through->push_back(p->TokenIndex);
        firstIteration = false;
        if (!tails && Mark == 0 && dropRepeated && seen.Set && P.Count() == 1 && ReuseRuleResults &&
            tailRef != -1) [[unlikely]] {
            if (tailRef == -2)
                findTail();
            if (tailRef >= 0) {
                tRestDrop = TRestDrop{this, seen.Set};
                const bool grafted = GraftLoopRest(E, P, Exits);
                if (grafted) {
                    if (through)
                        through->insert(through->end(), tThroughGrafted->begin(), tThroughGrafted->end());
                    break;
                }
            }
        }
        Record(P, 1);
        if (Mark) {
            for (TvqWayPoint *p : P)
                p->Mark = Mark;
        }
        if (dropRepeated && seen.Set && tailRef != -1) {
            if (tailRef == -2)
                findTail();
            if (tailRef >= 0) {
                struct TScope
                {
                    TTailDrop Saved = tTailDrop;
                    ~TScope() { tTailDrop = Saved; }
                } scope;
                tTailDrop = TTailDrop{this, seen.Set, tailRef, tailDepth};
                Run(bodyIndex, P, true);
            } else
                Run(bodyIndex, P, true);
        } else
            Run(bodyIndex, P, true);
        if (Mark) {
            // An iteration that consumed nothing repeats a reading that already left the loop.
            // Every way point after the marked one stands at or after the iteration's start, so one
            // that stands before the head shows that the iteration consumed a token. Grafts are walked
            // as the steps they stand for (a result root stands where the path it was grafted onto did).
            P.Filter([&](TvqWayPoint *head) {
                const int32_t reached = head->TokenIndex;
                TvqPathWalker walker(head);
                while (TvqWayPoint *q = walker.Next()) {
                    if (q->Mark == Mark)
                        return q->Parent->TokenIndex < reached;
                    if (q->TokenIndex < reached)
                        return true;
                }
                return true;
            });
        }
    ended:
        if (dropRepeated && (P.Count() > 1 || seen.Set)) {
            DropRepeated(P, seen.Take());
            if (note)
                for (const TvqWayPoint *p : P)
                    seenUpTo = std::max(seenUpTo, p->TokenIndex);
        }
        if (P.IsEmpty())
            break;
        AddContinuingExits(E, Exits, P);
        NoteSize(Exits);
        if (FWayPoints->Live > FLogAt) [[unlikely]]
            LogSharedPath(P);
    }
    if (FTailPoints.size() > pointsBase) {
        FTailPoints.back().Furthest = FurthestTokenIndex();
        FTailPoints.back().Peak = FPeakDepth;
        int32_t furthest = -1;
        int32_t peak = 0;
        for (std::size_t i = FTailPoints.size(); i-- > pointsBase;) {
            const TTailPoint &t = FTailPoints[i];
            furthest = std::max(furthest, t.Furthest);
            peak = std::max(peak, t.Peak);
            if (t.Exits == Exits.Count())
                KeepDeadTail(loopIndex, t.Token, furthest, peak - FDepth);
        }
        FTailPoints.resize(pointsBase);
        ResetFurthest();
        RaiseFurthest(savedFurthest);
        RaiseFurthest(furthest);
        SetPeakDepth(std::max(savedPeak, peak));
    }
}

void TvqGrammarParser::LogSharedPath(const TvqWayPointsList &P)
{
    // The next look waits until there are twice as many way points, whatever comes of this one (at once
    // when the parser logs after every iteration).
    FLogAt = LogSharedPathAfter == 0 ? 0 : std::max<int64_t>(LogSharedPathAfter, 2 * FWayPoints->Live);
    if (P.IsEmpty())
        return;
    // Every path of the recognition runs through the topmost way point that two paths (or a path and a
    // list) hold: above it each way point has one child. A run kept for reuse has a root of its own. A way
    // point marked by a loop still running stays, with its parent (the loop reads there where its
    // iteration started) and what follows it; the topmost such way point at or above the shared one
    // decides. One walk finds both.
    TvqWayPoint *shared = P.GetItem(0);
    const TvqWayPoint *marked = nullptr;
    TvqWayPoint *top = shared;
    const int32_t *const marksBegin = FLiveMarks.data();
    const int32_t *const marksEnd = marksBegin + FLiveMarks.size();
    for (TvqWayPoint *q = shared; q; q = q->Parent) {
        if (q->RefCount != 1) {
            shared = q;
            marked = nullptr;
        }
        if (q->Mark != 0 && !IsWayPointLink(q) && !IsWayPointLogRoot(q) &&
            std::find(marksBegin, marksEnd, q->Mark) != marksEnd) [[unlikely]]
            marked = q;
        top = q;
    }
    if (!IsWayPointLogRoot(top) && !WayPointDecides(top))
        return;
    const auto aboveEnd = [](const TvqWayPoint *q) { return !q || IsWayPointLogRoot(q); };
    // The way points from cut up are logged. The path can hold millions of them: their decisions are
    // gathered bottom up, straight into the log, and turned around there.
    TvqWayPoint *keep = marked ? marked->Parent : shared;
    if (aboveEnd(keep) || aboveEnd(keep->Parent))
        return;
    TvqWayPoint *cut = keep->Parent;
    const std::size_t logFrom = FSharedDecisions.ByteSize();
    TvqWayPoint *root = NewWayPoint(nullptr, kNoDecision);
    root->TokenIndex = kLogTokenIndex;
    AddRefWayPoint(root);
    keep->Parent = root;
    // Each way point logged is held by its child alone, so keep's reference on cut is the whole path's:
    // runs of them are logged and freed as they are read, and what stops a run (a wide decision, a graft:
    // its head and the link record under it) is logged and freed on its own. The reference a record
    // freed so held on its parent passes to the walk.
    const auto freeAlone = [](TvqWayPoint *Q) {
        TvqWayPoint *parent = Q->Parent;
        Q->Parent = nullptr;
        ReleaseWayPoint(Q);
        return parent;
    };
    TvqWayPoint *rest = cut;
    for (;;) {
        TvqWayPoint *const from = rest;
        rest = FSharedDecisions.AppendBackwardPathReleasing(rest);
        if (aboveEnd(rest) || rest->RefCount != 1)
            break;
        // A run ends where a chunk of the log fills, too (or has no room for a block).
        if (rest != from && (IsWayPointBlock(rest) || static_cast<uint32_t>(rest->Decision) < 255u))
            continue;
        if (WayPointDecides(rest)) {
            FSharedDecisions.AppendBackwardWayPoint(rest);
            rest = freeAlone(rest);
            continue;
        }
        TvqWayPoint *link = rest->Parent;
        if (!link || !IsWayPointLink(link) || link->RefCount != 1)
            break;
        // The reused path's decisions, as a walk reads them; freeing the link releases that path.
        TvqPathWalker walker(WayPointLinkTarget(link));
        while (const TvqWayPoint *r = walker.Next())
            FSharedDecisions.AppendBackwardWayPoint(r);
        freeAlone(rest);
        rest = freeAlone(link);
    }
    // Anything else (none is known) by a walk, freed after it.
    for (const TvqWayPoint *q = rest; !aboveEnd(q); q = q->Parent) {
        if (IsWayPointLink(q)) {
            TvqPathWalker walker(WayPointLinkTarget(q));
            while (const TvqWayPoint *r = walker.Next())
                FSharedDecisions.AppendBackwardWayPoint(r);
        } else {
            FSharedDecisions.AppendBackwardWayPoint(q);
        }
    }
    FSharedDecisions.ReverseFrom(logFrom);
    ReleaseWayPoint(rest);
}

namespace {
// Stores the event as one word: built in its place (or copied from a local), its two bit fields were
// written to memory one after the other, with reads between. The copies through a word make the compiler
// build it in a register.
inline void AddEvent(std::vector<TvqReplay::TEvent> &Events, TvqReplay::TEventKind Kind, int32_t Value)
{
    TvqReplay::TEvent e;
    e.Kind = Kind;
    e.Value = Value;
    uint32_t word;
    std::memcpy(&word, &e, sizeof word);
    TvqReplay::TEvent whole;
    std::memcpy(static_cast<void *>(&whole), &word, sizeof whole);
    Events.push_back(whole);
}

// The event buffer a finished replay leaves for the next one on its thread; one larger than this (a
// long statement's) is freed instead.
constexpr std::size_t kKeptEvents = 1 << 16;
std::vector<TvqReplay::TEvent> &SpareEvents()
{
    thread_local std::vector<TvqReplay::TEvent> spare;
    return spare;
}
} // namespace

TvqReplay TvqGrammarParser::Replay(TvqRule Start)
{
    TvqReplay out(*this);
    // A long text's token kinds go before its tree is built (the check reads its tokens instead).
    ReleaseLongKinds();
    // Walk the start rule as if it were referenced.
    const TvqGrammarRule &rule = FGrammar.GetRule(Start);
    // A long statement's events are made as the builders read them, a batch at a time; all are where
    // the program cannot make them.
    const bool byProgram = UseReplayProgram && ReplayProgramFits();
    if (DecisionCount() > StreamReplayAfter || !byProgram) {
        if (!rule.Inline) {
            AddEvent(out.FEvents, TvqReplay::evEnter, Start.Index);
            out.FSteps.push_back({TvqReplay::skLeave, Start.Index});
        }
        if (byProgram) {
            // The program makes the first batch now and the rest as they are read (a walk step of no
            // element stands for it, see FillReplay); the rule's end waits in the steps.
            if (CheckReplayTokens && KindsCount() > 0)
                SyncKinds();
            if (RunReplayProgram(rule.Body, out, true))
                out.FSteps.push_back({TvqReplay::skWalk, -1});
            else
                SyncCurrentToken();
        } else {
            out.FSteps.push_back({TvqReplay::skWalk, rule.Body});
        }
        out.ReadFrom(0);
        out.TakeTokens();
        return out;
    }
    // Each decision and token is an event, and so are the rule boundaries, mostly fewer than those. The
    // buffer of the last replay finished on this thread serves again.
    out.FEvents.swap(SpareEvents());
    out.FEvents.clear();
    out.FEvents.reserve(static_cast<std::size_t>(DecisionCount()) * 2 +
                        static_cast<std::size_t>(Scanner() ? Scanner()->TokenCount() : 0) + 8);
    if (CheckReplayTokens && KindsCount() > 0)
        SyncKinds();
    if (!rule.Inline)
        AddEvent(out.FEvents, TvqReplay::evEnter, Start.Index);
    RunReplayProgram(rule.Body, out);
    if (!rule.Inline)
        AddEvent(out.FEvents, TvqReplay::evLeave, Start.Index);
    out.ReadFrom(0);
    out.TakeTokens();
    SyncCurrentToken();
    return out;
}

// The replay's token error, out of the way of the walk (which inlines WalkToken) and the program.
[[gnu::noinline]] void RaiseReplayedKind(int32_t Kind, int32_t Expected)
{
    throw EvqGrammarError("replay consumed a token of kind " + std::to_string(Kind) +
                          " where the grammar expects kind " + std::to_string(Expected));
}

// A token and a decision are the walk's commonest steps, a few instructions each: inlined, as a call
// cost as much again. The current token is looked up once, when the walk is done; the check reads the
// kinds the recognition read.
[[gnu::always_inline]] inline void TvqGrammarParser::WalkToken(int32_t Kind, TvqReplay &Out)
{
    AdvanceTokenCursor();
    if (CheckReplayTokens) [[unlikely]] {
        // The kinds were brought in step with the scanner where the walk began (Replay, FillReplay); a
        // long text's are gone, and its tokens are read instead.
        const int index = TokenCursor();
        const int32_t kind = index < KindsCount() ? KindsData()[index] : Scanner()->GetToken(index)->Kind;
        if (kind != Kind)
            RaiseReplayedKind(kind, Kind);
    }
    AddEvent(Out.FEvents, TvqReplay::evToken, TokenCursor());
}

[[gnu::always_inline]] inline int32_t TvqGrammarParser::WalkDecision(TvqReplay &Out)
{
    int32_t d = 0;
    if (!NextDecisionValue(d)) [[unlikely]]
        RaiseWalkError(nullptr, 0);
    AddEvent(Out.FEvents, TvqReplay::evDecision, d);
    return d;
}

void TvqGrammarParser::RaiseWalkError(const char *What, int32_t Decision)
{
    if (!What)
        throw EvqGrammarError("replay ran out of decisions");
    throw EvqGrammarError("replay read decision " + std::to_string(Decision) + " at " + What);
}

// The checks both replay walks make of a decision they read; a decision the element cannot hold is
// raised through Raise.
namespace {

// Whether decision D at What (an option or a loop) takes its body.
[[gnu::always_inline]] inline bool BodyTaken(int32_t D, const char *What,
                                             void (*Raise)(const char *, int32_t))
{
    if (D == 1)
        return true;
    if (D != 0) [[unlikely]]
        Raise(What, D);
    return false;
}

// The alternative decision D picks at choice E.
[[gnu::always_inline]] inline int32_t ChosenAlternative(const TvqPackedElement &E, const int32_t *Children,
                                                        int32_t D, void (*Raise)(const char *, int32_t))
{
    if (D < 0 || D >= E.Count) [[unlikely]] {
        Raise("alternatives", D);
        D = 0;
    }
    return Children[E.Link + D];
}

} // namespace

bool TvqGrammarParser::FillReplay(TvqReplay &Out)
{
    std::vector<TvqReplay::TStep> &steps = Out.FSteps;
    if (steps.empty())
        return false;
    // The events read are dropped first: a replay holds one batch. The stop goes too, and after the batch.
    std::size_t cursor = Out.Cursor();
    Out.FEvents.resize(Out.Made());
    if (cursor == Out.FEvents.size()) {
        Out.FEvents.clear();
        cursor = 0;
    }
    if (CheckReplayTokens && KindsCount() > 0)
        SyncKinds();
    // The program's walk goes on where its last batch ended; once it is done, what is left in the steps
    // (the start rule's end) follows.
    if (steps.back().Kind == TvqReplay::skWalk && steps.back().Value < 0) {
        if (RunReplayProgram(-1, Out, true)) {
            Out.ReadFrom(cursor);
            return true;
        }
        steps.pop_back();
    }
    const std::size_t full = Out.FEvents.size() + static_cast<std::size_t>(std::max(ReplayBatch, 1));
    while (!steps.empty() && Out.FEvents.size() < full) {
        const TvqReplay::TStep step = steps.back();
        steps.pop_back();
        int element = step.Value;
        if (step.Kind == TvqReplay::skLeave) {
            AddEvent(Out.FEvents, TvqReplay::evLeave, step.Value);
            continue;
        }
        if (step.Kind == TvqReplay::skLoop) {
            if (!BodyTaken(WalkDecision(Out), "a loop", &RaiseWalkError))
                continue;
            // Asked again after this iteration.
            steps.push_back(step);
            element = Packed(element).Link;
        }
        // The walk goes on in place while an element has one part left to walk (a branch, a rule's body,
        // a sequence's first part); what comes after it waits in the steps.
        for (bool walking = true; walking;) {
            const TvqPackedElement &e = Packed(element);
            switch (e.Kind) {
            case TvqGrammarExpr::Token:
                WalkToken(e.Value, Out);
                walking = false;
                break;
            case TvqGrammarExpr::RuleRef:
                if (!(e.Flags & TvqPackedElement::pfInlineRule)) {
                    AddEvent(Out.FEvents, TvqReplay::evEnter, e.Value);
                    steps.push_back({TvqReplay::skLeave, e.Value});
                }
                element = e.Link;
                break;
            case TvqGrammarExpr::Sequence:
                if (e.Count == 0) {
                    walking = false;
                    break;
                }
                for (int32_t i = e.Count - 1; i > 0; --i)
                    steps.push_back({TvqReplay::skWalk, FChildren[e.Link + i]});
                element = FChildren[e.Link];
                break;
            case TvqGrammarExpr::Option:
                if (BodyTaken(WalkDecision(Out), "an option", &RaiseWalkError))
                    element = e.Link;
                else
                    walking = false;
                break;
            case TvqGrammarExpr::Loop:
                if (BodyTaken(WalkDecision(Out), "a loop", &RaiseWalkError)) {
                    steps.push_back({TvqReplay::skLoop, element});
                    element = e.Link;
                } else {
                    walking = false;
                }
                break;
            case TvqGrammarExpr::Choice:
                element = ChosenAlternative(e, FChildren, WalkDecision(Out), &RaiseWalkError);
                break;
            default:
                walking = false;
                break;
            }
        }
    }
    Out.ReadFrom(cursor);
    if (steps.empty())
        SyncCurrentToken();
    return true;
}

bool TvqReplay::Fill()
{
    return FParser->FillReplay(*this) && FAt != FEnd;
}

const TvqReplay::TEvent &TvqReplay::NextAfterStop(TEventKind Kind, const char *What)
{
    const TEvent &e = Peek(Kind, What);
    ++FAt;
    return e;
}

void TvqReplay::EnterAfterStop(TvqRule Rule)
{
    if (!At(evEnter, Rule.Index))
        RaiseEnter(Rule);
    ++FAt;
}

void TvqReplay::LeaveAfterStop(TvqRule Rule)
{
    if (!At(evLeave, Rule.Index))
        RaiseLeave(Rule);
    ++FAt;
}

void TvqReplay::RaisePeek(const char *What)
{
    static const char *const names[] = {"the start of a rule", "the end of a rule", "a decision", "a token"};
    if (!Ready())
        throw EvqGrammarError(std::string("builder reads ") + What + " past the end of the replay");
    const TEvent &e = *FAt;
    std::string where;
    if (e.Kind == evEnter || e.Kind == evLeave)
        where = " (" + FParser->Grammar().GetRule(e.Value).Name.toStdString() + ")";
    throw EvqGrammarError(std::string("builder reads ") + What + " where the replay has " + names[e.Kind] +
                          where);
}

void TvqReplay::RaiseEnter(TvqRule Rule)
{
    const TEvent &e = Peek(evEnter, "the start of a rule");
    throw EvqGrammarError("builder enters rule " + FParser->Grammar().GetRule(Rule).Name.toStdString() +
                          " where the replay has " + FParser->Grammar().GetRule(e.Value).Name.toStdString());
}

void TvqReplay::RaiseLeave(TvqRule Rule)
{
    const TEvent &e = Peek(evLeave, "the end of a rule");
    throw EvqGrammarError("builder leaves rule " + FParser->Grammar().GetRule(Rule).Name.toStdString() +
                          " where the replay has " + FParser->Grammar().GetRule(e.Value).Name.toStdString());
}

void TvqReplay::TakeTokens()
{
    static_assert(kTokenBlockShift == TvqBaseScanner::kTokenBlockShift, "the scanner's token blocks");
    const TvqBaseScanner *scanner = FParser->Scanner();
    FTokenBlocks = scanner ? scanner->TokenBlocks() : nullptr;
    FTokenCount = scanner ? static_cast<uint32_t>(scanner->TokenCount()) : 0;
}

TvqToken *TvqReplay::TokenOutside(int32_t Index)
{
    return FParser->Scanner()->GetToken(Index);
}

void TvqReplay::Skip(int Count)
{
    for (int i = 0; i < Count; ++i)
        Next(evToken, "a token");
}

void TvqReplay::SkipRule(TvqRule Rule)
{
    Enter(Rule);
    int depth = 1;
    while (Ready()) {
        const TEvent &e = *FAt++;
        if (e.Kind == evEnter)
            ++depth;
        else if (e.Kind == evLeave && --depth == 0)
            return;
    }
    RaiseLeave(Rule);
}

bool TvqReplay::AtEnter(TvqRule Rule)
{
    return Ready() && FAt->Kind == evEnter && FAt->Value == Rule.Index;
}

std::vector<TvqReplay::TEvent> TvqReplay::Events()
{
    if (FEnd != &kStop) {
        FEvents.erase(FEvents.begin(), FEvents.begin() + static_cast<std::ptrdiff_t>(Cursor()));
        FAt = FEvents.data();
        FEnd = FEvents.data() + FEvents.size() - kMaxRun;
    }
    while (FParser->FillReplay(*this)) {
    }
    return std::vector<TEvent>(FAt, FEnd);
}

void TvqReplay::Finish()
{
    if (!AtEnd())
        throw EvqGrammarError("builders left " + std::to_string(Events().size()) + " replay events unread");
    if (FEvents.capacity() <= kKeptEvents && FEvents.capacity() > SpareEvents().capacity()) {
        FEvents.swap(SpareEvents());
        FEvents.clear();
        FAt = FEnd = &kStop;
    }
}
