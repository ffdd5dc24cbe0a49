/*
 * Keeps the tree of union operands under a query: links operands to groups, moves them between
 * groups, and converts the tree from and to syntax nodes. An operand carries its own node, which
 * holds the set operator and All flag written before it. The link has two sides, the group's
 * FItems and the operand's FUnionGroup, and SetUnionGroup changes both. LoadFromExpressions and
 * AddUnionGroupFromExpression call each other to load nested brackets, and BuildASTNode goes the
 * opposite way. Code that reorders FItems directly must first mark the query's union order unknown
 * and have it synced afterwards.
 */
#include "builder/model/vqUnionGroup.h"

#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

namespace {

// The query a node belongs to: the node itself when it is one, else the nearest one above it.
TvqSubQuery *OwningQuery(TvqQueryBuilderControlOwner *Node)
{
    // A null Node falls through to null, as happens for the root query, which has no parent.
    for (; Node; Node = Node->Parent())
        if (auto *Query = dynamic_cast<TvqSubQuery *>(Node))
            return Query;
    return nullptr;
}

// A SELECT block before the last of a union is written in brackets when it carries its own ORDER BY:
// that ORDER BY belongs to the block (it may go with a row limit). An ORDER BY a loaded text had
// unbracketed stays so (the last block's is the union's in MySQL and DB2; one before it is the server's
// to refuse).
bool NeedsOwnBrackets(const TSQLSubQueryExpression *Member)
{
    // A nested union is no select block, so the cast gives null and it gets no second pair of
    // brackets.
    auto *Block = NodeCast<TSQLSubQuerySelectExpression>(Member);
    return Block && Block->OrderBy;
}

} // namespace

TvqQueryBase::TvqQueryBase(TvqQueryBuilderControlOwner *Parent, TvqQueryBuilder *Builder,
                           TvqUnionGroup *Group)
    : TvqQueryBuilderControlOwner(Parent, Group ? static_cast<TvqQueryBuilderControlOwner *>(Group) : Parent,
                                  Builder)
{
    // Moving between groups does not look the query up again, so SetUnionGroup relies on both
    // groups belonging to the same query.
    FSubQuery = OwningQuery(Parent);
}

void TvqQueryBase::BeforeDestruction()
{
    if (IsDestroying())
        return;
    // Done before the base class tears down, so that no group keeps a pointer to a freed operand
    // and the query can correct its list while this object is still whole.
    SetUnionGroup(nullptr);
    TvqQueryBuilderControlOwner::BeforeDestruction();
    FUnionExpression.reset();
    // Its CTEs go, and a block made later may take its place.
    TvqDatasourceGroup::ScopeChanged();
}

void TvqQueryBase::SetExpression(std::unique_ptr<TSQLSubQueryExpression> Node)
{
    // Node may be the very node already held. Two unique_ptrs then own it, and Node has to let go
    // without freeing it, or FUnionExpression would be left dangling.
    if (Node.get() != FUnionExpression.get()) {
        FUnionExpression = std::move(Node);
        // Another statement, with other CTEs.
        TvqDatasourceGroup::ScopeChanged();
    } else
        Node.release();
    if (ControlsCreated())
        UpdateUnionOperatorControl();
}

QString TvqQueryBase::GetUnionOperatorText()
{
    if (!FUnionExpression || !Context())
        return QString();
    return FUnionExpression->GetUnionOperatorSQL(Context()->DefaultSQLBuilder());
}

void TvqQueryBase::SetUnionOperatorText(const QString &Text)
{
    if (Text.compare(GetUnionOperatorText(), Qt::CaseInsensitive) == 0)
        return;
    // The All flag is split from the operator: "Union All" gives All = true and Operator "Union";
    // "EXCEPT" gives false and stays whole.
    const bool All = Text.toUpper().contains(QStringLiteral(" ALL"));
    QString Operator = Text;
    Operator.remove(QStringLiteral(" ALL"), Qt::CaseInsensitive);
    vqInUpdate(this, [&] {
        SetUnionOperator(Operator);
        SetUnionAll(All);
    });
}

