// Tree building for conditions, the expression levels and the primaries.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/mysql/MYSQLGrammar.h"
#include "dialects/mysql/MYSQLNodes.h"
#include "dialects/mysql/MYSQLTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqToken.h"

// The AND, OR and NOT builders end up here when an operand is missing. The error is placed at the
// connective's token, since the missing operand has none. The chain templates receive this
// function as Raise and use the operand straight after calling it, so it must not return.
void MYSQLTreeBuilder::RaiseEmptySide(const TvqToken *Connective)
{
    throw EvqSQLError::CreateFromToken(
        GetQBLocalizer()->Translate(QStringLiteral("vqQBEmptyConditionSide"),
                                    QStringLiteral("A condition is missing beside AND or OR.")),
        Connective);
}

namespace {

// An AND chain whose connectives may also be XOR (decision 2), which binds looser: the members between
// two XORs make one AND node, and the XORs nest from the left.
template <class Member>
std::unique_ptr<TSQLExpressionItem> AndXorChainRest(TvqReplay &R, TastContextBase *C,
                                                    std::unique_ptr<TSQLExpressionItem> First, Member Next,
                                                    void (*Raise)(const TvqToken *))
{
    // At most one of term and conjunction is set: term holds a lone member since the last XOR,
    // conjunction holds two or more. For "a AND b XOR c AND d", AND(a, b) moves to exclusive at
    // the XOR, AND(c, d) collects after it, and the end gives XOR(AND(a, b), AND(c, d)).
    std::unique_ptr<TSQLExpressionItem> exclusive;
    std::unique_ptr<TSQLExpressionItem> term = std::move(First);
    std::unique_ptr<TSQLExpressionAnd> conjunction;
    // The XORs so far with the AND after the last of them.
    const auto joined = [&]() -> std::unique_ptr<TSQLExpressionItem> {
        // Moving from conjunction leaves it null, so the next AND after an XOR starts a new node
        // instead of adding to the finished one.
        std::unique_ptr<TSQLExpressionItem> last =
            conjunction ? std::unique_ptr<TSQLExpressionItem>(std::move(conjunction)) : std::move(term);
        // Before the first XOR nothing stands on the left, so the AND node or the lone member is
        // the whole result.
        if (!exclusive)
            return last;
        // What was joined so far becomes the left operand, which nests from the left: "a XOR b XOR
        // c" gives XOR(XOR(a, b), c).
        auto node =
            TSQLExpressionExpressionItem::CreateWithOperand<TMYSQLExpressionXor>(C, std::move(exclusive));
        node->Right.reset(std::move(last));
        return node;
    };
    do {
        // The caller or the loop condition has already read the 1 that says another member
        // follows. This second decision tells which connective it is, and must be read before the
        // connective's token and the member after it.
        const bool isXor = R.Decision() == 2;
        const TvqToken *connective = R.Token();
        // Only the very first member can be missing here, because later members are checked as
        // they are read.
        if (!term && !conjunction)
            Raise(connective);
        std::unique_ptr<TSQLExpressionItem> next = Next();
        if (!next)
            Raise(connective);
        if (isXor) {
            // An XOR closes the group before it, so joined() has to run before term takes the new
            // member; the other order would overwrite a lone left member.
            exclusive = joined();
            term = std::move(next);
        } else {
            if (!conjunction) {
                // The node is made at the first AND of a group, so a member standing alone between
                // two XORs gets no AND node around it.
                conjunction = std::make_unique<TSQLExpressionAnd>(C);
                conjunction->Add(std::move(term));
            }
            conjunction->Add(std::move(next));
        }
    } while (R.Decision() == 1);
    return joined();
}

// A chain joined by one logical operator becomes one collection node only with two members or more.
// In criterion mode a member may be empty (a predicate with neither operand nor tail); a chain refuses
// such a member at its connective instead of holding a missing member. The rest after the first member,
// from the loop's decision 1 on, is out of line: most chains have one member.
template <class Collection, class Member>
[[gnu::noinline]] std::unique_ptr<TSQLExpressionItem>
LogicalChainRest(TvqReplay &R, TastContextBase *C, std::unique_ptr<TSQLExpressionItem> First, Member Next,
                 void (*Raise)(const TvqToken *))
{
    // Only AND chains can hold an XOR; an OR chain takes the plain loop below.
    if constexpr (std::is_same_v<Collection, TSQLExpressionAnd>) {
        return AndXorChainRest(R, C, std::move(First), Next, Raise);
    } else {
        std::unique_ptr<Collection> chain;
        do {
            // The connective's decision has no use in the tree, but it must be consumed, or the
            // next read would take it for something else.
            R.Decision();
            const TvqToken *connective = R.Token();
            // The first member is checked and moved in once only. Checking it here rather than in
            // LogicalChain lets a lone empty member pass through as null, while an empty one
            // before a connective raises.
            if (!chain) {
                if (!First)
                    Raise(connective);
                chain = std::make_unique<Collection>(C);
                chain->Add(std::move(First));
            }
            std::unique_ptr<TSQLExpressionItem> next = Next();
            if (!next)
                Raise(connective);
            chain->Add(std::move(next));
        } while (R.Decision() == 1);
        return chain;
    }
}

// Reads one member and the loop's first decision. Without a second member the first is returned as
// it is, possibly null, so "a" gets no AND or OR node. LogicalChainRest starts with that decision
// already consumed.
template <class Collection, class Member>
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem>
LogicalChain(TvqReplay &R, TastContextBase *C, Member Next, void (*Raise)(const TvqToken *))
{
    std::unique_ptr<TSQLExpressionItem> first = Next();
    if (R.Decision() == 1) [[unlikely]]
        return LogicalChainRest<Collection>(R, C, std::move(first), Next, Raise);
    return first;
}

// MakeIsPredicate's numbers of the IS tail's words: NULL, TRUE, FALSE, UNKNOWN.
constexpr int kIsWords[] = {0, 2, 1, 3};

} // namespace

