// Tree building for conditions, the expression levels, the primaries, calls and the special forms.
#include "dialects/generic/GenericReplayRuns.h"
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/mssql/MSSQLGrammar.h"
#include "dialects/mssql/MSSQLNodes.h"
#include "dialects/mssql/MSSQLTreeBuilder.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqToken.h"

#include <algorithm>

namespace {

// Rebuilds the syntax tree by replaying a recorded parse through R: Enter and Leave bracket a
// rule, Decision gives the alternative or repetition taken, and Token, TokenText or Skip use up
// tokens. Each method must make these reads in the order its grammar rule recorded them, because
// one read too many or too few puts every later method out of step. Conditions go down from OR
// through AND and NOT to a predicate, whose operands come from Expression; expressions go down
// from bitwise through additive, multiplicative, prefix and method-call levels to a primary. Forms
// without a node class of their own become a list of words, symbols and child nodes, filled
// through the shorthands here.
constexpr int kListSpace = kTokenListSpace;
constexpr auto &Kw = ListKeyword;
constexpr auto &Sym = ListSymbol;
constexpr auto &Sp = ListSpace;

// Puts a fresh list inside Node and returns a reference to it. Node owns the list, so the
// reference stays good while Node keeps it, even after the pointer to Node is moved into a parent.
TastNodeWithList &NewNodeList(TSQLExpressionNodesList &Node, TastContextBase *C)
{
    return *static_cast<TastNodeWithList *>(Node.Node.reset(std::make_unique<TastNodeWithList>(C)));
}

// A chain joined by one logical operator becomes one collection node only with two members or more.
// In criterion mode a member may be empty (a predicate with neither operand nor tail); a chain refuses
// such a member at its connective instead of holding a missing member.
template <class Collection, class Member>
std::unique_ptr<TSQLExpressionItem> LogicalChain(TvqReplay &R, TastContextBase *C, Member Next,
                                                 void (*Raise)(const TvqToken *))
{
    // The first member is held outside any chain until a connective is seen, so a lone condition
    // comes back unwrapped. `a = 1 OR b = 2 AND c = 3` gives an Or of two members: `a = 1`, and an
    // And holding the other two.
    std::unique_ptr<TSQLExpressionItem> first = Next();
    std::unique_ptr<Collection> chain;
    while (R.Decision() == 1) {
        const TvqToken *connective = R.Token();
        if (!chain) {
            // The first member is tested here and not when it is read, since an empty one is
            // refused only if a connective follows. Raise must not return: the lines after it add
            // the member to the chain without another test.
            if (!first)
                Raise(connective);
            chain = std::make_unique<Collection>(C);
            chain->Add(std::move(first));
        }
        std::unique_ptr<TSQLExpressionItem> next = Next();
        if (!next)
            Raise(connective);
        chain->Add(std::move(next));
    }
    if (chain)
        return chain;
    return first;
}

} // namespace

// Throws with the position of the connective, the one token at hand when the condition beside it
// is empty. LogicalChain takes it as a plain function pointer, so it has to stay static and must
// end by throwing.
void MSSQLTreeBuilder::RaiseEmptySide(const TvqToken *Connective)
{
    throw EvqSQLError::CreateFromToken(
        GetQBLocalizer()->Translate(QStringLiteral("vqQBEmptyConditionSide"),
                                    QStringLiteral("A condition is missing beside AND or OR.")),
        Connective);
}

// --- Conditions ---

std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::SearchCondition()
{
    // Its members come from AndCondition, which makes OR bind looser than AND. A bracketed
    // condition in Predicate comes back in here, so nesting recurses through the whole ladder of
    // condition methods.
    R.Enter(G.SearchCondition);
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionOr>(
        R, C, [this] { return AndCondition(); }, &RaiseEmptySide);
    R.Leave(G.SearchCondition);
    return e;
}

// One member of an OR chain. With a single NotCondition and no AND it hands that result up
// unchanged, so no And node with one member appears in the tree.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::AndCondition()
{
    R.Enter(G.AndCondition);
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionAnd>(
        R, C, [this] { return NotCondition(); }, &RaiseEmptySide);
    R.Leave(G.AndCondition);
    return e;
}

// Each NOT takes one recursive call: `NOT NOT x = 1` becomes a Not around a Not around the
// comparison. The keyword is read before the operand and kept, so that an empty operand can be
// reported at it.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::NotCondition()
{
    R.Enter(G.NotCondition);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        const TvqToken *keyword = R.Token();
        std::unique_ptr<TSQLExpressionItem> operand = NotCondition();
        if (!operand)
            RaiseEmptySide(keyword);
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, std::move(operand));
    } else {
        e = Predicate();
    }
    R.Leave(G.NotCondition);
    return e;
}

