/*
 * Keeps one source of a FROM clause as a box in a query's diagram, holding the box's field list,
 * check marks, caption and geometry in step with the source, the select list and the metadata. New
 * fields arrive through ReplaceSourceFields, which relists them, compares their names with the
 * previous ones and then reports the change; a change of dialect binds the source again and only
 * relists. Checks are worked out from the rows of the select list, and the caption after them. The
 * control is looked up at each use and may be absent. The kinds at the end draw on a sub-select or
 * a CTE.
 */
#include "builder/model/vqDatasource.h"

#include "builder/model/vqBuilderRoutines.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSelectRowsBySource.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/metadata/vqMetadataBase.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <unordered_map>
#include <vector>

TvqDatasource::TvqDatasource(TvqDatasourceGroup *Group, std::unique_ptr<TSQLFromSource> Source)
    : TvqQueryBuilderControlOwner(Group, Group, Group->Builder()), FGroup(Group), FSource(std::move(Source))
{
    // The tag leads from the FROM node back to its box for code that holds only the node.
    if (FSource)
        FSource->SetTag(this);
    // The kind rests on what the builder knows of the name, so it is worked out here and again
    // after each re-binding.
    UpdateObjectKind();
    // Only a change of dialect re-binds: a formatting change must not re-ask the metadata for every box.
    if (Context())
        FDialectSlot =
            Context()->SyntaxProviderChangeEvent()->AddMethod<&TvqDatasource::SyntaxProviderChanged>(this);
}

TvqDatasource::~TvqDatasource() = default;

// Takes the box apart in a fixed order: the dialect event first, so that no re-binding reaches a
// box half gone, then the references and the group, then the base class. The source is freed last,
// since the steps before it may still read it.
void TvqDatasource::BeforeDestruction()
{
    if (IsDestroying())
        return;
    if (Context())
        Context()->SyntaxProviderChangeEvent()->RemoveMethod<&TvqDatasource::SyntaxProviderChanged>(
            this, FDialectSlot);
    // The links, rows and criteria that cannot live without this box go while it is whole.
    TvqUnionSubQuery *Block = UnionSubQuery();
    // When the block itself is going, its links and rows go with it, so the box only leaves its
    // group and nothing is laid out again.
    if (Block && !Block->IsDestroying()) {
        vqInUpdate(Block, [&] {
            Block->RemoveDatasourceReferences(this);
            // The box leaves its group before the rest is laid out again: that may free the group.
            TvqDatasourceGroup *Group = FGroup;
            Group->RemoveItem(this);
            SetParent(nullptr);
            // From here UnionSubQuery() gives null, so methods that need the block return early
            // for this box while the group is rearranged.
            FGroup = nullptr;
            // What is left is ordered and joined anew from the links that stay.
            if (!Group->IsDestroying())
                Group->Rearrange();
        });
    } else if (FGroup) {
        FGroup->RemoveItem(this);
    }
    TvqQueryBuilderControlOwner::BeforeDestruction();
    FSource.reset();
}

TvqUnionSubQuery *TvqDatasource::UnionSubQuery() const
{
    return FGroup ? FGroup->UnionSubQuery() : nullptr;
}

// The height is fitted after the fields are relisted, because the new dialect may have given the
// box another number of them.
void TvqDatasource::SyntaxProviderChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    RefreshMetadata();
    if (auto *Box = dynamic_cast<IvqDatasourceControl *>(GetControl(0)))
        Box->AdjustHeight();
}

// Binds the source from scratch against the CTEs and sources in scope, then settles kind and
// fields. ReconcileFields is not called here: select list rows that name a field now gone are
// kept, and FPreviousFields still holds the names of the last replacement.
void TvqDatasource::RefreshMetadata()
{
    TvqBaseSQLContext *Ctx = Context();
    TvqUnionSubQuery *Block = UnionSubQuery();
    if (!FSource || !Builder() || !Block || !Ctx || !Ctx->SyntaxProvider() || IsDestroying())
        return;
    vqInUpdate(this, [&] {
        TastCTEList CTEs;
        TastSourceList Sources;
        Block->CollectNameScope(CTEs, Sources, true);
        FSource->UnbindAll(true);
        try {
            FSource->PrepareAndFixup(CTEs, Sources, nullptr);
        } catch (const Exception &) {
            // A name the new dialect cannot resolve leaves the box unbound, listing no fields.
        }
        UpdateObjectKind();
        RelistFields();
        Changed();
    });
}

