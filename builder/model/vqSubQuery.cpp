#include "builder/model/vqSubQuery.h"

#include "builder/model/vqBuilderRoutines.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

AST_DEFINE_ABSTRACT_CLASS(TvqSubSelectStatementProxy)

namespace {

bool SameFields(const TvqMetadataFieldsList *A, const TvqMetadataFieldsList *B)
{
    if (A->GetCount() != B->GetCount())
        return false;
    for (int I = 0; I < A->GetCount(); ++I) {
        const TvqMetadataField *FA = A->GetField(I);
        const TvqMetadataField *FB = B->GetField(I);
        if (FA->NameStr() != FB->NameStr() || FA->FieldType() != FB->FieldType() ||
            FA->FieldTypeName() != FB->FieldTypeName())
            return false;
    }
    return true;
}

// The token that names a column in a CTE's column list: the entry, or the name of an alias entry.
const TastToken *ColumnListName(const TastNode *Entry)
{
    if (const auto *Alias = NodeCast<TSQLAliasExpression>(Entry))
        return Alias->Name.get();
    return NodeCast<TastToken>(Entry);
}

} // namespace

TvqSubQuery::TvqSubQuery(TvqQueryBuilderControlOwner *Parent, TvqQueryBuilder *Builder)
    : TvqUnionGroup(Parent, Builder),
      FOutputFields(std::make_unique<TvqMetadataFieldsList>(nullptr, Builder ? Builder->Context() : nullptr))
{
    FParentSubQuery = SubQuery();
    SetSubQuery(this);
    FOutputFields->ChangeEvent()->AddMethod<&TvqSubQuery::UpdateCTEFields>(this);
    if (FParentSubQuery)
        FParentSubQuery->FChildSubQueries.Add(this);
    if (Builder)
        Builder->RegisterSubQuery(this);
}

TvqSubQuery::~TvqSubQuery() = default;

void TvqSubQuery::BeforeDestruction()
{
    if (IsDestroying())
        return;
    if (Builder())
        Builder()->UnregisterSubQuery(this);
    if (FParentSubQuery)
        FParentSubQuery->FChildSubQueries.Remove(this);
    FOutputFields->ChangeEvent()->RemoveMethod<&TvqSubQuery::UpdateCTEFields>(this);
    TvqUnionGroup::BeforeDestruction();
    FActiveUnionSubQuery = nullptr;
    FUnionSubQueries.clear();
    FUnionOrderKnown = false;
}

TSQLSubSelectStatement *TvqSubQuery::GetStatement() const
{
    return static_cast<TSQLSubSelectStatement *>(UnionExpression());
}

void TvqSubQuery::LoadFromStatement(std::unique_ptr<TSQLSubSelectStatement> Statement)
{
    // The link checks at every level of a nesting share what they learnt of the sub-selects below.
    TvqLink::TSubSelectMemo Memo;
    TvqLink::TSubSelectMemo::Forget(Statement.get());
    vqInUpdate(this, [&] {
        if (Statement && Statement->With)
            LoadSubQueries(Statement->With.get());
        LoadFromExpressions(std::move(Statement));
        TSQLSubSelectStatement *Own = GetStatement();
        TvqUnionSubQuery *F = GetFirstUnionSubQuery();
        if (Own && F) {
            TSQLSubQuerySelectExpression *Block = F->GetSelectExpression();
            TvqSelectList *List = F->SelectList();
            if (Own->OrderBy && Block->OrderBy) {
                List->LoadOrderBy(Own->OrderBy.release(), 1);
                if (!HasUnions())
                    Block->OrderBy.reset();
            } else if (Own->OrderBy) {
                List->LoadOrderBy(Own->OrderBy.release(), 0);
            } else if (Block->OrderBy && !HasUnions()) {
                List->LoadOrderBy(Block->OrderBy.release(), 1);
            } else {
                List->LoadOrderBy(nullptr, 1);
            }
        }
        for (TvqUnionSubQuery *U : FUnionSubQueries)
            if (TSQLSubQuerySelectExpression *Kept = U->GetSelectExpression(); Kept && Kept->OrderBy)
                U->LoadSubQueries(Kept->OrderBy.get());
        Changed();
    });
}

std::unique_ptr<TastNode> TvqSubQuery::BuildASTNode()
{
    std::unique_ptr<TastNode> Node = TvqUnionGroup::BuildASTNode();
    auto *Statement = NodeCast<TSQLSubSelectStatement>(Node.get());
    if (!Statement)
        return Node;
    if (TvqUnionSubQuery *F = GetFirstUnionSubQuery()) {
        std::unique_ptr<TSQLOrderByClause> Order = F->SelectList()->BuildOrderBy();
        auto *Single = Statement->GetCount() == 1
                           ? NodeCast<TSQLSubQuerySelectExpression>(Statement->GetItem(0))
                           : nullptr;
        if (Single)
            Single->OrderBy.reset(std::move(Order));
        else if (Order)
            Statement->OrderBy.reset(std::move(Order));
    }
    if (Statement->With && Statement->With->GetCount() == 0)
        Statement->With.reset();
    return Node;
}

TvqUnionSubQuery *TvqSubQuery::GetFirstUnionSubQuery() const
{
    const TvqUnionGroup *Group = this;
    while (Group->GetCount() > 0) {
        TvqQueryBase *First = Group->GetItem(0);
        if (auto *Union = dynamic_cast<TvqUnionSubQuery *>(First))
            return Union;
        Group = static_cast<TvqUnionGroup *>(First);
    }
    return nullptr;
}

bool TvqSubQuery::HasUnions() const
{
    return !(GetCount() == 1 && dynamic_cast<TvqUnionSubQuery *>(GetItem(0)));
}

namespace {

// The union subqueries of Group's operand tree, depth first.
void CollectUnionSubQueries(const TvqUnionGroup *Group, QList<TvqUnionSubQuery *> &Into)
{
    for (int I = 0; I < Group->GetCount(); ++I) {
        TvqQueryBase *Operand = Group->GetItem(I);
        if (auto *Union = dynamic_cast<TvqUnionSubQuery *>(Operand))
            Into.append(Union);
        else
            CollectUnionSubQueries(static_cast<TvqUnionGroup *>(Operand), Into);
    }
}

} // namespace

