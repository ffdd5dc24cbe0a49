// TvqGrammarParser: runs a TvqGrammar on the way-point engine. Recognition follows every reading at
// once with the list operations of the engine; Replay walks the grammar along the decisions of the
// chosen path and hands the builders its decisions and tokens in order.
#pragma once

#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqGrammar.h"
#include "sqlcore/parser/vqToken.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <utility>

class TvqReplay;

// The start rules of a dialect grammar, one per recognise entry of the parser.
struct TvqStartRules
{
    TvqRule SelectStatement, SubSelect, ObjectName, Expression, SelectItem, SearchCondition, FromObject,
        Identifier;
};

// A dialect parser derives from this class, passes its grammar and start rules, and writes the eight
// build entries as builders over Replay:
//
//     std::unique_ptr<TSQLExpressionItem> BuildExpression() override
//     {
//         TvqReplay r = Replay(Rules().Expression);
//         return BuildExpressionNode(r);   // reads r.Enter / r.Decision / r.Token / r.Leave in order
//     }
class TvqGrammarParser : public TvqBaseParser
{
public:
    // Grammar must be finished and outlive the parser. Start rules that are not valid leave their
    // recognise entry accepting nothing.
    TvqGrammarParser(const TvqGrammar &Grammar, TvqBaseScanner *Scanner, TvqBaseSQLContext *Context,
                     const TvqStartRules &Rules = TvqStartRules());
    ~TvqGrammarParser() override;

    const TvqStartRules &Rules() const { return FRules; }

    void RecognizeSelectStatement(TvqWayPointsList &List) override
    {
        RecognizeStart(FRules.SelectStatement, List);
    }
    void RecognizeSubSelect(TvqWayPointsList &List) override { RecognizeStart(FRules.SubSelect, List); }
    void RecognizeObjectName(TvqWayPointsList &List) override { RecognizeStart(FRules.ObjectName, List); }
    void RecognizeExpression(TvqWayPointsList &List) override { RecognizeStart(FRules.Expression, List); }
    void RecognizeSelectItem(TvqWayPointsList &List) override { RecognizeStart(FRules.SelectItem, List); }
    void RecognizeSearchCondition(TvqWayPointsList &List) override
    {
        RecognizeStart(FRules.SearchCondition, List);
    }
    void RecognizeFromObject(TvqWayPointsList &List) override { RecognizeStart(FRules.FromObject, List); }
    void RecognizeIdentifier(TvqWayPointsList &List) override { RecognizeStart(FRules.Identifier, List); }

    const TvqGrammar &Grammar() const { return FGrammar; }

    // Leaves in List the paths that match Start (a start rule of the grammar); the text is to end there,
    // so paths that could go on only with another token may be dropped.
    //
    // Per construct, with P the live list (paths in order):
    //   option:       copy S of P; S skips (decision 0); P takes it (decision 1) and runs the body;
    //                 result P then S: paths that took the option first.
    //   alternatives: for each alternative k in order, a copy of the saved list records k and runs it;
    //                 result the survivors of 0, then of 1, ...
    //   loop:         copy X records 0 (no iteration); while P can start an iteration it records 1,
    //                 runs the body and leaves an exit (0) in X; result X: fewer iterations first.
    // A loop iteration that consumed no token is dropped (its reading is already among the exits), so
    // a loop whose body can match empty ends. Nesting deeper than MaxNestingDepth raises EvqSQLError.
    //
    // Reused rules (see TvqGrammarRule::Reused): a rule's work from one token depends on nothing but
    // that token (guards read only tokens and settings that hold for the whole recognition), and the
    // paths it leaves are each entering path followed by one of the same continuations, in the same
    // order. So when all paths enter a reused rule at one token, the second entry there runs the rule
    // once from a result root and keeps the paths it leaves; that entry and every later one graft them
    // onto the entering paths (continuations first, entering paths in order within each). What the
    // rule's run leaves behind is repeated too: the furthest token reached, and the nesting check. The
    // depth a result notes may count levels a run this deep would not enter (alternatives left out by
    // KeepBySecondKind note the deepest level they could reach, and near the limit they run instead), so
    // an entry where that depth passes MaxNestingDepth runs the rule once more from a result root at its
    // own depth: that run fails where a run in place would, or it leaves a result to reuse at that depth
    // and above.
    //
    // Paths that enter a reused rule at several tokens reuse the results of each token where the rule
    // ran before at one of them. The order a run leaves its paths in follows from the constructs alone:
    // each construct orders its own readings (an option taken before skipped, alternatives in order, a
    // loop fewer iterations first) ahead of the order its paths came in, so a sequence orders by its
    // last part first. KeyAt spells that out for one continuation; the grafts are laid out by it,
    // then by entering path, as one run over all the paths would have left them. Of the grafts that end
    // at one token only the first is kept: all go on alike from there, so a later one can never lead to
    // the reading built, and a run's ties merged between paths from different tokens stay merged.
    void Recognize(TvqRule Start, TvqWayPointsList &List);

    // After BeginReplay and the root's NextDecision: walks Start along the chosen path.
    TvqReplay Replay(TvqRule Start);

    // Lookahead filters from FIRST/FOLLOW sets; they never change the result, only the work done.
    bool UseLookaheadFilters = true;
    // Reused rule results (see Recognize); they never change the reading built or the error position
    // (paths that enter a rule together may leave fewer readings than a run, see Recognize and RunReused),
    // but without them nested texts such as f(f(f(...))) take time exponential in their depth.
    bool ReuseRuleResults = true;
    // Deep in a nesting, where readings that parted may meet again, the first entry into a reused rule at
    // a token keeps its run too, for the entries after it (see CapturesInContext); false runs it in place.
    // Either way the same reading, error and error position (tests compare both).
    bool KeepDeepFirstRuns = true;
    // Where the grammar has guards of a first recognition only (TvqGuard::LaterAtSameDepth): a first
    // recognition with them, and where they dropped a reading and no path reached the end of the text (or
    // the text nested too deeply), a second one without them - unless no reading at all can take the token
    // after the first's reach (see NoReadingTakes) and the first stayed well below the nesting limit,
    // where the second would stop at the same token. The guards drop only readings that cannot succeed,
    // so the first finds the reading the second would; the second finds the error and its position. False
    // runs the second alone; either way the reading built, the error and its position are the same (tests
    // compare both), but for a text that reads both with and without what a PreferTable guard drops: the
    // first recognition reads it the way the guard prefers, the second alone the other way.
    bool TwoPasses = true;
    // Checks that every rule result kept for reuse lists its paths in the order KeyAt gives them
    // (EvqGrammarError otherwise); for tests, as it costs a walk of each result.
    bool CheckReusedOrder = false;
    // Way points alive on this thread past which a recognition moves the decisions its paths share to
    // the parser (see LogSharedPath); the replay reads them there. 0 moves them after every loop
    // iteration (for tests: it costs a walk of the shared path each time).
    int64_t LogSharedPathAfter = 1 << 16;
    // Decisions past which a replay makes its events as the builders read them, a batch at a time, instead
    // of all at once (which costs less, and memory in proportion to the statement). Tests set it to 0.
    int StreamReplayAfter = 1 << 16;
    // Events a replay made as read makes at a time, at least (tests make it small, so that the walk
    // stops and goes on often).
    int ReplayBatch = 4096;
    // The replay's events are made by the program the rule bodies are compiled into; false walks the
    // grammar element by element instead (tests compare the two).
    bool UseReplayProgram = true;
    // A lone path steps through runs of the grammar worked out once per element and next token kind, up
    // to the next real choice (see Step); false runs every element through the general code. Either way
    // the same paths, decisions, errors and error positions (tests compare both).
    bool LoneStepper = true;
    // Replay checks that every consumed token has the kind the grammar expects there.
#ifdef NDEBUG
    bool CheckReplayTokens = false;
#else
    bool CheckReplayTokens = true;
#endif

