// TvqSubQuery (any SELECT statement of the model: the main query, a CTE, a derived table, an expression
// subquery), TvqQuery (the main query), and TvqSubSelectStatementProxy, which stands in a syntax tree for
// a sub-select whose model subquery it owns.
#pragma once

#include "builder/model/vqUnionGroup.h"
#include "sqlcore/nodes/sqlSelect.h"

class TSQLWithClause;
class TSQLWithClauseItem;
class TvqDatasource;
class TvqDatasourceQuery;
class TvqMetadataFieldsList;

// The parameters of one LoadSubQueries walk.
class TInternalSubqueriesLoader : public TastSubSelectLoader
{
public:
    TvqQueryBuilderControlOwner *Owner = nullptr;
    TastNodeBase *ASTNode = nullptr;
    TvqQueryBuilder *Builder = nullptr;
};

// An unowned list of queries.
class TvqSubQueriesList
{
public:
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TvqSubQuery *GetItem(int Index) const { return FItems.at(Index); }
    void Add(TvqSubQuery *Query) { FItems.append(Query); }
    void Remove(TvqSubQuery *Query) { FItems.removeOne(Query); }
    int IndexOf(const TvqSubQuery *Query) const { return int(FItems.indexOf(Query)); }
    void Move(int From, int To) { FItems.move(From, To); }

private:
    QList<TvqSubQuery *> FItems;
};

class TvqSubQuery : public TvqUnionGroup
{
public:
    TvqSubQuery(TvqQueryBuilderControlOwner *Parent, TvqQueryBuilder *Builder);
    ~TvqSubQuery() override;
    void BeforeDestruction() override;

    virtual bool IsSubQuery() const { return true; }
    bool IsMainQuery() const { return !IsSubQuery(); }
    TvqSubQuery *ParentSubQuery() const { return FParentSubQuery; }
    const TvqSubQueriesList &ChildSubQueries() const { return FChildSubQueries; }
    // The query's own statement node (WITH clause, statement-level clauses), not a copy.
    TSQLSubSelectStatement *GetStatement() const;
    TvqMetadataFieldsList *OutputFields() const { return FOutputFields.get(); }

    // Takes Statement over and rebuilds the query's operands from it.
    virtual void LoadFromStatement(std::unique_ptr<TSQLSubSelectStatement> Statement);

    TvqUnionSubQuery *GetFirstUnionSubQuery() const;
    bool HasUnions() const;
    const QList<TvqUnionSubQuery *> &UnionSubQueries() const { return FUnionSubQueries; }
    void SyncUnionSubQueryOrder();
    // After Operand came from no group and was appended to one, or left its group for none: the list
    // put in tree order, as SyncUnionSubQueryOrder does, where the change does not leave it so already.
    void OperandJoined(TvqQueryBase *Operand);
    void OperandLeft(TvqQueryBase *Operand);
    // The operand tree changed where the list is not put in order at once.
    void ForgetUnionOrder() { FUnionOrderKnown = false; }

    TvqUnionSubQuery *ActiveUnionSubQuery() const { return FActiveUnionSubQuery; }
    void SetActiveUnionSubQuery(TvqUnionSubQuery *UnionSubQuery);
    void ShowActiveUnionSubQuery();

    // What the query stands for (set by the proxy that owns it).
    TSQLWithClauseItem *CTEItem() const { return FCTEItem; }
    TvqDatasourceQuery *DerivedTableDatasource() const { return FDerivedTableDatasource; }
    TvqQueryBuilderControlOwner *SelectItem() const { return FSelectItem; }
    bool IsCTE() const { return FCTEItem != nullptr; }
    bool IsDerivedTable() const { return FDerivedTableDatasource != nullptr; }

    // CTEs of this query's WITH clause.
    TSQLWithClauseItem *AddCTE(const TSQLSubSelectStatement *Statement, const TastTokenIdentifier *Name);
    TSQLWithClauseItem *InsertCTE(int Index, const TSQLSubSelectStatement *Statement,
                                  const TastTokenIdentifier *Name);
    // For a CTE: the main query's WITH clause; else null.
    TSQLWithClause *GetCTEList() const;
    int GetCTEIndex() const;
    // A name the CTE may take: no other CTE of its WITH clause has it, and no FROM source where the CTE
    // can be read goes by it or reads an object of that name (the CTE's own readers aside).
    bool IsCTENameUnique(const TastTokenIdentifier &Name) const;
    void RenameCTE(const TastTokenIdentifier &Name);
    // After the user's Yes: the WITH item goes, and with it this subquery and the datasources that read
    // the CTE. Answers whether it was deleted; this object is gone when it answers True.
    bool DeleteCTE();
    // Asks for a new name (refused with a message when empty or taken) and renames the CTE with it.
    void RenameCTEDialog();
    // A CTE's tab menu: Delete CTE, Rename CTE...; null for other queries.
    TvqPopupMenu *GetPopupMenu(TvqNodeControl *Control) override;

