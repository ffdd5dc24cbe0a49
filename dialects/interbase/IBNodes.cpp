/*
 * Copies, compares and writes the InterBase-only clause nodes. The plan nodes take their keyword
 * from a table indexed by an enum value and write their list through one shared helper. The two
 * extenders write a statement or block in its own place: they hand it, with the clauses they hold,
 * to the family writers, and fall back on the node's own writing for other node classes.
 */
#include "dialects/interbase/IBNodes.h"

#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

// PlanKind and AccessKind are plain enums outside these field lists, so the Assign and SameValues
// overrides below carry them by hand; another plain member would need the same.
AST_DEFINE_CLASS(TIBSQLPlanExpression)
AST_DEFINE_CLASS(TIBSQLPlanItem, AST_FIELD(ObjectName))
AST_DEFINE_CLASS(TIBSQLForUpdateClause)
AST_DEFINE_CLASS(TIBSQLSelectStatementExtender, AST_FIELD(Rows), AST_FIELD(ForUpdate))
AST_DEFINE_CLASS(TIBSQLSubQuerySelectExpressionExtender, AST_FIELD(TransactionName), AST_FIELD(Plan))

namespace {

void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

// The items of List separated by "," and a space.
void Items(TastNodeWithList &List, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    for (int i = 0; i < List.GetCount(); ++i) {
        if (i > 0) {
            Builder->WriteSymbol(QStringLiteral(","));
            Builder->Space(3);
        }
        List.GetItem(i)->BuildSQL(Builder, Format);
    }
}

} // namespace

void TIBSQLPlanExpression::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // A source of another class leaves PlanKind as it was.
    if (const auto *Src = dynamic_cast<const TIBSQLPlanExpression *>(Source))
        PlanKind = Src->PlanKind;
}

bool TIBSQLPlanExpression::SameValues(const TastNodeBase &Other) const
{
    // The cast checks nothing, so the caller must pass a node of this same class.
    const auto &O = static_cast<const TIBSQLPlanExpression &>(Other);
    return inherited::SameValues(Other) && PlanKind == O.PlanKind;
}

void TIBSQLPlanExpression::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Indexed by TPlanKind, so the order must follow the enum. pkList has no word, and the test
    // below keeps its null from being written. pkSortMerge (4) takes "Sort" here and adds "Merge"
    // itself.
    static const char *const words[] = {nullptr, "Join", "Merge", "Sort", "Sort"};
    if (PlanKind != pkList) {
        Kw(Builder, words[PlanKind]);
        if (PlanKind == pkSortMerge) {
            Builder->Space(3);
            Kw(Builder, u"Merge"_s);
        }
        Builder->Space(3);
    }
    Builder->WriteSymbol(QStringLiteral("("));
    Items(*this, Builder, Format);
    Builder->WriteSymbol(QStringLiteral(")"));
}

void TIBSQLPlanItem::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TIBSQLPlanItem *>(Source))
        AccessKind = Src->AccessKind;
}

bool TIBSQLPlanItem::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TIBSQLPlanItem &>(Other);
    return inherited::SameValues(Other) && AccessKind == O.AccessKind;
}

void TIBSQLPlanItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Indexed by TAccessKind, so the order must follow the enum.
    static const char *const words[] = {"Natural", "Index", "Order"};
    if (ObjectName) {
        ObjectName->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    Kw(Builder, words[AccessKind]);
    // NATURAL takes no names, and an empty list ends after the keyword, so no empty brackets are
    // written.
    if (AccessKind == akNatural || GetCount() == 0)
        return;
    Builder->Space(3);
    // Only INDEX brackets its names: a list of i1, i2 becomes "Index (i1, i2)", while ORDER writes
    // "Order i1".
    if (AccessKind == akIndex)
        Builder->WriteSymbol(QStringLiteral("("));
    Items(*this, Builder, Format);
    if (AccessKind == akIndex)
        Builder->WriteSymbol(QStringLiteral(")"));
}

void TIBSQLForUpdateClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildForUpdateClause(*this, Builder, Format);
}

void TIBSQLSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                 TSQLBuilderSelectFormat *Format)
{
    auto *statement = NodeCast<TSQLSubSelectStatement>(Node);
    if (!statement) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    BuildIBFamilyStatement(*statement, Rows.get(), ForUpdate.get(), Builder, Format);
}

void TIBSQLSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                          TSQLBuilderSelectFormat *Format)
{
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    if (!block) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    BuildIBFamilyBlock(*block, TransactionName.get(), {}, Plan.get(), Builder, Format);
}

bool TIBSQLSelectStatementExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // The exact class is compared, so a node of a derived class answers false too.
    if (&Node.ClassType() != &TSQLSelectStatement::StaticClass())
        return false;
    const auto &statement = static_cast<const TSQLSelectStatement &>(Node);
    return !statement.With && !statement.ResultOffset && !statement.FetchFirst;
}

bool TIBSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode(const TastNode &Node)
{
    return IBFamilyBlockWritesAsNode(Node);
}
