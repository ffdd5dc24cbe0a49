/*
 * Builds a small SQL-like grammar once, then runs texts through it in two ways: one reports
 * whether a text is accepted and by which decision paths, the other turns a reading into bracketed
 * text that shows how it was grouped. Both start from a single root way point, run the start rule,
 * and demand the end token before looking at what survived. The bracketed form then replays the
 * decisions of one surviving head through a builder whose methods mirror the grammar rules.
 * Grammar and builder are coupled by position: the order of alternatives, options and tokens in a
 * definition fixes the order and the numbers of the builder's reads.
 */
#include "TestGrammar.h"

namespace testlang {

Grammar::Grammar()
{
    // All rules get their handle before any is defined, because the definitions refer to each
    // other in cycles: a factor can hold a query, whose select items lead back to factors.
    Select = G.Rule("select-statement");
    Query = G.Rule("query");
    SelectList = G.Rule("select-list");
    Item = G.Rule("select-item");
    TableList = G.Rule("table-list");
    Name = G.Rule("name");
    Expression = G.Rule("expression");
    Term = G.Rule("term");
    Factor = G.Rule("factor");
    Condition = G.Rule("condition");
    CondTerm = G.Rule("condition-term");
    CondFactor = G.Rule("condition-factor");
    TwoOptions = G.Rule("two-options");
    EmptyLoop = G.Rule("empty-loop");
    NestedLoops = G.Rule("nested-loops");
    Ident = G.Rule("identifier");
    PrefixedChain = G.Rule("prefixed-chain");
    PrefixedUnit = G.Rule("prefixed-unit");

    // select-statement: SELECT select-list [ FROM table-list ] [ WHERE condition ]
    G.Define(Select,
             T(kSelect) + N(SelectList) + Opt(T(kFrom) + N(TableList)) + Opt(T(kWhere) + N(Condition)));
    // query: (0) select-statement; (1) "(" query ")"
    G.Define(Query, Alt({N(Select), T(kLParen) + N(Query) + T(kRParen)}));
    // select-list: select-item { "," select-item }
    G.Define(SelectList, N(Item) + Loop(T(kComma) + N(Item)));
    // select-item: expression [ [ AS ] identifier ]
    G.Define(Item, N(Expression) + Opt(Opt(T(kAs)) + T(kIdent)));
    G.Define(TableList, N(Name) + Loop(T(kComma) + N(Name)));
    // name: [ identifier "." ] identifier
    G.Define(Name, Opt(T(kIdent) + T(kDot)) + T(kIdent));
    // expression: term { ( (0) "+" | (1) "-" ) term }
    G.Define(Expression, N(Term) + Loop(Alt({T(kPlus), T(kMinus)}) + N(Term)));
    // Sits one level below expression, so "*" and "/" bind tighter than "+" and "-".
    G.Define(Term, N(Factor) + Loop(Alt({T(kStar), T(kSlash)}) + N(Factor)));
    // factor: (0) "(" expression ")"; (1) name; (2) integer; (3) string; (4) "(" query ")"
    G.Define(Factor, Alt({T(kLParen) + N(Expression) + T(kRParen), N(Name), T(kInt), T(kString),
                          T(kLParen) + N(Query) + T(kRParen)}));
    // OR is the outer level and AND the inner one, so AND binds tighter.
    G.Define(Condition, N(CondTerm) + Loop(T(kOr) + N(CondTerm)));
    G.Define(CondTerm, N(CondFactor) + Loop(T(kAnd) + N(CondFactor)));
    // condition-factor: (0) NOT condition-factor, unless "=" follows NOT; (1) "(" condition ")";
    // (2) [ expression ] "=" expression, the left operand only optional in criterion mode
    G.Define(CondFactor,
             Alt({(T(kNot) + N(CondFactor)).If(TvqGuard::SecondNextNotIn({kEq})),
                  T(kLParen) + N(Condition) + T(kRParen),
                  Alt({Nothing().If(TvqGuard::InCriterionMode()), N(Expression)}) + T(kEq) + N(Expression),
                  T(kNot) + T(kEq) + N(Expression)}));
    // two-options: [ identifier ] [ identifier ]: "x" has two readings
    G.Define(TwoOptions, Opt(T(kIdent)) + Opt(T(kIdent)));
    // empty-loop: { [ identifier ] }: the body can match empty
    G.Define(EmptyLoop, Loop(Opt(T(kIdent))));
    // nested-loops: { { identifier } [ "," ] }: an iteration of the outer loop can match empty
    G.Define(NestedLoops, Loop(Loop(T(kIdent)) + Opt(T(kComma))));

    // identifier: (0) identifier; (1) quoted-identifier
    G.Define(Ident, Alt({T(kIdent), T(kQuotedIdent)}));

    // prefixed-chain: prefixed-unit { "=" prefixed-unit }; prefixed-unit: (0) "-" prefixed-chain;
    // (1) identifier. A "-" takes a whole chain, which may end at any "=": the readings of
    // "- a = - a = ... b" grow exponentially.
    G.Define(PrefixedChain, N(PrefixedUnit) + Loop(T(kEq) + N(PrefixedUnit)));
    G.Define(PrefixedUnit, Alt({T(kMinus) + N(PrefixedChain), T(kIdent)}));

    // These are the rules a parse may begin at; the remaining ones, such as term and factor, are
    // reached only through them.
    for (TvqRule r : {Select, Query, SelectList, Expression, Condition, TwoOptions, EmptyLoop, NestedLoops,
                      Name, Ident, PrefixedChain})
        G.Start(r);
    G.Finish();
}

// The static local is built on the first call and shared afterwards, so the rule handles that
// callers pass as Start are the same ones the builder compares and enters.
const Grammar &TheGrammar()
{
    static const Grammar g;
    return g;
}

// Collects one decision path for each head that survives to the end of the text. An ambiguous text
// can therefore give several: "x" under two-options fits either the first or the second option.
// Rejected text gives no paths, and the error token index tells where it failed.
Outcome Recognize(const QString &Text, TvqRule Start, bool Filters, bool StrictConditions,
                  bool ReuseRuleResults, bool LogSharedPaths)
{
    Parse p(Text);
    if (LogSharedPaths)
        p.Parser.LogSharedPathAfter = 0;
    p.Parser.UseLookaheadFilters = Filters;
    p.Parser.ReuseRuleResults = ReuseRuleResults;
    p.Parser.StrictConditions = StrictConditions;
    p.Parser.CheckReusedOrder = true;
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    // Gives the parser one head to extend. Its decision value 0 belongs to no rule and is dropped
    // again when the paths are copied.
    TvqWayPoint *root = NewWayPoint(nullptr, 0);
    list->Add(root);
    p.Parser.Recognize(Start, *list);
    // Without this a matching prefix would count as success: "a b" under expression would be
    // accepted after "a".
    p.Parser.Expect(*list, kEnd);
    Outcome out;
    out.Accepted = !list->IsEmpty();
    out.ErrorTokenIndex = p.Parser.ErrorTokenIndex();
    out.ReusedRuleEntries = p.Parser.ReusedRuleEntries();
    for (TvqWayPoint *head : *list) {
        const std::vector<int32_t> decisions = WayPointDecisions(head, &p.Parser.SharedDecisions());
        // Skips the root's own entry, so a path starts with the first decision of the grammar.
        out.Paths.emplace_back(decisions.begin() + 1, decisions.end());
    }
    // Released only after the loop, since the heads are read through the list.
    TvqQBWayPointListsCache::Release(list);
    return out;
}

namespace {

// Renders the reading: every rule's builder brackets what it built.
struct Builder
{
    // The replay is held by reference and shared by all methods. Each must consume exactly the
    // decisions and tokens of its rule, in grammar order, or every later read is shifted.
    const Grammar &g = TheGrammar();
    TvqReplay &r;

