// Tree building for conditions, operators and the expression levels.
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/postgresql/PGSQLGrammar.h"
#include "dialects/postgresql/PGSQLNodes.h"
#include "dialects/postgresql/PGSQLTreeBuilder.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqToken.h"

#include <algorithm>
#include <vector>

// Builds the nodes of conditions and expressions by replaying recorded decisions and tokens: R
// hands them out in order, and the methods consume those of their own grammar level. Control goes
// down from ExpressionOr through NOT, comparison, operator and arithmetic levels to a primary,
// then back up, wrapping the node built so far. The reader's position is the shared state, so a
// decision has to be read even where its value is not used. Frequent shapes are taken as whole
// runs of words, with level-by-level reading as the alternative.
void PGSQLTreeBuilder::RaiseEmptySide(const TvqToken *Connective)
{
    throw EvqSQLError::CreateFromToken(
        GetQBLocalizer()->Translate(QStringLiteral("vqQBEmptyConditionSide"),
                                    QStringLiteral("A condition is missing beside AND or OR.")),
        Connective);
}

namespace {

// Left may be null: a comparison or operator written without its subject, such as "= 5", arrives
// here with no left operand, so code that walks the tree must allow for that.
std::unique_ptr<TSQLExpressionItem> Binary(TastContextBase *C, std::unique_ptr<TSQLExpressionItem> Left,
                                           std::unique_ptr<TSQLOperator> Operator,
                                           std::unique_ptr<TSQLExpressionItem> Right)
{
    return TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Left), std::move(Operator),
                                                            std::move(Right));
}

// Whether the written text of E ends in an operator character: a parameter ("?", "?1"), a postfix operator,
// or a prefix or binary operator whose last operand ends so.
bool EndsWithOperatorCharacter(const TSQLExpressionItem *E)
{
    // Follows the last written operand downwards. For "a + ?" the binary node leads to its right
    // operand, the parameter, which ends the loop and gives true; for "a + b" the walk ends at a
    // column and gives false.
    while (const auto *prefix = NodeCast<TSQLExpressionOperator>(E)) {
        if (NodeCast<TSQLExpressionOperatorPostfix>(E))
            return true;
        if (const auto *binary = NodeCast<TSQLExpressionOperatorBinary>(E)) {
            E = binary->Right.get();
            continue;
        }
        if (!NodeCast<TSQLExpressionOperatorPrefix>(E) && !NodeCast<TSQLExpressionOperatorPrefixWithSpace>(E))
            return false;
        E = prefix->Operand.get();
    }
    return NodeCast<TSQLExpressionParameter>(E) != nullptr;
}

} // namespace

// --- Conditions ---

const PGSQLTreeBuilder::TOperandRuns &PGSQLTreeBuilder::OperandRuns()
{
    // Built once, on the first call, and shared afterwards. The entries are positional, so their
    // order must stay that of the members of TOperandRuns, and the words must follow the order in
    // which the level methods read them; a change in the grammar's decisions has to be repeated
    // here.
    static const TOperandRuns runs = [] {
        const PGSQLGrammar &g = PgSQLGrammar();
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1),
                       d3 = TvqReplay::DecisionWord(3), d4 = TvqReplay::DecisionWord(4);
        // Down: no NOT, EqualityComparison's operand form (3), OperatorExpression's operand that no
        // operator opens (4), SignedExpression's primary (1). Up: no postfix form, no arithmetic, no test
        // or operator, no comparison (4), then for ExpressionOr no connective.
        const uint32_t enterOr = TvqReplay::EnterWord(g.ExpressionOr),
                       leaveOr = TvqReplay::LeaveWord(g.ExpressionOr);
        // A select item: its expression form (2), then ExpressionOr's runs; no alias after it.
        return TOperandRuns{
            {enterOr, d0, d3, d4, d1},
            {d0, d0, d0, d4, d0, leaveOr},
            {d0, d3, d4, d1},
            {d0, d0, d0, d4},
            {d4, d0, TvqReplay::EnterWord(g.Identifier), d0},
            {d3, d4, d1},
            {TvqReplay::EnterWord(g.SelectItem), TvqReplay::DecisionWord(2), enterOr, d0, d3, d4, d1},
            {d0, d0, d0, d4, d0, leaveOr, d0, TvqReplay::LeaveWord(g.SelectItem)},
            {d0, d0, d0, d4, d0, leaveOr, d1, d1}};
    }();
    return runs;
}