void TvqSubQuery::SyncUnionSubQueryOrder()
{
    FUnionOrderKnown = true;
    if (GetCount() == 0) {
        FUnionsInTree = 0;
        return;
    }
    QList<TvqUnionSubQuery *> Ordered;
    Ordered.reserve(FUnionSubQueries.size());
    CollectUnionSubQueries(this, Ordered);
    FUnionsInTree = static_cast<int>(Ordered.size());
    // Operands being created may not sit in a group yet; they keep their place at the end.
    const QSet<TvqUnionSubQuery *> InTree(Ordered.cbegin(), Ordered.cend());
    for (TvqUnionSubQuery *Union : std::as_const(FUnionSubQueries))
        if (!InTree.contains(Union))
            Ordered.append(Union);
    FUnionSubQueries = std::move(Ordered);
    for (TvqUnionSubQuery *Union : std::as_const(FUnionSubQueries))
        Union->FListed = true;
}

bool TvqSubQuery::EndsTree(const TvqQueryBase *Operand) const
{
    for (;;) {
        const TvqUnionGroup *Group = Operand->UnionGroup();
        if (!Group || Group->GetCount() == 0 || Group->GetItem(Group->GetCount() - 1) != Operand)
            return false;
        if (Group == this)
            return true;
        Operand = Group;
    }
}

void TvqSubQuery::OperandJoined(TvqQueryBase *Operand)
{
    if (FUnionOrderKnown) {
        // An empty group adds no union subquery; the newest union subquery, last in the list and alone
        // outside the tree, put last in the tree stays where it is.
        auto *Union = dynamic_cast<TvqUnionSubQuery *>(Operand);
        if (!Union && static_cast<TvqUnionGroup *>(Operand)->GetCount() == 0)
            return;
        if (Union && Union->FListed && FUnionSubQueries.size() == FUnionsInTree + 1 &&
            FUnionSubQueries.last() == Union && EndsTree(Union)) {
            ++FUnionsInTree;
            return;
        }
    }
    SyncUnionSubQueryOrder();
}

void TvqSubQuery::OperandLeft(TvqQueryBase *Operand)
{
    if (FUnionOrderKnown) {
        // An empty group takes no union subquery away; one already out of the list (being freed) left it
        // where it stood in tree order.
        auto *Union = dynamic_cast<TvqUnionSubQuery *>(Operand);
        if (Union ? !Union->FListed : static_cast<TvqUnionGroup *>(Operand)->GetCount() == 0)
            return;
    }
    SyncUnionSubQueryOrder();
}

void TvqSubQuery::ListUnionSubQuery(TvqUnionSubQuery *UnionSubQuery)
{
    FUnionSubQueries.append(UnionSubQuery);
    UnionSubQuery->FListed = true;
}

void TvqSubQuery::UnlistUnionSubQuery(qsizetype Index)
{
    if (Index < 0)
        return;
    FUnionSubQueries[Index]->FListed = false;
    if (FUnionOrderKnown && Index < FUnionsInTree)
        --FUnionsInTree;
    FUnionSubQueries.removeAt(Index);
}

void TvqSubQuery::SetActiveUnionSubQuery(TvqUnionSubQuery *UnionSubQuery)
{
    if (UnionSubQuery == FActiveUnionSubQuery)
        return;
    TvqQueryBuilder *B = Builder();
    const bool Active = B && B->ActiveSubQuery() == this;
    if (Active)
        B->ActiveUnionSubQueryChanging();
    if (UnionSubQuery && ControlsCreated() && UnionSubQuery->GetTabSheet())
        UnionSubQuery->GetTabSheet()->SetVisible(true);
    if (FActiveUnionSubQuery && FActiveUnionSubQuery->GetTabSheet())
        FActiveUnionSubQuery->GetTabSheet()->SetVisible(false);
    FActiveUnionSubQuery = UnionSubQuery;
    if (Active)
        B->ActiveUnionSubQueryChanged();
    if (UnionSubQuery)
        ShowActiveUnionSubQuery();
}

void TvqSubQuery::ShowActiveUnionSubQuery()
{
    if (!FActiveUnionSubQuery || !ControlsCreated() || !FActiveUnionSubQuery->ControlsCreated())
        return;
    if (auto *Button = dynamic_cast<IvqUnionButtonControl *>(FActiveUnionSubQuery->GetUnionButton()))
        Button->SetDown(true);
    if (TvqNodeControl *Panel = FActiveUnionSubQuery->GetTabSheet())
        Panel->SetVisible(true);
    // The tree shows the part the user works on: a subquery in the background showing its SELECT (on a
    // tab made or brought in line) leaves its selection alone.
    if (Builder() && Builder()->ActiveSubQuery() == this)
        Builder()->SelectInStructureTree(FActiveUnionSubQuery);
}

// ---------------------------------------------------------------------------------------------------
// CTEs

TSQLWithClauseItem *TvqSubQuery::NewCTEItem(std::unique_ptr<TSQLSubSelectStatement> Statement,
                                            const TastTokenIdentifier *Name, int Index)
{
    TSQLSubSelectStatement *Own = GetStatement();
    if (!Own)
        return nullptr;
    TSQLWithClauseItem *Item = nullptr;
    vqInUpdate(this, [&] {
        auto NewItem = std::make_unique<TSQLWithClauseItem>(Context());
        if (Name)
            NewItem->Name.reset(astClone(*Name, Context()));
        if (!Statement) {
            Statement = std::make_unique<TSQLSubSelectStatement>(Context());
            auto Block = std::make_unique<TSQLSubQuerySelectExpression>(Context());
            Block->SelectItems.reset(std::make_unique<TSQLSelectItems>(Context()));
            Block->From.reset(std::make_unique<TSQLFromClause>(Context()));
            Statement->Add(std::move(Block));
        }
        NewItem->Statement.reset(std::move(Statement));
        if (!Own->With)
            Own->With.reset(std::make_unique<TSQLWithClause>(Context()));
        Item = NewItem.get();
        if (Index < 0 || Index >= Own->With->GetCount())
            Own->With->Add(std::move(NewItem));
        else
            Own->With->Insert(Index, std::move(NewItem));
        TvqDatasourceGroup::ScopeChanged();
        LoadSubQueries(Item);
        Changed();
    });
    return Item;
}

