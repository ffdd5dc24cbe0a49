/*
 * Writes the PostgreSQL-only syntax nodes back to SQL text and lets them be copied and compared.
 * Each node writes itself through DoBuildSQL, calling its child nodes in the order they appear in
 * the text. The two extenders instead write on behalf of a node of the shared tree: one rebuilds a
 * SELECT block part by part to fit INTO in, the other appends LIMIT and OFFSET after a finished
 * statement.
 */
#include "dialects/postgresql/PGSQLNodes.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"

using namespace Qt::StringLiterals;

// These lists name child nodes only. Plain values such as Temporary and Number are not in them, so
// their classes carry them in Assign and SameValues by hand; a new plain member needs a line in
// both.
AST_DEFINE_CLASS(TPgSQLSelectIntoClause, AST_FIELD(TableName))
AST_DEFINE_CLASS(TPGSQLOperator, AST_FIELD(Schema))
AST_DEFINE_CLASS(TPGSQLPositionalParam)
AST_DEFINE_CLASS(TPGSQLExpressionArraySelection, AST_FIELD(Index), AST_FIELD(UpperBound))
AST_DEFINE_CLASS(TPgSQLSubQuerySelectExpressionExtender, AST_FIELD(IntoClause))
AST_DEFINE_CLASS(TPgSQLSubSelectStatementExtender, AST_FIELD(LimitPart), AST_FIELD(OffsetPart))

namespace {

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

void Sym(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteSymbol(Text);
}

} // namespace

void TPgSQLSelectIntoClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // A source of another class leaves Temporary as it was.
    if (const auto *src = dynamic_cast<const TPgSQLSelectIntoClause *>(Source))
        Temporary = src->Temporary;
}

bool TPgSQLSelectIntoClause::SameValues(const TastNodeBase &Other) const
{
    // The cast is unchecked, so the caller must pass a node of this same class.
    const auto &O = static_cast<const TPgSQLSelectIntoClause &>(Other);
    return inherited::SameValues(Other) && Temporary == O.Temporary;
}

// With Temporary set and a table t this gives Into Temporary Table t. The Indent must stay paired
// with the Unindent at the end, or all later text would shift.
void TPgSQLSelectIntoClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Into"_s);
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    if (Temporary) {
        Kw(Builder, u"Temporary"_s);
        Builder->Space(3);
    }
    Kw(Builder, u"Table"_s);
    Builder->Space(3);
    BuildChildSQL(TableName.get(), Builder, Format, false);
    Builder->Unindent();
}

// The inherited writer supplies the bare operator between the brackets: schema s with + gives
// Operator(s.+), and no schema gives Operator(+).
void TPGSQLOperator::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Operator"_s);
    Sym(Builder, u"("_s);
    if (Schema) {
        Schema->BuildSQL(Builder, Format);
        Sym(Builder, u"."_s);
    }
    inherited::DoBuildSQL(Builder, Format);
    Sym(Builder, u")"_s);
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
    Sym(Builder, u"$"_s);
    Builder->WriteNumber(QString::number(Number));
}

// The inherited part writes the operand first. The colon depends on UpperBound: Index 1 with
// UpperBound 3 gives [1:3], Index 1 alone gives [1].
void TPGSQLExpressionArraySelection::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    inherited::DoBuildSQL(Builder, Format);
    Sym(Builder, u"["_s);
    if (Index)
        Index->BuildSQL(Builder, Format);
    if (UpperBound) {
        Sym(Builder, u":"_s);
        UpperBound->BuildSQL(Builder, Format);
    }
    Sym(Builder, u"]"_s);
}

void TPgSQLSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                          TSQLBuilderSelectFormat *Format)
{
    // A node that is not a SELECT block has no place for INTO, so it takes the default path.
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

// The class must match exactly: a derived block may write itself differently, so the answer for it
// is false. That test also makes the static_cast below valid.
bool TPgSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode(const TastNode &Node)
{
    if (&Node.ClassType() != &TSQLSubQuerySelectExpression::StaticClass())
        return false;
    const auto &block = static_cast<const TSQLSubQuerySelectExpression &>(Node);
    return !block.TrailingClause && !block.FetchFirst;
}

void TPgSQLSubSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                    TSQLBuilderSelectFormat *Format)
{
    // The statement's own text must come first, as both parts are appended to it, LIMIT before
    // OFFSET.
    Node->DoBuildSQL(Builder, Format);
    // The limit nodes begin with their own line break or space.
    if (LimitPart)
        LimitPart->BuildSQL(Builder, Format);
    if (OffsetPart)
        OffsetPart->BuildSQL(Builder, Format);
}
