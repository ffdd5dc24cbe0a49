// TvqGrammar: a dialect's grammar written once, as data close to the notation of the grammar texts
// (rules with numbered alternatives, options, loops and guards). The recogniser and the replay both
// walk this one description, so recognition and tree building cannot disagree on decision order.
//
//     TvqGrammar g;
//     TvqRule name = g.Rule("name"), objectName = g.Rule("object-name");
//     g.Define(name, Alt({T(kIdentifier), T(kQuotedIdentifier)}));            // (0) ... ; (1) ...
//     g.Define(objectName, Opt(Opt(N(name) + T(kDot)) + N(name) + T(kDot)) + N(name));
//     g.Define(list, N(item) + Loop(T(kComma) + N(item)));
//     g.Define(factor, Alt({(T(kNot) + N(factor)).If(TvqGuard::SecondNextNotIn({kLike, kIn})),
//                           N(primary)}));
//     g.Start(objectName);
//     g.Finish();      // derives nullable parts, FIRST and FOLLOW sets; rejects left recursion
//
// Decisions: an option records 1 when taken and 0 when skipped; a loop records 1 before each
// iteration and 0 when left; alternatives record their number. Guards change the language (they are
// part of the grammar); the lookahead filters derived from FIRST/FOLLOW sets never do.
#pragma once

#include "sqlcore/parser/vqBaseParser.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

class TvqGrammar;
struct TvqReplayCode;

// A rule handle: its index in the grammar.
struct TvqRule
{
    int Index = -1;
    bool IsValid() const { return Index >= 0; }
    friend bool operator==(TvqRule A, TvqRule B) { return A.Index == B.Index; }
};

// A test applied to the paths entering a branch, before the lookahead filter.
struct TvqGuard
{
    enum TKind {
        gkNextIn,
        gkNextNotIn,
        gkSecondNextNotIn,
        gkNextTextNotIn,
        gkWhen,
        gkAheadNotIn,
        gkPlainListAtLeast,
        gkPlainListEndsIn,
        gkLaterAtSameDepth,
        gkFewerInGroup,
        gkTokenTable,
        gkPreferTable,
        gkAheadPair
    };
    TKind Kind = gkWhen;
    TvqTokenKindSet Kinds;
    // For AheadNotIn and AheadPair: which token after the last one consumed (1 the next, 2 the one after
    // ...); for PlainListAtLeast and PlainListEndsIn: the number of separators.
    int Ahead = 0;
    // For the plain-list tests: the separator's kind, and the kinds that may follow the list; for
    // AheadPair, the kinds of the token after the one Ahead tells.
    int32_t Separator = -1;
    TvqTokenKindSet Ends;
    // For LaterAtSameDepth and FewerInGroup: the kinds of the opening and the closing bracket; for
    // FewerInGroup, the kind counted against Kinds.
    int32_t Open = -1;
    int32_t Close = -1;
    int32_t Than = -1;
    QStringList Texts;
    // For NextTextNotIn with a parser's own list: the texts, read from the parser at each test.
    std::function<const QStringList &(const TvqBaseParser &)> TextsOf;
    // For When: a test of the parser (criterion mode, server version, ...); all paths pass or none.
    std::function<bool(const TvqBaseParser &)> Predicate;
    // For TokenTable and PreferTable: what fills the table from the token kinds, and the bits of an entry
    // that pass; for AheadPair, kPairThenIn and kPairFirstRecognition.
    using TTableFill = std::function<void(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table)>;
    TTableFill Fill;
    uint8_t Mask = 0;
    static constexpr uint8_t kPairThenIn = 1;
    static constexpr uint8_t kPairFirstRecognition = 2;