    // The largest number of paths one list held during recognitions since ResetStatistics.
    int PeakListSize() const
    {
        return FPeakListSize;
    }
    // Entries into reused rules (see TvqGrammarRule::Reused), and how many of them reused a result
    // instead of running the rule, during recognitions since ResetStatistics. Without reuse, nested
    // texts make the entries grow exponentially with their depth; with it, linearly.
    int64_t ReusedRuleEntries() const
    {
        return FReusedRuleEntries;
    }
    int64_t ReusedResults() const
    {
        return FReusedResults;
    }
    // Paths of kept results grafted onto entering paths (see Recognize): each a way point made and
    // released, so that a nesting whose grafts grow faster than its length shows here.
    int64_t ReusedPathsGrafted() const
    {
        return FReusedPathsGrafted;
    }
    // Recognitions run a second time, without the guards of the first (see TwoPasses).
    int64_t SecondPasses() const
    {
        return FSecondPasses;
    }
    // Loop runs ended at once where the rest of the loop was known to leave no path (see RunIterations).
    int64_t DeadLoopTails() const
    {
        return FDeadLoopTails;
    }
    // Recognitions refused as nested too deeply, each returning through its levels with no path left
    // before the error is raised (see RefuseTooDeep).
    int64_t TooDeepRefusals() const
    {
        return FTooDeepRefusals;
    }
    // Decisions read to make the order keys that lay out kept results (see TMixedReuse): a key reads its
    // own path's, so keys that read their rests or grafts again grow faster than the text.
    int64_t OrderKeyDecisionsRead() const
    {
        return FOrderKeyDecisionsRead;
    }
    // The replay program's code the parser's last replay ran (null before its first): the grammar's,
    // shared by every parser of it, so that a parser made for one statement compiles none.
    const void *ReplayCodeRun() const;
    void ResetStatistics()
    {
        FPeakListSize = 0;
        FReusedRuleEntries = 0;
        FReusedResults = 0;
        FReusedPathsGrafted = 0;
        FSecondPasses = 0;
        FDeadLoopTails = 0;
        FTooDeepRefusals = 0;
        FOrderKeyDecisionsRead = 0;
    }

private:
    // A path list from the parser's stack, given back when the lease ends.
    class TListLease
    {
    public:
        explicit TListLease(TvqGrammarParser &Parser) : FParser(Parser), FList(Parser.AcquireList()) {}
        ~TListLease() { FParser.ReleaseList(FList); }
        TListLease(const TListLease &) = delete;
        TListLease &operator=(const TListLease &) = delete;
        TvqWayPointsList &operator*() const { return *FList; }
        TvqWayPointsList *operator->() const { return FList; }

    private:
        TvqGrammarParser &FParser;
        TvqWayPointsList *FList;
    };
    struct TDepthGuard;

    // One recognition (see Recognize); FirstPass applies the guards of the first recognition only.
    void RecognizeOnce(TvqRule Start, TvqWayPointsList &List, bool FirstPass);
    // Guards of the first recognition only, while it runs; whether they dropped a path.
    bool FFirstPass = false;
    bool FDroppedInFirstPass = false;
    // Whether a PreferTable guard dropped one (a reading that may read the text).
    bool FDroppedReadingInFirstPass = false;
    // While the first pass runs, the furthest token earlier recognitions left (the pass counts its own).
    int FCarriedFurthest = -1;
    // Whether no reading at all (guards aside) can take the token at At, of a recognition that started
    // at First: a closing bracket the grammar keeps balanced that closes none, or one that cannot follow
    // the last few tokens before it in any text. False where that is not sure.
    bool NoReadingTakes(int First, int At);
    // The longest window of tokens CanStandInARow looks at, and the steps all windows together may take
    // per token of the text (about what the second pass would cost where it reads as much as the first).
    static constexpr int kRowSearchTokens = 16;
    static constexpr int64_t kRowSearchStepsPerToken = 64;
    int64_t FSecondPasses = 0;
    // For a LaterAtSameDepth guard, per token: 1 when a path before it may pass (a token of the guard's
    // kind comes at its depth before its bracket closes); the same for FewerInGroup, and a TokenTable
    // guard's own table. Made when first asked in a recognition.
    struct TLaterTable
    {
        const TvqPackedGuard *Guard = nullptr;
        // A table guard's fill where it is a plain function: guards with one fill (their masks differ)
        // share the table.
        void (*Fill)(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table) = nullptr;
        uint32_t Recognition = 0;
        std::vector<uint8_t> Passes;
    };
    // Original: the grammar's own guard, for a TokenTable guard (its fill).
    const uint8_t *LaterTable(const TvqPackedGuard &Guard, const TvqGuard *Original = nullptr);
    // The table of a FewerInGroup guard: per token, whether its group holds fewer of the guard's kinds.
    void FillGroupCounts(const TvqPackedGuard &Guard, std::vector<uint8_t> &Passes) const;
    std::vector<TLaterTable> FLaterTables;
    uint32_t FRecognition = 0;

