// Rows that show a field of a box: the column a row stands for, the rows the boxes check and uncheck,
// the names a row gives the result, and what becomes of rows when a box goes away or is replaced.
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSelectRowsBySource.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <algorithm>
#include <functional>

namespace {

// Ties rows to the boxes of the query through the FROM source their expression refers to, read
// from the expression at the time of asking. Edits to rows run inside vqInUpdate; AfterChanged
// refreshes the grid first and the boxes' check marks after it. For the latter
// TvqSelectRowsBySource indexes rows by source, and an epoch number tells whether the index is
// still current. A stale index is refused, which leaves the caller to walk the list.
bool RefersTo(TastNodeBase *Node, TSQLFromSource *Source)
{
    if (!Node || !Source)
        return false;
    TastSourceList Sources;
    Node->CollectSourceReferences(Sources);
    return Sources.contains(Source);
}

// The one identifier of a field name; empty for a name of several parts.
QString SinglePart(const TSQLQualifiedName *Name)
{
    return Name && Name->GetCount() == 1 ? Name->GetItem(0)->Text() : QString();
}

void AppendFieldNames(TvqDatasource *Datasource, QStringList &Names)
{
    TvqMetadataFieldsList *Fields = Datasource ? Datasource->GetFields() : nullptr;
    for (int I = 0; Fields && I < Fields->GetCount(); ++I)
        if (const QString Name = SinglePart(Fields->GetField(I)->Name()); !Name.isEmpty())
            Names << Name;
}

} // namespace

// Source and Column read the node classes from their records: a box relisting its fields asks them of
// every row, and a failing dynamic_cast costs hundreds of instructions.
TSQLFromSource *TvqSelectItem::Source() const
{
    // An aggregated row is not a plain field: the box must not take Sum(t.a) for its field a.
    if (FAggregate)
        return nullptr;
    if (auto *Table = NodeCast<TSQLSelectItemAllTableColumns>(FExpression.get()))
        return Table->ObjectName ? Table->ObjectName->Source() : nullptr;
    TSQLObjectColumn *Name = Column();
    return Name ? Name->Source() : nullptr;
}

TSQLObjectColumn *TvqSelectItem::Column() const
{
    if (FAggregate)
        return nullptr;
    // Brackets are looked through, so (t.a) counts as the column t.a, while t.a + 1 gives null.
    auto *Expression = NodeCast<TSQLExpressionColumn>(UnwrapBrackets(ExpressionItem()));
    return Expression ? Expression->Column.get() : nullptr;
}

TvqDatasource *TvqSelectItem::GetDatasource() const
{
    TSQLFromSource *From = Source();
    TvqUnionSubQuery *Block = FSelectList->UnionSubQuery();
    return From && Block ? Block->DatasourceGroup()->FindDatasource(From) : nullptr;
}

TvqMetadataField *TvqSelectItem::GetMetadataField() const
{
    TSQLObjectColumn *Name = Column();
    TvqDatasource *Datasource = GetDatasource();
    TvqMetadataFieldsList *Fields = Datasource ? Datasource->GetFields() : nullptr;
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!Name || Name->GetCount() == 0 || !Fields || !Ctx || !Ctx->SyntaxProvider())
        return nullptr;
    // The lookup uses a temporary name holding a copy of the column's first part, so the row's own
    // name stays untouched.
    TSQLQualifiedName Own(Ctx);
    Own.AppendPart(astClone(*Name->GetItem(0), Ctx));
    const int Index = Ctx->SyntaxProvider()->FindFieldIndex(Ctx, &Own, Fields);
    return Index >= 0 ? Fields->GetField(Index) : nullptr;
}

