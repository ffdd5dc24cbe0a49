#include "dialects/postgresql/PGSQLNodes.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"

AST_DEFINE_CLASS(TPgSQLSelectIntoClause, AST_FIELD(TableName))
AST_DEFINE_CLASS(TPGSQLOperator, AST_FIELD(Schema))
AST_DEFINE_CLASS(TPGSQLPositionalParam)
AST_DEFINE_CLASS(TPGSQLExpressionArraySelection, AST_FIELD(Index), AST_FIELD(UpperBound))
AST_DEFINE_CLASS(TPgSQLSubQuerySelectExpressionExtender, AST_FIELD(IntoClause))
AST_DEFINE_CLASS(TPgSQLSubSelectStatementExtender, AST_FIELD(LimitPart), AST_FIELD(OffsetPart))

namespace {

void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void Sym(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteSymbol(StaticText(Text));
}

} // namespace

void TPgSQLSelectIntoClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const TPgSQLSelectIntoClause *>(Source))
        Temporary = src->Temporary;
}

bool TPgSQLSelectIntoClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TPgSQLSelectIntoClause &>(Other);
    return inherited::SameValues(Other) && Temporary == O.Temporary;
}

void TPgSQLSelectIntoClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, "Into");
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    if (Temporary) {
        Kw(Builder, "Temporary");
        Builder->Space(3);
    }
    Kw(Builder, "Table");
    Builder->Space(3);
    BuildChildSQL(TableName.get(), Builder, Format, false);
    Builder->Unindent();
}

void TPGSQLOperator::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, "Operator");
    Sym(Builder, "(");
    if (Schema) {
        Schema->BuildSQL(Builder, Format);
        Sym(Builder, ".");
    }
    inherited::DoBuildSQL(Builder, Format);
    Sym(Builder, ")");
}

void TPGSQLPositionalParam::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const TPGSQLPositionalParam *>(Source))
        Number = src->Number;
}

bool TPGSQLPositionalParam::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TPGSQLPositionalParam &>(Other);
    return inherited::SameValues(Other) && Number == O.Number;
}

void TPGSQLPositionalParam::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Sym(Builder, "$");
    Builder->WriteNumber(QString::number(Number));
}

void TPGSQLExpressionArraySelection::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    inherited::DoBuildSQL(Builder, Format);
    Sym(Builder, "[");
    if (Index)
        Index->BuildSQL(Builder, Format);
    if (UpperBound) {
        Sym(Builder, ":");
        UpperBound->BuildSQL(Builder, Format);
    }
    Sym(Builder, "]");
}

void TPgSQLSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                          TSQLBuilderSelectFormat *Format)
{
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    if (!block) {
        inherited::BuildNodeSQL(Node, Builder, Format);
        return;
    }
    block->BuildSelectSQL(Builder, Format);
    if (IntoClause) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        IntoClause->BuildSQL(Builder, Format);
    }
    block->BuildFromSQL(Builder, Format);
    block->BuildWhereSQL(Builder, Format);
    block->BuildGroupBySQL(Builder, Format);
    block->BuildHavingSQL(Builder, Format);
    block->BuildWindowSQL(Builder, Format);
    block->BuildOrderBySQL(Builder, Format);
}

void TPgSQLSubSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                    TSQLBuilderSelectFormat *Format)
{
    Node->DoBuildSQL(Builder, Format);
    // The limit nodes begin with their own line break or space.
    if (LimitPart)
        LimitPart->BuildSQL(Builder, Format);
    if (OffsetPart)
        OffsetPart->BuildSQL(Builder, Format);
}
