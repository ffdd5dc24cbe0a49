/*
 * Writes the Transact-SQL nodes back to SQL text and lists their fields for the syntax tree. A
 * plain node writes itself in DoBuildSQL (the full-text FROM source in BuildSourceSQL), while an
 * extender is handed the node it belongs to in BuildNodeSQL and puts its own clauses before or
 * after that node's text. The SELECT block extender works differently: TOP and INTO stand inside
 * the block, so it writes the block part by part. Optional parts are tested before their leading
 * space, comma or keyword goes out, so an absent part leaves nothing behind.
 */
#include "dialects/mssql/MSSQLNodes.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

// Each class names its TastField members here. TMSSQLGroupByListExtender names none: its flag and
// its option are plain values, which its own Assign and SameValues take care of.
AST_DEFINE_CLASS(TMSSQLCollate, AST_FIELD(Collation))
AST_DEFINE_CLASS(TSQLComputeItem, AST_FIELD(FunctionName), AST_FIELD(Argument))
AST_DEFINE_CLASS(TSQLComputeClause, AST_FIELD(ByList))
AST_DEFINE_CLASS(TSQLExpressionFulltextSearchItem, AST_FIELD(Keyword), AST_FIELD(Column),
                 AST_FIELD(SearchText))
AST_DEFINE_CLASS(TSQLFromFullTextQuery, AST_FIELD(Keyword), AST_FIELD(Column), AST_FIELD(SearchText),
                 AST_FIELD(RankLimit))
AST_DEFINE_CLASS(TMSSQLExpressionItemExtender, AST_FIELD(Collation))
AST_DEFINE_CLASS(TMSSQLSubQuerySelectExpressionExtender, AST_FIELD(Top), AST_FIELD(IntoTarget))
AST_DEFINE_CLASS(TMSSQLGroupByListExtender)
AST_DEFINE_CLASS(TMSSQLSubSelectStatementExtender, AST_FIELD(ComputeClause), AST_FIELD(ForClause),
                 AST_FIELD(OptionClause))
AST_DEFINE_CLASS(TMSSQLFromSourceExtender, AST_FIELD(Hints))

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

void Symbol(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteSymbol(Text);
}

// The column, or "*" for all columns.
void ColumnOrStar(TastNode *Column, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (Column)
        Column->BuildSQL(Builder, Format);
    else
        Symbol(Builder, u"*"_s);
}

} // namespace

void TMSSQLCollate::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Collate"_s);
    Builder->Space(3);
    BuildChildSQL(Collation.get(), Builder, Format, false);
}

void TSQLComputeItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(FunctionName.get(), Builder, Format, false);
    Symbol(Builder, u"("_s);
    BuildChildSQL(Argument.get(), Builder, Format, false);
    Symbol(Builder, u")"_s);
}

void TSQLComputeClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Compute"_s);
    Builder->Space(3);
    // This indent also covers the BY list and is closed by the Unindent at the end, so the two
    // must stay paired on every path.
    Builder->Indent(Format->IndentInPart());
    // The comma goes before each item but the first, so two items with a BY list come out as
    // "Compute Sum(a), Max(b) By c".
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0) {
            Symbol(Builder, u","_s);
            Builder->Space(2);
        }
        GetItem(i)->BuildSQL(Builder, Format);
    }
    if (ByList) {
        SpaceKw(Builder, "By");
        Builder->Space(3);
        ByList->BuildSQL(Builder, Format);
    }
    Builder->Unindent();
}

void TSQLExpressionFulltextSearchItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Keyword.get(), Builder, Format, false);
    Symbol(Builder, u"("_s);
    ColumnOrStar(Column.get(), Builder, Format);
    Symbol(Builder, u","_s);
    BuildChildSQL(SearchText.get(), Builder, Format, false);
    Symbol(Builder, u")"_s);
}

void TSQLFromFullTextQuery::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Keyword.get(), Builder, Format, false);
    Symbol(Builder, u"("_s);
    // The table's own name: bound to this source, the name would write the source's alias.
    if (ObjectName) {
        ObjectName->BuildObjectNameSQL(Builder, Format);
        ObjectName->BuildDBLinkSQL(Builder, Format);
    }
    Symbol(Builder, u","_s);
    ColumnOrStar(Column.get(), Builder, Format);
    Symbol(Builder, u","_s);
    BuildChildSQL(SearchText.get(), Builder, Format, false);
    // The comma belongs to the optional limit: without one the call closes right after the search
    // text, as in "ContainsTable(t, *, 'text')".
    if (RankLimit) {
        Symbol(Builder, u","_s);
        RankLimit->BuildSQL(Builder, Format);
    }
    Symbol(Builder, u")"_s);
}

void TMSSQLExpressionItemExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                TSQLBuilderSelectFormat *Format)
{
    // The node's own text goes first because COLLATE is a postfix, as in "a Collate
    // Latin1_General_CI_AS".
    Node->DoBuildSQL(Builder, Format);
    if (Collation) {
        Builder->Space(3);
        Collation->BuildSQL(Builder, Format);
    }
}

// Writes the clauses one at a time, since TOP must follow the select mode (such as DISTINCT) and
// INTO must stand between the select list and FROM. A clause added to the block's own writer has
// to be added here too, or blocks with this extender lose it. A node that is no SELECT block is
// written by its own writer alone.
void TMSSQLSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                          TSQLBuilderSelectFormat *Format)
{
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    if (!block) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    Kw(Builder, u"Select"_s);
    Builder->Indent(Format->IndentInPart());
    block->BuildSelectModeSQL(Builder, Format);
    if (Top) {
        Builder->Space(3);
        Top->BuildSQL(Builder, Format);
    }
    if (Format->NewLineAfterPartKeywords())
        Builder->NewLine();
    block->BuildSelectItemsSQL(Builder, Format);
    Builder->Unindent();
    // The select list's indent is closed before this point, so INTO starts at the level of SELECT,
    // like the other main parts, and opens an indent of its own for the target.
    if (IntoTarget) {
        if (Format->MainPartsFromNewLine())
            Builder->NewLine();
        else
            Builder->Space(0);
        Kw(Builder, u"Into"_s);
        Builder->Indent(Format->IndentInPart());
        if (Format->NewLineAfterPartKeywords())
            Builder->NewLine();
        else
            Builder->Space(1);
        IntoTarget->BuildSQL(Builder, Format);
        Builder->Unindent();
    }
    block->BuildFromSQL(Builder, Format);
    block->BuildWhereSQL(Builder, Format);
    block->BuildGroupBySQL(Builder, Format);
    block->BuildHavingSQL(Builder, Format);
    // Transact-SQL takes ORDER BY, OFFSET and FETCH in this order. The trailing clause can hold
    // the OFFSET, so it is written between the other two.
    block->BuildOrderBySQL(Builder, Format);
    block->BuildTrailingClauseSQL(Builder, Format);
    block->BuildFetchFirstSQL(Builder, Format);
}

bool TMSSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // The class must match exactly, because a derived class may write itself in another way. The
    // test also has to come before the cast, which relies on it.
    return &Node.ClassType() == &TSQLSubQuerySelectExpression::StaticClass() &&
           !static_cast<const TSQLSubQuerySelectExpression &>(Node).Window;
}

// Copies the two plain values only from a source of this same class; with any other source they
// keep what they had.
void TMSSQLGroupByListExtender::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const TMSSQLGroupByListExtender *>(Source)) {
        All = src->All;
        WithOption = src->WithOption;
    }
}

// The cast is unchecked, so Other must already be known to be a TMSSQLGroupByListExtender. A new
// plain member has to be added both here and in Assign, or copies and comparisons will miss it.
bool TMSSQLGroupByListExtender::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TMSSQLGroupByListExtender &>(Other);
    return inherited::SameValues(Other) && All == O.All && WithOption == O.WithOption;
}

void TMSSQLGroupByListExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                             TSQLBuilderSelectFormat *Format)
{
    // ALL stands before the list and the WITH option after it, so the list's own text is written
    // between the two.
    if (All) {
        Kw(Builder, u"All"_s);
        Builder->Space(3);
    }
    Node->DoBuildSQL(Builder, Format);
    // Values other than 1 and 2 write no option at all. With 2, the list "a, b" becomes "a, b With
    // Rollup".
    if (WithOption == 1 || WithOption == 2) {
        SpaceKw(Builder, "With");
        SpaceKw(Builder, WithOption == 1 ? "Cube" : "Rollup");
    }
}

void TMSSQLSubSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                    TSQLBuilderSelectFormat *Format)
{
    Node->DoBuildSQL(Builder, Format);
    // The casts give the three pointers one type, which the braced list needs because the fields
    // are of different classes. The order in the list is the order in the SQL.
    for (TastNode *clause :
         {static_cast<TastNode *>(ComputeClause.get()), static_cast<TastNode *>(ForClause.get()),
          static_cast<TastNode *>(OptionClause.get())}) {
        if (!clause)
            continue;
        // The separator is written for each clause that is present, so a statement with only
        // OPTION gets one break and no gap for COMPUTE or FOR.
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        clause->BuildSQL(Builder, Format);
    }
}

void TMSSQLFromSourceExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                            TSQLBuilderSelectFormat *Format)
{
    Node->DoBuildSQL(Builder, Format);
    if (Hints) {
        Builder->Space(3);
        Hints->BuildSQL(Builder, Format);
    }
}