// A predicate's tail after its left operand; no tail (0), the commonest, is read inline.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem>
MYSQLTreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Left)
{
    // The tail numbers are the cases of TailNode; 0 means the operand stands alone and comes back
    // unchanged, even when it is null.
    const int tail = R.Decision();
    if (tail == 0)
        return Left;
    return PredicateTailFrom(tail, std::move(Left));
}

// --- Conditions ---

std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::SearchCondition()
{
    // Every rule is replayed in the order the grammar recorded it: Enter, then decisions, tokens
    // and inner rules, then Leave. A skipped or extra read would put all later reads out of step,
    // which is why values nobody needs are read too.
    R.Enter(G.SearchCondition);
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionOr>(
        R, C, [this] { return AndCondition(); }, &RaiseEmptySide);
    R.Leave(G.SearchCondition);
    return e;
}

// Members come from NotCondition, so NOT binds tighter than AND. A lone empty predicate is passed
// up as null, and the chain above decides whether that is an error.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::AndCondition()
{
    R.Enter(G.AndCondition);
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionAnd>(
        R, C, [this] { return NotCondition(); }, &RaiseEmptySide);
    R.Leave(G.AndCondition);
    return e;
}

// Decision 0 is a NOT. The method calls itself for the operand, so "NOT NOT a" gives two nested
// nodes.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::NotCondition()
{
    R.Enter(G.NotCondition);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        // The keyword's token is kept before the operand is read, because it is the place to
        // report when no operand follows.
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

// The condition form of a predicate, in which the left operand may be missing: a second decision
// of 1 says it is there. With neither operand nor tail the result is null, which the NOT and chain
// builders above refuse. ExpressionPredicate is the form that requires an operand.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::Predicate()
{
    R.Enter(G.Predicate);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        std::unique_ptr<TSQLExpressionItem> left;
        if (R.Decision() == 1)
            left = AdditiveExpression();
        e = PredicateTail(std::move(left));
    } else {
        e = ExistsFrom();
    }
    R.Leave(G.Predicate);
    return e;
}

// The finished tail becomes the left operand of whatever is chained after it, so "a = b IS NULL"
// tests the result of the comparison.
std::unique_ptr<TSQLExpressionItem>
MYSQLTreeBuilder::PredicateTailFrom(int Tail, std::unique_ptr<TSQLExpressionItem> Left)
{
    return ChainedTails(TailNode(Tail, std::move(Left)));
}

// Most tails have none chained after them: the loop's end is read inline.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem>
MYSQLTreeBuilder::ChainedTails(std::unique_ptr<TSQLExpressionItem> Left)
{
    if (R.Decision() == 1) [[unlikely]]
        return ChainedTailsFrom(std::move(Left));
    return Left;
}

