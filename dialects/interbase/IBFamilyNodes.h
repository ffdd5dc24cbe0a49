// The condition nodes the InterBase and Firebird dialects both build: CONTAINING and STARTING [WITH].
#pragma once

#include "sqlcore/nodes/sqlExpressions.h"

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
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