    // Guarded: the paths passed Element's own guards already (a branch is guarded before its decision is
    // recorded, which spares copying the paths it drops), so they are not applied again.
    void Run(int Element, TvqWayPointsList &P, bool Guarded = false)
    {
        if (FLoneStep && P.Count() == 1)
            Step(Element, P, Guarded);
        else
            RunElement(Element, P, Guarded);
    }
    // Run for any number of paths; Steps where it goes on in place with one path left (not at Element
    // itself, so that Step can hand it the elements it has no run for).
    void RunElement(int Element, TvqWayPointsList &P, bool Guarded);
    // Run for one path: where the run worked out for the element and the next kind (see LoneRunAt) is
    // known, its steps are taken in place; the parts of sequences still to run wait on FLoneFrames, and
    // what no run covers goes to RunElement. The decisions, levels entered, tokens read, errors and
    // nesting checks are those RunElement makes.
    void Step(int Element, TvqWayPointsList &P, bool Guarded);
    // The run of Element (its own guards passed) for a path before Kind: an offset in FLoneOps,
    // kLoneNone where the element goes to RunElement as it is, or kLoneSkip (vqLoneStep.cpp) minus the
    // decision of a run that only records one.
    int32_t LoneRunAt(int Element, int32_t Kind)
    {
        const int32_t row = FLoneRowOf[static_cast<std::size_t>(Element)];
        if (row >= 0) {
            const int32_t at = FLoneRows[static_cast<std::size_t>(row) + static_cast<std::size_t>(Kind)];
            if (at != kLoneUnknown)
                return at;
        }
        return MakeLoneRun(Element, Kind);
    }
    int32_t MakeLoneRun(int Element, int32_t Kind);
    static constexpr int32_t kLoneUnknown = -1;
    static constexpr int32_t kLoneNone = -2;
    // After an iteration of loop Loop stepped in place (one path, no exit left before): the body, its
    // guards passed and the next iteration recorded, where only another iteration goes on from the next
    // token; -1 where the loop is done (left, or its rest run by ResumeLoop).
    int StepLoopOn(int Loop, TvqWayPointsList &P);
    // The ways of option or loop E before Next (no token read since P's path stood before it) that the
    // kind after leaves, from E's row of ways per kind after at Row in FLoneRows (see loOption in
    // vqLoneStep.cpp), noting what KeepBySecondKind would; -1 where the path is to be asked
    // (WaysBySecondKind). Defined where the stepper uses it.
    inline int LoneRowWays(const TvqPackedElement &E, int32_t Row, int32_t Next, const TvqWayPointsList &P);
    // The rest of a sequence a lone path goes on with: its children from Next to End, at Depth. A loop
    // stepped in place waits as a frame over its entry in FLoopResume.
    struct TLoneFrame
    {
        const int32_t *Next;
        const int32_t *End;
        int32_t Depth;
    };
    std::vector<TLoneFrame> FLoneFrames;
    // Per element, where its row of runs (one per kind) starts in FLoneRows (-1: none yet); the runs'
    // steps in FLoneOps.
    std::vector<int32_t> FLoneRowOf;
    std::vector<int32_t> FLoneRows;
    std::vector<int32_t> FLoneOps;
    // Per element i, ~i: what a frame holds for a loop to go on with after an iteration.
    std::vector<int32_t> FLoopResume;
    bool FLoneStep = false;
    // An option whose one viable branch goes on with the paths themselves returns it for the caller to
    // run (decision recorded), else runs all, -1.
    int RunOption(const TvqPackedElement &E, TvqWayPointsList &P);
    // RunOption where both skipping and taking may go on: each runs on its own paths.
    void RunOptionBothWays(const TvqPackedElement &E, TvqWayPointsList &P);
    // Choice E where P's paths stand before different tokens: all alternatives run.
    void RunChoice(const TvqPackedElement &E, TvqWayPointsList &P);
    // The run of the Count alternatives in List, those every path of P (all before one kind) may take, as
    // the caller found them (no second ask); without a List, all on the paths each may start. Merges ties.
    void RunAlternatives(const TvqPackedElement &E, TvqWayPointsList &P, const uint16_t *List, int Count);
    void RunLoop(const TvqPackedElement &E, TvqWayPointsList &P);
    // RunLoop from where P's paths just ended an iteration of E (its body not nullable), no exit kept.
    void ResumeLoop(const TvqPackedElement &E, TvqWayPointsList &P);
    // RunLoop's iterations from the test whether P goes on; the paths that leave are added to Exits.
    // Mark: the nullable body's iteration mark, 0 for none, -1 where P's paths ended an iteration already.
    void RunIterations(const TvqPackedElement &E, TvqWayPointsList &P, TvqWayPointsList &Exits, int32_t Mark);
    // Keeps the first path of those standing at one token (a choice's MergeTies).
    void DropTies(TvqWayPointsList &P);

    // Dead loop tails. A loop whose body can reach the loop's own rule (a join part holding join parts)
    // may run from one token in many runs of that rule, and where the rest of such a run leaves no path
    // each run went on to the end of the text for nothing: quadratic work. A run of the loop in a rule
    // run from a result root (which holds wherever its rule stands) notes, for each token where a lone
    // path began an iteration, whether any path left the loop after it; where none did, a later lone
    // path of that loop there (in any context: it can only leave fewer paths) ends at once, noting the
    // furthest token and the depth that rest reached.
    //
    // Whether loop Loop's rests are noted and looked up: its body cannot be empty and can reach its rule.
    bool KeepsLoopTails(int Loop)
    {
        const uint8_t known = FLoopTails[static_cast<std::size_t>(Loop)];
        return known ? known == 1 : FindLoopTails(Loop);
    }
    bool FindLoopTails(int Loop);
    // Whether the level the loops run at now was entered from a result root.
    bool AtResultLevel() const
    {
        const int32_t ref = FLevelRef[static_cast<std::size_t>(FDepth)];
        return ref < 0 && ref != kTextEndLevel;
    }
    // Where the rest of loop Loop from the lone path of P is known to leave no path (and it fits below
    // the nesting limit here): notes what it reached, clears P and returns true.
    bool CutDeadTail(int Loop, TvqWayPointsList &P);
    // CutDeadTail for each of several paths that begin an iteration: drops those whose rest is dead.
    void CutDeadPaths(int Loop, TvqWayPointsList &P);
    // The test of both for a path at Position: where its rest is known dead and fits below the nesting
    // limit, notes what the rest reached and returns true.
    bool TakeDeadTail(int Loop, int32_t Position);
    void KeepDeadTail(int Loop, int32_t Position, int32_t Furthest, int32_t Depth);
    struct TDeadTail
    {
        int32_t Furthest;
        int32_t Depth;
    };
    // Per element: 0 not asked yet, 1 a loop whose rests are kept, 2 not.
    std::vector<uint8_t> FLoopTails;
    // This recognition's dead tails (the reuse slots of ~loop and token index them), and per token (one
    // place before the first) the reuse generation in which one was kept there.
    std::vector<TDeadTail> FDeadTails;
    std::vector<uint32_t> FDeadTailAt;
    // Where a lone path began an iteration of a loop run that notes its rests: its token, the exits
    // kept before it, and the furthest token and the depth reached from there to the next such place.
    struct TTailPoint
    {
        int32_t Token;
        int32_t Exits;
        int32_t Furthest;
        int32_t Peak;
    };
    std::vector<TTailPoint> FTailPoints;
    int64_t FDeadLoopTails = 0;

