#include "dialects/interbase/IBFamilyNodes.h"

#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"

AST_DEFINE_CLASS(TSQLExpressionContaining)
AST_DEFINE_CLASS(TSQLExpressionStarting)

namespace {

void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void SpaceKw(TSQLBuilder *Builder, const char *Text)
{
    Builder->Space(3);
    Kw(Builder, Text);
}

// The tested value and a space when there is one, then [Not and a space].
void BuildSubjectAndNot(TSQLExpressionOperationExpression *Node, bool Not, TSQLBuilder *Builder,
                        TSQLBuilderSelectFormat *Format)
{
    if (Node->Operand) {
        Node->Operand->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    if (Not) {
        Kw(Builder, "Not");
        Builder->Space(3);
    }
}

void BuildSearched(TSQLExpressionOperationExpression *Node, TSQLBuilder *Builder,
                   TSQLBuilderSelectFormat *Format)
{
    if (!Node->Expression)
        return;
    Builder->Space(3);
    Node->Expression->BuildSQL(Builder, Format);
}

} // namespace

void TSQLExpressionContaining::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLExpressionContaining *>(Source))
        Not = Src->Not;
}

void TSQLExpressionContaining::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildSubjectAndNot(this, Not, Builder, Format);
    Kw(Builder, "Containing");
    BuildSearched(this, Builder, Format);
}

void TSQLExpressionStarting::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLExpressionStarting *>(Source)) {
        Not = Src->Not;
        With = Src->With;
    }
}

void TSQLExpressionStarting::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildSubjectAndNot(this, Not, Builder, Format);
    Kw(Builder, "Starting");
    if (With)
        SpaceKw(Builder, "With");
    BuildSearched(this, Builder, Format);
}