// Runs with the loop's first 1 already read by ChainedTails. In "a = b = c" the first tail gives a
// = b; then decision 1 plus 1 selects tail 2, giving (a = b) = c.
std::unique_ptr<TSQLExpressionItem>
MYSQLTreeBuilder::ChainedTailsFrom(std::unique_ptr<TSQLExpressionItem> Left)
{
    // The chain's alternatives are tails 1 to 3.
    do
        Left = TailNode(R.Decision() + 1, std::move(Left));
    while (R.Decision() == 1);
    return Left;
}

// Builds the node of one tail and takes over Left as its left operand. Each case must consume
// exactly the tokens of its form, in the order written, because the operands in between advance
// the same replay.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem>
MYSQLTreeBuilder::TailNode(int Tail, std::unique_ptr<TSQLExpressionItem> Left)
{
    // The NOT of tails 4 to 7.
    auto negated = [this]() {
        // The decision is present whether or not NOT was written, but there is a token to skip
        // only when it was. It has to be called before the keyword is skipped, since NOT stands in
        // front of it.
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    switch (Tail) {
    case 1: {
        // The first token is not kept: the result is an ordinary comparison with "=" and a
        // constant spelled True or False, whatever case the word was written in.
        R.Skip();
        auto truth = std::make_unique<TSQLExpressionConstant>(C);
        truth->AddKeyword(R.Decision() == 0 ? QStringLiteral("True") : QStringLiteral("False"));
        R.Skip();
        return TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Left), QStringLiteral("="),
                                                                std::move(truth));
    }
    case 2: {
        // The operator comes before the decision between a quantified subquery and a plain right
        // operand, so it is read first and handed on to either node.
        std::unique_ptr<TSQLOperator> op = ComparisonOperator();
        if (R.Decision() == 1)
            return SubQueryComparison(std::move(Left), std::move(op));
        auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(Left), std::move(op));
        comparison->Right.reset(AdditiveExpression());
        return comparison;
    }
    case 3: {
        R.Skip();
        const bool isNot = R.Decision() == 1;
        if (isNot)
            R.Skip();
        const int word = R.Decision();
        const TvqToken *token = R.Token();
        // UNKNOWN is read as a name, so that it stays one everywhere else; any other name is no test.
        if (word == 3 && token->Text.compare(QLatin1String("unknown"), Qt::CaseInsensitive) != 0)
            throw EvqSQLError::CreateUnexpectedToken(token);
        // The grammar's order of words differs from the numbering MakeIsPredicate takes: IS TRUE
        // is decision 1 and passes 2, IS FALSE is decision 2 and passes 1.
        std::unique_ptr<TSQLExpressionIs> is = MakeIsPredicate(C, kIsWords[word], std::move(Left));
        is->Negated = isNot;
        return is;
    }
    case 4: {
        auto like =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, std::move(Left));
        like->Negated = negated();
        R.Skip();
        like->Keyword = QStringLiteral("Like");
        like->Pattern.reset(AdditiveExpression());
        // Escape stays null when the clause is not written.
        if (R.Decision() == 1) {
            R.Skip();
            like->Escape.reset(AdditiveExpression());
        }
        return like;
    }
    case 5: {
        auto like =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, std::move(Left));
        like->Negated = negated();
        like->Keyword = R.Decision() == 0 ? QStringLiteral("RLike") : QStringLiteral("RegExp");
        R.Skip();
        like->Pattern.reset(AdditiveExpression());
        return like;
    }
    case 6: {
        auto between =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(Left));
        between->Negated = negated();
        R.Skip();
        // Both bounds are read at the additive level, which knows no logical operators. In "x
        // BETWEEN 1 AND 5" the AND therefore separates the bounds and is skipped between them.
        between->Low.reset(AdditiveExpression());
        R.Skip();
        between->High.reset(AdditiveExpression());
        return between;
    }
    default: {
        // NOT is read before the operand's node exists, because the node's class depends on a
        // decision that comes only after IN and the opening bracket, the two tokens skipped next.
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
            in->Values.reset(InValueList());
            in->Negated = isNegated;
            result = std::move(in);
        }
        // The closing bracket, common to the subquery and the value list.
        R.Skip();
        return result;
    }
    }
}