void TvqQueryBase::SetUnionOperator(const QString &Operator)
{
    if (!FUnionExpression || Operator.compare(FUnionExpression->UnionOperator, Qt::CaseInsensitive) == 0)
        return;
    vqInUpdate(this, [&] {
        // The node keeps ALL only in its flag, so "UNION ALL" passed here is stored as "UNION" and
        // the flag stays as it was.
        QString Stored = Operator;
        Stored.remove(QStringLiteral(" ALL"), Qt::CaseInsensitive);
        FUnionExpression->UnionOperator = Stored.trimmed();
        Changed();
        UpdateUnionOperatorControl();
    });
}

void TvqQueryBase::SetUnionAll(bool Value)
{
    if (!FUnionExpression)
        return;
    FUnionExpression->All = Value;
    Changed();
    UpdateUnionOperatorControl();
}

void TvqQueryBase::UpdateUnionOperatorControl()
{
    TvqNodeControl *Control = GetUnionOperatorControl();
    if (!Control)
        return;
    // The operator joins an operand to the one before it, so the operand at index 0 shows none,
    // though its node still keeps one.
    const bool Visible = FUnionExpression && FUnionGroup && FUnionGroup->IndexOf(this) > 0;
    Control->SetVisible(Visible);
    if (!Visible)
        return;
    // A control without this interface is only shown or hidden.
    if (auto *Operator = dynamic_cast<IvqUnionOperatorControl *>(Control)) {
        Operator->SetOperatorText(FUnionExpression->UnionOperator);
        Operator->SetAll(FUnionExpression->All);
    }
}

void TvqQueryBase::CreateControls()
{
    if (ControlsCreated())
        return;
    TvqQueryBuilderControlOwner::CreateControls();
    UpdateUnionOperatorControl();
}

void TvqQueryBase::RealignQueryTab()
{
    if (FSubQuery)
        FSubQuery->RealignTab();
}

void TvqQueryBase::SetUnionGroup(TvqUnionGroup *Group)
{
    if (Group == FUnionGroup)
        return;
    TvqUnionGroup *Old = FUnionGroup;
    if (Old) {
        // From the end: a group frees its operands last first.
        Old->FItems.removeAt(Old->FItems.lastIndexOf(this));
        // Cleared before the old group reports its change, so that whoever reacts finds the
        // operand consistently outside it.
        FUnionGroup = nullptr;
        if (!Old->IsDestroying())
            Old->Changed();
    }
    FUnionGroup = Group;
    // Later changes of the operand climb through its new group, or go straight to Parent() when it
    // has none.
    SetChangeParent(Group ? static_cast<TvqQueryBuilderControlOwner *>(Group) : Parent());
    if (Group) {
        Group->FItems.append(this);
        Group->Changed();
        RealignQueryTab();
    }
    // Joining from nowhere or leaving for nowhere may keep the union list in order without a tree
    // walk; a move from one group to another can shift places anywhere, so it takes the full sync.
    // A query being destroyed is left alone.
    if (FSubQuery && !FSubQuery->IsDestroying()) {
        if (!Old)
            FSubQuery->OperandJoined(this);
        else if (!Group)
            FSubQuery->OperandLeft(this);
        else
            FSubQuery->SyncUnionSubQueryOrder();
    }
}

int TvqQueryBase::InsertAfter(TvqQueryBase *Q)
{
    if (Q == this || !FUnionGroup)
        return -1;
    // Joining appends Q at the end; the steps below then put it in its place.
    if (Q->FUnionGroup != FUnionGroup)
        Q->SetUnionGroup(FUnionGroup);
    if (FSubQuery)
        FSubQuery->ForgetUnionOrder();
    FUnionGroup->FItems.removeOne(Q);
    // Looked up after Q is out, since removing Q may shift this operand. With [A, B, C],
    // C.InsertAfter(A) leaves [B, C], finds index 2 and gives [B, C, A]; an index taken earlier
    // would be 3, past the end.
    const int Index = FUnionGroup->IndexOf(this) + 1;
    FUnionGroup->FItems.insert(Index, Q);
    FUnionGroup->Changed();
    RealignQueryTab();
    if (FSubQuery)
        FSubQuery->SyncUnionSubQueryOrder();
    return Index;
}

