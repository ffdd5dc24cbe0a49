/*
 * Turns the clause-level parts of a SELECT (mode words, select items, aliases, GROUP BY, ORDER BY,
 * WITH and WINDOW) back into SQL text through a TSQLBuilder. A clause's DoBuildSQL writes its own
 * text and passes its children on through BuildChildSQL or BuildSQL, so the output follows the
 * tree downwards. Comma-separated lists other than WITH and its column lists share one routine,
 * whose line breaks come from an optional items format. GROUP BY, ORDER BY and WINDOW keep their
 * keywords in separate methods, which a caller runs before the list is built. Dialect and builder
 * settings decide on optional words such as As.
 */
#include "sqlcore/nodes/sqlSelectClauses.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/nodes/sqlSelect.h"

using namespace Qt::StringLiterals;

// Plain values such as AllColumns, Grouping, Descending, NullsOrder and Siblings are not named in
// these field lists. They are copied and compared by hand in the Assign and SameValues overrides
// below, so a new flag needs adding there too.
AST_DEFINE_CLASS(TSQLSubQuerySelectMode)
AST_DEFINE_CLASS(TSQLSubQuerySelectModeAll)
AST_DEFINE_CLASS(TSQLSubQuerySelectModeDistinct)
AST_DEFINE_CLASS(TSQLSubQuerySelectModeDistinctRow)
AST_DEFINE_CLASS(TSQLSubQuerySelectModeUnique)
AST_DEFINE_CLASS(TSQLAliasExpression, AST_FIELD(Name))
AST_DEFINE_CLASS(TSQLAliasEqualsExpression)
AST_DEFINE_CLASS(TSQLAliasExpressionAlias)
AST_DEFINE_CLASS(TastAliasExpressionsList)
AST_DEFINE_CLASS(TSQLSelectItem)
AST_DEFINE_CLASS(TSQLSelectItemAllColumns)
AST_DEFINE_CLASS(TSQLSelectItemAllTableColumns, AST_FIELD(ObjectName))
AST_DEFINE_CLASS(TSQLSelectItemExpression, AST_FIELD(Alias), AST_FIELD(Expression))
AST_DEFINE_CLASS(TSQLSelectItems)
AST_DEFINE_CLASS(TSQLGroupByList)
AST_DEFINE_CLASS(TSQLOrderByItem, AST_FIELD(Expression), AST_FIELD(ExtraClause))
AST_DEFINE_CLASS(TSQLOrderByClause)
AST_DEFINE_CLASS(TSQLWithClauseItem, AST_FIELD(Name), AST_FIELD(ColumnList), AST_FIELD(Statement))
AST_DEFINE_CLASS(TSQLWithClause, AST_FIELD(Modifier))
AST_DEFINE_CLASS(TSQLWindowItem, AST_FIELD(Name), AST_FIELD(Specification))
AST_DEFINE_CLASS(TSQLWindowClause)

namespace {
void Sym(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteSymbol(Text);
}

// Serves plain char literals: the words handed to SQL_SELECT_MODE_TEXT and the either-or choices
// such as "Cube" or "Rollup". The u""_s literals pick the QString overload instead.
void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

// Whether an optional keyword is written: the dialect requires it, the mode says always, or the mode
// keeps the parsed text and it was written.
bool KeywordWanted(bool Required, TvqSkipKeywordMode Mode, bool Written)
{
    // Written counts only under skDontCare: there an As that was parsed comes back and a missing
    // one stays missing. Required wins over the mode, so a dialect that needs the word gets it
    // whatever the user's setting.
    return Required || Mode == skPrintAlways || (Mode == skDontCare && Written);
}
} // namespace