// The decision picks a bracketed condition, an operand with its tail, EXISTS, or a full-text
// search. Brackets and keywords are skipped rather than stored where the node's type already
// implies them.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::Predicate()
{
    R.Enter(G.Predicate);
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        // The opening bracket has been skipped and the closing one is skipped after the call. What
        // lies between is a full condition, so OR inside the brackets keeps its place below a
        // surrounding AND.
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, SearchCondition());
        R.Skip();
        break;
    case 1: {
        std::unique_ptr<TSQLExpressionItem> left;
        // Left stays null when the recorded alternative has no operand before the operator, and
        // the tail is then built around that null operand.
        if (R.Decision() == 1)
            left = Expression();
        e = PredicateTail(std::move(left));
        break;
    }
    case 2: {
        // Two tokens go here, the keyword and its opening bracket; the closing bracket is skipped
        // once the subquery has been read.
        R.Skip(2);
        auto exists = std::make_unique<TSQLExpressionExists>(C);
        exists->Statement.reset(SubSelectStatement());
        R.Skip();
        e = std::move(exists);
        break;
    }
    default: {
        auto search = std::make_unique<TSQLExpressionFulltextSearchItem>(C);
        // The keyword's alternative must be read before its token is skipped, and it is the sole
        // record of which of the two functions was written, as the keyword is stored in a fixed
        // spelling.
        const bool contains = R.Decision() == 0;
        R.Skip(2);
        search->Keyword.reset(TastToken::CreateWithText<TastTokenKeyword>(
            C, contains ? QStringLiteral("Contains") : QStringLiteral("FreeText")));
        // Alternative 0 is a column name. Otherwise a single token stands in its place and is
        // skipped, leaving Column unset, so an unset Column carries meaning in this node.
        if (R.Decision() == 0)
            search->Column.reset(ObjectColumn());
        else
            R.Skip();
        R.Skip();
        search->SearchText.reset(StringToken());
        R.Skip();
        e = std::move(search);
        break;
    }
    }
    R.Leave(G.Predicate);
    return e;
}

// Takes ownership of Left and wraps it in the node for the operator that follows. The case numbers
// are the grammar's alternatives, so reordering them there means reordering them here.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Left)
{
    // The NOT before LIKE, BETWEEN and IN.
    auto negated = [this]() {
        // Reads a decision even when there is no NOT, so each form that allows NOT must call this
        // exactly once, at the point where the word may stand.
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    switch (R.Decision()) {
    // A test against a truth word becomes an ordinary binary `=` with a True or False keyword
    // constant on its right, so the tree needs no separate node type for it.
    case 0: {
        R.Skip();
        auto truth = std::make_unique<TSQLExpressionConstant>(C);
        truth->AddKeyword(R.Decision() == 0 ? QStringLiteral("True") : QStringLiteral("False"));
        R.Skip();
        return TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Left), QStringLiteral("="),
                                                                std::move(truth));
    }
    case 1: {
        // The operator is read before it is known what follows. Decision 1 then means a quantified
        // subquery, which takes over both the operand and the operator; otherwise a plain
        // expression is the right side.
        std::unique_ptr<TSQLOperator> op = ComparisonOperator();
        if (R.Decision() == 1)
            return SubQueryComparison(std::move(Left), std::move(op));
        auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(Left), std::move(op));
        comparison->Right.reset(Expression());
        return comparison;
    }
    case 2: {
        R.Skip();
        // NOT comes after the skipped keyword here, unlike in LIKE, BETWEEN and IN, where it comes
        // before. The answer is kept in a local because the node it belongs to depends on the next
        // decision.
        const bool isNegated = negated();
        std::unique_ptr<TSQLExpressionIs> is = MakeIsPredicate(C, R.Decision(), std::move(Left));
        R.Skip();
        is->Negated = isNegated;
        return is;
    }
    case 3: {
        auto like =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, std::move(Left));
        // NOT precedes the keyword, so the flag must be read before the Skip. For `a NOT LIKE 'x%'
        // ESCAPE '!'` the reads run NOT, LIKE, the pattern, then ESCAPE with its own expression;
        // without ESCAPE that field stays unset.
        like->Negated = negated();
        R.Skip();
        like->Keyword = QStringLiteral("Like");
        like->Pattern.reset(Expression());
        if (R.Decision() == 1) {
            R.Skip();
            like->Escape.reset(Expression());
        }
        return like;
    }
    case 4: {
        auto between =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(Left));
        between->Negated = negated();
        R.Skip();
        between->Low.reset(Expression());
        // Skips the AND between the bounds. It belongs to this predicate and is used up here, so
        // it never reaches the AND chain: `a BETWEEN 1 AND 5 AND b = 2` has two chain members.
        R.Skip();
        between->High.reset(Expression());
        return between;
    }
    default: {
        // NOT is read before the form of the set is known, so it waits in a local until the
        // subquery node or the value-list node exists. The Skip(2) after it passes IN and the
        // opening bracket.
        const bool isNegated = negated();
        R.Skip(2);
        std::unique_ptr<TSQLExpressionItem> result;
        if (R.Decision() == 0) {
            auto in =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(C, std::move(Left));
            in->Statement.reset(SubSelectStatement());
            in->Negated = isNegated;
            result = std::move(in);
        } else {
            auto in =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, std::move(Left));
            in->Values.reset(ExpressionList());
            in->Negated = isNegated;
            result = std::move(in);
        }
        R.Skip();
        return result;
    }
    }
}

