// TvqUnionSubQuery: one SELECT block of a query, edited on one panel: its FROM tree (datasource group),
// its column grid (select list) and the block's other clauses, kept in its own syntax-tree node.
#pragma once

#include "builder/model/vqUnionGroup.h"

#include <QPoint>

class TSQLFromSource;
class TastTokenIdentifier;
class TvqDatasourceGroup;
class TvqLink;
class TvqMenuItem;
class TvqMetadataObject;
class TvqMetadataRelation;
class TSQLWithClauseItem;
class TvqSelectList;

class TvqUnionSubQuery : public TvqQueryBase
{
public:
    // Group: the group it is about to join (see TvqQueryBase).
    TvqUnionSubQuery(TvqSubQuery *Query, TvqQueryBuilder *Builder, TvqUnionGroup *Group = nullptr);
    void BeforeDestruction() override;
    // Whether the block's own ORDER BY was read where it stands, unbracketed: it is written so.
    bool OrderByAsRead() const { return FOrderByAsRead; }

    TvqSelectList *SelectList() const { return FSelectList; }
    TvqDatasourceGroup *DatasourceGroup() const { return FDatasourceGroup; }
    // The block's own node (not a copy): select mode, limits, dialect clauses.
    TSQLSubQuerySelectExpression *GetSelectExpression() const;
    std::unique_ptr<TSQLSubQuerySelectExpression> GetSelectExpressionCopy();

    // Takes S over: FROM, select list, GROUP BY, WHERE and HAVING move into the model; the rest stays.
    void LoadFromExpression(std::unique_ptr<TSQLSubQuerySelectExpression> S);

    // Whether no datasource of this block is referred to by the name Alias (case-insensitive).
    // Except, when given, is left out (a box may take its own name in another letter case).
    bool IsAliasUnique(const QString &Alias, const TvqDatasource *Except = nullptr) const;
    // Text, else Text followed by 1, 2, 3 ... : the first name no datasource is referred to by.
    QString MakeUniqueAlias(const QString &Text) const;
    // How the block's other clauses refer to Source: its alias, else its object's own name (the last
    // part), else the CTE it reads; empty for a source without any name.
    // WithAlias False: the name the source would go by without its alias.
    static QString GetSourceReferenceName(const TSQLFromSource *Source, bool WithAlias = true);

    // Adding boxes. AddDatasource takes Source over, binds it in this block's name scope, gives it a
    // unique alias where its name is taken or missing, and puts it last in the top group at Point; a
    // Point of (0, 0) leaves the box to find a free place. Raises when the builder has no dialect.
    TvqDatasource *AddDatasource(std::unique_ptr<TSQLFromSource> Source, QPoint Point = QPoint());
    // A FROM object for ObjectName (parsed as a qualified name), aliased when Alias is not empty.
    TvqDatasource *AddObject(const QString &ObjectName, const QString &Alias = QString());
    // The other ways in, each ending in AddDatasource (null when refused): a FROM source with a copy of
    // Alias; a FROM object parsed from Text (a dropped text; refused at its token); a metadata object;
    // a procedure call whose arguments OnQueryProcedureParameters or the parameters dialog supply; a
    // derived table of an empty SELECT under a generated name; a reference to a CTE (aliased where its
    // name is taken); a new empty CTE of the main query and a reference to it.
    TvqDatasource *AddFromSource(std::unique_ptr<TSQLFromSource> Source, QPoint Point,
                                 const TastTokenIdentifier *Alias);
    TvqDatasource *AddFromObjectExpression(const QString &Text, QPoint Point, const QString &AliasText);
    TvqDatasource *AddMetadataObject(TvqMetadataObject *Object, QPoint Point, const QString &Alias);
    TvqDatasource *AddObjectByName(const QString &NameText, const QString &AliasText);
    TvqDatasource *AddObjectFromText(const QString &NameText, const QString &AliasText);
    TvqDatasource *AddDerivedTable();
    TvqDatasource *AddCTEReference(TSQLWithClauseItem *WithItem);
    TvqDatasource *AddNewCTE();
    // Links drawn by the user or made from metadata: the equality of two fields, a JOIN link where
    // UseJoinSyntax says so, else a WHERE link. The joined item is the later of the two boxes; a JOIN
    // link gives it an inner join when it had none.
    TvqLink *CreateLink(TvqDatasource *A, const QString &FieldA, TvqDatasource *B, const QString &FieldB);
    bool UseJoinSyntax() const;
    // Links for a box just added: from the foreign-key relations between its object and every other
    // object box (its own relations first), and from fields of the same name in boxes of other
    // objects. Each answers how many links it made.
    int CreateLinksFromRelations(TvqDatasource *Datasource);
    int CreateLinksByFieldNames(TvqDatasource *Datasource);
    // CreateLink unless OnLinkCreating refuses; OnLinkCreated follows. Relation: the foreign key the
    // link comes from, null for equal field names.
    TvqLink *CreateLinkIfAllowed(TvqDatasource *A, const QString &FieldA, TvqDatasource *B,
                                 const QString &FieldB, TvqMetadataRelation *Relation);
    // The valid link from FieldA of A to FieldB of B (one orientation only), or null.
    TvqLink *FindLink(TvqDatasource *A, const QString &FieldA, TvqDatasource *B, const QString &FieldB) const;
    // The top-left point of the first free cell of the design pane where Datasource's box fits.
    QPoint FindFreeBoxPosition(TvqDatasource *Datasource) const;

