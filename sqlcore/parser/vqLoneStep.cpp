// The lone-path stepper of TvqGrammarParser: nearly every step of a recognition runs on one path, and
// what that path does from an element before a token kind, down to the next real choice, depends on the
// grammar alone. It is worked out once per parser, element and kind, and then taken in a few steps.
#include "sqlcore/parser/vqGrammarParser.h"

namespace {
// The steps of a lone path's run (see MakeLoneRun), one word each: the step in the low bits, its
// argument above them.
enum TLoneOp : int32_t {
    // Enter the level of the rule reference at the argument (the nesting check as RunElement makes it).
    loEnter,
    // The same for a reused rule, then its kept result where there is one: the run ends there.
    loEnterReused,
    // Record the argument as a decision.
    loRecord,
    // Record the argument as a decision, then end the run as loEnd, or read the token as loToken (a run
    // of one step fewer: most runs skip an option or loop, or take a branch just before its token).
    loRecordEnd,
    loRecordToken,
    // The rest of the sequence at the argument waits, at this depth.
    loPush,
    // Apply the guards (or skip guards) of the element at the argument: the run ends where no path passes.
    loGuards,
    loSkipGuards,
    // Read the token (the run was made for its kind); the run ends.
    loToken,
    // The element is done without a token; the run ends.
    loEnd,
    // RunElement takes the element at the argument (its guards passed) from here; the run ends.
    loHand,
    // An iteration of the loop at the argument begins (recorded before): the loop waits, at this depth,
    // to go on after it (see StepLoopOn).
    loLoop,
    // Where skipping the option or leaving the loop at the argument goes on from the next token too,
    // RunElement takes the element (its guards passed) from here, and the run ends.
    loBodyAlone,
    // The choice at the argument, of several alternatives that can start with the kind: where the kind
    // after it leaves one, that one goes on in place (as RunElement would take it), else those left run
    // (RunAlternatives); the run ends. The word after the step holds the
    // row of what the kind after leaves (in FLoneRows, per kind after; see LoneChoiceWay), filled as asked.
    loChoose,
    // The option at the argument, where both skipping it and its body can start with the kind and go on
    // from it: where the kind after it leaves one way, that way goes on in place, else both run
    // (RunOptionBothWays); the run ends. The word after the step holds the row of the ways the kind after
    // leaves, as loChoose's.
    loOption,
    // A loop (no skip guards, its body not nullable), where both leaving it and an iteration can start
    // with the kind and go on from it: where the kind after it leaves the iteration alone, the steps after
    // this one begin it; where it leaves leaving alone, that is recorded and the run ends; else RunElement
    // takes the loop, and the run ends. The argument is the loop's row in FLoneRows of the ways per kind
    // after (as loOption's), the loop in the place before it.
    loLoopChoose,
    // loToken and loRecordToken in a run that pushed frames: the four words after the step hold the row
    // of the run's tails (in FLoneRows, per kind after the token), where the run begins, and the sequence
    // whose rest the run left unpushed (-1: none) with the levels entered after it (see MakeLoneRun). The
    // run goes on with its tail for the kind after the token (see LoneTailSteps).
    loTokenTail,
    loRecordTokenTail,
    // The steps of a tail. Drop the argument's number of frames, the top one then goes on at the child
    // in the word after the step (-1: it is done and dropped too) at its depth; loResumeRun then takes
    // the run at the second word after the step (its element needs no guards).
    loResume,
    loResumeRun,
    // The rest of the run's last sequence, never pushed, goes on: the levels entered after it (the
    // argument) are left; where the words after the step hold its next child (not -1) and its end, it
    // waits as a frame; loRestRun then takes the run at the third word after the step.
    loRest,
    loRestRun,
    // Take the run at the argument.
    loJump,
    // Drop the argument's number of frames; the frames below go on as after a run.
    loDrop,
    // loEnter, then loPush of the rule's body (most levels a run enters begin with a sequence: one step
    // where two were taken, see FuseEnterPush).
    loEnterPush,
    // loEnter of the rule reference in the argument's high bits, then loRecord of the decision in its low
    // kLoneDecisionBits (a rule that is a choice: see FuseEnterPush).
    loEnterRecord,
    // loChoose (its row in the word after) of a choice that merges ties: the paths the alternatives leave
    // are merged where the choice ends, which a frame pushed first marks (see kTiesEnd).
    loChooseTies
};
constexpr int kLoneOpBits = 5;
constexpr int32_t kLoneOpMask = (1 << kLoneOpBits) - 1;
constexpr int kLoneDecisionBits = 6;
// A run that only records a decision (most often an option or loop skipped) has no steps: its place in
// the rows (see LoneRunAt) is kLoneSkip minus the decision.
constexpr int32_t kLoneSkip = -3;
// In an option's row (see loOption, LoneChoiceWay): the ways kept depend on whether the second kind may
// follow the option's rule where the path stands (mostly a name's part skipped before what follows the
// name): the row holds both, and the path's levels are asked.
constexpr int32_t kLoneIfFollows = 32;
// In a choice's row (see loChoose, LoneChoiceWay): every alternative that can start with the kind goes on
// for any path (the second kind drops none); and, from kLoneKeptWays down, the place in FLoneKeptWays of
// what the grammar alone keeps, where the path's own guards may narrow it.
constexpr int32_t kLoneAllGoOn = -4;
constexpr int32_t kLoneKeptWays = -5;
// What a frame holds where a choice that merges ties ends (see loChooseTies): the paths its alternative
// going on in place leaves are merged there (no element or loop is this).
constexpr int32_t kTiesEnd[1] = {INT32_MIN};

// The frames a run pushed, bottom first: a sequence's children from First to End (places in the packed
// child list), or a loop stepped in place (First < 0). The top one may be a rest the run left unpushed.
struct TRunFrame
{
    int32_t First;
    int32_t End;
};

// The frames the steps from From to To push, bottom first; SequenceOf(element) gives a sequence's first
// child's place and its number of children, BodyOf(rule reference) the rule's body.
template <class TSequenceOf, class TBodyOf>
std::vector<TRunFrame> PushedFrames(const int32_t *From, const int32_t *To, TSequenceOf SequenceOf,
                                    TBodyOf BodyOf)
{
    std::vector<TRunFrame> frames;
    for (const int32_t *o = From; o != To; ++o) {
        const int32_t op = *o & kLoneOpMask;
        if (op == loPush || op == loEnterPush) {
            const int32_t arg = *o >> kLoneOpBits;
            const auto [link, count] = SequenceOf(op == loPush ? arg : BodyOf(arg));
            frames.push_back({link + 1, link + count});
        } else if (op == loLoop) {
            frames.push_back({-1, -1});
        }
    }
    return frames;
}

// What a run that pushed Frames does after its token, for the kind after it, as far as the frames of
// its own decide: the next elements that only record a decision (an option or loop skipped, no guards)
// recorded; at the first other element the frames are set as popping would set them and its run is taken
// (its guards applied first), or it is handed to RunElement; where the run's frames are all done, or a
// loop stepped in place ends an iteration, they are dropped and the frames below go on. Rest >= 0: the
// top frame is a rest the run did not push, Rest levels above its depth. RunAt(element) is LoneRunAt for
// the kind, FlagsOf(element) the element's flags.
template <class TRunAt, class TFlags>
std::vector<int32_t> LoneTailSteps(const std::vector<TRunFrame> &Frames, int32_t Rest,
                                   const int32_t *Children, TRunAt RunAt, TFlags FlagsOf)
{
    std::vector<int32_t> steps;
    int32_t dropped = 0;
    for (auto f = Frames.rbegin(); f != Frames.rend(); ++f) {
        if (f->First < 0)
            break;
        const bool rest = f == Frames.rbegin() && Rest >= 0;
        for (int32_t c = f->First; c != f->End; ++c) {
            const int32_t element = Children[c];
            const bool guards = FlagsOf(element) & TvqPackedElement::pfGuards;
            const int32_t at = RunAt(element);
            if (!guards && at <= kLoneSkip) {
                steps.push_back((kLoneSkip - at) << kLoneOpBits | loRecord);
                continue;
            }
            const int32_t next = c + 1 == f->End ? -1 : c + 1;
            if (rest && !guards && at >= 0) {
                steps.insert(steps.end(), {Rest << kLoneOpBits | loRestRun, next, f->End, at});
                return steps;
            }
            if (!guards && at >= 0) {
                steps.insert(steps.end(), {dropped << kLoneOpBits | loResumeRun, next, at});
                return steps;
            }
            if (rest)
                steps.insert(steps.end(), {Rest << kLoneOpBits | loRest, next, f->End});
            else
                steps.insert(steps.end(), {dropped << kLoneOpBits | loResume, next});
            if (guards)
                steps.push_back(element << kLoneOpBits | loGuards);
            if (at >= 0)
                steps.push_back(at << kLoneOpBits | loJump);
            else if (at <= kLoneSkip)
                steps.push_back((kLoneSkip - at) << kLoneOpBits | loRecordEnd);
            else
                steps.push_back(element << kLoneOpBits | loHand);
            return steps;
        }
        if (!rest)
            ++dropped;
    }
    steps.push_back(dropped << kLoneOpBits | loDrop);
    return steps;
}

// Each loEnter of the steps from First to Last that the push of its rule's body follows becomes one
// loEnterPush (BodyOf(rule reference) is the rule's body), and one that a decision follows one
// loEnterRecord; the steps after close up. Returns where the steps end now.
template <class TBodyOf>
std::size_t FuseEnterPush(int32_t *Steps, std::size_t First, std::size_t Last, TBodyOf BodyOf)
{
    std::size_t out = First;
    for (std::size_t i = First; i < Last; ++i) {
        const int32_t step = Steps[i];
        if ((step & kLoneOpMask) == loEnter && i + 1 < Last &&
            Steps[i + 1] == (BodyOf(step >> kLoneOpBits) << kLoneOpBits | loPush)) {
            Steps[out++] = step - loEnter + loEnterPush;
            ++i;
        } else if ((step & kLoneOpMask) == loEnter && i + 1 < Last &&
                   (Steps[i + 1] & kLoneOpMask) == loRecord &&
                   (Steps[i + 1] >> kLoneOpBits) < (1 << kLoneDecisionBits) &&
                   (step >> kLoneOpBits) < (1 << (31 - kLoneOpBits - kLoneDecisionBits))) {
            Steps[out++] = ((step >> kLoneOpBits) << kLoneDecisionBits | Steps[i + 1] >> kLoneOpBits)
                               << kLoneOpBits |
                           loEnterRecord;
            ++i;
        } else {
            Steps[out++] = step;
        }
    }
    return out;
}

// A frame pushed where a run seldom goes, out of line: a second push inlined in the stepper's loop cost
// every dialect about 2% of its instructions (the loop pushes in one place, see loLoop).
template <class TFrames>
[[gnu::noinline]] void PushFrameApart(TFrames &Frames, const int32_t *Next, const int32_t *End, int32_t Depth)
{
    Frames.push_back({Next, End, Depth});
}

// Whether the guards from G up to their end mark note what they drop (those of the first recognition).
bool GuardsNoteDrops(const TvqPackedGuard *G)
{
    for (; G->Kind >= 0; ++G) {
        switch (G->Kind) {
        case TvqGuard::gkLaterAtSameDepth:
        case TvqGuard::gkFewerInGroup:
        case TvqGuard::gkTokenTable:
        case TvqGuard::gkPreferTable:
            return true;
        case TvqGuard::gkAheadPair:
            if (G->Separator & TvqGuard::kPairFirstRecognition)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// A lone path's next decision: TvqWayPointThreadCache::ContinueInBlock for the head of P, which in the
// stepper is never null (a head held by the path alone takes it in place).
[[gnu::always_inline]] inline TvqWayPoint *RecordLone(TvqWayPointThreadCache &C, TvqWayPointsList &P,
                                                      int32_t Decision)
{
    return C.ContinueInBlock(P.ItemSlot(0), Decision);
}
} // namespace

[[gnu::always_inline]] inline int TvqGrammarParser::LoneRowWays(const TvqPackedElement &E, int32_t Row,
                                                                int32_t Next, const TvqWayPointsList &P)
{
    const int32_t second = KindAhead(P.GetItem(0), 2);
    if (static_cast<uint32_t>(second) >= FSetBits) [[unlikely]]
        return -1;
    const std::size_t place = static_cast<std::size_t>(Row) + static_cast<std::size_t>(second);
    int32_t way = FLoneRows[place];
    if (way == kLoneUnknown) [[unlikely]] {
        static constexpr uint16_t both[2] = {0, 1};
        way = LoneChoiceWay(E, Next, second, both, 2);
        FLoneRows[place] = way;
    }
    // (Where the row holds both answers, the path's levels choose one. Where a no leaves no way and no
    // other way waits, the yes goes on unasked: the ask would only spare a run that reads the next token
    // and dies at the second, as a choice's alternatives do. Beside other ways, such a run could leave a
    // path that the merge of the ways keeps, which then runs with them until it dies.)
    if (way >= 0 && (way & kLoneIfFollows)) [[unlikely]]
        way = (FSplitRuns == 0 && !(way & 12)) || FollowsUnfilled(second)
                  ? way & ((1 << 19) - 1 - kLoneIfFollows - 16 - 12)
                  : (way >> 19) << 7 | (way & 16) << 2 | (way >> 2 & 3);
    const int depth = way >> 7;
    if (way < 0 || FDepth + depth > MaxNestingDepth)
        return -1;
    if (way & 64)
        RaiseFurthest(P.GetItem(0)->TokenIndex + 1);
    if (FDepth + depth > FPeakDepth)
        SetPeakDepth(FDepth + depth);
    return way & 3;
}

// GCC's cross-jumping merged the steps' alike tails, so that most steps went to the next through a few shared
// jumps: it is off for the stepper (0.2% of every dialect's instructions; clang has no such attribute).
#if defined(__clang__)
#define LONE_STEPPER_ATTRIBUTES
#else
#define LONE_STEPPER_ATTRIBUTES [[gnu::optimize("no-crossjumping")]]
#endif
LONE_STEPPER_ATTRIBUTES void TvqGrammarParser::Step(int Element, TvqWayPointsList &P, bool Guarded)
{
    const int entryDepth = FDepth;
    const std::size_t base = FLoneFrames.size();
    int element = Element;
    // The tail after the token step at TokenOp for the kind After (see LoneTailSteps), made when first
    // taken: its place in FLoneOps.
    const auto makeTail = [this](std::ptrdiff_t TokenOp, int32_t After) {
        const std::size_t row = static_cast<std::size_t>(FLoneOps[static_cast<std::size_t>(TokenOp) + 1]);
        std::vector<TRunFrame> frames = PushedFrames(
            FLoneOps.data() + FLoneOps[static_cast<std::size_t>(TokenOp) + 2], FLoneOps.data() + TokenOp,
            [this](int32_t Sequence) {
                const TvqPackedElement &e = Packed(Sequence);
                return std::pair<int32_t, int32_t>(e.Link, e.Count);
            },
            [this](int32_t Ref) { return Packed(Ref).Link; });
        const int32_t rest = FLoneOps[static_cast<std::size_t>(TokenOp) + 3];
        if (rest >= 0) {
            const TvqPackedElement &sequence = Packed(rest);
            frames.push_back({sequence.Link + 1, sequence.Link + sequence.Count});
        }
        const std::vector<int32_t> steps = LoneTailSteps(
            frames, rest >= 0 ? FLoneOps[static_cast<std::size_t>(TokenOp) + 4] : -1, FChildren,
            [&](int32_t E) { return LoneRunAt(E, After); },
            [&](int32_t E) {
                // Guards the kind after decides to pass need no step.
                const TvqPackedElement &e = Packed(E);
                return KindGuardsFor(e, false, After) == 1 ? e.Flags & ~TvqPackedElement::pfGuards : e.Flags;
            });
        const int32_t at = static_cast<int32_t>(FLoneOps.size());
        FLoneOps.insert(FLoneOps.end(), steps.begin(), steps.end());
        FLoneRows[row + static_cast<std::size_t>(After)] = at;
        return at;
    };
    // A tail's frames set as popping them would set them: Dropped dropped, the top one going on at the
    // child Next (-1: done).
    const auto resume = [this](int32_t Dropped, int32_t Next) {
        if (Dropped != 0)
            FLoneFrames.erase(FLoneFrames.end() - Dropped, FLoneFrames.end());
        TLoneFrame &f = FLoneFrames.back();
        FDepth = f.Depth;
        if (Next < 0)
            FLoneFrames.pop_back();
        else
            f.Next = FChildren + Next;
    };
    // The kind before the path and the run for it from element.
    int32_t kind;
    int32_t at;
    for (;;) {
    stepElement:
        if (const TvqPackedElement &e = Packed(element);
            !Guarded && (e.Flags & TvqPackedElement::pfGuards) && !ApplyGuardList(e, false, P))
            break;
        kind = KindAhead(P.GetItem(0), 1);
        at = static_cast<uint32_t>(kind) < FSetBits ? LoneRunAt(element, kind) : kLoneNone;
    runAt:
        // Whether the run left P's path alone for sure (it called nothing that could change P).
        bool lone = false;
        if (at <= kLoneSkip) {
            // The element only records a decision (an option or loop skipped), and so mostly does the next
            // one a frame gives, before the same kind: they are taken here, up to one that does more.
            for (;;) {
                RecordLone(*FWayPoints, P, kLoneSkip - at);
                if (FLoneFrames.size() == base) {
                    lone = true;
                    at = kLoneUnknown;
                    break;
                }
                TLoneFrame &f = FLoneFrames.back();
                const int32_t next = *f.Next;
                if (next < 0 || (Packed(next).Flags & TvqPackedElement::pfGuards)) {
                    lone = true;
                    at = kLoneUnknown;
                    break;
                }
                at = LoneRunAt(next, kind);
                FDepth = f.Depth;
                if (++f.Next == f.End)
                    FLoneFrames.pop_back();
                element = next;
                if (at > kLoneSkip)
                    break;
            }
        }
        if (at < 0) {
            if (at == kLoneNone)
                RunElement(element, P, true);
        } else {
            // The sequence rest or loop a frame pushed waits with.
            const int32_t *next;
            const int32_t *end;
            // Each step goes to the next one itself, through a table of their places (indexed as TLoneOp),
            // and so does a run's first: through a switch, a step took a jump and the table's address more
            // (about 1% of every dialect's instructions), a run's first step two instructions more. Runs hold
            // no other step: the jump needs no range check.
            static const void *const steps[] = {&&onEnter,      &&onEnterReused, &&onRecord,
                                                &&onRecordEnd,  &&onRecordToken, &&onPush,
                                                &&onGuards,     &&onSkipGuards,  &&onToken,
                                                &&onEnd,        &&onHand,        &&onLoop,
                                                &&onBodyAlone,  &&onChoose,      &&onOption,
                                                &&onLoopChoose, &&onTokenTail,   &&onRecordTokenTail,
                                                &&onResume,     &&onResumeRun,   &&onRest,
                                                &&onRestRun,    &&onJump,        &&onDrop,
                                                &&onEnterPush,  &&onEnterRecord, &&onChooseTies};
            static_assert(std::size(steps) == loChooseTies + 1, "a place for every step");
            // Enters Rule's level one deeper, unless the nesting limit stops the run there (false).
            auto enter = [&](int32_t Rule) __attribute__((always_inline))
            {
                if (FDepth >= FDepthLimit && !DepthLimitReached(P))
                    return false;
                ++FDepth;
                EnterLevel(FDepth, Rule);
                return true;
            };
#define LONE_NEXT()                                                                                          \
    do {                                                                                                     \
        ++op;                                                                                                \
        arg = *op >> kLoneOpBits;                                                                            \
        goto *steps[*op & kLoneOpMask];                                                                      \
    } while (false)
            const int32_t *op = FLoneOps.data() + at;
            int32_t arg = *op >> kLoneOpBits;
            // (A loop only so that a step's break ends the run.)
            for (;;) {
                goto *steps[*op & kLoneOpMask];
            onEnter:
                if (!enter(arg))
                    break;
                LONE_NEXT();
            onEnterReused:
                if (!enter(arg))
                    break;
                ++FReusedRuleEntries;
                if (ReuseRuleResults) {
                    // A kept result made here makes runs of its own, which may move FLoneOps: the step
                    // is found again by its place.
                    const std::ptrdiff_t place = op - FLoneOps.data();
                    if (RunReused(Packed(arg), P)) {
                        NoteSize(P);
                        break;
                    }
                    op = FLoneOps.data() + place;
                }
                LONE_NEXT();
            onRecord:
                RecordLone(*FWayPoints, P, arg);
                LONE_NEXT();
            onEnterRecord:
                if (!enter(arg >> kLoneDecisionBits))
                    break;
                RecordLone(*FWayPoints, P, arg & ((1 << kLoneDecisionBits) - 1));
                LONE_NEXT();
            onRecordEnd:
                RecordLone(*FWayPoints, P, arg);
                lone = true;
                break;
            onRecordToken:
                RaiseFurthest(AdvanceWayPoint(RecordLone(*FWayPoints, P, arg)));
                lone = true;
                break;
            onLoop:
                next = FLoopResume.data() + arg;
                end = next + 1;
                // One place pushes, so that the push stays inline.
                goto push;
            onEnterPush:
                if (!enter(arg))
                    break;
                arg = Packed(arg).Link;
                goto onPush;
            onPush : {
                const TvqPackedElement &sequence = Packed(arg);
                next = FChildren + sequence.Link + 1;
                end = FChildren + sequence.Link + sequence.Count;
            }
            push:
                FLoneFrames.push_back({next, end, FDepth});
                LONE_NEXT();
            onBodyAlone:
                // No token was read since the run began.
                if (Continues(Packed(arg), KindAhead(P.GetItem(0), 1))) {
                    RunElement(arg, P, true);
                    break;
                }
                LONE_NEXT();
            onGuards:
                if (!ApplyGuardList(Packed(arg), false, P))
                    break;
                LONE_NEXT();
            onSkipGuards:
                if (!ApplyGuardList(Packed(arg), true, P))
                    break;
                LONE_NEXT();
            onToken:
                RaiseFurthest(AdvanceWayPoint(P.GetItem(0)));
                lone = true;
                break;
            onRecordTokenTail:
                RecordLone(*FWayPoints, P, arg);
            onTokenTail : {
                RaiseFurthest(AdvanceWayPoint(P.GetItem(0)));
                const int32_t after = KindAhead(P.GetItem(0), 1);
                if (static_cast<uint32_t>(after) >= FSetBits) [[unlikely]] {
                    // No tail for a kind no set holds: the rest the run left unpushed waits as the
                    // frame it stands for, and the frames go on as after loToken.
                    if (const int32_t rest = op[3]; rest >= 0) {
                        const TvqPackedElement &sequence = Packed(rest);
                        PushFrameApart(FLoneFrames, FChildren + sequence.Link + 1,
                                       FChildren + sequence.Link + sequence.Count, FDepth - op[4]);
                    }
                    lone = true;
                    break;
                }
                int32_t tail = FLoneRows[static_cast<std::size_t>(op[1]) + static_cast<std::size_t>(after)];
                if (tail == kLoneUnknown) [[unlikely]]
                    tail = makeTail(op - FLoneOps.data(), after);
                op = FLoneOps.data() + tail - 1;
                LONE_NEXT();
            }
            onResume:
                resume(arg, op[1]);
                ++op;
                LONE_NEXT();
            onResumeRun:
                resume(arg, op[1]);
                op = FLoneOps.data() + op[2] - 1;
                LONE_NEXT();
            onRest:
            onRestRun : {
                FDepth -= arg;
                const int32_t child = op[1];
                end = FChildren + op[2];
                op = (*op & kLoneOpMask) == loRestRun ? FLoneOps.data() + op[3] - 1 : op + 2;
                if (child < 0)
                    LONE_NEXT();
                next = FChildren + child;
                goto push;
            }
            onJump:
                op = FLoneOps.data() + arg - 1;
                LONE_NEXT();
            onDrop:
                FLoneFrames.erase(FLoneFrames.end() - arg, FLoneFrames.end());
                lone = true;
                break;
            onHand:
                RunElement(arg, P, true);
                break;
            onChooseTies:
                // Where the choice runs its alternatives apart, they merge their paths themselves and the
                // frame finds none to merge.
                PushFrameApart(FLoneFrames, kTiesEnd, kTiesEnd + 1, FDepth);
                goto onChoose;
            onChoose : {
                const TvqPackedElement &choice = Packed(arg);
                int32_t single = 0;
                const uint16_t *list = nullptr;
                // No token was read since the run began.
                const int32_t next = KindAhead(P.GetItem(0), 1);
                // Mostly the kind after leaves one alternative, known from the grammar once asked
                // (LoneChoiceWay, kept per kind after in the step's row): it goes on without the ask
                // (about 80 instructions), noting what those dropped would have left as that does.
                int32_t way = kLoneNone;
                if (const int32_t second = KindAhead(P.GetItem(0), 2);
                    static_cast<uint32_t>(second) < FSetBits) [[likely]] {
                    const std::size_t place =
                        static_cast<std::size_t>(op[1]) + static_cast<std::size_t>(second);
                    way = FLoneRows[place];
                    if (way == kLoneUnknown) [[unlikely]] {
                        const int count = AlternativesFor(choice, next, single, list);
                        way = LoneChoiceWay(choice, next, second, list, count);
                        FLoneRows[place] = way;
                    }
                    const int depth = way >> 7;
                    if (way >= 0 && FDepth + depth <= MaxNestingDepth) {
                        if (way & 64)
                            RaiseFurthest(P.GetItem(0)->TokenIndex + 1);
                        if (FDepth + depth > FPeakDepth)
                            SetPeakDepth(FDepth + depth);
                        const int32_t k = way & 63;
                        element = FChildren[choice.Link + k];
                        if (!ApplyGuards(Packed(element), P))
                            break;
                        RecordLone(*FWayPoints, P, k);
                        // The alternative's run for the same kind: no token was read, its guards passed.
                        kind = next;
                        at = LoneRunAt(element, next);
                        goto runAt;
                    }
                    if (way == kLoneAllGoOn) {
                        // Every alternative for the kind goes on, as the ask would find for any path.
                        const int count = AlternativesFor(choice, next, single, list);
                        RunAlternatives(choice, P, list, count);
                        NoteSize(P);
                        break;
                    }
                }
                const int count = AlternativesFor(choice, next, single, list);
                uint16_t kept[64];
                // Where the row keeps what the grammar leaves, the path's own guards narrow it without
                // the ask's look-up (about 60 instructions less).
                const int n =
                    way <= kLoneKeptWays
                        ? KeepByOwnGuards(choice, P,
                                          FLoneKeptWays[static_cast<std::size_t>(kLoneKeptWays - way)], kept)
                        : KeepBySecondKind(choice, P, next, list, count, kept);
                // (One alternative of a choice that merges ties still merges those it leaves: see
                // loChooseTies.)
                if (n == 1) {
                    element = FChildren[choice.Link + kept[0]];
                    if (!ApplyGuards(Packed(element), P))
                        break;
                    RecordLone(*FWayPoints, P, kept[0]);
                    // The alternative's run for the same kind: no token was read, its guards passed.
                    kind = next;
                    at = LoneRunAt(element, next);
                    goto runAt;
                }
                // None or several go on.
                if (n < 0)
                    RunAlternatives(choice, P, list, count);
                else
                    RunAlternatives(choice, P, kept, n);
                NoteSize(P);
                break;
            }
            onOption : {
                const TvqPackedElement &option = Packed(arg);
                // No token was read since the run began.
                const int32_t next = KindAhead(P.GetItem(0), 1);
                // Mostly the kind after tells the ways from the grammar alone, as loChoose's row keeps
                // them (the word after the step; see LoneChoiceWay).
                int ways = LoneRowWays(option, op[1], next, P);
                // (Where both go on by the two kinds, their guards may still tell on the path.)
                if (ways < 0)
                    ways = WaysBySecondKind(option, P, next);
                else if (ways == 3)
                    ways = LoneGuardWays(option, P.GetItem(0));
                if (ways == 1 || ways == 2) {
                    const bool take = ways == 2;
                    if (take) {
                        element = option.Link;
                        if (!ApplyGuards(Packed(element), P))
                            break;
                    } else if (!ApplySkipGuards(option, P)) {
                        break;
                    }
                    RecordLone(*FWayPoints, P, take ? 1 : 0);
                    if (!take)
                        break;
                    Guarded = true;
                    goto stepElement;
                }
                if (ways == 0) {
                    P.Clear();
                    break;
                }
                // Both ways go on (RunOption would find them so and ask again).
                RunOptionBothWays(option, P);
                NoteSize(P);
                break;
            }
            onLoopChoose : {
                // The argument is the loop's row of ways per kind after, as loOption's (the loop is the
                // word before it).
                const int32_t loop = FLoneRows[static_cast<std::size_t>(arg) - 1];
                // No token was read since the run began.
                const int32_t next = KindAhead(P.GetItem(0), 1);
                int ways = LoneRowWays(Packed(loop), arg, next, P);
                if (ways < 0)
                    ways = WaysBySecondKind(Packed(loop), P, next);
                else if (ways == 3)
                    ways = LoneGuardWays(Packed(loop), P.GetItem(0));
                if (ways == 2)
                    LONE_NEXT();
                if (ways == 1) {
                    RecordLone(*FWayPoints, P, 0);
                } else if (ways == 0) {
                    P.Clear();
                } else {
                    RunElement(loop, P, true);
                }
                break;
            }
            onEnd:
                lone = true;
                break;
            }
#undef LONE_NEXT
        }
        Guarded = false;
        element = -1;
        while (element < 0 && FLoneFrames.size() != base && (lone || P.Count() == 1)) {
            TLoneFrame &f = FLoneFrames.back();
            element = *f.Next;
            FDepth = f.Depth;
            if (element >= 0) {
                if (++f.Next == f.End)
                    FLoneFrames.pop_back();
            } else if (element == kTiesEnd[0]) {
                // One path: no ties to merge.
                FLoneFrames.pop_back();
                element = -1;
            } else {
                // A loop stepped in place ended an iteration: its body again (guarded, the loop's frame
                // stays), or it is done.
                element = StepLoopOn(~element, P);
                lone = false;
                Guarded = element >= 0;
                if (!Guarded)
                    FLoneFrames.pop_back();
            }
        }
        if (element < 0)
            break;
    }
    // None or several paths go on: the rest of the sequences waiting runs as RunElement runs it.
    while (FLoneFrames.size() > base && !P.IsEmpty()) {
        const TLoneFrame f = FLoneFrames.back();
        FLoneFrames.pop_back();
        FDepth = f.Depth;
        for (const int32_t *c = f.Next; c != f.End && !P.IsEmpty(); ++c) {
            if (*c >= 0)
                Run(*c, P);
            else if (*c == kTiesEnd[0])
                DropTies(P);
            else
                ResumeLoop(Packed(~*c), P);
        }
    }
    FLoneFrames.resize(base);
    FDepth = entryDepth;
}

int TvqGrammarParser::StepLoopOn(int Loop, TvqWayPointsList &P)
{
    // As RunIterations after an iteration with one path and no exit kept: where either one more
    // iteration or leaving goes on from the next token, it goes on with the path itself.
    const TvqPackedElement &loop = Packed(Loop);
    const TvqPackedElement &body = Packed(loop.Link);
    const int32_t kind = KindAhead(P.GetItem(0), 1);
    const bool predicted = InSet(body.Predict, kind);
    bool take = predicted;
    bool both = take && Continues(loop, kind);
    // Whether the path failed the body's guards, tested on it as RunIterations would test them.
    bool bodyFailed = false;
    if (both && !(loop.Flags & TvqPackedElement::pfSkipGuards)) {
        // Leaving (0) and another iteration (1) mostly part at the token after the next, as at the
        // loop's start (loLoopChoose; leaving here applies no skip guards, so a loop with some asks not).
        // Where the loop's run for the kind begins so, its row of ways per kind after answers here too
        // (the same loop before the same kind, at the same depth), as mostly it does.
        int ways = -1;
        if (static_cast<uint32_t>(kind) < FSetBits) {
            const int32_t at = LoneRunAt(Loop, kind);
            if (at >= 0 && (FLoneOps[static_cast<std::size_t>(at)] & kLoneOpMask) == loLoopChoose)
                ways = LoneRowWays(loop, FLoneOps[static_cast<std::size_t>(at)] >> kLoneOpBits, kind, P);
        }
        if (ways < 0) {
            ways = WaysBySecondKind(loop, P, kind);
        } else if (ways == 3) {
            ways = LoneGuardWays(loop, P.GetItem(0));
            bodyFailed = ways == 1;
        }
        if (ways == 0) {
            P.Clear();
            return -1;
        }
        both = ways == 3;
        take = ways & 2;
    }
    // The body's guards run before the test of its prediction; where it fails, or the kind after it
    // leaves no iteration, RunIterations applies them to a path that leaves, and runs an iteration that
    // dies at the token after the next. Only guards that note what they drop (of the first recognition)
    // tell such a run from leaving in place, unless the path failed them already (they noted as a run
    // of them notes).
    if (both || (!take && (body.Flags & TvqPackedElement::pfGuards) && !bodyFailed &&
                 GuardsNoteDrops(GuardListOf(body, false)))) {
        ResumeLoop(loop, P);
        return -1;
    }
    // A loop that may run from this token in other runs of its rule: a rest known dead ends here, and a
    // run from a result root goes on in RunIterations, which notes the rests (see KeepsLoopTails).
    if (take && KeepsLoopTails(Loop)) {
        if (AtResultLevel()) {
            ResumeLoop(loop, P);
            return -1;
        }
        if (CutDeadTail(Loop, P))
            return -1;
    }
    if (FWayPoints->Live > FLogAt) [[unlikely]]
        LogSharedPath(P);
    if (!take) {
        // (Leaving as the token after the next decided goes on: Continues held.)
        if (!predicted && !Continues(loop, kind)) {
            P.Clear();
            return -1;
        }
        RecordLone(*FWayPoints, P, 0);
        return -1;
    }
    if ((body.Flags & TvqPackedElement::pfGuards) && !ApplyGuardList(body, false, P))
        return -1;
    RecordLone(*FWayPoints, P, 1);
    return loop.Link;
}

int32_t TvqGrammarParser::MakeLoneRun(int Element, int32_t Kind)
{
    // What RunElement does with one path before Kind from Element (its guards passed) down to the token
    // it reads, as far as the grammar alone decides it: guards applied, rule references entered, a choice
    // where one alternative can start with Kind, an option or loop that only one way can go on from Kind,
    // sequences entered at their first part. Anything else is handed to RunElement.
    int32_t &row = FLoneRowOf[static_cast<std::size_t>(Element)];
    if (row < 0) {
        // A bench corpus makes a few hundred rows: room for them at once spares copying them each time the
        // rows outgrow their room (pages not filled yet hold no memory).
        if (FLoneRows.capacity() == 0)
            FLoneRows.reserve(std::size_t(512) * FSetBits);
        row = static_cast<int32_t>(FLoneRows.size());
        FLoneRows.resize(FLoneRows.size() + FSetBits, kLoneUnknown);
    }
    const std::size_t start = FLoneOps.size();
    const auto add = [this, start](int32_t Op, int32_t Arg) {
        // A decision and the run's end or token after it are one step.
        if ((Op == loEnd || Op == loToken) && FLoneOps.size() > start &&
            (FLoneOps.back() & kLoneOpMask) == loRecord) {
            FLoneOps.back() += (Op == loEnd ? loRecordEnd : loRecordToken) - loRecord;
            return;
        }
        FLoneOps.push_back(Arg << kLoneOpBits | Op);
    };
    // Guards the kind decides to pass need no step (those it fails, and any it does not decide, stay).
    const auto addGuards = [&](int32_t Op, int32_t Arg) {
        if (KindGuardsFor(Packed(Arg), Op == loSkipGuards, Kind) != 1)
            add(Op, Arg);
    };
    int el = Element;
    // Whether el's guards were applied already: the caller's, or a branch's before its decision.
    bool checked = true;
    for (;;) {
        const TvqPackedElement &e = Packed(el);
        // An option or loop only the rest after it goes on from: its skip guards, decision 0, done.
        const auto skipOver = [&] {
            if (e.Flags & TvqPackedElement::pfSkipGuards)
                addGuards(loSkipGuards, el);
            add(loRecord, 0);
            add(loEnd, 0);
        };
        if (!checked && (e.Flags & TvqPackedElement::pfGuards))
            addGuards(loGuards, el);
        checked = false;
        if (e.Kind == TvqGrammarExpr::RuleRef) {
            add((e.Flags & TvqPackedElement::pfReused) ? loEnterReused : loEnter, el);
            el = e.Link;
            continue;
        }
        if (e.Kind == TvqGrammarExpr::Token) {
            if (e.Value == Kind)
                add(loToken, 0);
            else
                add(loHand, el);
            break;
        }
        if (e.Kind == TvqGrammarExpr::Sequence) {
            if (e.Count == 0) {
                add(loEnd, 0);
                break;
            }
            if (e.Count > 1)
                add(loPush, el);
            el = FChildren[e.Link];
            continue;
        }
        if (e.Kind == TvqGrammarExpr::Choice) {
            int32_t single = 0;
            const uint16_t *list = nullptr;
            const int count = AlternativesFor(e, Kind, single, list);
            if (count != 1) {
                add(count <= 1                                  ? loHand
                    : (e.Flags & TvqPackedElement::pfMergeTies) ? loChooseTies
                                                                : loChoose,
                    el);
                break;
            }
            // The alternative's guards go before its decision.
            el = FChildren[e.Link + single];
            if (Packed(el).Flags & TvqPackedElement::pfGuards)
                addGuards(loGuards, el);
            add(loRecord, single);
            checked = true;
            continue;
        }
        if (e.Kind == TvqGrammarExpr::Option) {
            const TvqPackedElement &body = Packed(e.Link);
            const bool skip = InSet(e.Continuation, Kind);
            const bool take = InSet(body.Predict, Kind);
            // Where the rest of the rule may end, skipping may not go on (see Continues): the path decides.
            const bool alone =
                take && skip && (e.Flags & TvqPackedElement::pfOpenEnd) && !InSet(FRestFirst[el], Kind);
            if (alone)
                add(loBodyAlone, el);
            if (take && (!skip || alone)) {
                if (body.Flags & TvqPackedElement::pfGuards)
                    addGuards(loGuards, e.Link);
                add(loRecord, 1);
                el = e.Link;
                checked = true;
                continue;
            }
            if (skip && !take) {
                skipOver();
                break;
            }
            // Both ways go on from Kind (skipping does here: see Continues).
            add(take && skip ? loOption : loHand, el);
            break;
        }
        if (e.Kind == TvqGrammarExpr::Loop) {
            const TvqPackedElement &body = Packed(e.Link);
            const bool take = InSet(body.Predict, Kind);
            const bool skip = InSet(e.Continuation, Kind);
            if (skip && !take) {
                skipOver();
                break;
            }
            // Where only an iteration goes on, it runs in place, and the loop waits for its end (where
            // leaving may go on too, the path decides). A body that can match empty is left to RunLoop
            // (it checks each iteration for progress).
            if (take && !(body.Flags & TvqPackedElement::pfNullable)) {
                if (skip) {
                    // Unless the rest of the rule may end here, leaving goes on (see Continues).
                    if (!(e.Flags & TvqPackedElement::pfOpenEnd) || InSet(FRestFirst[el], Kind)) {
                        if (e.Flags & TvqPackedElement::pfSkipGuards) {
                            add(loHand, el);
                            break;
                        }
                        // Its row of ways per kind after, the loop before it.
                        const int32_t ways = static_cast<int32_t>(FLoneRows.size());
                        FLoneRows.resize(FLoneRows.size() + 1 + FSetBits, kLoneUnknown);
                        FLoneRows[static_cast<std::size_t>(ways)] = el;
                        add(loLoopChoose, ways + 1);
                    } else
                        add(loBodyAlone, el);
                }
                if (body.Flags & TvqPackedElement::pfGuards)
                    addGuards(loGuards, e.Link);
                add(loRecord, 1);
                add(loLoop, el);
                el = e.Link;
                checked = true;
                continue;
            }
        }
        if (e.Kind == TvqGrammarExpr::Nothing) {
            add(loEnd, 0);
            break;
        }
        add(loHand, el);
        break;
    }
    // A run that hands its own element over at once is no run; one that only records a decision needs no
    // steps.
    int32_t at = static_cast<int32_t>(start);
    const auto sequenceOf = [this](int32_t Sequence) {
        const TvqPackedElement &e = Packed(Sequence);
        return std::pair<int32_t, int32_t>(e.Link, e.Count);
    };
    const auto bodyOf = [this](int32_t Ref) { return Packed(Ref).Link; };
    // The run's steps from start to End with the levels entered and pushed at once fused.
    const auto fuse = [&](std::size_t End) {
        FLoneOps.resize(FuseEnterPush(FLoneOps.data(), start, End, bodyOf));
    };
    static_assert(kLoneSkip < kLoneNone && kLoneSkip < kLoneUnknown, "every decision maps below both");
    if (FLoneOps.size() == start + 1 && FLoneOps[start] == (Element << kLoneOpBits | loHand)) {
        FLoneOps.resize(start);
        at = kLoneNone;
    } else if (FLoneOps.size() == start + 1 && (FLoneOps[start] & kLoneOpMask) == loRecordEnd) {
        at = kLoneSkip - (FLoneOps[start] >> kLoneOpBits);
        FLoneOps.resize(start);
    } else if (const int32_t last = FLoneOps.back() & kLoneOpMask;
               (last == loToken || last == loRecordToken || last == loEnd || last == loRecordEnd) &&
               !PushedFrames(FLoneOps.data() + start, &FLoneOps.back(), sequenceOf, bodyOf).empty()) {
        // The last sequence rest the run pushes waits for nothing before the run's end where only levels
        // entered, decisions and guards (which end the run with no path where they fail) come after it:
        // the run's tail takes it unpushed.
        int32_t rest = -1;
        int32_t levels = 0;
        for (std::size_t o = FLoneOps.size() - 1; o-- > start;) {
            const int32_t op = FLoneOps[o] & kLoneOpMask;
            if (op == loPush) {
                rest = FLoneOps[o] >> kLoneOpBits;
                FLoneOps.erase(FLoneOps.begin() + static_cast<std::ptrdiff_t>(o));
                break;
            }
            if (op == loEnter)
                ++levels;
            else if (op != loRecord && op != loGuards && op != loSkipGuards)
                break;
        }
        if (last == loToken || last == loRecordToken) {
            // It goes on after its token with its tail for the next kind.
            FLoneOps.back() += (last == loToken ? loTokenTail : loRecordTokenTail) - last;
            fuse(FLoneOps.size());
            FLoneOps.insert(FLoneOps.end(), {static_cast<int32_t>(FLoneRows.size()),
                                             static_cast<int32_t>(start), rest, levels});
            FLoneRows.resize(FLoneRows.size() + FSetBits, kLoneUnknown);
        } else {
            // It ends before Kind itself: its tail for Kind follows it at once (made now, the run set
            // apart meanwhile; asked for again on the way, the element is handed over).
            std::vector<int32_t> steps(FLoneOps.begin() + static_cast<std::ptrdiff_t>(start), FLoneOps.end());
            FLoneOps.resize(start);
            if (last == loEnd)
                steps.pop_back();
            else
                steps.back() += loRecord - loRecordEnd;
            steps.resize(FuseEnterPush(steps.data(), 0, steps.size(), bodyOf));
            std::vector<TRunFrame> frames =
                PushedFrames(steps.data(), steps.data() + steps.size(), sequenceOf, bodyOf);
            if (rest >= 0) {
                const auto [link, count] = sequenceOf(rest);
                frames.push_back({link + 1, link + count});
            }
            FLoneRows[static_cast<std::size_t>(row) + static_cast<std::size_t>(Kind)] = kLoneNone;
            const std::vector<int32_t> tail = LoneTailSteps(
                frames, rest >= 0 ? levels : -1, FChildren, [&](int32_t E) { return LoneRunAt(E, Kind); },
                [&](int32_t E) { return Packed(E).Flags; });
            at = static_cast<int32_t>(FLoneOps.size());
            FLoneOps.insert(FLoneOps.end(), steps.begin(), steps.end());
            FLoneOps.insert(FLoneOps.end(), tail.begin(), tail.end());
        }
    } else {
        fuse(FLoneOps.size());
        if (const int32_t last = FLoneOps.back() & kLoneOpMask;
            last == loChoose || last == loChooseTies || last == loOption) {
            FLoneOps.push_back(static_cast<int32_t>(FLoneRows.size()));
            FLoneRows.resize(FLoneRows.size() + FSetBits, kLoneUnknown);
        }
    }
    FLoneRows[static_cast<std::size_t>(row) + static_cast<std::size_t>(Kind)] = at;
    return at;
}
