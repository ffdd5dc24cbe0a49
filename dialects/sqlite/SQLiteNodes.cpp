/*
 * Writes the SQLite-specific parts of a tree back to SQL text. The IN and IS nodes let their base
 * class write the shared part, then append the table or right operand. The two extenders write a
 * whole statement or ORDER BY item in its place, so that LIMIT or COLLATE lands where the grammar
 * expects it. Text goes to the builder as the calls are made, so their order is the word order.
 */
#include "dialects/sqlite/SQLiteNodes.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/ast/vqWritingStop.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

using namespace Qt::StringLiterals;

AST_DEFINE_CLASS(TSQLiteExpressionInTable, AST_FIELD(Table))
AST_DEFINE_CLASS(TSQLiteExpressionIs, AST_FIELD(Right))
AST_DEFINE_CLASS(TSQLiteDollarParameter)
AST_DEFINE_CLASS(TSQLiteCollate, AST_FIELD(Name))
AST_DEFINE_CLASS(TSQLtSubSelectStatementExtender, AST_FIELD(Limit))
AST_DEFINE_CLASS(TSQLOrderByItemExtender, AST_FIELD(Collation))

void TSQLiteExpressionInTable::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLExpressionIn::DoBuildSQL(Builder, Format);
    // With no table set, what the base class wrote stands as the whole predicate.
    if (Table) {
        Builder->Space(3);
        Table->BuildSQL(Builder, Format);
    }
}

void TSQLiteExpressionIs::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLExpressionIs::DoBuildSQL(Builder, Format);
    Builder->Space(3);
    BuildChildSQL(Right, Builder, Format, false);
}

void TSQLiteDollarParameter::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Prefix, Builder, Format, true);
    BuildChildSQL(Name, Builder, Format, false);
}

void TSQLiteCollate::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteKeyword(u"Collate"_s);
    Builder->Space(3);
    BuildChildSQL(Name, Builder, Format, false);
}

void TSQLtSubSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                   TSQLBuilderSelectFormat *Format)
{
    // The statement's own text must come first, since LIMIT closes the statement.
    Node->DoBuildSQL(Builder, Format);
    // The limit node writes the line break or space before itself; a count without bound is written
    // here, as SQLite's -1.
    auto *withOffset = NodeCast<TSQLLimitOffset>(Limit.get());
    // An unbounded count has all 64 bits set and must not be printed as a number: with Offset 5
    // this branch gives "Limit -1 Offset 5". Any other limit node writes itself below.
    if (withOffset && withOffset->Count == kNoRowLimit) {
        // EndNode pairs with a successful begin, so a refused node returns before either text or
        // EndNode.
        if (!vqBeginNode(Builder, withOffset))
            return;
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        Builder->WriteKeyword(u"Limit"_s);
        Builder->Space(3);
        Builder->WriteNumber(QStringLiteral("-1"));
        Builder->Space(3);
        Builder->WriteKeyword(u"Offset"_s);
        Builder->Space(3);
        Builder->WriteNumber(QString::number(withOffset->Offset));
        Builder->EndNode(withOffset);
    } else if (Limit) {
        Limit->BuildSQL(Builder, Format);
    }
}

void TSQLOrderByItemExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                           TSQLBuilderSelectFormat *Format)
{
    auto *item = static_cast<TSQLOrderByItem *>(Node);
    // The item's parts are written one by one because the collation stands between expression and
    // direction, as in "a Collate b Desc".
    if (item->Expression)
        item->Expression->BuildSQL(Builder, Format);
    if (Collation) {
        Builder->Space(3);
        Collation->BuildSQL(Builder, Format);
    }
    item->BuildDirectionSQL(Builder);
}

bool TSQLOrderByItemExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // The class must match exactly; even a descendant of TSQLOrderByItem gets false.
    if (&Node.ClassType() != &TSQLOrderByItem::StaticClass())
        return false;
    const auto &item = static_cast<const TSQLOrderByItem &>(Node);
    return item.NullsOrder != 1 && item.NullsOrder != 2 && !item.ExtraClause;
}