TSQLWithClauseItem *TvqSubQuery::AddCTE(const TSQLSubSelectStatement *Statement,
                                        const TastTokenIdentifier *Name)
{
    std::unique_ptr<TSQLSubSelectStatement> Copy;
    if (Statement) {
        Copy = astClone(*Statement, Context());
        TastCTEList CTEs;
        TastSourceList Sources;
        Copy->PrepareAndFixup(CTEs, Sources, nullptr);
    }
    return NewCTEItem(std::move(Copy), Name, -1);
}

TSQLWithClauseItem *TvqSubQuery::InsertCTE(int Index, const TSQLSubSelectStatement *Statement,
                                           const TastTokenIdentifier *Name)
{
    return NewCTEItem(Statement ? astClone(*Statement, Context()) : nullptr, Name, Index);
}

TSQLWithClause *TvqSubQuery::GetCTEList() const
{
    if (!FCTEItem)
        return nullptr;
    auto *Owner = dynamic_cast<TvqSubQuery *>(Parent());
    return Owner && Owner->GetStatement() ? Owner->GetStatement()->With.get() : nullptr;
}

int TvqSubQuery::GetCTEIndex() const
{
    TSQLWithClause *List = GetCTEList();
    return List ? List->IndexOf(FCTEItem) : -1;
}

bool TvqSubQuery::IsCTENameUnique(const TastTokenIdentifier &Name) const
{
    // The CTE's own name and its own readers never count against it, so a CTE can take another
    // letter case of its name.
    if (TSQLWithClause *List = GetCTEList())
        for (int I = 0; I < List->GetCount(); ++I)
            if (TastTokenIdentifier *Other = List->GetItem(I)->Name.get())
                if (List->GetItem(I) != FCTEItem && Context()->CompareIdentifiers(*Other, Name) == 0)
                    return false;
    // Nor a name that a FROM source goes by or is read from anywhere the CTE can be read (the query
    // holding the WITH clause and every query inside it): a derived table would share its name, a
    // table of that name would come to read the CTE.
    auto *Owner = dynamic_cast<TvqSubQuery *>(Parent());
    if (!Owner || !Builder())
        return true;
    const QList<TvqDatasource *> Readers = CTEReaders();
    auto Same = [&Name](const QString &Text) { return Text.compare(Name.Text(), Qt::CaseInsensitive) == 0; };
    const TvqSubQueriesList &All = Builder()->SubQueries();
    for (int Q = 0; Q < All.GetCount(); ++Q) {
        TvqSubQuery *Query = All.GetItem(Q);
        TvqSubQuery *Outer = Query;
        while (Outer && Outer != Owner)
            Outer = Outer->ParentSubQuery();
        if (!Outer)
            continue;
        for (TvqUnionSubQuery *Union : Query->UnionSubQueries()) {
            QList<TvqDatasource *> Datasources;
            Union->DatasourceGroup()->CollectDatasources(Datasources);
            for (TvqDatasource *Other : Datasources)
                if (!Readers.contains(Other) &&
                    (Same(TvqUnionSubQuery::GetSourceReferenceName(Other->FromSource())) ||
                     Same(TvqUnionSubQuery::GetSourceReferenceName(Other->FromSource(), false))))
                    return false;
        }
    }
    return true;
}

QList<TvqDatasource *> TvqSubQuery::CTEReaders() const
{
    QList<TvqDatasource *> Readers;
    if (!FCTEItem || !Builder())
        return Readers;
    // Every datasource of every block, walked in place: each CTE of a long list asks as its fields
    // arrive, and a list of each block's datasources made at each ask cost more than the walk.
    const auto Walk = [&](const auto &Self, const TvqDatasourceGroup *Group) -> void {
        vqLookupSteps::GCount += static_cast<std::uint64_t>(Group->GetCount());
        for (int I = 0; I < Group->GetCount(); ++I) {
            TvqQueryBuilderControlOwner *Item = Group->GetItem(I);
            // Told apart by their type records first, as TvqDatasourceGroup::CollectDatasources does.
            const std::type_info &Type = typeid(*Item);
            TvqDatasource *Datasource = nullptr;
            if (Type == typeid(TvqDatasourceObject) || Type == typeid(TvqDatasourceQuery))
                Datasource = static_cast<TvqDatasource *>(Item);
            else if (Type == typeid(TvqDatasourceGroup))
                Self(Self, static_cast<TvqDatasourceGroup *>(Item));
            else if (auto *Other = dynamic_cast<TvqDatasource *>(Item))
                Datasource = Other;
            else if (auto *Nested = dynamic_cast<TvqDatasourceGroup *>(Item))
                Self(Self, Nested);
            if (!Datasource)
                continue;
            auto *Object = NodeCast<TSQLFromObject>(Datasource->FromSource());
            if (Object && Object->CTE == FCTEItem && Object->ObjectName)
                Readers.append(Datasource);
        }
    };
    const TvqSubQueriesList &All = Builder()->SubQueries();
    for (int Q = 0; Q < All.GetCount(); ++Q)
        for (TvqUnionSubQuery *Union : All.GetItem(Q)->UnionSubQueries())
            Walk(Walk, Union->DatasourceGroup());
    return Readers;
}

void TvqSubQuery::RenameCTE(const TastTokenIdentifier &Name)
{
    if (!FCTEItem || !Builder())
        return;
    TvqQueryBuilder *B = Builder();
    vqInUpdate(B, [&] {
        FCTEItem->Name.reset(astClone(Name, Context()));
        // The CTEs kept indexed by name for the scope generation are indexed anew.
        TvqDatasourceGroup::ScopeChanged();
        for (TvqDatasource *Reader : CTEReaders()) {
            auto *Object = static_cast<TSQLFromObject *>(Reader->FromSource());
            vqInUpdate(Reader, [&] {
                Object->ObjectName->Clear();
                Object->ObjectName->AppendPart(astClone(Name, Context()));
                Reader->Changed();
            });
        }
        B->RootQuery()->ChangedWithDependants();
    });
}

