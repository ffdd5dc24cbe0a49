#include "builder/model/vqLink.h"

#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QHash>
#include <QSet>
#include <algorithm>

TvqLink::TvqLink(TvqDatasourceGroup *Group)
    : TvqQueryBuilderControlOwner(Group->TopGroup(), Group, Group->Builder())
{
    SetGroup(Group);
}

TvqLink::~TvqLink() = default;

void TvqLink::BeforeDestruction()
{
    if (IsDestroying())
        return;
    if (FGroup && !FGroup->IsDestroying()) {
        FGroup->DetachLink(this);
        // An inner or outer join whose last link went would be written without its ON condition, which
        // no server takes: the item becomes a cross join (a plain list item where the dialect has none).
        if (FKind == JoinLink && FJoinedItem && !FJoinedItem->IsDestroying() &&
            FGroup->IndexOfItem(FJoinedItem) >= 0) {
            bool Linked = false;
            for (int I = 0; I < FGroup->GetLinkCount() && !Linked; ++I)
                Linked =
                    FGroup->GetLink(I)->Kind() == JoinLink && FGroup->GetLink(I)->JoinedItem() == FJoinedItem;
            TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
            if (!Linked)
                FGroup->SetItemJoinKind(FJoinedItem, !Provider || Provider->SupportsCrossJoin()
                                                         ? &TSQLJoinKindCross::StaticClass()
                                                         : nullptr);
        }
        FGroup->Changed();
    }
    FGroup = nullptr;
    FileEnds();
    TvqQueryBuilderControlOwner::BeforeDestruction();
    FCondition.reset();
}

void TvqLink::SetGroup(TvqDatasourceGroup *Group)
{
    if (Group == FGroup)
        return;
    if (FGroup)
        FGroup->DetachLink(this);
    FGroup = Group;
    if (FGroup) {
        FGroup->AttachLink(this);
        SetChangeParent(FGroup);
    }
    FileEnds();
}

void TvqLink::FileEnds()
{
    if (FFiledIn) {
        FFiledIn->UnfileLinkEnd(this, FFiledLeft);
        FFiledIn->UnfileLinkEnd(this, FFiledRight);
    }
    const bool Filed = FValid && FGroup && !FGroup->IsDestroying();
    FFiledIn = Filed ? FGroup : nullptr;
    FFiledLeft = Filed ? FLeftDatasource : nullptr;
    FFiledRight = Filed ? FRightDatasource : nullptr;
    if (Filed) {
        FGroup->FileLinkEnd(this, FFiledLeft);
        FGroup->FileLinkEnd(this, FFiledRight);
    }
}

void TvqLink::SetJoinCondition(std::unique_ptr<TSQLExpressionItem> Condition)
{
    if (Condition.get() == FCondition.get())
        return;
    LoadCondition(FJoinedItem, std::move(Condition), FKind, false);
}

