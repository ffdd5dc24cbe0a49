// The InterBase clauses the shared syntax tree does not model: the PLAN expression and its items, FOR UPDATE
// [OF ...], and the extenders that hold and write ROWS and FOR UPDATE of the top-level statement and
// TRANSACTION and PLAN of every SELECT block. The InterBase provider registers both extenders; a
// sub-query's statement carries none, so ROWS and FOR UPDATE exist only on the top-level statement.
#pragma once

#include "dialects/interbase/IBFamilyNodes.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astTokens.h"

#include <cstdint>

class TSQLDatabaseObject;
class TSQLSubQueryRowsClause;

// "[Join | Merge | Sort | Sort Merge] (member, ...)"; the list holds plan items and nested expressions.
class TIBSQLPlanExpression : public TastNodeWithList
{
    AST_CLASS(TIBSQLPlanExpression, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    enum TPlanKind : std::uint8_t { pkList, pkJoin, pkMerge, pkSort, pkSortMerge };
    TPlanKind PlanKind = pkList;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "name Natural", "name Index (i1, i2)" or "name Order i"; the list holds the index names.
class TIBSQLPlanItem : public TastNodeWithList
{
    AST_CLASS(TIBSQLPlanItem, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    enum TAccessKind : std::uint8_t { akNatural, akIndex, akOrder };
    TastField<TSQLDatabaseObject> ObjectName;
    TAccessKind AccessKind = akNatural;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "For Update [Of a, b]"; the list holds the columns named after OF.
class TIBSQLForUpdateClause : public TastNodeWithList
{
    AST_CLASS(TIBSQLForUpdateClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes the top-level statement: unions and ORDER BY, then ROWS and FOR UPDATE when set.
class TIBSQLSelectStatementExtender : public TastExtender
{
    AST_CLASS(TIBSQLSelectStatementExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    TastField<TSQLSubQueryRowsClause> Rows;
    TastField<TIBSQLForUpdateClause> ForUpdate;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a statement without the clauses that
    // BuildNodeSQL leaves out (WITH, OFFSET, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// Writes a SELECT block: Select [Transaction name] [mode] items ... [Plan ...] [Order By].
class TIBSQLSubQuerySelectExpressionExtender : public TastExtender
{
    AST_CLASS(TIBSQLSubQuerySelectExpressionExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    TastField<TastTokenIdentifier> TransactionName;
    TastField<TIBSQLPlanExpression> Plan;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a block without the clauses that
    // BuildNodeSQL leaves out (WINDOW, the trailing clause, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};
