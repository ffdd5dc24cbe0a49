#include "builder/model/vqSelectList.h"

#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectRowsBySource.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>
#include <queue>
#include <utility>

namespace {

// The row each item of a list is found in (its place in the grid), or -1 for none, given the places of
// the rows each item may be found in, in grid order (Candidates[ListOf[I]] for item I; items of one
// expression share a list, and ListOf[I] < 0 is none): as the items come, the first row not taken yet.
// When those rows do not stand in the items' order, the longest choice whose rows do, if it finds a row
// for as many items: a list the builder wrote in grid order with a row not output among equal ones
// (GROUP BY 'x', t.c written from the rows 'x', t.c, 'x' of which only the last was grouped) reads back
// as written.
std::vector<qsizetype> ChooseRowsInOrder(const std::vector<std::vector<qsizetype>> &Candidates,
                                         const std::vector<qsizetype> &ListOf)
{
    static const std::vector<qsizetype> None;
    const size_t Count = ListOf.size();
    const auto RowsOf = [&](size_t I) -> const std::vector<qsizetype> & {
        return ListOf[I] < 0 ? None : Candidates[static_cast<size_t>(ListOf[I])];
    };
    std::vector<qsizetype> First(Count, -1);
    QSet<qsizetype> Taken;
    // The rows of a list before its cursor are taken: the items of one list take its rows in turn, so
    // each item starts where the one before it stopped (a GROUP BY of one column n times looked at every
    // row taken before it).
    std::vector<size_t> Cursor(Candidates.size(), 0);
    size_t Found = 0;
    bool Ordered = true;
    qsizetype Last = -1;
    for (size_t I = 0; I < Count; ++I) {
        if (ListOf[I] < 0)
            continue;
        const std::vector<qsizetype> &Rows = Candidates[static_cast<size_t>(ListOf[I])];
        size_t &At = Cursor[static_cast<size_t>(ListOf[I])];
        for (; At < Rows.size(); ++At) {
            ++vqLookupSteps::GCount;
            if (!Taken.contains(Rows[At]))
                break;
        }
        if (At == Rows.size())
            continue;
        const qsizetype Row = Rows[At++];
        Taken.insert(Row);
        First[I] = Row;
        ++Found;
        Ordered = Ordered && Row > Last;
        Last = Row;
    }
    if (Ordered)
        return First;
    // The longest increasing choice, one row an item at most: the rows of an item are tried from the
    // last, so that no chain takes two of them.
    struct TLink
    {
        qsizetype Row;
        size_t Item;
        qsizetype Before;
    };
    std::vector<TLink> Links;
    std::vector<qsizetype> Ends;
    for (size_t I = 0; I < Count; ++I)
        for (auto Row = RowsOf(I).rbegin(); Row != RowsOf(I).rend(); ++Row) {
            const auto At =
                std::lower_bound(Ends.begin(), Ends.end(), *Row, [&](qsizetype Link, qsizetype R) {
                    return Links[static_cast<size_t>(Link)].Row < R;
                });
            Links.push_back({*Row, I, At == Ends.begin() ? -1 : *(At - 1)});
            const auto Link = static_cast<qsizetype>(Links.size() - 1);
            if (At == Ends.end())
                Ends.push_back(Link);
            else
                *At = Link;
        }
    if (Ends.size() < Found)
        return First;
    std::vector<qsizetype> Chosen(Count, -1);
    for (qsizetype Link = Ends.empty() ? -1 : Ends.back(); Link >= 0;
         Link = Links[static_cast<size_t>(Link)].Before)
        Chosen[Links[static_cast<size_t>(Link)].Item] = Links[static_cast<size_t>(Link)].Row;
    return Chosen;
}

} // namespace

TvqSelectList::TvqSelectList(TvqUnionSubQuery *Owner)
    : TvqQueryBuilderControlOwner(Owner, Owner, Owner->Builder()), FUnionSubQuery(Owner)
{
    AddRow();
}