// The node takes the operator's text from its token, so the decision that names the alternative is
// read only to keep step. OperandTail does the same inline for the common case.
std::unique_ptr<TSQLOperator> MYSQLTreeBuilder::ComparisonOperator()
{
    R.Enter(G.ComparisonOperator);
    R.Decision();
    auto op = TSQLOperator::CreateWithText(C, R.TokenText());
    R.Leave(G.ComparisonOperator);
    return op;
}

std::unique_ptr<TSQLExpressionItem>
MYSQLTreeBuilder::SubQueryComparison(std::unique_ptr<TSQLExpressionItem> Left,
                                     std::unique_ptr<TSQLOperator> Operator)
{
    // The quantifier's decision number is stored as the node's Quantifier, so the order of the
    // grammar's alternatives and the meaning of that field must change together. The two skipped
    // tokens are the quantifier word and the opening bracket; the last Skip takes the closing one.
    R.Enter(G.SubQueryComparison);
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

// The levels from AND down to the additive one are read inline by the level above them, so that an
// operand with no operator after it passes them all in the frame of Expression (each level still reads
// its own rule and decisions); what an operator starts goes out of line.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::PrefixLevel()
{
    // Decisions 0 and 1 are prefix forms and go out of line; any other is a primary. The
    // OperandRuns table writes that primary decision as 2.
    R.Enter(G.PrefixExpression);
    const int decision = R.Decision();
    std::unique_ptr<TSQLExpressionItem> e =
        decision == 0 || decision == 1 ? PrefixedFrom(decision) : PrimaryExpression();
    R.Leave(G.PrefixExpression);
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::MultiplicativeLevel()
{
    R.Enter(G.MultiplicativeExpression);
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return PrefixLevel(); });
    R.Leave(G.MultiplicativeExpression);
    return e;
}

// Multiplicative levels are the operands here, so "a + b * c" hands b * c up as one operand.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::AdditiveLevel()
{
    R.Enter(G.AdditiveExpression);
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return MultiplicativeLevel(); });
    R.Leave(G.AdditiveExpression);
    return e;
}

// Each run spells out, word for word, what the level methods read when nothing special is written.
// TakeWords checks a whole run at once; when it does not match, the same words are still there for
// the slower methods. A change to the order of reads in a level method has to be repeated here.
const MYSQLTreeBuilder::TOperandRuns &MYSQLTreeBuilder::OperandRuns()
{
    // Built once, on the first call, and shared by all builders afterwards.
    static const TOperandRuns runs = [] {
        const MYSQLGrammar &g = MySQLGrammar();
        auto enter = TvqReplay::EnterWord;
        auto leave = TvqReplay::LeaveWord;
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1),
                       primary = TvqReplay::DecisionWord(2);
        // The runs fill the fields by position. The second reads, for a lone operand: leave
        // primary and prefix, 0 for no further factor, 0 for no further term, 0 for no tail, 0 for
        // no AND and 0 for no OR, with the matching leaves between them.
        return TOperandRuns{
            {enter(g.Expression), enter(g.AndExpression), enter(g.NotExpression), d1,
             enter(g.ExpressionPredicate), d0, enter(g.AdditiveExpression), enter(g.MultiplicativeExpression),
             enter(g.PrefixExpression), primary, enter(g.PrimaryExpression)},
            {leave(g.PrimaryExpression), leave(g.PrefixExpression), d0, leave(g.MultiplicativeExpression), d0,
             leave(g.AdditiveExpression), d0, leave(g.ExpressionPredicate), leave(g.NotExpression), d0,
             leave(g.AndExpression), d0, leave(g.Expression)},
            {enter(g.AdditiveExpression), enter(g.MultiplicativeExpression), enter(g.PrefixExpression),
             primary, enter(g.PrimaryExpression)},
            {leave(g.PrimaryExpression), leave(g.PrefixExpression), d0, leave(g.MultiplicativeExpression), d0,
             leave(g.AdditiveExpression)},
            {TvqReplay::DecisionWord(2), enter(g.ObjectColumn), d0, enter(g.Identifier), d0},
            {TvqReplay::DecisionWord(2), enter(g.ObjectColumn), d1, d0, enter(g.Identifier), d0},
            {leave(g.ExpressionPredicate), leave(g.NotExpression), d0, leave(g.AndExpression), d0,
             leave(g.Expression)},
            {enter(g.NotExpression), d1, enter(g.ExpressionPredicate), d0, enter(g.AdditiveExpression),
             enter(g.MultiplicativeExpression), enter(g.PrefixExpression), primary,
             enter(g.PrimaryExpression)},
            {leave(g.PrimaryExpression), leave(g.PrefixExpression), d0, leave(g.MultiplicativeExpression), d0,
             leave(g.AdditiveExpression), TvqReplay::DecisionWord(2), enter(g.ComparisonOperator)},
            {leave(g.ComparisonOperator), d0, enter(g.AdditiveExpression), enter(g.MultiplicativeExpression),
             enter(g.PrefixExpression), primary, enter(g.PrimaryExpression)},
            {leave(g.PrimaryExpression), leave(g.PrefixExpression), d0, leave(g.MultiplicativeExpression), d0,
             leave(g.AdditiveExpression), d0},
            {enter(g.FromSource), TvqReplay::DecisionWord(2), enter(g.ObjectName), d0, enter(g.Identifier),
             d0},
            {leave(g.Identifier), leave(g.ObjectName), d0, leave(g.FromSource)}};
    }();
    return runs;
}