// The order matters: RefreshFieldsList may give the source a list of its own, and FCheckedFields
// holds pointers into the current list, so the checks are worked out last.
void TvqDatasource::RelistFields()
{
    RefreshFieldsList();
    if (auto *Box = dynamic_cast<IvqDatasourceControl *>(GetControl(0)))
        Box->SetFields();
    UpdateCheckedFields();
}

// Lists this box, then what stands before it, nearest first, through each enclosing group and on
// into the enclosing query. In a group holding A, a nested group of B and C, and then D, a call on
// D gives D, C, B, A, while a call on C gives C, B, A: what stands after the box is left out.
void TvqDatasource::CollectVisibleDatasources(QList<TvqDatasource *> &List)
{
    List.append(this);
    const TvqQueryBuilderControlOwner *Current = this;
    for (TvqDatasourceGroup *Group = FGroup; Group;
         Group = dynamic_cast<TvqDatasourceGroup *>(Group->Parent())) {
        for (int I = Group->IndexOfItem(Current) - 1; I >= 0; --I) {
            TvqQueryBuilderControlOwner *Item = Group->GetItem(I);
            if (auto *Datasource = dynamic_cast<TvqDatasource *>(Item)) {
                List.append(Datasource);
            } else if (auto *Nested = dynamic_cast<TvqDatasourceGroup *>(Item)) {
                QList<TvqDatasource *> Inner;
                Nested->CollectDatasources(Inner);
                // The nested group's boxes are read backwards to keep the nearest-first order.
                for (qsizetype J = Inner.size() - 1; J >= 0; --J)
                    List.append(Inner[J]);
            }
        }
        // One level up, the group just walked stands in the box's place, so only the items before
        // that group are taken.
        Current = Group;
    }
    // The enclosing query continues from the node that holds this box's query.
    TvqUnionSubQuery *Block = UnionSubQuery();
    if (TvqSubQuery *Query = Block ? Block->SubQuery() : nullptr)
        Query->CollectVisibleDatasources(List);
}

TvqMetadataObject *TvqDatasource::GetMetadataObject() const
{
    return FSource ? FSource->GetMetadataObject() : nullptr;
}

// Gives the SQL by which the rest of the query refers to this box. An alias wins because it hides
// the object's own name; a source with neither alias nor object name is given by its whole text.
QString TvqDatasource::GetNameInQuery()
{
    if (!FSource || !Context())
        return QString();
    TSQLBuilder *Builder = Context()->DefaultSQLBuilder();
    if (TastTokenIdentifier *Alias = FSource->AliasName())
        return Alias->GetSQL(Builder);
    if (auto *Object = NodeCast<TSQLFromObject>(FSource.get()); Object && Object->ObjectName)
        return Object->ObjectName->GetSQL(Builder);
    return FSource->GetSourceSQL(Builder);
}

TvqMetadataFieldsList *TvqDatasource::GetFields() const
{
    return FSource ? FSource->Fields() : nullptr;
}

QString TvqDatasource::GetAlias() const
{
    TastTokenIdentifier *Alias = FSource ? FSource->AliasName() : nullptr;
    return Alias ? Alias->Text() : QString();
}

// An empty text removes the alias. GetAlias gives an empty string when there is none, so clearing
// a missing alias returns at once and reports no change.
void TvqDatasource::SetAlias(const QString &Text)
{
    if (!FSource || !Context() || Text == GetAlias())
        return;
    if (Text.isEmpty())
        FSource->Alias.reset();
    else {
        if (!FSource->Alias)
            FSource->Alias.reset(std::make_unique<TSQLAliasObjectAlias>(Context()));
        FSource->Alias->Name.reset(Context()->MakeIdentifier(Text));
    }
    // BuildASTNode clones the source, so a node built earlier would still carry the old alias; it
    // is dropped before the change is reported.
    DropASTNode();
    // Other parts of the query may refer to the box by its alias, so the whole block and its
    // dependants are told, not this box alone.
    if (TvqUnionSubQuery *Block = UnionSubQuery())
        Block->ChangedWithDependants();
    else
        Changed();
}

// The alternative name is used only when the default builder works with such names and the object
// has one. Without a metadata object the result is empty.
QString TvqDatasource::GetObjectName()
{
    TvqMetadataObject *Object = GetMetadataObject();
    if (!Object || !Context())
        return QString();
    TSQLBuilder *Default = Context()->DefaultSQLBuilder();
    if (Default->UseAltNames() && !Object->GetAltName().isEmpty())
        return Object->GetAltName();
    return Object->GetQualifiedNameSQL(true, true, true, Default);
}

