/*
 * Builds a grammar from small expressions and turns it into flat prediction tables for a parser.
 * Expression functions and operators make trees of shared nodes, which Define flattens into an
 * indexed element list, one body per declared rule. Finish then computes what can begin and follow
 * each element, rejects left recursion, marks rules that close cycles, and packs the result into
 * integer arrays. Rules must be declared before they are referenced, and defined before Finish,
 * which closes the grammar to further Rule and Define calls.
 */
#include "sqlcore/parser/vqGrammar.h"

#include <algorithm>
#include <functional>
#include <map>

// One node of an expression tree. Copies of an expression may share it, so the modifiers If,
// ElseIf and MergeTies work on a copy and leave the original expression as it was.
struct TvqGrammarExpr::TNode
{
    TKind Kind = Nothing;
    // Holds the token kind for a Token and the rule index for a RuleRef, and stays 0 for the other
    // kinds.
    int32_t Value = 0;
    std::vector<TvqGrammarExpr> Children;
    // Guards come from If and SkipGuards from ElseIf. Their order matters, because some packed
    // records refer to a guard by its position in its list.
    std::vector<TvqGuard> Guards;
    std::vector<TvqGuard> SkipGuards;
    bool MergeTies = false;
};

namespace {

TvqGrammarExpr Make(TvqGrammarExpr::TKind Kind, int32_t Value = 0, std::vector<TvqGrammarExpr> Children = {})
{
    // The default constructor allocates a fresh node, so filling it in place cannot affect another
    // expression.
    TvqGrammarExpr e;
    e.Node->Kind = Kind;
    e.Node->Value = Value;
    e.Node->Children = std::move(Children);
    return e;
}

// Copies the node itself instead of sharing it. The copy is shallow: the child expressions still
// point to the same nodes, which is enough because the modifiers change just the top node.
TvqGrammarExpr CopyOf(const TvqGrammarExpr &Source)
{
    TvqGrammarExpr e;
    *e.Node = *Source.Node;
    return e;
}

} // namespace

TvqGuard TvqGuard::NextIn(std::initializer_list<int32_t> Kinds)
{
    return NextIn(TvqTokenKindSet(Kinds));
}

TvqGuard TvqGuard::NextIn(const TvqTokenKindSet &Kinds)
{
    TvqGuard g;
    g.Kind = TvqGuard::gkNextIn;
    g.Kinds = Kinds;
    return g;
}

TvqGuard TvqGuard::NextNotIn(std::initializer_list<int32_t> Kinds)
{
    TvqGuard g;
    g.Kind = TvqGuard::gkNextNotIn;
    g.Kinds = TvqTokenKindSet(Kinds);
    return g;
}

TvqGuard TvqGuard::SecondNextNotIn(std::initializer_list<int32_t> Kinds)
{
    TvqGuard g;
    g.Kind = TvqGuard::gkSecondNextNotIn;
    g.Kinds = TvqTokenKindSet(Kinds);
    return g;
}

// Tests the token at a chosen distance, where 1 is the next token. Distances below 1 are refused,
// and Pack relies on that: it reads a distance of 0 or less as a guard without a token set.
TvqGuard TvqGuard::AheadNotIn(int Ahead, const TvqTokenKindSet &Kinds)
{
    if (Ahead < 1)
        throw EvqGrammarError("a guard tests a token after the last one consumed (Ahead >= 1)");
    TvqGuard g;
    g.Kind = TvqGuard::gkAheadNotIn;
    g.Ahead = Ahead;
    g.Kinds = Kinds;
    return g;
}

TvqGuard TvqGuard::AheadPair(int Ahead, const TvqTokenKindSet &Kinds, const TvqTokenKindSet &Then,
                             bool ThenIn, bool FirstRecognition)
{
    // Starting from AheadNotIn reuses its distance check and its fields; the kind is then
    // replaced, so the result is no longer a plain not-in test.
    TvqGuard g = AheadNotIn(Ahead, Kinds);
    g.Kind = TvqGuard::gkAheadPair;
    g.Ends = Then;
    // Two independent switches share one byte. Pack later reads the first-recognition bit to
    // decide whether this guard needs first-pass support.
    g.Mask =
        static_cast<uint8_t>((ThenIn ? kPairThenIn : 0) | (FirstRecognition ? kPairFirstRecognition : 0));
    return g;
}

TvqGuard TvqGuard::PlainListAtLeast(int Count, int32_t Separator, const TvqTokenKindSet &Items)
{
    // The separator may not be an item too, otherwise a token could count as both and the list
    // would have no definite length.
    if (Count < 1 || Separator <= 0 || Items.Contains(Separator))
        throw EvqGrammarError("a plain-list guard needs a count, and a separator that is no item");
    TvqGuard g;
    g.Kind = TvqGuard::gkPlainListAtLeast;
    // Ahead carries the item count here, not a distance; PlainListEndsIn keeps its separator limit
    // in the same field.
    g.Ahead = Count;
    g.Separator = Separator;
    g.Kinds = Items;
    return g;
}