namespace {

// Adds Column to List unless List holds the same column: of the same source and, bound to one source,
// of the same own name, unbound, of the same whole name as written (by the dialect's identifier rules).
bool AddDistinct(TastContextBase *Context, QList<TSQLObjectColumn *> &List, TSQLObjectColumn *Column)
{
    for (TSQLObjectColumn *Kept : List)
        if (Kept->Source() == Column->Source() &&
            (Column->Source() ? Context->CompareNameParts(*Kept->GetItem(0), *Column->GetItem(0)) == 0
                              : Context->SameNames(Kept, Column)))
            return false;
    List.append(Column);
    return true;
}

enum class TStep { Into, Over, Stop };

// Walks Root in tree order (as CollectColumnReferences does) and passes each column with a name to
// OnColumn; OnNode is asked about every node below Root first: walk Into it, leave it Over or Stop. False
// when a callback stopped the walk.
template <class TOnColumn, class TOnNode>
bool WalkColumns(TastNodeBase *Root, TOnColumn &&OnColumn, TOnNode &&OnNode)
{
    std::vector<TastNodeBase *> Stack{Root};
    TastNodeList Found;
    TastNodeList Children;
    while (!Stack.empty()) {
        TastNodeBase *N = Stack.back();
        Stack.pop_back();
        if (N != Root) {
            const TStep Step = OnNode(N);
            if (Step == TStep::Stop)
                return false;
            if (Step == TStep::Over)
                continue;
        }
        Found.clear();
        N->GetColumnReferences(Found);
        for (TastNodeBase *Node : Found) {
            auto *Column = NodeCast<TSQLObjectColumn>(Node);
            if (Column && Column->GetCount() > 0 && !OnColumn(Column))
                return false;
        }
        Children.clear();
        N->GetChildren(Children);
        for (qsizetype I = Children.size(); I-- > 0;)
            Stack.push_back(Children[I]);
    }
    return true;
}

// What a link check needs of a sub-select: its distinct columns in tree order while there are at most
// two, or that there are more (Many). First is the statement's first item when it was summed up: a
// statement made later at the same address has another.
struct TSubSelectColumns
{
    QList<TSQLObjectColumn *> Columns;
    bool Many = false;
    const TastNode *First = nullptr;
};

// The sub-selects summed up while a TSubSelectMemo lives.
thread_local QHash<const TastNodeBase *, TSubSelectColumns> *GSubSelects = nullptr;

// A sub-select as read, not the stand-in of a loaded subquery.
bool IsReadSubSelect(const TastNodeBase *Node)
{
    return &Node->ClassType() == &TSQLSubSelectStatement::StaticClass();
}

const TastNode *FirstItemOf(const TastNodeBase *SubSelect)
{
    const auto *Statement = static_cast<const TSQLSubSelectStatement *>(SubSelect);
    return Statement->GetCount() > 0 ? Statement->GetItem(0) : nullptr;
}

// The columns of SubSelect, each sub-select in it summed up once.
TSubSelectColumns SumUp(TastNodeBase *SubSelect)
{
    const TastNode *First = FirstItemOf(SubSelect);
    if (auto It = GSubSelects->constFind(SubSelect); It != GSubSelects->cend() && It->First == First)
        return *It;
    TSubSelectColumns Sum;
    Sum.First = First;
    TastContextBase *Context = SubSelect->Context();
    auto Add = [&](TSQLObjectColumn *Column) {
        Sum.Many = AddDistinct(Context, Sum.Columns, Column) && Sum.Columns.size() > 2;
        return !Sum.Many;
    };
    WalkColumns(SubSelect, Add, [&](TastNodeBase *N) {
        if (!IsReadSubSelect(N))
            return TStep::Into;
        const TSubSelectColumns Inner = SumUp(N);
        Sum.Many = Inner.Many;
        for (qsizetype I = 0; I < Inner.Columns.size() && !Sum.Many; ++I)
            Add(Inner.Columns[I]);
        return Sum.Many ? TStep::Stop : TStep::Over;
    });
    if (Sum.Many)
        Sum.Columns.clear();
    GSubSelects->insert(SubSelect, Sum);
    return Sum;
}

// The two distinct columns of Condition when it has exactly two, both of datasources of Group; false
// otherwise. The walk stops at the first column of no datasource of Group or at a third distinct one, so
// a condition holding a subquery nested to any depth costs the few nodes before such a column; while a
// TSubSelectMemo lives, a sub-select summed up before is not walked again.
bool TwoColumnsOfGroup(TvqDatasourceGroup *Group, TSQLExpressionItem *Condition,
                       QList<TSQLObjectColumn *> &List)
{
    if (!Condition)
        return false;
    TastContextBase *Context = Condition->Context();
    auto Take = [&](TSQLObjectColumn *Column) {
        const bool Distinct = AddDistinct(Context, List, Column);
        return Group->FindDatasource(Column->Source()) && (!Distinct || List.size() <= 2);
    };
    const bool Whole = WalkColumns(Condition, Take, [&](TastNodeBase *N) {
        if (!GSubSelects || !IsReadSubSelect(N))
            return TStep::Into;
        // Three distinct columns in it would be three in the condition.
        const TSubSelectColumns Sum = SumUp(N);
        if (Sum.Many)
            return TStep::Stop;
        for (TSQLObjectColumn *Column : Sum.Columns)
            if (!Take(Column))
                return TStep::Stop;
        return TStep::Over;
    });
    return Whole && List.size() == 2;
}

} // namespace

