// Calls and conditional values: functions, SUBSTRING, aggregates, CASE, IF, scalar sub-queries.
#pragma once

#include "sqlcore/nodes/sqlExpressions.h"

#include <cstdint>

class TSQLQualifiedName;
class TSQLExpressionsList;
class TSQLOrderByClause;
class TSQLSubSelectStatement;

// "name(a, b)"; without a name only the bracketed arguments. Name is also spelled FunctionName by
// some dialect grammars.
class TSQLExpressionFunction : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionFunction, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TSQLQualifiedName> Name;
    TastField<TSQLExpressionsList> Arguments;

    // A built-in function of the dialect in the dialect's spelling; any other name as it is.
    void BuildFunctionNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A function whose value is a condition.
class TSQLExpressionLogicalFunction : public TSQLExpressionFunction
{
    AST_CLASS(TSQLExpressionLogicalFunction, TSQLExpressionFunction)
public:
    using TSQLExpressionFunction::TSQLExpressionFunction;
    bool IsCondition() const override { return true; }
};

// "SubString(x From a For b )" from its two or three arguments.
class TSQLExpressionFunctionSubString : public TSQLExpressionFunction
{
    AST_CLASS(TSQLExpressionFunctionSubString, TSQLExpressionFunction)
public:
    using TSQLExpressionFunction::TSQLExpressionFunction;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Count(*)", "Sum(Distinct x)", "ListAgg(x Order By y)". Quantifier: 1 Distinct, 2 Unique, other
// none (also spelled DistinctMode). Name is also spelled FunctionName.
class TSQLExpressionAggregate : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionAggregate, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TSQLQualifiedName> Name;
    std::uint8_t Quantifier = 0;
    TastField<TSQLExpressionItem> Argument;
    TastField<TSQLOrderByClause> Ordering;

    // A known aggregate as a built-in name; any other name with its default database left out as the
    // builder's prefix skipping allows.
    void BuildNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// One "When ... Then ..." branch. WhenValue/ThenValue are also spelled Condition/Result.
class TSQLCaseFunctionItem : public TastNode
{
    AST_CLASS(TSQLCaseFunctionItem, TastNode)
public:
    using TastNode::TastNode;
    TastField<TSQLExpressionItem> WhenValue;
    TastField<TSQLExpressionItem> ThenValue;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Case [operand] When ... Then ... [Else ...] End"; the items are the branches. ElseValue is also
// spelled ElseResult.
class TSQLExpressionCaseFunction : public TSQLExpressionItemWithList
{
    AST_CLASS(TSQLExpressionCaseFunction, TSQLExpressionItemWithList)
public:
    using TSQLExpressionItemWithList::TSQLExpressionItemWithList;
    TastField<TSQLExpressionItem> Operand;
    TastField<TSQLExpressionItem> ElseValue;
    TSQLCaseFunctionItem *GetBranch(int Index) const;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "If c Then a [Else b] EndIf".
class TSQLExpressionIfExpression : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionIfExpression, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TSQLExpressionItem> Condition;
    TastField<TSQLExpressionItem> ThenValue;
    TastField<TSQLExpressionItem> ElseValue;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A scalar sub-query "(select ...)". The statement is also spelled SubQuery.
class TSQLExpressionSelect : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionSelect, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TSQLSubSelectStatement> Statement;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
