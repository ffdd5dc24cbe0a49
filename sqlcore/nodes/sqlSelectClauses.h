// Clauses of a SELECT block: select mode, select list and aliases, GROUP BY, ORDER BY, WITH, WINDOW.
#pragma once

#include "sqlcore/ast/astLateOwned.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/nodes/sqlValues.h"

#include <cstdint>

class TSQLBuilderItemsListFormat;
class TSQLSubSelectStatement;
class TvqMetadataFieldsList;

// ALL / DISTINCT / DISTINCTROW / UNIQUE after SELECT; the base writes nothing.
class TSQLSubQuerySelectMode : public TastNode
{
    AST_CLASS(TSQLSubQuerySelectMode, TastNode)
public:
    using TastNode::TastNode;
};

#define SQL_SELECT_MODE(Cls)                                                                                 \
    class Cls : public TSQLSubQuerySelectMode                                                                \
    {                                                                                                        \
        AST_CLASS(Cls, TSQLSubQuerySelectMode)                                                               \
    public:                                                                                                  \
        using TSQLSubQuerySelectMode::TSQLSubQuerySelectMode;                                                \
        void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;                     \
    };
SQL_SELECT_MODE(TSQLSubQuerySelectModeAll)
SQL_SELECT_MODE(TSQLSubQuerySelectModeDistinct)
SQL_SELECT_MODE(TSQLSubQuerySelectModeDistinctRow)
SQL_SELECT_MODE(TSQLSubQuerySelectModeUnique)
#undef SQL_SELECT_MODE

