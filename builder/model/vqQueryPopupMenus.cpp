// The menus of the query structure: the design pane, the union buttons and brackets, and a CTE's tab.
// Each fills the builder's shared popup menu, offers it to OnValidatePopupMenu and answers it; the
// widget that was clicked shows it.
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

namespace {

// Null when the node has no context; the menus then disable or leave out what depends on the
// dialect.
TvqBaseSyntaxProvider *ProviderOf(const TvqQueryBuilderControlOwner *Node)
{
    return Node->Context() ? Node->Context()->SyntaxProvider() : nullptr;
}

// Whether the node's query is the main query (the dialect may allow less in subqueries).
bool InMainQuery(const TvqQueryBase *Node)
{
    // A node without a subquery counts as not being in the main query, so the subquery rules of
    // the dialect apply to it.
    return Node->SubQuery() && Node->SubQuery()->IsMainQuery();
}

TvqMenuItem *AddItem(TvqQueryBuilder *B, TvqMenuItem *Parent, const char *Key, std::function<void()> Action,
                     bool Enabled = true, bool Default = false)
{
    // An empty Action leaves Click empty too; that is how the submenu parents are added.
    TvqMenuItem::TClick Click;
    if (Action)
        Click = [Action = std::move(Action)](TvqMenuItem *) { Action(); };
    return B->AddPopupMenuItem(Parent, vqLocalizedMessage(Key), std::move(Click), Default, false, Enabled);
}

void AddSeparator(TvqQueryBuilder *B, TvqMenuItem *Parent)
{
    B->AddPopupMenuItem(Parent, QStringLiteral("-"), nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// SELECT: design pane and union button

QList<TSQLWithClauseItem *> TvqUnionSubQuery::GetOfferedCTEs() const
{
    QList<TSQLWithClauseItem *> Offered;
    TvqQueryBuilder *B = Builder();
    TvqSubQuery *Own = SubQuery();
    if (!B || !Own)
        return Offered;
    // Outside a CTE, each item of the main query's WITH clause is on offer, and none when there is
    // no such clause.
    if (!Own->IsCTE()) {
        TSQLSubSelectStatement *Main = B->RootQuery()->GetStatement();
        if (Main && Main->With)
            for (int I = 0; I < Main->With->GetCount(); ++I)
                Offered.append(Main->With->GetItem(I));
        return Offered;
    }
    // Inside a CTE only the items before it in its list are offered: at index 2, items 0 and 1. An
    // index of 0 or below adds nothing in this loop.
    TSQLWithClause *List = Own->GetCTEList();
    const int Index = Own->GetCTEIndex();
    for (int I = 0; List && I < Index; ++I)
        Offered.append(List->GetItem(I));
    // A recursive member may read its own CTE; the first SELECT is the anchor, which may not.
    TvqBaseSyntaxProvider *Provider = ProviderOf(this);
    if (List && Index >= 0 && Provider && Provider->SupportsRecursiveCTE() &&
        Own->GetFirstUnionSubQuery() != this)
        Offered.append(List->GetItem(Index));
    return Offered;
}

// Fills the shared menu for the design pane, with the dialect deciding what is enabled or shown.
// The click handlers keep raw pointers to this node and the builder, so both must still exist when
// an item is clicked.
TvqPopupMenu *TvqUnionSubQuery::BuildDesignAreaPopupMenu(TvqNodeControl *DesignArea)
{
    TvqQueryBuilder *B = Builder();
    if (!B)
        return nullptr;
    TvqBaseSyntaxProvider *Provider = ProviderOf(this);
    const bool Main = InMainQuery(this);
    // The menu is shared by the nodes, so items left from the last one must go before new ones are
    // added.
    B->ClearPopupMenu();
    if (B->AddObjectFormOptions()->Enabled())
        AddItem(B, nullptr, "vqAddObject", [B] { B->ShowAddObjectDialog(); });
    // Without a provider the item is shown but disabled. Otherwise the main query and subqueries
    // each have their own dialect flag.
    AddItem(
        B, nullptr, "vqAddSubQuery", [this] { AddDerivedTable(); },
        Provider &&
            (Main ? Provider->SupportsDerivedTables() : Provider->SupportsDerivedTablesInSubQueries()));
    if (Provider && Provider->SupportsCTE()) {
        TvqMenuItem *CTEs = AddItem(B, nullptr, "vqAddCTE", nullptr);
        AddItem(B, CTEs, "vqAddNewCTE", [this] { AddNewCTE(); });
        // Items without a name are passed over, as there would be no text to show. The handler
        // keeps the item's pointer, so the WITH item must outlive the filled menu.
        for (TSQLWithClauseItem *Item : GetOfferedCTEs())
            if (Item->Name)
                B->AddPopupMenuItem(
                    CTEs, Item->Name->GetSQL(Context()->DefaultSQLBuilder()),
                    [this, Item](TvqMenuItem *) { AddCTEReference(Item); }, false, false, true, Item);
    }
    // The same union items as on the union button, here placed in a submenu.
    AddUnionMenuItems(AddItem(B, nullptr, "vqUnionSubMenu", nullptr));
    // The default item of this menu, enabled only when the provider names a properties form for
    // this SELECT.
    AddItem(
        B, nullptr, "vqQBEdit", [this] { ShowProperties(); },
        Provider && !Provider->GetPropertiesFormClass(this).isEmpty(), true);
    // Comes after the last item is added, so the validating handler sees the full menu and its
    // changes are not overwritten.
    B->DoValidatePopupMenu(this, DesignArea);
    return B->PopupMenu();
}

// Adds the union items below Parent, or at the top level when it is null, as GetPopupMenu asks. It
// neither clears nor validates the menu; the caller does both around it.
void TvqUnionSubQuery::AddUnionMenuItems(TvqMenuItem *Parent)
{
    TvqQueryBuilder *B = Builder();
    TvqBaseSyntaxProvider *Provider = ProviderOf(this);
    const bool Main = InMainQuery(this);
    const bool Unions =
        Provider && (Main ? Provider->SupportsUnions() : Provider->SupportsUnionsInSubQueries());
    const bool Brackets = Provider && (Main ? Provider->SupportsUnionBrackets()
                                            : Provider->SupportsUnionBracketsInSubQueries());
    AddItem(
        B, Parent, "vqQBNewUnionSubQuery", [this] { AddNewUnionSubQuery(); }, Unions);
    AddItem(
        B, Parent, "vqQBCopyToNewUnionSubQuery", [this] { DuplicateUnionSubQuery(); }, Unions);
    AddItem(
        B, Parent, "vqQBEncloseInBrackets", [this] { EncloseInBrackets(); }, Brackets);
    // Needs more than one SELECT in the subquery, so the menu does not offer to remove the last
    // one.
    AddItem(
        B, Parent, "vqQBRemove", [this] { RemoveUnionSubQuery(); },
        SubQuery() && SubQuery()->UnionSubQueries().size() > 1);
}

TvqPopupMenu *TvqUnionSubQuery::GetPopupMenu(TvqNodeControl *Control)
{
    TvqQueryBuilder *B = Builder();
    TvqUnionGroup *G = UnionGroup();
    if (!B || !G)
        return nullptr;
    // The subquery is itself the outermost group, so any other group means the SELECT stands
    // inside brackets. Both moves are then enabled at any position. Directly in a subquery of
    // three operands, the one at 0 can only move right and the one at 2 only left.
    const bool Nested = G != SubQuery();
    const int At = G->IndexOf(this);
    B->ClearPopupMenu();
    AddItem(
        B, nullptr, "vqMoveLeft", [this] { MoveLeft(); }, Nested || At > 0);
    AddItem(
        B, nullptr, "vqMoveRight", [this] { MoveRight(); }, Nested || At < G->GetCount() - 1);
    AddSeparator(B, nullptr);
    AddUnionMenuItems(nullptr);
    B->DoValidatePopupMenu(this, Control);
    return B->PopupMenu();
}

// ---------------------------------------------------------------------------------------------------
// Union group: brackets

void TvqUnionGroup::MoveBracket(bool Left, bool ToLeft)
{
    // Left picks the bracket and ToLeft the direction. An operand's operator text is the one
    // written before it, and a group carries one as an operand of its parent. A move with no
    // operand to take in or give out changes no operator or bracket.
    TvqUnionGroup *P = UnionGroup();
    TvqSubQuery *Query = SubQuery();
    if (!P || !Query)
        return;
    const int At = P->IndexOf(this);
    // The operand that becomes or stops being the first of the group hands its operator over, so the
    // set operators stay between the same SELECTs.
    vqInUpdate(Query, [&] {
        // The left bracket takes in the operand before it: X UNION A EXCEPT (B) becomes X UNION (A
        // EXCEPT B). B receives the group's EXCEPT and the group receives A's UNION. Both are
        // settled around ExpandLeftTo, since that call changes which operand comes first.
        if (Left && ToLeft && At > 0) {
            TvqQueryBase *T = P->GetItem(At - 1);
            const QString Text = T->GetUnionOperatorText();
            if (GetCount() > 0)
                GetItem(0)->SetUnionOperatorText(GetUnionOperatorText());
            ExpandLeftTo(T);
            SetUnionOperatorText(Text);
        } else if (Left && !ToLeft && GetCount() > 0) {
            // The left bracket gives out its first operand: A UNION (B EXCEPT C) becomes A UNION B
            // EXCEPT (C). B takes the group's UNION, and the group takes EXCEPT from C, its new
            // first operand.
            TvqQueryBase *T = GetItem(0);
            T->SetUnionOperatorText(GetUnionOperatorText());
            if (GetCount() > 1)
                SetUnionOperatorText(GetItem(1)->GetUnionOperatorText());
            ShrinkLeftTo(T);
        } else if (!Left && ToLeft && GetCount() > 0) {
            // The right bracket gives out its last operand, which keeps its own operator. Only a
            // sole operand, being the first as well, takes the group's.
            TvqQueryBase *T = GetItem(GetCount() - 1);
            if (GetCount() == 1)
                T->SetUnionOperatorText(GetUnionOperatorText());
            ShrinkRightTo(T);
        } else if (!Left && !ToLeft && At + 1 < P->GetCount()) {
            // No operator is handed over: the first operand stays first, and the one taken in
            // already carries the operator that joins it to the group.
            ExpandRightTo(P->GetItem(At + 1));
        }
    });
    // A group emptied by giving out its sole operand is freed. From here on this may be gone,
    // which is why the last call goes through the local Query and touches no member.
    if (GetCount() == 0)
        FreeNode(this);
    Query->RealignTab();
}

TvqPopupMenu *TvqUnionGroup::BuildBracketPopupMenu(bool Left, TvqNodeControl *Bracket)
{
    TvqQueryBuilder *B = Builder();
    TvqUnionGroup *P = UnionGroup();
    if (!B || !P)
        return nullptr;
    const int At = P->IndexOf(this);
    // Which way each item moves the bracket is allowed: an operand on that side to take in or give out.
    const bool CanLeft = Left ? At > 0 : GetCount() > 0;
    // These tests mirror the branches of MoveBracket. For a group of two operands at index 0 of
    // three, the left bracket can move only right, while the right bracket can move both ways.
    const bool CanRight = Left ? GetCount() > 0 : At < P->GetCount() - 1;
    B->ClearPopupMenu();
    AddItem(
        B, nullptr, "vqMoveLeft", [this, Left] { MoveBracket(Left, true); }, CanLeft);
    AddItem(
        B, nullptr, "vqMoveRight", [this, Left] { MoveBracket(Left, false); }, CanRight);
    AddSeparator(B, nullptr);
    AddItem(B, nullptr, "vqQBRemoveBrackets", [this] { RemoveBrackets(); });
    B->DoValidatePopupMenu(this, Bracket);
    return B->PopupMenu();
}

TvqPopupMenu *TvqUnionGroup::BuildLeftBracketPopupMenu(TvqNodeControl *Bracket)
{
    return BuildBracketPopupMenu(true, Bracket);
}

TvqPopupMenu *TvqUnionGroup::BuildRightBracketPopupMenu(TvqNodeControl *Bracket)
{
    return BuildBracketPopupMenu(false, Bracket);
}

// The menu for the group's own controls offers removal alone; moving belongs to the two bracket
// menus above.
TvqPopupMenu *TvqUnionGroup::GetPopupMenu(TvqNodeControl *Control)
{
    TvqQueryBuilder *B = Builder();
    if (!B)
        return nullptr;
    B->ClearPopupMenu();
    AddItem(B, nullptr, "vqQBRemoveBrackets", [this] { RemoveBrackets(); });
    B->DoValidatePopupMenu(this, Control);
    return B->PopupMenu();
}

// ---------------------------------------------------------------------------------------------------
// CTE tab

void TvqSubQuery::RenameCTEDialog()
{
    // Asks for a new CTE name and applies it. Cancelling or keeping the name changes nothing,
    // while an empty or conflicting name throws, with the CTE still under its old name.
    TvqQueryBuilder *B = Builder();
    if (!FCTEItem || !FCTEItem->Name || !B)
        return;
    const QString Old = FCTEItem->Name->Text();
    // The dialog starts from the current name and writes the typed text back into Answer.
    QString Answer = Old;
    if (!B->InputQuery(vqLocalizedMessage("vqQBCteRenameCaption"),
                       vqLocalizedMessage("vqQBCteRenameEnterNewName"), Answer))
        return;
    // Spaces around a typed name are no part of it.
    Answer = Answer.trimmed();
    // Tested after trimming, so a name of spaces alone is refused as well.
    if (Answer.isEmpty())
        throw Exception(vqLocalizedMessage("vqQBCteRenameNewNameCannotBeEmpty"));
    // The comparison is case-sensitive, so changing only the case of a name goes on to the
    // uniqueness check.
    if (Answer == Old)
        return;
    // Text that yields no identifier is reported with the same message as a name already in use.
    std::unique_ptr<TastTokenIdentifier> Name = Context()->MakeIdentifier(Answer);
    if (!Name || !IsCTENameUnique(*Name))
        throw Exception(vqLocalizedFormat("vqQBCteRenameNewNameConflict", {Answer}));
    RenameCTE(*Name);
}

TvqPopupMenu *TvqSubQuery::GetPopupMenu(TvqNodeControl *Control)
{
    TvqQueryBuilder *B = Builder();
    // Only a CTE has this menu; for other subqueries the shared menu is left untouched and null is
    // answered.
    if (!IsCTE() || !B)
        return nullptr;
    B->ClearPopupMenu();
    AddItem(B, nullptr, "vqQBDeleteCTE", [this] { DeleteCTE(); });
    AddItem(B, nullptr, "vqQBRenameCTE", [this] { RenameCTEDialog(); });
    B->DoValidatePopupMenu(this, Control);
    return B->PopupMenu();
}