void TvqLink::GetDistinctColumnReferences(TSQLExpressionItem *Condition, QList<TSQLObjectColumn *> &List,
                                          int Limit)
{
    if (!Condition)
        return;
    TastContextBase *Context = Condition->Context();
    WalkColumns(
        Condition,
        [&](TSQLObjectColumn *Column) {
            AddDistinct(Context, List, Column);
            return Limit < 0 || List.size() <= Limit;
        },
        [](TastNodeBase *) { return TStep::Into; });
}

TvqLink::TSubSelectMemo::TSubSelectMemo() : FOwner(!GSubSelects)
{
    if (FOwner)
        GSubSelects = new QHash<const TastNodeBase *, TSubSelectColumns>;
}

TvqLink::TSubSelectMemo::~TSubSelectMemo()
{
    if (FOwner) {
        delete GSubSelects;
        GSubSelects = nullptr;
    }
}

void TvqLink::TSubSelectMemo::Forget(const TastNodeBase *SubSelect)
{
    if (GSubSelects)
        GSubSelects->remove(SubSelect);
}

namespace {

TvqDatasourceGroup *OwnerGroupOf(TvqQueryBuilderControlOwner *Item)
{
    return Item ? dynamic_cast<TvqDatasourceGroup *>(Item->Parent()) : nullptr;
}

} // namespace

bool TvqLink::CanBeJoinLink(TvqQueryBuilderControlOwner *Item, TSQLExpressionItem *Condition)
{
    TvqDatasourceGroup *Group = OwnerGroupOf(Item);
    if (!Condition || !Group)
        return false;
    QList<TSQLObjectColumn *> Columns;
    if (!TwoColumnsOfGroup(Group, Condition, Columns))
        return false;
    TvqDatasource *D1 = Group->FindDatasource(Columns[0]->Source());
    TvqDatasource *D2 = Group->FindDatasource(Columns[1]->Source());
    if (!D1 || !D2 || D1 == D2)
        return false;
    return (Group->IsInItemBefore(Item, D1) && TvqDatasourceGroup::Contains(Item, D2)) ||
           (Group->IsInItemBefore(Item, D2) && TvqDatasourceGroup::Contains(Item, D1));
}

bool TvqLink::CanBeWhereLink(TvqDatasourceGroup *Group, TSQLExpressionItem *Condition)
{
    TSQLExpressionOperatorBinary *Operator = UnwrapBinaryOperator(Condition);
    if (!Group || !Operator)
        return false;
    QList<TSQLObjectColumn *> Columns;
    if (!TwoColumnsOfGroup(Group, Operator, Columns) || Columns[0]->Source() == Columns[1]->Source())
        return false;
    TvqDatasource *D1 = Group->FindDatasource(Columns[0]->Source());
    TvqDatasource *D2 = Group->FindDatasource(Columns[1]->Source());
    return D1 && D2 && D1 != D2;
}

