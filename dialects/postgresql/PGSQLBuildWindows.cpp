// PGSQLTreeBuilder: the WINDOW clause, OVER after a call and the window specifications both share. A
// specification is kept as a flat list of keywords, spaces, symbols and expression nodes, written back in
// order.
#include "dialects/postgresql/PGSQLGrammar.h"
#include "dialects/postgresql/PGSQLTreeBuilder.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

constexpr int kWindowSpace = 2;

// Puts spaces between the words but none before the first or after the last. Callers add the outer
// spaces, which lets one part be assembled from several calls.
void AddWords(TastNodeWithList &List, std::initializer_list<const char *> Words)
{
    bool first = true;
    for (const char *word : Words) {
        if (!first)
            List.AddSpace(kWindowSpace);
        first = false;
        List.AddKeyword(StaticText(word), false, kWindowSpace);
    }
}

} // namespace

std::unique_ptr<TSQLWindowClause> PGSQLTreeBuilder::WindowClause()
{
    // The WINDOW keyword has already been passed by SubQuerySelectExpression, so the rule starts
    // at the first window name.
    R.Enter(G.WindowClause);
    auto clause = std::make_unique<TSQLWindowClause>(C);
    do {
        R.Enter(G.WindowItem);
        auto item = std::make_unique<TSQLWindowItem>(C);
        item->Name.reset(Identifier());
        // Passes AS and the opening parenthesis. The parentheses stay out of the specification,
        // because OVER adds its own as symbols around the same kind of list.
        R.Skip(2);
        item->Specification.reset(WindowSpecification());
        R.Skip();
        R.Leave(G.WindowItem);
        clause->Add(std::move(item));
    } while (R.Decision() == 1 && (R.Skip(), true));
    R.Leave(G.WindowClause);
    return clause;
}

std::unique_ptr<TastNodeWithList> PGSQLTreeBuilder::WindowSpecification()
{
    R.Enter(G.WindowSpecification);
    auto list = std::make_unique<TastNodeWithList>(C);
    bool partWritten = false;
    // Called at the start of each part that is present, it adds a space before all but the first.
    // So w ORDER BY a gets one space between its two parts, and an empty specification stays an
    // empty list.
    auto beginPart = [&]() {
        if (partWritten)
            list->AddSpace(kWindowSpace);
        partWritten = true;
    };
    if (R.Decision() == 1) {
        beginPart();
        list->AddNode(Identifier(), false, kWindowSpace);
    }
    if (R.Decision() == 1) {
        beginPart();
        // The source words are passed and then written anew with fixed spelling. The commas
        // further down are handled the same way.
        R.Skip(2);
        AddWords(*list, {"Partition", "By"});
        list->AddSpace(kWindowSpace);
        list->AddNode(ExpressionOr(), false, kWindowSpace);
        while (R.Decision() == 1) {
            R.Skip();
            list->AddSymbol(QStringLiteral(","), false, kWindowSpace);
            list->AddSpace(kWindowSpace);
            list->AddNode(ExpressionOr(), false, kWindowSpace);
        }
    }
    if (R.Decision() == 1) {
        beginPart();
        AddWords(*list, {"Order", "By"});
        list->AddSpace(kWindowSpace);
        // The words were added to the list but not skipped, unlike PARTITION BY above:
        // OrderByClause passes them in the replay itself.
        list->AddNode(OrderByClause(), false, kWindowSpace);
    }
    if (R.Decision() == 1) {
        beginPart();
        if (R.Decision() == 1) {
            // The choice is recorded ahead of the keyword, so it is saved before the Skip and used
            // after it.
            const int unit = R.Decision();
            R.Skip();
            AddWords(*list, {unit == 0 ? "Range" : "Rows"});
            list->AddSpace(kWindowSpace);
        }
        // 0 is a single bound; otherwise BETWEEN, a bound, AND and a second bound are read, with
        // AND skipped between the two FrameBound calls.
        if (R.Decision() == 0) {
            FrameBound(*list);
        } else {
            R.Skip();
            AddWords(*list, {"Between"});
            list->AddSpace(kWindowSpace);
            FrameBound(*list);
            R.Skip();
            list->AddSpace(kWindowSpace);
            AddWords(*list, {"And"});
            list->AddSpace(kWindowSpace);
            FrameBound(*list);
        }
    }
    R.Leave(G.WindowSpecification);
    return list;
}

void PGSQLTreeBuilder::FrameBound(TastNodeWithList &List)
{
    R.Enter(G.FrameBound);
    switch (R.Decision()) {
    case 0:
        R.Skip();
        // The direction is decided while the argument list is built, after UNBOUNDED is passed and
        // before its own token is skipped below. Moving either Skip would misread it.
        AddWords(List, {"Unbounded", R.Decision() == 0 ? "Preceding" : "Following"});
        R.Skip();
        break;
    case 1:
        R.Skip(2);
        AddWords(List, {"Current", "Row"});
        break;
    default:
        // A bound such as 5 PRECEDING: the offset is a full expression node, and the direction's
        // decision comes only after it.
        List.AddNode(ExpressionOr(), false, kWindowSpace);
        List.AddSpace(kWindowSpace);
        AddWords(List, {R.Decision() == 0 ? "Preceding" : "Following"});
        R.Skip();
        break;
    }
    R.Leave(G.FrameBound);
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::WindowFunctionCall()
{
    std::unique_ptr<TSQLExpressionItem> call = FunctionCall();
    // Without OVER the call is returned unwrapped, so ordinary function calls gain no extra node.
    if (R.Decision() == 1) {
        R.Skip();
        auto node = std::make_unique<TSQLExpressionNodesList>(C);
        // The cast is sound because the node was created as this type in the same expression. The
        // reference stays valid after the later move, which transfers only the owner, not the
        // child list.
        auto &t = *static_cast<TastNodeWithList *>(node->Node.reset(std::make_unique<TastNodeWithList>(C)));
        t.AddNode(std::move(call), false, kWindowSpace);
        t.AddSpace(kWindowSpace);
        AddWords(t, {"Over"});
        t.AddSpace(kWindowSpace);
        if (R.Decision() == 0) {
            R.Skip();
            t.AddSymbol(QStringLiteral("("), false, kWindowSpace);
            t.AddNode(WindowSpecification(), false, kWindowSpace);
            R.Skip();
            t.AddSymbol(QStringLiteral(")"), false, kWindowSpace);
        } else {
            t.AddNode(Identifier(), false, kWindowSpace);
        }
        // The original call was moved into the list above, so the variable is free to take over
        // the wrapper.
        call = std::move(node);
    }
    return call;
}