void BuildListItemsSQL(TastNodeWithList *List, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                       TSQLBuilderItemsListFormat *ItemsFormat)
{
    // The separator is written before each item but the first, so an empty list writes nothing and
    // three items get two commas.
    for (int I = 0; I < List->GetCount(); ++I) {
        if (I > 0) {
            // The two breaks are independent: before the comma gives lines that start with a
            // comma, after it gives lines that end with one, and both together leave the comma on
            // a line of its own. With a null ItemsFormat there are no breaks, only the comma and a
            // space.
            if (ItemsFormat && ItemsFormat->NewLineBeforeComma())
                Builder->NewLine();
            Sym(Builder, u","_s);
            if (ItemsFormat && ItemsFormat->NewLineAfterItem())
                Builder->NewLine();
            else
                Builder->Space(2);
        }
        TastNode::BuildChildSQL(List->GetItem(I), Builder, Format, false);
    }
}

// The generated methods write the gap in front of their word themselves, so the code that writes
// the keyword before a mode need not know whether a mode follows.
#define SQL_SELECT_MODE_TEXT(Cls, Word)                                                                      \
    void Cls::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)                              \
    {                                                                                                        \
        Q_UNUSED(Format);                                                                                    \
        Builder->Space(3);                                                                                   \
        Kw(Builder, Word);                                                                                   \
    }
SQL_SELECT_MODE_TEXT(TSQLSubQuerySelectModeAll, "All")
SQL_SELECT_MODE_TEXT(TSQLSubQuerySelectModeDistinct, "Distinct")
SQL_SELECT_MODE_TEXT(TSQLSubQuerySelectModeDistinctRow, "DistinctRow")
SQL_SELECT_MODE_TEXT(TSQLSubQuerySelectModeUnique, "Unique")
#undef SQL_SELECT_MODE_TEXT

// ---------------------------------------------------------------------------------------------------

void TSQLAliasExpression::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildNamePartSQL(Name, Builder, Format);
}

void TSQLAliasExpressionAlias::Assign(const TPersistent *Source)
{
    // The cast is tested because Source may be another kind of node; AsWritten then keeps its
    // present value.
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLAliasExpressionAlias *>(Source))
        AsWritten = Src->AsWritten;
}

void TSQLAliasExpressionAlias::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The requirement comes from the dialect of this node's context, the mode from the builder, so
    // the same tree can be written with or without As by different builders.
    if (KeywordWanted(NodeDialect(Context()).AsKeywordRequiredInExpressionAlias(),
                      Builder->AsKeywordInExpressionAlias(), AsWritten)) {
        Kw(Builder, u"As"_s);
        Builder->Space(3);
    }
    inherited::DoBuildSQL(Builder, Format);
}

TSQLAliasExpression *TastAliasExpressionsList::GetItem(int Index) const
{
    return NodeCast<TSQLAliasExpression>(TastNodeWithList::GetItem(Index));
}

void TSQLSelectItemAllColumns::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Sym(Builder, u"*"_s);
}

void TSQLSelectItemAllTableColumns::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Without a name nothing is written, not even the star, since ".*" needs something before it.
    if (!ObjectName)
        return;
    // A bound name is written the way its source is referred to, so a source known as e gives e.*
    // even if the parsed name was longer. An unbound name is written as it stands in ObjectName.
    TSQLFromSource *Source = ObjectName->Source();
    // A table function known by no alias (t(1)) writes no reference: it is known by its own name, or
    // the text would be ".*".
    if (!Source || !Source->BuildReferenceSQL(Builder, Format)) {
        // For an unbound name Source is null, the dynamic_cast gives null too, and control reaches
        // the ObjectName branch.
        auto *Function = dynamic_cast<TSQLFromFunction *>(Source);
        if (ObjectName->GetCount() == 0 && Function && Function->Name && Function->Name->GetCount() > 0)
            Function->Name->GetItem(0)->BuildSQL(Builder, Format);
        else
            ObjectName->BuildSQL(Builder, Format);
    }
    // The source's DB link goes with its name (t@l.*), as the name holds it when unbound: after the
    // star (t.*@l) it read as no statement.
    if (Source)
        Source->BuildReferenceSuffixSQL(Builder, Format);
    Sym(Builder, u".*"_s);
}