// Gives the operator as one text, whether it was recorded as one token or two.
std::unique_ptr<TSQLOperator> MSSQLTreeBuilder::ComparisonOperator()
{
    R.Enter(G.ComparisonOperator);
    QString text;
    switch (R.Decision()) {
    case 0:
        // The inner alternative is read and dropped, because the token's own text already says
        // which operator it is. The read itself has to stay, or the next one would get this
        // decision instead of the token.
        R.Decision();
        text = R.TokenText();
        break;
    case 1:
        // The old outer-join operators are recorded as two tokens and joined here into one text,
        // so any space written between `*` and `=` is not kept.
        R.Skip(2);
        text = QStringLiteral("*=");
        break;
    default:
        R.Skip(2);
        text = QStringLiteral("=*");
        break;
    }
    R.Leave(G.ComparisonOperator);
    return TSQLOperator::CreateWithText(C, text);
}

// Builds a comparison with a quantified subquery from the operand and operator that PredicateTail
// has already read, and owns both from here on.
std::unique_ptr<TSQLExpressionItem>
MSSQLTreeBuilder::SubQueryComparison(std::unique_ptr<TSQLExpressionItem> Left,
                                     std::unique_ptr<TSQLOperator> Operator)
{
    R.Enter(G.SubQueryComparison);
    // The alternative's number is stored directly as the node's quantifier, so the order of the
    // words in the grammar rule and the values of that field must agree. It is read before Skip(2)
    // passes the word and the opening bracket.
    const int quantifier = R.Decision();
    R.Skip(2);
    auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(
        C, std::move(Left), std::move(Operator));
    node->Statement.reset(SubSelectStatement());
    R.Skip();
    node->Quantifier = static_cast<std::uint8_t>(quantifier);
    R.Leave(G.SubQueryComparison);
    return node;
}

// --- Expression levels ---

// The levels from the bitwise one down to the method-call level are read inline by the level above them,
// so that an operand passes them all in the frame of Expression (each level still reads its own rule and
// decisions); what an operator or a method call starts goes out of line.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::MethodCallLevel()
{
    R.Enter(G.MethodCallExpression);
    std::unique_ptr<TSQLExpressionItem> e = PrimaryExpression();
    if (R.Decision() == 1) [[unlikely]]
        e = MethodCallsFrom(std::move(e));
    R.Leave(G.MethodCallExpression);
    return e;
}

// A sign or other prefix binds looser than a method call: in `-@x.f()` the operand of the minus is
// the whole call. Decision 1 goes straight to the method-call level, which is why the run for the
// way down holds d1 after the prefix rule.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::PrefixLevel()
{
    R.Enter(G.PrefixExpression);
    std::unique_ptr<TSQLExpressionItem> e = R.Decision() == 0 ? PrefixedFrom() : MethodCallLevel();
    R.Leave(G.PrefixExpression);
    return e;
}

// Operands come from PrefixLevel, so a prefix belongs to one factor: `-a * b` multiplies `-a` by
// `b`.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::MultiplicativeLevel()
{
    R.Enter(G.MultiplicativeExpression);
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return PrefixLevel(); });
    R.Leave(G.MultiplicativeExpression);
    return e;
}

// Takes whole multiplicative chains as operands, so `a + b * c` adds `a` to the product. The
// additive chain is itself an operand of the bitwise level, so `a | b + c` has the sum on the
// right of `|`.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::AdditiveLevel()
{
    R.Enter(G.AdditiveExpression);
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return MultiplicativeLevel(); });
    R.Leave(G.AdditiveExpression);
    return e;
}

