// The PostgreSQL parts the shared syntax tree does not model: the INTO clause of a SELECT block,
// OPERATOR(schema.op), positional parameters ($n), array subscripts and slices, and the extenders that
// hold and write a block's INTO clause and a statement's LIMIT and OFFSET.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"

#include <cstdint>

class TSQLQualifiedName;
class TSQLLimit;
class TSQLOffset;

// "Into [Temporary] Table name" (TEMP is written Temporary, TABLE always).
class TPgSQLSelectIntoClause : public TastNode
{
    AST_CLASS(TPgSQLSelectIntoClause, TastNode)
public:
    using TastNode::TastNode;
    bool Temporary = false;
    TastField<TSQLQualifiedName> TableName;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Operator(schema.op)", or "Operator(op)" without a schema.
class TPGSQLOperator : public TSQLOperator
{
    AST_CLASS(TPGSQLOperator, TSQLOperator)
public:
    using TSQLOperator::TSQLOperator;
    TastField<TastTokenIdentifier> Schema;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "$n".
class TPGSQLPositionalParam : public TSQLExpressionItem
{
    AST_CLASS(TPGSQLPositionalParam, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    std::int32_t Number = 0;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "operand[index]" or the slice "operand[index:upper]".
class TPGSQLExpressionArraySelection : public TSQLExpressionExpressionItem
{
    AST_CLASS(TPGSQLExpressionArraySelection, TSQLExpressionExpressionItem)
public:
    using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
    TastField<TSQLExpressionItem> Index;
    // Null for a plain subscript.
    TastField<TSQLExpressionItem> UpperBound;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The INTO clause of one SELECT block; it writes the whole block, INTO between the select list and FROM.
class TPgSQLSubQuerySelectExpressionExtender : public TastExtender
{
    AST_CLASS(TPgSQLSubQuerySelectExpressionExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    TastField<TPgSQLSelectIntoClause> IntoClause;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a block without the clauses that
    // BuildNodeSQL leaves out (the trailing clause, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// The LIMIT and OFFSET parts of a statement, written after it: one that holds neither writes the statement
// as it writes itself.
class TPgSQLSubSelectStatementExtender : public TastOptionalExtender
{
    AST_CLASS(TPgSQLSubSelectStatementExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    TastField<TSQLLimit> LimitPart;
    TastField<TSQLOffset> OffsetPart;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