TvqGuard TvqGuard::PlainListEndsIn(int MaxSeparators, int32_t Separator, const TvqTokenKindSet &Items,
                                   const TvqTokenKindSet &Ends)
{
    // Zero separators is allowed here, unlike the count in PlainListAtLeast, and describes a list
    // of a single item.
    if (MaxSeparators < 0 || Separator <= 0 || Items.Contains(Separator))
        throw EvqGrammarError("a plain-list guard needs a count, and a separator that is no item");
    TvqGuard g;
    g.Kind = TvqGuard::gkPlainListEndsIn;
    g.Ahead = MaxSeparators;
    g.Separator = Separator;
    g.Kinds = Items;
    g.Ends = Ends;
    return g;
}

// Describes the items by what they are not, then hands over to PlainListEndsIn. With MaxKind 5,
// Separator 3 and NotItems {0, 4}, the items become {1, 2, 5}.
TvqGuard TvqGuard::PlainNameEndsIn(int MaxSeparators, int32_t Separator, int32_t MaxKind,
                                   const TvqTokenKindSet &NotItems, const TvqTokenKindSet &Ends)
{
    TvqTokenKindSet items;
    // Kind 0 takes part as well, so a caller who does not want it as an item must put it in
    // NotItems. Skipping the separator keeps the check in PlainListEndsIn from throwing.
    for (int32_t k = 0; k <= MaxKind; ++k)
        if (k != Separator && !NotItems.Contains(k))
            items.Insert(k);
    return PlainListEndsIn(MaxSeparators, Separator, items, Ends);
}

TvqGuard TvqGuard::LaterAtSameDepth(int32_t Kind, int32_t Open, int32_t Close)
{
    // The three kinds must differ, because one token could otherwise both change the bracket depth
    // and be the token looked for.
    if (Kind <= 0 || Open <= 0 || Close <= 0 || Open == Close || Kind == Open || Kind == Close)
        throw EvqGrammarError("a later-token guard needs a kind and two bracket kinds, all different");
    TvqGuard g;
    g.Kind = TvqGuard::gkLaterAtSameDepth;
    g.Kinds = TvqTokenKindSet({Kind});
    g.Open = Open;
    g.Close = Close;
    return g;
}

TvqGuard TvqGuard::FewerInGroup(int32_t Kind, int32_t Than, int32_t Open, int32_t Close)
{
    // Only the conditions on Than are tested here; LaterAtSameDepth checks Kind, Open and Close
    // when it is called below.
    if (Than <= 0 || Than == Kind || Than == Open || Than == Close)
        throw EvqGrammarError("a group-count guard needs two kinds and two bracket kinds, all different");
    TvqGuard g = LaterAtSameDepth(Kind, Open, Close);
    g.Kind = TvqGuard::gkFewerInGroup;
    g.Than = Than;
    return g;
}

// The fill function stays in this guard, and Pack stores just its position and the mask. A zero
// mask would select no bit of a table entry, so it is refused.
TvqGuard TvqGuard::TokenTable(TTableFill Fill, uint8_t Mask)
{
    if (!Fill || Mask == 0)
        throw EvqGrammarError("a token-table guard needs a fill and a mask");
    TvqGuard g;
    g.Kind = TvqGuard::gkTokenTable;
    g.Fill = std::move(Fill);
    g.Mask = Mask;
    return g;
}

TvqGuard TvqGuard::PreferTable(TTableFill Fill, uint8_t Mask)
{
    // Differs from TokenTable in its kind alone, so the same precondition on fill and mask
    // applies.
    TvqGuard g = TokenTable(std::move(Fill), Mask);
    g.Kind = TvqGuard::gkPreferTable;
    return g;
}

TvqGuard TvqGuard::NextTextNotIn(const QStringList &Texts)
{
    TvqGuard g;
    g.Kind = TvqGuard::gkNextTextNotIn;
    g.Texts = Texts;
    return g;
}

// Takes a function of the parser instead of a fixed list, so the texts can depend on the parser's
// state and not just on the grammar.
TvqGuard TvqGuard::NextTextNotIn(std::function<const QStringList &(const TvqBaseParser &)> TextsOf)
{
    TvqGuard g;
    g.Kind = TvqGuard::gkNextTextNotIn;
    g.TextsOf = std::move(TextsOf);
    return g;
}

TvqGuard TvqGuard::Only(std::function<bool(const TvqBaseParser &)> Predicate)
{
    TvqGuard g;
    g.Kind = TvqGuard::gkWhen;
    g.Predicate = std::move(Predicate);
    return g;
}

TvqGuard TvqGuard::InCriterionMode()
{
    // The predicate reads StrictConditions from the parser passed to it, so one finished grammar
    // can serve both settings.
    return Only([](const TvqBaseParser &P) { return !P.StrictConditions; });
}

