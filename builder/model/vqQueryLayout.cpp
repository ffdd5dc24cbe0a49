/*
 * Copies the places of datasource boxes into a tree of items and later puts them back on a model
 * that may differ from the one captured. Capture and Restore both walk the tree by layout nodes,
 * so item children line up with what CollectLayoutNodes finds. Restore pairs the children through
 * MatchItems and descends into each pair. MatchItems and MatchScore call each other down both
 * trees, and a per-thread memo, set up by the outermost Restore, keeps that from repeating work.
 */
#include "builder/model/vqQueryLayout.h"

#include "builder/model/vqDatasource.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"

#include <QHash>
#include <utility>

namespace {
// The scores and layout nodes found during one restore. A node's score against an item takes in the
// scores of everything below both, and each level of a nesting asked for it again, from its own restore
// and from each score above it: a restore of nested derived tables went down the rest of the nesting at
// every level. Nothing a restore does changes a score, so each is found once.
struct TMatchMemo
{
    // The keys are raw pointers, so an entry holds only while both trees stay unchanged; the memo
    // therefore lives no longer than one outermost restore.
    QHash<std::pair<TvqQueryBuilderControlOwner *, const TvqLayoutItem *>, int> Scores;
    QHash<TvqQueryBuilderControlOwner *, QList<TvqQueryBuilderControlOwner *>> Nodes;
};
thread_local TMatchMemo *GMemo = nullptr;

// A shared copy: the memo may grow while a caller still reads the list.
QList<TvqQueryBuilderControlOwner *> LayoutNodesOf(TvqQueryBuilderControlOwner *Node)
{
    QList<TvqQueryBuilderControlOwner *> List;
    if (!GMemo) {
        TvqLayout::CollectLayoutNodes(Node, List);
        return List;
    }
    if (auto Found = GMemo->Nodes.constFind(Node); Found != GMemo->Nodes.constEnd())
        return *Found;
    TvqLayout::CollectLayoutNodes(Node, List);
    GMemo->Nodes.insert(Node, List);
    return List;
}
} // namespace

std::uint8_t TvqLayout::NodeKind(TvqQueryBuilderControlOwner *Node)
{
    if (dynamic_cast<TvqDatasource *>(Node))
        return 2;
    if (dynamic_cast<TvqUnionSubQuery *>(Node))
        return 1;
    // Plain subqueries land here with every other node, so they can match one another by shape
    // alone.
    return 0;
}

void TvqLayout::CollectLayoutNodes(TvqQueryBuilderControlOwner *Node,
                                   QList<TvqQueryBuilderControlOwner *> &List)
{
    // A layout node ends the descent: what lies below it belongs to its own item. Child order is
    // kept, which the first pass of MatchItems relies on.
    for (int I = 0; I < Node->GetChildCount(); ++I) {
        TvqQueryBuilderControlOwner *Child = Node->GetChild(I);
        if (dynamic_cast<TvqDatasource *>(Child) || dynamic_cast<TvqUnionSubQuery *>(Child) ||
            dynamic_cast<TvqSubQuery *>(Child))
            List.append(Child);
        else
            CollectLayoutNodes(Child, List);
    }
}

std::unique_ptr<TvqLayoutItem> TvqLayout::Capture(TvqQueryBuilderControlOwner *Node)
{
    auto Item = std::make_unique<TvqLayoutItem>(NodeKind(Node));
    if (auto *Datasource = dynamic_cast<TvqDatasource *>(Node)) {
        Item->Top = Datasource->Top();
        Item->Left = Datasource->Left();
        Item->Height = Datasource->Height();
        Item->Width = Datasource->Width();
        Item->Name = Datasource->GetNameInQuery();
    }
    QList<TvqQueryBuilderControlOwner *> Nodes;
    CollectLayoutNodes(Node, Nodes);
    for (TvqQueryBuilderControlOwner *Child : Nodes)
        Item->Children.push_back(Capture(Child));
    return Item;
}

int TvqLayout::MatchScore(TvqQueryBuilderControlOwner *Node, const TvqLayoutItem *Item)
{
    if (GMemo)
        if (auto Found = GMemo->Scores.constFind({Node, Item}); Found != GMemo->Scores.constEnd())
            return *Found;
    const std::uint8_t Kind = NodeKind(Node);
    // Stands for a different kind; MatchItems never pairs a node and an item with this score.
    int Score = -1000;
    if (Kind == Item->Kind)
        Score = ChildrenScore(Node, Item, Kind);
    if (GMemo)
        GMemo->Scores.insert({Node, Item}, Score);
    return Score;
}