    // Rests of such loops that do leave paths (join parts up to the join a later ON closes) still ran
    // once per run of the loop from each token: as many runs as joins that may open, each as long as
    // the chain. Where a lone path of a loop that notes its rests begins an iteration at a token where
    // one began before in this recognition, the rest is run once more from a result root, at a level
    // read out of context (its exits then hold wherever they are grafted, as a reused rule's result
    // does), and kept; a lone path there later takes the kept exits that can leave in its context as
    // grafts, and what the rest reached. Such a run captures no rest inside it, so that captures do not
    // nest down a long chain. The rest a lone path begins does not depend on paths the loop dropped
    // earlier as repeated (each of those goes on as a path before it did, whose readings come first).
    //
    // Where P's lone path begins an iteration of loop E: adds the kept rest's exits to Exits and
    // clears P (true), or notes the token for a later path (false).
    bool GraftLoopRest(const TvqPackedElement &E, TvqWayPointsList &P, TvqWayPointsList &Exits);
    // Runs the rest of loop E from a result root at Position; its index in FLoopRests.
    int32_t CaptureLoopRest(const TvqPackedElement &E, int32_t Position);
    struct TLoopRest
    {
        TvqWayPoint *Root;
        // The exits, in order, each ending at Root; a reference on each.
        std::vector<TvqWayPoint *> Exits;
        int32_t Furthest;
        int32_t Depth;
    };
    std::vector<TLoopRest> FLoopRests;
    std::size_t FLoopRestCount = 0;
    bool FCapturingRest = false;
    // Of the Count alternatives in List (choice E's whose prediction holds Next, the kind every path of
    // P stands before), puts in Kept those that can take the token after it too, and returns how many;
    // -1 when it drops none (see TSecondKinds in vqGrammarParser.cpp).
    int KeepBySecondKind(const TvqPackedElement &E, const TvqWayPointsList &P, int32_t Next,
                         const uint16_t *List, int Count, uint16_t *Kept);
    // What the grammar alone leaves of a choice's alternatives before two kinds (KeepBySecondKind's first
    // part): those kept (a bit each), whether one was dropped, whether one dropped would have read the
    // first token, and the deepest level below the choice one dropped would have entered.
    struct TKeptWays
    {
        uint64_t Keep;
        int32_t Depth;
        bool Dropped;
        bool Reads;
    };
    // KeepBySecondKind from what the grammar left (Ways) on: notes what the ways dropped would have left,
    // and a lone path tests the own guards of those kept.
    int KeepByOwnGuards(const TvqPackedElement &E, const TvqWayPointsList &P, TKeptWays Ways, uint16_t *Kept);
    // The kept ways of choices whose rows (see LoneChoiceWay) leave several alternatives for the path's
    // guards to narrow.
    std::vector<TKeptWays> FLoneKeptWays;
    // What KeepBySecondKind finds from the grammar alone for one path before Next and Second at E (List and
    // Count as AlternativesFor gives them for Next), with what the ways dropped note: Depth << 7 | 64 where
    // one reads Next. For a choice: that | the one alternative kept; kLoneAllGoOn (vqLoneStep.cpp) where
    // none is dropped and none kept has guards of its own, so that all go on for any path; where the
    // grammar alone leaves several or none (the path's own guards may narrow them), kLoneKeptWays
    // (vqLoneStep.cpp) minus their place in FLoneKeptWays; kLoneNone where the levels above may tell. For
    // an option or loop: that | its ways as WaysBySecondKind gives them (3, both, where none is dropped),
    // or both answers where the levels above are asked what follows (kLoneIfFollows, vqLoneStep.cpp);
    // kLoneNone where the depth does not fit.
    int32_t LoneChoiceWay(const TvqPackedElement &E, int32_t Next, int32_t Second, const uint16_t *List,
                          int Count);
    // KeepBySecondKind for an option's or loop's two ways as a choice of two: which of skipping or
    // leaving (bit 0) and the body (bit 1) go on; both where it drops none.
    int WaysBySecondKind(const TvqPackedElement &E, const TvqWayPointsList &P, int32_t Next)
    {
        static constexpr uint16_t ways[2] = {0, 1};
        uint16_t kept[2];
        const int n = KeepBySecondKind(E, P, Next, ways, 2, kept);
        return n < 0 ? 3 : n == 0 ? 0 : 1 << kept[0];
    }
    // Where the two kinds ahead keep both ways of option or loop E for a lone path at Path: those the
    // guards it meets first on each leave (skipping or leaving, bit 0; the body, bit 1), as
    // WaysBySecondKind tests them. Where the body fails its guards, skipping or leaving alone (its guards
    // are applied where it goes on).
    int LoneGuardWays(const TvqPackedElement &E, const TvqWayPoint *Path);
    // Whether Path fails a guard of list G before one of texts, of the parser or of a table. A failed pair
    // of the first recognition notes its drop, and fails only where MayNote (see KeepBySecondKind).
    inline bool LoneGuardsFail(const TvqWayPoint *Path, const TvqPackedGuard *G, bool MayNote);
    struct TSecondKinds;
    struct TSecondKindsDelete
    {
        void operator()(TSecondKinds *Second) const;
    };
    std::unique_ptr<TSecondKinds, TSecondKindsDelete> FSecond;
    const TvqPackedElement &Packed(int Index) const
    {
        return FPacked[Index];
    }
    int IndexOf(const TvqPackedElement &E) const
    {
        return static_cast<int>(&E - FPacked);
    }
    // The kind of the token Ahead (0 to kKindsAhead) places after the last one Path consumed (the end
    // token's kind past the end: no path consumes the end token). Token kinds are in step with the
    // scanner for the whole recognition.
    int32_t KindAhead(const TvqWayPoint *Path, int Ahead) const
    {
        assert(Ahead >= 0 && Ahead <= kKindsAhead && Path->TokenIndex < KindsCount());
        return KindsData()[Path->TokenIndex + Ahead];
    }
    // KindAhead for any Ahead.
    int32_t KindFarAhead(const TvqWayPoint *Path, int Ahead) const
    {
        const int i = Path->TokenIndex + Ahead;
        const int count = KindsCount();
        return KindsData()[i < count ? i : count - 1];
    }
    // Whether the packed set at Set holds Kind.
    bool InSet(int32_t Set, int32_t Kind) const
    {
        return static_cast<uint32_t>(Kind) < FSetBits && (FSets[Set + (Kind >> 6)] >> (Kind & 63)) & 1;
    }
    // How many alternatives of choice E have Kind in their prediction: with one, Single is it; with
    // more, List holds them in order.
    int AlternativesFor(const TvqPackedElement &E, int32_t Kind, int32_t &Single, const uint16_t *&List) const
    {
        if (Kind < 0 || Kind >= E.AltKinds)
            return 0;
        const uint32_t entry = FAltEntries[E.AltStart + Kind];
        if (entry & 1) {
            Single = static_cast<int32_t>(entry >> 1);
            return 1;
        }
        const uint16_t *list = FAltLists + (entry >> 1);
        List = list + 1;
        return *list;
    }
    // Applies E's guards (or its skip guards); false when no path remains.
    bool ApplyGuards(const TvqPackedElement &E, TvqWayPointsList &P)
    {
        return !(E.Flags & TvqPackedElement::pfGuards) ? !P.IsEmpty() : ApplyGuardList(E, false, P);
    }
    bool ApplySkipGuards(const TvqPackedElement &E, TvqWayPointsList &P)
    {
        return !(E.Flags & TvqPackedElement::pfSkipGuards) ? !P.IsEmpty() : ApplyGuardList(E, true, P);
    }
    bool ApplyGuardList(const TvqPackedElement &E, bool Skip, TvqWayPointsList &P);
    // E's guards, or its skip guards (which follow the guards' end mark).
    const TvqPackedGuard *GuardListOf(const TvqPackedElement &E, bool Skip) const
    {
        const TvqPackedGuard *g = FGuards + E.Guards;
        if (Skip) {
            while (g->Kind >= 0)
                ++g;
            ++g;
        }
        return g;
    }
    // What E's guards (or skip guards) do to any path before Kind, for runs made per next kind: 1 where
    // all read the next token's kind alone and pass, 0 where one of those fails, -1 where others decide.
    int KindGuardsFor(const TvqPackedElement &E, bool Skip, int32_t Kind) const;
    // ApplyGuardList from its guard G on: for a lone path (up to a test of texts, of the parser or of
    // a table), and path by path.
    [[gnu::noinline]] bool ApplyLoneGuards(const TvqPackedElement &E, bool Skip, const TvqPackedGuard *G,
                                           TvqWayPointsList &P);
    [[gnu::noinline]] bool ApplyGuardsFrom(const TvqPackedElement &E, bool Skip, const TvqPackedGuard *G,
                                           TvqWayPointsList &P);
    // Whether a lone Path passes a table guard G of E's (in the first recognition; a drop is noted).
    bool LoneTablePasses(const TvqPackedElement &E, bool Skip, const TvqPackedGuard &G,
                         const TvqWayPoint *Path);
    // Whether Path passes an AheadPair guard (one of the first recognition notes what it drops).
    bool PairPasses(const TvqPackedGuard &G, const TvqWayPoint *Path);
    // Whether Path stands before a plain list (see TvqGuard::PlainListAtLeast) of fewer than Count
    // separators, its items in the packed set Items.
    bool PlainListShorter(const TvqWayPoint *Path, int32_t Items, int32_t Separator, int32_t Count) const;
    // Whether Path stands before a plain list of at most MaxSeparators separators followed by a kind not
    // in the packed set Ends (see TvqGuard::PlainListEndsIn).
    bool PlainListEndsOutside(const TvqWayPoint *Path, int32_t Items, int32_t Separator,
                              int32_t MaxSeparators, int32_t Ends) const;
    void FilterPredict(int32_t Set, TvqWayPointsList &P);
    // Expect, for a recognition whose token kinds are already in step with the scanner.
    void ExpectToken(TvqWayPointsList &P, int32_t Kind)
    {
        P.Filter([&](TvqWayPoint *p) {
            const int index = AdvanceWayPoint(p);
            if (KindAhead(p, 0) != Kind)
                return false;
            RaiseFurthest(index);
            return true;
        });
    }
    // Whether P holds paths and all stand before one token kind (then in Next); false when the
    // lookahead filters are off.
    bool SameNextKind(const TvqWayPointsList &P, int32_t &Next) const
    {
        if (!UseLookaheadFilters || P.IsEmpty())
            return false;
        Next = KindAhead(P.GetItem(0), 1);
        return P.Count() == 1 || AllBeforeKind(P, Next);
    }
    bool AllBeforeKind(const TvqWayPointsList &P, int32_t Kind) const;
    // To becomes the paths of From (in order, taking references) that FilterPredict(Set) would keep:
    // copying only those costs less than copying all and releasing most. The filters and guards keep
    // or drop each path on its own, so filtering first leaves the same paths in the same order.
    void CopyPredicted(int32_t Set, const TvqWayPointsList &From, TvqWayPointsList &To);