// Entered after the Column run has been taken, which already holds the primary's choice and the
// entry into Identifier. That is why the identifier is left here without a matching Enter.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::ColumnFromPlainName()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.Identifier);
    // Decision 1 means more name parts follow the first one, as in a qualified name; they are
    // added to the same name node.
    if (R.Decision() == 1)
        ColumnPartsAfterFirst(*name);
    column->Column.reset(std::move(name));
    return column;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::OperandPrimary()
{
    // When the run does not match, the primary's own decision is still unread and is passed on to
    // PrimaryFrom. Callers must therefore stop just before that decision.
    if (R.TakeWords(W.Column))
        return ColumnFromPlainName();
    return PrimaryFrom(R.Decision());
}

// The comparison and operator levels are read inline in a chain's member, so that an operand with
// nothing around it passes them in the frame of ExpressionOr; the rest of each level goes out of line.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::OperatorLevel()
{
    // Values below 4 are the forms that an operator or a test opens, with no operand read yet; 4
    // is an operand first.
    const int first = R.Decision();
    if (first < 4)
        return OperatorTail(first, nullptr, 0);
    // The tested operand (an AdditiveExpression), most often an unsigned primary with no postfix form, no
    // arithmetic and no test or operator after it: its levels are read here as SignedExpression,
    // PostfixAfter and AdditiveFrom read them, instead of a call each.
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() != 0) {
        e = OperandPrimary();
        // Zero means no postfix form; otherwise the form is shifted by one, so a cast, decision 2,
        // becomes form 1 of PostfixForms.
        if (const int form = R.Decision())
            e = PostfixForms(std::move(e), form - 1);
    } else {
        // No postfix decision is read after a sign, because the SignedExpression under the sign
        // has read it with its primary. So "-x::int" is the sign applied to the cast.
        e = SignedFrom();
    }
    if (R.Decision() != 0)
        e = AdditiveChain(std::move(e));
    const int after = R.Decision();
    if (after == 0)
        return e;
    return OperatorTail(first, std::move(e), after);
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::EqualityLevel()
{
    // The forms are 0 for '=' first, 1 for a relational operator first, 2 for a predicate tail
    // without a subject, and 3 for an operand first.
    const int form = R.Decision();
    if (form != 3)
        return ComparisonFrom(form, nullptr, 0);
    // An operand first, most often alone.
    std::unique_ptr<TSQLExpressionItem> operand = OperatorLevel();
    const int tail = R.Decision();
    if (tail == 4)
        return operand;
    return ComparisonFrom(form, std::move(operand), tail);
}

// The way up from a primary when the MemberUp run did not match: the same four decisions, read one
// at a time. The constants 4 and 3 stand for the operand-first choices that the run down has
// already consumed, so they must not be read again.
std::unique_ptr<TSQLExpressionItem>
PGSQLTreeBuilder::MemberUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    std::unique_ptr<TSQLExpressionItem> e = std::move(Operand);
    if (const int form = R.Decision())
        e = PostfixForms(std::move(e), form - 1);
    if (R.Decision() != 0)
        e = AdditiveChain(std::move(e));
    if (const int after = R.Decision())
        e = OperatorTail(4, std::move(e), after);
    const int tail = R.Decision();
    if (tail == 4)
        return e;
    return ComparisonFrom(3, std::move(e), tail);
}