// Spells out the event sequences that Expression and OperandPrimary match in one step. They repeat
// what the level methods, PrimaryExpression, ObjectColumn and Identifier read one by one, so a
// change to one of those rules or to the order of its alternatives must be made here too. The
// table is built once, on first use.
const MSSQLTreeBuilder::TOperandRuns &MSSQLTreeBuilder::OperandRuns()
{
    static const TOperandRuns runs = [] {
        const MSSQLGrammar &g = MsSqlGrammar();
        auto enter = TvqReplay::EnterWord;
        auto leave = TvqReplay::LeaveWord;
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
        // The way up is the way down undone: d0 for no method call, then the leaves, with a d0
        // before leaving each of the three chain levels because no operator follows. In the column
        // runs, 2 is the column case of PrimaryExpression; the two runs differ in their next word,
        // d0 for a bare name and d1 for one with a qualifier.
        TOperandRuns runs{{enter(g.Expression), enter(g.BitwiseOrExpression), enter(g.AdditiveExpression),
                           enter(g.MultiplicativeExpression), enter(g.PrefixExpression), d1,
                           enter(g.MethodCallExpression)},
                          {d0, leave(g.MethodCallExpression), leave(g.PrefixExpression), d0,
                           leave(g.MultiplicativeExpression), d0, leave(g.AdditiveExpression), d0,
                           leave(g.BitwiseOrExpression), leave(g.Expression)},
                          {enter(g.PrimaryExpression), TvqReplay::DecisionWord(2), enter(g.ObjectColumn), d0,
                           d0, enter(g.Identifier), d0},
                          {enter(g.PrimaryExpression), TvqReplay::DecisionWord(2), enter(g.ObjectColumn), d1,
                           d0, enter(g.Identifier), d0},
                          {},
                          {},
                          {}};
        // A select item's expression form (3) around the operand's runs.
        PutSelectItemRuns(runs, runs.ExpressionDown, runs.ExpressionUp, g.SelectItem, 3);
        return runs;
    }();
    return runs;
}

// Tries the two commonest shapes of a column before the general primary. A run that does not match
// leaves the replay where it was, so the next attempt starts from the same event.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::OperandPrimary()
{
    if (R.TakeWords(W.PlainColumn))
        return PlainColumn();
    if (R.TakeWords(W.QualifiedColumn))
        return QualifiedColumn();
    return PrimaryExpression();
}

// Most operands are a primary with nothing around it: its way down and back up are each one run.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::Expression()
{
    // Falls through to the level-by-level reading when the run does not match, as for `-x`, where
    // the prefix rule records 0 and not 1. Once the way down has matched, its rules are open, and
    // they must be closed either by the matching way up or by ExpressionUpFrom.
    if (R.TakeWords(W.ExpressionDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
        if (R.TakeWords(W.ExpressionUp)) [[likely]]
            return e;
        return ExpressionUpFrom(std::move(e));
    }
    R.Enter(G.Expression);
    R.Enter(G.BitwiseOrExpression);
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return AdditiveLevel(); });
    R.Leave(G.BitwiseOrExpression);
    R.Leave(G.Expression);
    return e;
}

// Hands the select-item reader two callbacks: one completes an operand that has more after it, the
// other reads an alias. Both change the object they are given by reference instead of returning a
// new one.
std::unique_ptr<TastNode> MSSQLTreeBuilder::ItemOperand()
{
    return TRunReaders::SelectItem<&TOperandRuns::ExpressionUp>(
        *this,
        [this](auto &Operand)
            __attribute__((always_inline)) { Operand = ExpressionUpFrom(std::move(Operand)); },
        [this](auto &Alias) __attribute__((always_inline)) { AliasName(Alias); });
}

// The method-call level after its primary, and the levels above it after their first operand.
std::unique_ptr<TSQLExpressionItem>
MSSQLTreeBuilder::ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // Starts with the rules from Expression down to the method-call level already entered, and the
    // operand's primary read. For `a * b + c` the multiplicative step turns `a` into `a * b`, the
    // additive step adds `c`, and the bitwise step finds nothing.
    if (R.Decision() == 1)
        Operand = MethodCallsFrom(std::move(Operand));
    R.Leave(G.MethodCallExpression);
    R.Leave(G.PrefixExpression);
    // The steps go from the innermost level outward, matching the order in which the rules close.
    // Each call is given its rule to leave, so there is no separate Leave for these three levels,
    // and a right operand is read by the next tighter level.
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return PrefixLevel(); },
        G.MultiplicativeExpression);
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return MultiplicativeLevel(); },
        G.AdditiveExpression);
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return AdditiveLevel(); },
        G.BitwiseOrExpression);
    R.Leave(G.Expression);
    return Operand;
}

// Reads one multiplicative chain and stops before an additive or bitwise operator, which is left
// to the caller.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::MultiplicativeExpression()
{
    return MultiplicativeLevel();
}

// An out-of-line way into PrefixLevel. PrefixedFrom recurses through it, which a function that is
// always inlined could not do by itself.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::PrefixExpression()
{
    return PrefixLevel();
}