bool TvqSubQuery::DeleteCTE()
{
    TSQLWithClause *List = GetCTEList();
    TvqQueryBuilder *B = Builder();
    if (!List || !B || !B->Confirm(vqLocalizedMessage("vqQBCteRemoveConfirm")))
        return false;
    TSQLWithClauseItem *Item = FCTEItem;
    auto *Owner = static_cast<TvqSubQuery *>(Parent());
    // Readers of the CTE go while its item still exists, so that no FROM object outlives what it names;
    // those inside the CTE itself go with it.
    QList<TvqDatasource *> Readers;
    for (TvqDatasource *Reader : CTEReaders()) {
        bool Inside = false;
        for (TvqQueryBuilderControlOwner *N = Reader; N && !Inside; N = N->Parent())
            Inside = N == this;
        if (!Inside)
            Readers.append(Reader);
    }
    // Every box that goes is asked for before any goes, so a refusal leaves the whole query as it was.
    if (!TvqDatasource::ConfirmDelete(Readers))
        return false;
    vqInUpdate(B, [&] {
        for (TvqDatasource *Datasource : Readers)
            FreeNode(Datasource);
        List->Remove(Item);
        TvqDatasourceGroup::ScopeChanged();
        Owner->ChangedWithDependants();
    });
    return true;
}

void TvqSubQuery::UpdateCTEFields(TObject *Sender)
{
    Q_UNUSED(Sender);
    if (!FCTEItem || !FCTEItem->ResultFields())
        return;
    // A loaded list stays as the text wrote it, for the server to judge.
    if (!Builder() || !Builder()->LoadingSQL())
        KeepCTEColumnListInStep();
    FCTEListFieldNames = FieldNames(FOutputFields.get());
    // The fields the CTE gives (its output fields, named by its column list when it has one) replace the
    // item's only when they differ: at a load the binding of the statement gave the item the same already.
    const TvqMetadataFieldsList *Given = FOutputFields.get();
    std::optional<TvqMetadataFieldsList> Named;
    if (TastNodeWithList *Aliases = FCTEItem->ColumnList.get()) {
        TvqMetadataFieldsList &After = Named.emplace(nullptr, Context());
        After.Assign(FOutputFields.get());
        Given = &After;
        // Named by the entry's own token: its text, read again as a name, lost its quotes, and a name
        // holding the closing quote then read as no name at all.
        for (int I = 0; I < Aliases->GetCount(); ++I) {
            const TastToken *Alias = ColumnListName(Aliases->GetItem(I));
            if (I < After.GetCount())
                After.GetField(I)->SetNameFromToken(Alias);
            else if (Alias)
                After.AddFieldByIdentifier(Alias);
            else
                After.AddField();
        }
    }
    if (IdenticalFields(FCTEItem->ResultFields(), Given))
        return;
    // A new list, which the boxes that read the CTE share: the one before is shared by those that read it.
    TvqMetadataFieldsList *Fields = FCTEItem->NewResultFields();
    Fields->BeginUpdate();
    Fields->Assign(Given);
    Fields->EndUpdate();
    // The boxes that read the CTE list its fields as they are now. Unchanged fields need no hand-over (each
    // reader took them when it was bound or when they last changed), so the walk of every block to find
    // the readers is skipped; and a reader that holds them already is left alone: each CTE of a long list
    // hands its fields on as they arrive, and the bracket of each hand-over walked the whole main query.
    if (!IsDestroying())
        for (TvqDatasource *Reader : CTEReaders())
            if (!Reader->HoldsSourceFields(Fields))
                Reader->ShareSourceFields(FCTEItem->SharedResultFields());
}

void TvqSubQuery::KeepCTEColumnListInStep()
{
    TastNodeWithList *List = FCTEItem->ColumnList.get();
    const int Count = FOutputFields->GetCount();
    // No known column (a star over a table not described) says nothing of how many there are.
    if (Count == 0)
        return;
    const QStringList &Before = FCTEListFieldNames;
    // A list made now, or one that named every column known before, names every column after; a list
    // written shorter (PostgreSQL names the rest by their own names) stays as short as its entries allow.
    bool Covers = false;
    if (!List) {
        TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
        if (!Provider || !Provider->CTEColumnListRequired())
            return;
        FCTEItem->ColumnList.reset(std::make_unique<TastNodeWithList>(Context()));
        List = FCTEItem->ColumnList.get();
        Covers = true;
    } else {
        Covers = !Before.isEmpty() && List->GetCount() >= Before.size();
    }
    std::vector<std::unique_ptr<TastNode>> Entries;
    while (List->GetCount() > 0)
        Entries.push_back(List->ExtractAt(0));
    const QStringList Now = FieldNames(FOutputFields.get());
    const int Named = std::min(static_cast<int>(Entries.size()), static_cast<int>(Before.size()));
    std::vector<std::unique_ptr<TastNode>> Kept(static_cast<size_t>(Count));
    // An entry goes with the column it named.
    for (int I = 0; I < Count; ++I)
        for (int J = 0; J < Named; ++J)
            if (Entries[J] && Before[J] == Now[I]) {
                Kept[I] = std::move(Entries[J]);
                break;
            }
    // An entry whose column went (renamed in place) or that named no column yet names the new column of
    // its place.
    for (int I = 0; I < Count && I < static_cast<int>(Entries.size()); ++I)
        if (!Kept[I] && Entries[I] && !Before.contains(Now[I]) && (I >= Named || !Now.contains(Before[I])))
            Kept[I] = std::move(Entries[I]);
    int Last = -1;
    for (int I = 0; I < Count; ++I)
        if (Kept[I])
            Last = I;
    const int Length = Covers ? Count : Last + 1;
    QStringList Taken;
    for (const std::unique_ptr<TastNode> &Entry : Kept)
        if (Entry)
            Taken << Entry->GetSQL(Context()->UnquotedSQLBuilder());
    for (int I = 0; I < Length; ++I) {
        if (Kept[I])
            continue;
        const TSQLQualifiedName *Name = FOutputFields->GetField(I)->Name();
        TastToken *Right = Name && Name->GetCount() > 0 ? Name->GetItem(Name->GetCount() - 1) : nullptr;
        const QString Text = Right ? Right->Text() : QString();
        QString Unique = Text.isEmpty() ? QStringLiteral("Column1") : Text;
        for (int N = 1; Taken.contains(Unique, Qt::CaseInsensitive); ++N)
            Unique = (Text.isEmpty() ? QStringLiteral("Column") : Text) + QString::number(N);
        auto *Identifier = dynamic_cast<TastTokenIdentifier *>(Right);
        if (Identifier && Unique == Text)
            Kept[I] = astClone(*Identifier, Context());
        else
            Kept[I] = Context()->MakeIdentifier(Unique);
        Taken << Unique;
    }
    for (int I = 0; I < Length; ++I)
        List->Add(std::move(Kept[static_cast<size_t>(I)]));
    // Entries written beyond every column known stay for the server to judge, unless the user took away a
    // column they might have named.
    if (Count >= Before.size())
        for (size_t J = static_cast<size_t>(Named); J < Entries.size(); ++J)
            if (Entries[J])
                List->Add(std::move(Entries[J]));
    if (List->GetCount() == 0)
        FCTEItem->ColumnList.reset();
    // The main query writes the WITH item anew.
    if (TvqQueryBuilderControlOwner *Owner = Parent())
        Owner->DropASTNode();
}

