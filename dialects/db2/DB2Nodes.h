// The DB2 clauses the shared tree has no place for: FOR UPDATE / READ ONLY / FETCH ONLY, OPTIMIZE FOR
// and the isolation clause of a statement, and the extenders that hold them and the FROM-clause extras
// (TABLESAMPLE, LATERAL / TABLE with RETURN DATA UNTIL, TABLE( ) around a table function). The DB2
// provider registers the four extenders, so every such node of a DB2 context carries one.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astOptionalExtender.h"

class TastTokenNumber;
class TastTokenKeyword;

// "For Update [Of column, ...]".
class TDB2SQLForUpdateClause : public TastNodeWithList
{
    AST_CLASS(TDB2SQLForUpdateClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "For Read Only".
class TDB2SQLForReadOnlyClause : public TastNode
{
    AST_CLASS(TDB2SQLForReadOnlyClause, TastNode)
public:
    using TastNode::TastNode;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "For Fetch Only".
class TDB2SQLForFetchOnlyClause : public TastNode
{
    AST_CLASS(TDB2SQLForFetchOnlyClause, TastNode)
public:
    using TastNode::TastNode;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Optimize For n Row|Rows": Row exactly when the count reads "1".
class TDB2SQLOptimizeForClause : public TastNode
{
    AST_CLASS(TDB2SQLOptimizeForClause, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastTokenNumber> RowCount;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "With RR|RS|CS|UR [Use And Keep Share|Update|Exclusive Locks]".
class TDB2SQLIsolationClause : public TastNode
{
    AST_CLASS(TDB2SQLIsolationClause, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastTokenKeyword> IsolationLevel;
    TastField<TastTokenKeyword> LockKind;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes a statement, then its access, OPTIMIZE FOR and isolation clauses, each on a new line or after a
// space as the format says.
class TDB2SQLSelectStatementExtender : public TastOptionalExtender
{
    AST_CLASS(TDB2SQLSelectStatementExtender, TastOptionalExtender)
public:
    explicit TDB2SQLSelectStatementExtender(TastContextBase *Context) : TastOptionalExtender(Context) {}
    // A TDB2SQLForUpdateClause, TDB2SQLForReadOnlyClause or TDB2SQLForFetchOnlyClause.
    TastField<TastNode> AccessClause;
    TastField<TDB2SQLOptimizeForClause> OptimizeFor;
    TastField<TDB2SQLIsolationClause> Isolation;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes a FROM object, then its TABLESAMPLE clause.
class TDB2SQLFromObjectExtender : public TastOptionalExtender
{
    AST_CLASS(TDB2SQLFromObjectExtender, TastOptionalExtender)
public:
    explicit TDB2SQLFromObjectExtender(TastContextBase *Context) : TastOptionalExtender(Context) {}
    TastField<TastNodeWithList> TableSample;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes LATERAL or TABLE and the RETURN DATA UNTIL ... WITHIN handler before a derived table.
class TDB2SQLFromQueryExtender : public TastOptionalExtender
{
    AST_CLASS(TDB2SQLFromQueryExtender, TastOptionalExtender)
public:
    explicit TDB2SQLFromQueryExtender(TastContextBase *Context) : TastOptionalExtender(Context) {}
    TastField<TastTokenKeyword> LateralKeyword;
    TastField<TastNodeWithList> ContinueHandler;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes a table function as the provider brackets it ("Table(" call ")") and its alias; no column
// aliases.
class TDB2SQLFromFunctionExtender : public TastExtender
{
    AST_CLASS(TDB2SQLFromFunctionExtender, TastExtender)
public:
    explicit TDB2SQLFromFunctionExtender(TastContextBase *Context) : TastExtender(Context) {}
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
