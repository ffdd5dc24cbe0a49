// What the InterBase and Firebird trees share: the condition nodes CONTAINING and STARTING [WITH], and the
// output of the statement and SELECT-block extenders, which write the same clauses in the same places.
#pragma once

#include "sqlcore/nodes/sqlExpressions.h"

#include <functional>

class TastNodeWithList;
class TastTokenIdentifier;
class TSQLSubSelectStatement;
class TSQLSubQuerySelectExpression;

// "a [Not] Containing b"; the inherited operand is the tested value (none in a criterion), the inherited
// expression the searched text.
class TSQLExpressionContaining : public TSQLExpressionOperationExpression
{
    AST_CLASS(TSQLExpressionContaining, TSQLExpressionOperationExpression)
public:
    using TSQLExpressionOperationExpression::TSQLExpressionOperationExpression;
    bool Not = false;
    bool IsCondition() const override { return true; }
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "a [Not] Starting [With] b", as TSQLExpressionContaining.
class TSQLExpressionStarting : public TSQLExpressionOperationExpression
{
    AST_CLASS(TSQLExpressionStarting, TSQLExpressionOperationExpression)
public:
    using TSQLExpressionOperationExpression::TSQLExpressionOperationExpression;
    bool Not = false;
    bool With = false;
    bool IsCondition() const override { return true; }
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A statement's unions and ORDER BY, then Rows and ForUpdate when set, each on a new line when the format
// starts main parts there.
void BuildIBFamilyStatement(TSQLSubSelectStatement &Statement, TastNode *Rows, TastNode *ForUpdate,
                            TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);

// "Select [Transaction name]", then what AfterTransaction writes, then the select mode, the items, FROM,
// WHERE, GROUP BY, HAVING, "Plan" with Plan when set, and the block's ORDER BY.
// Whether a block extender of the family that holds nothing writes Node as Node writes itself: a block
// without the clauses BuildIBFamilyBlock leaves out (WINDOW, the trailing clause, FETCH FIRST).
bool IBFamilyBlockWritesAsNode(const TastNode &Node);
void BuildIBFamilyBlock(TSQLSubQuerySelectExpression &Block, TastTokenIdentifier *TransactionName,
                        const std::function<void()> &AfterTransaction, TastNode *Plan, TSQLBuilder *Builder,
                        TSQLBuilderSelectFormat *Format);

// "For Update [Of a, b]" for a clause whose items are the columns.
void BuildForUpdateClause(TastNodeWithList &Clause, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