    TvqNodeControl *GetTabSheet() const { return GetControl(0); }
    void RealignTab();
    QString GetTabCaption();
    void UpdateTabCaption();

    bool NeedsControls() const override;
    // The controls, then the active union subquery's panel shown.
    void CreateControls() override;
    void CollectNameScope(TastCTEList &CTEItems, TastSourceList &Sources, bool IncludeSources) override;
    void CollectVisibleCTEs(TastCTEList &List) override;

protected:
    std::unique_ptr<TastNode> BuildASTNode() override;
    int GetControlCount() const override { return 1; }
    bool IsControlVisible(int Index) const override
    {
        Q_UNUSED(Index);
        return false;
    }
    void AfterChanged() override;

private:
    friend class TvqSubSelectStatementProxy;
    friend class TvqUnionSubQuery;
    void UpdateCTEFields(TObject *Sender);
    // After a change of the CTE's columns in the design: its written column list follows them.
    void KeepCTEColumnListInStep();
    // The datasources of the whole builder whose FROM object names this CTE.
    QList<TvqDatasource *> CTEReaders() const;
    TSQLWithClauseItem *NewCTEItem(std::unique_ptr<TSQLSubSelectStatement> Statement,
                                   const TastTokenIdentifier *Name, int Index);

    TvqSubQuery *FParentSubQuery = nullptr;
    TvqSubQueriesList FChildSubQueries;
    TvqUnionSubQuery *FActiveUnionSubQuery = nullptr;
    QList<TvqUnionSubQuery *> FUnionSubQueries;
    // Known: FUnionSubQueries is in the order SyncUnionSubQueryOrder gives: the first FUnionsInTree are
    // the operand tree's union subqueries in tree order, the others sit in no group of it. Operands added
    // one after the other at the end of the tree (a statement loading) or freed last first keep it so,
    // without a walk of the tree each.
    bool FUnionOrderKnown = false;
    int FUnionsInTree = 0;
    void ListUnionSubQuery(TvqUnionSubQuery *UnionSubQuery);
    // Takes the union subquery at Index out of the list.
    void UnlistUnionSubQuery(qsizetype Index);
    // Whether Operand is its group's last, that group its group's last, and so on up to this query.
    bool EndsTree(const TvqQueryBase *Operand) const;
    std::unique_ptr<TvqMetadataFieldsList> FOutputFields;
    TSQLWithClauseItem *FCTEItem = nullptr;
    // The names of the output fields that the CTE's column list entries named at the last update, entry
    // by entry: an entry stays with its column when columns come, go or move.
    QStringList FCTEListFieldNames;
    TvqDatasourceQuery *FDerivedTableDatasource = nullptr;
    TvqQueryBuilderControlOwner *FSelectItem = nullptr;
};

class TvqQuery : public TvqSubQuery
{
public:
    explicit TvqQuery(TvqQueryBuilder *Builder);
    bool IsSubQuery() const override { return false; }

protected:
    void AfterChanged() override;
};

class TvqSubSelectStatementProxy : public TSQLSubSelectStatementProxy
{
    AST_CLASS(TvqSubSelectStatementProxy, TSQLSubSelectStatementProxy)
public:
    TvqSubSelectStatementProxy(TastContextBase *Context, TastSubSelectLoader *Loader, TastNodeBase *Parent,
                               std::unique_ptr<TastNodeBase> Statement);
    ~TvqSubSelectStatementProxy() override;

    TvqSubQuery *SubQuery() const { return FSubQuery; }
    TvqQueryBuilderControlOwner *OwnerNode() const { return FOwnerNode; }
    TastNodeBase *ASTNode() const { return FASTNode; }

    std::unique_ptr<TSQLSubSelectStatement> GetStatement(TastContextBase *Context) const override;
    TSQLSubQuerySelectExpression *GetFirstSelectExpression() const override;
    // Writes the subquery's kept node; a copy made only to be written would copy every level below it.
    bool BuildSQLUnframed(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

private:
    void UpdateOutputFields(TObject *Sender);
    void SubQueryFreed(TObject *Sender);

    TvqSubQuery *FSubQuery = nullptr;
    TvqQueryBuilderControlOwner *FOwnerNode = nullptr;
    TastNodeBase *FASTNode = nullptr;
};