    // Open ends. The continuation of an element holds, where the rest of its rule can be empty, the
    // rule's FOLLOW set: everything that follows the rule anywhere. A path that leaves an option or a
    // loop there before a kind only another place lets follow (a '.' after a name, which a window's
    // frame may begin) cannot go on, yet it would climb every rule of a deep nesting before failing,
    // and each level would carry the paths of every level under it. So where the rest can be empty,
    // what follows the rule is taken where it was entered: each level keeps the rule reference that
    // entered it, and the kinds that may follow its rule there are worked out, level by level up, when
    // first asked. The start rule and a run kept for reuse (which must hold wherever it is grafted)
    // take their rule's FOLLOW set. The text ends after the start rule (every recognition is followed by
    // Expect of the end token).
    //
    // Whether a path before Kind can go on once E (of the rule at this level) is done.
    bool Continues(const TvqPackedElement &E, int32_t Kind)
    {
        if (!InSet(E.Continuation, Kind))
            return false;
        return !(E.Flags & TvqPackedElement::pfOpenEnd) || InSet(FRestFirst[IndexOf(E)], Kind) ||
               LevelFollows(FDepth, Kind);
    }
    // Whether Kind may follow the rule at Level where it was entered.
    bool LevelFollows(int Level, int32_t Kind)
    {
        if (FFollowsUpTo < Level)
            return UnfilledLevelFollows(Level, Kind);
        return FilledLevelFollows(Level, Kind);
    }
    bool FilledLevelFollows(int Level, int32_t Kind) const
    {
        return static_cast<uint32_t>(Kind) < FSetBits &&
               (FLevelFollows[static_cast<std::size_t>(Level) * FSetWords +
                              static_cast<std::size_t>(Kind >> 6)] >>
                (Kind & 63)) &
                   1;
    }
    // LevelFollows above the levels filled: mostly the rule's own rest or the next level or two up
    // answers, so the levels are asked one by one, and filled only when the answer lies far up.
    bool UnfilledLevelFollows(int Level, int32_t Kind);
    // The levels from Level up to the filled ones asked one by one, without filling: 1 where Kind may
    // follow, 0 where not, -1 where Levels of them left it open.
    int AskLevelFollows(int Level, int32_t Kind, int Levels) const;
    // Whether Kind may follow the rule at the path's level where it was entered, for a way that ends after
    // the next token: up to 16 levels asked without filling their table (a fill is undone by the next
    // operand's levels and cost more than the ways dropped save); past them, yes.
    bool FollowsUnfilled(int32_t Kind) const;
    void FillLevelFollows(int Level);
    // CopyPredicted for the paths that leave option or loop E: those that Continues keeps.
    void CopyContinuing(const TvqPackedElement &E, const TvqWayPointsList &From, TvqWayPointsList &To);
    // Adds to Exits, like AddExitPaths with Decision 0, a new head for each path of List that leaves
    // loop E (that Continues keeps).
    void AddContinuingExits(const TvqPackedElement &E, TvqWayPointsList &Exits, const TvqWayPointsList &List);
    // Notes that a rule reference (or, for a level read out of context, ~ the rule) entered Level.
    void EnterLevel(int Level, int32_t Ref)
    {
        FLevelRef[static_cast<std::size_t>(Level)] = Ref;
        if (FFollowsUpTo >= Level)
            FFollowsUpTo = Level - 1;
    }
    static constexpr int32_t kTextEndLevel = INT32_MIN;
    std::vector<int32_t> FLevelRef;
    std::vector<uint64_t> FLevelFollows;
    int FFollowsUpTo = 0;
    void NoteSize(const TvqWayPointsList &P)
    {
        if (P.Count() > FPeakListSize)
            FPeakListSize = P.Count();
    }
    // A text nested too deeply is refused from the top: the level that finds it notes the error and
    // clears its paths, every level above returns with none (the constructs that would go on with other
    // paths look at FTooDeep first), and the recognition raises the error where its run returns. Thrown
    // where it was found, the error unwound through every level (~1,500 frames with cleanups) and cost
    // more than reading the text.
    void RefuseTooDeep(TvqWayPointsList &P);
    [[noreturn]] void RaiseTooDeep();
    // Before entering one level deeper than FDepthLimit allows: past MaxNestingDepth refuses the text and
    // returns false (P is cleared), otherwise notes the new peak.
    bool DepthLimitReached(TvqWayPointsList &P)
    {
        if (FDepth >= MaxNestingDepth) {
            RefuseTooDeep(P);
            return false;
        }
        SetPeakDepth(FDepth + 1);
        return true;
    }
    // Set by RefuseTooDeep for the rest of the recognition; the error's token, and what the recognition
    // had reached there (the furthest token, whether the first pass's guards dropped a path).
    bool FTooDeep = false;
    int FTooDeepAt = 0;
    int FTooDeepFurthest = -1;
    bool FTooDeepDropped = false;
    int64_t FTooDeepRefusals = 0;
    void SetPeakDepth(int Depth)
    {
        if (static_cast<std::size_t>(Depth) >= FLevelRef.size())
            FLevelRef.resize(static_cast<std::size_t>(Depth) + 16, 0);
        FPeakDepth = Depth;
        FDepthLimit = Depth < MaxNestingDepth ? Depth : MaxNestingDepth;
    }