void TvqLink::UpdateReferences()
{
    FReferencedDatasources.clear();
    FInvolvedItems.clear();
    if (!FCondition || !FGroup)
        return;
    TastSourceList Sources;
    FCondition->CollectSourceReferences(Sources);
    for (TSQLFromSource *Source : Sources)
        if (TvqDatasource *Datasource = FGroup->FindDatasource(Source);
            Datasource && !FReferencedDatasources.contains(Datasource))
            FReferencedDatasources.append(Datasource);
    if (FJoinedItem)
        FInvolvedItems.append(FJoinedItem);
    // Then the other items of the group that hold a named datasource, in the group's order: each
    // datasource's own item is looked up rather than every item asked about every datasource.
    QList<TvqQueryBuilderControlOwner *> Holders;
    for (TvqDatasource *Datasource : FReferencedDatasources)
        if (TvqQueryBuilderControlOwner *Item = FGroup->ItemHolding(Datasource);
            Item && Item != FJoinedItem && !Holders.contains(Item))
            Holders.append(Item);
    std::sort(Holders.begin(), Holders.end(), [this](const auto *A, const auto *B) {
        return FGroup->IndexOfItem(A) < FGroup->IndexOfItem(B);
    });
    FInvolvedItems.append(Holders);
}

void TvqLink::LoadCondition(TvqQueryBuilderControlOwner *JoinedItem,
                            std::unique_ptr<TSQLExpressionItem> Condition, int Kind, bool IsNew)
{
    vqInUpdate(this, [&] {
        FIsNew = IsNew;
        FKind = Kind;
        // A reloaded condition starts from nothing: old ends and field copies must not survive it.
        FCondition = std::move(Condition);
        FValid = false;
        FJoinedItem = JoinedItem;
        FLeftDatasource = nullptr;
        FRightDatasource = nullptr;
        FLeftField.reset();
        FRightField.reset();
        UpdateReferences();
        if (FGroup && FInvolvedItems.size() >= 1 && FInvolvedItems.size() <= 2) {
            QList<TSQLObjectColumn *> Columns;
            GetDistinctColumnReferences(FCondition.get(), Columns, 2);
            if (Columns.size() == 2) {
                TSQLObjectColumn *P = Columns[0];
                TSQLObjectColumn *Q = Columns[1];
                TvqDatasource *DP = FGroup->FindDatasource(P->Source());
                TvqDatasource *DQ = FGroup->FindDatasource(Q->Source());
                bool Keep = DP && DQ && DP != DQ;
                if (Keep && FJoinedItem) {
                    if (FGroup->IsInItemBefore(FJoinedItem, DQ) &&
                        TvqDatasourceGroup::Contains(FJoinedItem, DP)) {
                        std::swap(P, Q);
                        std::swap(DP, DQ);
                    } else if (!(FGroup->IsInItemBefore(FJoinedItem, DP) &&
                                 TvqDatasourceGroup::Contains(FJoinedItem, DQ))) {
                        Keep = false;
                    }
                }
                if (Keep) {
                    FValid = true;
                    FLeftDatasource = DP;
                    FRightDatasource = DQ;
                    FLeftField = astClone(*P, Context());
                    FRightField = astClone(*Q, Context());
                    // A WHERE link made a JOIN link loses its outer-join marks; a loaded ON condition
                    // keeps what it says, and "*=" is an operator of its own where the dialect has no
                    // "*=" outer join (PostgreSQL).
                    if (FKind == JoinLink && !(Builder() && Builder()->LoadingSQL())) {
                        SetPlusMarks(FLeftDatasource, false);
                        SetPlusMarks(FRightDatasource, false);
                        TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
                        if (Provider && Provider->SupportsAsteriskOuterJoin()) {
                            SetAsteriskMark(false, FLeftDatasource);
                            SetAsteriskMark(false, FRightDatasource);
                        }
                    }
                }
            }
        }
        // Only now that the ends face their final way can the join kind tell which side keeps its rows.
        // A link just drawn is an inner join whatever its item's join kind was.
        if (FIsNew) {
            FSelectAllFromLeft = false;
            FSelectAllFromRight = false;
        } else {
            UpdateSelectAll();
        }
        LoadSubQueries(FCondition.get());
        UpdateCardinality();
        FileEnds();
        if (!FValid)
            ChooseEnds();
        Changed();
    });
}