// Called after PrefixLevel has read the decision for a prefix. The operand is read by
// PrefixExpression, so stacked prefixes nest from the inside out and the inner node is complete
// when this one is made.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::PrefixedFrom()
{
    // Which prefix it is shows in the token's text, so the alternative is read only to move past
    // it.
    R.Decision();
    const QString op = R.TokenText();
    std::unique_ptr<TSQLExpressionItem> operand = PrefixExpression();
    // "- -x" written without its space would begin a line comment.
    auto *inner = NodeCast<TSQLExpressionOperator>(operand.get());
    // Holds only when both this prefix and the operand's own are `-`. `-(-x)` has a bracket node
    // as its operand and `-+x` has another operator, so both take the ordinary prefix node.
    const bool spaced = op == u"-" && inner && NodeCast<TSQLExpressionOperatorPrefix>(inner) &&
                        inner->Operator && inner->Operator->Text == u"-";
    std::unique_ptr<TSQLExpressionOperator> prefix;
    if (spaced)
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(C, op);
    else
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefix>(C, op);
    prefix->Operand.reset(std::move(operand));
    return prefix;
}

// The caller must already have read the decision that announces the first call, which is why the
// loop tests at its end. Each turn wraps the result so far, so `x.a().b()` is a call of `b` on the
// call of `a` on `x`.
std::unique_ptr<TSQLExpressionItem>
MSSQLTreeBuilder::MethodCallsFrom(std::unique_ptr<TSQLExpressionItem> Target)
{
    std::unique_ptr<TSQLExpressionItem> e = std::move(Target);
    do {
        R.Skip();
        auto call = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionMethodCall>(
            C, BracketedBeforeDot(C, std::move(e)));
        call->MethodCall.reset(MemberFunctionCall());
        e = std::move(call);
    } while (R.Decision() == 1);
    return e;
}

// --- Primaries ---

std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::PlainColumn()
{
    // The matched run has used up everything down to the identifier's decision, so the next event
    // is the name's token. The leaves for the identifier, the column and the primary are still to
    // be read, with the collation decision before the last.
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.Identifier);
    R.Leave(G.ObjectColumn);
    column->Column.reset(std::move(name));
    std::unique_ptr<TSQLExpressionItem> e = std::move(column);
    CollationOf(*e);
    R.Leave(G.PrimaryExpression);
    return e;
}

// Serves a column with exactly one qualifier, as in `t.c`. The run ends just before the
// qualifier's token; after the dot is skipped, ColumnLastPart puts `c` in front of `t`, the same
// last-part-first order that ObjectColumn makes.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::QualifiedColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.Identifier);
    R.Skip();
    ColumnLastPart(*name);
    R.Leave(G.ObjectColumn);
    column->Column.reset(std::move(name));
    std::unique_ptr<TSQLExpressionItem> e = std::move(column);
    CollationOf(*e);
    R.Leave(G.PrimaryExpression);
    return e;
}

// Reads the decision for a COLLATE clause after any primary, so it must run exactly once before
// the primary's rule is left. The clause is read before the extender is looked up, which keeps the
// replay in step whichever kind of extender the node has.
void MSSQLTreeBuilder::CollationOf(TSQLExpressionItem &Primary)
{
    if (R.Decision() == 1) {
        std::unique_ptr<TMSSQLCollate> collate = CollateClause();
        if (auto *extender = NodeCast<TMSSQLExpressionItemExtender>(Primary.Extender()))
            extender->Collation.reset(std::move(collate));
    }
}

// Picks the primary by its alternative and then reads the collation they all share. Every case
// must leave a node in `e`, since it is dereferenced for the collation without a test.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::PrimaryExpression()
{
    R.Enter(G.PrimaryExpression);
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, Expression());
        R.Skip();
        break;
    case 1:
        e = Constant();
        break;
    case 2: {
        auto column = std::make_unique<TSQLExpressionColumn>(C);
        column->Column.reset(ObjectColumn());
        e = std::move(column);
        break;
    }
    case 3: {
        e = FunctionOrAggregateCall();
        // A call followed by OVER is wrapped in a list that holds the call, a space and the
        // clause's words. Without OVER the call node is returned as it is, so callers may meet
        // either shape.
        if (R.Decision() == 1) {
            auto node = std::make_unique<TSQLExpressionNodesList>(C);
            TastNodeWithList &t = NewNodeList(*node, C);
            t.AddNode(std::move(e), false, kListSpace);
            Sp(t);
            OverClause(t);
            e = std::move(node);
        }
        break;
    }
    case 4: {
        // Both brackets are skipped around the subquery and not stored as a bracket node; the
        // select node stands for the bracketed form.
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        R.Skip();
        select->Statement.reset(SubSelectStatement());
        R.Skip();
        e = std::move(select);
        break;
    }
    case 5:
        e = CaseExpression();
        break;
    case 6:
        e = CastExpression();
        break;
    case 7:
        e = ConvertExpression();
        break;
    case 8:
        e = DateFunction();
        break;
    case 9:
        e = ParseExpression();
        break;
    case 10:
        e = Parameter("?");
        break;
    case 11:
        e = Parameter(":");
        break;
    case 12:
        e = Parameter("@");
        break;
    // A type followed by `::` and what is called on it. The right side is read as a whole
    // expression, and the three parts are kept in a list in written order.
    default: {
        auto node = std::make_unique<TSQLExpressionNodesList>(C);
        TastNodeWithList &t = NewNodeList(*node, C);
        t.AddNode(DataType(), false, kListSpace);
        R.Skip();
        Sym(t, "::");
        t.AddNode(Expression(), false, kListSpace);
        e = std::move(node);
        break;
    }
    }
    CollationOf(*e);
    R.Leave(G.PrimaryExpression);
    return e;
}