    // Reused rule results, for one recognition. Which reused rules ran at a token is a bit per rule
    // (modulo 32: a shared bit only means an earlier second run); the slots of the rules that ran there
    // twice are in a small hash table.
    struct TReuseSeen
    {
        uint32_t Generation;
        uint32_t Rules;
    };
    struct TReuseSlot
    {
        uint64_t Key;
        uint32_t Generation;
        // An index into FReused, or kRunning during the second run.
        int32_t Entry;
    };
    static constexpr int32_t kNone = -2;
    struct TReusedResult
    {
        TvqWayPoint *Root = nullptr;
        // The paths the run left, each ending at Root, in order; the entry holds a reference on each.
        std::vector<TvqWayPoint *> Paths;
        int32_t Furthest = -1;
        // How much deeper than its entry the run's rule references went.
        int32_t Depth = 0;
        // False when a path that consumed tokens only is among others (it cannot be grafted).
        bool Usable = true;
        // Body is the rule body the run walked; Keys the order key of each path (see TMixedReuse), made
        // when first needed.
        int32_t Body = -1;
        std::vector<int32_t> Keys;
        // Where the run began (the root advances in place over the tokens read before its first decision).
        int32_t Position = -1;
        // The result of the same rule and token kept by a run nearer the nesting limit (see
        // ReusableEntry), kNone for none, kRunning while it runs.
        int32_t Nearer = kNone;
        // The packed set of kinds the run let follow where its paths left the rule: its level's own (see
        // CapturesInContext), or -1 for the rule's FOLLOW set, which holds wherever it is grafted.
        int32_t Follow = -1;
        // For entries whose level lets more follow than Follow: the run of the same rule and token with
        // the rule's FOLLOW set (see FittingEntry), kNone for none, kRunning while it runs.
        int32_t Open = kNone;
    };
    static constexpr int32_t kRunning = -1;
    // Handles entry into reused rule E when it can; false when the caller must run the rule. Inlined where
    // rules are entered: most entries are first ones and leave at once.
    [[gnu::always_inline]] bool RunReused(const TvqPackedElement &E, TvqWayPointsList &P)
    {
        const int32_t position = P.GetItem(0)->TokenIndex;
        for (TvqWayPoint *p : P)
            if (p->TokenIndex != position)
                return RunReusedMixed(E, P);
        // Several paths at one token are readings that went apart before and go on alike from here (a
        // bracketed name read both as a list and as a table): only the first can lead to the reading
        // built, and run with all of them the rule would double them again at each level. Not while a
        // loop that checks its iterations for progress runs: where each of them began tells them apart.
        if (P.Count() > 1 && FLiveMarks.empty())
            P.Truncate(1);
        // The first entry at a token runs the rule as usual: most rules are entered once there. Deep in a
        // nesting it keeps its run at once (see CapturesInContext).
        if (!SeenBefore(position, uint32_t(1) << (E.Count & 31)) &&
            (FDepth < kContextCaptureDepth || !CapturesInContext()))
            return false;
        return RunReusedAgain(E, P, position);
    }
    bool RunReusedAgain(const TvqPackedElement &E, TvqWayPointsList &P, int32_t Position);
    // RunReusedAgain for paths at several tokens: false (nothing done) when the rule ran at none of them
    // before, or a result cannot be used there.
    bool RunReusedMixed(const TvqPackedElement &E, TvqWayPointsList &P);
    // Whether the rule of bit Bit was entered at Position before in this recognition; notes it was.
    bool SeenBefore(int32_t Position, uint32_t Bit)
    {
        // FReuseSeen has a place for every token (and one before the first).
        if (static_cast<std::size_t>(Position + 1) >= FReuseSeen.size())
            return false;
        TReuseSeen &seen = FReuseSeen[static_cast<std::size_t>(Position + 1)];
        if (seen.Generation != FReuseGeneration) {
            seen.Generation = FReuseGeneration;
            seen.Rules = Bit;
            return false;
        }
        if (!(seen.Rules & Bit)) {
            seen.Rules |= Bit;
            return false;
        }
        return true;
    }
    // The result for (Body, Position), captured when missing; -1 while it is being captured.
    int ReusedEntry(int Body, int32_t Position);
    // Deep nestings read a rule at one token from several places (DB2 reads CASE also as a name, which the
    // CASE around it goes on after with its next WHEN, so every CASE's THEN is entered twice): run in
    // place first and kept for the second, each rule was read twice per level. Deeper than
    // kContextCaptureDepth, in an alternative run after another one took the same paths on (a CASE read
    // as a name too: where readings part, they may meet again), and where the level's rule reference
    // alone tells what may follow (its rest cannot be empty), the first entry keeps its run too, made
    // with that level's follow set: it leaves the paths a run in place would, and fits every entry
    // whose level lets no more follow (Fits).
    static constexpr int kContextCaptureDepth = 48;
    // Choices running whose earlier alternatives left paths: raised while their later ones run.
    int FLaterAlternatives = 0;
    // Runs of several ways open while other ways wait (an alternative of several, an option's body beside
    // its skip): a lone path outside all of them is the recognition's only one.
    int FSplitRuns = 0;
    // Out of line: RunReused, inlined where rules are entered, asks it only deep in a nesting.
    bool CapturesInContext() const;
    // Whether R's paths serve an entry at this level: all that may follow the rule here followed in R's run.
    bool Fits(const TReusedResult &R) const;
    // ReusedEntry for an entry at this level: the result kept, or where that does not fit here, the one
    // of the same rule and token with the rule's FOLLOW set (made when missing); -1 while being captured.
    int FittingEntry(int Body, int32_t Position);
    // The result for (Body, Position) that can be grafted at this depth: the one kept, or where its depth
    // passes the limit from here, one kept by a run at this depth or deeper (made when missing); -1 when
    // the rule must run (its result is being captured, or cannot be grafted).
    int ReusableEntry(int Body, int32_t Position);
    // Whether r can be grafted at this depth.
    bool ReusableHere(const TReusedResult &R) const
    {
        return R.Usable && FDepth + R.Depth <= MaxNestingDepth;
    }
    // Repeats what r's run left behind: the furthest token reached and the nesting depth.
    void NoteReused(const TReusedResult &R);
    // Order keys (see Recognize) of kept results' paths and what RunReusedMixed worked out, for one
    // recognition: see vqGrammarParserOrder.cpp.
    struct TMixedReuse;
    struct TMixedDelete
    {
        void operator()(TMixedReuse *Mixed) const;
    };
    std::unique_ptr<TMixedReuse, TMixedDelete> FMixed;
    TMixedReuse &Mixed();
    // Forgets them (the recognition's kept results are released).
    void ClearMixed();
    int64_t FOrderKeyDecisionsRead = 0;
    // Raises EvqGrammarError when the paths of R are not in the order of their keys.
    void CheckKeptOrder(TReusedResult &R);
    // Runs rule body Body from a result root at Position (TokenIndex of the entering paths) and keeps
    // what it leaves; returns its index in FReused.
    // InContext: with this level's follow set (see CapturesInContext), else the rule's FOLLOW set.
    int CaptureRule(int Body, int32_t Position, bool InContext = false);
    // What a run from a result root left: the root, and the furthest token and depth the run reached.
    struct TRootRun
    {
        TvqWayPoint *Root;
        int Reached;
        int Depth;
    };
    // Runs Steps() from a result root at Position, added to Paths with a reference of its own, as a run
    // whose result holds wherever it is grafted; the recognition's furthest token and peak depth are kept
    // apart from the run's and take them in after.
    template <typename F> TRootRun RunFromResultRoot(int32_t Position, TvqWayPointsList &Paths, F &&Steps);
    // The slot of (Body, Position), made when missing (Inserted then true).
    TReuseSlot &ReuseSlot(int Body, int32_t Position, bool &Inserted);
    void BeginReuse();
    void ClearReused();
    TastTable<TReuseSeen> FReuseSeen;
    TastTable<TReuseSlot> FReuseSlots;
    int FReuseSlotsUsed = 0;
    uint32_t FReuseGeneration = 0;
    std::vector<TReusedResult> FReused;
    std::size_t FReusedCount = 0;
    // The deepest nesting reached since the run being kept began (or the recognition, outside any).
    // Rule references compare the depth with FDepthLimit, the lower of MaxNestingDepth and FPeakDepth,
    // so that noting a new peak costs nothing on the common path.
    int FPeakDepth = 0;
    int FDepthLimit = 0;
    int64_t FReusedRuleEntries = 0;
    int64_t FReusedResults = 0;
    int64_t FReusedPathsGrafted = 0;