void TvqLink::UpdateSelectAll()
{
    bool Left = false;
    bool Right = false;
    if (FKind == JoinLink) {
        TSQLFromSource *Source = TvqDatasourceGroup::ItemSource(FJoinedItem);
        if (Source && Source->JoinKind) {
            Left = Source->JoinKind->IsLeftOuter();
            Right = Source->JoinKind->IsRightOuter();
        }
    }
    if (FKind == WhereLink && FCondition) {
        // "(+)" marks the optional side, so the other side keeps all its rows.
        TastNodeList Columns;
        FCondition->CollectColumnReferences(Columns);
        bool Marked = false;
        for (TastNodeBase *Node : Columns) {
            auto *Column = NodeCast<TSQLObjectColumn>(Node);
            if (!Column || !Column->OuterJoinMark || !FGroup)
                continue;
            Marked = true;
            if (TvqDatasourceGroup::Contains(FJoinedItem, FGroup->FindDatasource(Column->Source())))
                Left = true;
            else
                Right = true;
        }
        TSQLExpressionOperatorBinary *Operator = UnwrapBinaryOperator(FCondition.get());
        if (!Marked && Operator && Operator->Operator) {
            auto OnlySource = [](TSQLExpressionItem *Operand) -> TSQLFromSource * {
                TastSourceList Sources;
                if (Operand)
                    Operand->CollectSourceReferences(Sources);
                return Sources.size() == 1 ? Sources[0] : nullptr;
            };
            const QString Text = Operator->Operator->Text;
            TSQLFromSource *Kept = Text == QLatin1String("*=")   ? OnlySource(Operator->Operand)
                                   : Text == QLatin1String("=*") ? OnlySource(Operator->Right)
                                                                 : nullptr;
            Left = Kept && FLeftDatasource && Kept == FLeftDatasource->FromSource();
            Right = Kept && FRightDatasource && Kept == FRightDatasource->FromSource();
        }
    }
    FSelectAllFromLeft = Left;
    FSelectAllFromRight = Right;
}

void TvqLink::SetSelectAllFlags(bool Left, bool Right)
{
    auto KindFor = [](bool L, bool R) {
        if (L && R)
            return &TSQLJoinKindFull::StaticClass();
        if (L)
            return &TSQLJoinKindLeft::StaticClass();
        if (R)
            return &TSQLJoinKindRight::StaticClass();
        return &TSQLJoinKindInner::StaticClass();
    };
    if (FKind != JoinLink) {
        SetJoinKind(KindFor(Left, Right));
        return;
    }
    if (!FGroup || !FJoinedItem)
        return;
    // The join kind reads from the joined item's side: its left is the items before it.
    const bool Mirrored = FValid && !TvqDatasourceGroup::Contains(FJoinedItem, FRightDatasource);
    if (Mirrored)
        std::swap(Left, Right);
    FGroup->SetItemJoinKind(FJoinedItem, KindFor(Left, Right));
    if (Mirrored)
        std::swap(FSelectAllFromLeft, FSelectAllFromRight);
}

bool TvqLink::CanUseOuterJoin() const
{
    TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
    if (!Provider)
        return false;
    if (Provider->SupportsJoinSyntax() || Provider->SupportsPlusOuterJoin())
        return true;
    if (!Provider->SupportsAsteriskOuterJoin())
        return false;
    TSQLExpressionOperatorBinary *Operator = UnwrapBinaryOperator(FCondition.get());
    if (!Operator || !Operator->Operator)
        return false;
    const QString &Text = Operator->Operator->Text;
    return Text == QLatin1String("=") || Text == QLatin1String("*=") || Text == QLatin1String("=*");
}

void TvqLink::SetPlusMarks(TvqDatasource *Datasource, bool Value)
{
    if (!FCondition || !Datasource)
        return;
    TastNodeList Columns;
    FCondition->CollectColumnReferences(Columns);
    for (TastNodeBase *Node : Columns)
        if (auto *Column = NodeCast<TSQLObjectColumn>(Node);
            Column && Column->Source() == Datasource->FromSource())
            Column->OuterJoinMark = Value;
}

