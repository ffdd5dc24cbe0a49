// TvqDatasourceGroup: a FROM clause, or a bracketed join group inside one, as datasources and nested
// groups in FROM order. The group keeps its own FROM node (join kind, condition, alias of a nested
// group) with the items taken out; the datasources own theirs.
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"

class TSQLExpressionItem;
class TSQLFromGroup;
class TSQLFromSource;
class TvqLink;
class TvqUnionSubQuery;
class TastClass;

class TvqDatasourceGroup : public TvqQueryBuilderControlOwner
{
public:
    // Parent is the union subquery (the top group) or the enclosing group.
    TvqDatasourceGroup(TvqQueryBuilderControlOwner *Parent, TvqUnionSubQuery *UnionSubQuery);
    ~TvqDatasourceGroup() override;
    void BeforeDestruction() override;

    TvqUnionSubQuery *UnionSubQuery() const { return FUnionSubQuery; }
    TSQLFromGroup *FromNode() const { return FFromNode.get(); }
    // Datasources and nested groups in FROM order.
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TvqQueryBuilderControlOwner *GetItem(int Index) const { return FItems.at(Index); }
    // Every datasource of the tree, nested groups included, in FROM order.
    void CollectDatasources(QList<TvqDatasource *> &List) const;
    // The FROM sources of those datasources, in the same order, put before the ones Sources holds; kept
    // until the items of any group change (a group of few items walks them each time).
    void PrependSources(QList<TSQLFromSource *> &Sources) const;
    // Moved by every change of what a name scope of the model sees: the items of any group, a CTE list, a
    // block that goes or a node that moves to another parent. Whatever is kept at another value is out of
    // date.
    static unsigned ScopeGeneration();
    static void ScopeChanged() { ItemsChanged(); }

    // Takes From over: each item becomes a datasource or a nested group. Null leaves the group without
    // a FROM clause.
    void AssignFromSource(std::unique_ptr<TSQLFromGroup> From);
    // The ON conditions read with the FROM tree become JOIN links (nested groups included). Called once
    // the select list is loaded, so that every name is bound.
    void CreateLinksFromJoin();
    // Splits Condition of Item at AND into JOIN links; what is no two-column join stays one more link.
    // Raises for the first item of the group, which has nothing to join to.
    QList<TvqLink *> CreateLinksFromCondition(TvqQueryBuilderControlOwner *Item,
                                              std::unique_ptr<TSQLExpressionItem> Condition);
    // A new link of this group for Condition. A null JoinedItem is the latest item of the common group
    // that holds a datasource the condition names.
    TvqLink *AddLink(TvqQueryBuilderControlOwner *JoinedItem, std::unique_ptr<TSQLExpressionItem> Condition,
                     int Kind, bool IsNew);
    std::unique_ptr<TSQLExpressionItem> ExtractWhereLinks(std::unique_ptr<TSQLExpressionItem> Where);
    std::unique_ptr<TSQLExpressionItem> AddWhereLinkConditions(std::unique_ptr<TSQLExpressionItem> Criteria);

    // A new datasource for Source (of the class its kind asks for), last in FROM order. The group takes
    // a FROM clause of its own when it had none.
    TvqDatasource *AddNewDatasource(std::unique_ptr<TSQLFromSource> Source);

    // Called by a datasource or nested group that goes away.
    void RemoveItem(TvqQueryBuilderControlOwner *Item);
    int IndexOfItem(const TvqQueryBuilderControlOwner *Item) const;

    // The links of this group (their conditions join its items), in the order they were made.
    int GetLinkCount() const { return static_cast<int>(FLinks.size()); }
    TvqLink *GetLink(int Index) const { return FLinks.at(Index); }
    // This group's links, then those of nested groups in item order, depth first.
    void CollectLinks(QList<TvqLink *> &List) const;
    void AttachLink(TvqLink *Link) { FLinks.append(Link); }
    void DetachLink(TvqLink *Link) { FLinks.removeOne(Link); }
    // The valid links of this group with an end at Datasource, as filed by FileLinkEnd: a link of no
    // valid join asks which datasources the valid ones join, and looks them up rather than scanning.
    const QList<TvqLink *> &LinksEndingAt(const TvqDatasource *Datasource) const;
    void FileLinkEnd(TvqLink *Link, const TvqDatasource *End);
    void UnfileLinkEnd(TvqLink *Link, const TvqDatasource *End);

