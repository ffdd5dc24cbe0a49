/*
 * Turns the Oracle-only parts of a syntax tree back into SQL text through a TSQLBuilder. Clause
 * nodes write themselves in DoBuildSQL, while the extender classes hold optional clause nodes and
 * write them around or inside a general node in BuildNodeSQL. Where a clause belongs in the middle
 * of a query block or FROM source, the extender calls the node's part writers one by one instead
 * of its whole writing. Nodes with plain settings beside their children also copy them in Assign
 * and compare them in SameValues. Spacing is shared work: a part either writes its own trailing
 * space or relies on its caller, so the order of calls matters.
 */
#include "dialects/oracle/ORACLENodes.h"

#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

// AST_FIELD names the child nodes of a class. Plain settings such as WaitMode, NoCycle, Kind or
// Rows are not in these lists, so the Assign and SameValues overrides below carry them by hand. A
// new plain setting has to be added to both, or copies lose it and comparisons overlook it.
AST_DEFINE_CLASS(ToraSQLForUpdateClause)
AST_DEFINE_CLASS(ToraSQLHierarchicalQueryClause, AST_FIELD(StartCondition), AST_FIELD(ConnectCondition))
AST_DEFINE_CLASS(ToraSQLHierarchicalQueryClause2)
AST_DEFINE_CLASS(ToraSQLFromObjectOnly)
AST_DEFINE_CLASS(ToraSQLPartitionClause, AST_FIELD(Name))
AST_DEFINE_CLASS(ToraSQLSampleClause)
AST_DEFINE_CLASS(ToraSQLSubQueryRestrictionClause, AST_FIELD(Constraint))
AST_DEFINE_CLASS(ToraSQLModelCellReferenceOptions)
AST_DEFINE_CLASS(ToraSQLModelReturnRowsClause)
AST_DEFINE_CLASS(ToraSQLModelColumnClauses, AST_FIELD(PartitionList), AST_FIELD(PartitionAlias),
                 AST_FIELD(DimensionList), AST_FIELD(MeasuresList))
AST_DEFINE_CLASS(ToraSQLModelReference, AST_FIELD(Name), AST_FIELD(Query), AST_FIELD(ColumnClauses),
                 AST_FIELD(CellReferenceOptions))
AST_DEFINE_CLASS(ToraSQLModelMain, AST_FIELD(Name), AST_FIELD(ColumnClauses), AST_FIELD(CellReferenceOptions),
                 AST_FIELD(RulesClause))
AST_DEFINE_CLASS(ToraSQLModelClause, AST_FIELD(CellReferenceOptions), AST_FIELD(ReturnRowsClause),
                 AST_FIELD(MainModel))
AST_DEFINE_CLASS(ToraSQLModelColumnsList)
AST_DEFINE_CLASS(ToraSQLModelColumn, AST_FIELD(Expression), AST_FIELD(Alias))
AST_DEFINE_CLASS(ToraSQLModelRulesClause, AST_FIELD(IterationCount), AST_FIELD(UntilCondition))
AST_DEFINE_CLASS(ToraSQLModelRuleItem, AST_FIELD(CellAssignment), AST_FIELD(OrderBy), AST_FIELD(Expression))
AST_DEFINE_CLASS(ToraSQLModelCellAssignment, AST_FIELD(Measure))
AST_DEFINE_CLASS(ToraSQLSelectStatementExtender, AST_FIELD(ForUpdateClause), AST_FIELD(RestrictionClause))
AST_DEFINE_CLASS(ToraSQLSubQueryExtender, AST_FIELD(HierarchicalClause), AST_FIELD(ModelClause))
AST_DEFINE_CLASS(ToraSQLFromSourceExtender, AST_FIELD(PartitionClause), AST_FIELD(SampleClause),
                 AST_FIELD(OuterJoinPartition))
AST_DEFINE_CLASS(ToraSQLFromQueryExtender, AST_FIELD(RestrictionClause))
AST_DEFINE_CLASS(ToraWithClauseItemExtender, AST_FIELD(SearchClause), AST_FIELD(CycleClause))