// An alias of a select-list expression; Name is an identifier or a string token.
class TSQLAliasExpression : public TastNode
{
    AST_CLASS(TSQLAliasExpression, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastToken> Name;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "alias = expression" (written before the expression by the select item).
class TSQLAliasEqualsExpression : public TSQLAliasExpression
{
    AST_CLASS(TSQLAliasEqualsExpression, TSQLAliasExpression)
public:
    using TSQLAliasExpression::TSQLAliasExpression;
};

// "expression [As] alias".
class TSQLAliasExpressionAlias : public TSQLAliasExpression
{
    AST_CLASS(TSQLAliasExpressionAlias, TSQLAliasExpression)
public:
    using TSQLAliasExpression::TSQLAliasExpression;
    bool AsWritten = false;
    void Assign(const TPersistent *Source) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A list of alias nodes written one after the other (column-alias lists).
class TastAliasExpressionsList : public TastNodeWithList
{
    AST_CLASS(TastAliasExpressionsList, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TSQLAliasExpression *GetItem(int Index) const;
};

// One item of a select list; the base writes nothing.
class TSQLSelectItem : public TastNode
{
    AST_CLASS(TSQLSelectItem, TastNode)
public:
    using TastNode::TastNode;
};

// "*".
class TSQLSelectItemAllColumns : public TSQLSelectItem
{
    AST_CLASS(TSQLSelectItemAllColumns, TSQLSelectItem)
public:
    using TSQLSelectItem::TSQLSelectItem;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "t.*"; written through the source the name is bound to.
class TSQLSelectItemAllTableColumns : public TSQLSelectItem
{
    AST_CLASS(TSQLSelectItemAllTableColumns, TSQLSelectItem)
public:
    using TSQLSelectItem::TSQLSelectItem;
    TastField<TSQLDatabaseObject> ObjectName;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "expression [As alias]" or "alias = expression".
class TSQLSelectItemExpression : public TSQLSelectItem
{
    AST_CLASS(TSQLSelectItemExpression, TSQLSelectItem)
public:
    using TSQLSelectItem::TSQLSelectItem;
    TastField<TSQLAliasExpression> Alias;
    TastField<TSQLExpressionItem> Expression;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The select list.
class TSQLSelectItems : public TastNodeWithList
{
    AST_CLASS(TSQLSelectItems, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TSQLSelectItem *GetItem(int Index) const;
    // Items separated per ItemsFormat (null: "," and a space of kind 2).
    void BuildItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                       TSQLBuilderItemsListFormat *ItemsFormat);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// GROUP BY items. Grouping: 0 plain, 1 Cube, 2 Rollup.
class TSQLGroupByList : public TSQLExpressionsList
{
    AST_CLASS(TSQLGroupByList, TSQLExpressionsList)
public:
    using TSQLExpressionsList::TSQLExpressionsList;
    bool AllColumns = false;
    std::uint8_t Grouping = 0;
    static void BuildGroupByKeywordSQL(TSQLBuilder *Builder);
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "expression [Desc] [Nulls First|Last] [extra]". NullsOrder: 0 none, 1 first, 2 last.
class TSQLOrderByItem : public TastNode
{
    AST_CLASS(TSQLOrderByItem, TastNode)
public:
    using TastNode::TastNode;
    TastField<TSQLExpressionItem> Expression;
    bool Descending = false;
    std::uint8_t NullsOrder = 0;
    TastField<TastNode> ExtraClause;

    void BuildDirectionSQL(TSQLBuilder *Builder);
    void BuildNullsOrderSQL(TSQLBuilder *Builder);
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// ORDER BY items; the keywords are written by whoever places the clause.
class TSQLOrderByClause : public TastNodeWithList
{
    AST_CLASS(TSQLOrderByClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    bool Siblings = false;
    TSQLOrderByItem *GetItem(int Index) const;
    // "Order [Siblings] By".
    void BuildOrderByKeywordSQL(TSQLBuilder *Builder);
    void BuildItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                       TSQLBuilderItemsListFormat *ItemsFormat);
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// One common table expression: "name [(columns)] As (statement)".
class TSQLWithClauseItem : public TastNode
{
    AST_CLASS(TSQLWithClauseItem, TastNode)
public:
    explicit TSQLWithClauseItem(TastContextBase *Context) : TastNode(Context) {}
    TastField<TastTokenIdentifier> Name;
    TastField<TastNodeWithList> ColumnList;
    TastField<TSQLSubSelectStatement> Statement;
    // The fields the CTE returns, built by binding; not a child. Made when first asked for. Without a
    // column list they are those of its statement's first block, whose list it shares, as the sources
    // that read it share its own: binding gives it a new list rather than change one.
    TvqMetadataFieldsList *ResultFields() const { return SharedResultFields().get(); }
    const std::shared_ptr<TvqMetadataFieldsList> &SharedResultFields() const
    {
        return FResultFields ? FResultFields : MakeResultFields();
    }
    void ShareResultFields(std::shared_ptr<TvqMetadataFieldsList> List) { FResultFields = std::move(List); }
    // A new, empty list of result fields, the one before left to those that share it.
    TvqMetadataFieldsList *NewResultFields() { return MakeResultFields().get(); }
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

private:
    const std::shared_ptr<TvqMetadataFieldsList> &MakeResultFields() const;
    mutable std::shared_ptr<TvqMetadataFieldsList> FResultFields;
};

// "With [Recursive] a As (...), b As (...)". Modifier is the token after WITH.
class TSQLWithClause : public TastNodeWithList
{
    AST_CLASS(TSQLWithClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TastField<TastToken> Modifier;
    TSQLWithClauseItem *GetItem(int Index) const;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "name As (specification)".
class TSQLWindowItem : public TastNode
{
    AST_CLASS(TSQLWindowItem, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastNode> Name;
    TastField<TastNode> Specification;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

class TSQLWindowClause : public TastNodeWithList
{
    AST_CLASS(TSQLWindowClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    static void BuildWindowKeywordSQL(TSQLBuilder *Builder);
    void BuildItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                       TSQLBuilderItemsListFormat *ItemsFormat);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes List's items separated per ItemsFormat (null: "," and a space of kind 2).
void BuildListItemsSQL(TastNodeWithList *List, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                       TSQLBuilderItemsListFormat *ItemsFormat);