void TvqLink::SetAsteriskMark(bool Value, TvqDatasource *Datasource)
{
    TSQLExpressionOperatorBinary *Operator = UnwrapBinaryOperator(FCondition.get());
    if (!Operator || !Operator->Operand || !Operator->Operator || !Datasource)
        return;
    auto Names = [&](TSQLExpressionItem *Operand) {
        TastSourceList Sources;
        if (Operand)
            Operand->CollectSourceReferences(Sources);
        return Sources.contains(Datasource->FromSource());
    };
    QString &Text = Operator->Operator->Text;
    if (Names(Operator->Operand)) {
        if (Value && !Text.isEmpty() && !Text.startsWith(u'*'))
            Text.prepend(u'*');
        else if (!Value && Text.startsWith(u'*'))
            Text.remove(0, 1);
    } else if (Names(Operator->Right)) {
        if (Value && !Text.isEmpty() && !Text.endsWith(u'*'))
            Text.append(u'*');
        else if (!Value && Text.endsWith(u'*'))
            Text.chop(1);
    }
}

void TvqLink::SetJoinKind(const TastClass *Kind)
{
    if (FKind == JoinLink) {
        if (FGroup && FJoinedItem)
            FGroup->SetItemJoinKind(FJoinedItem, Kind);
        return;
    }
    if (!FValid || !Kind)
        return;
    std::unique_ptr<TastNodeBase> Probe = Kind->Create(Context());
    auto *JoinKind = NodeCast<TSQLJoinKind>(Probe.get());
    const bool L = JoinKind && JoinKind->IsLeftOuter();
    const bool R = JoinKind && JoinKind->IsRightOuter();
    TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
    const bool CanOuter = CanUseOuterJoin();
    if (Provider && Provider->SupportsPlusOuterJoin()) {
        FSelectAllFromLeft = L && CanOuter;
        FSelectAllFromRight = R && CanOuter;
        // The optional side carries the mark.
        SetPlusMarks(FLeftDatasource, FSelectAllFromRight);
        SetPlusMarks(FRightDatasource, FSelectAllFromLeft);
    } else if (Provider && Provider->SupportsAsteriskOuterJoin()) {
        FSelectAllFromLeft = L && CanOuter;
        FSelectAllFromRight = R && CanOuter;
        SetAsteriskMark(FSelectAllFromLeft, FLeftDatasource);
        SetAsteriskMark(FSelectAllFromRight, FRightDatasource);
    } else {
        FSelectAllFromLeft = false;
        FSelectAllFromRight = false;
        SetAsteriskMark(false, FLeftDatasource);
        SetAsteriskMark(false, FRightDatasource);
        SetPlusMarks(FLeftDatasource, false);
        SetPlusMarks(FRightDatasource, false);
    }
    DropASTNode();
    Changed();
}

void TvqLink::SetSelectAllFromLeft(bool Value)
{
    SetSelectAllFlags(Value, FSelectAllFromRight);
}

void TvqLink::SetSelectAllFromRight(bool Value)
{
    SetSelectAllFlags(FSelectAllFromLeft, Value);
}

void TvqLink::SetJoinedItem(TvqQueryBuilderControlOwner *Item)
{
    FJoinedItem = Item;
    UpdateReferences();
    Changed();
}

void TvqLink::SwapEnds()
{
    TvqDatasource *OldLeft = FLeftDatasource;
    TvqDatasource *OldRight = FRightDatasource;
    std::swap(FLeftDatasource, FRightDatasource);
    std::swap(FLeftField, FRightField);
    std::swap(FSelectAllFromLeft, FSelectAllFromRight);
    std::swap(FLeftCardinality, FRightCardinality);
    FJoinedItem = FJoinedItem == OldRight ? static_cast<TvqQueryBuilderControlOwner *>(OldLeft) : OldRight;
    Changed();
}