namespace {

// This overload takes the literals that are picked by a conditional or held in a Kws list, while
// the QString one takes the _s literals.
void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

void Sym(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteSymbol(Text);
}

// Keywords separated by spaces of kind 3.
void Kws(TSQLBuilder *Builder, std::initializer_list<const char *> Words)
{
    bool first = true;
    for (const char *w : Words) {
        // The space goes before every word but the first, so a run such as For, Update comes out
        // without a trailing space and the caller adds its own separator.
        if (!first)
            Builder->Space(3);
        Kw(Builder, w);
        first = false;
    }
}

// The items of List separated by "," and a space.
void CommaList(TastNodeWithList &List, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Three items give "a, b, c" and an empty list writes nothing. The separator precedes items
    // from index 1 on, so no comma or space trails and a closing bracket can follow directly.
    for (int i = 0; i < List.GetCount(); ++i) {
        if (i > 0) {
            Sym(Builder, u","_s);
            Builder->Space(3);
        }
        List.GetItem(i)->BuildSQL(Builder, Format);
    }
}

// The rule mode words of a MODEL rules clause or rule, each followed by a space.
void RuleModeSQL(std::uint8_t Mode, TSQLBuilder *Builder)
{
    // Mode 0 means no mode was given and writes nothing, not even a space. Mode 1 gives "Update ",
    // 2 gives "Upsert " and 3 gives "Upsert All ". The trailing space lets callers go straight on
    // to the next part in all cases.
    if (Mode == 0)
        return;
    Kw(Builder, Mode == 1 ? "Update" : "Upsert");
    Builder->Space(3);
    if (Mode == 3) {
        Kw(Builder, u"All"_s);
        Builder->Space(3);
    }
}

// A part break: a new line where the format sets main parts on lines of their own.
void PartBreak(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // A format without main parts on new lines gets a space instead, so the clause keyword is
    // still kept apart from the text before it.
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
}

} // namespace

void ToraSQLForUpdateClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // The cast yields null when Source is of another class, and then the wait settings keep their
    // present values.
    if (const auto *src = dynamic_cast<const ToraSQLForUpdateClause *>(Source)) {
        WaitMode = src->WaitMode;
        WaitTime = src->WaitTime;
    }
}

bool ToraSQLForUpdateClause::SameValues(const TastNodeBase &Other) const
{
    // The cast is unchecked, so Other must be a node of this class. WaitTime is compared even when
    // WaitMode is not 2, so two clauses that write the same text can still count as different.
    const auto &O = static_cast<const ToraSQLForUpdateClause &>(Other);
    return inherited::SameValues(Other) && WaitMode == O.WaitMode && WaitTime == O.WaitTime;
}

// The list items are the columns after OF. With items a and b, WaitMode 2 and WaitTime 5 the
// result is "For Update Of a, b Wait 5"; with no items and WaitMode 0 it is just "For Update".
void ToraSQLForUpdateClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kws(Builder, {"For", "Update"});
    if (GetCount() > 0) {
        Builder->Space(3);
        Kw(Builder, u"Of"_s);
        // The space stands before each item, so it also parts the first one from Of; the comma
        // follows every item but the last.
        for (int i = 0; i < GetCount(); ++i) {
            Builder->Space(3);
            GetItem(i)->BuildSQL(Builder, Format);
            if (i + 1 < GetCount())
                Sym(Builder, u","_s);
        }
    }
    // Modes 1 and 2 are the only ones that write anything, and WaitTime is used in mode 2 alone. A
    // wait time of 0 is still written, as "Wait 0".
    if (WaitMode == 1) {
        Builder->Space(3);
        Kw(Builder, u"NoWait"_s);
    } else if (WaitMode == 2) {
        Builder->Space(3);
        Kw(Builder, u"Wait"_s);
        Builder->Space(3);
        Builder->WriteNumber(QString::number(WaitTime));
    }
}

void ToraSQLHierarchicalQueryClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const ToraSQLHierarchicalQueryClause *>(Source))
        NoCycle = src->NoCycle;
}

bool ToraSQLHierarchicalQueryClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const ToraSQLHierarchicalQueryClause &>(Other);
    return inherited::SameValues(Other) && NoCycle == O.NoCycle;
}

void ToraSQLHierarchicalQueryClause::BuildStartWithSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Without a condition the keywords are left out too, so callers must test StartCondition
    // themselves before they add a break beside this part.
    if (!StartCondition)
        return;
    Kws(Builder, {"Start", "With"});
    // Indent and Unindent have to stay paired around the condition. The return above comes before
    // Indent, so it leaves the builder's indentation as it was.
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    StartCondition->BuildConditionSQL(Builder, Format, Format->WhereFormat(), 0, false);
    Builder->Unindent();
}

void ToraSQLHierarchicalQueryClause::BuildConnectBySQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Unlike START WITH, these keywords are written even when there is no condition, followed by
    // NoCycle if it is set.
    Kws(Builder, {"Connect", "By"});
    if (NoCycle) {
        Builder->Space(3);
        Kw(Builder, u"NoCycle"_s);
    }
    // Leaving here, before Indent, keeps the indentation balanced when there is nothing to write
    // after the keywords.
    if (!ConnectCondition)
        return;
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    ConnectCondition->BuildConditionSQL(Builder, Format, Format->WhereFormat(), 0, false);
    Builder->Unindent();
}

void ToraSQLHierarchicalQueryClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildStartWithSQL(Builder, Format);
    // The break belongs between the two parts. Without a start condition nothing has been written
    // yet, and a break here would put a stray one in front of Connect By.
    if (StartCondition)
        PartBreak(Builder, Format);
    BuildConnectBySQL(Builder, Format);
}

// Writes the same two parts in the opposite order, CONNECT BY first. Keeping this as a class of
// its own lets the written text hold to the order the node stands for.
void ToraSQLHierarchicalQueryClause2::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildConnectBySQL(Builder, Format);
    if (ConnectCondition && StartCondition)
        PartBreak(Builder, Format);
    BuildStartWithSQL(Builder, Format);
}

// Wraps just the source, giving "Only(t)". The alias is not part of this method, so
// ToraSQLFromSourceExtender can write it after the closing bracket.
void ToraSQLFromObjectOnly::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Only"_s);
    Sym(Builder, u"("_s);
    inherited::BuildSourceSQL(Builder, Format);
    Sym(Builder, u")"_s);
}

void ToraSQLPartitionClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const ToraSQLPartitionClause *>(Source))
        Kind = src->Kind;
}

bool ToraSQLPartitionClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const ToraSQLPartitionClause &>(Other);
    return inherited::SameValues(Other) && Kind == O.Kind;
}

void ToraSQLPartitionClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Kind 0 is a partition and any other value a subpartition, so a partition p gives
    // "Partition(p)" with no space before the bracket.
    Kw(Builder, Kind == 0 ? "Partition" : "SubPartition");
    Sym(Builder, u"("_s);
    BuildChildSQL(Name, Builder, Format, false);
    Sym(Builder, u")"_s);
}

void ToraSQLSampleClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const ToraSQLSampleClause *>(Source)) {
        Block = src->Block;
        Percentage = src->Percentage;
        Seed = src->Seed;
    }
}

bool ToraSQLSampleClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const ToraSQLSampleClause &>(Other);
    return inherited::SameValues(Other) && Block == O.Block && Percentage == O.Percentage && Seed == O.Seed;
}

void ToraSQLSampleClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The format has no say here, since the clause has no child nodes and no breaks.
    Q_UNUSED(Format);
    Kw(Builder, u"Sample"_s);
    if (Block) {
        Builder->Space(3);
        Kw(Builder, u"Block"_s);
    }
    Builder->Space(3);
    Sym(Builder, u"("_s);
    Builder->WriteNumber(Percentage);
    Sym(Builder, u")"_s);
    // Seed is held as text and empty means absent, so a seed of "0" is still written. Block with
    // percentage 10 and seed 0 gives "Sample Block (10) Seed (0)".
    if (!Seed.isEmpty()) {
        Builder->Space(3);
        Kw(Builder, u"Seed"_s);
        Builder->Space(3);
        Sym(Builder, u"("_s);
        Builder->WriteNumber(Seed);
        Sym(Builder, u")"_s);
    }
}

void ToraSQLSubQueryRestrictionClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const ToraSQLSubQueryRestrictionClause *>(Source))
        Kind = src->Kind;
}

bool ToraSQLSubQueryRestrictionClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const ToraSQLSubQueryRestrictionClause &>(Other);
    return inherited::SameValues(Other) && Kind == O.Kind;
}

void ToraSQLSubQueryRestrictionClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"With"_s);
    Builder->Space(3);
    // Kind 0 is the read-only form and ends here, so a Constraint set on such a node is not
    // written. Any other kind is the check option, whose constraint name may be absent.
    if (Kind == 0) {
        Kws(Builder, {"Read", "Only"});
        return;
    }
    Kws(Builder, {"Check", "Option"});
    if (Constraint) {
        Builder->Space(3);
        Kw(Builder, u"Constraint"_s);
        Builder->Space(3);
        Constraint->BuildSQL(Builder, Format);
    }
}

void ToraSQLModelCellReferenceOptions::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const ToraSQLModelCellReferenceOptions *>(Source)) {
        Navigation = src->Navigation;
        Uniqueness = src->Uniqueness;
    }
}

bool ToraSQLModelCellReferenceOptions::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const ToraSQLModelCellReferenceOptions &>(Other);
    return inherited::SameValues(Other) && Navigation == O.Navigation && Uniqueness == O.Uniqueness;
}

// Zero means not given for both settings. Navigation 2 with Uniqueness 1 writes "Keep Nav Unique
// Dimension"; Navigation 0 with Uniqueness 2 writes "Unique Single Reference" with no space in
// front.
void ToraSQLModelCellReferenceOptions::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    if (Navigation != 0)
        Kws(Builder, {Navigation == 1 ? "Ignore" : "Keep", "Nav"});
    if (Uniqueness == 0)
        return;
    // The space is needed only between two written options; with Navigation 0 it would lead the
    // text.
    if (Navigation != 0)
        Builder->Space(3);
    if (Uniqueness == 1)
        Kws(Builder, {"Unique", "Dimension"});
    else
        Kws(Builder, {"Unique", "Single", "Reference"});
}

// Whether the options write anything.
static bool HasOptions(const ToraSQLModelCellReferenceOptions *Options)
{
    // A node may exist with both settings at 0 and then writes nothing. Callers ask here first,
    // since a null test alone would leave them writing a separator around empty text. A null
    // pointer counts as no options.
    return Options && (Options->Navigation != 0 || Options->Uniqueness != 0);
}

void ToraSQLModelReturnRowsClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const ToraSQLModelReturnRowsClause *>(Source))
        Rows = src->Rows;
}

bool ToraSQLModelReturnRowsClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const ToraSQLModelReturnRowsClause &>(Other);
    return inherited::SameValues(Other) && Rows == O.Rows;
}

void ToraSQLModelReturnRowsClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    // Rows 0 gives "Return All Rows" and any other value gives "Return Updated Rows".
    Kws(Builder, {"Return", Rows == 0 ? "All" : "Updated", "Rows"});
}

void ToraSQLModelColumnClauses::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The two optional partition parts come first and no Space call follows them; the last
    // argument, true, leaves the separator to BuildChildSQL. The dimension and measures keywords
    // with their brackets are written whether or not their lists are set.
    BuildChildSQL(PartitionList, Builder, Format, true);
    BuildChildSQL(PartitionAlias, Builder, Format, true);
    Kws(Builder, {"Dimension", "By"});
    Builder->Space(3);
    Sym(Builder, u"("_s);
    BuildChildSQL(DimensionList, Builder, Format, false);
    Sym(Builder, u")"_s);
    Builder->Space(3);
    Kw(Builder, u"Measures"_s);
    Builder->Space(3);
    Sym(Builder, u"("_s);
    BuildChildSQL(MeasuresList, Builder, Format, false);
    Sym(Builder, u")"_s);
}

