/*
 * Registers the type, cast, field selection and method call nodes with the AST and writes them
 * back as SQL text. Cast and Convert wrap the operand in a call, while the postfix forms write the
 * operand and then a tail. That tail sits in BuildAfterOperandSQL, so it can be written separately
 * from the operand.
 */
#include "sqlcore/nodes/sqlCasts.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"

// Each class lists only the fields it adds itself: Type is registered once on
// TSQLExpressionTypeCast, which is why Cast and CastOperator list none and Convert lists just
// Style.
AST_DEFINE_CLASS(TSQLType)
AST_DEFINE_CLASS(TSQLTypeStandard, AST_FIELD(Tokens))
AST_DEFINE_CLASS(TSQLTypeUser, AST_FIELD(TypeName))
AST_DEFINE_CLASS(TSQLExpressionTypeCast, AST_FIELD(Type))
AST_DEFINE_CLASS(TSQLExpressionCast)
AST_DEFINE_CLASS(TSQLExpressionCastOperator)
AST_DEFINE_CLASS(TSQLExpressionConvert, AST_FIELD(Style))
AST_DEFINE_CLASS(TSQLExpressionFieldSelection, AST_FIELD(FieldName))
AST_DEFINE_CLASS(TSQLExpressionMethodCall, AST_FIELD(MethodCall))

void TSQLTypeStandard::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Tokens, Builder, Format, false);
}

void TSQLTypeUser::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(TypeName, Builder, Format, false);
}

// The operand comes before the type, the reverse of Convert: operand x and type int give "Cast(x
// As int)".
void TSQLExpressionCast::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteKeyword(QStringLiteral("Cast"));
    Builder->WriteSymbol(QStringLiteral("("));
    BuildOperandSQL(Builder, Format);
    Builder->Space(3);
    Builder->WriteKeyword(QStringLiteral("As"));
    Builder->Space(3);
    BuildChildSQL(Type, Builder, Format, false);
    Builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionCastOperator::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    BuildAfterOperandSQL(Builder, Format);
}

// Writes only the tail, "::int" for type int; DoBuildSQL puts the operand in front to make
// "x::int".
void TSQLExpressionCastOperator::BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteSymbol(QStringLiteral("::"));
    BuildChildSQL(Type, Builder, Format, false);
}

void TSQLExpressionConvert::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteKeyword(QStringLiteral("Convert"));
    Builder->WriteSymbol(QStringLiteral("("));
    BuildChildSQL(Type, Builder, Format, false);
    Builder->WriteSymbol(QStringLiteral(","));
    BuildOperandSQL(Builder, Format);
    // Style is optional, and its comma is written inside this test so that none is left dangling:
    // "Convert(int,x)" without a style, "Convert(varchar,d,104)" with 104.
    if (Style) {
        Builder->WriteSymbol(QStringLiteral(","));
        Style->BuildSQL(Builder, Format);
    }
    Builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionFieldSelection::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    BuildAfterOperandSQL(Builder, Format);
}

void TSQLExpressionFieldSelection::BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // A missing FieldName is a valid state that means all fields, so operand r gives "r.*", and
    // "r.city" once the name is city.
    if (FieldName) {
        Builder->WriteSymbol(QStringLiteral("."));
        FieldName->BuildSQL(Builder, Format);
    } else {
        Builder->WriteSymbol(QStringLiteral(".*"));
    }
}

void TSQLExpressionMethodCall::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    BuildAfterOperandSQL(Builder, Format);
}

// Only the dot is written here; the method's name and its parentheses have to come from the
// MethodCall node.
void TSQLExpressionMethodCall::BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteSymbol(QStringLiteral("."));
    BuildChildSQL(MethodCall, Builder, Format, false);
}