// Starts at 0, or -1 for a datasource of another name, loses one per child item and regains one
// per matched node. Two child items with one matched give -2 + 1 = -1. Extra nodes cost nothing,
// and an imperfect match below counts as fully as a perfect one.
int TvqLayout::ChildrenScore(TvqQueryBuilderControlOwner *Node, const TvqLayoutItem *Item, std::uint8_t Kind)
{
    int Score = 0;
    if (Kind == 2 &&
        static_cast<TvqDatasource *>(Node)->GetNameInQuery().compare(Item->Name, Qt::CaseInsensitive) != 0)
        Score = -1;
    Score -= static_cast<int>(Item->Children.size());
    const QList<TvqQueryBuilderControlOwner *> Nodes = LayoutNodesOf(Node);
    if (!Nodes.isEmpty())
        for (const TvqLayoutItem *Matched : MatchItems(Nodes, Item->Children))
            if (Matched)
                ++Score;
    return Score;
}

QList<const TvqLayoutItem *> TvqLayout::MatchItems(const QList<TvqQueryBuilderControlOwner *> &Nodes,
                                                   const std::vector<std::unique_ptr<TvqLayoutItem>> &Items)
{
    QList<const TvqLayoutItem *> Result(Nodes.size(), nullptr);
    QList<const TvqLayoutItem *> Pool;
    for (const std::unique_ptr<TvqLayoutItem> &Item : Items)
        Pool.append(Item.get());
    // First pass: perfect matches at the same position. Taken entries become null instead of being
    // removed, so the indexes of both lists stay aligned.
    for (qsizetype I = 0; I < Nodes.size() && I < Pool.size(); ++I)
        if (MatchScore(Nodes[I], Pool[I]) == 0) {
            Result[I] = Pool[I];
            Pool[I] = nullptr;
        }
    Pool.removeAll(nullptr);
    // Second pass: perfect matches at another position, the earliest free item winning.
    for (qsizetype I = 0; I < Nodes.size() && !Pool.isEmpty(); ++I) {
        if (Result[I])
            continue;
        for (qsizetype J = 0; J < Pool.size(); ++J)
            if (Pool[J] && MatchScore(Nodes[I], Pool[J]) == 0) {
                Result[I] = Pool[J];
                Pool[J] = nullptr;
                break;
            }
    }
    // The last pass does not test for null, and MatchScore reads the item's kind, so taken entries
    // must go first.
    Pool.removeAll(nullptr);
    for (qsizetype I = 0; I < Nodes.size() && !Pool.isEmpty(); ++I) {
        if (Result[I])
            continue;
        qsizetype Best = -1;
        int BestScore = 0;
        for (qsizetype J = 0; J < Pool.size(); ++J) {
            const int Score = MatchScore(Nodes[I], Pool[J]);
            // The first item is accepted whatever its score; on a tie the earlier one stays.
            // Scores of -1000, -3 and -1 choose the third.
            if (Best < 0 || Score > BestScore) {
                Best = J;
                BestScore = Score;
            }
        }
        if (Best >= 0 && BestScore > -1000) {
            Result[I] = Pool[Best];
            Pool.removeAt(Best);
        }
    }
    return Result;
}

void TvqLayout::Restore(TvqQueryBuilderControlOwner *Node, const TvqLayoutItem *Item)
{
    if (!Node || !Item)
        return;
    // The outermost restore keeps the memo for all the levels below it.
    std::unique_ptr<TMatchMemo> Memo;
    if (!GMemo) {
        Memo = std::make_unique<TMatchMemo>();
        GMemo = Memo.get();
    }
    struct TDrop
    {
        // Set only in the restore that made the memo. Being declared after Memo, Drop is destroyed
        // first, so GMemo is cleared before the memo is freed, also when an exception leaves the
        // function.
        TMatchMemo *Own;
        ~TDrop()
        {
            if (Own)
                GMemo = nullptr;
        }
    } Drop{Memo.get()};
    // The outermost pair has not been through MatchItems, so its kinds may differ and are checked
    // here.
    if (auto *Datasource = dynamic_cast<TvqDatasource *>(Node); Datasource && Item->Kind == 2) {
        Datasource->SetTop(Item->Top);
        Datasource->SetLeft(Item->Left);
        Datasource->SetHeight(Item->Height);
        Datasource->SetWidth(Item->Width);
    }
    const QList<TvqQueryBuilderControlOwner *> Nodes = LayoutNodesOf(Node);
    const QList<const TvqLayoutItem *> Matched = MatchItems(Nodes, Item->Children);
    // A node without an item keeps its present place, and nothing below it is visited.
    for (qsizetype I = 0; I < Nodes.size(); ++I)
        if (Matched[I])
            Restore(Nodes[I], Matched[I]);
}
