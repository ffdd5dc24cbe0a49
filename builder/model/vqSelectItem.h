// TvqSelectItem: one row of the column grid: an expression of the query and what the query does with
// it (output column and alias, sorting, grouping, condition type). Rows are owned by their select list.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TastNode;
class TastToken;
class TSQLExpressionItem;
class TSQLExpressionColumn;
class TSQLExpressionAggregate;
class TSQLAliasExpression;
class TSQLOrderByItem;
class TSQLSelectItem;
class TSQLFromSource;
class TSQLObjectColumn;
class TvqDatasource;
class TvqMetadataField;
class TvqSelectList;
struct TvqOutputNames;

class TvqSelectItem
{
public:
    explicit TvqSelectItem(TvqSelectList *List);
    ~TvqSelectItem();

    TvqSelectList *SelectList() const { return FSelectList; }
    // An expression item, or the * / t.* select item; null for an empty row.
    TastNode *Expression() const { return FExpression.get(); }
    TSQLExpressionItem *ExpressionItem() const;
    bool IsAllColumns() const;
    bool Output() const { return FOutput; }
    bool Grouping() const { return FGrouping; }
    int SortType() const { return FSortType; }
    int NullsOrdering() const { return FNullsOrdering; }
    int ConditionType() const { return FConditionType; }

    bool CanOutput() const;
    bool CanSort() const;
    bool CanHaveAlias() const { return CanSort(); }
    // The aggregate applied to the expression (its own argument left empty); null without one.
    TSQLExpressionAggregate *Aggregate() const { return FAggregate.get(); }
    // An aggregate is set, or one is called in the expression (sub-selects aside).
    bool IsAggregated() const;
    bool CanGroup() const { return ExpressionItem() != nullptr; }

    // The FROM source of the row's plain column reference (or of its t.*) and that reference, read from
    // the expression as it is now; null with an aggregate or for any other expression.
    TSQLFromSource *Source() const;
    TSQLObjectColumn *Column() const;
    TvqDatasource *GetDatasource() const;
    // The row shows the column Name of From (a null Name: From's t.*).
    bool ShowsField(const TSQLFromSource *From, const TastToken *Name) const;
    // The field of the box's field list that Column names, or null.
    TvqMetadataField *GetMetadataField() const;
    // The row shows a field of Datasource (an empty Name: its t.*), bound to it; a grouped list groups it.
    void SetField(TvqDatasource *Datasource, const QString &Name);
    // The names the row gives the result: its alias, its field's (or column's) name, or for a * or t.*
    // row every field name of the boxes it covers.
    QStringList GetResultColumnNames() const;
    // A virtual calculated field is shown under its own name in a subquery.
    void AddFieldNameAsAlias();

    // The grid's cells. Setters change their own field and mark the list changed when something did.
    QString GetExpressionText() const;
    void SetExpressionText(const QString &Text);
    // The Expression cell as typed: a new row is shown, a grouped list groups it, a hidden condition row
    // gets "=TRUE" in the criteria columns in use, and a clashing column name is resolved or reported.
    void EditExpressionText(const QString &Text);
    // Some other output row gives one of this output row's result names.
    bool HasNamingConflict() const;
    QString GetAliasText() const;
    void SetAliasText(const QString &Text);
    void SetOutput(bool Value);
    // A sort type with its nulls order as the grid shows it, in the language in force: "Ascending",
    // "Descending Nulls Last"; empty for no sort (0).
    static QString SortTypeName(int SortType, int NullsOrdering);
    QString GetSortTypeText() const;
    void SetSortTypeText(const QString &Text);
    QString GetSortOrderText() const;
    void SetSortOrderText(const QString &Text);
    void SetSortType(int Value);
    void SetGrouping(bool Value);
    void SetConditionType(int Value);
    // The grid's rules: the first grouped row groups every output or sorted row; a row taken out of
    // the grouping is hidden and unsorted; a row for groups is grouped.
    void EditGrouping(bool Value);
    void EditConditionType(int Value);
    void EditOutput(bool Value);
    // The Group By cell: "Where", "Group By" or "Having" ('' for an empty row).
    QString GetGroupingTypeText() const;
    void SetGroupingTypeText(const QString &Text);
    // The Aggregate cell: "Name", "Name Distinct" or "Name Unique"; '' without aggregate.
    QString GetAggregateText() const;
    // Sets the aggregate by name and groups the other output rows of an ungrouped list.
    void SetAggregateText(const QString &Text);
    // The name with an optional trailing Distinct / All / Unique; a name of no list is ignored.
    void SetAggregateByText(const QString &Text);
    void SetAggregate(std::unique_ptr<TSQLExpressionAggregate> Node);
    // The pick list: '' first, then the names the row may take, Distinct forms after theirs.
    QStringList GetAggregateNames() const;
    // Splits a loaded aggregate call into aggregate and argument; settles an unassigned condition type.
    void NormalizeAggregate();
    // Gives the row a free alias made of its field or column name ("Column" else), after the aggregate.
    void MakeAutoAlias();
    // After an expression or output edit: an automatic alias for a clashing or unnamed column.
    void ApplyAliasRules(int MessageID);
    // Frees expression, alias and sort; Output and the aggregate are kept.
    void Clear();

