/*
 * Writes the Sybase parts of a query back to SQL around the generic nodes. An extender hangs on a
 * node, and its BuildNodeSQL takes over the writing. Those of statements and FROM objects let the
 * node write itself through DoBuildSQL and then append their clauses, while that of a SELECT block
 * writes the block piece by piece, because the row limit belongs in the middle. Parts that are
 * absent are null fields and write nothing.
 */
#include "dialects/sybase/SybaseNodes.h"

#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"

using namespace Qt::StringLiterals;

AST_DEFINE_CLASS(TSybaseSubQuerySelectExpressionExtender, AST_FIELD(TopPart))
AST_DEFINE_CLASS(TSybaseJoinKindWithoutOn)
AST_DEFINE_CLASS(TSybaseSelectStatementExtender, AST_FIELD(ForClause), AST_FIELD(OptionClause))
AST_DEFINE_CLASS(TSybaseFromObjectExtender, AST_FIELD(Hints))

TSybaseJoinKindWithoutOn::TSybaseJoinKindWithoutOn(TastContextBase *Context) : TSQLJoinKindInner(Context)
{
    InnerWritten = false;
}

bool TSybaseJoinKindWithoutOn::SideJoinAfterNeedsOuter(const TSQLFromSource &Joined) const
{
    // With an alias, as in "Join k a Left Join v", LEFT can no longer be taken for one, so OUTER
    // is not needed.
    return !Joined.AliasName();
}

void TSybaseJoinKindWithoutOn::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *)
{
    Builder->WriteKeyword(u"Join"_s);
}

void TSybaseSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                           TSQLBuilderSelectFormat *Format)
{
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    // Another kind of node lacks these pieces, so it writes itself, without TopPart.
    if (!block) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    Builder->WriteKeyword(u"Select"_s);
    Builder->Indent(Format->IndentInPart());
    block->BuildSelectModeSQL(Builder, Format);
    if (TopPart) {
        Builder->Space(3);
        TopPart->BuildSQL(Builder, Format);
    }
    // The break follows the row limit, which keeps "Select Top 5" together on the keyword's line.
    if (Format->NewLineAfterPartKeywords())
        Builder->NewLine();
    block->BuildSelectItemsSQL(Builder, Format);
    Builder->Unindent();
    block->BuildFromSQL(Builder, Format);
    block->BuildWhereSQL(Builder, Format);
    block->BuildGroupBySQL(Builder, Format);
    block->BuildHavingSQL(Builder, Format);
    block->BuildOrderBySQL(Builder, Format);
    block->BuildTrailingClauseSQL(Builder, Format);
    block->BuildFetchFirstSQL(Builder, Format);
}

bool TSybaseSubQuerySelectExpressionExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // The exact class is compared, so a subclass with its own way of writing does not qualify.
    return &Node.ClassType() == &TSQLSubQuerySelectExpression::StaticClass() &&
           !static_cast<const TSQLSubQuerySelectExpression &>(Node).Window;
}

void TSybaseSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                  TSQLBuilderSelectFormat *Format)
{
    Node->DoBuildSQL(Builder, Format);
    // The list fixes the order, FOR before OPTION.
    for (TastNode *clause :
         {static_cast<TastNode *>(ForClause.get()), static_cast<TastNode *>(OptionClause.get())}) {
        if (!clause)
            continue;
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        clause->BuildSQL(Builder, Format);
    }
}

void TSybaseFromObjectExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                             TSQLBuilderSelectFormat *Format)
{
    Node->DoBuildSQL(Builder, Format);
    if (Hints) {
        Builder->Space(3);
        Hints->BuildSQL(Builder, Format);
    }
}