// ---------------------------------------------------------------------------------------------------
// Tabs, scopes, notifications

void TvqSubQuery::RealignTab()
{
    if (auto *Tab = dynamic_cast<IvqSubQueryControl *>(GetTabSheet()))
        Tab->RealignUnionNavBar();
}

QString TvqSubQuery::GetTabCaption()
{
    QString Caption;
    TSQLBuilder *Default = Context() ? Context()->DefaultSQLBuilder() : nullptr;
    if (IsMainQuery()) {
        Caption = vqLocalizedMessage("vqQBMainQuery");
    } else if (FCTEItem && FCTEItem->Name && Default) {
        Caption = QStringLiteral("CTE: ") + FCTEItem->Name->GetSQL(Default);
    } else if (FDerivedTableDatasource && FDerivedTableDatasource->FromSource() &&
               FDerivedTableDatasource->FromSource()->AliasName() && Default) {
        Caption = FDerivedTableDatasource->FromSource()->AliasName()->GetSQL(Default);
    } else if (Default) {
        Caption = AbbreviateQueryText(GetSQL(Default));
    }
    if (Builder())
        Builder()->DoGetTabHeaderText(this, Caption);
    return Caption;
}

void TvqSubQuery::UpdateTabCaption()
{
    if (auto *Tab = dynamic_cast<IvqSubQueryControl *>(GetTabSheet()))
        Tab->SetCaption(GetTabCaption());
}

void TvqSubQuery::CreateControls()
{
    // A subquery the tab filter leaves out has no tab, and so no SELECT panels either.
    if (ControlsCreated() || (Builder() && Builder()->ControlsCreated() && !Builder()->ShowsTabOf(this)))
        return;
    TvqUnionGroup::CreateControls();
    ShowActiveUnionSubQuery();
}

bool TvqSubQuery::NeedsControls() const
{
    if (Builder() && Builder()->ControlsCreated())
        return Builder()->ShowsTabOf(this);
    return TvqUnionGroup::NeedsControls();
}

namespace {

// The items of Statement's WITH clause, in their order, put before those List holds: the list makes room
// for all of them at once (each CTE of a long list binds its copy in a scope of every CTE).
void PrependWithItems(const TSQLSubSelectStatement *Statement, TastCTEList &List)
{
    if (!Statement || !Statement->With)
        return;
    const TSQLWithClause &With = *Statement->With;
    const int Count = With.GetCount();
    List.insert(0, Count, nullptr);
    // A WITH clause holds only its items: each is taken as one without the cast that checks it, as every
    // CTE of a long list collects the scope of all of them.
    for (int I = 0; I < Count; ++I)
        List[I] = static_cast<TSQLWithClauseItem *>(With.TastNodeWithList::GetItem(I));
}

} // namespace

void TvqSubQuery::CollectNameScope(TastCTEList &CTEItems, TastSourceList &Sources, bool IncludeSources)
{
    // A scope with a WITH list is kept: each of its CTEs binds its subquery in it.
    if (!IncludeSources || !GetStatement() || !GetStatement()->With) {
        PrependWithItems(GetStatement(), CTEItems);
        TvqUnionGroup::CollectNameScope(CTEItems, Sources, IncludeSources);
        return;
    }
    TvqUnionSubQuery::CollectKeptScope(
        this, CTEItems, Sources,
        [](TvqQueryBuilderControlOwner *Owner, TastCTEList &CTEs, TastSourceList &Sources) {
            auto *Query = static_cast<TvqSubQuery *>(Owner);
            PrependWithItems(Query->GetStatement(), CTEs);
            Query->TvqUnionGroup::CollectNameScope(CTEs, Sources, true);
        });
}

void TvqSubQuery::CollectVisibleCTEs(TastCTEList &List)
{
    PrependWithItems(GetStatement(), List);
    TvqUnionGroup::CollectVisibleCTEs(List);
}

void TvqSubQuery::AfterChanged()
{
    TvqUnionGroup::AfterChanged();
    UpdateTabCaption();
}

// ---------------------------------------------------------------------------------------------------

TvqQuery::TvqQuery(TvqQueryBuilder *Builder) : TvqSubQuery(nullptr, Builder) {}

void TvqQuery::AfterChanged()
{
    TvqSubQuery::AfterChanged();
    if (!IsDestroying() && Builder())
        Builder()->QueryChanged();
}

// ---------------------------------------------------------------------------------------------------