void TvqLink::ChooseEnds()
{
    if (FValid || !FGroup || !FJoinedItem)
        return;
    // The attached side: a joined group's datasources; a joined datasource is its own right end.
    auto *JoinedGroup = dynamic_cast<TvqDatasourceGroup *>(FJoinedItem);
    QList<TvqDatasource *> Attached;
    QList<TvqDatasource *> AList;
    QList<TvqDatasource *> BList;
    if (JoinedGroup) {
        JoinedGroup->CollectDatasources(Attached);
        for (TvqDatasource *D : FReferencedDatasources)
            (TvqDatasourceGroup::Contains(JoinedGroup, D) ? BList : AList).append(D);
    } else {
        for (TvqDatasource *D : FReferencedDatasources)
            if (D != FJoinedItem)
                AList.append(D);
        BList.append(static_cast<TvqDatasource *>(FJoinedItem));
    }
    // The datasources that the valid links joining the attached side to the items before it end at, on
    // either side: the line of a condition naming neither side rather follows the join that is drawn.
    QSet<const TvqDatasource *> LinkedAttached;
    TvqDatasource *FirstLinkedAttached = nullptr;
    QSet<const TvqDatasource *> LinkedBefore;
    TvqDatasource *FirstLinkedBefore = nullptr;
    int FirstLinkedOrder = -1;
    for (TvqDatasource *D : Attached) {
        bool Linked = false;
        for (TvqLink *Link : FGroup->LinksEndingAt(D)) {
            ++vqLookupSteps::GCount;
            if (!Link->FValid || Link == this)
                continue;
            TvqDatasource *Other = Link->FLeftDatasource == D    ? Link->FRightDatasource
                                   : Link->FRightDatasource == D ? Link->FLeftDatasource
                                                                 : nullptr;
            if (!Other || !FGroup->IsInItemBefore(FJoinedItem, Other))
                continue;
            Linked = true;
            if (LinkedBefore.contains(Other))
                continue;
            LinkedBefore.insert(Other);
            // FROM order: all before the attached side, so known to the index.
            if (const int Order = FGroup->FromOrderOf(Other);
                !FirstLinkedBefore || Order < FirstLinkedOrder) {
                FirstLinkedBefore = Other;
                FirstLinkedOrder = Order;
            }
        }
        if (Linked && !FirstLinkedAttached)
            FirstLinkedAttached = D;
        if (Linked)
            LinkedAttached.insert(D);
    }
    const auto FirstIn = [](const QList<TvqDatasource *> &List, const auto &In) -> TvqDatasource * {
        for (TvqDatasource *D : List)
            if (In(D))
                return D;
        return nullptr;
    };
    TvqDatasource *Right = FirstIn(BList, [&](const TvqDatasource *D) { return LinkedAttached.contains(D); });
    if (!Right)
        Right = !BList.isEmpty() ? BList[0] : FirstLinkedAttached ? FirstLinkedAttached : Attached.value(0);
    TvqDatasource *Left = FirstIn(AList, [&](const TvqDatasource *D) { return LinkedBefore.contains(D); });
    if (!Left)
        Left = AList.value(0, FirstLinkedBefore);
    if (!Left)
        Left = FGroup->PrecedingDatasource(FInvolvedItems, FJoinedItem);
    FLeftDatasource = Left;
    FRightDatasource = Right;
}

bool TvqLink::DatasourceRemoved(TvqDatasource *Datasource)
{
    if (FReferencedDatasources.contains(Datasource))
        return true;
    if (!FValid && FJoinedItem == Datasource)
        return true;
    if (!FGroup)
        return false;
    if (FGroup->GetCount() == 2 && FGroup->IndexOfItem(Datasource) >= 0)
        return true;
    return FGroup->GetCount() > 1 && FGroup->GetItem(0) == Datasource && FGroup->GetItem(1) == FJoinedItem;
}