TvqGrammarExpr::TvqGrammarExpr() : Node(std::make_shared<TNode>()) {}

TvqGrammarExpr::TKind TvqGrammarExpr::Kind() const
{
    return Node->Kind;
}

// Returns a guarded copy, so an expression kept in a variable can be used both with and without
// the guard. Repeated calls append, keeping the guards in call order.
TvqGrammarExpr TvqGrammarExpr::If(TvqGuard Guard) const
{
    TvqGrammarExpr e = CopyOf(*this);
    e.Node->Guards.push_back(std::move(Guard));
    return e;
}

TvqGrammarExpr TvqGrammarExpr::ElseIf(TvqGuard Guard) const
{
    // Just these two kinds have a body that may be passed over, which is the case a skip guard is
    // kept for.
    if (Node->Kind != Option && Node->Kind != Loop)
        throw EvqGrammarError("ElseIf applies to an option or a loop");
    TvqGrammarExpr e = CopyOf(*this);
    e.Node->SkipGuards.push_back(std::move(Guard));
    return e;
}

TvqGrammarExpr TvqGrammarExpr::MergeTies() const
{
    if (Node->Kind != Choice)
        throw EvqGrammarError("MergeTies applies to a choice");
    TvqGrammarExpr e = CopyOf(*this);
    e.Node->MergeTies = true;
    return e;
}

TvqGrammarExpr T(int32_t Kind)
{
    return Make(TvqGrammarExpr::Token, Kind);
}

// Stores the rule's index and not its body, so rules can refer to themselves and to rules defined
// later. The body is looked up when Finish runs.
TvqGrammarExpr N(TvqRule Rule)
{
    if (!Rule.IsValid())
        throw EvqGrammarError("reference to an undeclared rule");
    return Make(TvqGrammarExpr::RuleRef, Rule.Index);
}

TvqGrammarExpr Opt(const TvqGrammarExpr &Body)
{
    return Make(TvqGrammarExpr::Option, 0, {Body});
}

// The body may run zero times: ComputeFirst treats a loop as nullable, just like an option. For at
// least one run, put the body in front of the loop.
TvqGrammarExpr Loop(const TvqGrammarExpr &Body)
{
    return Make(TvqGrammarExpr::Loop, 0, {Body});
}

TvqGrammarExpr Alt(std::initializer_list<TvqGrammarExpr> Alternatives)
{
    return Alt(std::vector<TvqGrammarExpr>(Alternatives));
}

TvqGrammarExpr Alt(const std::vector<TvqGrammarExpr> &Alternatives)
{
    // An empty choice could match nothing at all, not even the empty input, which Nothing() stands
    // for.
    if (Alternatives.empty())
        throw EvqGrammarError("alternatives need at least one alternative");
    return Make(TvqGrammarExpr::Choice, 0, Alternatives);
}

TvqGrammarExpr Seq(std::initializer_list<TvqGrammarExpr> Parts)
{
    return Make(TvqGrammarExpr::Sequence, 0, std::vector<TvqGrammarExpr>(Parts));
}

TvqGrammarExpr Nothing()
{
    return Make(TvqGrammarExpr::Nothing);
}

TvqGrammarExpr operator+(const TvqGrammarExpr &A, const TvqGrammarExpr &B)
{
    // Flatten unguarded sequences so that a + b + c is one sequence of three parts.
    std::vector<TvqGrammarExpr> parts;
    for (const TvqGrammarExpr *e : {&A, &B}) {
        // A guarded sequence must stay one part: splicing its children in would drop the guard. So
        // (a + b).If(g) + c has two parts, the first with the guard intact.
        if (e->Kind() == TvqGrammarExpr::Sequence && e->Node->Guards.empty())
            parts.insert(parts.end(), e->Node->Children.begin(), e->Node->Children.end());
        else
            parts.push_back(*e);
    }
    return Make(TvqGrammarExpr::Sequence, 0, std::move(parts));
}

// Declares a rule and returns its index as a handle; the body comes later through Define.
// Declaring first is what makes mutually recursive rules possible.
TvqRule TvqGrammar::Rule(const QString &Name, bool Inline)
{
    if (FFinished)
        throw EvqGrammarError("grammar already finished");
    TvqGrammarRule r;
    r.Name = Name;
    r.Inline = Inline;
    FRules.push_back(std::move(r));
    return TvqRule{static_cast<int>(FRules.size()) - 1};
}

void TvqGrammar::Define(TvqRule Rule, const TvqGrammarExpr &Body)
{
    if (FFinished)
        throw EvqGrammarError("grammar already finished");
    // An index outside the table, such as that of an invalid rule, makes at() throw
    // std::out_of_range.
    TvqGrammarRule &r = FRules.at(static_cast<std::size_t>(Rule.Index));
    // A negative body index means not yet defined; Finish uses the same test to find rules that
    // were declared and then forgotten.
    if (r.Body >= 0)
        throw EvqGrammarError("rule defined twice: " + r.Name.toStdString());
    r.Body = Flatten(Body);
}