// Expects the rule of the primary to be entered and its decision still unread, as the "down" runs
// leave it. It does not leave that rule; the caller's "up" run or AdditiveUpFrom does.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::OperandPrimary()
{
    if (R.TakeWords(W.PlainColumn))
        return PlainColumn();
    if (R.TakeWords(W.QualifiedColumn))
        return QualifiedColumn();
    return PrimaryForm(R.Decision());
}

// Most operands are a primary with nothing around it: its way down to the primary's decision and back up
// are each one run.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::AdditiveExpression()
{
    // A prefix such as the minus of "-a" has another decision than the run expects, so nothing is
    // taken and the levels are read one by one.
    if (!R.TakeWords(W.AdditiveDown)) [[unlikely]]
        return AdditiveLevel();
    std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
    if (R.TakeWords(W.AdditiveUp)) [[likely]]
        return e;
    return AdditiveUpFrom(std::move(e));
}

// The primary's and the prefix level's ends, and the multiplicative and additive levels' loops after their
// first operand.
std::unique_ptr<TSQLExpressionItem>
MYSQLTreeBuilder::AdditiveUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // The multiplicative loop must finish before the additive one, as it is the inner rule. For "a
    // * 2 + b" Operand starts as a, becomes a * 2 in the first call and (a * 2) + b in the second.
    R.Leave(G.PrimaryExpression);
    R.Leave(G.PrefixExpression);
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return PrefixLevel(); },
        G.MultiplicativeExpression);
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return MultiplicativeLevel(); },
        G.AdditiveExpression);
    return Operand;
}

// The left operand is required here, unlike in Predicate, so no decision about its presence is
// read.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::ExpressionPredicate()
{
    R.Enter(G.ExpressionPredicate);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0)
        e = PredicateTail(AdditiveLevel());
    else
        e = ExistsFrom();
    R.Leave(G.ExpressionPredicate);
    return e;
}

// Follows a decision the caller has read. The two skipped tokens are EXISTS and the opening
// bracket; the closing bracket follows the subquery.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::ExistsFrom()
{
    R.Skip(2);
    auto exists = std::make_unique<TSQLExpressionExists>(C);
    exists->Statement.reset(SubSelectStatement());
    R.Skip();
    return exists;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::NotLevel()
{
    R.Enter(G.NotExpression);
    std::unique_ptr<TSQLExpressionItem> e = R.Decision() == 0 ? NegatedExpression() : ExpressionPredicate();
    R.Leave(G.NotExpression);
    return e;
}

// An ordinary function around the inline level, needed because NOT can repeat: NotLevel reaches
// itself through NegatedExpression, and a forced inline body cannot contain itself.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::NotExpression()
{
    return NotLevel();
}

std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::NegatedExpression()
{
    R.Skip();
    return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, NotExpression());
}

// Used for every OR member read by ExpressionLevels, and for those after the first in
// ExpressionUpFrom.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::AndLevel()
{
    R.Enter(G.AndExpression);
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionAnd>(
        R, C, [this]() __attribute__((always_inline)) { return NotLevel(); }, &RaiseEmptySide);
    R.Leave(G.AndExpression);
    return e;
}

