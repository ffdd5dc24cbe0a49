// TvqSelectList: the column grid's model of one SELECT block: its rows (TvqSelectItem) make the select
// list, GROUP BY and ORDER BY; their criteria cells the WHERE (rows for values) and HAVING (rows for
// groups) conditions: cells of one column are joined with AND, the columns with OR.
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

class TSQLSelectItems;
class TSQLGroupByList;
class TSQLExpressionItem;
class TSQLOrderByClause;
class TSQLFromSource;
class TvqDatasource;
class TvqSelectItem;
class TvqUnionSubQuery;

// The result names the output rows of a list give, by their case-folded text, each with its row: whether a
// name is free is answered for many names at once without asking every row for its names each time.
struct TvqOutputNames
{
    QHash<QString, QList<std::pair<const TvqSelectItem *, QString>>> ByFolded;
};

class TvqSelectList : public TvqQueryBuilderControlOwner
{
public:
    explicit TvqSelectList(TvqUnionSubQuery *Owner);
    ~TvqSelectList() override;
    void BeforeDestruction() override;

    TvqUnionSubQuery *UnionSubQuery() const { return FUnionSubQuery; }

    // Rows in grid order; the last one is always empty.
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TvqSelectItem *GetItem(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    int IndexOf(const TvqSelectItem *Row) const;
    const QList<TvqSelectItem *> &SortOrder() const { return FSortOrder; }
    bool HasGrouping() const;
    TvqSelectItem *AddRow();
    TvqSelectItem *InsertEmptyRow(int Index);
    void Move(int From, int To);
    void DeleteRow(int Index);
    // The last row when it is empty, else a new one, given the expression text.
    TvqSelectItem *AddExpression(const QString &Text);

    // Rows of box fields (an empty Name stands for the box's t.*): added last, inserted at Index, found by
    // name, or taken out of the output (rows without criteria are emptied and gather at the end).
    TvqSelectItem *AddField(TvqDatasource *Datasource, const QString &Name);
    TvqSelectItem *InsertField(int Index, TvqDatasource *Datasource, const QString &Name);
    TvqSelectItem *FindField(TvqDatasource *Datasource, const QString &Name) const;
    void RemoveField(TvqDatasource *Datasource, const QString &Name);
    // The grid re-reads the rows; the cell setters it would call back meanwhile do nothing.
    void RefreshControl();
    bool GridRefreshing() const { return FGridRefreshing; }
    // Rows whose expression names one of Names through Source go; criteria cells that do are emptied.
    void RemoveColumnReferences(TSQLFromSource *Source, const QStringList &Names);
    bool DatasourceRemoved(TvqDatasource *Datasource) override;
    void ReplaceDatasource(TvqDatasource *Old, TvqDatasource *New) override;

    // Each Load takes the clause over (null allowed).
    void LoadSelectItems(std::unique_ptr<TSQLSelectItems> Items);
    void LoadGroupBy(std::unique_ptr<TSQLGroupByList> GroupBy);
    // ConditionType 1: WHERE, 2: HAVING.
    void LoadCriteria(std::unique_ptr<TSQLExpressionItem> Condition, int ConditionType);
    // InBlock 1: the ORDER BY came from the SELECT block, 0: from the statement (no effect on rows).
    void LoadOrderBy(std::unique_ptr<TSQLOrderByClause> OrderBy, int InBlock);
    void ResetConditionTypes();
    // After the lists of one block are loaded: the rows placed for GROUP BY, WHERE and HAVING items (rows
    // not output) go where those lists put them among the others, so that the text writes back as read.
    void OrderRowsAsRead();
    void NormalizeAggregates();

    // New clauses built from the model, owned by the caller (null when empty).
    std::unique_ptr<TSQLSelectItems> BuildSelectItems();
    std::unique_ptr<TSQLGroupByList> BuildGroupBy();
    // The GROUP BY node the grouping rows are written into: what a dialect keeps on it (WITH ROLLUP, ALL)
    // stays there. Made when missing.
    TSQLGroupByList *GroupByNode();
    // Which 2: the WHERE condition, 4: the HAVING condition.
    std::unique_ptr<TSQLExpressionItem> BuildCriteria(int Which);
    std::unique_ptr<TSQLOrderByClause> BuildOrderBy();

    // Names: an alias some row has; a result name no output row other than Except gives; Text, then
    // Text1, Text2 ... from Start, whichever is first free and no alias.
    bool AliasExists(const QString &Identifier) const;
    bool IsColumnNameFree(const QString &Identifier, const TvqSelectItem *Except) const;
    TvqOutputNames OutputNames() const;
    // IsColumnNameFree, answered from the output rows' names gathered before.
    static bool IsColumnNameFree(const TvqOutputNames &Names, const QString &Identifier,
                                 const TvqSelectItem *Except);
    QString MakeUniqueAlias(const QString &Text, int Start) const;
    // Every output row whose alias clashes with another column gets an automatic alias.
    void ResolveNamingConflicts();

    // Condition-type sets: bit 0 type 0 (unassigned while loading), bit 1 Where, bit 2 Having.
    int GetCriteriaColumnCountFor(int Types);
    int GetCriteriaColumnCount() { return GetCriteriaColumnCountFor(7); }
    QList<TvqSelectItem *> GetRowsWithCriterion(int Index, int Types) const;

    // Binds the names of a row's node in this block's scope.
    void BindNode(TastNodeBase *Node);
    // A row's edit: the trailing empty row is kept, and the change is delivered.
    void RowChanged();

protected:
    std::unique_ptr<TastNode> BuildASTNode() override;
    int GetControlCount() const override { return 1; }
    // The grid re-reads the rows and the boxes their checked fields.
    void AfterChanged() override;

private:
    friend class TvqSelectItem;
    // The rows of the list by the text their expression is compared by (SameExpression) and by result
    // name, for the span of one load: an item looked up is written once and meets only the rows of its
    // own text or name. Looking at every row for every item made a long ORDER BY, GROUP BY or WHERE
    // quadratic. Rows do not change their expression during a load; the rows it places are added.
    class TRowLookup
    {
    public:
        using TAccept = std::function<bool(TvqSelectItem *)>;
        explicit TRowLookup(const TvqSelectList &List);
        void Add(TvqSelectItem *Row);
        // The first row in grid order that is the same expression as E and that Accept takes.
        TvqSelectItem *Same(TSQLExpressionItem *E, const TAccept &Accept) const;
        // The row of the same expression as E that Accept takes: Previous itself, or of several the first
        // after Previous in grid order, else the first.
        TvqSelectItem *SameAfter(TSQLExpressionItem *E, TvqSelectItem *Previous, const TAccept &Accept) const;
        // The rows whose expression is written as E is, in no set order (null for none); their context
        // may be another than E's.
        const QList<TvqSelectItem *> *SameText(TSQLExpressionItem *E) const;
        // The row's place in the grid (rows keep their places during a load).
        qsizetype At(const TvqSelectItem *Row) const;
        // The first row in grid order whose ResultName is Name, case aside, and that Accept takes.
        TvqSelectItem *Named(const QString &Name, const TAccept &Accept);
        // The leading rows known to hold an expression (PlaceExpression's Known): the rows a load places
        // go each into the first empty row, which is then not looked for from the top again.
        size_t Filled = 0;

    private:
        TvqSelectItem *First(const QList<TvqSelectItem *> &Rows, const TAccept &Accept) const;
        void AddName(TvqSelectItem *Row);
        // Puts the rows added since the last look-up into FByText or FLong.
        void WriteRows() const;
        // Row by its text into FByText, or into FLong when the text is longer than FLimit.
        void WriteRow(TvqSelectItem *Row) const;
        // Writes the rows of FLong again up to Limit (more than FLimit).
        void RaiseLimit(qsizetype Limit) const;

        const TvqSelectList &FList;
        mutable QHash<QString, QList<TvqSelectItem *>> FByText;
        mutable QList<TvqSelectItem *> FUnwritten;
        // Rows are written up to FLimit characters: those longer stay in FLong, not written to their end,
        // until a look-up for as long a text raises the limit. A row holding a subquery nested below it,
        // at every level of a nesting, was written whole at each level.
        mutable QList<TvqSelectItem *> FLong;
        mutable qsizetype FLimit = 256;
        // The length of the longest text in FByText.
        mutable qsizetype FLongest = 0;
        // By case-folded name; made on the first look-up by name (only ORDER BY asks).
        QHash<QString, QList<TvqSelectItem *>> FByName;
        bool FNamed = false;
        // Places by row; made on the first look-up of a place.
        mutable QHash<const TvqSelectItem *, qsizetype> FAt;
    };

    // The rows of one list a load read (the output rows, the GROUP BY, one criteria column of WHERE or
    // HAVING) in the order read; Placed tells the rows placed for it from those found already there.
    struct TReadList
    {
        std::vector<TvqSelectItem *> Rows;
        std::vector<bool> Placed;
        // The place of the last row found (not placed) for the list, -1 before one.
        qsizetype LastFoundAt = -1;
        void Add(TvqSelectItem *Row, bool IsPlaced)
        {
            Rows.push_back(Row);
            Placed.push_back(IsPlaced);
        }
        void Clear()
        {
            Rows.clear();
            Placed.clear();
            LastFoundAt = -1;
        }
    };

    // Keeps a list read for OrderRowsAsRead; Read may be emptied and filled again after.
    void KeepRead(TReadList &Read);
    void KeepTrailingEmptyRow();
    // Rows whose expression Uses answers True for go; criteria cells it answers True for are emptied.
    void RemoveRowsAndCells(const std::function<bool(TastNodeBase *)> &Uses);
    // Into the first row without expression. Known, when given, counts leading rows known to hold one:
    // the search starts there and it is moved on, so a list placed row by row is not searched anew.
    TvqSelectItem *PlaceExpression(std::unique_ptr<TastNode> Node, int ConditionType,
                                   size_t *Known = nullptr);
    void LoadConjunction(TRowLookup &Rows, TReadList &Read, int Index,
                         std::unique_ptr<TSQLExpressionItem> Node, int Type);
    void LoadCriterionPart(TRowLookup &Rows, TReadList &Read, int Index,
                           std::unique_ptr<TSQLExpressionItem> Node, int Type);

    TvqUnionSubQuery *FUnionSubQuery;
    std::vector<std::unique_ptr<TvqSelectItem>> FItems;
    QList<TvqSelectItem *> FSortOrder;
    std::unique_ptr<TSQLSelectItems> FSelectItemsTemplate;
    // The loaded SELECT list had no item at all (PostgreSQL's zero columns): it is written empty, not
    // as "*", while no row is output.
    bool FNoColumnsAsRead = false;
    std::unique_ptr<TSQLGroupByList> FGroupByTemplate;
    std::unique_ptr<TSQLOrderByClause> FOrderByTemplate;
    // The lists of two rows or more read since the select items were loaded, until OrderRowsAsRead. A list
    // of one row orders nothing: only its row is kept, and whether a row was placed for it (a long OR
    // makes one per item).
    std::vector<TReadList> FReadLists;
    std::vector<TvqSelectItem *> FReadSingles;
    bool FSinglePlaced = false;
    bool FGridRefreshing = false;
};