void TSQLSelectItemExpression::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // An alias of this class goes in front of the expression (Total = a + b), while other aliases
    // follow it (a + b As Total). The flag keeps the alias from being written a second time after
    // the expression.
    const bool EqualsAlias = NodeCast<TSQLAliasEqualsExpression>(Alias.get()) != nullptr;
    if (EqualsAlias) {
        Alias->BuildSQL(Builder, Format);
        Builder->Space(3);
        Sym(Builder, u"="_s);
        Builder->Space(3);
    }
    BuildChildSQL(Expression, Builder, Format, false);
    if (Alias && !EqualsAlias) {
        Builder->Space(3);
        Alias->BuildSQL(Builder, Format);
        return;
    }
    // An equals alias has already named the column, and without expansion the field's own name is
    // still in the text, so neither case needs an added alias.
    if (Alias || !Builder->ExpandVirtualFields())
        return;
    // An expanded virtual field keeps its name as the output column's name.
    auto *Column = NodeCast<TSQLExpressionColumn>(UnwrapBrackets(Expression));
    // Only a column standing alone, brackets aside, can pass; for other expressions Ref is null.
    // Source() is checked before the metadata field is asked for, so an unbound column also ends
    // here without an alias.
    TSQLObjectColumn *Ref = Column ? Column->Column.get() : nullptr;
    TvqMetadataField *Field = Ref && Ref->Source() ? Ref->MetadataField() : nullptr;
    if (!Field || !Field->IsVirtualCalculatedField())
        return;
    // The alias lives on the stack and is never stored in Alias, so building SQL leaves the tree
    // unchanged. AsWritten is set so that As also appears under skDontCare, where a false value
    // would drop it unless the dialect requires it.
    TSQLAliasExpressionAlias Temporary(Context());
    Temporary.AsWritten = true;
    const TSQLQualifiedName *FieldName = Field->Name();
    auto *Last = FieldName && FieldName->GetCount() > 0 ? NodeCast<TastTokenIdentifier>(FieldName->GetItem(0))
                                                        : nullptr;
    // The identifier is cloned because Temporary.Name owns its node, while the original stays with
    // the metadata field. When the field has no name parts, or item 0 is not a
    // TastTokenIdentifier, a new identifier is made from the unquoted name string.
    if (Last)
        Temporary.Name.reset(astClone(*Last, Context()));
    else
        Temporary.Name.reset(
            TastTokenIdentifier::CreateWithName(Context(), Field->NameStrNotQuoted(), false));
    Builder->Space(3);
    Temporary.BuildSQL(Builder, Format);
}

TSQLSelectItem *TSQLSelectItems::GetItem(int Index) const
{
    return NodeCast<TSQLSelectItem>(TastNodeWithList::GetItem(Index));
}

void TSQLSelectItems::BuildItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                    TSQLBuilderItemsListFormat *ItemsFormat)
{
    BuildListItemsSQL(this, Builder, Format, ItemsFormat);
}

void TSQLSelectItems::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The null items format keeps the list free of added line breaks; a caller that wants a layout
    // calls BuildItemsSQL with its own format.
    BuildItemsSQL(Builder, Format, nullptr);
}

// ---------------------------------------------------------------------------------------------------

void TSQLGroupByList::BuildGroupByKeywordSQL(TSQLBuilder *Builder)
{
    // DoBuildSQL leaves these words out, so the caller has to write them before it builds the
    // list.
    Kw(Builder, u"Group"_s);
    Builder->Space(3);
    Kw(Builder, u"By"_s);
}

void TSQLGroupByList::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLGroupByList *>(Source)) {
        AllColumns = Src->AllColumns;
        Grouping = Src->Grouping;
    }
}