TvqSubSelectStatementProxy::TvqSubSelectStatementProxy(TastContextBase *Context, TastSubSelectLoader *Loader,
                                                       TastNodeBase *Parent,
                                                       std::unique_ptr<TastNodeBase> Statement)
    : TSQLSubSelectStatementProxy(Context, Loader, Parent, nullptr)
{
    auto *Own = dynamic_cast<TInternalSubqueriesLoader *>(Loader);
    if (!Own || !Own->Owner)
        return;
    FOwnerNode = Own->Owner;
    FOwnerNode->AddSubQueryProxy(this);
    FASTNode = Own->ASTNode;
    FSubQuery = new TvqSubQuery(FOwnerNode, Own->Builder);
    FSubQuery->FreeNotification()->AddMethod<&TvqSubSelectStatementProxy::SubQueryFreed>(this);
    if (auto *Item = NodeCast<TSQLWithClauseItem>(Parent))
        FSubQuery->FCTEItem = Item;
    else if (NodeCast<TSQLFromQuery>(Parent))
        FSubQuery->FDerivedTableDatasource = dynamic_cast<TvqDatasourceQuery *>(FOwnerNode);
    else if (NodeCast<TSQLExpressionSelect>(Parent))
        FSubQuery->FSelectItem = FOwnerNode;
    std::unique_ptr<TSQLSubSelectStatement> Typed;
    if (NodeCast<TSQLSubSelectStatement>(Statement.get()))
        Typed.reset(static_cast<TSQLSubSelectStatement *>(Statement.release()));
    vqInUpdate(FSubQuery, [&] {
        FSubQuery->ChangeNotification()->AddMethod<&TvqSubSelectStatementProxy::UpdateOutputFields>(this);
        FSubQuery->LoadFromStatement(std::move(Typed));
    });
    if (FOwnerNode->ControlsCreated() && FSubQuery->NeedsControls())
        FSubQuery->CreateControls();
}

TvqSubSelectStatementProxy::~TvqSubSelectStatementProxy()
{
    if (FOwnerNode)
        FOwnerNode->RemoveSubQueryProxy(this);
    if (TvqSubQuery *Query = FSubQuery) {
        FSubQuery = nullptr;
        Query->ChangeNotification()->RemoveMethod<&TvqSubSelectStatementProxy::UpdateOutputFields>(this);
        Query->FreeNotification()->RemoveMethod<&TvqSubSelectStatementProxy::SubQueryFreed>(this);
        TvqQueryBuilderControlOwner::FreeNode(Query);
    }
}

void TvqSubSelectStatementProxy::SubQueryFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    FSubQuery = nullptr;
}

std::unique_ptr<TSQLSubSelectStatement>
TvqSubSelectStatementProxy::GetStatement(TastContextBase *Context) const
{
    // A node built to be kept takes the subquery's own: a copy at every level of nesting would copy every
    // level below it again.
    std::unique_ptr<TastNode> Node;
    if (FSubQuery)
        Node = TvqQueryBuilderControlOwner::BuildingKeptASTNode() ? FSubQuery->TakeASTNode()
                                                                  : FSubQuery->CloneASTNode();
    if (NodeCast<TSQLSubSelectStatement>(Node.get())) {
        if (Context != Node->Context())
            return astClone(*static_cast<TSQLSubSelectStatement *>(Node.get()), Context);
        return std::unique_ptr<TSQLSubSelectStatement>(static_cast<TSQLSubSelectStatement *>(Node.release()));
    }
    return std::make_unique<TSQLSubSelectStatement>(Context);
}

bool TvqSubSelectStatementProxy::BuildSQLUnframed(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TastNode *Node = FSubQuery ? FSubQuery->GetASTNode() : nullptr;
    if (NodeCast<TSQLSubSelectStatement>(Node) && Node->Context() == Context()) {
        Node->BuildSQL(Builder, Format);
        return true;
    }
    return TSQLSubSelectStatementProxy::BuildSQLUnframed(Builder, Format);
}

TSQLSubQuerySelectExpression *TvqSubSelectStatementProxy::GetFirstSelectExpression() const
{
    TvqUnionSubQuery *First = FSubQuery ? FSubQuery->GetFirstUnionSubQuery() : nullptr;
    return First ? First->GetSelectExpression() : nullptr;
}

