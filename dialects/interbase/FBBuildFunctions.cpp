// Tree building for the special functions: IIF, EXTRACT, SUBSTRING, DATEADD, DATEDIFF, OVERLAY, POSITION
// and TRIM. SUBSTRING has a node of its own; the others are token lists written in order.
#include "dialects/interbase/FBTreeBuilder.h"
#include "dialects/interbase/IBFamilyBuildSupport.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

using ibfamily::NewCall;
using ibfamily::TokenList;

// Builds the special functions by walking the recorded tokens and decisions: each method passes
// the name and the opening bracket, takes its operands in source order, and passes each separator
// and the closing bracket itself. Apart from SUBSTRING, the separators are written again into the
// token list, so a skipped token and its written counterpart must be kept in step. Where a
// function has a keyword and a comma notation, a decision picks one and the tree keeps the
// notation that was used.
std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Iif()
{
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "iif", list);
    // NewCall hands the list back through its last argument, so the writer can be made only after
    // that call. What is added through it lands in the returned node.
    TokenList t{*list};
    t.Node(ExpressionOr());
    R.Skip();
    t.Comma();
    t.Node(Expression());
    R.Skip();
    t.Comma();
    t.Node(Expression());
    R.Skip();
    t.Symbol(")");
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Substring()
{
    R.Skip(2);
    auto node = std::make_unique<TSQLExpressionFunctionSubString>(C);
    auto arguments = std::make_unique<TSQLExpressionsList>(C);
    arguments->Add(Expression());
    R.Skip();
    arguments->Add(Expression());
    // The separators are passed but not stored: the node holds just two or three arguments, the
    // third only when this decision is 1.
    if (R.Decision() == 1) {
        R.Skip();
        arguments->Add(Expression());
    }
    R.Skip();
    node->Arguments.reset(std::move(arguments));
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::DateAdd()
{
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "DateAdd", list);
    TokenList t{*list};
    // Decision 0 is the keyword notation, as in DateAdd(1 Day To d), with the amount before the
    // date part. Otherwise the part comes first, as in DateAdd(Day, 1, d).
    if (R.Decision() == 0) {
        t.Node(Expression());
        t.Space();
        // DatePartWord consumes the word itself, so the Skip after it passes the separator, not
        // the date part.
        t.Keyword(DatePartWord());
        R.Skip();
        t.Between("To");
        t.Node(Expression());
    } else {
        t.Keyword(DatePartWord());
        R.Skip();
        t.Comma();
        t.Node(Expression());
        R.Skip();
        t.Comma();
        t.Node(Expression());
    }
    R.Skip();
    t.Symbol(")");
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::DateDiff()
{
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "DateDiff", list);
    TokenList t{*list};
    t.Keyword(DatePartWord());
    // The notation is decided once, at the first separator, and kept for the second, which has no
    // decision of its own. So DateDiff(Day From a To b) and DateDiff(Day, a, b) each come back
    // with matching separators.
    const bool words = R.Decision() == 0;
    R.Skip();
    if (words)
        t.Between("From");
    else
        t.Comma();
    t.Node(Expression());
    R.Skip();
    if (words)
        t.Between("To");
    else
        t.Comma();
    t.Node(Expression());
    R.Skip();
    t.Symbol(")");
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Overlay()
{
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "Overlay", list);
    TokenList t{*list};
    t.Node(Expression());
    R.Skip();
    t.Between("Placing");
    t.Node(Expression());
    R.Skip();
    t.Between("From");
    t.Node(Expression());
    // The length is optional. Without it the next token is already the closing bracket, which the
    // Skip below passes.
    if (R.Decision() == 1) {
        R.Skip();
        t.Between("For");
        t.Node(Expression());
    }
    R.Skip();
    t.Symbol(")");
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Position()
{
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "Position", list);
    TokenList t{*list};
    if (R.Decision() == 0) {
        t.Node(Expression());
        R.Skip();
        t.Between("In");
        t.Node(Expression());
    } else {
        t.Node(Expression());
        R.Skip();
        t.Comma();
        t.Node(Expression());
        // Only the comma notation can carry a third operand; Position(a In b) has exactly two.
        if (R.Decision() == 1) {
            R.Skip();
            t.Comma();
            t.Node(Expression());
        }
    }
    R.Skip();
    t.Symbol(")");
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Trim()
{
    static const char *const modes[] = {"Both", "Leading", "Trailing"};
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "Trim", list);
    TokenList t{*list};
    // The first read tells whether a mode word is written, the second which one: 0, 1 and 2 index
    // modes, so 1 then 2 gives Trailing.
    if (R.Decision() == 1) {
        t.Keyword(modes[R.Decision()]);
        R.Skip();
        t.Space();
    }
    if (R.Decision() == 1) {
        t.Node(Expression());
        t.Space();
    }
    R.Skip();
    t.Keyword("From");
    t.Space();
    t.Node(Expression());
    R.Skip();
    t.Symbol(")");
    return node;
}