int TvqQueryBase::InsertBefore(TvqQueryBase *Q)
{
    if (Q == this || !FUnionGroup)
        return -1;
    if (Q->FUnionGroup != FUnionGroup)
        Q->SetUnionGroup(FUnionGroup);
    if (FSubQuery)
        FSubQuery->ForgetUnionOrder();
    FUnionGroup->FItems.removeOne(Q);
    // Also looked up after the removal: with [A, B, C], C.InsertBefore(A) leaves [B, C], finds 1
    // and gives [B, A, C].
    const int Index = FUnionGroup->IndexOf(this);
    FUnionGroup->FItems.insert(Index, Q);
    FUnionGroup->Changed();
    RealignQueryTab();
    if (FSubQuery)
        FSubQuery->SyncUnionSubQueryOrder();
    return Index;
}

// ---------------------------------------------------------------------------------------------------

TvqUnionGroup::TvqUnionGroup(TvqQueryBuilderControlOwner *Parent, TvqQueryBuilder *Builder,
                             TvqUnionGroup *Group)
    : TvqQueryBase(Parent, Builder, Group)
{
}

void TvqUnionGroup::BeforeDestruction()
{
    if (IsDestroying())
        return;
    // Operands go while the group is still whole. The loop ends because each one takes itself out
    // of FItems through SetUnionGroup(nullptr).
    while (!FItems.isEmpty())
        FreeNode(FItems.last());
    TvqQueryBase::BeforeDestruction();
}

int TvqUnionGroup::IndexOf(const TvqQueryBase *Operand) const
{
    // Gives -1 for a non-member, which the Shrink methods use as a membership test. The cast only
    // satisfies the list's element type.
    return static_cast<int>(FItems.indexOf(const_cast<TvqQueryBase *>(Operand)));
}

void TvqUnionGroup::Clear()
{
    vqInUpdate(this, [&] {
        while (!FItems.isEmpty())
            FreeNode(FItems.last());
        Changed();
    });
}

void TvqUnionGroup::MoveItem(int From, int To)
{
    // QList::move needs valid indexes, so a bad one is ignored here. To is the final place: moving
    // 0 to 2 turns [A, B, C] into [B, C, A].
    if (From == To || From < 0 || To < 0 || From >= GetCount() || To >= GetCount())
        return;
    if (SubQuery())
        SubQuery()->ForgetUnionOrder();
    FItems.move(From, To);
    Changed();
    if (SubQuery())
        SubQuery()->SyncUnionSubQueryOrder();
}

void TvqUnionGroup::PlaceAt(TvqQueryBase *Q, int Index)
{
    // Leaves the order marked unknown: the caller has to report the change and sync the query's
    // list.
    if (SubQuery())
        SubQuery()->ForgetUnionOrder();
    FItems.removeOne(Q);
    // Index counts places with Q already taken out; clamping lets GetCount() mean the end.
    FItems.insert(std::clamp(Index, 0, GetCount()), Q);
}

void TvqUnionGroup::CheckCanAddOperand(bool Group) const
{
    // Only AddUnionSubQuery and AddUnionGroup ask this, so operands loaded from a statement are
    // accepted whatever the dialect supports. Without a syntax provider or a query nothing is
    // refused.
    TvqSubQuery *Query = SubQuery();
    TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
    if (!Provider || !Query)
        return;
    const bool Main = Query->IsMainQuery();
    if (Group) {
        if (Main && !Provider->SupportsUnionBrackets())
            throw Exception(vqLocalizedMessage("vqQBDialectDontSupportUnionsBrackets"));
        if (!Main && !Provider->SupportsUnionBracketsInSubQueries())
            throw Exception(vqLocalizedMessage("vqQBDialectDontSupportUnionsBracketsInSubQuery"));
        return;
    }
    // The first union subquery of a query is always allowed.
    if (Query->UnionSubQueries().isEmpty())
        return;
    if (Main && !Provider->SupportsUnions())
        throw Exception(vqLocalizedMessage("vqQBDialectDontSupportUnions"));
    if (!Main && !Provider->SupportsUnionsInSubQueries())
        throw Exception(vqLocalizedMessage("vqQBDialectDontSupportUnionsInSubQueries"));
}

TvqUnionSubQuery *TvqUnionGroup::AddUnionSubQuery()
{
    // Throws before anything is created, so a refusal leaves the tree unchanged.
    CheckCanAddOperand(false);
    if (IsDestroying())
        return nullptr;
    auto Block = std::make_unique<TSQLSubQuerySelectExpression>(Context());
    Block->SelectItems.reset(std::make_unique<TSQLSelectItems>(Context()));
    Block->From.reset(std::make_unique<TSQLFromClause>(Context()));
    return AddUnionSubQueryFromExpression(std::move(Block));
}