// Builds the new node first, then drops the old sort expression, installs the node, sets the alias
// and settles the grouping. The alias has to follow SetFromASTNode, which takes over the node's
// expression and alias together.
void TvqSelectItem::SetField(TvqDatasource *Datasource, const QString &Name)
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!Datasource || !Datasource->FromSource() || !Ctx)
        return;
    vqInUpdate(FSelectList, [&] {
        std::unique_ptr<TastNode> Node;
        QString AliasAfterNode;
        if (Name.isEmpty()) {
            auto Table = std::make_unique<TSQLSelectItemAllTableColumns>(Ctx);
            Table->ObjectName.reset(std::make_unique<TSQLDatabaseObject>(Ctx));
            Table->ObjectName->SetSource(Datasource->FromSource());
            Node = std::move(Table);
        } else {
            auto Column = std::make_unique<TSQLObjectColumn>(Ctx);
            Column->AppendPart(Ctx->MakeIdentifier(Name));
            Column->SetSource(Datasource->FromSource());
            TvqMetadataFieldsList *Fields = Datasource->GetFields();
            const int Index = Fields && Ctx->SyntaxProvider()
                                  ? Ctx->SyntaxProvider()->FindFieldIndex(Ctx, Column.get(), Fields)
                                  : -1;
            QString AltName;
            if (Index >= 0) {
                TvqMetadataField *Field = Fields->GetField(Index);
                // A known field is written as the metadata spells it, not as the caller passed it.
                // If its name has several parts, the caller's identifier stays.
                if (const QString Own = SinglePart(Field->Name()); !Own.isEmpty()) {
                    Column->Clear();
                    Column->AppendPart(astClone(*Field->Name()->GetItem(0), Ctx));
                }
                Column->SetMetadataField(Field);
                AltName = Field->AltName();
            }
            auto Expression = std::make_unique<TSQLExpressionColumn>(Ctx);
            Expression->Column.reset(std::move(Column));
            Node = std::move(Expression);
            TvqQueryBuilder *B = FSelectList->Builder();
            if (!AltName.isEmpty() && B && B->SelectListOptions() &&
                B->SelectListOptions()->CreateColumnAliasesFromAltNames())
                AliasAfterNode = FSelectList->MakeUniqueAlias(AltName, 0);
        }
        DropSortExpression();
        SetFromASTNode(std::move(Node), false);
        if (!AliasAfterNode.isEmpty())
            SetAliasInternal(AliasAfterNode);
        bool Grouped = false;
        for (int I = 0; I < FSelectList->GetCount(); ++I) {
            TvqSelectItem *Row = FSelectList->GetItem(I);
            // The row itself is left out, since its old state says nothing about the rest of the
            // list. A row with condition type 2 makes the list count as grouped even when no row
            // has FGrouping set.
            Grouped = Grouped || (Row != this && (Row->FGrouping || Row->FConditionType == 2));
        }
        if (Grouped && CanGroup()) {
            FGrouping = true;
            FConditionType = 1;
        }
        Changed();
    });
}

QStringList TvqSelectItem::GetResultColumnNames() const
{
    QStringList Names;
    if (FAlias) {
        Names << GetAliasText();
        return Names;
    }
    // An aggregate without an alias gives no name, so Sum(a) is not taken for a result column a.
    if (FAggregate)
        return Names;
    // A found field settles the answer: when its name has several parts the result stays empty and
    // ResultName is not asked.
    if (TvqMetadataField *Field = GetMetadataField()) {
        if (const QString Name = SinglePart(Field->Name()); !Name.isEmpty())
            Names << Name;
        return Names;
    }
    if (const QString Name = ResultName(); !Name.isEmpty()) {
        Names << Name;
        return Names;
    }
    if (NodeCast<TSQLSelectItemAllTableColumns>(FExpression.get())) {
        AppendFieldNames(GetDatasource(), Names);
    } else if (NodeCast<TSQLSelectItemAllColumns>(FExpression.get())) {
        QList<TvqDatasource *> All;
        if (TvqUnionSubQuery *Block = FSelectList->UnionSubQuery())
            Block->DatasourceGroup()->CollectDatasources(All);
        for (TvqDatasource *Datasource : All)
            AppendFieldNames(Datasource, Names);
    }
    return Names;
}

void TvqSelectItem::AddFieldNameAsAlias()
{
    TvqMetadataField *Field = GetMetadataField();
    if (FAlias || !Field || !Field->IsVirtualCalculatedField())
        return;
    const QString Name = SinglePart(Field->Name());
    if (!Name.isEmpty())
        SetAliasInternal(FSelectList->MakeUniqueAlias(Name, 0));
}

bool TvqSelectItem::ShowsField(const TSQLFromSource *From, const TastToken *Name) const
{
    if (!From || Source() != From)
        return false;
    TSQLObjectColumn *Own = Column();
    // Once the source matches, having no column reference means the row is t.*.
    if (!Name)
        return !Own;
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    return Own && Ctx && Own->GetCount() > 0 && Ctx->CompareNameParts(*Own->GetItem(0), *Name) == 0;
}

// ---------------------------------------------------------------------------------------------------

TvqSelectItem *TvqSelectList::AddField(TvqDatasource *Datasource, const QString &Name)
{
    TvqSelectItem *Row = nullptr;
    vqInUpdate(this, [&] {
        // The last row is reused while its expression is empty, so no gap is left in the grid. The
        // list has to hold a row at this point.
        Row = GetItem(GetCount() - 1);
        if (!Row->GetExpressionText().isEmpty())
            Row = AddRow();
        Row->SetField(Datasource, Name);
    });
    return Row;
}

TvqSelectItem *TvqSelectList::InsertField(int Index, TvqDatasource *Datasource, const QString &Name)
{
    TvqSelectItem *Row = nullptr;
    vqInUpdate(this, [&] {
        Row = InsertEmptyRow(Index);
        Row->SetField(Datasource, Name);
    });
    return Row;
}

