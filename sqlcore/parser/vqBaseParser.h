// TvqBaseParser: the way-point parser engine every dialect parser derives from. Recognition follows
// all readings at once on lists of live paths; tree building replays the decisions of one path.
#pragma once

#include "sqlcore/ast/astNodeMemory.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class TvqBaseScanner;
class TvqBaseSQLContext;
class TvqToken;
class TastNode;
class TastTokenIdentifier;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLQualifiedName;
class TSQLExpressionItem;
class TSQLFromSource;

// A set of token kinds with constant-time membership, for guards and FIRST sets of any size.
class TvqTokenKindSet
{
public:
    TvqTokenKindSet() = default;
    TvqTokenKindSet(std::initializer_list<int32_t> Kinds)
    {
        for (int32_t k : Kinds)
            Insert(k);
    }
    void Insert(int32_t Kind)
    {
        if (Kind < 0)
            return;
        const std::size_t word = static_cast<std::size_t>(Kind) / 64;
        if (word >= FBits.size())
            FBits.resize(word + 1, 0);
        FBits[word] |= uint64_t(1) << (Kind % 64);
    }
    bool Contains(int32_t Kind) const
    {
        const std::size_t word = static_cast<std::size_t>(Kind) / 64;
        return Kind >= 0 && word < FBits.size() && (FBits[word] >> (Kind % 64)) & 1;
    }
    // Adds every kind of Other; true when this set grew.
    bool Unite(const TvqTokenKindSet &Other);
    bool IsEmpty() const;
    std::vector<int32_t> Kinds() const;
    // The bit words, kind K at bit K % 64 of word K / 64; words past the end are zero.
    const std::vector<uint64_t> &Words() const { return FBits; }
    friend bool operator==(const TvqTokenKindSet &A, const TvqTokenKindSet &B);

private:
    std::vector<uint64_t> FBits;
};

class TvqBaseParser
{
public:
    TvqBaseParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);
    virtual ~TvqBaseParser();
    TvqBaseParser(const TvqBaseParser &) = delete;
    TvqBaseParser &operator=(const TvqBaseParser &) = delete;

    // Start symbols. A recognise entry leaves in List the paths that match the start symbol (it does not
    // consume the end token); a build entry replays the path laid out by BeginReplay and returns the
    // new node, which the caller owns.
    virtual void RecognizeSelectStatement(TvqWayPointsList &List) = 0;
    virtual std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() = 0;
    virtual void RecognizeSubSelect(TvqWayPointsList &List) = 0;
    virtual std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() = 0;
    virtual void RecognizeObjectName(TvqWayPointsList &List) = 0;
    virtual std::unique_ptr<TSQLQualifiedName> BuildObjectName() = 0;
    virtual void RecognizeExpression(TvqWayPointsList &List) = 0;
    virtual std::unique_ptr<TSQLExpressionItem> BuildExpression() = 0;
    virtual void RecognizeSelectItem(TvqWayPointsList &List) = 0;
    virtual std::unique_ptr<TastNode> BuildSelectItem() = 0;
    virtual void RecognizeSearchCondition(TvqWayPointsList &List) = 0;
    virtual std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() = 0;
    virtual void RecognizeFromObject(TvqWayPointsList &List) = 0;
    virtual std::unique_ptr<TSQLFromSource> BuildFromObject() = 0;
    virtual void RecognizeIdentifier(TvqWayPointsList &List) = 0;
    virtual std::unique_ptr<TastTokenIdentifier> BuildIdentifier() = 0;

    TvqBaseSQLContext *Context() const { return FContext; }
    // Hands the parser to another context (null while the provider keeps it idle): trees built from here
    // on belong to Context. A dialect's parser reads its context here, never from a copy of its own
    // (or drops the copy in ContextChanged).
    void SetContext(TvqBaseSQLContext *Context)
    {
        FContext = Context;
        ContextChanged();
    }
    TvqBaseScanner *Scanner() const { return FScanner; }

    // Criterion mode switch. True after construction; a criterion cell's text is parsed with False, and
    // the grammars then also accept a condition whose left operand is omitted. The dialect texts call
    // this flag "Full conditions", FullConditions, LeftOperandRequired, SubjectRequired or
    // CompleteConditions; it is one flag under all those names.
    bool StrictConditions = true;
    // With StrictConditions False: whether the omitted left operand is itself a condition.
    bool ConditionOperand = false;

    // Deepest nesting of grammar rules a recognition may reach; past it the parse fails with an
    // EvqSQLError at the token where it happened instead of exhausting the stack.
    int MaxNestingDepth = 1500;

    static bool InTokenSet(int32_t Kind, std::initializer_list<int32_t> Kinds);

    // Recognition operations. A path's next token is the one at its TokenIndex + 1 (the end token past
    // the end). All return at once on an empty list, with false where a result is due.
    bool KeepIfNext(TvqWayPointsList &List, int32_t Kind);
    bool KeepIfNextIn(TvqWayPointsList &List, std::initializer_list<int32_t> Kinds);
    bool KeepIfNextIn(TvqWayPointsList &List, const TvqTokenKindSet &Kinds);
    bool DropIfNext(TvqWayPointsList &List, int32_t Kind);
    bool DropIfNextIn(TvqWayPointsList &List, std::initializer_list<int32_t> Kinds);
    bool DropIfNextIn(TvqWayPointsList &List, const TvqTokenKindSet &Kinds);
    // Drops the paths whose token after the next one has a kind in Kinds.
    bool DropIfSecondNextIn(TvqWayPointsList &List, std::initializer_list<int32_t> Kinds);
    bool DropIfSecondNextIn(TvqWayPointsList &List, const TvqTokenKindSet &Kinds);
    // Drops the paths whose next token's text is in Strings, compared without regard to case.
    bool DropIfNextTextIn(TvqWayPointsList &List, const QStringList &Strings);
    // Every path consumes its next token in place; a path whose token is not of Kind is dropped. The
    // furthest token index follows the paths that got through.
    void Expect(TvqWayPointsList &List, int32_t Kind);
    // Replaces every entry by a new way point continuing it with Decision.
    void RecordDecision(TvqWayPointsList &List, int32_t Decision);
    // Appends to Exits, for every entry of List, a new way point continuing it with Decision.
    void AddExitPaths(TvqWayPointsList &Exits, const TvqWayPointsList &List, int32_t Decision);

    // Replay. BeginReplay lays out the decisions of the path ending at Last, root first, and resets the
    // cursors. The path is not held: its decisions are all the replay reads. Taken hands the caller's
    // reference on Last over: the way points only the path held go back as their decisions are read.
    void BeginReplay(TvqWayPoint *Last, bool Taken = false);
    // The next decision, in a way point of the parser's own whose Decision is the one recorded there (the
    // tree builders branch on it); null past the last.
    TvqWayPoint *NextDecision()
    {
        int32_t decision = 0;
        if (!NextDecisionValue(decision))
            return nullptr;
        FDecisionPoint.Decision = decision;
        return &FDecisionPoint;
    }
    // NextDecision reading only the decision; false when the path has no decision left. The replay
    // reads each decision once: the log gives back what it has read.
    bool NextDecisionValue(int32_t &Decision)
    {
        ++FDecisionCursor;
        return FDecisions.Take(Decision);
    }
    void ConsumeToken();
    // ConsumeToken without looking the token up; SyncCurrentToken looks up the last one consumed.
    void AdvanceTokenCursor() { ++FTokenCursor; }
    void SyncCurrentToken();
    TvqToken *CurrentToken() const { return FCurrentToken; }
    int TokenCursor() const { return FTokenCursor; }
    int DecisionCursor() const { return FDecisionCursor; }
    int DecisionCount() const { return FDecisions.Count(); }

    // The first token no path could consume.
    int ErrorTokenIndex() const { return FFurthestTokenIndex + 1; }
    int FurthestTokenIndex() const { return FFurthestTokenIndex; }
    // Forgets the furthest token reached, for a new recognition with this parser.
    void ResetFurthest() { FFurthestTokenIndex = -1; }

    // The kind of the token at Index (the end token's kind outside the list).
    int32_t KindAt(int Index)
    {
        SyncKinds();
        if (Index < 0 || Index >= FKindsCount)
            return FKinds[static_cast<std::size_t>(FKindsCount - 1)];
        return FKinds[static_cast<std::size_t>(Index)];
    }
    // Places past the end token whose kind KindsData also gives as the end token's, so that a look up to
    // this many tokens past a path's last one needs no bounds check.
    static constexpr int kKindsAhead = 16;

    // Working lists for recognisers: a per-parser stack in front of the global pool, so that
    // recognition touches the pool's lock only while it warms up.
    TvqWayPointsList *AcquireList()
    {
        if (FSpareLists.empty())
            return AcquirePooledList();
        TvqWayPointsList *list = FSpareLists.back();
        FSpareLists.pop_back();
        return list;
    }
    void ReleaseList(TvqWayPointsList *List)
    {
        List->Clear();
        FSpareLists.push_back(List);
    }