    // Walks the grammar along the replayed path until Out holds a batch of new events or the walk is
    // done; false when there was nothing left to walk.
    bool FillReplay(TvqReplay &Out);
    inline void WalkToken(int32_t Kind, TvqReplay &Out);
    // The next decision of the replayed path, noted as an event.
    inline int32_t WalkDecision(TvqReplay &Out);
    [[noreturn]] static void RaiseWalkError(const char *What, int32_t Decision);
    // The walk compiled, per rule body, into runs of events between the decisions (vqReplayProgram.cpp):
    // the walk's events and errors for less work. The code is the grammar's (TvqGrammar::ReplayCode);
    // what a run keeps for the next is the parser's.
    struct TReplayProgram;
    struct TReplayProgramDelete
    {
        void operator()(TReplayProgram *Program) const;
    };
    std::unique_ptr<TReplayProgram, TReplayProgramDelete> FReplayProgram;
    // The walk of Body (a rule's body) along the replayed path by the program, appending its events to
    // Out; only where ReplayProgramFits (the events' layout is the one it writes). A streamed walk stops
    // once Out holds a batch of new events and returns true; Body -1 goes on where it stopped. False once
    // the walk is done.
    bool RunReplayProgram(int Body, TvqReplay &Out, bool Streamed = false);
    static bool ReplayProgramFits();
    void RecognizeStart(TvqRule Start, TvqWayPointsList &List)
    {
        if (Start.IsValid())
            Recognize(Start, List);
        else
            List.Clear();
    }

    // RecordDecision with this thread's way-point cache, fetched once per recognition.
    void Record(TvqWayPointsList &P, int32_t Decision)
    {
        P.ContinueAll(*FWayPoints, Decision);
    }

    friend class TvqReplay;

    // A long text's paths share most of their way: once this thread holds more than FLogAt way points,
    // the decisions of the path all paths of the recognition share move to FSharedDecisions (a byte
    // each) and the way points go, leaving a log root on top of what is still apart. FLiveMarks are the
    // marks of the loops running (an iteration still to be checked keeps its marked way point).
    void LogSharedPath(const TvqWayPointsList &P);
    int64_t FLogAt = 0;
    std::vector<int32_t> FLiveMarks;

    const TvqGrammar &FGrammar;
    // The packed grammar's arrays, read at every step.
    const TvqPackedElement *FPacked;
    const int32_t *FChildren;
    const uint64_t *FSets;
    uint32_t FSetBits;
    const uint32_t *FAltEntries;
    const uint16_t *FAltLists;
    const TvqPackedGuard *FGuards;
    const int32_t *FRestFirst;
    const int32_t *FRuleFollow;
    std::size_t FSetWords;
    TvqStartRules FRules;
    TvqWayPointThreadCache *FWayPoints = nullptr;
    int FDepth = 0;
    int32_t FNextMark = 1;
    int FPeakListSize = 0;
    // DropTies' stamps of the tokens seen, one place per token and one before the first.
    std::vector<uint32_t> FTieTokens;
    uint32_t FTieStamp = 0;
};

// The events of one replayed path: rule boundaries, decisions and tokens in the order the recogniser
// recorded and consumed them. Builders read them in the same order; reading the wrong kind of event
// raises EvqGrammarError naming the rule, so a builder that disagrees with its grammar fails at once. A
// long statement's events are made as the builders read them (a walk of the grammar along the path's
// decisions), a batch at a time, so that its replay holds no more than a batch.
class TvqReplay
{
public:
    enum TEventKind : uint32_t { evEnter, evLeave, evDecision, evToken };
    // Four bytes, as a long statement's replay holds several events per token.
    struct TEvent
    {
        // Left unset, so that room for events made in place costs no filling.
        TEvent() noexcept {}
        constexpr TEvent(TEventKind EventKind, int32_t EventValue) noexcept
            : Kind(EventKind), Value(EventValue)
        {
        }
        // A TEventKind.
        uint32_t Kind : 2;
        // Rule index, decision value or token index.
        int32_t Value : 30;
    };

    TvqReplay(TvqGrammarParser &Parser) : FParser(&Parser) {}
    // One replay reads the parser's decisions: it can be moved, not copied. A move keeps the events'
    // buffer, so the read place moves with it.
    TvqReplay(TvqReplay &&Other) noexcept
        : FParser(Other.FParser), FEvents(std::move(Other.FEvents)), FAt(std::exchange(Other.FAt, &kStop)),
          FEnd(std::exchange(Other.FEnd, &kStop)), FTokenBlocks(Other.FTokenBlocks),
          FTokenCount(Other.FTokenCount), FSteps(std::move(Other.FSteps))
    {
    }
    TvqReplay &operator=(TvqReplay &&Other) noexcept
    {
        FParser = Other.FParser;
        FEvents = std::move(Other.FEvents);
        FAt = std::exchange(Other.FAt, &kStop);
        FEnd = std::exchange(Other.FEnd, &kStop);
        FTokenBlocks = Other.FTokenBlocks;
        FTokenCount = Other.FTokenCount;
        FSteps = std::move(Other.FSteps);
        return *this;
    }

    TvqGrammarParser &Parser() const { return *FParser; }
    TvqBaseSQLContext *Context() const { return FParser->Context(); }