    // "((a+b)-c)" from the first term and the tail "+b)-c)": the brackets opened once at the end, so
    // a chain of thousands of terms renders in linear time rather than copying the whole text per term.
    static QString Folded(int Opens, const QString &First, const QString &Tail)
    {
        QString s(Opens, u'(');
        s += First;
        s += Tail;
        return s;
    }

    // For "t.a" the decision is 1: it takes "t", skips the dot, writes its own, then takes "a". A
    // plain "a" has decision 0 and goes straight to the last token.
    QString NameText()
    {
        r.Enter(g.Name);
        QString s;
        if (r.Decision() == 1) {
            s = r.TokenText();
            r.Skip();
            s += ".";
        }
        s += r.TokenText();
        r.Leave(g.Name);
        return s;
    }
    QString Expression()
    {
        r.Enter(g.Expression);
        const QString first = Term();
        QString tail;
        int opens = 0;
        while (r.Decision() == 1) {
            // Consumes the choice between "+" and "-". Its value is not needed because the token
            // text already tells which it was, but leaving it unread would make the loop test see
            // it instead.
            r.Decision();
            tail += r.TokenText();
            tail += Term();
            tail += u')';
            ++opens;
        }
        r.Leave(g.Expression);
        return Folded(opens, first, tail);
    }
    // Same folding as for expressions, one level down: "a+b*c" comes out as "(a+(b*c))", and a
    // lone factor gets no brackets.
    QString Term()
    {
        r.Enter(g.Term);
        const QString first = Factor();
        QString tail;
        int opens = 0;
        while (r.Decision() == 1) {
            r.Decision();
            tail += r.TokenText();
            tail += Factor();
            tail += u')';
            ++opens;
        }
        r.Leave(g.Term);
        return Folded(opens, first, tail);
    }
    QString Factor()
    {
        r.Enter(g.Factor);
        QString s;
        // The cases follow the order of the alternatives in the factor rule. Square brackets mark
        // a parenthesised expression and braces a nested query, so the two readings of an opening
        // parenthesis stay distinct in the output.
        switch (r.Decision()) {
        case 0:
            r.Skip();
            s = "[" + Expression() + "]";
            r.Skip();
            break;
        case 1:
            s = NameText();
            break;
        case 2:
        case 3:
            s = r.TokenText();
            break;
        case 4:
            r.Skip();
            s = "{" + QueryText() + "}";
            r.Skip();
            break;
        }
        r.Leave(g.Factor);
        return s;
    }
    QString QueryText()
    {
        r.Enter(g.Query);
        QString s;
        if (r.Decision() == 0) {
            s = SelectText();
        } else {
            // Passes the parenthesis; angle brackets then record each level, so "((select a))"
            // gives "<<select a>>".
            r.Skip();
            s = "<" + QueryText() + ">";
            r.Skip();
        }
        r.Leave(g.Query);
        return s;
    }
    QString Item()
    {
        r.Enter(g.Item);
        QString s = Expression();
        if (r.Decision() == 1) {
            // The outer decision says there is an alias, this inner one whether AS was written.
            // Both "a as b" and "a b" render as "a as b".
            if (r.Decision() == 1)
                r.Skip();
            s += " as " + r.TokenText();
        }
        r.Leave(g.Item);
        return s;
    }
    QString SelectText()
    {
        r.Enter(g.Select);
        r.Skip();
        // The select list and the table list have no method of their own, so their rules are
        // entered and left here.
        r.Enter(g.SelectList);
        QString s = "select " + Item();
        while (r.Decision() == 1) {
            r.Skip();
            s += ", " + Item();
        }
        r.Leave(g.SelectList);
        if (r.Decision() == 1) {
            r.Skip();
            r.Enter(g.TableList);
            s += " from " + NameText();
            while (r.Decision() == 1) {
                r.Skip();
                s += ", " + NameText();
            }
            r.Leave(g.TableList);
        }
        // Read even when there was no FROM: each optional clause leaves its own decision, 0 or 1.
        if (r.Decision() == 1) {
            r.Skip();
            s += " where " + Condition();
        }
        r.Leave(g.Select);
        return s;
    }
    QString Condition()
    {
        r.Enter(g.Condition);
        const QString first = CondTerm();
        QString tail;
        int opens = 0;
        while (r.Decision() == 1) {
            // OR is the only separator, so there is no choice to consume as there is for "+" and
            // "-"; just the token is passed.
            r.Skip();
            tail += u" or ";
            tail += CondTerm();
            tail += u')';
            ++opens;
        }
        r.Leave(g.Condition);
        return Folded(opens, first, tail);
    }
    QString CondTerm()
    {
        r.Enter(g.CondTerm);
        const QString first = CondFactor();
        QString tail;
        int opens = 0;
        while (r.Decision() == 1) {
            r.Skip();
            tail += u" and ";
            tail += CondFactor();
            tail += u')';
            ++opens;
        }
        r.Leave(g.CondTerm);
        return Folded(opens, first, tail);
    }
    // The cases follow the alternatives of the condition-factor rule; NOT, unlike AND and OR,
    // recurses into this same method.
    QString CondFactor()
    {
        r.Enter(g.CondFactor);
        QString s;
        switch (r.Decision()) {
        case 0:
            r.Skip();
            s = "not " + CondFactor();
            break;
        case 1:
            r.Skip();
            s = "[" + Condition() + "]";
            r.Skip();
            break;
        case 2:
            // The second decision belongs to the nested choice for the left operand: 0 is the
            // empty one, shown as "_", so "= 5" gives "_=5".
            s = r.Decision() == 1 ? Expression() : QStringLiteral("_");
            r.Skip();
            s += "=" + Expression();
            break;
        case 3:
            // Passes NOT and "=" together: "not = 5" gives "_<>5". The guard on the first
            // alternative keeps that text from being read as NOT before a condition "= 5".
            r.Skip(2);
            s = "_<>" + Expression();
            break;
        }
        r.Leave(g.CondFactor);
        return s;
    }
};

} // namespace

// Returns the bracketed reading, or "error at N" with the error token index when nothing survives.
// The builder is started for select, query, expression and condition only; another Start leaves
// the text empty.
QString Render(const QString &Text, TvqRule Start, bool StrictConditions, bool LongTextWays)
{
    Parse p(Text);
    if (LongTextWays) {
        p.Parser.LogSharedPathAfter = 0;
        p.Parser.StreamReplayAfter = 0;
    }
    p.Parser.StrictConditions = StrictConditions;
    p.Parser.CheckReplayTokens = true;
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    p.Parser.Recognize(Start, *list);
    p.Parser.Expect(*list, kEnd);
    if (list->IsEmpty()) {
        TvqQBWayPointListsCache::Release(list);
        return QStringLiteral("error at %1").arg(p.Parser.ErrorTokenIndex());
    }
    // Takes the first head, so an ambiguous text shows just one of its readings. The head is
    // fetched before the list is given back.
    p.Parser.BeginReplay(list->GetItem(0));
    TvqQBWayPointListsCache::Release(list);
    // Steps over the root's decision 0, so the builder's first read belongs to the start rule.
    p.Parser.NextDecision();
    TvqReplay r = p.Parser.Replay(Start);
    Builder b{TheGrammar(), r};
    const Grammar &g = TheGrammar();
    QString out;
    if (Start == g.Select)
        out = b.SelectText();
    else if (Start == g.Query)
        out = b.QueryText();
    else if (Start == g.Expression)
        out = b.Expression();
    else if (Start == g.Condition)
        out = b.Condition();
    r.Finish();
    return out;
}

} // namespace testlang