    // The top group of the FROM tree.
    TvqDatasourceGroup *TopGroup();
    // The model datasource of the FROM tree that owns Source, or null.
    TvqDatasource *FindDatasource(const TSQLFromSource *Source);
    // The datasource a link of Item whose condition names nothing before Item ends at: the one of the
    // items of Involved (other than Item) that stands last here, else the item just before Item (the last
    // item where Item is none of them), taken down through nested groups by their first item. Null when
    // there is none or that group is empty.
    TvqDatasource *PrecedingDatasource(const QList<TvqQueryBuilderControlOwner *> &Involved,
                                       const TvqQueryBuilderControlOwner *Item);
    // Item, or the first item of the group Item is, and so on down to a datasource; null for an empty
    // group on the way.
    TvqDatasource *FirstLeafDatasource(TvqQueryBuilderControlOwner *Item);
    // Where Datasource stands among all the datasources of the tree in FROM order; -1 when not in it.
    int FromOrderOf(const TvqDatasource *Datasource);
    // Whether some item of this group before Item is or contains Datasource.
    bool IsInItemBefore(const TvqQueryBuilderControlOwner *Item, const TvqDatasource *Datasource);
    // Item is Datasource, or a group that holds it at any depth.
    static bool Contains(const TvqQueryBuilderControlOwner *Item, const TvqDatasource *Datasource);
    // The item of this group that is Datasource or holds it at any depth, or null.
    TvqQueryBuilderControlOwner *ItemHolding(const TvqDatasource *Datasource);
    // The FROM source of an item: a datasource's own, a nested group's node.
    static TSQLFromSource *ItemSource(const TvqQueryBuilderControlOwner *Item);
    // Gives Item a join kind of class Kind (null removes it), keeping a node of that class as it is;
    // the JOIN links of Item take their outer-join flags from it.
    void SetItemJoinKind(TvqQueryBuilderControlOwner *Item, const TastClass *Kind);
    // Orders the items from the links (when the builder may reorder and the order does not fit the
    // links): linked items stand together, each joined by the kind its links ask for, unlinked ones
    // follow with a CROSS join (a comma where the dialect has none). New links count as placed after.
    void Rearrange();
    // Moves Item (a datasource or nested group of another group) to Index of this group's items.
    void AdoptItem(TvqQueryBuilderControlOwner *Item, int Index);
    // Source's ON condition becomes the AND of the conditions of Item's JOIN links, in link order.
    void BuildJoinCondition(const TvqQueryBuilderControlOwner *Item, TSQLFromSource *Source);

protected:
    std::unique_ptr<TastNode> BuildASTNode() override;

private:
    // Where each datasource and group of a FROM tree stands, made by a walk of the top group's items and
    // kept until the items of any group change: finding a datasource or the item that holds it is then a
    // lookup instead of a walk of the tree per question (a join of n tables asks about n links).
    struct TItemsIndex;
    // The index of this group's tree (kept by the top group); made again when items changed since.
    const TItemsIndex &ItemsIndex();
    // Every change of the items of any group ends every index.
    static void ItemsChanged();
    // Where Item stands among the items of Of, read from the index of the tree when it holds the item (a
    // WHERE of n joins asks about n links); -1 when absent.
    int PlaceIn(const TvqDatasourceGroup *Of, const TvqQueryBuilderControlOwner *Item);

    TvqDatasource *AppendDatasource(std::unique_ptr<TSQLFromSource> Source);
    void DialectChanged(TObject *Sender);
    bool NeedsRearrange() const;
    // Rearrange of this group alone; True when it gave items to the enclosing group.
    bool RearrangeItems();
    QList<TvqQueryBuilderControlOwner *> LayOutSet(QList<TvqQueryBuilderControlOwner *> Items,
                                                   QList<TvqLink *> Links, bool FirstOfTop);
    // A new nested group in A's place holding A and B, with the links that join only them.
    TvqDatasourceGroup *NestPair(TvqQueryBuilderControlOwner *A, TvqQueryBuilderControlOwner *B);
    // A dialect without JOIN syntax: every JOIN link becomes a WHERE link keeping its outer join where
    // the dialect can write one, and the items lose their join kinds.
    void SyntaxProviderChanged();
    // The ON condition of Item's source moves aside until CreateLinksFromJoin.
    void TakePendingCondition(TvqQueryBuilderControlOwner *Item);

    TvqUnionSubQuery *FUnionSubQuery;
    // Where the dialect-change handler was added, found there again on leaving (see TvqDatasource).
    int FDialectSlot = -1;
    std::unique_ptr<TSQLFromGroup> FFromNode;
    // The loaded text had a FROM of nothing: it is written so while the group has no items.
    bool FEmptyAsRead = false;
    QList<TvqQueryBuilderControlOwner *> FItems;
    QList<TvqLink *> FLinks;
    // The valid links by their end datasources; made with the first link filed.
    struct TLinkEnds;
    std::unique_ptr<TLinkEnds> FLinkEnds;
    std::vector<std::pair<TvqQueryBuilderControlOwner *, std::unique_ptr<TSQLExpressionItem>>> FPending;
    std::unique_ptr<TItemsIndex> FItemsIndex;
    // The top group as found at an items generation (any move of a group moves the generation).
    TvqDatasourceGroup *FTop = nullptr;
    unsigned FTopGeneration = 0;
};