    // Only paths whose next token is one of Kinds.
    static TvqGuard NextIn(std::initializer_list<int32_t> Kinds);
    static TvqGuard NextIn(const TvqTokenKindSet &Kinds);
    // Only paths whose next token is none of Kinds.
    static TvqGuard NextNotIn(std::initializer_list<int32_t> Kinds);
    // Only paths whose token after the next one is none of Kinds.
    static TvqGuard SecondNextNotIn(std::initializer_list<int32_t> Kinds);
    // Only paths whose token Ahead places after the last one consumed is none of Kinds (Ahead >= 1).
    static TvqGuard AheadNotIn(int Ahead, const TvqTokenKindSet &Kinds);
    // Drops the paths that stand before a plain list with fewer than Count separators: an item (a token of
    // Items), then pairs of Separator and item, ended by a token other than Separator. Paths before
    // anything else (a leading or doubled Separator, something not an item after one) are kept.
    // A reading that needs Count separators in such a list fails at the latest after the list, where the
    // reading with the list's own count has read it all, so the error position stays where it was.
    static TvqGuard PlainListAtLeast(int Count, int32_t Separator, const TvqTokenKindSet &Items);
    // Drops the paths that stand before a plain list of at most MaxSeparators separators followed by a
    // token not in Ends (Separator in Ends: a list of one item passes). For a reading that must read such
    // a list and then one of Ends, where a sibling reading reads every plain list of up to MaxSeparators
    // separators as far: the sibling reads at least as far, so the error position stays.
    static TvqGuard PlainListEndsIn(int MaxSeparators, int32_t Separator, const TvqTokenKindSet &Items,
                                    const TvqTokenKindSet &Ends);
    // PlainListEndsIn whose items are every kind up to MaxKind but Separator and NotItems: for a call (or
    // another reading) by a dotted name beside a column reading that reads every such name as far.
    static TvqGuard PlainNameEndsIn(int MaxSeparators, int32_t Separator, int32_t MaxKind,
                                    const TvqTokenKindSet &NotItems, const TvqTokenKindSet &Ends);
    // Only paths after which a token of kind Kind comes at their own bracket depth (brackets of kinds Open
    // and Close), before the bracket they stand in closes: for a reading that must read such a token
    // further on, past parts that close every bracket they open. Unlike the guards above it drops readings
    // that may go on for long before they fail, which moves the error position, so it holds only in a
    // first recognition: where that one dropped a reading and found none, the text is recognised again
    // without it (TvqGrammarParser::TwoPasses). A join chain without ON tries at every join a nested join
    // that waits up to the end of the chain for its ON; this guard keeps it from doing so.
    static TvqGuard LaterAtSameDepth(int32_t Kind, int32_t Open, int32_t Close);
    // Only paths in whose bracket group (the tokens at their depth between the brackets around them) fewer
    // tokens of kind Kind stand than of kind Than. A guard of the first recognition, as LaterAtSameDepth:
    // for a reading that takes a token of kind Than without one of kind Kind where every other reading
    // takes them in pairs at one depth, and Kind stands nowhere else (a plain JOIN among joins that each
    // read an ON).
    static TvqGuard FewerInGroup(int32_t Kind, int32_t Than, int32_t Open, int32_t Close);
    // Only paths whose next token's entry in a table has a bit of Mask. Fill makes the table (one entry
    // per token kind in Kinds[0..Count)) once per recognition. A guard of the first recognition, as
    // LaterAtSameDepth, for what the kinds tell of a text as a whole: an entry may leave out a token
    // only where no reading that goes on from there is the one a single recognition reads (the first
    // of the readings in the recogniser's order), so the first recognition keeps that one or finds none.
    static TvqGuard TokenTable(TTableFill Fill, uint8_t Mask);
    // A table guard of the first recognition, as TokenTable, whose entries may leave out readings that
    // read the text: the first recognition reads one of those it keeps where there is one, and where it
    // finds none the text is recognised again without it, whatever the first one's reach, so that a text
    // only the readings left out read keeps its reading and a refused one its error position. For a
    // reading most texts never mean that makes others cost more than linear time (a keyword read as a
    // name where it opens a nesting).
    static TvqGuard PreferTable(TTableFill Fill, uint8_t Mask);
    // Only paths whose token Ahead places after the last one consumed is none of Kinds, or whose token
    // after that one is (ThenIn) or is not (ThenIn false) one of Then. A test of two kinds as cheap as
    // AheadNotIn, for a reading that dies at a token but where a certain one follows it ("(" but in
    // "(+)"). FirstRecognition: a guard of the first recognition, whose drops keep what TokenTable's
    // entries keep; else its drops must keep every reading of the text and the error position, as
    // AheadNotIn's.
    static TvqGuard AheadPair(int Ahead, const TvqTokenKindSet &Kinds, const TvqTokenKindSet &Then,
                              bool ThenIn, bool FirstRecognition);
    // Only paths whose next token's text is none of Texts, in any case.
    static TvqGuard NextTextNotIn(const QStringList &Texts);
    // The same with texts the parser holds (a list a provider sets per parser).
    static TvqGuard NextTextNotIn(std::function<const QStringList &(const TvqBaseParser &)> TextsOf);
    static TvqGuard Only(std::function<bool(const TvqBaseParser &)> Predicate);
    // Only while the parser is in criterion mode (StrictConditions False).
    static TvqGuard InCriterionMode();
};

