// Tree building for values and conditions: OR, AND, NOT, predicates, the operator levels, primaries,
// Jet literals, parameters, column references and function calls.
#include "dialects/access/ACCESSGrammar.h"
#include "dialects/access/ACCESSTreeBuilder.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqToken.h"

// The levels from AND down to the sign level are read inline by the level above them, so that an operand
// with no operator after it passes them all in the frame of Expression (each level still reads its own rule
// and decisions); what an operator, a predicate tail or NOT starts goes out of line.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::UnaryLevel()
{
    // The builder follows the recorded parse through R: Enter, Leave and Decision each step over
    // one recorded event, so their order here has to match the grammar rule exactly. A call left
    // out or added would make the later reads take the wrong events. Decision 0 is a signed
    // operand, anything else a primary.
    R.Enter(G.UnaryExpression);
    std::unique_ptr<TSQLExpressionItem> e = R.Decision() == 0 ? SignedFrom() : PrimaryExpression();
    R.Leave(G.UnaryExpression);
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem>
ACCESSTreeBuilder::MultiplicativeExpression()
{
    R.Enter(G.MultiplicativeExpression);
    // The chain helper gets the next tighter level as its operand reader, so signs are bound
    // before factors are joined.
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return UnaryLevel(); });
    R.Leave(G.MultiplicativeExpression);
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::AdditiveLevel()
{
    R.Enter(G.AdditiveExpression);
    // An operand here is a whole product: in a + b * c the right side arrives as b * c.
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return MultiplicativeExpression(); });
    R.Leave(G.AdditiveExpression);
    return e;
}

// Spells out the event sequences of the commonest operands, so that TakeWords can match a whole
// sequence in one step. They repeat what the level methods read one by one; a change to a rule or
// to a level method has to be made here as well.
const ACCESSTreeBuilder::TOperandRuns &ACCESSTreeBuilder::OperandRuns()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const TOperandRuns runs = [] {
        const ACCESSGrammar &g = AccessGrammar();
        auto enter = TvqReplay::EnterWord;
        auto leave = TvqReplay::LeaveWord;
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
        // The initialisers are positional and must follow the member order of TOperandRuns. In the
        // first run the three d1 say: no NOT, an operand before any predicate tail, no sign. In
        // the second the five d0 say: no multiplicative operator, no additive one, no predicate
        // tail, no AND, no OR. The column runs stop just before the identifier's token, which the
        // caller then takes.
        return TOperandRuns{
            {enter(g.Expression), enter(g.AndCondition), enter(g.NotCondition), d1, enter(g.Predicate), d1,
             enter(g.AdditiveExpression), enter(g.MultiplicativeExpression), enter(g.UnaryExpression), d1},
            {leave(g.UnaryExpression), d0, leave(g.MultiplicativeExpression), d0, leave(g.AdditiveExpression),
             d0, leave(g.Predicate), leave(g.NotCondition), d0, leave(g.AndCondition), d0,
             leave(g.Expression)},
            {enter(g.AdditiveExpression), enter(g.MultiplicativeExpression), enter(g.UnaryExpression), d1},
            {leave(g.UnaryExpression), d0, leave(g.MultiplicativeExpression), d0,
             leave(g.AdditiveExpression)},
            {enter(g.PrimaryExpression), TvqReplay::DecisionWord(2), enter(g.ColumnReference), d0,
             enter(g.ColumnLastPart), d0, enter(g.SimpleIdentifier), d0},
            {enter(g.PrimaryExpression), TvqReplay::DecisionWord(2), enter(g.ColumnReference), d1, d0,
             enter(g.SimpleIdentifier), d0},
            {enter(g.ColumnLastPart), d0, enter(g.SimpleIdentifier), d0}};
    }();
    return runs;
}