TvqSelectItem *TvqSelectList::FindField(TvqDatasource *Datasource, const QString &Name) const
{
    TSQLFromSource *From = Datasource ? Datasource->FromSource() : nullptr;
    if (!From || !Context())
        return nullptr;
    // An empty Name leaves Wanted null, which asks ShowsField for t.*. The identifier is made once
    // and compared with the rows in list order; the first match is returned.
    std::unique_ptr<TastTokenIdentifier> Wanted = Name.isEmpty() ? nullptr : Context()->MakeIdentifier(Name);
    for (const auto &Row : FItems)
        if (Row->ShowsField(From, Wanted.get()))
            return Row.get();
    return nullptr;
}

void TvqSelectList::RemoveField(TvqDatasource *Datasource, const QString &Name)
{
    TSQLFromSource *From = Datasource ? Datasource->FromSource() : nullptr;
    if (!From || !Context())
        return;
    std::unique_ptr<TastTokenIdentifier> Wanted = Name.isEmpty() ? nullptr : Context()->MakeIdentifier(Name);
    // Goes on past the first match, so a field shown by two rows is taken out of both.
    vqInUpdate(this, [&] {
        QList<TvqSelectItem *> Cleared;
        for (const auto &Row : FItems) {
            if (!Row->ShowsField(From, Wanted.get()))
                continue;
            Row->FOutput = false;
            // A row that still filters keeps its expression, hidden.
            if (Row->HasNoCriteria())
                Cleared.append(Row.get());
            Row->Changed();
        }
        for (TvqSelectItem *Row : Cleared)
            Row->Clear();
        // The emptied rows gather behind the others, where the trailing empty row absorbs them.
        std::stable_partition(FItems.begin(), FItems.end(),
                              [](const auto &Row) { return Row->Expression(); });
        // The partition changes the order of rows, and the index lists them in list order: a, b, c
        // with b cleared now stand as a, c, b. The index is told before the list reports its
        // change.
        TvqSelectRowsBySource::RowsChanged();
        RowChanged();
    });
}

void TvqSelectList::RefreshControl()
{
    auto *Grid = dynamic_cast<IvqSelectListControl *>(GetControl(0));
    if (!Grid)
        return;
    // The flag is taken back on both ways out; left set by a throwing grid, it would mark the list
    // as refreshing for good.
    FGridRefreshing = true;
    try {
        Grid->RefreshRows();
    } catch (...) {
        FGridRefreshing = false;
        throw;
    }
    FGridRefreshing = false;
}

void TvqSelectList::AfterChanged()
{
    if (IsDestroying())
        return;
    RefreshControl();
    QList<TvqDatasource *> Datasources;
    if (FUnionSubQuery && FUnionSubQuery->DatasourceGroup())
        FUnionSubQuery->DatasourceGroup()->CollectDatasources(Datasources);
    // Matters through its lifetime alone: the constructor makes it the current index, which RowsOf
    // consults while this object exists. It is made after the grid refresh, so it reads the rows
    // as they stand when the boxes update.
    const TvqSelectRowsBySource Rows(this);
    for (TvqDatasource *Datasource : Datasources)
        Datasource->UpdateCheckedFields();
    TvqQueryBuilderControlOwner::AfterChanged();
}

namespace {

// A list of fewer rows is walked whole: an index of them would cost more than it saves.
constexpr int kIndexedRows = 8;

// The index a delivery keeps: of the list asked last, at the rows epoch it was asked at. It is made when
// the same list is asked again with no row changed in between, so a list asked once per change costs no
// more than the walk it replaces.
struct TKeptRows
{
    const TvqSelectList *List = nullptr;
    std::uint64_t Epoch = 0;
    bool Made = false;
    QHash<const TSQLFromSource *, QList<TvqSelectItem *>> Rows;
};
thread_local TKeptRows GKeptRows;

} // namespace

TvqSelectRowsBySource::TvqSelectRowsBySource(const TvqSelectList *List) : FOuter(GCurrent)
{
    // A short list leaves FList null and GCurrent as it was, so RowsOf does not answer from this
    // object.
    if (List->GetCount() < kIndexedRows)
        return;
    FList = List;
    FEpoch = GRowsEpoch;
    Index(List, FRows);
    GCurrent = this;
}

void TvqSelectRowsBySource::Index(const TvqSelectList *List, TRows &Rows)
{
    // Rows without a source, such as empty, computed or aggregated ones, are left out. Rows of one
    // source keep list order.
    for (int I = 0; I < List->GetCount(); ++I)
        if (const TSQLFromSource *Source = List->GetItem(I)->Source())
            Rows[Source].append(List->GetItem(I));
}

void TvqSelectRowsBySource::DeliveryEnds()
{
    // Deliveries can nest: ending an inner one takes the count from 2 to 1 and keeps the index,
    // the outermost brings it to 0 and frees it.
    if (--GDeliveries == 0)
        GKeptRows = TKeptRows();
}