    // The next event must open Rule.
    void Enter(TvqRule Rule)
    {
        if (Word(*FAt) == Word(TEvent(evEnter, Rule.Index))) [[likely]]
            ++FAt;
        else
            EnterAfterStop(Rule);
    }
    // The next event must close Rule.
    void Leave(TvqRule Rule)
    {
        if (Word(*FAt) == Word(TEvent(evLeave, Rule.Index))) [[likely]]
            ++FAt;
        else
            LeaveAfterStop(Rule);
    }
    // The next decision (option 1/0, loop 1/0, alternative number).
    int Decision() { return Next(evDecision, "a decision").Value; }
    // Consumes the next token and returns it.
    TvqToken *Token() { return TokenAt(Next(evToken, "a token").Value); }
    QString TokenText() { return Token()->Text; }
    // Where the next events are Rule's start, decision Alternative, one token and Rule's end (a rule that
    // took an alternative of one token, as a plain name does), reads the four and returns the token;
    // otherwise reads none and returns null, and the builder reads them one by one. Each event is looked
    // at only after the one before it matched: the stop after the last event made matches none of them.
    TvqToken *TakeLoneToken(TvqRule Rule, int32_t Alternative)
    {
        const TEvent *at = FAt;
        if (Word(at[0]) != Word(TEvent(evEnter, Rule.Index)) ||
            Word(at[1]) != Word(TEvent(evDecision, Alternative)) || at[2].Kind != evToken ||
            Word(at[3]) != Word(TEvent(evLeave, Rule.Index)))
            return nullptr;
        FAt = at + 4;
        return TokenAt(at[2].Value);
    }
    // The same for an inline rule, which leaves no start or end: decision Alternative and one token.
    TvqToken *TakeDecisionToken(int32_t Alternative)
    {
        const TEvent *at = FAt;
        if (Word(at[0]) != Word(TEvent(evDecision, Alternative)) || at[1].Kind != evToken)
            return nullptr;
        FAt = at + 2;
        return TokenAt(at[1].Value);
    }
    // The event word a read compares with (see TakeWords): a rule's start or end, a decision's value.
    static uint32_t EnterWord(TvqRule Rule) { return Word(TEvent(evEnter, Rule.Index)); }
    static uint32_t LeaveWord(TvqRule Rule) { return Word(TEvent(evLeave, Rule.Index)); }
    static uint32_t DecisionWord(int32_t Value) { return Word(TEvent(evDecision, Value)); }
    // The most words one TakeWords compares.
    static constexpr int kMaxRun = 16;
    // Where the next events are Words (a run of rule starts, ends and decisions a builder made once,
    // such as an operand's way down the precedence levels), reads them all and returns true; otherwise
    // reads none and returns false, and the builder reads them one by one. The words are compared all
    // at once, two to a compare and with one branch: the stop and the stops after it (see kStops) are
    // there to be read, and match no word.
    template <std::size_t N> bool TakeWords(const uint32_t (&Words)[N])
    {
        static_assert(N >= 2 && N <= kMaxRun, "a run the stops cover");
        uint64_t differ = 0;
        const unsigned char *at = reinterpret_cast<const unsigned char *>(FAt);
        const unsigned char *words = reinterpret_cast<const unsigned char *>(Words);
        std::size_t i = 0;
#pragma GCC unroll 8
        for (; i + 2 <= N; i += 2) {
            uint64_t a, b;
            std::memcpy(&a, at + i * 4, 8);
            std::memcpy(&b, words + i * 4, 8);
            differ |= a ^ b;
        }
        if constexpr (N % 2 != 0) {
            uint32_t a, b;
            std::memcpy(&a, at + i * 4, 4);
            std::memcpy(&b, words + i * 4, 4);
            differ |= a ^ b;
        }
        if (differ != 0)
            return false;
        FAt += N;
        return true;
    }
    // Consumes a token that leaves no trace in the tree (a keyword, punctuation); Count of them.
    void Skip()
    {
        Next(evToken, "a token");
    }
    void Skip(int Count);
    // Consumes Rule (not inline) with everything read inside it, for clauses that leave no trace.
    void SkipRule(TvqRule Rule);
    // Whether the next event opens Rule.
    bool AtEnter(TvqRule Rule);
    bool AtEnd()
    {
        return !Ready();
    }
    // Raises EvqGrammarError when the builders left events unread.
    void Finish();
    // The events not read yet, all of them (for tests: it makes the rest at once).
    std::vector<TEvent> Events();

private:
    friend class TvqGrammarParser;
    // Whether an event is there to read, made when needed.
    bool Ready()
    {
        return FAt != FEnd || Fill();
    }
    bool Fill();
    bool At(TEventKind Kind, int32_t Value)
    {
        // Kind and value in one comparison of the packed event.
        return Ready() && Word(*FAt) == Word(TEvent(Kind, Value));
    }
    // FEnd stands on a stop word that no read takes: after the last event made (FEvents ends in kMaxRun
    // stops), or kStops where none are. A read looks at the next event's kind (or whole word) alone; only
    // where that does not match does it look whether the events ran out and more are to be made. The
    // stops after the first let TakeWords read a whole run from anywhere up to the first.
    static const TEvent kStops[kMaxRun];
    static constexpr const TEvent &kStop = kStops[0];
    // Reads on from event Cursor of FEvents, after the events were made (the stops go after them).
    void ReadFrom(std::size_t Cursor)
    {
        FEvents.insert(FEvents.end(), std::begin(kStops), std::end(kStops));
        FAt = FEvents.data() + Cursor;
        FEnd = FEvents.data() + FEvents.size() - kMaxRun;
    }
    // The events made, without the stops.
    std::size_t Made() const
    {
        return FEnd == &kStop ? 0 : static_cast<std::size_t>(FEnd - FEvents.data());
    }
    std::size_t Cursor() const
    {
        return FAt == &kStop ? 0 : static_cast<std::size_t>(FAt - FEvents.data());
    }
    // The scanner's tokens, looked up in place (the scanner's own block size, checked where they are
    // taken); an index outside them, which no path the recogniser took holds, asks the scanner.
    void TakeTokens();
    TvqToken *TokenAt(int32_t Index)
    {
        if (static_cast<uint32_t>(Index) < FTokenCount) [[likely]]
            return FTokenBlocks[Index >> kTokenBlockShift] + (Index & ((1 << kTokenBlockShift) - 1));
        return TokenOutside(Index);
    }
    TvqToken *TokenOutside(int32_t Index);
    static constexpr int kTokenBlockShift = 11;
    static uint32_t Word(const TEvent &Event)
    {
        static_assert(sizeof(TEvent) == sizeof(uint32_t), "an event is one word");
        uint32_t word;
        std::memcpy(&word, &Event, sizeof word);
        return word;
    }
    // Kind is a decision or a token (the stop's kind is neither).
    const TEvent &Next(TEventKind Kind, const char *What)
    {
        assert(Kind != kStop.Kind);
        if (FAt->Kind == Kind) [[likely]]
            return *FAt++;
        return NextAfterStop(Kind, What);
    }
    // The reads where the next event is not the one asked for: past the stop they may go on with events
    // made now, else they raise.
    const TEvent &NextAfterStop(TEventKind Kind, const char *What);
    void EnterAfterStop(TvqRule Rule);
    void LeaveAfterStop(TvqRule Rule);
    const TEvent &Peek(TEventKind Kind, const char *What)
    {
        if (Ready() && FAt->Kind == Kind)
            return *FAt;
        RaisePeek(What);
    }
    [[noreturn]] void RaisePeek(const char *What);
    [[noreturn]] void RaiseEnter(TvqRule Rule);
    [[noreturn]] void RaiseLeave(TvqRule Rule);

    // The walk still to do, last first: an element to walk (-1 for the replay program's walk that
    // stopped at a batch), a rule to leave, or a loop to ask whether it goes on.
    enum TStepKind : int32_t { skWalk, skLeave, skLoop };
    struct TStep
    {
        TStepKind Kind;
        int32_t Value;
    };

    TvqGrammarParser *FParser;
    std::vector<TEvent> FEvents;
    // The next event to read and the end of those made (the stop, see kStop): the builders read them
    // between the two without an index or the vector's size.
    const TEvent *FAt = &kStop;
    const TEvent *FEnd = &kStop;
    TvqToken *const *FTokenBlocks = nullptr;
    uint32_t FTokenCount = 0;
    std::vector<TStep> FSteps;
};

inline const TvqReplay::TEvent TvqReplay::kStops[TvqReplay::kMaxRun] = {
    {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)},
    {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)},
    {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)},
    {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}, {evEnter, -(1 << 29)}};