// Splits the parameter token into prefix and name: `@id` gives prefix `@` and name `id`. A bare
// `?` is one character long and has no name, so Name stays unset.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::Parameter(const char *Prefix)
{
    auto parameter = std::make_unique<TSQLExpressionParameter>(C);
    const QString text = R.TokenText();
    parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, StaticText(Prefix)));
    if (text.size() >= 2)
        parameter->Name.reset(TastToken::CreateWithText<TastToken>(C, text.mid(1)));
    return parameter;
}

// --- Calls ---

std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::MemberFunctionCall()
{
    // Reads what follows the dot in a method call. The name is a single part, so it cannot carry a
    // qualifier, and a call with empty brackets leaves the function's Arguments null.
    R.Enter(G.MemberFunctionCall);
    std::unique_ptr<TSQLQualifiedName> name;
    if (R.Decision() == 0) {
        name = KeywordFunctionName();
    } else {
        name = std::make_unique<TSQLQualifiedName>(C);
        name->Insert(0, Identifier());
    }
    R.Skip();
    auto function = std::make_unique<TSQLExpressionFunction>(C);
    function->Name.reset(std::move(name));
    function->Arguments.reset(FunctionArguments());
    R.Skip();
    R.Leave(G.MemberFunctionCall);
    return function;
}