protected:
    // After SetContext: whatever a dialect's parser keeps that holds the old context goes.
    virtual void ContextChanged() {}
    void SyncKinds()
    {
        if (FKindsGeneration != CurrentScanGeneration())
            ReloadKinds();
    }
    // Furthest index bookkeeping for derived recognisers.
    void RaiseFurthest(int Index)
    {
        if (Index > FFurthestTokenIndex)
            FFurthestTokenIndex = Index;
    }
    // The decisions a recogniser moved off the path its paths share (see IsWayPointLogRoot), root first;
    // BeginReplay reads them before those of a path that ends at a log root.
    TvqDecisionLog FSharedDecisions;
    // The replayed path's decisions, and the cursors put back by a walk that kept them in registers
    // (the replay program): the last token consumed and the number of decisions it read.
    TvqDecisionLog &ReplayDecisions() { return FDecisions; }
    void PutReplayCursors(int TokenCursor, int DecisionsRead)
    {
        FTokenCursor = TokenCursor;
        FDecisionCursor += DecisionsRead;
    }
    // Gives back a long text's copy of the token kinds, for a replay that reads none (a later look
    // reloads it from the scanner).
    void ReleaseLongKinds();
    // The kinds of the tokens, then kKindsAhead more of the end token's.
    const int32_t *KindsData() const { return FKinds.data(); }
    int KindsCount() const { return FKindsCount; }

private:
    TvqWayPointsList *AcquirePooledList();
    uint32_t CurrentScanGeneration() const;
    void ReloadKinds();

    TvqBaseSQLContext *FContext;
    TvqBaseScanner *FScanner;
    int FFurthestTokenIndex = -1;
    int FTokenCursor = -1;
    TvqToken *FCurrentToken = nullptr;
    int FDecisionCursor = -1;
    // The replayed path's decisions, root first, where NextDecision reads next, and the way point it
    // hands out.
    TvqDecisionLog FDecisions;
    TvqWayPoint FDecisionPoint{nullptr, 0, -1, 0, 0};
    TastTable<int32_t> FKinds;
    int FKindsCount = 0;
    uint32_t FKindsGeneration = ~0u;
    std::vector<TvqWayPointsList *> FSpareLists;
};