// Most operands are a primary with nothing around it: its way down and back up are each one run.
std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::AdditiveExpression()
{
    // A run that does not match must leave the events unread, since the slower path reads them
    // again from the start. For x * 2 the way down matches, x is read, the way up fails and
    // AdditiveUpFrom goes on with x as first operand. For -x the way down already fails at the
    // sign, and AdditiveLevel reads the whole.
    if (R.TakeWords(W.AdditiveDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = R.TakeWords(W.PlainColumn) ? PlainColumn() : OperandPrimary();
        if (R.TakeWords(W.AdditiveUp)) [[likely]]
            return e;
        return AdditiveUpFrom(std::move(e));
    }
    return AdditiveLevel();
}

// The unary level's end, and the multiplicative and additive levels' loops after their first operand.
std::unique_ptr<TSQLExpressionItem>
ACCESSTreeBuilder::AdditiveUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // The three rules were entered by the run that led down, so they are only left here;
    // LeftChainUp is handed the rule it has to leave after its loop. For a * b + c the first call
    // turns Operand into a * b and the second adds c.
    R.Leave(G.UnaryExpression);
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return UnaryLevel(); },
        G.MultiplicativeExpression);
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return MultiplicativeExpression(); },
        G.AdditiveExpression);
    return Operand;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::PredicateLevel()
{
    R.Enter(G.Predicate);
    std::unique_ptr<TSQLExpressionItem> e;
    // Decision 0 is a predicate that starts with its tail, such as > 5, and so has no left side:
    // the tail gets a null Subject. Otherwise an operand comes first and a second decision tells
    // whether a tail follows it.
    if (R.Decision() == 0) {
        e = PredicateTail(nullptr);
    } else {
        e = AdditiveLevel();
        if (R.Decision() == 1) [[unlikely]]
            e = PredicateTail(std::move(e));
    }
    R.Leave(G.Predicate);
    return e;
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::Predicate()
{
    return PredicateLevel();
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::NotLevel()
{
    R.Enter(G.NotCondition);
    std::unique_ptr<TSQLExpressionItem> e = R.Decision() == 0 ? NegatedFrom() : PredicateLevel();
    R.Leave(G.NotCondition);
    return e;
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::NotCondition()
{
    return NotLevel();
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::NegatedFrom()
{
    // After the NOT another NotCondition is read, so NOT NOT a becomes two nested nodes. The
    // operand ends before an AND: NOT a = b AND c negates a = b alone.
    R.Skip();
    return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, NotCondition());
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::AndLevel()
{
    R.Enter(G.AndCondition);
    // Operands come from the NOT level, which makes AND bind looser than NOT and the predicates.
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionAnd>(
        R, C, [this]() __attribute__((always_inline)) { return NotLevel(); });
    R.Leave(G.AndCondition);
    return e;
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::Expression()
{
    // The run fails if the expression starts with NOT, a sign or a predicate tail without subject;
    // those take the full path below. When it matches, what is left is a primary, tried first as a
    // lone column name.
    if (R.TakeWords(W.ExpressionDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = R.TakeWords(W.PlainColumn) ? PlainColumn() : OperandPrimary();
        if (R.TakeWords(W.ExpressionUp)) [[likely]]
            return e;
        return ExpressionUpFrom(std::move(e));
    }
    R.Enter(G.Expression);
    // OR takes whole AND chains as operands, so a OR b AND c is a OR (b AND c).
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionOr>(
        R, C, [this]() __attribute__((always_inline)) { return AndLevel(); });
    R.Leave(G.Expression);
    return e;
}

// The levels above the additive one after their first operand, as PredicateLevel, AndLevel and Expression
// read them.
std::unique_ptr<TSQLExpressionItem>
ACCESSTreeBuilder::ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // The run down has entered the rules from Expression to UnaryExpression, so this method has to
    // leave them in reverse order, with the decisions between. For a = 1 AND b, AdditiveUpFrom
    // returns a, the tail makes a = 1, and the AND rest adds b.
    std::unique_ptr<TSQLExpressionItem> e = AdditiveUpFrom(std::move(Operand));
    if (R.Decision() == 1)
        e = PredicateTail(std::move(e));
    R.Leave(G.Predicate);
    R.Leave(G.NotCondition);
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionAnd>(
            R, C, std::move(e), [this]() __attribute__((always_inline)) { return NotLevel(); });
    R.Leave(G.AndCondition);
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionOr>(
            R, C, std::move(e), [this]() __attribute__((always_inline)) { return AndLevel(); });
    R.Leave(G.Expression);
    return e;
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::Condition()
{
    R.Enter(G.Condition);
    std::unique_ptr<TSQLExpressionItem> e = Expression();
    R.Leave(G.Condition);
    return e;
}

std::unique_ptr<TSQLExpressionItem>
ACCESSTreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Subject)
{
    // Subject may be null, when the predicate began with its tail.
    R.Enter(G.PredicateTail);
    std::unique_ptr<TSQLExpressionItem> e;
    // Calling this reads a decision, and a token if there is a NOT, so it must be called just
    // where the grammar allows the word: after IS, but before LIKE, BETWEEN and IN.
    auto negated = [this] {
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    switch (R.Decision()) {
    case 0: {
        // The right side is a whole predicate: a = b = c is a = (b = c).
        R.Decision();
        // The decision above tells the comparison signs apart; its value is dropped because the
        // node takes the sign from the token's text.
        auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(Subject), TSQLOperator::CreateWithText(C, R.TokenText()));
        node->Right.reset(Predicate());
        e = std::move(node);
        break;
    }
    case 1: {
        // Skips IS here and NULL after the optional NOT, as in x IS NOT NULL.
        R.Skip();
        auto node =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(Subject));
        node->Negated = negated();
        R.Skip();
        e = std::move(node);
        break;
    }
    case 2: {
        auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(
            C, std::move(Subject));
        node->Negated = negated();
        // The node gets this fixed spelling and the written word is skipped, so LIKE and like give
        // the same tree.
        node->Keyword = QStringLiteral("Like");
        R.Skip();
        node->Pattern.reset(AdditiveExpression());
        // ESCAPE is optional; without it Escape is left unset.
        if (R.Decision() == 1) {
            R.Skip();
            node->Escape.reset(AdditiveExpression());
        }
        e = std::move(node);
        break;
    }
    case 3: {
        auto node =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(Subject));
        node->Negated = negated();
        // Both bounds are read at the additive level, which stops at AND. So in x BETWEEN 1 AND 2
        // AND y the first AND is the one skipped between the bounds, and the second is left to the
        // AND level.
        R.Skip();
        node->Low.reset(AdditiveExpression());
        R.Skip();
        node->High.reset(AdditiveExpression());
        e = std::move(node);
        break;
    }
    default: {
        // The NOT stands before IN, but whether a subquery or a value list follows is known only
        // after the bracket, so the flag is held until the node exists. Skip(2) passes IN and the
        // opening bracket; the closing one is skipped below for both forms.
        const bool isNot = negated();
        R.Skip(2);
        if (R.Decision() == 0) {
            auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(
                C, std::move(Subject));
            node->Statement.reset(Subquery());
            node->Negated = isNot;
            e = std::move(node);
        } else {
            auto node =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, std::move(Subject));
            node->Values.reset(ExpressionList());
            node->Negated = isNot;
            e = std::move(node);
        }
        R.Skip();
        break;
    }
    }
    R.Leave(G.PredicateTail);
    return e;
}

std::unique_ptr<TSQLExpressionsList> ACCESSTreeBuilder::ExpressionList()
{
    R.Enter(G.ExpressionList);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    // The first item is read without a decision, so this list has at least one; ArgumentList is
    // the one that may be empty.
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    R.Leave(G.ExpressionList);
    return list;
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::UnaryExpression()
{
    return UnaryLevel();
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::SignedFrom()
{
    // The decision only separates the signs. The text is taken before the operand because reading
    // the operand moves on to later tokens. A second sign nests: in - -a the inner minus is the
    // operand of the outer.
    R.Decision();
    QString text = R.TokenText();
    return MakePrefixOperator(C, std::move(text), UnaryExpression());
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::OperandPrimary()
{
    // Tries a column with exactly one qualifier, such as t.a. With more qualifiers, or for another
    // kind of primary, the run does not match and PrimaryExpression reads it from its start.
    if (!R.TakeWords(W.QualifiedColumn))
        return PrimaryExpression();
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.SimpleIdentifier);
    // Steps over the choice between "!" and "." and then over the separator itself; neither is
    // kept in the name.
    R.Decision();
    R.Skip();
    if (R.TakeWords(W.QualifiedColumnLast)) [[likely]] {
        // Putting a in front of t leaves the parts rightmost first, as ColumnReference does.
        name->Insert(0, PlainIdentifier(FSQLContext, R.Token()->Text));
        R.Leave(G.SimpleIdentifier);
    } else {
        // The failed run took nothing, so the rule is entered by hand before its decision is read.
        R.Enter(G.ColumnLastPart);
        if (R.Decision() == 0)
            name->Insert(0, SimpleIdentifier());
        else
            name->Insert(0, TastTokenIdentifier::CreateWithName(C, R.TokenText(), false));
    }
    // ColumnLastPart is open after either branch, entered by the run or by hand; the two outer
    // rules were entered by the first run.
    R.Leave(G.ColumnLastPart);
    R.Leave(G.ColumnReference);
    R.Leave(G.PrimaryExpression);
    column->Column.reset(std::move(name));
    return column;
}

// Call this only right after the PlainColumn run was taken: that run entered the four rules left
// below, innermost first, and stands at the name's token.
std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::PlainColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.SimpleIdentifier);
    R.Leave(G.ColumnLastPart);
    R.Leave(G.ColumnReference);
    R.Leave(G.PrimaryExpression);
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::PrimaryExpression()
{
    R.Enter(G.PrimaryExpression);
    std::unique_ptr<TSQLExpressionItem> e;
    const int d = R.Decision();
    switch (d) {
    case 0:
        // Brackets become a node of their own, so (a) and a give different trees.
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, Expression());
        R.Skip();
        break;
    case 1:
        e = Literal();
        break;
    case 2: {
        auto column = std::make_unique<TSQLExpressionColumn>(C);
        column->Column.reset(ColumnReference());
        e = std::move(column);
        break;
    }
    case 3:
        e = FunctionCall();
        break;
    case 4: {
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        // Subquery does not read the brackets around it; whoever calls it skips them. For EXISTS
        // the two skipped tokens are the word and the opening bracket.
        R.Skip();
        select->Statement.reset(Subquery());
        R.Skip();
        e = std::move(select);
        break;
    }
    case 5: {
        auto exists = std::make_unique<TSQLExpressionExists>(C);
        R.Skip(2);
        exists->Statement.reset(Subquery());
        R.Skip();
        e = std::move(exists);
        break;
    }
    default: {
        // Here d is 6, 7 or 8, so 7 picks ":". The token's text begins with the prefix: @id gives
        // the name id, and a lone ? gives no name.
        static const char *const prefixes[] = {"?", ":", "@"};
        const QString text = R.TokenText();
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, StaticText(prefixes[d - 6])));
        // The name keeps its brackets: :[Start Date] is named [Start Date].
        if (text.size() > 1)
            parameter->Name.reset(TastToken::CreateWithText<TastToken>(C, text.mid(1)));
        e = std::move(parameter);
        break;
    }
    }
    R.Leave(G.PrimaryExpression);
    return e;
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::Literal()
{
    R.Enter(G.Literal);
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    switch (const int d = R.Decision()) {
    case 0:
    case 1:
    case 4:
        constant->AddNumber(R.TokenText());
        break;
    case 2:
    case 5:
    case 6:
    case 7:
    case 8: {
        // Indexed by the decision less 2: 2 is Null, 5 is Yes, 8 is False. The two null entries
        // stand for 3 and 4, which other cases handle. The spelling is fixed, so NULL and null
        // both give Null.
        static const char *const words[] = {"Null", nullptr, nullptr, "Yes", "No", "True", "False"};
        R.Skip();
        constant->AddKeyword(StaticText(words[d - 2]));
        break;
    }
    case 3:
        constant->Add(StringLiteral());
        break;
    case 9:
    case 10:
        constant->AddString(R.TokenText());
        break;
    default:
        // Skips the opening brace and the word, then rebuilds the literal from three pieces, so
        // spacing and case around the value are always the same.
        R.Skip(2);
        constant->AddString(QStringLiteral("{guid "));
        constant->AddString(R.TokenText());
        R.Skip();
        constant->AddString(QStringLiteral("}"));
        break;
    }
    R.Leave(G.Literal);
    return constant;
}

std::unique_ptr<TastTokenString> ACCESSTreeBuilder::StringLiteral()
{
    R.Enter(G.StringLiteral);
    auto s = TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
    R.Leave(G.StringLiteral);
    return s;
}

void ACCESSTreeBuilder::AliasName(TSQLAliasExpression &Alias)
{
    R.Enter(G.AliasName);
    // A select item's alias may be an identifier or a quoted string.
    if (R.Decision() == 0)
        Alias.Name.reset(SimpleIdentifier());
    else
        Alias.Name.reset(StringLiteral());
    R.Leave(G.AliasName);
}

std::unique_ptr<TSQLObjectColumn> ACCESSTreeBuilder::ColumnReference()
{
    R.Enter(G.ColumnReference);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    int qualifiers = 0;
    // The decisions for the qualifiers are recorded together, ahead of the first name, so they are
    // counted before a name is read. For a.b.c they are 1, 1, 0. After a fourth 1 there is no
    // closing 0, and the test on qualifiers keeps the loop from reading one.
    while (qualifiers < 4 && R.Decision() == 1)
        ++qualifiers;
    // Each part goes to the front as it is read, so the parts end rightmost first; "!" and "." alike.
    for (int i = 0; i < qualifiers; ++i) {
        name->Insert(0, SimpleIdentifier());
        R.Decision();
        R.Skip();
    }
    R.Enter(G.ColumnLastPart);
    if (R.Decision() == 0)
        name->Insert(0, SimpleIdentifier());
    else
        name->Insert(0, TastTokenIdentifier::CreateWithName(C, R.TokenText(), false));
    R.Leave(G.ColumnLastPart);
    R.Leave(G.ColumnReference);
    return name;
}

std::unique_ptr<TSQLQualifiedName> ACCESSTreeBuilder::BuiltinFunctionName()
{
    R.Enter(G.BuiltinFunctionName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    // The decision is used as an index into ACCESSBuiltinFunctions(), so that table must keep the
    // order of the grammar's alternatives, with the keyword functions first.
    const int d = R.Decision();
    R.Skip();
    // A fixed spelling, however the word was written.
    const QString spelling = StaticText(ACCESSBuiltinFunctions()[d].Spelling);
    if (d < kACCESSKeywordFunctionCount)
        name->AddKeyword(spelling);
    else
        name->AddBuiltin(spelling);
    R.Leave(G.BuiltinFunctionName);
    return name;
}

std::unique_ptr<TSQLExpressionItem> ACCESSTreeBuilder::FunctionCall()
{
    R.Enter(G.FunctionCall);
    std::unique_ptr<TSQLQualifiedName> name = R.Decision() == 0 ? BuiltinFunctionName() : ObjectName();
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    if (R.Decision() == 0) {
        // name(*): an aggregate without argument, whatever the name, spelled as read.
        R.Skip();
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        aggregate->Name.reset(std::move(name));
        result = std::move(aggregate);
    } else {
        bool distinct = false;
        const TvqToken *quantifier = nullptr;
        // Two decisions: whether a quantifier is written, then whether it is DISTINCT. Its token
        // is taken before ArgumentList runs, in the order of the text; without one the pointer
        // stays null.
        if (R.Decision() == 1) {
            distinct = R.Decision() == 1;
            quantifier = R.Token();
        }
        result = MakeCallNode(FSQLContext, C, std::move(name), quantifier, distinct, ArgumentList());
    }
    // The closing bracket, for name(*) and for a call with arguments alike.
    R.Skip();
    R.Leave(G.FunctionCall);
    return result;
}
