// Tree building for MySQL's special forms: EXTRACT, CASE, CAST, GROUP_CONCAT, CONVERT, TRIM and INTERVAL.
// Apart from the expression levels, so that the common operands there keep their reads inline.
#include "dialects/mysql/MYSQLGrammar.h"
#include "dialects/mysql/MYSQLTreeBuilder.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

// Space kind of the spaces inside node lists and constants.
constexpr int kListSpace = 2;

} // namespace

namespace {

// Stores a fresh list inside Node and hands back a reference to it, so callers can go on filling
// it. The downcast is sound because the object was created as a TastNodeWithList in the same
// statement. Node owns the list, so the reference is good only while Node lives and keeps it.
TastNodeWithList &NewNodeList(TSQLExpressionNodesList &Node, TastContextBase *C)
{
    return *static_cast<TastNodeWithList *>(Node.Node.reset(std::make_unique<TastNodeWithList>(C)));
}

} // namespace

// R gives back the parse's events in order, so the calls here must follow the grammar step by
// step: Enter and Leave bracket a rule, Decision takes the next choice, Skip passes tokens. A call
// left out or added would shift the reads after it. The words are written from fixed text, so the
// spelling in the source is not kept: extract(year from d) becomes Extract(Year From d).
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::ExtractExpression()
{
    R.Enter(G.ExtractExpression);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    TastNodeWithList &t = NewNodeList(*node, C);
    // Passes the function word and the opening bracket together; both are then added to the list
    // by hand.
    R.Skip(2);
    t.AddBuiltin(QStringLiteral("Extract"), false, kListSpace);
    t.AddSymbol(QStringLiteral("("), false, kListSpace);
    t.AddNode(ExtractField(), false, kListSpace);
    R.Skip();
    t.AddSpace(kListSpace);
    t.AddKeyword(QStringLiteral("From"), false, kListSpace);
    t.AddSpace(kListSpace);
    t.AddNode(Expression(), false, kListSpace);
    R.Skip();
    t.AddSymbol(QStringLiteral(")"), false, kListSpace);
    R.Leave(G.ExtractExpression);
    return node;
}

// Picks the field word from the choices alone and returns it as one keyword token. The nested
// rules must be left in reverse order of entry on each path before the token is made.
std::unique_ptr<TastNode> MYSQLTreeBuilder::ExtractField()
{
    static const char *const nonSecond[] = {"Year", "Month", "Day", "Hour", "Minute"};
    R.Enter(G.ExtractField);
    const char *text = nullptr;
    if (R.Decision() == 0) {
        R.Enter(G.DatetimeField);
        if (R.Decision() == 0) {
            R.Enter(G.NonSecondDatetimeField);
            // The choice is the index into the table, so the table order must match the grammar's
            // alternatives: 0 gives Year, 4 gives Minute. Second is missing because it is the
            // other branch of the enclosing rule and has no inner rule to enter.
            text = nonSecond[R.Decision()];
            R.Skip();
            R.Leave(G.NonSecondDatetimeField);
        } else {
            text = "Second";
            R.Skip();
        }
        R.Leave(G.DatetimeField);
    } else {
        R.Enter(G.TimeZoneField);
        text = R.Decision() == 0 ? "TimeZone_Hour" : "TimeZone_Minute";
        R.Skip();
        R.Leave(G.TimeZoneField);
    }
    R.Leave(G.ExtractField);
    return TastToken::CreateWithText<TastTokenKeyword>(C, StaticText(text));
}

std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::CaseExpression()
{
    R.Enter(G.CaseExpression);
    auto node = std::make_unique<TSQLExpressionCaseFunction>(C);
    R.Skip();
    // Here 0 means an operand is present, as in CASE x WHEN 1 THEN 2 END, whereas further down 1
    // means that another branch or an ELSE follows.
    if (R.Decision() == 0)
        node->Operand.reset(Expression());
    // The body runs before the first test because the grammar calls for at least one WHEN. The two
    // Skip calls pass WHEN and THEN, and 1 at the end means another WHEN follows. With two
    // branches the loop reads 1, then a value other than 1.
    do {
        auto item = std::make_unique<TSQLCaseFunctionItem>(C);
        R.Skip();
        item->WhenValue.reset(Expression());
        R.Skip();
        item->ThenValue.reset(Expression());
        node->Add(std::move(item));
    } while (R.Decision() == 1);
    // This is a separate choice from the one that ended the loop. Without an ELSE, ElseValue stays
    // unset and only END is left to pass.
    if (R.Decision() == 1) {
        R.Skip();
        node->ElseValue.reset(Expression());
    }
    R.Skip();
    R.Leave(G.CaseExpression);
    return node;
}

