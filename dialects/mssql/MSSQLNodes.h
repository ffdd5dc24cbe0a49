// The Transact-SQL parts the shared syntax tree does not model: COLLATE, COMPUTE, the full-text
// predicates and table functions, and the extenders that hold and write TOP and INTO of a SELECT block,
// the COLLATE of an expression, GROUP BY ALL and WITH CUBE/ROLLUP, COMPUTE/FOR/OPTION of a statement
// and the table hints of a FROM source.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"

#include <cstdint>

class TSQLQualifiedName;
class TSQLObjectColumn;
class TSQLExpressionsList;
class TSQLSubQueryTopRows;

// "Collate name".
class TMSSQLCollate : public TastNode
{
    AST_CLASS(TMSSQLCollate, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastTokenIdentifier> Collation;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Sum(a)" of a COMPUTE clause.
class TSQLComputeItem : public TastNode
{
    AST_CLASS(TSQLComputeItem, TastNode)
public:
    using TastNode::TastNode;
    TastField<TSQLQualifiedName> FunctionName;
    TastField<TSQLExpressionItem> Argument;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Compute item, item [By e, e]"; the list holds the items.
class TSQLComputeClause : public TastNodeWithList
{
    AST_CLASS(TSQLComputeClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TastField<TSQLExpressionsList> ByList;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Contains(column, 'text')" or "FreeText(*, 'text')"; a condition.
class TSQLExpressionFulltextSearchItem : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionFulltextSearchItem, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TastTokenKeyword> Keyword;
    // Empty: all columns ("*").
    TastField<TSQLObjectColumn> Column;
    TastField<TastTokenString> SearchText;
    bool IsCondition() const override { return true; }
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "ContainsTable(t, column, 'text'[, n])" or "FreeTextTable(...)" as a FROM source; the table is the
// inherited object name.
class TSQLFromFullTextQuery : public TSQLFromObject
{
    AST_CLASS(TSQLFromFullTextQuery, TSQLFromObject)
public:
    using TSQLFromObject::TSQLFromObject;
    TastField<TastTokenKeyword> Keyword;
    TastField<TSQLObjectColumn> Column;
    TastField<TastTokenString> SearchText;
    TastField<TastTokenNumber> RankLimit;
    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The COLLATE of an expression, written after it. Not attached to the nodes whose operand chains are
// written in a loop (binary operators, method calls): a collation binds to a primary, never to them.
class TMSSQLExpressionItemExtender : public TastOptionalExtender
{
    AST_CLASS(TMSSQLExpressionItemExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    TastField<TMSSQLCollate> Collation;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// TOP and INTO of a SELECT block; it writes the whole block.
class TMSSQLSubQuerySelectExpressionExtender : public TastExtender
{
    AST_CLASS(TMSSQLSubQuerySelectExpressionExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    // A TSQLSubQueryTopRows or TSQLSubQueryTopPercent.
    TastField<TSQLSubQueryTopRows> Top;
    TastField<TSQLQualifiedName> IntoTarget;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a block without the clauses that
    // BuildNodeSQL leaves out (WINDOW), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// GROUP BY ALL ... WITH CUBE / WITH ROLLUP.
class TMSSQLGroupByListExtender : public TastOptionalExtender
{
    AST_CLASS(TMSSQLGroupByListExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    bool All = false;
    // 0 none, 1 CUBE, 2 ROLLUP.
    std::uint8_t WithOption = 0;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// COMPUTE, FOR and OPTION of a statement, written after its ORDER BY in that order.
class TMSSQLSubSelectStatementExtender : public TastOptionalExtender
{
    AST_CLASS(TMSSQLSubSelectStatementExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    TastField<TSQLComputeClause> ComputeClause;
    TastField<TastNodeWithList> ForClause;
    TastField<TastNodeWithList> OptionClause;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The table hints of a FROM source ("With (NoLock, Index(i))"), written after its alias.
class TMSSQLFromSourceExtender : public TastOptionalExtender
{
    AST_CLASS(TMSSQLFromSourceExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    TastField<TastNodeWithList> Hints;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
