#include "dialects/interbase/FBNodes.h"

#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"

AST_DEFINE_CLASS(TFirebirdSQLForUpdateClause)
AST_DEFINE_CLASS(TFirebirdSQLSelectStatementExtender, AST_FIELD(Rows), AST_FIELD(ForUpdate))
AST_DEFINE_CLASS(TFirebirdSQLSubQuerySelectExpressionExtender, AST_FIELD(TransactionName),
                 AST_FIELD(FirstSkip), AST_FIELD(Plan))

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

void RowLimitValue(TSQLExpressionItem *Value, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->Space(3);
    const bool bracket = !FirebirdIsRowLimitPrimary(Value);
    if (bracket)
        Builder->WriteSymbol(QStringLiteral("("));
    Value->BuildSQL(Builder, Format);
    if (bracket)
        Builder->WriteSymbol(QStringLiteral(")"));
}

// "First n [Skip m]", or "First" alone as the shared clause writes it without a count.
void BuildFirstSkip(TSQLSubQueryFirstSkipClause *Clause, TSQLBuilder *Builder,
                    TSQLBuilderSelectFormat *Format)
{
    if (!Clause->First) {
        Clause->BuildSQL(Builder, Format);
        return;
    }
    Builder->BeginNode(Clause);
    Kw(Builder, "First");
    RowLimitValue(Clause->First.get(), Builder, Format);
    if (Clause->Skip) {
        SpaceKw(Builder, "Skip");
        RowLimitValue(Clause->Skip.get(), Builder, Format);
    }
    Builder->EndNode(Clause);
}

} // namespace

bool FirebirdIsRowLimitPrimary(const TSQLExpressionItem *Value)
{
    return dynamic_cast<const TSQLExpressionConstant *>(Value) ||
           dynamic_cast<const TSQLExpressionColumn *>(Value) ||
           dynamic_cast<const TSQLExpressionParameter *>(Value) ||
           dynamic_cast<const TSQLExpressionFunction *>(Value) ||
           dynamic_cast<const TSQLExpressionAggregate *>(Value) ||
           dynamic_cast<const TSQLExpressionCaseFunction *>(Value) ||
           dynamic_cast<const TSQLExpressionSelect *>(Value) ||
           dynamic_cast<const TSQLExpressionBrackets *>(Value) ||
           dynamic_cast<const TSQLExpressionCast *>(Value) ||
           dynamic_cast<const TSQLExpressionNodesList *>(Value);
}

void TFirebirdSQLForUpdateClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, "For");
    SpaceKw(Builder, "Update");
    if (GetCount() == 0)
        return;
    SpaceKw(Builder, "Of");
    Builder->Space(3);
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0) {
            Builder->WriteSymbol(QStringLiteral(","));
            Builder->Space(3);
        }
        GetItem(i)->BuildSQL(Builder, Format);
    }
}

void TFirebirdSQLSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                       TSQLBuilderSelectFormat *Format)
{
    auto *statement = dynamic_cast<TSQLSubSelectStatement *>(Node);
    if (!statement) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    statement->BuildWithSQL(Builder, Format);
    statement->BuildQueriesSQL(Builder, Format);
    statement->BuildOrderBySQL(Builder, Format);
    if (Rows) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        Rows->BuildSQL(Builder, Format);
    }
    if (ForUpdate) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        ForUpdate->BuildSQL(Builder, Format);
    }
}

void TFirebirdSQLSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                                TSQLBuilderSelectFormat *Format)
{
    auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(Node);
    if (!block) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    Kw(Builder, "Select");
    Builder->Indent(Format->IndentInPart());
    if (TransactionName) {
        SpaceKw(Builder, "Transaction");
        Builder->Space(3);
        TransactionName->BuildSQL(Builder, Format);
    }
    if (FirstSkip) {
        Builder->Space(3);
        BuildFirstSkip(FirstSkip.get(), Builder, Format);
    }
    block->BuildSelectModeSQL(Builder, Format);
    if (Format->NewLineAfterPartKeywords())
        Builder->NewLine();
    block->BuildSelectItemsSQL(Builder, Format);
    Builder->Unindent();
    block->BuildFromSQL(Builder, Format);
    block->BuildWhereSQL(Builder, Format);
    block->BuildGroupBySQL(Builder, Format);
    block->BuildHavingSQL(Builder, Format);
    if (Plan) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        Kw(Builder, "Plan");
        Builder->Indent(Format->IndentInPart());
        if (Format->NewLineAfterPartKeywords())
            Builder->NewLine();
        else
            Builder->Space(3);
        Plan->BuildSQL(Builder, Format);
        Builder->Unindent();
    }
    block->BuildOrderBySQL(Builder, Format);
}