// Most members are a primary with nothing around it: its way down to the primary's decision and back up
// are each one run.
inline std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::NotOperand()
{
    // A failed match must leave the reader where it was, since the NOT decision is read again
    // below on its own.
    if (R.TakeWords(W.MemberDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
        if (R.TakeWords(W.MemberUp)) [[likely]]
            return e;
        return MemberUpFrom(std::move(e));
    }
    if (R.Decision() == 0)
        return EqualityLevel();
    return NegatedFrom(R.Token());
}

// Equal in result to ExpressionOrLevels; the run down includes the entry into ExpressionOr and the
// run up includes leaving it. Each path that misses the second run has to do the leaving itself,
// which OrUpFrom and OrChainFrom do.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::ExpressionOr()
{
    if (!R.TakeWords(W.OrDown)) [[unlikely]]
        return ExpressionOrLevels();
    std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
    if (R.TakeWords(W.OrUp)) [[likely]]
        return e;
    return OrUpFrom(std::move(e));
}

// The operand callback finishes through OrUpFrom, as ExpressionOr does, so an expression in a
// select item gets the same tree as one elsewhere. OrUpFrom also leaves ExpressionOr, so the
// callback needs no Leave of its own.
std::unique_ptr<TastNode> PGSQLTreeBuilder::ItemOperand()
{
    return TRunReaders::SelectItem<&TOperandRuns::OrUp>(
        *this,
        [this](auto &Operand) __attribute__((always_inline)) { Operand = OrUpFrom(std::move(Operand)); },
        [this](auto &Alias) __attribute__((always_inline)) { Alias.Name.reset(Identifier()); });
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::OrUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    std::unique_ptr<TSQLExpressionItem> member = MemberUpFrom(std::move(Operand));
    // Zero says that no connective follows. Otherwise the decision is spent, and OrChainFrom
    // starts directly with the choice between AND and OR.
    if (R.Decision() == 0) {
        R.Leave(G.ExpressionOr);
        return member;
    }
    return OrChainFrom(std::move(member));
}

// The members of the chain are grouped by AND, the groups by OR; a chain becomes a collection node only
// with two members or more. A member left empty by a criterion cell is refused at the connective beside
// it: an AND on either side, else the OR before its group, else the OR after it.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::ExpressionOrLevels()
{
    R.Enter(G.ExpressionOr);
    std::unique_ptr<TSQLExpressionItem> member = NotOperand();
    // Most conditions and values are one member: no chain to build.
    if (R.Decision() == 0) {
        R.Leave(G.ExpressionOr);
        return member;
    }
    return OrChainFrom(std::move(member));
}

// Precondition: the decision that a connective follows has been read. Traced for "a AND b OR c":
// AND opens a group with a and b, OR closes it into the OR chain and c becomes the new member,
// giving Or(And(a, b), c).
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::OrChainFrom(std::unique_ptr<TSQLExpressionItem> First)
{
    std::unique_ptr<TSQLExpressionOr> orChain;
    std::unique_ptr<TSQLExpressionAnd> andChain;
    // The group's only member while no AND has followed it.
    std::unique_ptr<TSQLExpressionItem> member = std::move(First);
    // The OR in front of the current group, null for the first group; it is the preferred place to
    // report a group that turns out empty.
    const TvqToken *groupOr = nullptr;
    auto closeGroup = [&](const TvqToken *Connective) -> std::unique_ptr<TSQLExpressionItem> {
        // Moving the chain out also resets andChain to null, so the next group starts without one.
        if (andChain)
            return std::move(andChain);
        if (!member && (groupOr || Connective))
            RaiseEmptySide(groupOr ? groupOr : Connective);
        return std::move(member);
    };
    // The loop body runs at least once, so at its end there is an AND chain, an OR before the last
    // group, or both.
    do {
        const bool isAnd = R.Decision() == 1;
        const TvqToken *connective = R.Token();
        if (isAnd) {
            // The first AND of a group moves the waiting member into a new chain; later ones only
            // append. From then on member is empty, and closeGroup must look at andChain first.
            if (!andChain) {
                if (!member)
                    RaiseEmptySide(connective);
                andChain = std::make_unique<TSQLExpressionAnd>(C);
                andChain->Add(std::move(member));
            }
            std::unique_ptr<TSQLExpressionItem> next = NotOperand();
            if (!next)
                RaiseEmptySide(connective);
            andChain->Add(std::move(next));
            continue;
        }
        std::unique_ptr<TSQLExpressionItem> group = closeGroup(connective);
        if (!orChain)
            orChain = std::make_unique<TSQLExpressionOr>(C);
        orChain->Add(std::move(group));
        groupOr = connective;
        member = NotOperand();
    } while (R.Decision() == 1);
    // No connective follows the last group, so an empty one can be reported only at the OR before
    // it.
    std::unique_ptr<TSQLExpressionItem> last = closeGroup(nullptr);
    R.Leave(G.ExpressionOr);
    // Without an OR the whole condition is one AND group, returned without a wrapping OR node.
    if (!orChain)
        return last;
    orChain->Add(std::move(last));
    return orChain;
}

// Decision 0 takes the operand at the arithmetic level; otherwise it is read as a full member,
// with NOT and comparisons included.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::PrefixOperand()
{
    if (R.Decision() == 0)
        return AdditiveExpression();
    return NotOperand();
}

// First is the NOT already taken by the caller. The operand is a whole comparison, so "NOT a = b"
// negates the comparison and not just a.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::NegatedFrom(const TvqToken *First)
{
    // The keywords are collected before the operand is read, so that an empty operand can be
    // reported at the NOT nearest to it.
    std::vector<const TvqToken *> keywords{First};
    while (R.Decision() == 1)
        keywords.push_back(R.Token());
    std::unique_ptr<TSQLExpressionItem> e = EqualityComparison();
    if (!e)
        RaiseEmptySide(keywords.back());
    // One node per keyword: "NOT NOT a" keeps both levels and is not reduced to a.
    for (std::size_t i = keywords.size(); i > 0; --i)
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, std::move(e));
    return e;
}

