// Type casts and their type nodes, field selection and method calls on values.
#pragma once

#include "sqlcore/nodes/sqlExpressions.h"

class TastNodeWithList;
class TSQLQualifiedName;

// A data type; writes nothing itself.
class TSQLType : public TastNode
{
    AST_CLASS(TSQLType, TastNode)
public:
    using TastNode::TastNode;
};

// A standard type as its words ("varchar", "(", "20", ")"). Tokens is the token list.
class TSQLTypeStandard : public TSQLType
{
    AST_CLASS(TSQLTypeStandard, TSQLType)
public:
    using TSQLType::TSQLType;
    TastField<TastNodeWithList> Tokens;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A user-defined type by name.
class TSQLTypeUser : public TSQLType
{
    AST_CLASS(TSQLTypeUser, TSQLType)
public:
    using TSQLType::TSQLType;
    TastField<TSQLQualifiedName> TypeName;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A value converted to a type. Type is also spelled DataType by some dialect grammars.
class TSQLExpressionTypeCast : public TSQLExpressionOperation
{
    AST_CLASS(TSQLExpressionTypeCast, TSQLExpressionOperation)
public:
    using TSQLExpressionOperation::TSQLExpressionOperation;
    TastField<TSQLType> Type;
};

// "Cast(x As t)".
class TSQLExpressionCast : public TSQLExpressionTypeCast
{
    AST_CLASS(TSQLExpressionCast, TSQLExpressionTypeCast)
public:
    using TSQLExpressionTypeCast::TSQLExpressionTypeCast;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x::t".
class TSQLExpressionCastOperator : public TSQLExpressionTypeCast
{
    AST_CLASS(TSQLExpressionCastOperator, TSQLExpressionTypeCast)
public:
    using TSQLExpressionTypeCast::TSQLExpressionTypeCast;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    bool WritesOperandFirst() const override { return &ClassType() == &StaticClass(); }
    void BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Convert(t,x[,style])", without spaces after the commas.
class TSQLExpressionConvert : public TSQLExpressionTypeCast
{
    AST_CLASS(TSQLExpressionConvert, TSQLExpressionTypeCast)
public:
    using TSQLExpressionTypeCast::TSQLExpressionTypeCast;
    TastField<TSQLExpressionItem> Style;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x.field", or "x.*" without a field name.
class TSQLExpressionFieldSelection : public TSQLExpressionExpressionItem
{
    AST_CLASS(TSQLExpressionFieldSelection, TSQLExpressionExpressionItem)
public:
    using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
    TastField<TastNode> FieldName;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    bool WritesOperandFirst() const override { return &ClassType() == &StaticClass(); }
    void BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x.method(...)".
class TSQLExpressionMethodCall : public TSQLExpressionExpressionItem
{
    AST_CLASS(TSQLExpressionMethodCall, TSQLExpressionExpressionItem)
public:
    using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
    TastField<TastNode> MethodCall;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    bool WritesOperandFirst() const override { return &ClassType() == &StaticClass(); }
    void BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
