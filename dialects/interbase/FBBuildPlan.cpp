// Tree building for the PLAN clause: a plain token sequence of nested lists that writes itself in order.
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

// Rebuilds an access plan by recursive descent over the replay, each method returning a list that
// its caller nests in its own. PlanExpression chooses between a bracketed item list, SORT, JOIN,
// MERGE and a further bracketed plan; the bodies lead down to PlanItem, which names one table and
// how it is read. Brackets and keywords are skipped in the replay and added anew by Bracketed and
// KeywordBody, so whoever calls these helpers must pass the source tokens on both sides of the
// body. This constant is the argument for all spaces written here.
constexpr int kPlanSpace = 2;

std::unique_ptr<TastNodeWithList> NewList(TastContextBase *C)
{
    return std::make_unique<TastNodeWithList>(C);
}

// "(" Inner ")".
std::unique_ptr<TastNode> Bracketed(TastContextBase *C, std::unique_ptr<TastNode> Inner)
{
    auto list = NewList(C);
    list->AppendSymbol(QStringLiteral("("));
    list->Add(std::move(Inner));
    list->AppendSymbol(QStringLiteral(")"));
    return list;
}

// Keyword, space, "(" Body ")".
std::unique_ptr<TastNode> KeywordBody(std::unique_ptr<TastNodeWithList> List, const QString &Keyword,
                                      std::unique_ptr<TastNode> Body)
{
    // The list may already hold words, which then stand in front: a list begun with Sort gives
    // "Sort Merge (...)".
    List->AddKeyword(Keyword);
    List->AddSpace(kPlanSpace);
    List->AppendSymbol(QStringLiteral("("));
    List->Add(std::move(Body));
    List->AppendSymbol(QStringLiteral(")"));
    return List;
}

} // namespace

std::unique_ptr<TastNodeWithList> FBTreeBuilder::PlanClause()
{
    // The leading PLAN keyword is passed but not added to the list, so the returned node starts
    // with the plan expression.
    R.Skip();
    auto list = NewList(C);
    list->Add(PlanExpression());
    return list;
}

std::unique_ptr<TastNode> FBTreeBuilder::PlanExpression()
{
    std::unique_ptr<TastNode> node;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        // The body is built between the two Skips, because its tokens lie between the brackets in
        // the replay. Moving either Skip would make the body start or end on the wrong token.
        node = Bracketed(C, PlanItemList());
        R.Skip();
        break;
    case 1:
        node = PlanSort();
        break;
    case 2: {
        R.Skip(2);
        std::unique_ptr<TastNode> body = PlanJoinBody();
        R.Skip();
        node = KeywordBody(NewList(C), QStringLiteral("Join"), std::move(body));
        break;
    }
    case 3: {
        auto list = NewList(C);
        // An optional Sort in front of Merge has its own decision and token. It must be handled
        // before the Skip(2) that passes Merge and the opening bracket.
        if (R.Decision() == 1) {
            R.Skip();
            list->AddKeyword(QStringLiteral("Sort"));
            list->AddSpace(kPlanSpace);
        }
        R.Skip(2);
        std::unique_ptr<TastNode> body = PlanMergeBody();
        R.Skip();
        node = KeywordBody(std::move(list), QStringLiteral("Merge"), std::move(body));
        break;
    }
    default:
        R.Skip();
        node = Bracketed(C, PlanExpression());
        R.Skip();
        break;
    }
    return node;
}

std::unique_ptr<TastNode> FBTreeBuilder::PlanItemList()
{
    auto list = NewList(C);
    list->Add(PlanItem());
    // Items follow one another without a separator token, so nothing is skipped here; only a space
    // is written between them.
    while (R.Decision() == 1) {
        list->AddSpace(kPlanSpace);
        list->Add(PlanItem());
    }
    return list;
}

std::unique_ptr<TastNode> FBTreeBuilder::PlanSort()
{
    R.Skip(2);
    std::unique_ptr<TastNode> body = PlanSortBody();
    R.Skip();
    return KeywordBody(NewList(C), QStringLiteral("Sort"), std::move(body));
}

std::unique_ptr<TastNode> FBTreeBuilder::PlanSortBody()
{
    std::unique_ptr<TastNode> node;
    // Decision 0 is the item list itself. Anything else is one more pair of brackets around a sort
    // body, so ((a Natural)) keeps its nesting through recursion.
    if (R.Decision() == 0) {
        node = PlanItemList();
    } else {
        R.Skip();
        node = Bracketed(C, PlanSortBody());
        R.Skip();
    }
    return node;
}

std::unique_ptr<TastNode> FBTreeBuilder::PlanJoinBody()
{
    std::unique_ptr<TastNode> node;
    if (R.Decision() == 0) {
        auto list = NewList(C);
        list->Add(PlanItemList());
        // Each part between commas is an item list of its own, so one part may hold several items.
        // A single part without a comma is accepted too.
        while (R.Decision() == 1) {
            R.Skip();
            list->AppendSymbol(QStringLiteral(","));
            list->AddSpace(kPlanSpace);
            list->Add(PlanItemList());
        }
        node = std::move(list);
    } else {
        R.Skip();
        node = Bracketed(C, PlanMergeBody());
        R.Skip();
    }
    return node;
}

std::unique_ptr<TastNode> FBTreeBuilder::PlanMergeBody()
{
    std::unique_ptr<TastNode> node;
    if (R.Decision() == 0) {
        auto list = NewList(C);
        // A merge body without extra brackets is exactly two sorts with one comma, so there is no
        // loop and no decision between them.
        list->Add(PlanSort());
        R.Skip();
        list->AppendSymbol(QStringLiteral(","));
        list->AddSpace(kPlanSpace);
        list->Add(PlanSort());
        node = std::move(list);
    } else {
        R.Skip();
        node = Bracketed(C, PlanMergeBody());
        R.Skip();
    }
    return node;
}

std::unique_ptr<TastNode> FBTreeBuilder::PlanItem()
{
    auto list = NewList(C);
    // The access kind is recorded ahead of the table name, so it must be read before
    // DatabaseObject, although it is used only afterwards. Read later, it would take a decision
    // that belongs to something else.
    const int kind = R.Decision();
    list->Add(DatabaseObject());
    list->AddSpace(kPlanSpace);
    if (kind == 0) {
        R.Skip();
        list->AddKeyword(QStringLiteral("Natural"));
    } else if (kind == 1) {
        list->Add(PlanIndexList());
    } else {
        R.Skip();
        list->AddKeyword(QStringLiteral("Order"));
        list->AddSpace(kPlanSpace);
        list->Add(Identifier());
        // After Order and its index name an index list may still follow, as in "t Order i1 Index
        // (i2)".
        if (R.Decision() == 1) {
            list->AddSpace(kPlanSpace);
            list->Add(PlanIndexList());
        }
    }
    return list;
}

std::unique_ptr<TastNode> FBTreeBuilder::PlanIndexList()
{
    // Passes Index and the opening bracket. At least one index name is required; the loop takes
    // one more for each comma.
    R.Skip(2);
    auto list = NewList(C);
    list->AddKeyword(QStringLiteral("Index"));
    list->AddSpace(kPlanSpace);
    list->AppendSymbol(QStringLiteral("("));
    list->Add(Identifier());
    while (R.Decision() == 1) {
        R.Skip();
        list->AppendSymbol(QStringLiteral(","));
        list->AddSpace(kPlanSpace);
        list->Add(Identifier());
    }
    R.Skip();
    list->AppendSymbol(QStringLiteral(")"));
    return list;
}