// The right operand of '=' is most often a primary with nothing around it, as a member is.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::EqualityComparison()
{
    if (R.TakeWords(W.ComparisonDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
        if (R.TakeWords(W.MemberUp)) [[likely]]
            return e;
        return MemberUpFrom(std::move(e));
    }
    return EqualityLevel();
}

// Operand and Tail count only for Form 3, where the caller has read both; the other forms get null
// and 0 and start with a null left side. The lambdas below replace left with the comparison built
// around it.
std::unique_ptr<TSQLExpressionItem>
PGSQLTreeBuilder::ComparisonFrom(int Form, std::unique_ptr<TSQLExpressionItem> Operand, int Tail)
{
    std::unique_ptr<TSQLExpressionItem> left;
    auto relational = [&]() {
        // Selects among the relational operators. The value is not needed, as the token's text
        // names the operator, but the decision must be consumed before the token.
        R.Decision();
        auto op = TSQLOperator::CreateWithText(C, R.TokenText());
        // The right side is a Predicate, so "a < b LIKE c" becomes a < (b LIKE c).
        if (R.Decision() == 0)
            left = Binary(C, std::move(left), std::move(op), Predicate());
        else
            left = CompWithSet(std::move(left), std::move(op));
    };
    auto equal = [&]() {
        auto op = TSQLOperator::CreateWithText(C, R.TokenText());
        // The right side is again a full comparison, which makes '=' group from the right: "a = b
        // = c" becomes a = (b = c).
        if (R.Decision() == 0)
            left = Binary(C, std::move(left), std::move(op), EqualityComparison());
        else
            left = CompWithSet(std::move(left), std::move(op));
    };
    const int form = Form;
    switch (form) {
    case 0:
        equal();
        break;
    case 1:
        relational();
        // One '=' may follow a relational comparison and takes it as its left side: "a < b = c"
        // becomes (a < b) = c.
        if (R.Decision() == 1)
            equal();
        break;
    default: {
        int afterForm;
        if (form == 2) {
            left = PredicateOf(false);
            afterForm = R.Decision();
        } else {
            // The predicate's tail and what follows it, one decision: see the grammar.
            static constexpr int kTail[] = {0, 1, -1, -1, -1, 3, 4};
            left = std::move(Operand);
            const int d = Tail;
            // Tails 0, 1, 5 and 6 are LIKE, OVERLAPS, IN and BETWEEN, and a further decision says
            // what follows them. Tails 2, 3 and 4 have no predicate and already say it: 2 gives 0
            // (relational), 3 gives 1 ('=') and 4 gives 2 (nothing).
            if (kTail[d] >= 0) {
                left = PredicateTailOf(std::move(left), kTail[d]);
                afterForm = R.Decision();
            } else {
                afterForm = d - 2;
            }
        }
        switch (afterForm) {
        case 0:
            relational();
            if (R.Decision() == 1)
                equal();
            break;
        case 1:
            equal();
            break;
        }
        break;
    }
    }
    return left;
}

// Left may be null, as for an operator written without a subject. The operator's token has been
// read, and the reader stands at the quantifier.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::CompWithSet(std::unique_ptr<TSQLExpressionItem> Left,
                                                                  std::unique_ptr<TSQLOperator> Operator)
{
    const int quantifier = R.Decision();
    // Passes the quantifier keyword and the opening bracket; the Skip near the end passes the
    // closing one.
    R.Skip(2);
    std::unique_ptr<TSQLExpressionCompWithSet> node;
    if (R.Decision() == 0) {
        auto set = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSetExpression>(
            C, std::move(Left), std::move(Operator));
        set->Expression.reset(ExpressionOr());
        node = std::move(set);
    } else {
        auto set = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(
            C, std::move(Left), std::move(Operator));
        set->Statement.reset(SubSelectStatement());
        node = std::move(set);
    }
    R.Skip();
    // Stores the grammar's index of the quantifier as it is, so the order of its alternatives is
    // part of the node's meaning.
    node->Quantifier = static_cast<std::uint8_t>(quantifier);
    return node;
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::Predicate()
{
    return PredicateOf(R.Decision() == 1);
}

// With an operand, the tail decision is already in PredicateTailOf's numbering. Without one there
// are three choices, which are mapped to it: 1 becomes 3 (IN) and 2 becomes 4 (BETWEEN). OVERLAPS
// is not among them, as it takes its first pair from the operand.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::PredicateOf(bool WithOperand)
{
    std::unique_ptr<TSQLExpressionItem> e;
    int tail;
    if (WithOperand) {
        e = OperatorExpression();
        tail = R.Decision();
    } else {
        // The subject-less tails: the LIKE form, IN first, BETWEEN first.
        static constexpr int kSubjectLessTail[] = {0, 3, 4};
        tail = kSubjectLessTail[R.Decision()];
    }
    return PredicateTailOf(std::move(e), tail);
}

// Tail is 0 for the LIKE forms, 1 for OVERLAPS, 2 for none, 3 for IN first and 4 for BETWEEN
// first. E becomes the operand of the predicate node and may be null for a predicate without a
// subject.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::PredicateTailOf(std::unique_ptr<TSQLExpressionItem> E,
                                                                      int Tail)
{
    std::unique_ptr<TSQLExpressionItem> e = std::move(E);
    // Reads the optional NOT written before the predicate's keyword. It must run before that
    // keyword is skipped, and its answer goes into the predicate's own flag instead of a separate
    // NOT node.
    auto negated = [this]() {
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    switch (Tail) {
    case 0: {
        auto like =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, std::move(e));
        like->Negated = negated();
        // The keyword is stored in a fixed spelling and its tokens are skipped, so the case in
        // which it was written is not kept. SIMILAR TO is two tokens.
        switch (R.Decision()) {
        case 0:
            like->Keyword = QStringLiteral("Like");
            R.Skip();
            break;
        case 1:
            like->Keyword = QStringLiteral("ILike");
            R.Skip();
            break;
        default:
            like->Keyword = QStringLiteral("Similar To");
            R.Skip(2);
            break;
        }
        like->Pattern.reset(OperatorExpression());
        if (R.Decision() == 1) {
            R.Skip();
            like->Escape.reset(OperatorExpression());
        }
        e = std::move(like);
        break;
    }
    case 1:
        e = Overlaps(std::move(e));
        break;
    case 2:
        break;
    default: {
        // Wraps the current e, so repeated tails nest from the left: the second IN tests the
        // result of the first.
        auto in = [&]() {
            const bool isNegated = negated();
            R.Skip(2);
            if (R.Decision() == 0) {
                auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(
                    C, std::move(e));
                node->Statement.reset(SubSelectStatement());
                node->Negated = isNegated;
                e = std::move(node);
            } else {
                auto node =
                    TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, std::move(e));
                auto values = std::make_unique<TSQLExpressionsList>(C);
                values->Add(ExpressionOr());
                while (R.Decision() == 1) {
                    R.Skip();
                    values->Add(ExpressionOr());
                }
                node->Values.reset(std::move(values));
                node->Negated = isNegated;
                e = std::move(node);
            }
            R.Skip();
        };
        auto between = [&]() {
            auto node =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(e));
            node->Negated = negated();
            R.Skip();
            // The bounds are read below the AND level, so the AND between them is a plain token to
            // skip and does not open a chain in OrChainFrom.
            node->Low.reset(OperatorExpression());
            R.Skip();
            node->High.reset(OperatorExpression());
            e = std::move(node);
        };
        // An IN chain may go on into a BETWEEN chain, but not the reverse. With Tail 4 the
        // decision about a further IN does not exist, so reading one here would put the reader out
        // of step.
        if (Tail == 3) {
            in();
            while (R.Decision() == 1)
                in();
        }
        if (Tail == 4)
            between();
        while (R.Decision() == 1)
            between();
        break;
    }
    }
    return e;
}