// Marks a rule as an entry point. ComputeFollow reads the mark, so it has to be set before Finish.
void TvqGrammar::Start(TvqRule Rule)
{
    FRules.at(static_cast<std::size_t>(Rule.Index)).Start = true;
}

// Scans in declaration order, so the earliest of several rules with one name wins. Without a match
// it returns a default TvqRule.
TvqRule TvqGrammar::FindRule(const QString &Name) const
{
    for (std::size_t i = 0; i < FRules.size(); ++i)
        if (FRules[i].Name == Name)
            return TvqRule{static_cast<int>(i)};
    return TvqRule{};
}

// Appends the tree in post-order and returns the index of its root, which is always higher than
// those of its children. A node used in two places becomes two elements, which is needed because
// what follows an element depends on where it stands.
int TvqGrammar::Flatten(const TvqGrammarExpr &Expr)
{
    const TvqGrammarExpr::TNode &node = *Expr.Node;
    std::vector<int> children;
    children.reserve(node.Children.size());
    for (const TvqGrammarExpr &c : node.Children)
        children.push_back(Flatten(c));
    TvqGrammarElement e;
    e.Kind = node.Kind;
    e.Value = node.Value;
    e.Children = std::move(children);
    e.Guards = node.Guards;
    e.SkipGuards = node.SkipGuards;
    e.MergeTies = node.MergeTies;
    FElements.push_back(std::move(e));
    return static_cast<int>(FElements.size()) - 1;
}

void TvqGrammar::Finish()
{
    // A second call does nothing, so the tables are not computed or packed again.
    if (FFinished)
        return;
    for (const TvqGrammarRule &r : FRules)
        if (r.Body < 0)
            throw EvqGrammarError("rule declared but not defined: " + r.Name.toStdString());
    // The order matters: the left-recursion check and the follow sets need the nullable flags and
    // first sets, and Pack needs all of these as well as the reuse marks.
    ComputeFirst();
    CheckLeftRecursion();
    MarkReusedRules();
    ComputeFollow();
    // Starting from an empty set leaves out whatever callers put after the rule, so RestFirst
    // describes the rest of this rule alone, while Continuation includes the follow set.
    for (const TvqGrammarRule &r : FRules)
        PropagateRest(r.Body, TvqTokenKindSet(), true);
    for (TvqGrammarElement &e : FElements) {
        // An element that can match nothing is also predicted by what comes after it. With First
        // {5} and Continuation {7}, an option is predicted by 5 and 7, a plain token just by 5.
        e.Predict = e.First;
        if (e.Nullable)
            e.Predict.Unite(e.Continuation);
    }
    Pack();
    LinkElements();
    for (const TvqPackedGuard &g : FPacked.Guards) {
        if (g.Kind != TvqGuard::gkLaterAtSameDepth && g.Kind != TvqGuard::gkFewerInGroup)
            continue;
        // For these two guard kinds Pack puts the opening and closing bracket into the Separator
        // and Ends fields, so no set offset is read here. This is why the loop has to run after
        // Pack.
        const std::pair<int32_t, int32_t> brackets{g.Separator, g.Ends};
        std::vector<std::pair<int32_t, int32_t>> &balanced = FPacked.BalancedBrackets;
        if (std::find(balanced.begin(), balanced.end(), brackets) == balanced.end() &&
            KeepsBracketsBalanced(brackets.first, brackets.second))
            balanced.push_back(brackets);
    }
    FFinished = true;
}