QString TvqDatasource::GetCaption()
{
    if (!GetAlias().isEmpty())
        return GetAlias();
    return Context() ? GetSQL(Context()->DefaultSQLBuilder()) : QString();
}

void TvqDatasource::UpdateCaption()
{
    QString Text = GetCaption();
    TvqQueryBuilder *B = Builder();
    // A null entry in FCheckedFields stands for the asterisk and is not counted as a field. Three
    // checked fields give the prefix (3), the asterisk alone gives (*), and the asterisk with two
    // fields, a count of 3, gives (*2).
    if (B && B->TableChecksCountInCaption() && !FCheckedFields.isEmpty()) {
        const qsizetype Count = FCheckedFields.size();
        if (!FCheckedFields.contains(nullptr))
            Text.prepend(QStringLiteral("(%1)").arg(Count));
        else if (Count == 1)
            Text.prepend(QStringLiteral("(*)"));
        else
            Text.prepend(QStringLiteral("(*%1)").arg(Count - 1));
    }
    // The handler gets the text with its prefix and may rewrite it; what it leaves is both stored
    // and shown.
    if (B && B->OnCustomizeDatasourceCaption)
        B->OnCustomizeDatasourceCaption(B, UnionSubQuery(), this, Text);
    FCaption = Text;
    if (auto *Box = dynamic_cast<IvqDatasourceControl *>(GetControl(0)))
        Box->SetCaption(FCaption);
}

void TvqDatasource::AfterChanged()
{
    TvqQueryBuilderControlOwner::AfterChanged();
    // A box being torn down keeps its last caption, so the customizing handler is not called with
    // it.
    if (!IsDestroying())
        UpdateCaption();
}

// The checks run in the order table, view, procedure, and the first that knows the name decides. A
// name none of them knows gives okOther, whereas a check that throws gives okTable; no standard
// exception leaves this method, which the constructor also calls.
void TvqDatasource::UpdateObjectKind()
{
    TvqQueryBuilder *B = Builder();
    try {
        if (auto *Object = NodeCast<TSQLFromObject>(FSource.get())) {
            const TSQLQualifiedName *Name = Object->ObjectName.get();
            FObjectKind = !B || !Name                 ? okOther
                          : B->IsKnownTable(Name)     ? okTable
                          : B->IsKnownView(Name)      ? okView
                          : B->IsKnownProcedure(Name) ? okProcedure
                                                      : okOther;
        } else if (NodeCast<TSQLFromQuery>(FSource.get())) {
            FObjectKind = okDerivedTable;
        } else if (auto *Function = NodeCast<TSQLFromFunction>(FSource.get())) {
            FObjectKind =
                B && Function->Name && B->IsKnownProcedure(Function->Name.get()) ? okProcedureCall : okOther;
        } else {
            FObjectKind = okOther;
        }
    } catch (const std::exception &) {
        FObjectKind = okTable;
    }
}

namespace {
// Fewer rows of a box's source are walked for each of its fields: an index of them would cost more.
constexpr int kManyRows = 8;
} // namespace