// Decision 0 is a bare operator token. The other form is OPERATOR(...), with an optional schema
// before the operator, and gets its own node type, which OperatorTail uses to choose the spacing.
std::unique_ptr<TSQLOperator> PGSQLTreeBuilder::OperatorSymbol()
{
    std::unique_ptr<TSQLOperator> op;
    if (R.Decision() == 0) {
        op = TSQLOperator::CreateWithText(C, R.TokenText());
    } else {
        R.Skip(2);
        auto named = std::make_unique<TPGSQLOperator>(C);
        if (R.Decision() == 1) {
            named->Schema.reset(Identifier());
            R.Skip();
        }
        R.Decision();
        named->Text = R.TokenText();
        R.Skip();
        op = std::move(named);
    }
    return op;
}

// Called once the operator has been read: ReadNext supplies the right operand at the level the
// caller wants, unless ALL, SOME or ANY follows.
template <class Next>
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::OperandOrSet(std::unique_ptr<TSQLExpressionItem> Left,
                                                                   std::unique_ptr<TSQLOperator> Operator,
                                                                   Next ReadNext)
{
    if (R.Decision() == 0)
        return Binary(C, std::move(Left), std::move(Operator), ReadNext());
    return CompWithSet(std::move(Left), std::move(Operator));
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::OperatorExpression()
{
    return OperatorLevel();
}

// For First below 4, E and After are ignored and the operand is read here. For First 4, E is the
// operand and After is 0 for nothing, 1 for binary operators, 2 for postfix operators, and 3 to 5
// for the tests IS, ISNULL and NOTNULL.
std::unique_ptr<TSQLExpressionItem>
PGSQLTreeBuilder::OperatorTail(int First, std::unique_ptr<TSQLExpressionItem> E, int After)
{
    auto operand = [this] { return ExpressionNotNull(); };
    auto postfix = [this](std::unique_ptr<TSQLExpressionItem> E) -> std::unique_ptr<TSQLExpressionItem> {
        R.Decision();
        std::unique_ptr<TSQLOperator> op = OperatorSymbol();
        // A postfix operator written against an operand that ends in an operator character ("?", "x !")
        // would read back as one longer operator, and OPERATOR(...) against a name as a longer name.
        if (EndsWithOperatorCharacter(E.get()) || NodeCast<TPGSQLOperator>(op.get()))
            return TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorPostfixWithSpace>(
                C, std::move(E), std::move(op));
        return TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorPostfix>(C, std::move(E),
                                                                                         std::move(op));
    };
    // The binary (Form 1) or postfix (Form 2) operators after E, none for Form 0.
    auto operators = [&](std::unique_ptr<TSQLExpressionItem> E, int Form) {
        if (Form == 0)
            return E;
        // Binary operators group from the left: "a || b || c" becomes (a || b) || c. Postfix
        // operators can follow them, but after the first postfix operator no binary one is read at
        // this level.
        if (Form == 1) {
            do {
                std::unique_ptr<TSQLOperator> op = OperatorSymbol();
                E = OperandOrSet(std::move(E), std::move(op), operand);
            } while (R.Decision() == 1);
        } else {
            E = postfix(std::move(E));
        }
        while (R.Decision() == 1)
            E = postfix(std::move(E));
        return E;
    };
    std::unique_ptr<TSQLExpressionItem> e = std::move(E);
    const int first = First;
    if (first < 4) {
        // First 1 to 3 are the tests without a subject. For First 0 the next decision separates an
        // operator lacking its left operand from a prefix operator that begins the operand;
        // PrimaryFrom(0) then continues as if its decision had been read.
        if (first > 0)
            e = NotNullFrom(first - 1);
        else if (R.Decision() == 0)
            e = OperandOrSet(nullptr, OperatorSymbol(), operand);
        else
            // The tested operand written out from the prefix operator of its first primary on.
            e = TestsAfter(AdditiveFrom(PostfixAfter(PrimaryFrom(0))));
        return operators(std::move(e), R.Decision());
    }
    // The tested operand, then its tests and operators.
    const int after = After;
    if (after < 3)
        return operators(std::move(e), after);
    e = TestsFrom(std::move(e), after - 3);
    return operators(std::move(e), R.Decision());
}

// The right operand of an operator, tests included: "a || b IS NULL" becomes a || (b IS NULL).
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::ExpressionNotNull()
{
    return NotNullFrom(R.Decision());
}

// The postfix tests after E from the first one, Test: (0) IS [NOT] ..., (1) ISNULL, (2) NOTNULL.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::TestsFrom(std::unique_ptr<TSQLExpressionItem> E,
                                                                int Test)
{
    // Reads from the IS token on. NOT sets the flag of the test node, so "x IS NOT NULL" is one
    // node and not a negated one.
    auto isTest = [this](std::unique_ptr<TSQLExpressionItem> Left) -> std::unique_ptr<TSQLExpressionItem> {
        R.Skip();
        bool negated = false;
        if (R.Decision() == 1) {
            R.Skip();
            negated = true;
        }
        std::unique_ptr<TSQLExpressionIs> test;
        switch (R.Decision()) {
        case 0:
            test = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsTrue>(C, std::move(Left));
            break;
        case 1:
            test = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsFalse>(C, std::move(Left));
            break;
        case 2:
            test = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(Left));
            break;
        default:
            test =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsUnknown>(C, std::move(Left));
            break;
        }
        R.Skip();
        test->Negated = negated;
        return test;
    };
    // Each level's loop after its first test, then the looser levels'.
    enum TLevel { lvIs, lvIsNull, lvNotNull };
    // Each loop also consumes the 0 that closes its level. A plain "x IS NULL" reads three of
    // them, ISNULL first reads two and NOTNULL first one, so From must match the test that was
    // read.
    auto tail = [&](std::unique_ptr<TSQLExpressionItem> Operand, TLevel From) {
        if (From == lvIs)
            while (R.Decision() == 1)
                Operand = isTest(std::move(Operand));
        if (From != lvNotNull)
            while (R.Decision() == 1) {
                R.Skip();
                Operand = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNullOp>(
                    C, std::move(Operand));
            }
        while (R.Decision() == 1) {
            R.Skip();
            Operand =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNotNull>(C, std::move(Operand));
        }
        return Operand;
    };
    switch (Test) {
    case 0:
        return tail(isTest(std::move(E)), lvIs);
    case 1:
        R.Skip();
        return tail(TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNullOp>(C, std::move(E)),
                    lvIsNull);
    default:
        R.Skip();
        return tail(TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNotNull>(C, std::move(E)),
                    lvNotNull);
    }
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::TestsAfter(std::unique_ptr<TSQLExpressionItem> E)
{
    if (const int test = R.Decision())
        return TestsFrom(std::move(E), test - 1);
    return E;
}