// One piece of grammar notation; combine with +, Opt, Loop, Alt.
class TvqGrammarExpr
{
public:
    enum TKind { Token, RuleRef, Sequence, Option, Loop, Choice, Nothing };

    TvqGrammarExpr();
    TKind Kind() const;

    // Guards on the paths entering this expression: as an alternative, the taken branch of an option
    // (Opt(x.If(g))), an iteration of a loop (Loop(x.If(g))), or a part of a sequence. On an option or
    // loop as a whole (Opt(x).If(g)) the guard applies to both of its branches.
    TvqGrammarExpr If(TvqGuard Guard) const;
    // Guards on the skip branch of an option, or on leaving a loop before its first iteration.
    TvqGrammarExpr ElseIf(TvqGuard Guard) const;
    // On a choice whose alternatives can read one text in two ways that end at the same token (a tie
    // the first reading wins): of the paths leaving the choice at one token only the first goes on.
    // They all have the same rest of the grammar ahead, so the others could only repeat its work, and
    // a run of such ties in a row would double the paths at each one. Only where no path's history
    // matters further on (no nullable loop body holds the choice).
    TvqGrammarExpr MergeTies() const;

    struct TNode;
    std::shared_ptr<TNode> Node;
};

TvqGrammarExpr T(int32_t Kind);
TvqGrammarExpr N(TvqRule Rule);
TvqGrammarExpr Opt(const TvqGrammarExpr &Body);
TvqGrammarExpr Loop(const TvqGrammarExpr &Body);
TvqGrammarExpr Alt(std::initializer_list<TvqGrammarExpr> Alternatives);
TvqGrammarExpr Alt(const std::vector<TvqGrammarExpr> &Alternatives);
TvqGrammarExpr Seq(std::initializer_list<TvqGrammarExpr> Parts);
// The empty alternative ("nothing").
TvqGrammarExpr Nothing();
TvqGrammarExpr operator+(const TvqGrammarExpr &A, const TvqGrammarExpr &B);

// A grammar element after Define: the flattened form both passes walk.
struct TvqGrammarElement
{
    TvqGrammarExpr::TKind Kind = TvqGrammarExpr::Nothing;
    // Token kind, or rule index.
    int32_t Value = 0;
    std::vector<int> Children;
    std::vector<TvqGuard> Guards;
    std::vector<TvqGuard> SkipGuards;
    // A choice whose paths leaving at one token are merged (TvqGrammarExpr::MergeTies).
    bool MergeTies = false;

    // Derived by Finish.
    bool Nullable = false;
    TvqTokenKindSet First;
    // What may come next once this element is done: FIRST of the rest of its rule, and the rule's
    // FOLLOW set when that rest can be empty.
    TvqTokenKindSet Continuation;
    // FIRST, plus the continuation when this element can match empty: the kinds a path may see next
    // when it enters this element and can still succeed.
    TvqTokenKindSet Predict;
    // The continuation without the rule's FOLLOW set: FIRST of the rest of its rule, and whether that
    // rest can be empty (then what follows the rule where it was entered comes next, see the
    // recogniser's open ends).
    TvqTokenKindSet RestFirst;
    bool OpenEnd = false;
};