// Writes the elements, sets, guards and choices as flat arrays addressed by integer offsets.
// Elements keep their index from FElements, so child and body indexes stay valid without
// translation.
void TvqGrammar::Pack()
{
    TvqPackedGrammar &out = FPacked;
    out = TvqPackedGrammar();
    std::size_t words = 1;
    for (const TvqGrammarElement &e : FElements) {
        // Finds the widest set, since all packed sets get the same number of words. RestFirst
        // needs no look: it comes from the same walk as Continuation with a smaller starting set,
        // so it is a subset of it.
        words = std::max({words, e.Predict.Words().size(), e.Continuation.Words().size()});
        for (const std::vector<TvqGuard> *list : {&e.Guards, &e.SkipGuards})
            for (const TvqGuard &g : *list)
                words = std::max({words, g.Kinds.Words().size(), g.Ends.Words().size()});
    }
    for (const TvqGrammarRule &r : FRules)
        words = std::max(words, r.Follow.Words().size());
    out.SetWords = static_cast<int32_t>(words);
    std::map<std::vector<uint64_t>, int32_t> known;
    // Returns the offset of a set in Sets, counted in words, and stores equal sets once. With two
    // words per set, the third distinct set starts at offset 4.
    auto setOffset = [&](const TvqTokenKindSet &Set) {
        std::vector<uint64_t> bits = Set.Words();
        // Padding comes before the lookup so that equal sets match even if one has fewer stored
        // words.
        bits.resize(words, 0);
        const auto found = known.find(bits);
        if (found != known.end())
            return found->second;
        const auto offset = static_cast<int32_t>(out.Sets.size());
        out.Sets.insert(out.Sets.end(), bits.begin(), bits.end());
        known.emplace(std::move(bits), offset);
        return offset;
    };
    out.Elements.reserve(FElements.size());
    for (const TvqGrammarElement &e : FElements) {
        TvqPackedElement p{};
        p.Kind = static_cast<uint8_t>(e.Kind);
        p.Flags = static_cast<uint8_t>((e.Guards.empty() ? 0 : TvqPackedElement::pfGuards) |
                                       (e.SkipGuards.empty() ? 0 : TvqPackedElement::pfSkipGuards) |
                                       (e.Nullable ? TvqPackedElement::pfNullable : 0) |
                                       (e.MergeTies ? TvqPackedElement::pfMergeTies : 0) |
                                       (e.OpenEnd ? TvqPackedElement::pfOpenEnd : 0));
        p.Value = e.Value;
        p.AltStart = -1;
        p.Guards = -1;
        // Both lists are written one after the other, each closed by an end record, even when
        // empty. One guard and two skip guards give guard, end, skip, skip, end, so the skip
        // guards start after the first end record.
        if (!e.Guards.empty() || !e.SkipGuards.empty()) {
            p.Guards = static_cast<int32_t>(out.Guards.size());
            for (const std::vector<TvqGuard> *list : {&e.Guards, &e.SkipGuards}) {
                for (std::size_t i = 0; i < list->size(); ++i) {
                    const TvqGuard &g = (*list)[i];
                    // Stays -1 for guards that test texts or a predicate. Those records hold no
                    // set and carry the guard's position in its list instead, through which the
                    // texts or function can be found.
                    int32_t ahead = -1;
                    switch (g.Kind) {
                    case TvqGuard::gkNextIn:
                    case TvqGuard::gkNextNotIn:
                        ahead = 1;
                        break;
                    case TvqGuard::gkSecondNextNotIn:
                        ahead = 2;
                        break;
                    case TvqGuard::gkAheadNotIn:
                    case TvqGuard::gkPlainListAtLeast:
                        ahead = g.Ahead;
                        break;
                    case TvqGuard::gkPlainListEndsIn:
                        // The count may be 0: kept one up, so that the item set is packed all the same.
                        ahead = g.Ahead + 1;
                        break;
                    case TvqGuard::gkLaterAtSameDepth:
                    case TvqGuard::gkFewerInGroup:
                        out.FirstPassGuards = true;
                        // The third field holds the second kind for a group count, otherwise the
                        // position in the list. The last two fields hold bracket kinds, where
                        // other guards have a separator and a set offset.
                        out.Guards.push_back({static_cast<int32_t>(g.Kind), setOffset(g.Kinds),
                                              g.Kind == TvqGuard::gkFewerInGroup ? g.Than
                                                                                  : static_cast<int32_t>(i),
                                              g.Open, g.Close});
                        continue;
                    case TvqGuard::gkAheadPair:
                        // The pair guard asks for first-pass support just when its mask says so,
                        // while the table and bracket guards always do.
                        out.FirstPassGuards |= (g.Mask & TvqGuard::kPairFirstRecognition) != 0;
                        out.Guards.push_back({static_cast<int32_t>(g.Kind), setOffset(g.Kinds), g.Ahead,
                                              g.Mask, setOffset(g.Ends)});
                        continue;
                    case TvqGuard::gkTokenTable:
                    case TvqGuard::gkPreferTable:
                        out.FirstPassGuards = true;
                        // The fill function cannot be packed, so the record keeps its position in
                        // the element's list together with the mask.
                        out.Guards.push_back(
                            {static_cast<int32_t>(g.Kind), -1, static_cast<int32_t>(i), g.Mask, -1});
                        continue;
                    default:
                        break;
                    }
                    out.Guards.push_back({static_cast<int32_t>(g.Kind), ahead > 0 ? setOffset(g.Kinds) : -1,
                                          ahead > 0 ? ahead : static_cast<int32_t>(i), g.Separator,
                                          g.Kind == TvqGuard::gkPlainListEndsIn ? setOffset(g.Ends) : -1});
                }
                out.Guards.push_back({-1, -1, -1});
            }
        }
        switch (e.Kind) {
        case TvqGrammarExpr::RuleRef: {
            const TvqGrammarRule &rule = FRules[static_cast<std::size_t>(e.Value)];
            p.Link = rule.Body;
            if (rule.Inline)
                p.Flags |= TvqPackedElement::pfInlineRule;
            if (rule.Reused) {
                p.Flags |= TvqPackedElement::pfReused;
                // Numbers the reused rules without gaps by counting those declared earlier. If
                // rules 2, 5 and 9 are reused, references to them get 0, 1 and 2.
                p.Count =
                    static_cast<uint16_t>(std::count_if(FRules.begin(), FRules.begin() + e.Value,
                                                        [](const TvqGrammarRule &r) { return r.Reused; }));
            }
            break;
        }
        case TvqGrammarExpr::Option:
        case TvqGrammarExpr::Loop:
            // The single child is linked directly as an element index. For sequences and choices,
            // Link is instead an offset into Children, where Count indexes follow.
            p.Link = e.Children[0];
            break;
        case TvqGrammarExpr::Sequence:
        case TvqGrammarExpr::Choice:
            // Count has 16 bits, and alternative numbers are stored in 16 bits below, so a larger
            // number would be cut off silently.
            if (e.Children.size() > 0xFFFF)
                throw EvqGrammarError("more than 65535 parts in one sequence or choice");
            p.Count = static_cast<uint16_t>(e.Children.size());
            p.Link = static_cast<int32_t>(out.Children.size());
            out.Children.insert(out.Children.end(), e.Children.begin(), e.Children.end());
            break;
        default:
            break;
        }
        p.Predict = setOffset(e.Predict);
        p.Continuation = setOffset(e.Continuation);
        out.RestFirst.push_back(setOffset(e.RestFirst));
        if (e.Kind == TvqGrammarExpr::Choice) {
            // The alternatives (in order) whose prediction holds each kind.
            std::vector<std::vector<uint16_t>> byKind;
            for (std::size_t a = 0; a < e.Children.size(); ++a)
                for (int32_t k : FElements[static_cast<std::size_t>(e.Children[a])].Predict.Kinds()) {
                    if (static_cast<std::size_t>(k) >= byKind.size())
                        byKind.resize(static_cast<std::size_t>(k) + 1);
                    byKind[static_cast<std::size_t>(k)].push_back(static_cast<uint16_t>(a));
                }
            if (out.AltLists.empty())
                out.AltLists.push_back(0); // the shared empty list
            p.AltStart = static_cast<int32_t>(out.AltEntries.size());
            // The table ends at the highest predicted kind; a kind at or beyond AltKinds is
            // predicted by no alternative.
            p.AltKinds = static_cast<int32_t>(byKind.size());
            for (const std::vector<uint16_t> &alternatives : byKind) {
                if (alternatives.size() == 1) {
                    // The low bit tells the two entry forms apart. A single alternative is stored
                    // in the entry itself: alternative 3 becomes 7.
                    out.AltEntries.push_back(static_cast<uint32_t>(alternatives[0]) << 1 | 1);
                } else if (alternatives.empty()) {
                    // Zero reads as list offset 0, where the shared list with count 0 stands.
                    out.AltEntries.push_back(0);
                } else {
                    // Several alternatives go into a list that starts with its length.
                    // Alternatives 1 and 4 stored at offset 6 give entry 12 and the list 2, 1, 4.
                    out.AltEntries.push_back(static_cast<uint32_t>(out.AltLists.size()) << 1);
                    out.AltLists.push_back(static_cast<uint16_t>(alternatives.size()));
                    out.AltLists.insert(out.AltLists.end(), alternatives.begin(), alternatives.end());
                }
            }
        }
        out.Elements.push_back(p);
    }
    for (const TvqGrammarRule &r : FRules)
        out.RuleFollow.push_back(setOffset(r.Follow));
}