// The grammar lists the tests in the reverse of TestsFrom's order: alternative 0, NOTNULL, becomes
// test 2, and alternative 2, IS, becomes test 0. The null operand marks the missing subject.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::NotNullFrom(int Alternative)
{
    // Subject-less: NOTNULL, ISNULL or IS ... first.
    if (Alternative < 3)
        return TestsFrom(nullptr, 2 - Alternative);
    return TestsAfter(AdditiveExpression());
}

// The arithmetic chain nests by precedence ('^' over '*', '/', '%' over '+', '-'), each level from the
// left; ALL/SOME/ANY (...) takes the whole left operand of its level, as it ends that level.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::AdditiveExpression()
{
    return AdditiveFrom(SignedExpression());
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::AdditiveFrom(std::unique_ptr<TSQLExpressionItem> First)
{
    if (R.Decision() == 0)
        return First;
    return AdditiveChain(std::move(First));
}

// Called after the decision that an operator follows. Operands and waiting operators are kept on
// two stacks, with one operand more than operators between the steps of the loop.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::AdditiveChain(std::unique_ptr<TSQLExpressionItem> First)
{
    struct TPending
    {
        std::unique_ptr<TSQLOperator> Operator;
        int Precedence;
    };
    std::vector<std::unique_ptr<TSQLExpressionItem>> operands;
    std::vector<TPending> pending;
    // Joins the waiting operators that bind at least as tightly as Precedence. The equal case
    // makes a level group from the left: in "a - b - c" the second '-' first joins a - b.
    auto reduce = [&](int Precedence) {
        while (!pending.empty() && pending.back().Precedence >= Precedence) {
            std::unique_ptr<TSQLExpressionItem> right = std::move(operands.back());
            operands.pop_back();
            operands.back() =
                Binary(C, std::move(operands.back()), std::move(pending.back().Operator), std::move(right));
            pending.pop_back();
        }
    };
    operands.push_back(std::move(First));
    do {
        // Level 0 is '^', the single operator of its level, so no further decision is recorded.
        // Levels 1 and 2 have one that selects the operator; its token supplies the text.
        const int level = R.Decision();
        if (level != 0)
            R.Decision();
        // Gives '^' 3, the '*' level 2 and the '+' level 1. In "a + b * c" the '*' leaves the '+'
        // waiting, so b * c is joined first.
        const int precedence = 3 - level;
        auto op = TSQLOperator::CreateWithText(C, R.TokenText());
        reduce(precedence);
        if (R.Decision() == 0) {
            pending.push_back({std::move(op), precedence});
            operands.push_back(SignedExpression());
        } else {
            // The reduction above has made the top operand the whole left side of this level: "a *
            // b + ANY (...)" compares a * b. Nothing is pushed, so the stacks keep their balance.
            operands.back() = CompWithSet(std::move(operands.back()), std::move(op));
        }
    } while (R.Decision() == 1);
    // Zero is below all three precedences, so this joins whatever is still waiting and leaves one
    // operand.
    reduce(0);
    return std::move(operands.front());
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::SignedExpression()
{
    if (R.Decision() != 0)
        return PostfixAfter(OperandPrimary());
    return SignedFrom();
}

// The 0 that announced the sign has been read by the caller. The operand is a SignedExpression
// again, so signs can repeat, the innermost standing next to the primary.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::SignedFrom()
{
    R.Decision();
    QString sign = R.TokenText();
    return MakeSignOperator(C, std::move(sign), SignedExpression(), false);
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::PostfixAfter(std::unique_ptr<TSQLExpressionItem> E)
{
    if (const int form = R.Decision())
        return PostfixForms(std::move(E), form - 1);
    return E;
}

// AT TIME ZONE, '::' casts and subscripts after a primary, from the form First (0, 1 or 2) on.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::PostfixForms(std::unique_ptr<TSQLExpressionItem> E,
                                                                   int First)
{
    // Starts at the '::' token. Repeated casts nest from the left: "x::a::b" casts the result of
    // x::a to b.
    auto cast = [this](std::unique_ptr<TSQLExpressionItem> Operand) {
        R.Skip();
        auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionCastOperator>(
            C, std::move(Operand));
        node->Type.reset(DataType());
        return node;
    };
    auto subscript = [this](std::unique_ptr<TSQLExpressionItem> Operand) {
        R.Skip();
        auto selection = TSQLExpressionExpressionItem::CreateWithOperand<TPGSQLExpressionArraySelection>(
            C, std::move(Operand));
        selection->Index.reset(ExpressionOr());
        // Decision 1 is a range: the first value stays in Index as the lower bound and the second
        // goes to UpperBound. A single subscript leaves UpperBound null.
        if (R.Decision() == 1) {
            R.Skip();
            selection->UpperBound.reset(ExpressionOr());
        }
        R.Skip();
        return selection;
    };
    // The forms come in a fixed order: zones, then casts, then subscripts. Starting at a later
    // form skips the loops of the earlier ones, for which no decisions were recorded.
    if (First == 0) {
        E = AtTimeZoneRound(std::move(E));
        while (R.Decision() == 1)
            E = AtTimeZoneRound(std::move(E));
    }
    if (First <= 1) {
        if (First == 1)
            E = cast(std::move(E));
        while (R.Decision() == 1)
            E = cast(std::move(E));
    } else {
        E = subscript(std::move(E));
    }
    while (R.Decision() == 1)
        E = subscript(std::move(E));
    return E;
}

// The left side was read as an expression; only a bracket of exactly two values can stand there.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::Overlaps(std::unique_ptr<TSQLExpressionItem> Left)
{
    // Taking the token also moves past OVERLAPS, so no Skip for it follows; the token is kept as
    // the place of the error.
    const TvqToken *keyword = R.Token();
    auto *row = NodeCast<TSQLExpressionExpressionsList>(Left.get());
    // Checked before anything is taken out, since the two extractions below rely on exactly two
    // entries.
    if (!row || !row->Expressions || row->Expressions->GetCount() != 2)
        throw EvqSQLError::CreateFromToken(
            GetQBLocalizer()->Translate(
                QStringLiteral("vqQBOverlapsPairExpected"),
                QStringLiteral("OVERLAPS needs two values in brackets on each side.")),
            keyword);
    auto overlaps = std::make_unique<TSQLExpressionOverlaps>(C);
    // Passes ownership of the first remaining entry. Extracting the first value moves the second
    // to position 0, so A and B must be filled in this order; the emptied list goes away with
    // Left.
    auto take = [row]() {
        return std::unique_ptr<TSQLExpressionItem>(
            static_cast<TSQLExpressionItem *>(row->Expressions->ExtractAt(0).release()));
    };
    overlaps->A.reset(take());
    overlaps->B.reset(take());
    // The right pair is read straight from the tokens: the three skips pass the opening bracket,
    // the comma and the closing bracket.
    R.Skip();
    overlaps->C.reset(OperatorExpression());
    R.Skip();
    overlaps->D.reset(OperatorExpression());
    R.Skip();
    return overlaps;
}