// Rebuilds the checks: null for the asterisk first, then the checked fields in list order. Only
// the first row that shows a field decides: if row 2 shows it without output and row 5 with
// output, the field stays unchecked.
void TvqDatasource::UpdateCheckedFields()
{
    FCheckedFields.clear();
    TvqUnionSubQuery *Block = UnionSubQuery();
    TvqBaseSQLContext *Ctx = Context();
    if (!Block || !FSource || !Ctx || !Ctx->SyntaxProvider())
        return;
    TvqSelectList *List = Block->SelectList();
    // Only rows of this box's source show one of its fields: the list's rows by source, when it has them.
    const QList<TvqSelectItem *> *Own = TvqSelectRowsBySource::RowsOf(List, FSource.get());
    // Walks the rows in order and gives the first that shows the name, or null; a null name asks
    // for the asterisk.
    auto FirstRow = [&](const TastToken *Name) -> TvqSelectItem * {
        const int Count = Own ? static_cast<int>(Own->size()) : List->GetCount();
        for (int I = 0; I < Count; ++I) {
            ++vqLookupSteps::GCount;
            TvqSelectItem *Row = Own ? Own->at(I) : List->GetItem(I);
            if (Row->ShowsField(FSource.get(), Name))
                return Row;
        }
        return nullptr;
    };
    TvqFieldsListOptions *Options = Builder() ? Builder()->FieldsListOptions() : nullptr;
    // The asterisk can be checked only where the dialect allows one on an object and the options
    // do not hide its item.
    if (Ctx->SyntaxProvider()->SupportsObjectAsterisk() && !(Options && Options->HideAsteriskItem()))
        if (TvqSelectItem *Row = FirstRow(nullptr); Row && Row->Output())
            FCheckedFields.append(nullptr);
    // Among many rows, each field's first row is found by the key of its name: the rows are read once, those
    // whose column is named by an identifier by its key, the others kept to be compared with each name. A
    // walk of the rows for each field made a box of n fields shown by m rows take n times m steps.
    const int RowCount = Own ? static_cast<int>(Own->size()) : List->GetCount();
    const bool Indexed = RowCount >= kManyRows;
    std::unordered_map<QString, std::pair<int, TvqSelectItem *>> FirstByKey;
    std::vector<std::pair<int, TvqSelectItem *>> OtherRows;
    for (int I = 0; Indexed && I < RowCount; ++I) {
        ++vqLookupSteps::GCount;
        TvqSelectItem *Row = Own ? Own->at(I) : List->GetItem(I);
        // When the whole select list is walked, rows of other sources come by too; they get no
        // column here and stay out of the index.
        TSQLObjectColumn *Column = Row->Source() == FSource.get() ? Row->Column() : nullptr;
        if (!Column || Column->GetCount() == 0 || !Column->GetItem(0))
            continue;
        // try_emplace keeps the row already stored under a key, so the earliest row wins, just as
        // in a plain walk.
        if (auto *Part = NodeCast<TastTokenIdentifier>(Column->GetItem(0)))
            FirstByKey.try_emplace(Ctx->IdentifierKey(*Part), I, Row);
        else
            OtherRows.emplace_back(I, Row);
    }
    // Gives the same row as FirstRow with fewer comparisons. With 10 rows, a name without a key
    // starts at position 10, so a row kept aside that shows it wins; with a key found at row 6,
    // such a row at 3 wins, and one at 7 is not even compared.
    auto FirstRowOf = [&](const TastToken *Name) -> TvqSelectItem * {
        const auto *Part = NodeCast<TastTokenIdentifier>(const_cast<TastToken *>(Name));
        if (!Indexed || !Part)
            return FirstRow(Name);
        const auto It = FirstByKey.find(Ctx->IdentifierKey(*Part));
        std::pair<int, TvqSelectItem *> First =
            It == FirstByKey.end() ? std::pair<int, TvqSelectItem *>(RowCount, nullptr) : It->second;
        for (const auto &Other : OtherRows) {
            ++vqLookupSteps::GCount;
            if (Other.first < First.first && Other.second->ShowsField(FSource.get(), Name))
                First = Other;
        }
        return First.second;
    };
    TvqMetadataFieldsList *Fields = GetFields();
    for (int I = 0; Fields && I < Fields->GetCount(); ++I) {
        TvqMetadataField *Field = Fields->GetField(I);
        if (!Field->Name() || Field->Name()->GetCount() == 0)
            continue;
        if (TvqSelectItem *Row = FirstRowOf(Field->Name()->GetItem(0)); Row && Row->Output())
            FCheckedFields.append(Field);
    }
    if (auto *Box = dynamic_cast<IvqDatasourceControl *>(GetControl(0)))
        Box->SetCheckedFields();
    // The caption may carry the number of checks, so it is made after them.
    UpdateCaption();
}

// Makes a row for each named field that has none yet and turns its output on. Fields without a
// name are skipped, as nothing could refer to them.
void TvqDatasource::CheckAllFields()
{
    TvqUnionSubQuery *Block = UnionSubQuery();
    TvqMetadataFieldsList *Fields = GetFields();
    if (!Block || !Fields)
        return;
    TvqSelectList *List = Block->SelectList();
    vqInUpdate(List, [&] {
        for (int I = 0; I < Fields->GetCount(); ++I) {
            const QString Name = Fields->GetField(I)->Name() && Fields->GetField(I)->Name()->GetCount() > 0
                                     ? Fields->GetField(I)->Name()->GetItem(0)->Text()
                                     : QString();
            if (Name.isEmpty())
                continue;
            // An existing row is used again, so checking twice adds no second row for a field.
            TvqSelectItem *Row = List->FindField(this, Name);
            if (!Row)
                Row = List->AddField(this, Name);
            // A row that cannot be output is left as it is.
            if (Row->CanOutput())
                Row->SetOutput(true);
        }
    });
}

