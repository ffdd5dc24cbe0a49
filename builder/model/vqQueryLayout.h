// TvqLayout and TvqLayoutItem: a snapshot of every datasource box's place, taken before the model is
// rebuilt from new SQL text and matched back onto the new model by name and shape.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TvqQueryBuilderControlOwner;

class TvqLayoutItem
{
public:
    explicit TvqLayoutItem(std::uint8_t AKind) : Kind(AKind) {}

    // 0 any other layout node, 1 a union subquery, 2 a datasource.
    std::uint8_t Kind;
    std::vector<std::unique_ptr<TvqLayoutItem>> Children;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    QString Name;
};

class TvqLayout
{
public:
    static std::unique_ptr<TvqLayoutItem> Capture(TvqQueryBuilderControlOwner *Node);
    static void Restore(TvqQueryBuilderControlOwner *Node, const TvqLayoutItem *Item);
    // One entry per node: the item given to it, or null.
    static QList<const TvqLayoutItem *> MatchItems(const QList<TvqQueryBuilderControlOwner *> &Nodes,
                                                   const std::vector<std::unique_ptr<TvqLayoutItem>> &Items);
    // 0 is a perfect match; -1000 a node of another kind.
    static int MatchScore(TvqQueryBuilderControlOwner *Node, const TvqLayoutItem *Item);
    // The subqueries, union subqueries and datasources below Node, the nodes between them passed through.
    static void CollectLayoutNodes(TvqQueryBuilderControlOwner *Node,
                                   QList<TvqQueryBuilderControlOwner *> &List);
    static std::uint8_t NodeKind(TvqQueryBuilderControlOwner *Node);

private:
    // MatchScore of a node and an item of the same kind.
    static int ChildrenScore(TvqQueryBuilderControlOwner *Node, const TvqLayoutItem *Item, std::uint8_t Kind);
};