bool TSQLGroupByList::SameValues(const TastNodeBase &Other) const
{
    // Other must already be known to be a TSQLGroupByList, as the static_cast does not check it.
    const auto &O = static_cast<const TSQLGroupByList &>(Other);
    return inherited::SameValues(Other) && AllColumns == O.AllColumns && Grouping == O.Grouping;
}

void TSQLGroupByList::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Grouping 0 writes the bare list, 1 wraps it in Cube and 2 in Rollup: items a and b with
    // Grouping 2 give Rollup(a, b).
    if (Grouping == 1 || Grouping == 2) {
        Kw(Builder, Grouping == 1 ? "Cube" : "Rollup");
        Sym(Builder, u"("_s);
    }
    // AllColumns replaces the list: items that are present are not written. Otherwise the layout
    // comes from the format's GroupByFormat, unlike select items and ORDER BY, whose DoBuildSQL
    // passes null.
    if (AllColumns)
        Sym(Builder, u"*"_s);
    else
        BuildListItemsSQL(this, Builder, Format, Format ? Format->GroupByFormat() : nullptr);
    if (Grouping != 0)
        Sym(Builder, u")"_s);
}

void TSQLOrderByItem::BuildDirectionSQL(TSQLBuilder *Builder)
{
    // Ascending order writes no word, as it is the SQL default.
    if (Descending) {
        Builder->Space(3);
        Kw(Builder, u"Desc"_s);
    }
}

void TSQLOrderByItem::BuildNullsOrderSQL(TSQLBuilder *Builder)
{
    // 1 means First and 2 means Last; other values write nothing and leave the place of nulls to
    // the database.
    if (NullsOrder == 1 || NullsOrder == 2) {
        Builder->Space(3);
        Kw(Builder, u"Nulls"_s);
        Builder->Space(3);
        Kw(Builder, NullsOrder == 1 ? "First" : "Last");
    }
}

void TSQLOrderByItem::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLOrderByItem *>(Source)) {
        Descending = Src->Descending;
        NullsOrder = Src->NullsOrder;
    }
}

bool TSQLOrderByItem::SameValues(const TastNodeBase &Other) const
{
    // As in the GROUP BY list, the caller must pass a node of this same class.
    const auto &O = static_cast<const TSQLOrderByItem &>(Other);
    return inherited::SameValues(Other) && Descending == O.Descending && NullsOrder == O.NullsOrder;
}

void TSQLOrderByItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The order is fixed by SQL grammar: direction comes before the nulls order. Descending with
    // NullsOrder 2 on Price gives Price Desc Nulls Last, and an ExtraClause follows all of that.
    BuildChildSQL(Expression, Builder, Format, false);
    BuildDirectionSQL(Builder);
    BuildNullsOrderSQL(Builder);
    if (ExtraClause) {
        Builder->Space(3);
        ExtraClause->BuildSQL(Builder, Format);
    }
}

TSQLOrderByItem *TSQLOrderByClause::GetItem(int Index) const
{
    return NodeCast<TSQLOrderByItem>(TastNodeWithList::GetItem(Index));
}

void TSQLOrderByClause::BuildOrderByKeywordSQL(TSQLBuilder *Builder)
{
    Kw(Builder, u"Order"_s);
    // Siblings stands between the two words, giving Order Siblings By, which is why the keyword is
    // built by the clause and not by its caller.
    if (Siblings) {
        Builder->Space(3);
        Kw(Builder, u"Siblings"_s);
    }
    Builder->Space(3);
    Kw(Builder, u"By"_s);
}

void TSQLOrderByClause::BuildItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                      TSQLBuilderItemsListFormat *ItemsFormat)
{
    BuildListItemsSQL(this, Builder, Format, ItemsFormat);
}

void TSQLOrderByClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLOrderByClause *>(Source))
        Siblings = Src->Siblings;
}

bool TSQLOrderByClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLOrderByClause &>(Other);
    return inherited::SameValues(Other) && Siblings == O.Siblings;
}

void TSQLOrderByClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildItemsSQL(Builder, Format, nullptr);
}