void TvqLink::ReplaceDatasource(TvqDatasource *Old, TvqDatasource *New)
{
    for (TvqDatasource *&D : FReferencedDatasources)
        if (D == Old)
            D = New;
    for (TvqQueryBuilderControlOwner *&Item : FInvolvedItems)
        if (Item == Old)
            Item = New;
    if (FCondition && Old->FromSource() && New->FromSource())
        FCondition->ReplaceSourceReferenceDeep(Old->FromSource(), New->FromSource());
    if (FLeftDatasource == Old)
        FLeftDatasource = New;
    if (FRightDatasource == Old)
        FRightDatasource = New;
    if (FJoinedItem == Old)
        FJoinedItem = New;
    FileEnds();
}

namespace {

// Whether the link's column FX names the metadata field Field: by name, or by its alternate name.
bool ColumnMatchesField(TastContextBase *Context, const TSQLObjectColumn *FX, const TvqMetadataField *Field)
{
    if (!FX || FX->GetCount() == 0 || !Field || !Field->Name())
        return false;
    // The column's own name: the qualifier is the link's end, not part of the field's name.
    TSQLQualifiedName Own(Context);
    Own.AppendPart(astClone(*FX->GetItem(0), Context));
    if (Context->SameNames(&Own, Field->Name()))
        return true;
    return Field->AltNameId() && Context->CompareNameParts(*FX->GetItem(0), *Field->AltNameId()) == 0;
}

// The first relation held by X whose child is Y, of one key and one child column, matching FX and FY.
TvqMetadataRelation *MatchRelation(TastContextBase *Context, TvqMetadataObject *X, TvqMetadataObject *Y,
                                   const TSQLObjectColumn *FX, const TSQLObjectColumn *FY)
{
    TvqMetadataRelationsList *Relations = X->Relations();
    for (int I = 0; Relations && I < Relations->GetCount(); ++I) {
        TvqMetadataRelation *R = Relations->GetRelation(I);
        if (R->GetChildObject() != Y || R->KeyFields()->GetCount() != 1 || R->ChildFields()->GetCount() != 1)
            continue;
        const int Key = X->Fields() ? X->Fields()->IndexOfName(R->KeyFields()->GetItem(0)) : -1;
        const int Child = Y->Fields() ? Y->Fields()->IndexOfName(R->ChildFields()->GetItem(0)) : -1;
        if (Key < 0 || Child < 0)
            continue;
        if (ColumnMatchesField(Context, FX, X->Fields()->GetField(Key)) &&
            ColumnMatchesField(Context, FY, Y->Fields()->GetField(Child)))
            return R;
    }
    return nullptr;
}

} // namespace

TvqMetadataRelation *TvqLink::FindRelation() const
{
    if (!FLeftDatasource || !FRightDatasource || !FLeftField || !FRightField || !Context())
        return nullptr;
    TvqMetadataObject *Left = FLeftDatasource->GetMetadataObject();
    TvqMetadataObject *Right = FRightDatasource->GetMetadataObject();
    if (!Left || !Right)
        return nullptr;
    if (TvqMetadataRelation *R = MatchRelation(Context(), Left, Right, FLeftField.get(), FRightField.get()))
        return R;
    return MatchRelation(Context(), Right, Left, FRightField.get(), FLeftField.get());
}

void TvqLink::UpdateCardinality()
{
    FLeftCardinality = 0;
    FRightCardinality = 0;
    TvqMetadataRelation *R = FValid ? FindRelation() : nullptr;
    if (!R)
        return;
    const int Holder = R->IsForeignKey() ? R->ChildCardinality() : R->KeyCardinality();
    const int Other = R->IsForeignKey() ? R->KeyCardinality() : R->ChildCardinality();
    const bool LeftHolds = FLeftDatasource->GetMetadataObject() == R->GetKeyObject();
    FLeftCardinality = LeftHolds ? Holder : Other;
    FRightCardinality = LeftHolds ? Other : Holder;
}