void ToraSQLModelReference::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Reference"_s);
    Builder->Space(3);
    BuildChildSQL(Name, Builder, Format, true);
    Kw(Builder, u"On"_s);
    Builder->Space(3);
    Sym(Builder, u"("_s);
    // The query in the brackets is laid out by the builder's format for subqueries in FROM, not by
    // the format of the block that holds the MODEL clause.
    BuildChildSQL(Query, Builder, Builder->FromSubQueryFormat(), false);
    Sym(Builder, u")"_s);
    Builder->Space(3);
    BuildChildSQL(ColumnClauses, Builder, Format, false);
    // Here the space comes before the options, as they end the reference model. In
    // ToraSQLModelMain and ToraSQLModelClause more text follows, so there the separator goes after
    // them.
    if (HasOptions(CellReferenceOptions.get())) {
        Builder->Space(3);
        CellReferenceOptions->BuildSQL(Builder, Format);
    }
}

void ToraSQLModelMain::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The MAIN keyword depends on the name: an unnamed main model begins directly with its column
    // clauses.
    if (Name) {
        Builder->WriteKeyword(u"MAIN"_s);
        Builder->Space(3);
        Name->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    BuildChildSQL(ColumnClauses, Builder, Format, true);
    if (HasOptions(CellReferenceOptions.get()))
        BuildChildSQL(CellReferenceOptions, Builder, Format, true);
    BuildChildSQL(RulesClause, Builder, Format, false);
}

void ToraSQLModelClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Model"_s);
    Builder->Space(3);
    if (HasOptions(CellReferenceOptions.get()))
        BuildChildSQL(CellReferenceOptions, Builder, Format, true);
    BuildChildSQL(ReturnRowsClause, Builder, Format, true);
    // The node's own list items stand between the rows clause and the main model, each asked to
    // leave a separator so that the next item or the main model can follow. The main model comes
    // last and asks for none.
    for (int i = 0; i < GetCount(); ++i)
        BuildChildSQL(GetItem(i), Builder, Format, true);
    BuildChildSQL(MainModel, Builder, Format, false);
}

void ToraSQLModelColumnsList::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    CommaList(*this, Builder, Format);
}

void ToraSQLModelColumn::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Expression, Builder, Format, false);
    // The alias follows after a space alone, without AS, as in "a b".
    if (Alias) {
        Builder->Space(3);
        Alias->BuildSQL(Builder, Format);
    }
}

void ToraSQLModelRulesClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const ToraSQLModelRulesClause *>(Source)) {
        RuleMode = src->RuleMode;
        EvaluationOrder = src->EvaluationOrder;
    }
}

bool ToraSQLModelRulesClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const ToraSQLModelRulesClause &>(Other);
    return inherited::SameValues(Other) && RuleMode == O.RuleMode && EvaluationOrder == O.EvaluationOrder;
}

// Each optional part before the bracket writes its own trailing space, so any mix of them can be
// left out. RuleMode 2, EvaluationOrder 2 and an iteration count of 3 give "Rules Upsert
// Sequential Order Iterate(3) " and then the rules in brackets. The brackets are written even for
// an empty list.
void ToraSQLModelRulesClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Rules"_s);
    Builder->Space(3);
    RuleModeSQL(RuleMode, Builder);
    if (EvaluationOrder != 0) {
        Kws(Builder, {EvaluationOrder == 1 ? "Automatic" : "Sequential", "Order"});
        Builder->Space(3);
    }
    if (IterationCount) {
        Kw(Builder, u"Iterate"_s);
        Sym(Builder, u"("_s);
        IterationCount->BuildSQL(Builder, Format);
        Sym(Builder, u")"_s);
        Builder->Space(3);
        // UNTIL is part of ITERATE, so the condition is looked at only when there is an iteration
        // count. It is laid out with the format for HAVING conditions.
        if (UntilCondition) {
            Kw(Builder, u"Until"_s);
            Sym(Builder, u"("_s);
            UntilCondition->BuildConditionSQL(Builder, Format, Format->HavingFormat(), 0, true);
            Sym(Builder, u")"_s);
            Builder->Space(3);
        }
    }
    Sym(Builder, u"("_s);
    CommaList(*this, Builder, Format);
    Sym(Builder, u")"_s);
}