// Takes the shortest way the replay allows. A lone primary such as "a" matches both runs; "a = 1"
// matches only the first and goes on in ExpressionUpFrom; "NOT a" or "-a" matches neither and is
// read by ExpressionLevels.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::Expression()
{
    if (!R.TakeWords(W.ExpressionDown)) [[unlikely]]
        return ExpressionLevels();
    std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
    if (R.TakeWords(W.ExpressionUp)) [[likely]]
        return e;
    return ExpressionUpFrom(std::move(e));
}

// The levels above the additive one after their first operand, as AndLevel and Expression read them.
// Most operands here are a predicate's left operand: its way up to the tail and, after the tail, to
// Expression's end are runs.
std::unique_ptr<TSQLExpressionItem>
MYSQLTreeBuilder::ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // In "a = 1 AND b = 2 OR c" this gives a = 1. TailUp then fails at the AND, the first chain
    // below makes AND(a = 1, b = 2), and the second makes OR of that and c.
    std::unique_ptr<TSQLExpressionItem> e = OperandTail(std::move(Operand));
    if (R.TakeWords(W.TailUp)) [[likely]]
        return e;
    R.Leave(G.ExpressionPredicate);
    R.Leave(G.NotExpression);
    // This is the decision LogicalChain would read after its first member; LogicalChainRest
    // expects it to be consumed already.
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionAnd>(
            R, C, std::move(e), [this] { return AndMember(); }, &RaiseEmptySide);
    R.Leave(G.AndExpression);
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionOr>(
            R, C, std::move(e), [this]() __attribute__((always_inline)) { return AndLevel(); },
            &RaiseEmptySide);
    R.Leave(G.Expression);
    return e;
}

// Reads the same rule as NotLevel for a member after AND or XOR, trying the run for a plain
// operand first. OperandTail closes the levels up to the additive one, so only the predicate and
// NOT rules are left to close here; the fallback closes its own.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::AndMember()
{
    if (!R.TakeWords(W.MemberDown)) [[unlikely]]
        return NotLevel();
    std::unique_ptr<TSQLExpressionItem> e = OperandTail(OperandPrimary());
    R.Leave(G.ExpressionPredicate);
    R.Leave(G.NotExpression);
    return e;
}

// Expects the replay just after a primary, inside its rule, and ends after the predicate's tails
// with the predicate rule still open. Callers must leave that rule themselves.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::OperandTail(std::unique_ptr<TSQLExpressionItem> Left)
{
    if (R.TakeWords(W.UpToComparison)) [[likely]] {
        // The run ended by entering the operator's rule, so its decision and token come next.
        // ComparedDown or the Leave further down closes that rule.
        R.Decision();
        std::unique_ptr<TSQLOperator> op = TSQLOperator::CreateWithText(C, R.TokenText());
        if (R.TakeWords(W.ComparedDown)) [[likely]] {
            auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
                C, std::move(Left), std::move(op));
            std::unique_ptr<TSQLExpressionItem> right = OperandPrimary();
            // ComparedUp covers a plain right operand with no tail chained after it, so nothing is
            // left to read in this predicate.
            if (R.TakeWords(W.ComparedUp)) [[likely]] {
                comparison->Right.reset(std::move(right));
                return comparison;
            }
            // For "a = b IS NULL" only the chained tail is extra, so AdditiveUp matches and leaves
            // the chain's decision for ChainedTails. For "a = b + 1" it fails too, and
            // AdditiveUpFrom reads the "+ 1".
            if (!R.TakeWords(W.AdditiveUp))
                right = AdditiveUpFrom(std::move(right));
            comparison->Right.reset(std::move(right));
            return ChainedTails(std::move(comparison));
        }
        R.Leave(G.ComparisonOperator);
        // The right side is a quantified subquery, or an operand that starts with a prefix and so
        // did not match ComparedDown.
        if (R.Decision() == 1)
            return ChainedTails(SubQueryComparison(std::move(Left), std::move(op)));
        auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(Left), std::move(op));
        comparison->Right.reset(AdditiveExpression());
        return ChainedTails(std::move(comparison));
    }
    if (R.TakeWords(W.AdditiveUp)) [[likely]]
        return PredicateTail(std::move(Left));
    // The left operand goes on, as in "a + 1 = 2": a grows to a + 1 first, and only then does
    // PredicateTail read the comparison.
    return PredicateTail(AdditiveUpFrom(std::move(Left)));
}

