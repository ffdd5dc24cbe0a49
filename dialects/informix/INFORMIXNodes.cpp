/*
 * Copies, compares and writes the Informix-only parts of the tree. The three node classes add
 * their own text to what their base class writes, while the two extenders take over a whole block
 * or statement and call the node's part writers one by one. Where a class holds texts of its own,
 * Assign copies them, SameValues compares them and the writer prints them. An extender given
 * another kind of node falls back to TastExtender.
 */
#include "dialects/informix/INFORMIXNodes.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlSelect.h"

using namespace Qt::StringLiterals;

// Only the token children, FirstKeyword and ForClause, are listed as fields here. The QString
// members are not, so a new one needs its own line in Assign and SameValues, or copies lose it and
// comparisons overlook it.
AST_DEFINE_CLASS(TinfSQLSubstringOperator)
AST_DEFINE_CLASS(TinfSQLConctructorExpression)
AST_DEFINE_CLASS(TinfSQLCollectionSubquery)
AST_DEFINE_CLASS(TinfSQLSubQuerySelectExpressionExtender, AST_FIELD(FirstKeyword))
AST_DEFINE_CLASS(TinfSQLSelectStatementExtender, AST_FIELD(ForClause))

void TinfSQLSubstringOperator::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // A source of another class fails the cast, and the bounds held here stay as they were.
    if (const auto *src = dynamic_cast<const TinfSQLSubstringOperator *>(Source)) {
        StartText = src->StartText;
        EndText = src->EndText;
    }
}

bool TinfSQLSubstringOperator::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TinfSQLSubstringOperator &>(Other);
    // The bounds compare as text, not as numbers, so [1,5] and [01,5] count as different.
    return inherited::SameValues(Other) && StartText == O.StartText && EndText == O.EndText;
}

void TinfSQLSubstringOperator::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The base writes its part first, so bounds "2" and "5" follow it as [2,5].
    inherited::DoBuildSQL(Builder, Format);
    Builder->WriteSymbol(u"["_s);
    Builder->WriteNumber(StartText);
    Builder->WriteSymbol(u","_s);
    Builder->WriteNumber(EndText);
    Builder->WriteSymbol(u"]"_s);
}

void TinfSQLConctructorExpression::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const TinfSQLConctructorExpression *>(Source))
        KindText = src->KindText;
}

bool TinfSQLConctructorExpression::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TinfSQLConctructorExpression &>(Other);
    // Letter case in the keyword does not matter: Set equals SET.
    return inherited::SameValues(Other) && KindText.compare(O.KindText, Qt::CaseInsensitive) == 0;
}

void TinfSQLConctructorExpression::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteKeyword(KindText);
    Builder->WriteSymbol(u"("_s);
    inherited::DoBuildSQL(Builder, Format);
    Builder->WriteSymbol(u")"_s);
}

void TinfSQLCollectionSubquery::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const TinfSQLCollectionSubquery *>(Source))
        KindText = src->KindText;
}

bool TinfSQLCollectionSubquery::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TinfSQLCollectionSubquery &>(Other);
    return inherited::SameValues(Other) && KindText.compare(O.KindText, Qt::CaseInsensitive) == 0;
}

void TinfSQLCollectionSubquery::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteKeyword(KindText);
    inherited::DoBuildSQL(Builder, Format);
}

void TinfSQLSubQuerySelectExpressionExtender::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const TinfSQLSubQuerySelectExpressionExtender *>(Source)) {
        SkipCountText = src->SkipCountText;
        FirstCountText = src->FirstCountText;
    }
}

bool TinfSQLSubQuerySelectExpressionExtender::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TinfSQLSubQuerySelectExpressionExtender &>(Other);
    return inherited::SameValues(Other) && SkipCountText == O.SkipCountText &&
           FirstCountText == O.FirstCountText;
}

void TinfSQLSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                           TSQLBuilderSelectFormat *Format)
{
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    // Nothing is written or indented yet, so this early return leaves no unmatched Indent.
    if (!block) {
        TastExtender::BuildNodeSQL(Node, Builder, Format);
        return;
    }
    Builder->WriteKeyword(u"Select"_s);
    Builder->Indent(Format->IndentInPart());
    // SKIP depends on its text, but the other count on its keyword: "10", First and "5" give
    // Select Skip 10 First 5, while a FirstCountText without FirstKeyword is not written.
    if (!SkipCountText.isEmpty()) {
        Builder->Space(3);
        Builder->WriteKeyword(u"Skip"_s);
        Builder->Space(3);
        Builder->WriteNumber(SkipCountText);
    }
    if (FirstKeyword) {
        Builder->Space(3);
        FirstKeyword->BuildSQL(Builder, Format);
        Builder->Space(3);
        Builder->WriteNumber(FirstCountText);
    }
    block->BuildSelectModeSQL(Builder, Format);
    if (Format->NewLineAfterPartKeywords())
        Builder->NewLine();
    block->BuildSelectItemsSQL(Builder, Format);
    // The indent covers the counts, the select mode and the items. It ends here so that FROM and
    // the later clauses return to the level of Select.
    Builder->Unindent();
    block->BuildFromSQL(Builder, Format);
    block->BuildWhereSQL(Builder, Format);
    block->BuildGroupBySQL(Builder, Format);
    block->BuildHavingSQL(Builder, Format);
    block->BuildOrderBySQL(Builder, Format);
}

bool TinfSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // The exact class is compared, so a block of a derived class gives false. This check also
    // makes the static_cast below valid.
    if (&Node.ClassType() != &TSQLSubQuerySelectExpression::StaticClass())
        return false;
    const auto &block = static_cast<const TSQLSubQuerySelectExpression &>(Node);
    return !block.Window && !block.TrailingClause && !block.FetchFirst;
}

void TinfSQLSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                  TSQLBuilderSelectFormat *Format)
{
    auto *statement = NodeCast<TSQLSelectStatement>(Node);
    if (!statement) {
        TastExtender::BuildNodeSQL(Node, Builder, Format);
        return;
    }
    statement->BuildWithSQL(Builder, Format);
    statement->BuildQueriesSQL(Builder, Format);
    statement->BuildOrderBySQL(Builder, Format);
    // Without a clause not even the separator is written, so no stray line or space ends the
    // statement.
    if (ForClause) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        ForClause->BuildSQL(Builder, Format);
    }
}

bool TinfSQLSelectStatementExtender::EmptyWritesAsNode(const TastNode &Node)
{
    if (&Node.ClassType() != &TSQLSelectStatement::StaticClass())
        return false;
    const auto &statement = static_cast<const TSQLSelectStatement &>(Node);
    return !statement.ResultOffset && !statement.FetchFirst;
}