// Goes by the names in the box's list, so the asterisk, which is no entry of that list, is not
// among the names asked to be removed.
void TvqDatasource::UncheckAllFields()
{
    TvqUnionSubQuery *Block = UnionSubQuery();
    TvqMetadataFieldsList *Fields = GetFields();
    if (!Block || !Fields)
        return;
    TvqSelectList *List = Block->SelectList();
    vqInUpdate(List, [&] {
        for (int I = 0; I < Fields->GetCount(); ++I)
            if (Fields->GetField(I)->Name() && Fields->GetField(I)->Name()->GetCount() > 0)
                List->RemoveField(this, Fields->GetField(I)->Name()->GetItem(0)->Text());
    });
}

// Asks the handler and remembers a consent, so that a deletion confirmed once is not asked about
// again; a refusal is not remembered. A parent being destroyed takes the box along without a
// question, and without a handler the answer is yes.
bool TvqDatasource::AllowDelete()
{
    if (FDeleteConfirmed || (Parent() && Parent()->IsDestroying()))
        return true;
    TvqQueryBuilder *B = Builder();
    bool Allow = true;
    if (B && B->OnBeforeDeleteDatasource)
        B->OnBeforeDeleteDatasource(B, UnionSubQuery(), this, Allow);
    FDeleteConfirmed = Allow;
    return Allow;
}

// Allows all the boxes or none. If A was confirmed before this call, B agrees now and C refuses,
// then B's consent is withdrawn while A's stays, because only boxes asked in this call are
// gathered in Asked.
bool TvqDatasource::ConfirmDelete(const QList<TvqDatasource *> &Datasources)
{
    QList<TvqDatasource *> Asked;
    for (TvqDatasource *Datasource : Datasources) {
        if (Datasource->FDeleteConfirmed)
            continue;
        if (!Datasource->AllowDelete()) {
            // Nothing goes: the ones already allowed are asked again next time.
            for (TvqDatasource *Allowed : Asked)
                Allowed->FDeleteConfirmed = false;
            return false;
        }
        Asked.append(Datasource);
    }
    return true;
}

// The control loads its state from the box itself, so each setter must store its value before
// calling this.
void TvqDatasource::ApplyGeometryToControl()
{
    if (auto *State = dynamic_cast<IvqControlState *>(GetControl(0)))
        State->LoadState(this);
}

void TvqDatasource::SetLeft(int Value)
{
    FLeft = Value;
    ApplyGeometryToControl();
}

void TvqDatasource::SetTop(int Value)
{
    FTop = Value;
    ApplyGeometryToControl();
}

void TvqDatasource::SetWidth(int Value)
{
    FWidth = Value;
    ApplyGeometryToControl();
}

void TvqDatasource::SetHeight(int Value)
{
    FHeight = Value;
    ApplyGeometryToControl();
}

std::unique_ptr<TastNode> TvqDatasource::BuildASTNode()
{
    if (!FSource)
        return nullptr;
    // The join condition is written into a clone, which keeps FSource free of it; each build thus
    // starts from the plain source and takes the joins as they are now.
    std::unique_ptr<TSQLFromSource> Result = astClone(*FSource, Context());
    if (FGroup)
        FGroup->BuildJoinCondition(this, Result.get());
    return Result;
}

// ---------------------------------------------------------------------------------------------------

TvqDatasourceQuery::TvqDatasourceQuery(TvqDatasourceGroup *Group, std::unique_ptr<TSQLFromSource> Source)
    : TvqDatasource(Group, std::move(Source))
{
}

// Gives null unless the source is a derived table whose statement is a proxy for a sub-query.
TvqSubQuery *TvqDatasourceQuery::SubQuery() const
{
    auto *Query = NodeCast<TSQLFromQuery>(FromSource());
    auto *Proxy = Query ? dynamic_cast<TvqSubSelectStatementProxy *>(Query->Statement.get()) : nullptr;
    return Proxy ? Proxy->SubQuery() : nullptr;
}