    TvqNodeControl *GetTabSheet() const { return GetControl(0); }
    TvqNodeControl *GetUnionButton() const { return GetControl(1); }
    TvqNodeControl *GetUnionOperatorControl() const override { return GetControl(2); }

    // Union editing (the union bar's popup).
    void MoveLeft();
    void MoveRight();
    void EncloseInBrackets();
    void RemoveUnionSubQuery();
    TvqUnionSubQuery *AddNewUnionSubQuery();
    // A new operand after this one's group members, holding a copy of this SELECT block with every box
    // in the place of the box it copies; it becomes the active union subquery.
    TvqUnionSubQuery *DuplicateUnionSubQuery();

    // Menus, filled into the builder's shared popup and offered to OnValidatePopupMenu: the design
    // pane's (DesignArea: the control it pops up over) and the union button's; each item is enabled as
    // far as the dialect allows it here.
    TvqPopupMenu *BuildDesignAreaPopupMenu(TvqNodeControl *DesignArea);
    TvqPopupMenu *GetPopupMenu(TvqNodeControl *Control) override;
    // New, copied and bracketed SELECTs and the removal of this one, under Parent (null: the top).
    void AddUnionMenuItems(TvqMenuItem *Parent);
    // The CTEs a box may read from here: those of the main query; inside a CTE only those before it,
    // and the CTE itself from a recursive member (any SELECT but its first) where the dialect allows it.
    QList<TSQLWithClauseItem *> GetOfferedCTEs() const;

    bool DatasourceRemoved(TvqDatasource *Datasource) override;
    void ReplaceDatasource(TvqDatasource *Old, TvqDatasource *New) override;
    void CollectNameScope(TastCTEList &CTEItems, TastSourceList &Sources, bool IncludeSources) override;
    void CollectVisibleDatasources(QList<TvqDatasource *> &List) override;

protected:
    std::unique_ptr<TastNode> BuildASTNode() override;
    int GetControlCount() const override { return 3; }
    bool IsControlVisible(int Index) const override { return Index != 0; }

private:
    friend class TvqSubQuery;
    // Owner's name scope, kept for the scope generation once Collect made it (see CollectNameScope), before
    // the CTEs and sources the lists hold.
    static void CollectKeptScope(TvqQueryBuilderControlOwner *Owner, TastCTEList &CTEItems,
                                 TastSourceList &Sources,
                                 void (*Collect)(TvqQueryBuilderControlOwner *Owner, TastCTEList &CTEs,
                                                 TastSourceList &Sources));
    // The panel scrolls a box just added into view.
    TvqDatasource *ShowAdded(TvqDatasource *Datasource);

    TvqSelectList *FSelectList = nullptr;
    // The block's own ORDER BY stood unbracketed where the loaded text put it.
    bool FOrderByAsRead = false;
    // In its query's list of union subqueries.
    bool FListed = false;
    TvqDatasourceGroup *FDatasourceGroup = nullptr;
};
