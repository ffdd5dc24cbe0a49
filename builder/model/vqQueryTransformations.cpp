/*
 * Keeps a set of adjustments to a builder's query, namely filter conditions, sorted columns,
 * hidden columns, a result offset and a result count, in step with that query as it changes. When
 * the builder reports new SQL, UpdateStatement rebuilds the output columns from the query
 * statistics and then links filters and sorts to the new columns by text key, dropping those whose
 * key no longer matches. The parts share one change tracker as parent, whose callback discards the
 * cached result and raises OnSQLUpdated.
 */
#include "builder/model/vqQueryTransformations.h"

#include "builder/model/vqBaseSQLBuilder.h"
#include "builder/model/vqEventHook.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqQueryStatistics.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/parser/vqSQLContext.h"

TvqOutputColumn::TvqOutputColumn(TvqUpdatablePersistent *Parent, TvqQueryBuilder *Builder,
                                 const TvqStatisticsOutputColumn *Column)
    : TvqUpdatablePersistent(Parent), FBuilder(Builder), FName(Column->FieldName), FAlias(Column->Alias),
      FOutputName(Column->GetOutputName()), FSourceName(Column->GetSourceName()),
      FExpression(Column->Expression), FFromObject(!Column->ObjectName.isEmpty())
{
    TvqQuery *Root = Builder->RootQuery();
    // False in just one case: the root query has a single member and that member is a
    // TvqUnionSubQuery. The flag is fixed at construction; Rebuild creates new columns when the
    // query changes.
    FWrapped = !(Root && Root->GetCount() == 1 && dynamic_cast<TvqUnionSubQuery *>(Root->GetItem(0)));
}

void TvqOutputColumn::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    vqInUpdate(this, [&] {
        FVisible = Value;
        Changed();
    });
}

QString TvqOutputColumn::QuoteName(const QString &Text) const
{
    TvqBaseSQLContext *Context = FBuilder->Context();
    return Context->MakeIdentifier(Text)->GetSQL(Context->DefaultSQLBuilder());
}

// The key under which filter conditions find this column. For field Id of source o without an
// alias it is the quoted Id when FWrapped is set, else o. followed by the quoted Id. For the
// expression a + b as Total it is Total when wrapped, else (a + b).
QString TvqOutputColumn::FilterKey() const
{
    if (FFromObject)
        return FWrapped ? QuoteName(FOutputName) : FSourceName + u'.' + QuoteName(FOutputName);
    if (FWrapped)
        return !FAlias.isEmpty() ? FAlias : FOutputName;
    return u'(' + FExpression + u')';
}

// An alias wins in either case. Without one, an unwrapped column sorts by its expression text, and
// a wrapped one by the quoted field name or, if not from an object, the output name.
QString TvqOutputColumn::SortKey() const
{
    if (!FAlias.isEmpty())
        return FAlias;
    if (FWrapped)
        return FFromObject ? QuoteName(FName) : FOutputName;
    return FExpression;
}

