// TvqDatasourceGroup: a FROM clause, or a bracketed join group inside one, as datasources and nested
// groups in FROM order. The group keeps its own FROM node (join kind, condition, alias of a nested
// group) with the items taken out; the datasources own theirs.
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"

class TSQLExpressionItem;
class TSQLFromGroup;
class TSQLFromSource;
class TvqUnionSubQuery;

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

    // Takes From over: each item becomes a datasource or a nested group. Null leaves the group without
    // a FROM clause.
    void AssignFromSource(std::unique_ptr<TSQLFromGroup> From);
    // Links drawn from JOIN conditions and from WHERE come with the link model; until then the
    // conditions stay where they were written.
    void CreateLinksFromJoin() {}
    std::unique_ptr<TSQLExpressionItem> ExtractWhereLinks(std::unique_ptr<TSQLExpressionItem> Where);
    std::unique_ptr<TSQLExpressionItem> AddWhereLinkConditions(std::unique_ptr<TSQLExpressionItem> Criteria);

    // A new datasource for Source (of the class its kind asks for), last in FROM order. The group takes
    // a FROM clause of its own when it had none.
    TvqDatasource *AddNewDatasource(std::unique_ptr<TSQLFromSource> Source);

    // Called by a datasource or nested group that goes away.
    void RemoveItem(TvqQueryBuilderControlOwner *Item) { FItems.removeOne(Item); }

protected:
    std::unique_ptr<TastNode> BuildASTNode() override;

private:
    TvqDatasource *AppendDatasource(std::unique_ptr<TSQLFromSource> Source);

    TvqUnionSubQuery *FUnionSubQuery;
    std::unique_ptr<TSQLFromGroup> FFromNode;
    QList<TvqQueryBuilderControlOwner *> FItems;
};