void ToraSQLModelRuleItem::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const ToraSQLModelRuleItem *>(Source))
        RuleMode = src->RuleMode;
}

bool ToraSQLModelRuleItem::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const ToraSQLModelRuleItem &>(Other);
    return inherited::SameValues(Other) && RuleMode == O.RuleMode;
}

// The order is mode, cell, ordering, then "=" and the expression. With RuleMode 1 and no ordering,
// a rule reads "Update m[d] = e".
void ToraSQLModelRuleItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    RuleModeSQL(RuleMode, Builder);
    BuildChildSQL(CellAssignment, Builder, Format, false);
    if (OrderBy) {
        // The clause node writes its items only; its keywords come from here.
        Builder->Space(3);
        OrderBy->BuildOrderByKeywordSQL(Builder);
        Builder->Space(3);
        OrderBy->BuildSQL(Builder, Format);
    }
    Builder->Space(3);
    Sym(Builder, u"="_s);
    Builder->Space(2);
    BuildChildSQL(Expression, Builder, Format, false);
}

// The list items are the cell's dimensions. A measure m with items a and b gives "m[a, b]", with
// no space before the bracket.
void ToraSQLModelCellAssignment::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Measure, Builder, Format, false);
    Sym(Builder, u"["_s);
    CommaList(*this, Builder, Format);
    Sym(Builder, u"]"_s);
}

void ToraSQLSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                  TSQLBuilderSelectFormat *Format)
{
    // Both clauses apply to the statement as a whole, so the node writes itself completely before
    // they are added, FOR UPDATE ahead of the restriction.
    inherited::BuildNodeSQL(Node, Builder, Format);
    if (ForUpdateClause) {
        PartBreak(Builder, Format);
        ForUpdateClause->BuildSQL(Builder, Format);
    }
    if (RestrictionClause) {
        PartBreak(Builder, Format);
        RestrictionClause->BuildSQL(Builder, Format);
    }
}

void ToraSQLSubQueryExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                           TSQLBuilderSelectFormat *Format)
{
    // The clauses below belong between parts of a query block, which the block's complete writing
    // gives no chance to insert. A node of another class has no such parts and takes the general
    // route.
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    if (!block) {
        inherited::BuildNodeSQL(Node, Builder, Format);
        return;
    }
    block->BuildSelectSQL(Builder, Format);
    block->BuildFromSQL(Builder, Format);
    block->BuildWhereSQL(Builder, Format);
    // The hierarchical clause has to stand after WHERE and before GROUP BY, and MODEL after HAVING
    // and before ORDER BY. Moving either call changes the order of the clauses in the SQL.
    if (HierarchicalClause) {
        PartBreak(Builder, Format);
        HierarchicalClause->BuildSQL(Builder, Format);
    }
    block->BuildGroupBySQL(Builder, Format);
    block->BuildHavingSQL(Builder, Format);
    if (ModelClause) {
        PartBreak(Builder, Format);
        ModelClause->BuildSQL(Builder, Format);
    }
    block->BuildOrderBySQL(Builder, Format);
}

void ToraSQLFromSourceExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                             TSQLBuilderSelectFormat *Format)
{
    auto *source = NodeCast<TSQLFromSource>(Node);
    if (!source) {
        inherited::BuildNodeSQL(Node, Builder, Format);
        return;
    }
    auto *function = NodeCast<TSQLFromFunction>(source);
    // Only a function source that has a name and no Arguments node is taken as a collection. One
    // that does have an Arguments node goes through BuildSourceSQL like the other sources.
    if (function && !function->Arguments && function->Name) {
        // TABLE(collection): brackets after the name would make it a call of a function of that name.
        Kw(Builder, u"Table"_s);
        Sym(Builder, u"("_s);
        // The collection's own name: bound to this source, the name would write the source's alias.
        function->BuildFunctionNameSQL(Builder, Format);
        Sym(Builder, u")"_s);
    } else {
        source->BuildSourceSQL(Builder, Format);
    }
    // PARTITION and SAMPLE qualify the table and come before its alias, while the outer join
    // partition comes after it. Table t with partition p, a 10 percent sample and alias a gives "t
    // Partition(p) Sample (10)", then the alias.
    if (PartitionClause) {
        Builder->Space(3);
        PartitionClause->BuildSQL(Builder, Format);
    }
    if (SampleClause) {
        Builder->Space(3);
        SampleClause->BuildSQL(Builder, Format);
    }
    source->BuildAliasSQL(Builder, Format);
    if (OuterJoinPartition) {
        Builder->Space(3);
        OuterJoinPartition->BuildSQL(Builder, Format);
    }
}

// Tells whether an extender with no clauses set would write the node just as the node writes
// itself. The class must match exactly, since a derived class may write differently. Window,
// TrailingClause and FetchFirst must be unset because BuildNodeSQL above has no step for them.
bool ToraSQLSubQueryExtender::EmptyWritesAsNode(const TastNode &Node)
{
    if (&Node.ClassType() != &TSQLSubQuerySelectExpression::StaticClass())
        return false;
    const auto &block = static_cast<const TSQLSubQuerySelectExpression &>(Node);
    return !block.Window && !block.TrailingClause && !block.FetchFirst;
}

bool ToraSQLFromSourceExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // Exactly these classes: BuildNodeSQL leaves out the column aliases that TSQLFromSource's own writing
    // adds, writes TABLE( ) around a function without arguments, and writes a group's alias, which the
    // group's own writing leaves out.
    const TastClass &Class = Node.ClassType();
    // Comparing class objects by address leaves out derived classes, so a ToraSQLFromObjectOnly
    // gives false here. The exact match is also what makes the static_cast valid.
    if (&Class == &TSQLFromObject::StaticClass())
        return !static_cast<const TSQLFromObject &>(Node).ColumnAliases;
    if (&Class == &TSQLFromClause::StaticClass() || &Class == &TSQLFromGroup::StaticClass())
        return !static_cast<const TSQLFromGroup &>(Node).Alias;
    return false;
}

bool ToraSQLFromQueryExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // The class is tested first, so the cast is reached only for a TSQLFromQuery. Column aliases
    // rule the match out because BuildNodeSQL below writes the alias alone.
    return &Node.ClassType() == &TSQLFromQuery::StaticClass() &&
           !static_cast<const TSQLFromQuery &>(Node).ColumnAliases;
}

void ToraSQLFromQueryExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                            TSQLBuilderSelectFormat *Format)
{
    auto *query = NodeCast<TSQLFromQuery>(Node);
    if (!query) {
        inherited::BuildNodeSQL(Node, Builder, Format);
        return;
    }
    Sym(Builder, u"("_s);
    TastNode::BuildChildSQL(query->Statement, Builder, Builder->FromSubQueryFormat(), false);
    // The restriction has to be written before the closing bracket, since it limits the subquery
    // itself: the result is "(Select ... With Read Only)" and then the alias. It uses the outer
    // format, while the statement uses the one for FROM subqueries.
    if (RestrictionClause) {
        Builder->Space(3);
        RestrictionClause->BuildSQL(Builder, Format);
    }
    Sym(Builder, u")"_s);
    query->BuildAliasSQL(Builder, Format);
}

void ToraWithClauseItemExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                              TSQLBuilderSelectFormat *Format)
{
    // The item is written in full first, then SEARCH and CYCLE in that order, as Oracle's syntax
    // requires. Each brings its own break, so either can be missing without leaving a gap.
    inherited::BuildNodeSQL(Node, Builder, Format);
    if (SearchClause) {
        PartBreak(Builder, Format);
        SearchClause->BuildSQL(Builder, Format);
    }
    if (CycleClause) {
        PartBreak(Builder, Format);
        CycleClause->BuildSQL(Builder, Format);
    }
}
