/*
 * Writes the SQL text of the clauses that the InterBase and Firebird trees share, sending
 * keywords, spaces and line breaks to a TSQLBuilder and letting child nodes write themselves. The
 * two condition nodes use the same steps: the tested value and Not, then their own keyword, then
 * the searched expression. The free functions write a statement or a SELECT block by calling its
 * part writers in clause order and putting the dialect's clauses between them. Nothing is kept
 * between calls, so the order of the calls is the order of the text.
 */
#include "dialects/interbase/IBFamilyNodes.h"

#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlSelect.h"

using namespace Qt::StringLiterals;

AST_DEFINE_CLASS(TSQLExpressionContaining)
AST_DEFINE_CLASS(TSQLExpressionStarting)

namespace {

void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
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
        Kw(Builder, u"Not"_s);
        Builder->Space(3);
    }
}

void BuildSearched(TSQLExpressionOperationExpression *Node, TSQLBuilder *Builder,
                   TSQLBuilderSelectFormat *Format)
{
    // The space is written only with an expression, so without one the text ends right after the
    // keyword.
    if (!Node->Expression)
        return;
    Builder->Space(3);
    Node->Expression->BuildSQL(Builder, Format);
}

} // namespace

void TSQLExpressionContaining::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // The cast gives null for a null source or one of another class, and then Not keeps its
    // present value.
    if (const auto *Src = dynamic_cast<const TSQLExpressionContaining *>(Source))
        Not = Src->Not;
}

bool TSQLExpressionContaining::SameValues(const TastNodeBase &Other) const
{
    // The static_cast checks nothing, so Other has to be a TSQLExpressionContaining by the time
    // Not is read; the inherited comparison therefore stands first in the &&.
    const auto &O = static_cast<const TSQLExpressionContaining &>(Other);
    return inherited::SameValues(Other) && Not == O.Not;
}

void TSQLExpressionContaining::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildSubjectAndNot(this, Not, Builder, Format);
    Kw(Builder, u"Containing"_s);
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

bool TSQLExpressionStarting::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLExpressionStarting &>(Other);
    // With counts as a difference: "a Starting b" and "a Starting With b" compare unequal.
    return inherited::SameValues(Other) && Not == O.Not && With == O.With;
}

void TSQLExpressionStarting::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildSubjectAndNot(this, Not, Builder, Format);
    Kw(Builder, u"Starting"_s);
    if (With)
        SpaceKw(Builder, "With");
    BuildSearched(this, Builder, Format);
}

void BuildIBFamilyStatement(TSQLSubSelectStatement &Statement, TastNode *Rows, TastNode *ForUpdate,
                            TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Statement.BuildQueriesSQL(Builder, Format);
    Statement.BuildOrderBySQL(Builder, Format);
    // The list fixes the order, Rows before ForUpdate. A null part is skipped together with its
    // separator, so it leaves no empty line behind.
    for (TastNode *part : {Rows, ForUpdate}) {
        if (!part)
            continue;
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        part->BuildSQL(Builder, Format);
    }
}

bool IBFamilyBlockWritesAsNode(const TastNode &Node)
{
    // The class must be exactly this one: a node of a derived class gives false, as it may write
    // itself differently. The test also makes the static_cast below valid.
    if (&Node.ClassType() != &TSQLSubQuerySelectExpression::StaticClass())
        return false;
    const auto &block = static_cast<const TSQLSubQuerySelectExpression &>(Node);
    return !block.Window && !block.TrailingClause && !block.FetchFirst;
}

void BuildIBFamilyBlock(TSQLSubQuerySelectExpression &Block, TastTokenIdentifier *TransactionName,
                        const std::function<void()> &AfterTransaction, TastNode *Plan, TSQLBuilder *Builder,
                        TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Select"_s);
    // This indent covers the transaction, what AfterTransaction writes, the select mode and the
    // items; the Unindent before FROM closes it.
    Builder->Indent(Format->IndentInPart());
    if (TransactionName) {
        SpaceKw(Builder, "Transaction");
        Builder->Space(3);
        TransactionName->BuildSQL(Builder, Format);
    }
    // An empty std::function tests false here; calling it would throw.
    if (AfterTransaction)
        AfterTransaction();
    Block.BuildSelectModeSQL(Builder, Format);
    // The break comes after the select mode, so the mode stays ahead of it and the items begin on
    // the new line.
    if (Format->NewLineAfterPartKeywords())
        Builder->NewLine();
    Block.BuildSelectItemsSQL(Builder, Format);
    Builder->Unindent();
    Block.BuildFromSQL(Builder, Format);
    Block.BuildWhereSQL(Builder, Format);
    Block.BuildGroupBySQL(Builder, Format);
    Block.BuildHavingSQL(Builder, Format);
    // The keyword is written here, so the Plan node has to write only what follows it. It has an
    // indent of its own, closed before ORDER BY.
    if (Plan) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        Kw(Builder, u"Plan"_s);
        Builder->Indent(Format->IndentInPart());
        if (Format->NewLineAfterPartKeywords())
            Builder->NewLine();
        else
            Builder->Space(3);
        Plan->BuildSQL(Builder, Format);
        Builder->Unindent();
    }
    Block.BuildOrderBySQL(Builder, Format);
}

void BuildForUpdateClause(TastNodeWithList &Clause, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"For"_s);
    SpaceKw(Builder, "Update");
    // With no columns the clause ends at "For Update", since "Of" needs at least one name after
    // it.
    if (Clause.GetCount() == 0)
        return;
    SpaceKw(Builder, "Of");
    Builder->Space(3);
    for (int i = 0; i < Clause.GetCount(); ++i) {
        if (i > 0) {
            Builder->WriteSymbol(QStringLiteral(","));
            Builder->Space(3);
        }
        Clause.GetItem(i)->BuildSQL(Builder, Format);
    }
}