void TvqOutputColumnsList::Rebuild(TvqQueryBuilder *Builder)
{
    if (!Builder || Builder->Sleeping()) {
        FItems.clear();
        return;
    }
    // Hidden columns are moved out before the clear, as their names are needed to hide the new
    // columns that replace them. The moves leave null pointers in FItems, so nothing may read it
    // until it is cleared.
    std::vector<std::unique_ptr<TvqOutputColumn>> Hidden;
    for (std::unique_ptr<TvqOutputColumn> &Column : FItems)
        if (!Column->Visible())
            Hidden.push_back(std::move(Column));
    FItems.clear();
    if (!Builder->IsDestroying()) {
        TvqStatisticsOutputColumnsList *Columns = Builder->GetQueryStatistics()->OutputColumns();
        for (int I = 0; I < Columns->GetCount(); ++I)
            FItems.push_back(std::make_unique<TvqOutputColumn>(this, Builder, Columns->GetItem(I)));
    }
    for (std::unique_ptr<TvqOutputColumn> &Column : FItems)
        for (const std::unique_ptr<TvqOutputColumn> &Old : Hidden)
            if (Column->Name() == Old->Name())
                Column->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------------

TvqFilterConditionJunction::TvqFilterConditionJunction(std::uint8_t JunctionType,
                                                       TvqUpdatablePersistent *Parent)
    : TvqFilterCondition(Parent), FJunctionType(JunctionType)
{
}

TvqFilterConditionJunction::~TvqFilterConditionJunction() = default;

void TvqFilterConditionJunction::SetNegated(bool Value)
{
    if (Value == FNegated)
        return;
    FNegated = Value;
    Changed();
}

// Takes ownership and returns a plain pointer for further setup, which stays good until the item
// is deleted or the junction is cleared.
TvqFilterCondition *TvqFilterConditionJunction::Add(std::unique_ptr<TvqFilterCondition> Item)
{
    Item->SetParent(this);
    FItems.push_back(std::move(Item));
    Changed();
    return FItems.back().get();
}

// Index is not checked here, so it must lie in 0 .. Count() - 1. The item is destroyed by the
// call.
void TvqFilterConditionJunction::Delete(int Index)
{
    vqInUpdate(this, [&] {
        FItems.erase(FItems.begin() + Index);
        Changed();
    });
}

void TvqFilterConditionJunction::Clear()
{
    vqInUpdate(this, [&] {
        FItems.clear();
        Changed();
    });
}

// Brackets each part so that mixed and/or groups keep their meaning: with type 1, a = 1 and b = 2
// become (a = 1) and (b = 2), and negation gives not ((a = 1) and (b = 2)). A type other than 1
// joins with or. No items give an empty text, even when negated.
void TvqFilterConditionJunction::GetConditionText(QString &Text)
{
    Text.clear();
    if (FItems.empty())
        return;
    const QString Joiner = FJunctionType == 1 ? QStringLiteral(" and ") : QStringLiteral(" or ");
    QStringList Parts;
    for (const std::unique_ptr<TvqFilterCondition> &Item : FItems) {
        QString Part;
        Item->GetConditionText(Part);
        Parts << u'(' + Part + u')';
    }
    Text = Parts.join(Joiner);
    if (FNegated)
        Text = QStringLiteral("not (") + Text + u')';
}

void TvqSortedColumnsList::Add(std::unique_ptr<TvqColumnReference> Item)
{
    FItems.push_back(std::move(Item));
    Changed();
}

void TvqSortedColumnsList::Delete(int Index)
{
    vqInUpdate(this, [&] {
        FItems.erase(FItems.begin() + Index);
        Changed();
    });
}

void TvqSortedColumnsList::Clear()
{
    if (FItems.empty())
        return;
    vqInUpdate(this, [&] {
        FItems.clear();
        Changed();
    });
}

// ---------------------------------------------------------------------------------------------------

TvqQueryTransformer::TvqQueryTransformer()
    : FChangeTracker(std::make_unique<TvqUpdatablePersistent>()),
      FOutputColumns(std::make_unique<TvqOutputColumnsList>(FChangeTracker.get())),
      FFilterRoot(std::make_unique<TvqFilterConditionJunction>(0, FChangeTracker.get())),
      FSortedColumns(std::make_unique<TvqSortedColumnsList>(FChangeTracker.get())),
      FAggregatedColumns(std::make_unique<TvqAggregatedColumnsList>(FChangeTracker.get()))
{
    FChangeTracker->SetOnChange([this](TObject *Sender) { TransformerChanged(Sender); });
}

TvqQueryTransformer::~TvqQueryTransformer()
{
    // Set first, so that changes raised while detaching do not reach OnSQLUpdated.
    FDestroying = true;
    try {
        FChangeTracker->NotifyFree();
        SetQueryBuilder(nullptr);
        SetSqlBuilder(nullptr);
    } catch (...) {
        // Nothing is reported from a teardown; the references are dropped below anyway.
    }
    // Filters and sorts hold plain pointers to output columns, so they go before them; the tracker
    // is the parent of these parts and goes after them.
    FAggregatedColumns.reset();
    FFilterRoot.reset();
    FSortedColumns.reset();
    FOutputColumns.reset();
    FChangeTracker.reset();
    FCachedResult.reset();
}

void TvqQueryTransformer::TransformerChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    FCachedResult.reset();
    if (OnSQLUpdated && !FDestroying && !FChangeTracker->IsFreeing())
        OnSQLUpdated(this);
}

// An equal value ends the call early, so setting the same value twice does not signal a second
// change.
template <class T> void TvqQueryTransformer::SetProperty(T &Field, const T &Value)
{
    if (Value == Field)
        return;
    vqInUpdate(this, [&] {
        Field = Value;
        Changed();
    });
}

void TvqQueryTransformer::SetResultOffset(const QString &Value)
{
    SetProperty(FResultOffset, Value);
}

void TvqQueryTransformer::SetResultCount(const QString &Value)
{
    SetProperty(FResultCount, Value);
}

void TvqQueryTransformer::SetAlwaysWrapInSubQuery(bool Value)
{
    SetProperty(FAlwaysWrapInSubQuery, Value);
}

// Returns this so that calls can be chained: Skip("20")->Take("10") sets the offset text to 20 and
// the count text to 10.
TvqQueryTransformer *TvqQueryTransformer::Skip(const QString &Text)
{
    SetResultOffset(Text);
    return this;
}

TvqQueryTransformer *TvqQueryTransformer::Take(const QString &Text)
{
    SetResultCount(Text);
    return this;
}

bool TvqQueryTransformer::BuilderUsable() const
{
    return FQueryBuilder && !FQueryBuilder->Sleeping();
}

void TvqQueryTransformer::UpdateStatement(TSQLSelectStatement *Statement)
{
    vqInUpdate(this, [&] {
        FStatement = Statement;
        // Rebuild destroys the old columns while filters and sorts still point to them, so both
        // must be resolved again before anything reads those pointers.
        FOutputColumns->Rebuild(FQueryBuilder);
        ResolveFilter(FFilterRoot.get());
        ResolveSortedColumns();
        Changed();
    });
}