std::unique_ptr<TSQLQualifiedName> MSSQLTreeBuilder::KeywordFunctionName()
{
    // Indexed by the rule's decision, so the order must match the grammar's alternatives: decision
    // 2 gives "Left". The word is added as a built-in name in this spelling, whatever case the
    // query used.
    static const char *const names[] = {"All",  "Distinct", "Left",     "Right",
                                        "Char", "NChar",    "Coalesce", "NullIf"};
    R.Enter(G.KeywordFunctionName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    name->AddBuiltin(StaticText(names[R.Decision()]));
    R.Skip();
    R.Leave(G.KeywordFunctionName);
    return name;
}

// Covers a name with a star, with an optional quantifier, or with plain arguments. The opening
// bracket is skipped before the star is tested, and the closing one is skipped after all three.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::FunctionOrAggregateCall()
{
    R.Enter(G.FunctionOrAggregateCall);
    std::unique_ptr<TSQLQualifiedName> name = R.Decision() == 0 ? KeywordFunctionName() : QualifiedName();
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    if (R.Decision() == 0) {
        // name(*): an aggregate without argument, whatever the name.
        R.Skip();
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        aggregate->Name.reset(std::move(name));
        result = std::move(aggregate);
    } else {
        // The quantifier and its token are read in statements of their own because C++ does not
        // fix the order in which call arguments are evaluated, and FunctionArguments reads the
        // replay too. With no quantifier, `written` stays null, which tells that case from a
        // written quantifier of number 0.
        int quantifier = -1;
        const TvqToken *written = nullptr;
        if (R.Decision() == 1) {
            quantifier = R.Decision();
            written = R.Token();
        }
        result = MakeCallNode(FSQLContext, C, std::move(name), written, quantifier == 1, FunctionArguments());
    }
    R.Skip();
    R.Leave(G.FunctionOrAggregateCall);
    return result;
}

// Appends the clause to the caller's list, which already holds the call. Partition, order and
// frame are each optional, and each has a decision that is read even when the part is absent.
void MSSQLTreeBuilder::OverClause(TastNodeWithList &List)
{
    R.Enter(G.OverClause);
    R.Skip(2);
    Kw(List, "Over");
    Sp(List);
    Sym(List, "(");
    // These flags put a space only between parts. With ORDER BY alone nothing is added after the
    // opening bracket; after a partition list one space comes first.
    bool partition = false;
    if (R.Decision() == 1) {
        R.Skip(2);
        Kw(List, "Partition");
        Sp(List);
        Kw(List, "By");
        Sp(List);
        List.AddNode(Expression(), false, kListSpace);
        while (R.Decision() == 1) {
            R.Skip();
            Sym(List, ",");
            Sp(List);
            List.AddNode(Expression(), false, kListSpace);
        }
        partition = true;
    }
    bool order = false;
    if (R.Decision() == 1) {
        if (partition)
            Sp(List);
        // No tokens are skipped for these words, unlike for PARTITION BY: they are added here, but
        // reading them is left to OrderByClause.
        Kw(List, "Order");
        Sp(List);
        Kw(List, "By");
        Sp(List);
        List.AddNode(OrderByClause(), false, kListSpace);
        order = true;
    }
    if (R.Decision() == 1) {
        if (partition || order)
            Sp(List);
        WindowFrame(List);
    }
    R.Skip();
    Sym(List, ")");
    R.Leave(G.OverClause);
}

// Reads ROWS or RANGE, then a single bound or a BETWEEN pair. The pair is a rule of its own and
// needs its own Enter and Leave, while the single bound is read directly.
void MSSQLTreeBuilder::WindowFrame(TastNodeWithList &List)
{
    R.Enter(G.WindowFrame);
    Kw(List, R.Decision() == 0 ? "Rows" : "Range");
    R.Skip();
    Sp(List);
    if (R.Decision() == 0) {
        WindowFrameBound(List);
    } else {
        R.Enter(G.WindowFrameBetween);
        R.Skip();
        Kw(List, "Between");
        Sp(List);
        WindowFrameBound(List);
        Sp(List);
        R.Skip();
        Kw(List, "And");
        Sp(List);
        WindowFrameBound(List);
        R.Leave(G.WindowFrameBetween);
    }
    R.Leave(G.WindowFrame);
}

// `1 PRECEDING` records decision 0 for a bound with a direction, then 1 for a token copied as
// text, then 0 for the direction. The other outer alternative is CURRENT ROW, whose two words are
// skipped together.
void MSSQLTreeBuilder::WindowFrameBound(TastNodeWithList &List)
{
    R.Enter(G.WindowFrameBound);
    if (R.Decision() == 0) {
        if (R.Decision() == 0) {
            R.Skip();
            Kw(List, "Unbounded");
        } else {
            List.AddSymbol(R.TokenText(), false, kListSpace);
        }
        Sp(List);
        Kw(List, R.Decision() == 0 ? "Preceding" : "Following");
        R.Skip();
    } else {
        R.Skip(2);
        Kw(List, "Current");
        Sp(List);
        Kw(List, "Row");
    }
    R.Leave(G.WindowFrameBound);
}

std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::CaseExpression()
{
    R.Enter(G.CaseExpression);
    auto node = std::make_unique<TSQLExpressionCaseFunction>(C);
    R.Skip();
    // Decides the form of every WHEN below: after `CASE x` each holds an expression to compare
    // with `x`, and without an operand each holds a full condition.
    const bool simple = R.Decision() == 0;
    if (simple)
        node->Operand.reset(Expression());
    // At least one WHEN is expected, so its decision is read after each item and not before the
    // first. An absent ELSE leaves ElseValue unset.
    do {
        auto item = std::make_unique<TSQLCaseFunctionItem>(C);
        R.Skip();
        item->WhenValue.reset(simple ? Expression() : SearchCondition());
        R.Skip();
        item->ThenValue.reset(Expression());
        node->Add(std::move(item));
    } while (R.Decision() == 1);
    if (R.Decision() == 1) {
        R.Skip();
        node->ElseValue.reset(Expression());
    }
    R.Skip();
    R.Leave(G.CaseExpression);
    return node;
}

// --- Conversions, date functions and data types ---

std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::CastExpression()
{
    // The operand comes first and the type after AS, the reverse of ConvertExpression, so the two
    // cannot share their reading order.
    R.Enter(G.CastExpression);
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    R.Skip(2);
    cast->Operand.reset(Expression());
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    R.Leave(G.CastExpression);
    return cast;
}

std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::ConvertExpression()
{
    R.Enter(G.ConvertExpression);
    auto convert = std::make_unique<TSQLExpressionConvert>(C);
    R.Skip(2);
    convert->Type.reset(DataType());
    R.Skip();
    convert->Operand.reset(Expression());
    // The optional third argument is taken as one number token and not through Expression, so
    // Style holds a numeric constant or stays unset.
    if (R.Decision() == 1) {
        R.Skip();
        auto style = std::make_unique<TSQLExpressionConstant>(C);
        style->AddNumber(R.TokenText());
        convert->Style.reset(std::move(style));
    }
    R.Skip();
    R.Leave(G.ConvertExpression);
    return convert;
}

std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::DateFunction()
{
    // In the order of the rule's alternatives: decision 3 gives "DateAdd". The index is read
    // before Skip(2) passes the name and its bracket.
    static const char *const names[] = {"DateName", "DatePart", "DateDiff", "DateAdd"};
    R.Enter(G.DateFunction);
    auto function = std::make_unique<TSQLExpressionFunction>(C);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    name->Insert(0, TastTokenIdentifier::CreateWithName(C, StaticText(names[R.Decision()]), false));
    function->Name.reset(std::move(name));
    R.Skip(2);
    auto arguments = std::make_unique<TSQLExpressionsList>(C);
    R.Enter(G.DatePartToken);
    // The date part is a word and not a column, so it is stored as a built-in constant and does
    // not pass through Expression. `DATEADD(day, 1, d)` ends up with three arguments, `day` being
    // the first.
    auto part = std::make_unique<TSQLExpressionConstant>(C);
    part->AddBuiltin(R.TokenText());
    R.Leave(G.DatePartToken);
    arguments->Add(std::move(part));
    while (R.Decision() == 1) {
        R.Skip();
        arguments->Add(Expression());
    }
    R.Skip();
    function->Arguments.reset(std::move(arguments));
    R.Leave(G.DateFunction);
    return function;
}

// Keeps the call as a list, because AS and USING stand between its arguments where an argument
// list would have commas. For each word a token is skipped from the replay and its fixed spelling
// is added to the list.
std::unique_ptr<TSQLExpressionItem> MSSQLTreeBuilder::ParseExpression()
{
    R.Enter(G.ParseExpression);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    TastNodeWithList &t = NewNodeList(*node, C);
    t.AddBuiltin(R.Decision() == 0 ? QStringLiteral("Parse") : QStringLiteral("Try_Parse"), false,
                 kListSpace);
    R.Skip(2);
    Sym(t, "(");
    t.AddNode(Expression(), false, kListSpace);
    R.Skip();
    Sp(t);
    Kw(t, "As");
    Sp(t);
    t.AddNode(DataType(), false, kListSpace);
    if (R.Decision() == 1) {
        R.Skip();
        Sp(t);
        Kw(t, "Using");
        Sp(t);
        t.AddNode(Expression(), false, kListSpace);
    }
    R.Skip();
    Sym(t, ")");
    R.Leave(G.ParseExpression);
    return node;
}

// Reads the type's name in one of five forms, then an optional length in brackets that is shared
// by them all. The result is a list of tokens, so the spelling chosen here is what the tree holds.
std::unique_ptr<TSQLType> MSSQLTreeBuilder::DataType()
{
    R.Enter(G.DataType);
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    // The words of the fixed multi-word types are keywords: the server reads them only unquoted.
    auto two = [&](const char *First, const char *Second) {
        R.Skip(2);
        Kw(t, First);
        Sp(t);
        Kw(t, Second);
    };
    switch (R.Decision()) {
    case 0:
        t.AddNode(QualifiedName(), false, kListSpace);
        break;
    case 1:
        two("National", "Text");
        break;
    case 2:
        two("Double", "Precision");
        break;
    case 3:
        // Three choices in a row: NATIONAL or not, CHAR or CHARACTER, VARYING or not. `NATIONAL
        // CHARACTER VARYING(20)` records 1, 1, 1 and then takes the length below. The two
        // spellings of the middle word are kept apart and not merged.
        if (R.Decision() == 1) {
            R.Skip();
            Kw(t, "National");
            Sp(t);
        }
        Kw(t, R.Decision() == 0 ? "Char" : "Character");
        R.Skip();
        if (R.Decision() == 1) {
            R.Skip();
            Sp(t);
            Kw(t, "Varying");
        }
        break;
    default:
        two("Binary", "Varying");
        break;
    }
    if (R.Decision() == 1) {
        R.Skip();
        Sym(t, "(");
        // Decision 0 is a number with an optional second one, as in `decimal(10, 2)`; for
        // `varchar(50)` the inner decision is not 1 and the list holds a single number.
        if (R.Decision() == 0) {
            t.AddNumber(R.TokenText(), false, kListSpace);
            if (R.Decision() == 1) {
                R.Skip();
                Sym(t, ",");
                t.AddNumber(R.TokenText(), false, kListSpace);
            }
        } else {
            // A keyword, not a name: quoted, [max] is no length.
            R.Skip();
            Kw(t, "Max");
        }
        R.Skip();
        Sym(t, ")");
    }
    R.Leave(G.DataType);
    return type;
}