// ---------------------------------------------------------------------------------------------------

const std::shared_ptr<TvqMetadataFieldsList> &TSQLWithClauseItem::MakeResultFields() const
{
    // Puts a new, empty list in the member and returns a reference to that member, not a copy.
    // Code that must keep this list after the member is replaced has to hold its own shared_ptr.
    FResultFields = std::make_shared<TvqMetadataFieldsList>(nullptr, Context());
    return FResultFields;
}

void TSQLWithClauseItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Without a format the indent is zero, but Indent and Unindent are still called in pairs.
    const double Width = Format ? Format->IndentInPart() : 0;
    BuildChildSQL(Name, Builder, Format, false);
    // With columns a and b the item reads Name(a, b) As (...); without a ColumnList the first pair
    // of brackets is left out altogether.
    if (ColumnList) {
        Sym(Builder, u"("_s);
        Builder->Indent(Width);
        for (int I = 0; I < ColumnList->GetCount(); ++I) {
            if (I > 0) {
                Sym(Builder, u","_s);
                Builder->Space(2);
            }
            BuildChildSQL(ColumnList->GetItem(I), Builder, Format, false);
        }
        Builder->Unindent();
        Sym(Builder, u")"_s);
    }
    Builder->Space(3);
    Kw(Builder, u"As"_s);
    Builder->Space(3);
    Sym(Builder, u"("_s);
    Builder->Indent(Width);
    // The statement is laid out by the builder's own CTE format; the Format passed in sets only
    // the indent width here.
    BuildChildSQL(Statement, Builder, Builder->CTESubQueryFormat(), false);
    Builder->Unindent();
    Sym(Builder, u")"_s);
}

TSQLWithClauseItem *TSQLWithClause::GetItem(int Index) const
{
    return NodeCast<TSQLWithClauseItem>(TastNodeWithList::GetItem(Index));
}

void TSQLWithClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"With"_s);
    if (Modifier) {
        Builder->Space(3);
        Modifier->BuildSQL(Builder, Format);
    }
    // The indent is set before the break that follows, so that the first item starts at the
    // indented position too.
    Builder->Indent(Format ? Format->IndentInPart() : 0);
    // The builder outlives this call, so an exception from an item must not leave its indent
    // raised; it is undone here and the exception passed on.
    try {
        Builder->NewLineOrSpace(Format && Format->NewLineAfterPartKeywords(), 1);
        for (int I = 0; I < GetCount(); ++I) {
            if (I > 0) {
                Sym(Builder, u","_s);
                // Further CTEs start on a new line whatever the format says; only the break after
                // With depends on it.
                Builder->NewLine();
            }
            // Calls the base GetItem directly, so the item is not narrowed to TSQLWithClauseItem
            // before it is built.
            BuildChildSQL(TastNodeWithList::GetItem(I), Builder, Format, false);
        }
    } catch (...) {
        Builder->Unindent();
        throw;
    }
    Builder->Unindent();
}

void TSQLWindowItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Name, Builder, Format, false);
    Builder->Space(3);
    Kw(Builder, u"As"_s);
    Builder->Space(3);
    // The brackets belong to this item, so the specification is built without any of its own being
    // added here: w As (...).
    Sym(Builder, u"("_s);
    BuildChildSQL(Specification, Builder, Format, false);
    Sym(Builder, u")"_s);
}

void TSQLWindowClause::BuildWindowKeywordSQL(TSQLBuilder *Builder)
{
    // As with GROUP BY and ORDER BY, the keyword is left to the caller, and DoBuildSQL writes just
    // the window items.
    Kw(Builder, u"Window"_s);
}

void TSQLWindowClause::BuildItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                     TSQLBuilderItemsListFormat *ItemsFormat)
{
    BuildListItemsSQL(this, Builder, Format, ItemsFormat);
}

void TSQLWindowClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildItemsSQL(Builder, Format, nullptr);
}
