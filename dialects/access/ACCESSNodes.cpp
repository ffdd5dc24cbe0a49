/*
 * Writes a SELECT block as Access SQL, placing TOP and INTO among the parts the block itself
 * holds. BuildNodeSQL writes the keywords and the extender's two fields, and calls the block's own
 * writers for the rest, so the order of the calls is the order of the text. EmptyWritesAsNode
 * names the blocks for which an extender with neither field set changes nothing.
 */
#include "dialects/access/ACCESSNodes.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"

using namespace Qt::StringLiterals;

AST_DEFINE_CLASS(TAccessSubQuerySelectExpressionExtender, AST_FIELD(Top), AST_FIELD(Into))

void TAccessSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                           TSQLBuilderSelectFormat *Format)
{
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    if (!block) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    Builder->WriteKeyword(u"Select"_s);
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
    // The items' indent is closed before this, so Into starts at the level of Select and opens an
    // indent of its own.
    if (Into) {
        if (Format->MainPartsFromNewLine())
            Builder->NewLine();
        else
            Builder->Space(0);
        Builder->WriteKeyword(u"Into"_s);
        Builder->Indent(Format->IndentInPart());
        if (Format->NewLineAfterPartKeywords())
            Builder->NewLine();
        else
            Builder->Space(1);
        Into->BuildSQL(Builder, Format);
        Builder->Unindent();
    }
    block->BuildFromSQL(Builder, Format);
    block->BuildWhereSQL(Builder, Format);
    block->BuildGroupBySQL(Builder, Format);
    block->BuildHavingSQL(Builder, Format);
    block->BuildOrderBySQL(Builder, Format);
}

bool TAccessSubQuerySelectExpressionExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // The exact class is compared, so a derived class gives false; the static_cast below relies on
    // this test.
    if (&Node.ClassType() != &TSQLSubQuerySelectExpression::StaticClass())
        return false;
    const auto &block = static_cast<const TSQLSubQuerySelectExpression &>(Node);
    return !block.Window && !block.TrailingClause && !block.FetchFirst;
}