// Unlike the forms kept as token lists, a cast gets a node of its own with operand and type as
// separate members. The Skip calls pass the word with its bracket, then AS, then the closing
// bracket, so no punctuation is stored here.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::CastExpression()
{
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

// Builds a flat list of words, symbols and nodes in source order. The optional parts are read in a
// fixed order: Distinct, further expressions, Order By, Separator. Each has its own choice, which
// must be read even when the part is absent.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::GroupConcatCall()
{
    R.Enter(G.GroupConcatCall);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    TastNodeWithList &t = NewNodeList(*node, C);
    R.Skip(2);
    t.AddKeyword(QStringLiteral("Group_Concat"), false, kListSpace);
    t.AddSymbol(QStringLiteral("("), false, kListSpace);
    if (R.Decision() == 1) {
        R.Skip();
        t.AddKeyword(QStringLiteral("Distinct"), false, kListSpace);
        t.AddSpace(kListSpace);
    }
    t.AddNode(Expression(), false, kListSpace);
    // The comma gets a space after it but none before, so two expressions come out as a, b.
    while (R.Decision() == 1) {
        R.Skip();
        t.AddSymbol(QStringLiteral(","), false, kListSpace);
        t.AddSpace(kListSpace);
        t.AddNode(Expression(), false, kListSpace);
    }
    // The two words are added here, but nothing is skipped, unlike in the Distinct and Separator
    // branches. OrderByClause() therefore starts with the reader still in front of the clause. A
    // Skip added here would make it start too late.
    if (R.Decision() == 1) {
        t.AddSpace(kListSpace);
        t.AddKeyword(QStringLiteral("Order"), false, kListSpace);
        t.AddSpace(kListSpace);
        t.AddKeyword(QStringLiteral("By"), false, kListSpace);
        t.AddSpace(kListSpace);
        t.AddNode(OrderByClause(), false, kListSpace);
    }
    if (R.Decision() == 1) {
        R.Skip();
        t.AddSpace(kListSpace);
        t.AddKeyword(QStringLiteral("Separator"), false, kListSpace);
        t.AddSpace(kListSpace);
        t.AddNode(StringToken(), false, kListSpace);
    }
    R.Skip();
    t.AddSymbol(QStringLiteral(")"), false, kListSpace);
    R.Leave(G.GroupConcatCall);
    return node;
}

std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::ConvertExpression()
{
    R.Enter(G.ConvertExpression);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    TastNodeWithList &t = NewNodeList(*node, C);
    R.Skip(2);
    t.AddKeyword(QStringLiteral("Convert"), false, kListSpace);
    t.AddSymbol(QStringLiteral("("), false, kListSpace);
    t.AddNode(Expression(), false, kListSpace);
    // Choice 0 is the USING form, the other is the comma form. Only the written separator differs,
    // as in Convert(a Using b) and Convert(a, b). The single Skip after the branches passes
    // whichever token was there.
    if (R.Decision() == 0) {
        t.AddSpace(kListSpace);
        t.AddKeyword(QStringLiteral("Using"), false, kListSpace);
    } else {
        t.AddSymbol(QStringLiteral(","), false, kListSpace);
    }
    R.Skip();
    t.AddSpace(kListSpace);
    // Both forms read their second part through DataType(), so the name after USING goes through
    // the same rule as a type.
    t.AddNode(DataType(), false, kListSpace);
    R.Skip();
    t.AddSymbol(QStringLiteral(")"), false, kListSpace);
    R.Leave(G.ConvertExpression);
    return node;
}

// Handles the form that names a side. The side word is required here, while the string to remove
// is optional. Trim is also among the names KeywordFunctionName() can return for an ordinary call.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::TrimExpression()
{
    static const char *const sides[] = {"Leading", "Trailing", "Both"};
    R.Enter(G.TrimExpression);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    TastNodeWithList &t = NewNodeList(*node, C);
    R.Skip(2);
    t.AddBuiltin(QStringLiteral("Trim"), false, kListSpace);
    t.AddSymbol(QStringLiteral("("), false, kListSpace);
    t.AddKeyword(StaticText(sides[R.Decision()]), false, kListSpace);
    R.Skip();
    // The space belongs to the optional string and is added only with it, which leaves a single
    // space before From either way: Trim(Leading From s) or Trim(Both 'x' From s).
    if (R.Decision() == 1) {
        t.AddSpace(kListSpace);
        t.AddNode(Expression(), false, kListSpace);
    }
    R.Skip();
    t.AddSpace(kListSpace);
    t.AddKeyword(QStringLiteral("From"), false, kListSpace);
    t.AddSpace(kListSpace);
    t.AddNode(Expression(), false, kListSpace);
    R.Skip();
    t.AddSymbol(QStringLiteral(")"), false, kListSpace);
    R.Leave(G.TrimExpression);
    return node;
}

// Builds a constant rather than a node list: the word, the amount as a full expression, then the
// unit.
std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::IntervalExpression()
{
    // Indexed directly by the grammar's choice, so entries must stay in the order of the
    // alternatives: 0 is Microsecond, 8 is Year, 9 is Second_Microsecond and 19 is Year_Month. A
    // new unit in the grammar needs its entry at the same position.
    static const char *const units[] = {"Microsecond",
                                        "Second",
                                        "Minute",
                                        "Hour",
                                        "Day",
                                        "Week",
                                        "Month",
                                        "Quarter",
                                        "Year",
                                        "Second_Microsecond",
                                        "Minute_Microsecond",
                                        "Minute_Second",
                                        "Hour_Microsecond",
                                        "Hour_Second",
                                        "Hour_Minute",
                                        "Day_Microsecond",
                                        "Day_Second",
                                        "Day_Minute",
                                        "Day_Hour",
                                        "Year_Month"};
    R.Enter(G.IntervalExpression);
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    R.Skip();
    constant->AddKeyword(QStringLiteral("Interval"));
    constant->AddSpace(kListSpace);
    constant->Add(Expression());
    constant->AddSpace(kListSpace);
    // The unit's choice comes after the amount's events, so it can be read only once Expression()
    // has returned.
    constant->AddKeyword(StaticText(units[R.Decision()]));
    R.Skip();
    R.Leave(G.IntervalExpression);
    return constant;
}