// Passes the sub-query's output on as the fields of the box. With outputs id and name, a column
// list of just a gives a and name; a list of a, b, c renames both and adds a third field c. An
// empty column list leaves the output names as they are.
void TvqDatasourceQuery::OutputFieldsChanged()
{
    TvqSubQuery *Query = SubQuery();
    if (!Query || !FromSource())
        return;
    // The derived table's column list names its columns, as binding names them.
    TastIdentifiersList *Aliases = FromSource()->ColumnAliases.get();
    if (!Aliases || Aliases->GetCount() == 0) {
        SetSourceFields(Query->OutputFields());
        return;
    }
    // The renaming is done in this local list rather than in the sub-query's output fields.
    TvqMetadataFieldsList Named(nullptr, Context());
    Named.Assign(Query->OutputFields());
    for (int I = 0; I < Aliases->GetCount(); ++I) {
        TvqMetadataField *Field = I < Named.GetCount() ? Named.GetField(I) : Named.AddField();
        if (TastToken *Alias = Aliases->TastTokenList::GetItem(I))
            Field->SetNameFromToken(Alias);
    }
    SetSourceFields(&Named);
}

// Tells whether giving these fields again would change nothing. Equal fields are not enough:
// RefreshMetadata can bind new fields without reconciling, so the names must also match those last
// recorded, or the select list might still await its clean-up.
bool TvqDatasource::HoldsSourceFields(const TvqMetadataFieldsList *Fields) const
{
    if (!FSource || !FPreviousFieldsKnown || !IdenticalFields(FSource->Fields(), Fields))
        return false;
    return FieldNames(Fields) == FPreviousFields;
}

void TvqDatasource::SetSourceFields(const TvqMetadataFieldsList *Fields)
{
    if (!FSource || IsDestroying())
        return;
    ReplaceSourceFields(Fields, nullptr);
}

// Does nothing for a null list, whereas SetSourceFields passes a null on to the source.
void TvqDatasource::ShareSourceFields(const std::shared_ptr<TvqMetadataFieldsList> &Fields)
{
    if (!FSource || IsDestroying() || !Fields)
        return;
    ReplaceSourceFields(Fields.get(), Fields);
}

// Both ways of giving fields meet here. Shared, when set, is the owner of the same list as Fields
// and makes the source share it; otherwise the source is given Fields.
void TvqDatasource::ReplaceSourceFields(const TvqMetadataFieldsList *Fields,
                                        const std::shared_ptr<TvqMetadataFieldsList> &Shared)
{
    if (TvqQueryBuilder *B = Builder(); B && Fields)
        B->TakeFields(Fields);
    vqInUpdate(this, [&] {
        if (Shared)
            FSource->ShareFields(Shared);
        else
            FSource->SetFields(Fields);
        // The box's rows held the fields just replaced: it lists the new ones at once.
        RelistFields();
        // This comes after relisting, so the names compared and recorded are those left by sorting
        // and by the customizing handler.
        ReconcileFields();
        Changed();
    });
}

namespace {

// Fewer fields are compared with an earlier name one by one: an index of them would cost more than it
// saves.
constexpr qsizetype kManyFields = 16;

// Fields sort by their alternative name where they have one, otherwise by the plain name without
// quotes, so quoting does not affect the order.
QString SortName(const TvqMetadataCollectionItemBase *Item)
{
    const auto *Field = static_cast<const TvqMetadataField *>(Item);
    return Field->AltName().isEmpty() ? Field->NameStrNotQuoted() : Field->AltName();
}

int CompareFieldNames(const TvqMetadataCollectionItemBase *A, const TvqMetadataCollectionItemBase *B)
{
    return SortName(A).compare(SortName(B), Qt::CaseInsensitive);
}

bool ByName(const TvqMetadataCollectionItemBase *A, const TvqMetadataCollectionItemBase *B)
{
    return CompareFieldNames(A, B) < 0;
}

// Equal descriptions fall back to the name, which gives fields without a description a steady
// order among themselves.
template <const QString &(TvqMetadataField::*Description)() const>
bool ByDescription(const TvqMetadataCollectionItemBase *A, const TvqMetadataCollectionItemBase *B)
{
    const int Order = (static_cast<const TvqMetadataField *>(A)->*Description)().compare(
        (static_cast<const TvqMetadataField *>(B)->*Description)(), Qt::CaseInsensitive);
    return Order != 0 ? Order < 0 : CompareFieldNames(A, B) < 0;
}

// Looks only at neighbours. Less has to be strict, so that two equal neighbours count as sorted
// and do not cause a needless copy of the list.
bool IsSortedBy(const TvqMetadataFieldsList *Fields,
                bool (*Less)(const TvqMetadataCollectionItemBase *, const TvqMetadataCollectionItemBase *))
{
    for (int I = 1; I < Fields->GetCount(); ++I)
        if (Less(Fields->GetItem(I), Fields->GetItem(I - 1)))
            return false;
    return true;
}

// Whether the list holds the object's fields in its order, as its copies do.
bool InObjectOrder(const TvqMetadataFieldsList *Fields, const TvqMetadataFieldsList *ObjectFields)
{
    if (Fields->GetCount() != ObjectFields->GetCount())
        return false;
    for (int I = 0; I < Fields->GetCount(); ++I) {
        const TSQLQualifiedName *Name = Fields->GetField(I)->Name();
        const TSQLQualifiedName *Own = ObjectFields->GetField(I)->Name();
        // One and the same name object needs no comparison of texts.
        if (Name != Own && Fields->GetField(I)->NameStr() != ObjectFields->GetField(I)->NameStr())
            return false;
    }
    return true;
}

// Key, key, other passes, while key, other, key does not. A list of keys alone, one without keys
// and an empty one all pass.
bool KeysLead(const TvqMetadataFieldsList *Fields)
{
    bool Other = false;
    for (int I = 0; I < Fields->GetCount(); ++I) {
        const bool Key = Fields->GetField(I)->PrimaryKey();
        if (Key && Other)
            return false;
        Other = Other || !Key;
    }
    return true;
}

} // namespace