// KeyOf picks FilterKey or SortKey. If several columns share a key, the first one wins.
TvqOutputColumn *TvqQueryTransformer::FindColumn(QString (TvqOutputColumn::*KeyOf)() const,
                                                 const QString &Key) const
{
    for (int I = 0; I < FOutputColumns->Count(); ++I)
        if ((FOutputColumns->Items(I)->*KeyOf)() == Key)
            return FOutputColumns->Items(I);
    return nullptr;
}

void TvqQueryTransformer::ResolveFilter(TvqFilterConditionJunction *Junction)
{
    if (!BuilderUsable()) {
        Junction->Clear();
        return;
    }
    // Runs backwards because Delete shifts the later items down: removing item 1 of three moves
    // item 2 to index 1, and that item has already been visited. A nested group left empty by its
    // own pass is removed too, while a condition without a column reference is kept.
    for (int I = Junction->Count() - 1; I >= 0; --I) {
        TvqFilterCondition *Item = Junction->Items(I);
        if (auto *Nested = dynamic_cast<TvqFilterConditionJunction *>(Item)) {
            ResolveFilter(Nested);
            if (Nested->Count() == 0)
                Junction->Delete(I);
            continue;
        }
        TvqColumnReference *Reference = Item->ColumnReference();
        if (!Reference)
            continue;
        Reference->Column = FindColumn(&TvqOutputColumn::FilterKey, Reference->Key);
        if (!Reference->Column)
            Junction->Delete(I);
    }
}

void TvqQueryTransformer::ResolveSortedColumns()
{
    if (!BuilderUsable()) {
        FSortedColumns->Clear();
        return;
    }
    for (int I = FSortedColumns->Count() - 1; I >= 0; --I) {
        TvqColumnReference *Reference = FSortedColumns->Items(I);
        Reference->Column = FindColumn(&TvqOutputColumn::SortKey, Reference->Key);
        if (!Reference->Column)
            FSortedColumns->Delete(I);
    }
}

void TvqQueryTransformer::SetQueryBuilder(TvqQueryBuilder *Builder)
{
    if (Builder == FQueryBuilder)
        return;
    vqInUpdate(this, [&] {
        if (TvqQueryBuilder *Old = FQueryBuilder) {
            vqHookEvent<&TvqQueryTransformer::BuilderFreed>(Old->BuilderFreeNotification(), this, false);
            vqHookEvent<&TvqQueryTransformer::ContextChanged>(Old->Context()->ChangeEvent(), this, false);
            vqHookEvent<&TvqQueryTransformer::BuilderSQLUpdated>(Old->SQLUpdatedEvent(), this, false);
            UpdateStatement(nullptr);
        }
        FQueryBuilder = Builder;
        Changed();
        if (Builder) {
            vqHookEvent<&TvqQueryTransformer::BuilderFreed>(Builder->BuilderFreeNotification(), this, true);
            vqHookEvent<&TvqQueryTransformer::ContextChanged>(Builder->Context()->ChangeEvent(), this, true);
            vqHookEvent<&TvqQueryTransformer::BuilderSQLUpdated>(Builder->SQLUpdatedEvent(), this, true);
            // A sleeping builder is not asked for its statement; BuilderSQLUpdated fetches it when
            // the builder later reports its SQL.
            UpdateStatement(Builder->Sleeping() ? nullptr : Builder->GetQueryStatement());
        }
    });
}

void TvqQueryTransformer::SetSqlBuilder(TvqBaseSQLBuilder *Builder)
{
    if (Builder == FSqlBuilder)
        return;
    vqInUpdate(this, [&] {
        // The events belong to the inner TSQLBuilder, so hooking and unhooking both go through it.
        if (FSqlBuilder) {
            TSQLBuilder *Inner = FSqlBuilder->SQLBuilder();
            vqHookEvent<&TvqQueryTransformer::SqlBuilderChanged>(Inner->ChangeEvent(), this, false);
            vqHookEvent<&TvqQueryTransformer::SqlBuilderFreed>(Inner->GetFreeNotification(), this, false);
        }
        FSqlBuilder = Builder;
        Changed();
        if (Builder) {
            TSQLBuilder *Inner = Builder->SQLBuilder();
            vqHookEvent<&TvqQueryTransformer::SqlBuilderChanged>(Inner->ChangeEvent(), this, true);
            vqHookEvent<&TvqQueryTransformer::SqlBuilderFreed>(Inner->GetFreeNotification(), this, true);
        }
    });
}

void TvqQueryTransformer::BuilderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    SetQueryBuilder(nullptr);
}

void TvqQueryTransformer::BuilderSQLUpdated(TObject *Sender)
{
    Q_UNUSED(Sender);
    UpdateStatement(BuilderUsable() ? FQueryBuilder->GetQueryStatement() : nullptr);
}

void TvqQueryTransformer::ContextChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    // Signals a change without reloading the statement or resolving filters and sorts again.
    vqInUpdate(this, [&] { Changed(); });
}

void TvqQueryTransformer::SqlBuilderChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    vqInUpdate(this, [&] { Changed(); });
}

void TvqQueryTransformer::SqlBuilderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    SetSqlBuilder(nullptr);
}