// Computes which token kinds can begin each element and whether it can match nothing. The sets can
// only grow and the kinds are limited, so the repetition ends.
void TvqGrammar::ComputeFirst()
{
    // Children are flattened before their parents, so one pass in index order sees every child's
    // current value; repeat until rule references stop changing anything.
    bool changed = true;
    while (changed) {
        changed = false;
        for (TvqGrammarElement &e : FElements) {
            bool nullable = e.Nullable;
            TvqTokenKindSet first = e.First;
            switch (e.Kind) {
            case TvqGrammarExpr::Token:
                nullable = false;
                first.Insert(e.Value);
                break;
            case TvqGrammarExpr::RuleRef: {
                // The body may have a higher index than this reference, so its values can be out
                // of date here; a later pass picks up the change.
                const TvqGrammarElement &body = FElements[static_cast<std::size_t>(FRules[e.Value].Body)];
                nullable = body.Nullable;
                first.Unite(body.First);
                break;
            }
            case TvqGrammarExpr::Sequence:
                // Parts count up to and including the first that cannot be empty. An option of 5
                // followed by 7 and 9 gives {5, 7}; an empty sequence stays nullable.
                nullable = true;
                for (int c : e.Children) {
                    const TvqGrammarElement &child = FElements[static_cast<std::size_t>(c)];
                    first.Unite(child.First);
                    if (!child.Nullable) {
                        nullable = false;
                        break;
                    }
                }
                break;
            case TvqGrammarExpr::Option:
            case TvqGrammarExpr::Loop:
                nullable = true;
                first.Unite(FElements[static_cast<std::size_t>(e.Children[0])].First);
                break;
            case TvqGrammarExpr::Choice:
                nullable = false;
                for (int c : e.Children) {
                    const TvqGrammarElement &child = FElements[static_cast<std::size_t>(c)];
                    first.Unite(child.First);
                    nullable |= child.Nullable;
                }
                break;
            case TvqGrammarExpr::Nothing:
                nullable = true;
                break;
            }
            if (nullable != e.Nullable || !(first == e.First)) {
                e.Nullable = nullable;
                e.First = std::move(first);
                changed = true;
            }
        }
    }
}