    // Criteria cells: GetCriterion(I) is the condition of criteria column I, null for an empty cell;
    // the count runs up to the last cell that holds one. A cell's condition leaves out the row's
    // expression (its subject).
    int GetCriteriaCount() const { return FCriteria.empty() ? 0 : FCriteria.back().Column + 1; }
    TSQLExpressionItem *GetCriterion(int Index) const;
    QString GetCriterionText(int Index) const;
    // The criteria parser: typed text becomes a condition on the row's expression.
    void SetCriterionText(int Index, const QString &Text);
    void SetCriterion(int Index, std::unique_ptr<TSQLExpressionItem> Node);
    // A loaded condition joined with AND to the cell's condition.
    void AddCriterion(int Index, std::unique_ptr<TSQLExpressionItem> Node);
    bool HasNoCriteria() const { return FCriteria.empty(); }
    bool CanHaveCriteria() const { return ExpressionItem() != nullptr || (IsAllColumns() && FAggregate); }

    // "= value" for a cell text: a string compared with "=", or with Like when it holds "%".
    std::unique_ptr<TSQLExpressionItem> MakeValueCriterion(const QString &Text) const;
    std::unique_ptr<TSQLExpressionItem> MakeNumberCriterion(const QString &Text) const;
    std::unique_ptr<TSQLExpressionItem> MakeLikeCriterion(const QString &Text) const;
    std::unique_ptr<TSQLExpressionItem> MakeOperatorCriterion(const QString &Operator,
                                                              const QString &Text) const;

    // Takes a select item or expression over (its expression and alias leave the node); Bind binds the
    // names of a freshly parsed node, a loaded one comes bound.
    void SetFromASTNode(std::unique_ptr<TastNode> Node, bool Bind);
    // The loaded ORDER BY item, expression included, written back as it stood until the row changes.
    void SetOrderByTemplate(std::unique_ptr<TSQLOrderByItem> Item);

    // Copies for the built tree (the caller owns them; null when the row has nothing to give).
    std::unique_ptr<TSQLExpressionItem> BuildExpression() const;
    std::unique_ptr<TSQLSelectItem> BuildSelectItemNode() const;
    // Names: the list's output names (TvqSelectList::OutputNames) where the query has unions, else null.
    std::unique_ptr<TSQLOrderByItem> BuildOrderByItem(const TvqOutputNames *Names) const;
    // Same SQL text as Node (virtual names expanded).
    bool SameExpression(TSQLExpressionItem *Node) const;
    // The alias name, or the column name of a plain column reference; '' otherwise.
    QString ResultName() const;

private:
    friend class TvqSelectList;
    void SetAliasInternal(const QString &Text);
    // In a query with unions (Names given), an output row's one result name as a column of the result,
    // written as the SELECT list writes it; null when the row has no such name or another output row gives
    // it too.
    std::unique_ptr<TSQLExpressionColumn> BuildResultColumn(const TvqOutputNames *Names) const;
    void Changed();
    void DropSortExpression();
    // Drops the cells left empty.
    void CompactCriteria();
    // The cell of criteria column Column, made (empty) when there is none.
    std::unique_ptr<TSQLExpressionItem> &CriterionCell(int Column);
    // The dialect's aggregate names: extra, DISTINCT-capable, asterisk (for a * / t.* row only the last).
    // After a new expression: an aggregate it cannot take goes, one without DISTINCT form loses its
    // quantifier.
    void KeepAggregateAllowed();
    void GetAggregateLists(QStringList &Extra, QStringList &Distinct, QStringList &Asterisk) const;
    std::unique_ptr<TSQLExpressionItem> MakeStringComparison(const QString &Operator,
                                                             const QString &Value) const;

    TvqSelectList *FSelectList;
    std::unique_ptr<TastNode> FExpression;
    // "expression As alias", or MS SQL's "alias = expression" as it was read.
    std::unique_ptr<TSQLAliasExpression> FAlias;
    std::unique_ptr<TSQLExpressionAggregate> FAggregate;
    std::unique_ptr<TSQLOrderByItem> FOrderByTemplate;
    // The cells that hold a condition, by column. A chain of ORs gives each row one cell, the further to
    // the right the later the row: a place for every column before it made such a chain quadratic.
    struct TCriterionCell
    {
        int Column;
        std::unique_ptr<TSQLExpressionItem> Condition;
    };
    std::vector<TCriterionCell> FCriteria;
    bool FOutput = false;
    bool FGrouping = false;
    // The place of the row's expression in the GROUP BY list it was read from (-1: none): where the
    // list's order is part of its meaning (ROLLUP) the grouped rows are written in that order.
    int FGroupPosition = -1;
    std::uint8_t FSortType = 0;
    std::uint8_t FNullsOrdering = 0;
    std::uint8_t FConditionType = 1;
};
