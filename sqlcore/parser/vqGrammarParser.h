// TvqGrammarParser: runs a TvqGrammar on the way-point engine. Recognition follows every reading at
// once with the list operations of the engine; Replay walks the grammar along the decisions of the
// chosen path and hands the builders its decisions and tokens in order.
#pragma once

#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqGrammar.h"

class TvqReplay;

class TvqGrammarParser : public TvqBaseParser
{
public:
    // Grammar must be finished and outlive the parser.
    TvqGrammarParser(const TvqGrammar &Grammar, TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

    const TvqGrammar &Grammar() const { return FGrammar; }

    // Leaves in List the paths that match Start (a start rule of the grammar).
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
    void Recognize(TvqRule Start, TvqWayPointsList &List);

    // After BeginReplay and the root's NextDecision: walks Start along the chosen path.
    TvqReplay Replay(TvqRule Start);

    // Lookahead filters from FIRST/FOLLOW sets; they never change the result, only the work done.
    bool UseLookaheadFilters = true;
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
    void ResetStatistics()
    {
        FPeakListSize = 0;
    }

private:
    class TListLease;
    struct TDepthGuard;

    void Run(int Element, TvqWayPointsList &P);
    void RunOption(const TvqGrammarElement &E, TvqWayPointsList &P);
    void RunChoice(const TvqGrammarElement &E, TvqWayPointsList &P);
    void RunLoop(const TvqGrammarElement &E, TvqWayPointsList &P);
    // Applies guards; false when no path remains.
    bool ApplyGuards(const std::vector<TvqGuard> &Guards, TvqWayPointsList &P);
    bool AnyPredicted(const TvqGrammarElement &E, const TvqWayPointsList &P);
    void FilterPredict(const TvqTokenKindSet &Set, TvqWayPointsList &P);
    void NoteSize(const TvqWayPointsList &P)
    {
        if (P.Count() > FPeakListSize)
            FPeakListSize = P.Count();
    }
    [[noreturn]] void RaiseNestingError(const TvqWayPointsList &P);

    void Walk(int Element, TvqReplay &Out);

    const TvqGrammar &FGrammar;
    int FDepth = 0;
    int32_t FNextMark = 1;
    int FPeakListSize = 0;
};

// The events of one replayed path: rule boundaries, decisions and tokens in the order the recogniser
// recorded and consumed them. Builders read them in the same order; reading the wrong kind of event
// raises EvqGrammarError naming the rule, so a builder that disagrees with its grammar fails at once.
class TvqReplay
{
public:
    enum TEventKind { evEnter, evLeave, evDecision, evToken };
    struct TEvent
    {
        TEventKind Kind;
        // Rule index, decision value or token index.
        int32_t Value;
    };

    TvqReplay(TvqGrammarParser &Parser) : FParser(&Parser) {}

    TvqGrammarParser &Parser() const { return *FParser; }
    TvqBaseSQLContext *Context() const { return FParser->Context(); }

    // The next event must open Rule.
    void Enter(TvqRule Rule);
    // The next event must close Rule.
    void Leave(TvqRule Rule);
    // The next decision (option 1/0, loop 1/0, alternative number).
    int Decision();
    // Consumes the next token and returns it.
    TvqToken *Token();
    QString TokenText();
    // Consumes Count tokens that leave no trace in the tree (keywords, punctuation).
    void Skip(int Count = 1);
    // Whether the next event opens Rule.
    bool AtEnter(TvqRule Rule) const;
    bool AtEnd() const { return FCursor >= FEvents.size(); }
    // The events, for tests.
    const std::vector<TEvent> &Events() const { return FEvents; }

private:
    friend class TvqGrammarParser;
    const TEvent &Next(TEventKind Kind, const char *What);
    const TEvent &Peek(TEventKind Kind, const char *What) const;

    TvqGrammarParser *FParser;
    std::vector<TEvent> FEvents;
    std::size_t FCursor = 0;
};