// Null means there is no usable index and the caller has to walk the list; a pointer to an empty
// list means the index is good and Source has no rows. The pointer leads into the index, so it
// must not be kept past a row change or the end of the delivery.
const QList<TvqSelectItem *> *TvqSelectRowsBySource::RowsOf(const TvqSelectList *List,
                                                            const TSQLFromSource *Source)
{
    static const QList<TvqSelectItem *> None;
    const TRows *Rows = nullptr;
    if (GCurrent && GCurrent->FList == List) {
        // The current index is for this list, but a row has changed since it was made; null is
        // returned instead of rows that may no longer match.
        if (GCurrent->FEpoch != GRowsEpoch)
            return nullptr;
        Rows = &GCurrent->FRows;
    } else {
        if (GDeliveries == 0 || List->GetCount() < kIndexedRows)
            return nullptr;
        TKeptRows &Kept = GKeptRows;
        // The first request for a list at this epoch is noted and answered with null; a second one
        // builds the index below. A request for another long list in between takes the single
        // slot, and the count starts over.
        if (Kept.List != List || Kept.Epoch != GRowsEpoch) {
            Kept.List = List;
            Kept.Epoch = GRowsEpoch;
            Kept.Made = false;
            Kept.Rows.clear();
            return nullptr;
        }
        if (!Kept.Made) {
            Index(List, Kept.Rows);
            Kept.Made = true;
        }
        Rows = &Kept.Rows;
    }
    const auto It = Rows->constFind(Source);
    return It == Rows->constEnd() ? &None : &*It;
}

namespace {

// The source must match as well as the name, so a column of the same name from another box does
// not count. Case is ignored.
bool NamesColumnOf(TastNodeBase *Node, TSQLFromSource *Source, const QStringList &Names)
{
    if (!Node)
        return false;
    TastNodeList Columns;
    Node->CollectColumnReferences(Columns);
    for (TastNodeBase *Reference : Columns)
        if (auto *Column = NodeCast<TSQLObjectColumn>(Reference);
            Column && Column->Source() == Source && Column->GetCount() > 0 &&
            Names.contains(Column->GetItem(0)->Text(), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// Deletes the rows whose expression Uses accepts; a row that stays loses just the criteria cells
// it accepts. Uses is also called with the null expression of an empty row and must answer false
// there, or that row is deleted.
void TvqSelectList::RemoveRowsAndCells(const std::function<bool(TastNodeBase *)> &Uses)
{
    vqInUpdate(this, [&] {
        // Runs backwards: deleting row 3 moves row 4 to place 3, which has been visited already.
        for (int I = GetCount() - 1; I >= 0; --I) {
            TvqSelectItem *Row = GetItem(I);
            if (Uses(Row->Expression())) {
                DeleteRow(I);
                continue;
            }
            bool Dropped = false;
            for (auto &Cell : Row->FCriteria)
                if (Cell.Condition && Uses(Cell.Condition.get())) {
                    Cell.Condition.reset();
                    Dropped = true;
                }
            if (Dropped) {
                // Waits until the loop is over, since taking cells out of FCriteria inside it
                // would upset the iteration.
                Row->CompactCriteria();
                Row->Changed();
            }
        }
    });
}

void TvqSelectList::RemoveColumnReferences(TSQLFromSource *Source, const QStringList &Names)
{
    RemoveRowsAndCells([&](TastNodeBase *Node) { return NamesColumnOf(Node, Source, Names); });
}

bool TvqSelectList::DatasourceRemoved(TvqDatasource *Datasource)
{
    // One reference is enough: a row showing t.a + u.b goes when t is removed, though u stays.
    if (TSQLFromSource *From = Datasource->FromSource())
        RemoveRowsAndCells([&](TastNodeBase *Node) { return RefersTo(Node, From); });
    return false;
}

void TvqSelectList::ReplaceDatasource(TvqDatasource *Old, TvqDatasource *New)
{
    TSQLFromSource *From = Old ? Old->FromSource() : nullptr;
    TSQLFromSource *To = New ? New->FromSource() : nullptr;
    if (!From || !To)
        return;
    vqInUpdate(this, [&] {
        for (const auto &Row : FItems) {
            if (!Row->Expression())
                continue;
            bool Any = Row->Expression()->ReplaceSourceReferenceDeep(From, To);
            // In the cell loop the replacement stands before "|| Any"; the other way round, a hit
            // in the row's expression would leave the cells on the old source.
            for (auto &Cell : Row->FCriteria)
                if (Cell.Condition)
                    Any = Cell.Condition->ReplaceSourceReferenceDeep(From, To) || Any;
            if (Any)
                Row->Changed();
        }
    });
}