// What the recogniser and the replay read at each step, packed into one half cache line so that a
// walk through the grammar touches few lines (the full elements are some 200 bytes apart). Finish
// builds one per element, at the same index.
struct TvqPackedElement
{
    // pfReused: a reference to a rule whose results the recogniser keeps per start token (see
    // TvqGrammarRule::Reused).
    // pfMergeTies: a choice that keeps one path per token it leaves at (TvqGrammarExpr::MergeTies).
    // pfOpenEnd: the rest of the element's rule can be empty (TvqGrammarElement::OpenEnd).
    enum TFlag : uint8_t {
        pfGuards = 1,
        pfSkipGuards = 2,
        pfNullable = 4,
        pfInlineRule = 8,
        pfReused = 16,
        pfMergeTies = 32,
        pfOpenEnd = 64
    };
    // A TvqGrammarExpr::TKind.
    uint8_t Kind;
    uint8_t Flags;
    // Children of a sequence or choice; for a reference to a reused rule, the rule's number among the
    // reused rules.
    uint16_t Count;
    // Token kind; rule index of a rule reference.
    int32_t Value;
    // Rule reference: the rule's body element; option and loop: the body element; sequence and choice:
    // the first child's place in the packed child list.
    int32_t Link;
    // Word offsets of the Predict and Continuation sets in the packed set pool.
    int32_t Predict;
    int32_t Continuation;
    // Choices: where the choice's entry per kind starts in the packed alternative table, and how many
    // kinds that table covers.
    int32_t AltStart;
    int32_t AltKinds;
    // Where the element's guards start in the packed guard list (-1 when it has none): its guards, an
    // end mark, its skip guards, an end mark.
    int32_t Guards;
};

// A guard as the recogniser reads it: token-kind tests carry their set in the pool and in Source which
// token after the last one consumed they test; text and predicate tests refer back to the guard at
// Source in the element's guards (or skip guards).
struct TvqPackedGuard
{
    // A TvqGuard::TKind; -1 ends a list.
    int32_t Kind;
    int32_t Set;
    int32_t Source;
    // The plain-list tests: the separator's kind (Source holds the count) and the set of what may follow.
    // LaterAtSameDepth and FewerInGroup: the opening bracket's kind in Separator, the closing one's in
    // Ends; FewerInGroup: the kind counted against the set in Source. TokenTable and PreferTable: the
    // guard's place in the element's guards in Source, its mask in Separator. AheadPair: the set after it
    // in Ends, its Mask in Separator.
    int32_t Separator = -1;
    int32_t Ends = -1;
};

// The packed grammar: elements, child lists, token-kind sets (all SetWords wide, identical sets
// stored once) and the choices' alternatives by kind.
struct TvqPackedGrammar
{
    std::vector<TvqPackedElement> Elements;
    std::vector<int32_t> Children;
    std::vector<uint64_t> Sets;
    int32_t SetWords = 1;
    // One entry per choice and kind: (k << 1) | 1 when alternative k alone can start with the kind,
    // else (Offset << 1) with AltLists[Offset] the number of alternatives and the alternatives after it.
    std::vector<uint32_t> AltEntries;
    std::vector<uint16_t> AltLists;
    std::vector<TvqPackedGuard> Guards;
    // Set offsets, read off the hot path: each element's RestFirst, and each rule's FOLLOW set.
    std::vector<int32_t> RestFirst;
    std::vector<int32_t> RuleFollow;
    // Whether any element has a guard of the first recognition only (LaterAtSameDepth, FewerInGroup,
    // TokenTable, PreferTable, AheadPair of the first recognition).
    bool FirstPassGuards = false;
    // The brackets of those guards (open, close) that every text the grammar reads keeps balanced.
    std::vector<std::pair<int32_t, int32_t>> BalancedBrackets;
};

struct TvqGrammarRule
{
    QString Name;
    int Body = -1;
    // No Enter/Leave marks in the replay: its decisions and tokens read as part of the caller's.
    bool Inline = false;
    bool Start = false;
    TvqTokenKindSet Follow;
    // Derived by Finish: every cycle of rule references passes through at least one reused rule, so
    // remembering what these rules produced at each token bounds the work on nested texts.
    bool Reused = false;
};

// Raised when a grammar is not well formed (undefined rule, left recursion, use before Finish).
class EvqGrammarError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

