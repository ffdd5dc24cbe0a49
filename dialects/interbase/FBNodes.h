// The Firebird clauses the shared syntax tree does not model: FOR UPDATE [OF ...], and the extenders that
// hold and write ROWS and FOR UPDATE of every statement (sub-queries included) and TRANSACTION, FIRST/SKIP
// and PLAN of every SELECT block. The Firebird provider registers both extenders.
#pragma once

#include "dialects/interbase/IBFamilyNodes.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"

class TSQLSubQueryRowsClause;
class TSQLSubQueryFirstSkipClause;
class TSQLExpressionItem;

// "For Update [Of a, b]"; the list holds the columns named after OF.
class TFirebirdSQLForUpdateClause : public TastNodeWithList
{
    AST_CLASS(TFirebirdSQLForUpdateClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes a statement: its WITH clause, unions and ORDER BY, then ROWS and FOR UPDATE when set.
class TFirebirdSQLSelectStatementExtender : public TastExtender
{
    AST_CLASS(TFirebirdSQLSelectStatementExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    TastField<TSQLSubQueryRowsClause> Rows;
    TastField<TFirebirdSQLForUpdateClause> ForUpdate;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a statement without the clauses
    // that BuildNodeSQL leaves out (OFFSET, FETCH FIRST), so writing makes none for it (sub-queries
    // without ROWS; the main statement gets one at the parse).
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// Writes a SELECT block: Select [Transaction name] [First n [Skip m]] [mode] items ... [Plan ...] [Order By].
class TFirebirdSQLSubQuerySelectExpressionExtender : public TastExtender
{
    AST_CLASS(TFirebirdSQLSubQuerySelectExpressionExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    TastField<TastTokenIdentifier> TransactionName;
    TastField<TSQLSubQueryFirstSkipClause> FirstSkip;
    TastField<TastNodeWithList> Plan;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a block without the clauses that
    // BuildNodeSQL leaves out (WINDOW, the trailing clause, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// Whether Value is written after FIRST or SKIP as it stands: a constant, column, parameter, call, CASE,
// CAST, special function, sub-query or bracketed expression. Any other expression needs brackets there to
// read back.
bool FirebirdIsRowLimitPrimary(const TSQLExpressionItem *Value);