std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::ExpressionLevels()
{
    R.Enter(G.Expression);
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionOr>(
        R, C, [this]() __attribute__((always_inline)) { return AndLevel(); }, &RaiseEmptySide);
    R.Leave(G.Expression);
    return e;
}

std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::PrefixExpression()
{
    return PrefixLevel();
}

// The caller has read which prefix form it is. The operand is again a prefix expression, so
// prefixes nest from the right: "- - a" is a minus applied to a minus.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::PrefixedFrom(int Decision)
{
    if (Decision == 0) {
        // "~" is a name character too: written against its operand it would read back as one name.
        std::unique_ptr<TSQLExpressionOperator> prefix;
        if (R.Decision() == 2)
            prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(
                C, R.TokenText());
        else
            prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefix>(C, R.TokenText());
        prefix->Operand.reset(PrefixExpression());
        return prefix;
    }
    // The keyword is dropped and written back in one fixed spelling, with a space, which keeps it
    // apart from the operand.
    R.Skip();
    auto prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(
        C, QStringLiteral("Binary"));
    prefix->Operand.reset(PrefixExpression());
    return prefix;
}

// --- Primaries ---

std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::PrimaryExpression()
{
    R.Enter(G.PrimaryExpression);
    std::unique_ptr<TSQLExpressionItem> e = PrimaryForm(R.Decision());
    R.Leave(G.PrimaryExpression);
    return e;
}

// Builds a two-part name with the last part at index 0: for "t.c", t is added, the dot skipped,
// and c inserted before it. The first part's rule was entered by the run and is left here;
// Identifier reads the second part's rule whole.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::QualifiedColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.Identifier);
    R.Skip();
    name->Insert(0, Identifier());
    R.Leave(G.ObjectColumn);
    column->Column.reset(std::move(name));
    return column;
}

// The run has consumed everything up to the identifier's token, so only the token and the two open
// rules are left. The primary's own rule stays open for the caller.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::PlainColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.Identifier);
    R.Leave(G.ObjectColumn);
    column->Column.reset(std::move(name));
    return column;
}

// Decision is the number of the grammar's alternative, so the cases must keep the grammar's order.
// Entering and leaving the primary's rule is left to the caller, which lets the runs and
// PrimaryExpression share this method.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::PrimaryForm(int Decision)
{
    std::unique_ptr<TSQLExpressionItem> e;
    switch (Decision) {
    case 0:
        R.Skip();
        // Brackets get a node of their own, so the grouping that was written stays visible in the
        // tree.
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, Expression());
        R.Skip();
        break;
    case 1:
        e = Constant();
        break;
    case 2: {
        // Reached for columns that match neither column run; ObjectColumn reads its rule from the
        // start.
        auto column = std::make_unique<TSQLExpressionColumn>(C);
        column->Column.reset(ObjectColumn());
        e = std::move(column);
        break;
    }
    case 3:
        e = FunctionOrAggregateCall();
        break;
    case 4: {
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        // The brackets belong to the subquery's syntax and are skipped without a brackets node.
        R.Skip();
        select->Statement.reset(SubSelectStatement());
        R.Skip();
        e = std::move(select);
        break;
    }
    case 5:
        e = ExtractExpression();
        break;
    case 6:
        e = CaseExpression();
        break;
    case 7:
        e = CastExpression();
        break;
    case 8:
        e = GroupConcatCall();
        break;
    case 9:
        e = ConvertExpression();
        break;
    case 10:
        e = TrimExpression();
        break;
    case 11:
        e = IntervalExpression();
        break;
    case 12:
        e = Parameter("?");
        break;
    case 13:
        e = Parameter(":");
        break;
    case 14:
        e = Parameter("@");
        break;
    default:
        e = Parameter("&");
        break;
    }
    return e;
}

// The token holds prefix and name together: ":id" gives Prefix ":" and Name "id". A bare "?" is
// one character long, so Name stays null. Prefix must be the single character the token starts
// with, because exactly one is cut off.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::Parameter(const char *Prefix)
{
    auto parameter = std::make_unique<TSQLExpressionParameter>(C);
    const QString text = R.TokenText();
    parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, StaticText(Prefix)));
    if (text.size() >= 2)
        parameter->Name.reset(TastToken::CreateWithText<TastToken>(C, text.mid(1)));
    return parameter;
}