TvqUnionGroup *TvqUnionGroup::AddUnionGroup()
{
    CheckCanAddOperand(true);
    if (IsDestroying())
        return nullptr;
    return AddUnionGroupFromExpression(std::make_unique<TSQLSubQueryExpressions>(Context()));
}

TvqUnionSubQuery *
TvqUnionGroup::AddUnionSubQueryFromExpression(std::unique_ptr<TSQLSubQuerySelectExpression> Block)
{
    TvqUnionSubQuery *Result = nullptr;
    vqInUpdate(this, [&] {
        // Made with this group as its change parent already: joining it then moves it to no other chain,
        // a move that locked and unlocked every node of the query's chain, at each level of a nesting.
        Result = new TvqUnionSubQuery(SubQuery(), Builder(), this);
        // The operand joins the group before it loads, so it already has its place in the tree
        // while its contents are built.
        vqInUpdate(Result, [&] {
            Result->SetUnionGroup(this);
            Result->LoadFromExpression(std::move(Block));
        });
    });
    if (Result->NeedsControls())
        Result->CreateControls();
    if (Result->GetUnionButton())
        RealignQueryTab();
    return Result;
}

TvqUnionGroup *TvqUnionGroup::AddUnionGroupFromExpression(std::unique_ptr<TSQLSubQueryExpressions> Union)
{
    TvqUnionGroup *Result = nullptr;
    // For A UNION (B UNION C), the outer group gets A and a new group here, whose own
    // LoadFromExpressions then adds B and C.
    vqInUpdate(this, [&] {
        Result = new TvqUnionGroup(SubQuery(), Builder(), this);
        vqInUpdate(Result, [&] {
            Result->SetUnionGroup(this);
            Result->LoadFromExpressions(std::move(Union));
        });
    });
    if (Result->NeedsControls())
        Result->CreateControls();
    if (Result->GetControl(0))
        RealignQueryTab();
    return Result;
}

void TvqUnionGroup::LoadFromExpressions(std::unique_ptr<TSQLSubQueryExpressions> U)
{
    // U is empty after the move below, so the node is reached through this pointer; the group owns
    // it from then on.
    TSQLSubQueryExpressions *Own = U.get();
    SetExpression(std::move(U));
    vqInUpdate(this, [&] {
        // The members leave the group's node first: the new operands own them.
        for (std::unique_ptr<TSQLSubQueryExpression> &Member : Own->ExtractAll()) {
            // The type is checked before release(), so ownership passes only to a matching
            // operand; a member of another kind becomes none.
            if (NodeCast<TSQLSubQuerySelectExpression>(Member.get()))
                AddUnionSubQueryFromExpression(std::unique_ptr<TSQLSubQuerySelectExpression>(
                    static_cast<TSQLSubQuerySelectExpression *>(Member.release())));
            else if (NodeCast<TSQLSubQueryExpressions>(Member.get()))
                AddUnionGroupFromExpression(std::unique_ptr<TSQLSubQueryExpressions>(
                    static_cast<TSQLSubQueryExpressions *>(Member.release())));
        }
        Changed();
    });
}

std::unique_ptr<TastNode> TvqUnionGroup::BuildASTNode()
{
    auto *Own = NodeCast<TSQLSubQueryExpressions>(UnionExpression());
    if (!Own)
        return nullptr;
    // The clone carries over the group's own operator and All flag; its members are then rebuilt
    // from the operands, which hold the current state.
    std::unique_ptr<TSQLSubQueryExpressions> Result = astClone(*Own, Context());
    Result->Clear();
    for (TvqQueryBase *Operand : FItems) {
        std::unique_ptr<TastNode> Member = Operand->TakeASTNode();
        auto *Typed = NodeCast<TSQLSubQueryExpression>(Member.get());
        if (!Typed)
            continue;
        std::unique_ptr<TSQLSubQueryExpression> Item(static_cast<TSQLSubQueryExpression *>(Member.release()));
        auto *Union = dynamic_cast<TvqUnionSubQuery *>(Operand);
        const bool AsRead = Union && Union->OrderByAsRead();
        // In A UNION B, an ORDER BY of A's own puts A in brackets, while B, being last, is left as
        // it is.
        if (FItems.size() > 1 && Operand != FItems.last() && !AsRead && NeedsOwnBrackets(Item.get())) {
            auto Wrapper = std::make_unique<TSQLSubQueryExpressions>(Context());
            // The operator must stand before the bracket, so the wrapper copies it from the block,
            // and does so before the block is moved away.
            Wrapper->UnionOperator = Item->UnionOperator;
            Wrapper->All = Item->All;
            Wrapper->Add(std::move(Item));
            Item = std::move(Wrapper);
        }
        Result->Add(std::move(Item));
    }
    return Result;
}

