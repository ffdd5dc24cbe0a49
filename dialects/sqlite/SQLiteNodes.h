// The SQLite dialect's own tree nodes and extenders: IS between any two values, IN followed by a table,
// the COLLATE clause of an ORDER BY item, and the extenders that write a statement's LIMIT part and an
// ORDER BY item's collation. The provider registers both extenders, so every statement and ORDER BY item
// of an SQLite context carries one.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlValues.h"

#include <cstdint>

class TSQLDatabaseObject;
class TastTokenIdentifier;

// "x [Not] In t": the table without parentheses.
class TSQLiteExpressionInTable : public TSQLExpressionIn
{
    AST_CLASS(TSQLiteExpressionInTable, TSQLExpressionIn)
public:
    using TSQLExpressionIn::TSQLExpressionIn;
    TastField<TSQLDatabaseObject> Table;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x Is [Not] y": SQLite's IS compares any two values, NULL equal to NULL ("x Is Null" stays a
// TSQLExpressionIsNull).
class TSQLiteExpressionIs : public TSQLExpressionIs
{
    AST_CLASS(TSQLiteExpressionIs, TSQLExpressionIs)
public:
    using TSQLExpressionIs::TSQLExpressionIs;
    TastField<TSQLExpressionItem> Right;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "$ name": the parameter sign written apart from its name, since "$name" reads back as one identifier.
class TSQLiteDollarParameter : public TSQLExpressionParameter
{
    AST_CLASS(TSQLiteDollarParameter, TSQLExpressionParameter)
public:
    using TSQLExpressionParameter::TSQLExpressionParameter;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Collate name".
class TSQLiteCollate : public TastNode
{
    AST_CLASS(TSQLiteCollate, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastTokenIdentifier> Name;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The row count of a LIMIT part that sets no upper bound, written -1.
constexpr std::uint64_t kNoRowLimit = ~std::uint64_t(0);

// Writes a statement, then its LIMIT part (a TSQLLimit, TSQLOffsetLimit or TSQLLimitOffset) when set.
class TSQLtSubSelectStatementExtender : public TastOptionalExtender
{
    AST_CLASS(TSQLtSubSelectStatementExtender, TastOptionalExtender)
public:
    explicit TSQLtSubSelectStatementExtender(TastContextBase *Context) : TastOptionalExtender(Context) {}
    TastField<TastNode> Limit;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes an ORDER BY item as expression [Collate name] [Desc].
class TSQLOrderByItemExtender : public TastExtender
{
    AST_CLASS(TSQLOrderByItemExtender, TastExtender)
public:
    explicit TSQLOrderByItemExtender(TastContextBase *Context) : TastExtender(Context) {}
    TastField<TSQLiteCollate> Collation;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: an item without the NULLS order
    // and the trailing clause that BuildNodeSQL leaves out, so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};