namespace {
// The statement a sub-select used as a value holds (EXISTS, IN, a comparison with ANY or ALL, a scalar
// sub-select) or a derived table reads from, or null for any other node. Every node of a copy is asked,
// so through its class record: a failing dynamic_cast compares type names at every step of the hierarchy.
TastField<TSQLSubSelectStatement> *NestedStatement(TastNodeBase *Node)
{
    const TastClass &Class = Node->ClassType();
    if (Class.InheritsFrom(TSQLExpressionSelect::StaticClass()))
        return &static_cast<TSQLExpressionSelect *>(Node)->Statement;
    if (Class.InheritsFrom(TSQLExpressionInSubQuery::StaticClass()))
        return &static_cast<TSQLExpressionInSubQuery *>(Node)->Statement;
    if (Class.InheritsFrom(TSQLExpressionCompWithSubQuery::StaticClass()))
        return &static_cast<TSQLExpressionCompWithSubQuery *>(Node)->Statement;
    if (Class.InheritsFrom(TSQLExpressionSubQueryOperation::StaticClass()))
        return &static_cast<TSQLExpressionSubQueryOperation *>(Node)->Statement;
    if (Class.InheritsFrom(TSQLFromQuery::StaticClass()))
        return &static_cast<TSQLFromQuery *>(Node)->Statement;
    return nullptr;
}

// Child slots taken out of a tree while it lives, each given its node back at its end.
class TSlotsSetAside
{
public:
    ~TSlotsSetAside()
    {
        for (auto &[Slot, Node] : FSetAside)
            Slot->SetNode(std::move(Node));
    }
    TSlotsSetAside(const TSlotsSetAside &) = delete;
    TSlotsSetAside &operator=(const TSlotsSetAside &) = delete;

protected:
    TSlotsSetAside() = default;
    void SetAside(TastFieldSlot &Slot)
    {
        if (Slot.IsAssigned())
            FSetAside.emplace_back(&Slot, Slot.ReleaseNode());
    }

private:
    std::vector<std::pair<TastFieldSlot *, std::unique_ptr<TastNodeBase>>> FSetAside;
};

// While it lives, the statements of the sub-selects used as values and of the derived tables are out of
// Root's tree, so that a copy made to find the columns a SELECT block gives leaves them out instead of
// copying and binding every subquery nested in them: sub-selects used as values name none of those
// columns, and a derived table's fields are known (StandInForDerivedTables).
class TNestedStatementsSetAside : TSlotsSetAside
{
public:
    // First: statements set aside before the walk, which then does not go into them.
    explicit TNestedStatementsSetAside(TastNodeBase *Root,
                                       const QList<TastField<TSQLSubSelectStatement> *> &First = {})
    {
        for (TastField<TSQLSubSelectStatement> *Field : First)
            SetAside(*Field);
        TastNodeList Stack;
        if (Root)
            Stack.append(Root);
        while (!Stack.isEmpty()) {
            TastNodeBase *N = Stack.takeLast();
            if (TastField<TSQLSubSelectStatement> *Field = NestedStatement(N))
                SetAside(*Field);
            N->GetChildren(Stack);
        }
    }
};

// While it lives, the clauses of Block that do not decide the fields it gives (WHERE, GROUP BY, HAVING,
// WINDOW, ORDER BY) are out of its tree, so that a copy made to find those fields does not bind them: a
// correlated condition at every level of a nesting was looked up through every source of the levels
// around it, again at each level.
class TFieldlessClausesSetAside : TSlotsSetAside
{
public:
    explicit TFieldlessClausesSetAside(TSQLSubQuerySelectExpression *Block)
    {
        if (!Block)
            return;
        TastFieldSlot *const Slots[] = {&Block->Where, &Block->GroupBy, &Block->Having, &Block->Window,
                                        &Block->OrderBy};
        for (TastFieldSlot *Slot : Slots)
            SetAside(*Slot);
    }
};

// Stands for the statement of a derived table in such a copy: its first block gives the fields the
// derived table lists (the output fields of its subquery, as the model gave them to the datasource), and
// it has nothing for binding to walk into.
class TDerivedFieldsStandIn : public TSQLSubSelectStatementProxy
{
    AST_CLASS(TDerivedFieldsStandIn, TSQLSubSelectStatementProxy)
public:
    TDerivedFieldsStandIn(TastContextBase *Context, const TvqMetadataFieldsList *Fields)
        : TSQLSubSelectStatementProxy(Context),
          FBlock(std::make_unique<TSQLSubQuerySelectExpression>(Context))
    {
        if (Fields)
            FBlock->ResultFields()->Assign(Fields);
    }
    std::unique_ptr<TSQLSubSelectStatement> GetStatement(TastContextBase *Context) const override
    {
        return std::make_unique<TDerivedFieldsStandIn>(Context, FBlock->ResultFields());
    }
    TSQLSubQuerySelectExpression *GetFirstSelectExpression() const override { return FBlock.get(); }

private:
    std::unique_ptr<TSQLSubQuerySelectExpression> FBlock;
};
AST_DEFINE_ABSTRACT_CLASS(TDerivedFieldsStandIn)

// Every derived table of the copy Root, its statement set aside, gets a stand-in giving its own fields.
void StandInForDerivedTables(TastNodeBase *Root)
{
    TastNodeList Stack{Root};
    while (!Stack.isEmpty()) {
        TastNodeBase *N = Stack.takeLast();
        if (N->ClassType().InheritsFrom(TSQLFromQuery::StaticClass())) {
            auto *Derived = static_cast<TSQLFromQuery *>(N);
            if (!Derived->Statement)
                Derived->Statement.reset(
                    std::make_unique<TDerivedFieldsStandIn>(Derived->Context(), Derived->Fields()));
        }
        N->GetChildren(Stack);
    }
}

// While it lives, the union members after the one that holds Root's first SELECT block are out of Root's
// tree, at every level of bracketing down to that block. A copy made to find the fields the statement gives
// then copies and binds only what decides them: the first block's result fields come from its own select
// list and sources, which it binds before any later member is visited.
class TLaterMembersSetAside
{
public:
    explicit TLaterMembersSetAside(TSQLSubQueryExpressions *Root)
    {
        try {
            SetAside(Root);
        } catch (...) {
            PutBack();
            throw;
        }
    }
    ~TLaterMembersSetAside() { PutBack(); }
    TLaterMembersSetAside(const TLaterMembersSetAside &) = delete;
    TLaterMembersSetAside &operator=(const TLaterMembersSetAside &) = delete;

private:
    struct TLevel
    {
        TSQLSubQueryExpressions *Group = nullptr;
        std::vector<std::unique_ptr<TSQLSubQueryExpression>> Members;
    };

    // The way down to the first block is found before anything moves: at each level the first member that
    // is a block or a group with members (a way that ends without a block leaves every member in place).
    // Asking each level for its first block would walk the levels below it again, at every level of a
    // deep bracketing.
    void SetAside(TSQLSubQueryExpressions *Root)
    {
        std::vector<std::pair<TSQLSubQueryExpressions *, int>> Way;
        for (TSQLSubQueryExpressions *Group = Root; Group;) {
            TSQLSubQueryExpressions *Inner = nullptr;
            int First = 0;
            for (; First < Group->GetCount(); ++First) {
                TSQLSubQueryExpression *Member = Group->GetItem(First);
                if (NodeCast<TSQLSubQuerySelectExpression>(Member))
                    break;
                Inner = NodeCast<TSQLSubQueryExpressions>(Member);
                if (Inner && Inner->GetCount() > 0)
                    break;
                Inner = nullptr;
            }
            if (First == Group->GetCount())
                return;
            Way.emplace_back(Group, First);
            Group = Inner;
        }
        for (const auto &[Group, First] : Way) {
            if (First + 1 >= Group->GetCount())
                continue;
            TLevel &Level = FLevels.emplace_back();
            Level.Group = Group;
            Level.Members.reserve(static_cast<std::size_t>(Group->GetCount() - First - 1));
            while (Group->GetCount() > First + 1)
                Level.Members.push_back(Group->ExtractAt(First + 1));
        }
    }
    // Each level's members go back at its end, in their order, innermost level first.
    void PutBack()
    {
        for (auto Level = FLevels.rbegin(); Level != FLevels.rend(); ++Level)
            for (auto &Member : Level->Members)
                if (Member)
                    Level->Group->Add(std::move(Member));
        FLevels.clear();
    }