// ---------------------------------------------------------------------------------------------------
// Group edges

void TvqUnionGroup::ExpandLeftTo(TvqQueryBase *Q)
{
    TvqUnionGroup *P = UnionGroup();
    if (!P)
        return;
    vqInUpdate(P, [&] {
        for (int I = P->IndexOf(this) - 1; I >= 0; --I) {
            TvqQueryBase *Operand = P->GetItem(I);
            Operand->SetUnionGroup(this);
            PlaceAt(Operand, 0);
            Changed();
            if (Operand == Q)
                break;
        }
    });
    // PlaceAt marked the order unknown after the sync that SetUnionGroup did, so the list needs
    // another.
    if (SubQuery())
        SubQuery()->SyncUnionSubQueryOrder();
}

void TvqUnionGroup::ExpandRightTo(TvqQueryBase *Q)
{
    TvqUnionGroup *P = UnionGroup();
    if (!P)
        return;
    vqInUpdate(P, [&] {
        // The next operand slides into the same place once its predecessor has moved in. Appending
        // already puts it right: [G[A], B, C] with Q = B gives [G[A, B], C].
        while (P->IndexOf(this) + 1 < P->GetCount()) {
            TvqQueryBase *Operand = P->GetItem(P->IndexOf(this) + 1);
            Operand->SetUnionGroup(this);
            if (Operand == Q)
                break;
        }
    });
    if (SubQuery())
        SubQuery()->SyncUnionSubQueryOrder();
}

void TvqUnionGroup::ShrinkLeftTo(TvqQueryBase *Q)
{
    TvqUnionGroup *P = UnionGroup();
    if (!P || IndexOf(Q) < 0)
        return;
    vqInUpdate(P, [&] {
        while (GetCount() > 0) {
            TvqQueryBase *Operand = GetItem(0);
            // Inserting at the group's own index puts the operand just before it and pushes the
            // group right. With [G[A, B], C] and Q = B, the parent becomes [A, G[B], C], then [A,
            // B, G[], C]. An emptied group is not freed here.
            const int At = P->IndexOf(this);
            Operand->SetUnionGroup(P);
            P->PlaceAt(Operand, At);
            P->Changed();
            if (Operand == Q)
                break;
        }
    });
    if (SubQuery())
        SubQuery()->SyncUnionSubQueryOrder();
}

void TvqUnionGroup::ShrinkRightTo(TvqQueryBase *Q)
{
    TvqUnionGroup *P = UnionGroup();
    if (!P || IndexOf(Q) < 0)
        return;
    vqInUpdate(P, [&] {
        while (GetCount() > 0) {
            TvqQueryBase *Operand = GetItem(GetCount() - 1);
            Operand->SetUnionGroup(P);
            // Operands leave last first and each lands directly after the group, ahead of those
            // moved earlier, which keeps their order: [G[A, B], C] gives [G[A], B, C], then [G[],
            // A, B, C].
            P->PlaceAt(Operand, P->IndexOf(this) + 1);
            P->Changed();
            if (Operand == Q)
                break;
        }
    });
    if (SubQuery())
        SubQuery()->SyncUnionSubQueryOrder();
}

void TvqUnionGroup::RemoveBrackets()
{
    if (GetCount() > 0) {
        vqInUpdate(this, [&] {
            // The first operand's own operator was not shown inside the brackets; outside, it
            // needs the group's. A UNION ALL (B EXCEPT C) becomes A UNION ALL B EXCEPT C.
            GetItem(0)->SetUnionOperatorText(GetUnionOperatorText());
            // The operands must be out before the group is freed, because a group frees those it
            // still holds.
            ShrinkLeftTo(GetItem(GetCount() - 1));
        });
    }
    RealignQueryTab();
    // Has to stay last, since no member may be used once the group is freed.
    FreeNode(this);
}