// Puts the fields in the order the options ask for: the object's own or a sorted one, then keys to
// the front, then whatever the handler does.
void TvqDatasource::RefreshFieldsList()
{
    TvqMetadataFieldsList *Fields = GetFields();
    TvqQueryBuilder *B = Builder();
    TvqFieldsListOptions *Options = B ? B->FieldsListOptions() : nullptr;
    if (!Fields || !Options)
        return;
    // Metadata order: a list sorted before is taken anew from the object.
    TvqMetadataObject *Object = Options->SortType() == flsNone ? GetMetadataObject() : nullptr;
    // A box that refers to a sub-query has no object order to go back to, so its list keeps the
    // order it came in.
    const TvqMetadataFieldsList *ObjectFields =
        Object && Object->GetFields() && !RefersToSubQuery() ? Object->GetFields() : nullptr;
    bool (*Less)(const TvqMetadataCollectionItemBase *, const TvqMetadataCollectionItemBase *) = nullptr;
    if (Options->SortType() == flsName)
        Less = &ByName;
    else if (Options->SortType() == flsDescription)
        Less = Options->DescriptionColumnOptions()->ShowLongDescription()
                   ? &ByDescription<&TvqMetadataField::LongDescription>
                   : &ByDescription<&TvqMetadataField::ShortDescription>;
    // The list is shared by the boxes and sources of one table or CTE: it is made the box's own only where
    // it is to change, which a list already in its order is not.
    if ((!ObjectFields || InObjectOrder(Fields, ObjectFields)) && (!Less || IsSortedBy(Fields, Less)) &&
        (!Options->KeyFieldsFirst() || KeysLead(Fields)) && !B->OnCustomizeDatasourceFieldsList)
        return;
    Fields = FSource->OwnFields();
    Fields->BeginUpdate();
    if (ObjectFields)
        Fields->Assign(ObjectFields);
    else if (Less)
        Fields->Sort(Less);
    if (Options->KeyFieldsFirst())
        for (int I = 0, Keys = 0; I < Fields->GetCount(); ++I)
            if (Fields->GetField(I)->PrimaryKey())
                Fields->Move(I, Keys++);
    // The handler runs last and can override both sorting and keys. As it may change any list,
    // having one set also rules out the early return above.
    if (B->OnCustomizeDatasourceFieldsList)
        B->OnCustomizeDatasourceFieldsList(B, this, Fields);
    Fields->EndUpdate();
}