TvqSelectList::~TvqSelectList()
{
    TvqSelectRowsBySource::RowsChanged();
}

void TvqSelectList::BeforeDestruction()
{
    if (IsDestroying())
        return;
    TvqQueryBuilderControlOwner::BeforeDestruction();
    // The rows and clauses hold the proxies of this list's subqueries; they go after the children.
    FSortOrder.clear();
    FItems.clear();
    TvqSelectRowsBySource::RowsChanged();
    FOrderByTemplate.reset();
    FGroupByTemplate.reset();
    FSelectItemsTemplate.reset();
}

int TvqSelectList::IndexOf(const TvqSelectItem *Row) const
{
    for (size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == Row)
            return static_cast<int>(I);
    return -1;
}

bool TvqSelectList::HasGrouping() const
{
    for (const auto &Row : FItems)
        if (Row->Grouping())
            return true;
    return false;
}

bool TvqSelectList::AliasExists(const QString &Identifier) const
{
    for (const auto &Row : FItems)
        if (Row->GetAliasText().compare(Identifier, Qt::CaseInsensitive) == 0 && !Identifier.isEmpty())
            return true;
    return false;
}

bool TvqSelectList::IsColumnNameFree(const QString &Identifier, const TvqSelectItem *Except) const
{
    for (const auto &Row : FItems) {
        ++vqLookupSteps::GCount;
        if (Row.get() != Except && Row->Output() &&
            Row->GetResultColumnNames().contains(Identifier, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

TvqOutputNames TvqSelectList::OutputNames() const
{
    TvqOutputNames Names;
    for (const auto &Row : FItems)
        if (++vqLookupSteps::GCount; Row->Output())
            for (const QString &Name : Row->GetResultColumnNames())
                Names.ByFolded[Name.toCaseFolded()].append({Row.get(), Name});
    return Names;
}

bool TvqSelectList::IsColumnNameFree(const TvqOutputNames &Names, const QString &Identifier,
                                     const TvqSelectItem *Except)
{
    const auto It = Names.ByFolded.constFind(Identifier.toCaseFolded());
    if (It == Names.ByFolded.cend())
        return true;
    for (const auto &[Row, Name] : *It)
        if (++vqLookupSteps::GCount; Row != Except && Name.compare(Identifier, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QString TvqSelectList::MakeUniqueAlias(const QString &Text, int Start) const
{
    for (int N = Start;; ++N) {
        const QString Candidate = N <= 0 ? Text : Text + QString::number(N);
        if (IsColumnNameFree(Candidate, nullptr) && !AliasExists(Candidate))
            return Candidate;
    }
}

TvqSelectItem *TvqSelectList::AddRow()
{
    FItems.push_back(std::make_unique<TvqSelectItem>(this));
    TvqSelectRowsBySource::RowsChanged();
    return FItems.back().get();
}

TvqSelectItem *TvqSelectList::InsertEmptyRow(int Index)
{
    TvqSelectItem *Row = AddRow();
    Move(GetCount() - 1, Index);
    return Row;
}

void TvqSelectList::Move(int From, int To)
{
    if (From < 0 || From >= GetCount() || To < 0 || To >= GetCount() || From == To)
        return;
    std::unique_ptr<TvqSelectItem> Row = std::move(FItems[static_cast<size_t>(From)]);
    FItems.erase(FItems.begin() + From);
    FItems.insert(FItems.begin() + To, std::move(Row));
    TvqSelectRowsBySource::RowsChanged();
    RowChanged();
}

void TvqSelectList::DeleteRow(int Index)
{
    if (Index < 0 || Index >= GetCount())
        return;
    FSortOrder.removeOne(GetItem(Index));
    FItems.erase(FItems.begin() + Index);
    TvqSelectRowsBySource::RowsChanged();
    RowChanged();
}

TvqSelectItem *TvqSelectList::AddExpression(const QString &Text)
{
    TvqSelectItem *Row = FItems.empty() || FItems.back()->Expression() ? AddRow() : FItems.back().get();
    Row->SetExpressionText(Text);
    return Row;
}

void TvqSelectList::KeepTrailingEmptyRow()
{
    if (IsDestroying())
        return;
    if (FItems.empty() || FItems.back()->Expression())
        AddRow();
    while (FItems.size() >= 2 && !FItems[FItems.size() - 2]->Expression()) {
        FSortOrder.removeOne(FItems.back().get());
        FItems.pop_back();
        TvqSelectRowsBySource::RowsChanged();
    }
}

void TvqSelectList::RowChanged()
{
    KeepTrailingEmptyRow();
    Changed();
}

void TvqSelectList::BindNode(TastNodeBase *Node)
{
    if (!Node)
        return;
    TastCTEList CTEs;
    TastSourceList Sources;
    Node->BeforePrepareDeep();
    // The node may be a row's: what it binds to is what the row shows.
    TvqSelectRowsBySource::RowsChanged();
    CollectNameScope(CTEs, Sources, true);
    try {
        Node->PrepareAndFixup(CTEs, Sources, nullptr);
    } catch (const Exception &) {
        // A name that binds to nothing is written as it was typed.
    }
}

TvqSelectList::TRowLookup::TRowLookup(const TvqSelectList &List) : FList(List)
{
    for (const auto &Row : List.FItems)
        Add(Row.get());
}

void TvqSelectList::TRowLookup::Add(TvqSelectItem *Row)
{
    FUnwritten.append(Row);
    if (FNamed)
        AddName(Row);
}

void TvqSelectList::TRowLookup::WriteRows() const
{
    for (TvqSelectItem *Row : std::as_const(FUnwritten))
        WriteRow(Row);
    FUnwritten.clear();
}

void TvqSelectList::TRowLookup::WriteRow(TvqSelectItem *Row) const
{
    TSQLExpressionItem *E = Row->ExpressionItem();
    if (!E || !E->Context())
        return;
    if (std::optional<QString> Text = ExpressionComparisonTextUpTo(E, FLimit)) {
        FLongest = std::max(FLongest, Text->size());
        FByText[*Text].append(Row);
    } else {
        FLong.append(Row);
    }
}

void TvqSelectList::TRowLookup::RaiseLimit(qsizetype Limit) const
{
    FLimit = Limit;
    const QList<TvqSelectItem *> Long = std::exchange(FLong, {});
    for (TvqSelectItem *Row : Long)
        WriteRow(Row);
}

qsizetype TvqSelectList::TRowLookup::At(const TvqSelectItem *Row) const
{
    const std::vector<std::unique_ptr<TvqSelectItem>> &Items = FList.FItems;
    if (FAt.isEmpty())
        for (size_t I = 0; I < Items.size(); ++I)
            FAt.insert(Items[I].get(), static_cast<qsizetype>(I));
    if (const auto It = FAt.constFind(Row); It != FAt.cend())
        return *It;
    // A row placed since fills the first empty row, at the end of the list: it is looked for from there.
    for (size_t I = Items.size(); I-- > 0;)
        if (Items[I].get() == Row)
            return *FAt.insert(Row, static_cast<qsizetype>(I));
    return -1;
}

void TvqSelectList::TRowLookup::AddName(TvqSelectItem *Row)
{
    if (Row->Expression())
        FByName[Row->ResultName().toCaseFolded()].append(Row);
}

TvqSelectItem *TvqSelectList::TRowLookup::First(const QList<TvqSelectItem *> &Rows,
                                                const TAccept &Accept) const
{
    TvqSelectItem *Found = nullptr;
    int FoundAt = -1;
    for (TvqSelectItem *Row : Rows) {
        if (!Accept(Row))
            continue;
        if (!Found) {
            Found = Row;
            continue;
        }
        // Rows are placed into the first empty one, not always last: the grid's order decides.
        if (FoundAt < 0)
            FoundAt = FList.IndexOf(Found);
        if (const int At = FList.IndexOf(Row); At < FoundAt) {
            Found = Row;
            FoundAt = At;
        }
    }
    return Found;
}

TvqSelectItem *TvqSelectList::TRowLookup::Same(TSQLExpressionItem *E, const TAccept &Accept) const
{
    const QList<TvqSelectItem *> *Rows = SameText(E);
    if (!Rows)
        return nullptr;
    return First(*Rows, [&](TvqSelectItem *Row) {
        // Texts are compared in the row's context, as SameExpression does.
        return Row->ExpressionItem()->Context() == E->Context() && Accept(Row);
    });
}

TvqSelectItem *TvqSelectList::TRowLookup::SameAfter(TSQLExpressionItem *E, TvqSelectItem *Previous,
                                                    const TAccept &Accept) const
{
    const QList<TvqSelectItem *> *Rows = SameText(E);
    if (!Rows)
        return nullptr;
    const auto Takes = [&](TvqSelectItem *Row) {
        return Row->ExpressionItem()->Context() == E->Context() && Accept(Row);
    };
    TvqSelectItem *Only = nullptr;
    int Count = 0;
    for (TvqSelectItem *Row : *Rows)
        if (Takes(Row)) {
            if (Row == Previous)
                return Row;
            Only = Row;
            ++Count;
        }
    if (Count <= 1)
        return Only;
    // Places are looked up only for a text several rows share.
    const qsizetype From = Previous ? At(Previous) : -1;
    TvqSelectItem *First = nullptr;
    TvqSelectItem *After = nullptr;
    qsizetype FirstAt = 0;
    qsizetype AfterAt = 0;
    for (TvqSelectItem *Row : *Rows) {
        if (!Takes(Row))
            continue;
        const qsizetype Place = At(Row);
        if (!First || Place < FirstAt) {
            First = Row;
            FirstAt = Place;
        }
        if (Place > From && (!After || Place < AfterAt)) {
            After = Row;
            AfterAt = Place;
        }
    }
    return After ? After : First;
}

const QList<TvqSelectItem *> *TvqSelectList::TRowLookup::SameText(TSQLExpressionItem *E) const
{
    // An expression is written only as far as the rows are known, as a text longer than every row's
    // equals none; the rows are written further only for an expression as long. A subquery placed as a
    // row at every level of a nesting (WHERE EXISTS (...)) was written whole at each level, twice.
    if (!E || !E->Context())
        return nullptr;
    WriteRows();
    std::optional<QString> Text;
    for (;;) {
        if (FByText.isEmpty() && FLong.isEmpty())
            return nullptr;
        Text = ExpressionComparisonTextUpTo(E, FLong.isEmpty() ? FLongest : std::max(FLimit, FLongest));
        if (Text && (Text->size() <= FLimit || FLong.isEmpty()))
            break;
        // Longer than the limit: a row written only up to it may be the same text.
        if (FLong.isEmpty())
            return nullptr;
        RaiseLimit(Text ? Text->size() : 2 * std::max(FLimit, FLongest));
    }
    const auto It = FByText.constFind(*Text);
    return It == FByText.cend() ? nullptr : &*It;
}

TvqSelectItem *TvqSelectList::TRowLookup::Named(const QString &Name, const TAccept &Accept)
{
    if (!FNamed) {
        FNamed = true;
        for (const auto &Row : FList.FItems)
            AddName(Row.get());
    }
    const auto It = FByName.constFind(Name.toCaseFolded());
    if (It == FByName.cend())
        return nullptr;
    return First(*It, [&](TvqSelectItem *Row) {
        return Row->ResultName().compare(Name, Qt::CaseInsensitive) == 0 && Accept(Row);
    });
}

TvqSelectItem *TvqSelectList::PlaceExpression(std::unique_ptr<TastNode> Node, int ConditionType,
                                              size_t *Known)
{
    TvqSelectItem *Row = nullptr;
    size_t At = Known ? *Known : 0;
    for (; At < FItems.size(); ++At)
        if (!FItems[At]->Expression()) {
            Row = FItems[At].get();
            break;
        }
    if (!Row) {
        Row = AddRow();
        At = FItems.size() - 1;
    }
    Row->FConditionType = static_cast<std::uint8_t>(ConditionType);
    Row->SetFromASTNode(std::move(Node), false);
    // The rows before the one placed hold expressions, and so does it unless its node had none.
    if (Known)
        *Known = Row->Expression() ? At + 1 : At;
    return Row;
}

void TvqSelectList::LoadSelectItems(std::unique_ptr<TSQLSelectItems> Items)
{
    vqInUpdate(this, [&] {
        FSortOrder.clear();
        FItems.clear();
        TvqSelectRowsBySource::RowsChanged();
        FReadLists.clear();
        FReadSingles.clear();
        FSinglePlaced = false;
        FNoColumnsAsRead = Items && Items->GetCount() == 0 && Builder() && Builder()->LoadingSQL();
        FSelectItemsTemplate = Items ? std::move(Items) : std::make_unique<TSQLSelectItems>(Context());
        TSQLSelectItems *List = FSelectItemsTemplate.get();
        const bool LoneStar = List->GetCount() == 1 && NodeCast<TSQLSelectItemAllColumns>(List->GetItem(0));
        if (LoneStar) {
            List->Clear();
        } else {
            // Taken from the back, then placed in order: taking the first item of a long list moved all
            // the others each time. Items not placed when a row refuses its item go back as they stood.
            std::vector<std::unique_ptr<TastNode>> Nodes(static_cast<size_t>(List->GetCount()));
            for (int I = List->GetCount() - 1; I >= 0; --I)
                Nodes[static_cast<size_t>(I)] = List->ExtractAt(I);
            size_t Next = 0;
            size_t Known = 0;
            TReadList Read;
            try {
                while (Next < Nodes.size()) {
                    std::unique_ptr<TastNode> Node = std::move(Nodes[Next++]);
                    TvqSelectItem *Row = PlaceExpression(std::move(Node), 0, &Known);
                    Row->SetOutput(true);
                    if (Row->Expression())
                        Read.Add(Row, false);
                }
            } catch (...) {
                for (size_t I = Next; I < Nodes.size(); ++I)
                    List->Insert(List->GetCount(), std::move(Nodes[I]));
                throw;
            }
            KeepRead(Read);
        }
        KeepTrailingEmptyRow();
        Changed();
    });
}

void TvqSelectList::ResetConditionTypes()
{
    for (const auto &Row : FItems)
        if (Row->Expression())
            Row->FConditionType = 0;
}

void TvqSelectList::LoadGroupBy(std::unique_ptr<TSQLGroupByList> GroupBy)
{
    vqInUpdate(this, [&] {
        FGroupByTemplate = GroupBy ? std::move(GroupBy) : std::make_unique<TSQLGroupByList>(Context());
        TSQLGroupByList *List = FGroupByTemplate.get();
        TRowLookup Rows(*this);
        for (const auto &Row : FItems)
            Row->FGroupPosition = -1;
        // A list written in the order it was read needs no row order of its own.
        const TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
        const bool OrderMatters = Provider && Provider->GroupByOrderMatters(*List);
        TastOwnedNodes<TastNode> Nodes = List->ExtractAll();
        TReadList Read;
        // The rows of each item's expression that may be grouped, by their place in the grid: gathered and
        // sorted once for the items of one expression (none is grouped before all are chosen).
        std::vector<std::vector<qsizetype>> Candidates;
        std::vector<qsizetype> ListOf(Nodes.size(), -1);
        QHash<std::pair<const TvqSelectItem *, const void *>, qsizetype> ListOfText;
        for (size_t I = 0; I < Nodes.size(); ++I) {
            auto *E = NodeCast<TSQLExpressionItem>(Nodes[I].get());
            const QList<TvqSelectItem *> *Same = Rows.SameText(E);
            if (!Same || Same->isEmpty())
                continue;
            // Each row is written under one text: the first row of the text's rows stands for them.
            const auto Key = std::make_pair(Same->constFirst(), static_cast<const void *>(E->Context()));
            if (const auto It = ListOfText.constFind(Key); It != ListOfText.cend()) {
                ListOf[I] = *It;
                continue;
            }
            std::vector<qsizetype> Places;
            for (TvqSelectItem *Row : *Same)
                if (Row->ExpressionItem()->Context() == E->Context() && !Row->Grouping() &&
                    (Row->ConditionType() == 0 || Row->ConditionType() == 2))
                    Places.push_back(Rows.At(Row));
            vqLookupSteps::GCount += Same->size();
            std::sort(Places.begin(), Places.end());
            ListOf[I] = static_cast<qsizetype>(Candidates.size());
            ListOfText.insert(Key, ListOf[I]);
            Candidates.push_back(std::move(Places));
        }
        const std::vector<qsizetype> Chosen = ChooseRowsInOrder(Candidates, ListOf);
        int Position = 0;
        for (size_t I = 0; I < Nodes.size(); ++I) {
            const bool Placed = Chosen[I] < 0;
            TvqSelectItem *Row = Placed ? PlaceExpression(std::move(Nodes[I]), 2, &Rows.Filled)
                                        : FItems[static_cast<size_t>(Chosen[I])].get();
            Read.Add(Row, Placed);
            Row->FGrouping = true;
            Row->FGroupPosition = Position++;
        }
        if (!OrderMatters)
            KeepRead(Read);
        KeepTrailingEmptyRow();
        Changed();
    });
}

void TvqSelectList::LoadOrderBy(std::unique_ptr<TSQLOrderByClause> OrderBy, int InBlock)
{
    Q_UNUSED(InBlock);
    vqInUpdate(this, [&] {
        for (TvqSelectItem *Row : FSortOrder) {
            Row->FSortType = 0;
            Row->FOrderByTemplate.reset();
        }
        FSortOrder.clear();
        FOrderByTemplate = OrderBy ? std::move(OrderBy) : std::make_unique<TSQLOrderByClause>(Context());
        TSQLOrderByClause *List = FOrderByTemplate.get();
        TRowLookup Rows(*this);
        // A row is in the sort order while it has a sort type, and none has one here yet.
        const auto Unsorted = [](TvqSelectItem *Row) { return Row->SortType() == 0; };
        for (std::unique_ptr<TastNode> &Node : List->ExtractAll()) {
            auto *Item = NodeCast<TSQLOrderByItem>(Node.get());
            if (!Item)
                continue;
            std::unique_ptr<TSQLOrderByItem> Owned(static_cast<TSQLOrderByItem *>(Node.release()));
            TSQLExpressionItem *E = Owned->Expression.get();
            TvqSelectItem *Found = nullptr;
            auto *Column = NodeCast<TSQLExpressionColumn>(E);
            if (Column && Column->Column && !Column->Column->Source()) {
                const QString Name = Column->GetSQL(Context()->UnquotedSQLBuilder());
                Found = Rows.Named(Name, [&](TvqSelectItem *Row) { return Row->CanSort() && Unsorted(Row); });
            }
            if (!Found)
                Found = Rows.Same(E, Unsorted);
            if (Found) {
                // The item is written back as it stood (an alias, an ordinal) until the row changes.
                LoadSubQueries(Owned.get());
            } else {
                // A sort on an expression of no row adds a hidden row; criteria typed into it later
                // go to WHERE, so it starts as a row for values.
                Found = PlaceExpression(std::unique_ptr<TastNode>(Owned->Expression.release().release()), 1,
                                        &Rows.Filled);
                Rows.Add(Found);
            }
            Found->SetOrderByTemplate(std::move(Owned));
        }
        KeepTrailingEmptyRow();
        Changed();
    });
}

void TvqSelectList::KeepRead(TReadList &Read)
{
    if (Read.Rows.size() == 1) {
        FReadSingles.push_back(Read.Rows.front());
        FSinglePlaced = FSinglePlaced || Read.Placed.front();
    } else if (Read.Rows.size() > 1) {
        FReadLists.push_back(std::move(Read));
    }
    Read.Clear();
}

void TvqSelectList::OrderRowsAsRead()
{
    const std::vector<TReadList> Lists = std::exchange(FReadLists, {});
    const std::vector<TvqSelectItem *> Singles = std::exchange(FReadSingles, {});
    // Lists of one row each leave every row where it stands.
    if (Lists.empty()) {
        FSinglePlaced = false;
        return;
    }
    const bool AnyPlaced =
        std::exchange(FSinglePlaced, false) ||
        std::any_of(Lists.begin(), Lists.end(), [](const TReadList &List) {
            return std::find(List.Placed.begin(), List.Placed.end(), true) != List.Placed.end();
        });
    if (!AnyPlaced)
        return;
    const size_t Count = FItems.size();
    QHash<const TvqSelectItem *, size_t> Index;
    Index.reserve(static_cast<qsizetype>(Count));
    for (size_t I = 0; I < Count; ++I)
        Index.insert(FItems[I].get(), I);
    for (const TReadList &List : Lists)
        for (TvqSelectItem *Row : List.Rows)
            if (!Index.contains(Row))
                return;
    for (TvqSelectItem *Row : Singles)
        if (!Index.contains(Row))
            return;
    // Where each row would stand: a row found where it is, the rows a list placed right after the row
    // before them in that list, or right before the row after them when they open it.
    const auto Step = static_cast<qint64>(Count) + 1;
    std::vector<qint64> Wish(Count);
    for (size_t I = 0; I < Count; ++I)
        Wish[I] = static_cast<qint64>(I) * Step;
    bool Moved = false;
    for (const TReadList &List : Lists)
        for (size_t J = 0; J < List.Rows.size();) {
            size_t End = J;
            while (End < List.Rows.size() && List.Placed[End])
                ++End;
            if (End > J && (J > 0 || End < List.Rows.size())) {
                qint64 At = J > 0 ? Wish[Index.value(List.Rows[J - 1])]
                                  : Wish[Index.value(List.Rows[End])] - static_cast<qint64>(End - J + 1);
                for (size_t K = J; K < End; ++K)
                    Wish[Index.value(List.Rows[K])] = ++At;
                Moved = true;
            }
            J = std::max(End, J + 1);
        }
    // Each list is written in grid order, so each row of a list stands before the next other row of it.
    std::vector<std::pair<size_t, size_t>> Edges;
    bool Forward = true;
    for (const TReadList &List : Lists)
        for (size_t J = 1; J < List.Rows.size(); ++J)
            if (List.Rows[J] != List.Rows[J - 1]) {
                Edges.emplace_back(Index.value(List.Rows[J - 1]), Index.value(List.Rows[J]));
                Forward = Forward && Edges.back().first < Edges.back().second;
            }
    // No row wishes to move and every list is in grid order already: the order stands as it is.
    if (!Moved && Forward)
        return;
    std::sort(Edges.begin(), Edges.end());
    std::vector<size_t> First(Count + 1, 0);
    std::vector<int> Waits(Count, 0);
    for (const auto &[From, To] : Edges) {
        ++First[From + 1];
        ++Waits[To];
    }
    for (size_t I = 0; I < Count; ++I)
        First[I + 1] += First[I];
    using TReady = std::pair<qint64, size_t>;
    std::priority_queue<TReady, std::vector<TReady>, std::greater<TReady>> Ready;
    for (size_t I = 0; I < Count; ++I)
        if (Waits[I] == 0)
            Ready.push({Wish[I], I});
    std::vector<size_t> Order;
    Order.reserve(Count);
    while (!Ready.empty()) {
        const size_t I = Ready.top().second;
        Ready.pop();
        Order.push_back(I);
        for (size_t E = First[I]; E < First[I + 1]; ++E)
            if (const size_t After = Edges[E].second; --Waits[After] == 0)
                Ready.push({Wish[After], After});
    }
    // Lists that no order of rows writes back as read (typed so, never written by the builder) leave
    // the rows as they were placed.
    if (Order.size() != Count)
        return;
    std::vector<std::unique_ptr<TvqSelectItem>> Rows(Count);
    for (size_t I = 0; I < Count; ++I)
        Rows[I] = std::move(FItems[Order[I]]);
    FItems = std::move(Rows);
    TvqSelectRowsBySource::RowsChanged();
}

void TvqSelectList::NormalizeAggregates()
{
    for (const auto &Row : FItems)
        Row->NormalizeAggregate();
}

std::unique_ptr<TSQLSelectItems> TvqSelectList::BuildSelectItems()
{
    std::unique_ptr<TSQLSelectItems> Items = FSelectItemsTemplate
                                                 ? astClone(*FSelectItemsTemplate, Context())
                                                 : std::make_unique<TSQLSelectItems>(Context());
    for (const auto &Row : FItems)
        if (Row->Output() && Row->Expression())
            if (std::unique_ptr<TSQLSelectItem> Node = Row->BuildSelectItemNode())
                Items->Add(std::move(Node));
    if (Items->GetCount() == 0 && !FNoColumnsAsRead)
        Items->Add(std::make_unique<TSQLSelectItemAllColumns>(Context()));
    return Items;
}

TSQLGroupByList *TvqSelectList::GroupByNode()
{
    if (!FGroupByTemplate)
        FGroupByTemplate = std::make_unique<TSQLGroupByList>(Context());
    return FGroupByTemplate.get();
}

std::unique_ptr<TSQLGroupByList> TvqSelectList::BuildGroupBy()
{
    std::unique_ptr<TSQLGroupByList> List = FGroupByTemplate ? astClone(*FGroupByTemplate, Context())
                                                             : std::make_unique<TSQLGroupByList>(Context());
    std::vector<TvqSelectItem *> Grouped;
    for (const auto &Row : FItems)
        if (Row->Grouping())
            Grouped.push_back(Row.get());
    // A list whose order means something keeps the order it was read in; rows grouped since follow it.
    const TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
    if (Provider && Provider->GroupByOrderMatters(*List)) {
        const auto Place = [](const TvqSelectItem *Row) {
            return Row->FGroupPosition < 0 ? std::numeric_limits<int>::max() : Row->FGroupPosition;
        };
        std::stable_sort(Grouped.begin(), Grouped.end(),
                         [&](const TvqSelectItem *A, const TvqSelectItem *B) { return Place(A) < Place(B); });
    }
    for (TvqSelectItem *Row : Grouped)
        if (std::unique_ptr<TSQLExpressionItem> E = Row->BuildExpression())
            List->Add(std::move(E));
    if (List->GetCount() == 0 && !List->AllColumns)
        return nullptr;
    return List;
}

std::unique_ptr<TSQLOrderByClause> TvqSelectList::BuildOrderBy()
{
    if (FSortOrder.isEmpty())
        return nullptr;
    std::unique_ptr<TSQLOrderByClause> Clause = FOrderByTemplate
                                                    ? astClone(*FOrderByTemplate, Context())
                                                    : std::make_unique<TSQLOrderByClause>(Context());
    // A query with unions sorts an output row by its result name where no other output row gives it: the
    // names are gathered once, rather than every sorted row asking every other row for its names.
    TvqUnionSubQuery *Block = UnionSubQuery();
    const bool Unions = Block && Block->SubQuery() && Block->SubQuery()->HasUnions();
    std::optional<TvqOutputNames> Names;
    if (Unions)
        Names = OutputNames();
    for (TvqSelectItem *Row : FSortOrder)
        Clause->Add(Row->BuildOrderByItem(Names ? &*Names : nullptr));
    return Clause;
}

std::unique_ptr<TastNode> TvqSelectList::BuildASTNode()
{
    return BuildSelectItems();
}