// A rule that reaches itself before consuming a token would make a recursive parser call itself
// forever at the same position. The check follows such calls alone, so recursion behind a token is
// allowed.
void TvqGrammar::CheckLeftRecursion() const
{
    // Rules a rule may call before consuming a token.
    const std::size_t n = FRules.size();
    std::vector<std::vector<int>> leftCalls(n);
    std::function<void(int, std::vector<int> &)> collect = [&](int Index, std::vector<int> &Out) {
        const TvqGrammarElement &e = FElements[static_cast<std::size_t>(Index)];
        switch (e.Kind) {
        case TvqGrammarExpr::RuleRef:
            Out.push_back(e.Value);
            break;
        case TvqGrammarExpr::Sequence:
            for (int c : e.Children) {
                collect(c, Out);
                // A part that must consume a token ends the search, as calls after it start at a
                // later position. This needs the nullable flags from ComputeFirst.
                if (!FElements[static_cast<std::size_t>(c)].Nullable)
                    break;
            }
            break;
        case TvqGrammarExpr::Option:
        case TvqGrammarExpr::Loop:
        case TvqGrammarExpr::Choice:
            for (int c : e.Children)
                collect(c, Out);
            break;
        default:
            break;
        }
    };
    for (std::size_t r = 0; r < n; ++r)
        collect(FRules[r].Body, leftCalls[r]);
    // Depth-first search for a cycle.
    std::vector<int> state(n, 0);
    std::function<void(int)> visit = [&](int R) {
        state[static_cast<std::size_t>(R)] = 1;
        for (int next : leftCalls[static_cast<std::size_t>(R)]) {
            if (state[static_cast<std::size_t>(next)] == 1)
                throw EvqGrammarError("left recursion through rule: " +
                                      FRules[static_cast<std::size_t>(next)].Name.toStdString());
            if (state[static_cast<std::size_t>(next)] == 0)
                visit(next);
        }
        state[static_cast<std::size_t>(R)] = 2;
    };
    for (std::size_t r = 0; r < n; ++r)
        if (state[r] == 0)
            visit(static_cast<int>(r));
}

void TvqGrammar::MarkReusedRules()
{
    // The rules each rule refers to anywhere in its body.
    const std::size_t n = FRules.size();
    std::vector<std::vector<int>> calls(n);
    std::function<void(int, std::vector<int> &)> collect = [&](int Index, std::vector<int> &Out) {
        const TvqGrammarElement &e = FElements[static_cast<std::size_t>(Index)];
        // Unlike the left-recursion check, this goes on past parts that consume tokens, and it
        // lists a rule once per reference, which the self-reference count depends on.
        if (e.Kind == TvqGrammarExpr::RuleRef)
            Out.push_back(e.Value);
        for (int c : e.Children)
            collect(c, Out);
    };
    for (std::size_t r = 0; r < n; ++r)
        collect(FRules[r].Body, calls[r]);
    // Depth-first search: the target of every edge back onto the search path closes a cycle, and every
    // cycle has such an edge, so these targets cut every cycle. Few rules qualify (the recursive
    // entries of expressions, conditions and queries), which keeps the bookkeeping off the leaves.
    // A rule that closes only its own loop through one reference to itself (a prefix operator, NOT)
    // is left out: each of its runs enters the next level once, so that loop multiplies no work.
    std::vector<int> state(n, 0);
    std::vector<bool> closesOthers(n, false);
    std::vector<int> selfReferences(n, 0);
    std::function<void(int)> visit = [&](int R) {
        state[static_cast<std::size_t>(R)] = 1;
        for (int next : calls[static_cast<std::size_t>(R)]) {
            // Must be tested first: the rule's own state is 1 at this point, so the next branch
            // would otherwise mark even a single self-reference.
            if (next == R)
                ++selfReferences[static_cast<std::size_t>(R)];
            else if (state[static_cast<std::size_t>(next)] == 1)
                closesOthers[static_cast<std::size_t>(next)] = true;
            else if (state[static_cast<std::size_t>(next)] == 0)
                visit(next);
        }
        state[static_cast<std::size_t>(R)] = 2;
    };
    // Declaration order decides which rule of a cycle is marked: if A and B call each other and A
    // is declared first, A gets the mark.
    for (std::size_t r = 0; r < n; ++r)
        if (state[r] == 0)
            visit(static_cast<int>(r));
    for (std::size_t r = 0; r < n; ++r)
        FRules[r].Reused = closesOthers[r] || selfReferences[r] > 1;
}