// Finds the names that were there last time and are gone now, and has the select list drop its
// references to them. Case is ignored: going from id, Name, age to ID, name leaves only age as
// vanished.
void TvqDatasource::ReconcileFields()
{
    const QStringList Current = FieldNames(GetFields());
    // Among many fields each earlier name is compared with the current ones of its folded spelling alone:
    // looked for among all of them, a derived table of n columns compared n times n names.
    const bool Many = Current.size() >= kManyFields && !FPreviousFields.isEmpty();
    QHash<QString, QStringList> ByFolded;
    for (qsizetype I = 0; Many && I < Current.size(); ++I)
        ByFolded[Current[I].toCaseFolded()].append(Current[I]);
    QStringList Vanished;
    for (const QString &Name : FPreviousFields) {
        const QStringList *Alike = &Current;
        if (Many) {
            const auto It = ByFolded.constFind(Name.toCaseFolded());
            Alike = It == ByFolded.cend() ? nullptr : &*It;
        }
        vqLookupSteps::GCount += static_cast<std::uint64_t>(Alike ? Alike->size() : 0);
        if (!Alike || !Alike->contains(Name, Qt::CaseInsensitive))
            Vanished << Name;
    }
    TvqUnionSubQuery *Block = UnionSubQuery();
    // While a text loads, its fields settle from the parts read so far: what the text names stays, and a
    // name the server will not know is the server's to report.
    const bool Loading = Builder() && Builder()->LoadingSQL();
    // The first call has nothing to compare with and only records the names.
    if (FPreviousFieldsKnown && !Vanished.isEmpty() && Block && !Loading)
        Block->SelectList()->RemoveColumnReferences(FSource.get(), Vanished);
    // Recorded even when nothing was removed, also while a text loads, so the next comparison
    // starts from this list.
    FPreviousFields = Current;
    FPreviousFieldsKnown = true;
}

// ---------------------------------------------------------------------------------------------------

TvqSubQuery *TvqDatasourceObject::CTESubQuery() const
{
    // The sub-query is found by the identity of its CTE item, not by name, so equal names in
    // different scopes are not mixed up.
    auto *Object = NodeCast<TSQLFromObject>(FromSource());
    if (!Object || !Object->CTE || !Builder())
        return nullptr;
    const TvqSubQueriesList &All = Builder()->SubQueries();
    for (int I = 0; I < All.GetCount(); ++I)
        if (All.GetItem(I)->CTEItem() == Object->CTE)
            return All.GetItem(I);
    return nullptr;
}

// A source bound to a CTE goes by the CTE's name; others take the name the base class finds.
QString TvqDatasourceObject::GetObjectName()
{
    auto *Object = NodeCast<TSQLFromObject>(FromSource());
    if (Object && Object->CTE && Object->CTE->Name && Context())
        return Object->CTE->Name->GetSQL(Context()->DefaultSQLBuilder());
    return TvqDatasource::GetObjectName();
}

// Puts the short name first and the rest in brackets, so that the telling part is read first. An
// alias leads if there is one, followed by the source's SQL; otherwise the metadata name is used,
// and failing that the name as written in the query.
QString TvqDatasourceObject::GetCaption()
{
    auto *Object = NodeCast<TSQLFromObject>(FromSource());
    TvqBaseSQLContext *Ctx = Context();
    if (!Object || !Object->ObjectName || !Ctx)
        return TvqDatasource::GetCaption();
    TSQLBuilder *Default = Ctx->DefaultSQLBuilder();
    if (TastTokenIdentifier *Alias = Object->AliasName())
        return Alias->Text() + QStringLiteral(" (") + Object->GetSourceSQL(Default) + u')';
    if (TvqMetadataObject *Meta = GetMetadataObject()) {
        // With alternative names in use, the source's SQL is shown by itself, without a qualifier
        // in brackets.
        if (Builder() && Builder()->UseAltNames() && !Meta->GetAltName().isEmpty())
            return Object->GetSourceSQL(Default);
        const QString Qualifier = Meta->GetQualifiedNameSQL(true, true, false, Default);
        return Qualifier.isEmpty() ? Meta->GetShortName()
                                   : Meta->GetShortName() + QStringLiteral(" (") + Qualifier + u')';
    }
    TSQLQualifiedName *Name = Object->ObjectName.get();
    if (Name->GetCount() <= 1)
        return Name->GetSQL(Default);
    // Parts are held rightmost first: the object's own name, then its qualifier.
    QStringList Rest;
    // Counting down restores the written order: for sales.dbo.Orders the parts are Orders, dbo,
    // sales, so Rest becomes sales, dbo and the caption reads Orders (sales.dbo).
    for (int I = Name->GetCount() - 1; I >= 1; --I)
        Rest << Name->GetItem(I)->GetSQL(Default);
    return Name->GetItem(0)->Text() + QStringLiteral(" (") + Rest.join(u'.') + u')';
}