class TvqGrammar
{
public:
    TvqGrammar() = default;
    TvqGrammar(const TvqGrammar &) = delete;
    TvqGrammar &operator=(const TvqGrammar &) = delete;

    // Declares a rule (defined later, so rules may refer to each other in any order).
    TvqRule Rule(const QString &Name, bool Inline = false);
    void Define(TvqRule Rule, const TvqGrammarExpr &Body);
    // Marks a rule as a start symbol: the end token may follow it.
    void Start(TvqRule Rule);
    // Derives the sets and checks the grammar; raises EvqGrammarError when it is not well formed.
    void Finish();
    bool IsFinished() const { return FFinished; }

    int RuleCount() const { return static_cast<int>(FRules.size()); }
    const TvqGrammarRule &GetRule(TvqRule Rule) const { return FRules[static_cast<std::size_t>(Rule.Index)]; }
    const TvqGrammarRule &GetRule(int Index) const { return FRules[static_cast<std::size_t>(Index)]; }
    const TvqGrammarElement &Element(int Index) const { return FElements[static_cast<std::size_t>(Index)]; }
    int ElementCount() const { return static_cast<int>(FElements.size()); }
    // The packed form of the elements, valid once finished.
    const TvqPackedGrammar &Packed() const { return FPacked; }
    TvqRule FindRule(const QString &Name) const;

    // Whether tokens of Kinds[0..Count) can stand in a row somewhere in a text the grammar reads, whatever
    // comes before and after them (guards aside: they only narrow what it reads). False is sure; true
    // also where the search gave up once Budget ran out. The steps taken are taken off Budget, so that
    // searches of one question share it.
    bool CanStandInARow(const int32_t *Kinds, int Count, int64_t &Budget) const;
    // The rule whose body holds element Element (valid once finished).
    int RuleOf(int Element) const;
    // Whether in every text the grammar reads (guards aside) each Close closes an Open before it.
    bool KeepsBracketsBalanced(int32_t Open, int32_t Close) const;

    // Derived sets, for tests and dialect code that needs them.
    const TvqTokenKindSet &FirstOf(TvqRule Rule) const;
    bool IsNullable(TvqRule Rule) const;
    const TvqTokenKindSet &FollowOf(TvqRule Rule) const;

    // The replay program of every rule body (vqReplayProgram.cpp), compiled and linked to Ops, the
    // replay's table of its operations' code, at the first call for the table (Table 0 or 1: a replay that
    // checks its tokens' kinds has a table of its own). Made once, under a lock, for all the parsers of the
    // grammar on every thread, which read it only from then on: a parser made for each statement compiled
    // the rules it reached all over again.
    const TvqReplayCode &ReplayCode(int Table, void *const *Ops) const;

private:
    int Flatten(const TvqGrammarExpr &Expr);
    void ComputeFirst();
    void ComputeFollow();
    void PropagateContinuation(int Element, const TvqTokenKindSet &Continuation, bool &Changed);
    void PropagateRest(int Element, const TvqTokenKindSet &RestFirst, bool OpenEnd);
    void CheckLeftRecursion() const;
    void MarkReusedRules();
    void Pack();
    // What CanStandInARow walks: each element's parent and place in it, each rule's references, the
    // token elements by kind.
    void LinkElements();

    std::vector<TvqGrammarRule> FRules;
    std::vector<TvqGrammarElement> FElements;
    TvqPackedGrammar FPacked;
    bool FFinished = false;
    // -1 for a rule's body, whose rule FBodyOf holds (-1 for other elements).
    std::vector<int> FParent;
    std::vector<int> FPlace;
    std::vector<int> FBodyOf;
    std::vector<std::vector<int>> FReferences;
    // (kind, element) for every token element, in order.
    std::vector<std::pair<int32_t, int>> FTokenElements;
    struct TReplayCodeDelete
    {
        void operator()(TvqReplayCode *Code) const;
    };
    struct TReplayCodeSlot
    {
        std::once_flag Once;
        std::unique_ptr<TvqReplayCode, TReplayCodeDelete> Code;
    };
    mutable TReplayCodeSlot FReplayCode[2];
};