namespace {
// Walks the elements under Index with what may come after each: After is what follows Index, Open whether
// all of it may be empty up to the end of the rule. A sequence's part is followed by the first kinds of
// the parts after it, up to and including the first that cannot be empty; a loop's body also by its own
// first kinds. Visit(element, after, open) sees each element before the elements under it.
template <class F>
void WalkWhatFollows(std::vector<TvqGrammarElement> &Elements, int Index, const TvqTokenKindSet &After, bool Open,
                     F &Visit)
{
    TvqGrammarElement &e = Elements[static_cast<std::size_t>(Index)];
    Visit(e, After, Open);
    switch (e.Kind) {
    case TvqGrammarExpr::Sequence: {
        // Walk backwards, growing what follows each part.
        TvqTokenKindSet after = After;
        bool open = Open;
        // For the parts 1, optional 2, 3 with 9 following, 3 gets {9}, the option gets {3} and 1
        // gets {2, 3}. Only 3 keeps the open flag, because a required token stands behind the
        // other two.
        for (std::size_t i = e.Children.size(); i-- > 0;) {
            const int c = e.Children[i];
            WalkWhatFollows(Elements, c, after, open, Visit);
            const TvqGrammarElement &child = Elements[static_cast<std::size_t>(c)];
            if (child.Nullable) {
                after.Unite(child.First);
            } else {
                // Replaces the set instead of extending it, since a part that cannot be empty
                // hides everything behind it.
                after = child.First;
                open = false;
            }
        }
        break;
    }
    case TvqGrammarExpr::Option:
    case TvqGrammarExpr::Choice:
        for (int c : std::vector<int>(e.Children))
            WalkWhatFollows(Elements, c, After, Open, Visit);
        break;
    case TvqGrammarExpr::Loop: {
        // After one run the body may start again or the loop may stop, so both its own first kinds
        // and the outer ones can follow. The open flag is passed on because stopping is always
        // possible.
        TvqTokenKindSet again = After;
        again.Unite(Elements[static_cast<std::size_t>(e.Children[0])].First);
        WalkWhatFollows(Elements, e.Children[0], again, Open, Visit);
        break;
    }
    default:
        break;
    }
}
} // namespace

// Records what can follow each element and adds it to the follow set of each rule referenced.
// Changed is set when a follow set grew, which tells ComputeFollow to go round again.
void TvqGrammar::PropagateContinuation(int Index, const TvqTokenKindSet &Continuation, bool &Changed)
{
    auto visit = [&](TvqGrammarElement &e, const TvqTokenKindSet &after, bool) {
        // Overwriting is enough, because follow sets only grow and the final pass, in which
        // nothing changes, writes the complete values.
        e.Continuation = after;
        if (e.Kind == TvqGrammarExpr::RuleRef)
            Changed |= FRules[static_cast<std::size_t>(e.Value)].Follow.Unite(after);
    };
    WalkWhatFollows(FElements, Index, Continuation, true, visit);
}

void TvqGrammar::PropagateRest(int Index, const TvqTokenKindSet &RestFirst, bool OpenEnd)
{
    auto visit = [](TvqGrammarElement &e, const TvqTokenKindSet &after, bool open) {
        e.RestFirst = after;
        e.OpenEnd = open;
    };
    WalkWhatFollows(FElements, Index, RestFirst, OpenEnd, visit);
}

void TvqGrammar::ComputeFollow()
{
    // Nothing in the grammar has to refer to a start rule, so its follow set is seeded with kind 0
    // here.
    for (TvqGrammarRule &r : FRules)
        if (r.Start)
            r.Follow.Insert(0);
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t r = 0; r < FRules.size(); ++r) {
            // A copy is needed: a recursive rule may extend its own follow set during the walk,
            // which would change the set being passed down.
            const TvqTokenKindSet follow = FRules[r].Follow;
            PropagateContinuation(FRules[r].Body, follow, changed);
        }
    }
}

// The set is filled by ComputeFirst, so it is complete once Finish has run. It leaves out what may
// follow a rule that can match nothing.
const TvqTokenKindSet &TvqGrammar::FirstOf(TvqRule Rule) const
{
    return FElements[static_cast<std::size_t>(GetRule(Rule).Body)].First;
}

bool TvqGrammar::IsNullable(TvqRule Rule) const
{
    return FElements[static_cast<std::size_t>(GetRule(Rule).Body)].Nullable;
}

// Combines all places that refer to the rule, so a kind in it need not be possible after every
// single reference.
const TvqTokenKindSet &TvqGrammar::FollowOf(TvqRule Rule) const
{
    return GetRule(Rule).Follow;
}