    std::vector<TLevel> FLevels;
};

// The index of the CTEs of a name scope kept for its generation (see TvqUnionSubQuery::CollectKeptScope),
// by the list's data, which the entry holds: each CTE of a long WITH list binds its subquery in the scope
// of all of them. Null for a scope of few CTEs, and for a list bound in once so far (a level of a nesting
// of WITHs in CTEs has a scope of its own, in which a walk of the list costs less than its index).
struct TKeptCTENames
{
    struct TEntry
    {
        TastCTEList List;
        std::unique_ptr<TvqCTENames> Names;
    };
    unsigned Generation = 0;
    std::unordered_map<const void *, TEntry> ByList;
};
thread_local TKeptCTENames GKeptCTENames;

const TvqCTENames *KeptCTENames(const TastCTEList &CTEs, const TastContextBase &Context)
{
    if (CTEs.size() < TvqCTENames::KFewCTEs)
        return nullptr;
    TKeptCTENames &Kept = GKeptCTENames;
    const unsigned Generation = TvqDatasourceGroup::ScopeGeneration();
    if (Kept.Generation != Generation) {
        Kept.ByList.clear();
        Kept.Generation = Generation;
    }
    TKeptCTENames::TEntry &Entry = Kept.ByList[CTEs.constData()];
    if (Entry.List.constData() != CTEs.constData() || Entry.List.size() != CTEs.size()) {
        Entry = {CTEs, nullptr};
        return nullptr;
    }
    if (!Entry.Names || !Entry.Names->Answers(Context))
        Entry.Names = std::make_unique<TvqCTENames>(Context, CTEs);
    return Entry.Names.get();
}

// The subqueries standing for the CTEs of Statement's own WITH, in its order; empty unless each of them
// has one, found by its name.
QList<TvqSubQuery *> CTESubQueries(const TvqSubQuery *Query, const TSQLSubSelectStatement *Statement)
{
    QList<TvqSubQuery *> Found;
    TSQLWithClause *With = Statement ? Statement->With.get() : nullptr;
    if (!With)
        return Found;
    const TvqSubQueriesList &Children = Query->ChildSubQueries();
    for (int I = 0; I < With->GetCount(); ++I) {
        TSQLWithClauseItem *Item = With->GetItem(I);
        TvqSubQuery *Match = nullptr;
        for (int C = 0; C < Children.GetCount() && !Match; ++C) {
            TSQLWithClauseItem *Own = Children.GetItem(C)->CTEItem();
            if (Own && Own->Name && Item->Name && !Found.contains(Children.GetItem(C)) &&
                Query->Context()->CompareIdentifiers(*Own->Name, *Item->Name) == 0)
                Match = Children.GetItem(C);
        }
        if (!Match)
            return {};
        Found.append(Match);
    }
    return Found;
}
} // namespace

void TvqSubSelectStatementProxy::UpdateOutputFields(TObject *Sender)
{
    Q_UNUSED(Sender);
    if (!FSubQuery || !FOwnerNode || FSubQuery->IsDestroying())
        return;
    std::unique_ptr<TastNode> Node;
    // The CTEs of the subquery's own WITH are left out of the copy too, each standing in with the output
    // fields of its subquery: a copy of them copied every level of a WITH nested in CTEs again at each.
    auto *Own = NodeCast<TSQLSubSelectStatement>(FSubQuery->GetASTNode());
    const QList<TvqSubQuery *> CTEs = CTESubQueries(FSubQuery, Own);
    QList<TastField<TSQLSubSelectStatement> *> CTEStatements;
    for (int I = 0; I < CTEs.size(); ++I)
        CTEStatements.append(&Own->With->GetItem(I)->Statement);
    {
        TLaterMembersSetAside Members(Own);
        TFieldlessClausesSetAside Clauses(Own ? Own->GetFirstSelectExpression() : nullptr);
        TNestedStatementsSetAside Aside(Own, CTEStatements);
        Node = FSubQuery->CloneASTNode();
    }
    auto *Statement = NodeCast<TSQLSubSelectStatement>(Node.get());
    // The fields are read from the bound copy, which lives to the end; no list of them is made between.
    const TvqMetadataFieldsList *New = nullptr;
    if (Statement) {
        StandInForDerivedTables(Statement);
        for (int I = 0; I < CTEs.size(); ++I)
            Statement->With->GetItem(I)->Statement.reset(
                std::make_unique<TDerivedFieldsStandIn>(Statement->Context(), CTEs[I]->OutputFields()));
        Statement->UnbindAll(true);
        TastCTEList CTEs;
        TastSourceList Sources;
        FOwnerNode->CollectNameScope(CTEs, Sources, true);
        try {
            if (const TvqCTENames *Names =
                    Statement->Context() ? KeptCTENames(CTEs, *Statement->Context()) : nullptr)
                PrepareAndFixupAmong(Statement, *Names, Sources);
            else
                Statement->PrepareAndFixup(CTEs, Sources, nullptr);
        } catch (const EvqSQLError &E) {
            // Binding's only SQL error: the fields would pass the bound, which refuses the edit.
            if (TvqQueryBuilder *B = FSubQuery->Builder())
                B->RefuseEdit(E);
            throw;
        } catch (const Exception &) {
            // Fields are a convenience for the boxes; a statement that cannot be bound has none.
        }
        if (TSQLSubQuerySelectExpression *First = Statement->GetFirstSelectExpression())
            New = First->ResultFields();
    }
    std::optional<TvqMetadataFieldsList> None;
    if (!New)
        New = &None.emplace(nullptr, FSubQuery->Context());
    TvqMetadataFieldsList *Output = FSubQuery->OutputFields();
    if (SameFields(Output, New))
        return;
    if (TvqQueryBuilder *B = FSubQuery->Builder())
        B->TakeFields(New);
    Output->BeginUpdate();
    Output->Assign(New);
    Output->EndUpdate();
    // The subquery keeps its node: nothing in it depends on its output fields (a CTE's column list and a
    // derived table's fields live in the query that holds it, which its change reaches), and dropping it
    // would drop the nodes of every subquery nested in it that it took over, to be built again at every
    // level of a nesting.
    if (auto *Derived = FSubQuery->DerivedTableDatasource())
        Derived->OutputFieldsChanged();
}
