/*
 * Keeps the FROM clause of a query as an ordered tree of datasources and bracketed groups, with
 * the links that join them, and writes that tree back as syntax nodes. Loading goes in two steps:
 * AssignFromSource builds the items and sets their join conditions aside, then CreateLinksFromJoin
 * turns those conditions into links once the items exist. After links change, Rearrange puts the
 * items into an order in which each link can be written and gives them matching join kinds.
 * Lookups go through indexes stamped with one global generation number, so code that alters FItems
 * must call ItemsChanged afterwards or stale pointers would be answered.
 */
#include "builder/model/vqDatasourceGroup.h"

#include "builder/model/vqDatasource.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <typeinfo>

namespace {
// Bumped by every change of the items of any group; an index made at another value is out of date.
std::atomic<unsigned> GItemsGeneration{0};

// The JOIN links of a group by joined item, in link order, while the group builds its syntax-tree node:
// each item's ON condition is made from its own links, not from a look at every link of the group.
// The innermost group building is the one asked (its items ask it; a nested group asks its enclosing
// one before it builds an index of its own). Few links are looked through as they stand.
struct TJoinLinks
{
    TJoinLinks(const TvqDatasourceGroup *Of, const QList<TvqLink *> &Links);
    // Puts back the enclosing index. When the constructor returned early the pointer never moved,
    // so this writes the value it already has.
    ~TJoinLinks() { GJoinLinks = Outer; }
    // A copy would put Outer back a second time, possibly while another index is in force.
    TJoinLinks(const TJoinLinks &) = delete;
    TJoinLinks &operator=(const TJoinLinks &) = delete;

    // Stays null when no index was made; the lookup in BuildJoinCondition compares it with the
    // asking group.
    const TvqDatasourceGroup *Group = nullptr;
    QHash<const TvqQueryBuilderControlOwner *, QList<const TvqLink *>> ByItem;
    TJoinLinks *Outer;
    static thread_local TJoinLinks *GJoinLinks;
};
// One chain per thread, so builds on different threads do not see each other's index.
thread_local TJoinLinks *TJoinLinks::GJoinLinks = nullptr;

TJoinLinks::TJoinLinks(const TvqDatasourceGroup *Of, const QList<TvqLink *> &Links) : Outer(GJoinLinks)
{
    // Below 8 links nothing is published: BuildJoinCondition then finds no index for this group
    // and looks through FLinks itself.
    if (Links.size() < 8)
        return;
    Group = Of;
    // WHERE links are left out, as they never add to an ON condition. Appending in list order
    // keeps the conditions of an item in link order.
    for (const TvqLink *Link : Links)
        if (Link->Kind() == TvqLink::JoinLink)
            ByItem[Link->JoinedItem()].append(Link);
    GJoinLinks = this;
}
} // namespace

// Kept by the top group for its whole tree. The pointers are not owned and may be followed only
// while Generation equals the global counter.
struct TvqDatasourceGroup::TItemsIndex
{
    unsigned Generation = 0;
    // The first datasource in FROM order that owns each source.
    QHash<const TSQLFromSource *, TvqDatasource *> BySource;
    // Each item of the tree at any depth: the group whose items hold it, and its place there.
    struct TPlace
    {
        const TvqDatasourceGroup *Group;
        int Index;
        // Where the item stands in the walk of the whole tree in FROM order, depth first.
        int Order;
    };
    // The top group has no entry, because only members of some FItems are walked. Callers that may
    // be the top group must therefore test for that separately.
    QHash<const TvqQueryBuilderControlOwner *, TPlace> Places;
    // The datasource each nested group leads with, going down by first items; null for an empty one.
    QHash<const TvqDatasourceGroup *, TvqDatasource *> FirstLeaves;

    // The item of Group that is Item or holds it, going up from Item; null when Item is not in Group's
    // tree or is not indexed.
    const TvqQueryBuilderControlOwner *ItemOf(const TvqDatasourceGroup *Group,
                                              const TvqQueryBuilderControlOwner *Item) const
    {
        // Climbs one group at a time. With D in G2, G2 in G1 and G1 in the top group, asking for
        // the top group's item goes from D to G2 to G1 and answers G1, whose place is in the top
        // group.
        for (auto It = Places.constFind(Item); It != Places.constEnd(); It = Places.constFind(Item)) {
            if (It->Group == Group)
                return Item;
            Item = It->Group;
        }
        // Reached when the climb arrives at the top group, which has no place of its own, or when
        // Item was unknown from the start.
        return nullptr;
    }
    bool Knows(const TvqQueryBuilderControlOwner *Item) const { return Places.contains(Item); }
};

// Does not enter the new group into its parent's FItems: AssignFromSource and NestPair do that
// right after construction. The slot kept from the event lets BeforeDestruction remove the handler
// without a search.
TvqDatasourceGroup::TvqDatasourceGroup(TvqQueryBuilderControlOwner *Parent, TvqUnionSubQuery *UnionSubQuery)
    : TvqQueryBuilderControlOwner(Parent, Parent, Parent->Builder()), FUnionSubQuery(UnionSubQuery)
{
    if (Context())
        FDialectSlot =
            Context()->SyntaxProviderChangeEvent()->AddMethod<&TvqDatasourceGroup::DialectChanged>(this);
}

TvqDatasourceGroup::~TvqDatasourceGroup() = default;

// Takes the group out of everything that points at it before its own lists are emptied. The
// handler goes first so that no dialect change reaches a group half taken apart.
void TvqDatasourceGroup::BeforeDestruction()
{
    // A second call must do nothing, since the handler and the parent's entry may be removed only
    // once.
    if (IsDestroying())
        return;
    if (Context())
        Context()->SyntaxProviderChangeEvent()->RemoveMethod<&TvqDatasourceGroup::DialectChanged>(
            this, FDialectSlot);
    if (auto *Outer = dynamic_cast<TvqDatasourceGroup *>(Parent()))
        Outer->RemoveItem(this);
    // The links belong to the top group and may outlive this one (a group made by nesting after them).
    for (TvqLink *Link : QList<TvqLink *>(FLinks))
        Link->SetGroup(nullptr);
    // FItems is cleared only after the base class has run, so an item that leaves during that call
    // can still be found by RemoveItem.
    TvqQueryBuilderControlOwner::BeforeDestruction();
    FItems.clear();
    // Indexes of the surrounding tree may still hold this group and its items; the new generation
    // keeps them from being used.
    ItemsChanged();
    FLinks.clear();
    FPending.clear();
    FFromNode.reset();
}

void TvqDatasourceGroup::DialectChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    if (!IsDestroying())
        SyntaxProviderChanged();
}

// Turns JOIN links into WHERE links when the new dialect cannot write JOIN. Nothing is converted
// when the dialect supports JOIN, so switching back does not restore the old links here.
void TvqDatasourceGroup::SyntaxProviderChanged()
{
    TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
    if (!Provider || Provider->SupportsJoinSyntax())
        return;
    // A list of its own, because the links made below are added to the group while the old ones
    // are being worked through.
    QList<TvqLink *> Old;
    for (TvqLink *Link : FLinks)
        if (Link->Kind() == TvqLink::JoinLink)
            Old.append(Link);
    if (Old.isEmpty())
        return;
    // Either operator style lets a WHERE link keep an outer join kind; without them each converted
    // link becomes an inner one.
    const bool OuterJoins = Provider->SupportsPlusOuterJoin() || Provider->SupportsAsteriskOuterJoin();
    vqInUpdate(FUnionSubQuery ? static_cast<TvqQueryBuilderControlOwner *>(FUnionSubQuery) : this, [&] {
        for (TvqLink *Link : Old) {
            if (!Link->GetJoinCondition())
                continue;
            // Cloned because the old link keeps its own condition until it is freed after the
            // loop.
            std::unique_ptr<TSQLExpressionItem> Condition = astClone(*Link->GetJoinCondition(), Context());
            if (Link->Valid()) {
                TvqLink *Where = AddLink(Link->JoinedItem(), std::move(Condition), TvqLink::WhereLink, false);
                const TastClass *Kind = &TSQLJoinKindInner::StaticClass();
                TSQLFromSource *Joined = ItemSource(Link->JoinedItem());
                const bool Both = Link->SelectAllFromLeft() && Link->SelectAllFromRight();
                // The kind is taken from the joined item. A LEFT JOIN stays left where outer
                // operators exist, while a link that selects all rows from both sides becomes
                // inner in any case.
                if (OuterJoins && !Both && Joined && Joined->JoinKind)
                    Kind = &Joined->JoinKind->ClassType();
                Where->SetJoinKind(Kind);
            } else if (std::unique_ptr<TSQLExpressionItem> Rest = ExtractWhereLinks(std::move(Condition))) {
                // For a link that is not valid the condition is split first: the parts fit for
                // WHERE links get links of their own, and only the remainder is attached to the
                // old joined item.
                AddLink(Link->JoinedItem(), std::move(Rest), TvqLink::WhereLink, false);
            }
        }
        for (TvqLink *Link : Old)
            FreeNode(Link);
        // The join kinds go only now, since the loop above reads them and several links may share
        // one joined item. Dropping the nodes makes the items build theirs again without a join.
        for (TvqQueryBuilderControlOwner *Item : FItems) {
            if (TSQLFromSource *Source = ItemSource(Item))
                Source->JoinKind.reset();
            Item->DropASTNode();
        }
        ChangedWithDependants();
    });
}

// The counter is shared by all groups, so a change in one tree also outdates the indexes of the
// others. That costs a rebuild, but an item moved between trees can never be answered from an old
// place.
void TvqDatasourceGroup::ItemsChanged()
{
    // Relaxed order is enough for counting; the increment does not publish the item lists to other
    // threads.
    GItemsGeneration.fetch_add(1, std::memory_order_relaxed);
}

// A value to store beside anything derived from the item lists: once this answers another number,
// the derived data must be made again.
unsigned TvqDatasourceGroup::ScopeGeneration()
{
    return GItemsGeneration.load(std::memory_order_relaxed);
}

void TvqDatasourceGroup::RemoveItem(TvqQueryBuilderControlOwner *Item)
{
    // From the end: a group frees its items last first.
    vqLookupSteps::RemoveLast(FItems, Item);
    ItemsChanged();
}

// Answers the index of the whole tree, whichever of its groups is asked, and makes it again when
// the generation has moved. The reference holds only until the next rebuild, which replaces the
// object.
const TvqDatasourceGroup::TItemsIndex &TvqDatasourceGroup::ItemsIndex()
{
    TvqDatasourceGroup *Top = TopGroup();
    const unsigned Generation = GItemsGeneration.load(std::memory_order_relaxed);
    if (Top->FItemsIndex && Top->FItemsIndex->Generation == Generation)
        return *Top->FItemsIndex;
    auto Index = std::make_unique<TItemsIndex>();
    Index->Generation = Generation;
    // The items in FROM order, depth first, as CollectDatasources lists the datasources.
    int Order = 0;
    // Numbers a group before its contents. For A, (B, C), D the Order values are A 0, the group 1,
    // B 2, C 3, D 4, while the Index values are A 0, the group 1, D 2 and, inside the group, B 0
    // and C 1.
    std::function<void(const TvqDatasourceGroup *)> Walk = [&](const TvqDatasourceGroup *Group) {
        for (int I = 0; I < Group->FItems.size(); ++I) {
            TvqQueryBuilderControlOwner *Item = Group->FItems[I];
            Index->Places.insert(Item, {Group, I, Order++});
            if (auto *Datasource = dynamic_cast<TvqDatasource *>(Item)) {
                // If two datasources had the same source, the first in FROM order would keep the
                // entry.
                if (TSQLFromSource *Source = Datasource->FromSource();
                    Source && !Index->BySource.contains(Source))
                    Index->BySource.insert(Source, Datasource);
            } else if (auto *Nested = dynamic_cast<TvqDatasourceGroup *>(Item)) {
                Walk(Nested);
                // Its first item was walked just now.
                TvqDatasource *First = nullptr;
                if (!Nested->FItems.isEmpty()) {
                    First = dynamic_cast<TvqDatasource *>(Nested->FItems[0]);
                    // The recursion has already filed the inner group's first leaf, so one lookup
                    // replaces going down all the levels again. An empty inner group leaves First
                    // null.
                    if (auto *Inner = dynamic_cast<TvqDatasourceGroup *>(Nested->FItems[0]))
                        First = Index->FirstLeaves.value(Inner);
                }
                Index->FirstLeaves.insert(Nested, First);
            }
        }
    };
    Walk(Top);
    // Stored in the top group, where ItemsIndex looks for it from any depth.
    Top->FItemsIndex = std::move(Index);
    return *Top->FItemsIndex;
}

// Lists the datasources in FROM order with nested groups flattened: A, (B, C), D gives A, B, C, D.
// It appends, so what List already holds stays in front.
void TvqDatasourceGroup::CollectDatasources(QList<TvqDatasource *> &List) const
{
    vqLookupSteps::GCount += static_cast<std::uint64_t>(FItems.size());
    for (TvqQueryBuilderControlOwner *Item : FItems) {
        // Told apart by their type records first: every level of a nesting collects the datasources of
        // every level around it, and a dynamic_cast compares type names at every step of the hierarchy.
        const std::type_info &Type = typeid(*Item);
        // An exact type match, so a class derived from one of these is not recognised here and is
        // caught by the dynamic_cast tests further down.
        if (Type == typeid(TvqDatasourceObject) || Type == typeid(TvqDatasourceQuery))
            List.append(static_cast<TvqDatasource *>(Item));
        else if (Type == typeid(TvqDatasourceGroup))
            static_cast<TvqDatasourceGroup *>(Item)->CollectDatasources(List);
        else if (auto *Datasource = dynamic_cast<TvqDatasource *>(Item))
            List.append(Datasource);
        else if (auto *Group = dynamic_cast<TvqDatasourceGroup *>(Item))
            Group->CollectDatasources(List);
    }
}

namespace {
// The FROM sources of each group asked for its name scope, listed at one items generation: every
// subquery of a block that delivers new output fields asks for the sources around it, which for n
// derived tables walked every box n times.
struct TScopeSources
{
    unsigned Generation = 0;
    // The keys are group addresses. BeforeDestruction changes the generation, so a list is thrown
    // away before a new group at the same address could be given it.
    QHash<const TvqDatasourceGroup *, QList<TSQLFromSource *>> Lists;
};
thread_local TScopeSources GScopeSources;

// A group of fewer items is walked each time it is asked: keeping its list would cost more than the walk.
constexpr int kKeptScopeItems = 8;

// Datasources without a source are passed over, so the result can be shorter than the list given.
void AppendSources(const QList<TvqDatasource *> &Datasources, QList<TSQLFromSource *> &Sources)
{
    for (TvqDatasource *Datasource : Datasources)
        if (TSQLFromSource *Source = Datasource->FromSource())
            Sources.append(Source);
}

// Own's sources, in their order, before those Sources already holds.
void PutBefore(const QList<TSQLFromSource *> &Own, QList<TSQLFromSource *> &Sources)
{
    // Going backwards keeps Own's order: putting a and b before c inserts b first, giving b, c,
    // and then a, giving a, b, c.
    for (qsizetype I = Own.size() - 1; I >= 0; --I)
        Sources.prepend(Own.at(I));
}
} // namespace

// Puts this group's sources ahead of those already listed, so a caller that goes from the inner
// query outwards ends with the outermost sources first.
void TvqDatasourceGroup::PrependSources(QList<TSQLFromSource *> &Sources) const
{
    // The size test looks at this group's direct items, while the list collected below also
    // includes the sources of nested groups.
    if (GetCount() < kKeptScopeItems) {
        // Each level of a nesting asks for its own: one list serves every level, emptied before each is
        // asked; the sources go before those of the levels inside straight from it.
        thread_local QList<TvqDatasource *> Datasources;
        // The static list still holds the previous call's pointers, so it must be emptied before
        // it is filled.
        Datasources.clear();
        CollectDatasources(Datasources);
        // Prepended from the last to the first, which leaves the sources in FROM order.
        for (qsizetype I = Datasources.size() - 1; I >= 0; --I)
            if (TSQLFromSource *Source = Datasources.at(I)->FromSource())
                Sources.prepend(Source);
        return;
    }
    TScopeSources &Scope = GScopeSources;
    const unsigned Generation = GItemsGeneration.load(std::memory_order_relaxed);
    // One changed generation discards the kept lists of all groups on this thread, as there is no
    // telling which group changed.
    if (Scope.Generation != Generation) {
        Scope.Lists.clear();
        Scope.Generation = Generation;
    }
    auto It = Scope.Lists.find(this);
    if (It == Scope.Lists.end()) {
        QList<TvqDatasource *> Datasources;
        CollectDatasources(Datasources);
        QList<TSQLFromSource *> Own;
        // Reserves for the largest possible result; datasources without a source leave it partly
        // unused.
        Own.reserve(Datasources.size());
        AppendSources(Datasources, Own);
        It = Scope.Lists.insert(this, std::move(Own));
    }
    // The first level asked shares the kept list; a level around it puts its own before.
    if (Sources.isEmpty())
        Sources = *It;
    else
        PutBefore(*It, Sources);
}

// Takes the source over and answers the datasource made for it. A derived table gets
// TvqDatasourceQuery and any other source TvqDatasourceObject; a FROM group must not come here,
// since AssignFromSource handles those itself.
TvqDatasource *TvqDatasourceGroup::AppendDatasource(std::unique_ptr<TSQLFromSource> Source)
{
    TvqDatasource *Datasource = nullptr;
    if (NodeCast<TSQLFromQuery>(Source.get()))
        Datasource = new TvqDatasourceQuery(this, std::move(Source));
    else
        Datasource = new TvqDatasourceObject(this, std::move(Source));
    // The box must be in the list, with the generation changed, before its subqueries are loaded,
    // so that lookups made meanwhile already find it.
    FItems.append(Datasource);
    ItemsChanged();
    // Moves the ON condition out of the source, to become links when CreateLinksFromJoin runs.
    TakePendingCondition(Datasource);
    Datasource->LoadSubQueries(Datasource->FromSource());
    // Follows LoadSubQueries because a derived table's fields are the output fields of the
    // subquery loaded there.
    Datasource->RefreshFieldsList();
    // The fields as first seen: a column that later vanishes from the subquery is told apart.
    if (Datasource->RefersToSubQuery())
        Datasource->ReconcileFields();
    return Datasource;
}

// Adds a datasource to a group that may have had no FROM clause yet. A source's join condition is
// only set aside here; it becomes links at the next CreateLinksFromJoin.
TvqDatasource *TvqDatasourceGroup::AddNewDatasource(std::unique_ptr<TSQLFromSource> Source)
{
    TvqDatasource *Result = nullptr;
    vqInUpdate(this, [&] {
        // A nested group is written as a bracketed FROM group, the top one as the clause itself.
        // An existing node is kept.
        if (!FFromNode && dynamic_cast<TvqDatasourceGroup *>(Parent()))
            FFromNode = std::make_unique<TSQLFromGroup>(Context());
        else if (!FFromNode)
            FFromNode = std::make_unique<TSQLFromClause>(Context());
        Result = AppendDatasource(std::move(Source));
        Changed();
    });
    return Result;
}

// Replaces the whole content of the group with that of From. A null From leaves the group empty
// and without a FROM node.
void TvqDatasourceGroup::AssignFromSource(std::unique_ptr<TSQLFromGroup> From)
{
    vqInUpdate(this, [&] {
        // The loop ends only because a freed item takes itself out of FItems.
        while (!FItems.isEmpty())
            FreeNode(FItems.last());
        FFromNode = std::move(From);
        if (FFromNode) {
            // Taken from the end: each source taken from the front moved all those after it.
            std::vector<std::unique_ptr<TSQLFromSource>> Sources;
            for (int I = FFromNode->GetCount(); I-- > 0;)
                Sources.push_back(FFromNode->ExtractAt(I));
            // Sources A, B, C were extracted as C, B, A; the reversal restores FROM order.
            std::reverse(Sources.begin(), Sources.end());
            // Remembers a clause that was already empty in the text being loaded, so that
            // BuildASTNode writes it again instead of leaving it out.
            FEmptyAsRead = Sources.empty() && Builder() && Builder()->LoadingSQL();
            // A nested group's join condition waits in the enclosing group for its links.
            if (auto *Outer = dynamic_cast<TvqDatasourceGroup *>(Parent()))
                Outer->TakePendingCondition(this);
            // The sources have been extracted by now, so this covers what the node itself still
            // holds; each source's own subqueries are loaded in AppendDatasource.
            LoadSubQueries(FFromNode.get());
            for (std::unique_ptr<TSQLFromSource> &Source : Sources) {
                if (NodeCast<TSQLFromGroup>(Source.get())) {
                    auto *Nested = new TvqDatasourceGroup(this, FUnionSubQuery);
                    // Entered before it is filled, so that lookups from inside the nested group
                    // already find the complete path to the top.
                    FItems.append(Nested);
                    ItemsChanged();
                    // Ownership passes through release because the pointer type changes; the
                    // NodeCast above has proved the type.
                    Nested->AssignFromSource(
                        std::unique_ptr<TSQLFromGroup>(static_cast<TSQLFromGroup *>(Source.release())));

                    continue;
                }
                AppendDatasource(std::move(Source));
            }
        }
        // Reported once, after the items are in place, within the one update.
        Changed();
    });
}

// Builds the FROM node from the current items and links. The answer is null when there is no FROM
// node, or when the group is empty and neither the dialect nor the loaded text calls for an empty
// clause.
std::unique_ptr<TastNode> TvqDatasourceGroup::BuildASTNode()
{
    // A FROM clause of nothing is written only where the dialect requires the clause or the text had it.
    TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
    if (!FFromNode || (FItems.isEmpty() && !FEmptyAsRead && !(Provider && Provider->FromClauseRequired())))
        return nullptr;
    // The clone carries over what the node holds besides its sources, such as the join kind; its
    // sources are then replaced by newly built ones.
    std::unique_ptr<TSQLFromGroup> Result = astClone(*FFromNode, Context());
    Result->Clear();
    if (auto *Outer = dynamic_cast<TvqDatasourceGroup *>(Parent()))
        Outer->BuildJoinCondition(this, Result.get());
    // Must live until the items below are built, because they ask for their ON conditions while
    // building. It is made after the enclosing group was asked, so that group's own index was
    // still the current one for that question.
    TJoinLinks Index(this, FLinks);
    for (TvqQueryBuilderControlOwner *Item : FItems) {
        std::unique_ptr<TastNode> Node = Item->TakeASTNode();
        // Takes only FROM sources: an item that answers no node, or another kind of node, adds
        // nothing to the clause.
        if (NodeCast<TSQLFromSource>(Node.get()))
            Result->Add(std::unique_ptr<TSQLFromSource>(static_cast<TSQLFromSource *>(Node.release())));
    }
    return Result;
}

// Replaces Source's ON condition with one made from the JOIN links whose joined item is Item.
// WHERE links are written by AddWhereLinkConditions instead.
void TvqDatasourceGroup::BuildJoinCondition(const TvqQueryBuilderControlOwner *Item, TSQLFromSource *Source)
{
    auto Conditions = std::make_unique<TSQLExpressionAnd>(Context());
    // Tests kind and joined item itself, so the same function serves the indexed list and the look
    // through all links. The condition is cloned because the link keeps its own.
    const auto Add = [&](const TvqLink *Link) {
        if (Link->Kind() == TvqLink::JoinLink && Link->JoinedItem() == Item && Link->GetJoinCondition())
            Conditions->AddExpression(astClone(*Link->GetJoinCondition(), Context()));
    };
    // Only the innermost index is looked at; if it belongs to another group, the links are
    // searched directly with the same result.
    if (TJoinLinks *Index = TJoinLinks::GJoinLinks; Index && Index->Group == this) {
        for (const TvqLink *Link : Index->ByItem.value(Item))
            Add(Link);
    } else {
        vqLookupSteps::GCount += static_cast<std::uint64_t>(FLinks.size());
        for (const TvqLink *Link : FLinks)
            Add(Link);
    }
    // No condition clears ON, a single one stands by itself without an AND around it, and two or
    // more, such as a.x = b.x and a.y = b.y, become one normalized AND.
    if (Conditions->GetCount() == 0)
        Source->JoinCondition.reset();
    else if (Conditions->GetCount() == 1)
        Source->JoinCondition.reset(Conditions->ExtractExpressionAt(0));
    else
        Source->JoinCondition.reset(NormalizeCondition(std::move(Conditions)));
}

// Looks among this group's direct items only; callers take a negative answer to mean that Item is
// not one of them.
int TvqDatasourceGroup::IndexOfItem(const TvqQueryBuilderControlOwner *Item) const
{
    return static_cast<int>(vqLookupSteps::IndexOf(FItems, Item));
}

// This group's links come first, then those of nested groups at any depth.
void TvqDatasourceGroup::CollectLinks(QList<TvqLink *> &List) const
{
    List.append(FLinks);
    for (TvqQueryBuilderControlOwner *Item : FItems)
        if (auto *Nested = dynamic_cast<TvqDatasourceGroup *>(Item))
            Nested->CollectLinks(List);
}

TvqDatasourceGroup *TvqDatasourceGroup::TopGroup()
{
    // Up to the first group that knows its top at this generation, and each group passed learns it: every
    // group of a join nested n deep asks for each of its links, and a walk to the top each time took n
    // squared steps.
    const unsigned Generation = GItemsGeneration.load(std::memory_order_relaxed);
    TvqDatasourceGroup *Group = this;
    TvqDatasourceGroup *Top = nullptr;
    // Ends at a group with a remembered top or at one whose parent is not a group, which is then
    // the top itself.
    while (!Top) {
        ++vqLookupSteps::GCount;
        if (Group->FTop && Group->FTopGeneration == Generation)
            Top = Group->FTop;
        else if (auto *Outer = dynamic_cast<TvqDatasourceGroup *>(Group->Parent()))
            Group = Outer;
        else
            Top = Group;
    }
    // The static_cast holds because the loop above moved up only through parents it had found to
    // be groups.
    for (TvqDatasourceGroup *Known = this; Known != Group;
         Known = static_cast<TvqDatasourceGroup *>(Known->Parent())) {
        Known->FTop = Top;
        Known->FTopGeneration = Generation;
    }
    // The loop above stops short of Group, so its own entry is written here; for the top group
    // this is a pointer to itself.
    Group->FTop = Top;
    Group->FTopGeneration = Generation;
    return Top;
}

// Searches the whole tree, not just this group and what lies below it. A null or unknown source
// gives null.
TvqDatasource *TvqDatasourceGroup::FindDatasource(const TSQLFromSource *Source)
{
    return Source ? ItemsIndex().BySource.value(Source) : nullptr;
}

// Whether Item is Datasource itself or a group with it at any depth; null on either side answers
// false.
bool TvqDatasourceGroup::Contains(const TvqQueryBuilderControlOwner *Item, const TvqDatasource *Datasource)
{
    if (!Item || !Datasource)
        return false;
    if (Item == Datasource)
        return true;
    const auto *Group = dynamic_cast<const TvqDatasourceGroup *>(Item);
    if (!Group)
        return false;
    // A group of the indexed tree holds the datasource when it stands on the datasource's way up. The
    // index is only read here, not made: the items may be changing between questions.
    const TvqDatasourceGroup *Top = const_cast<TvqDatasourceGroup *>(Group)->TopGroup();
    const TItemsIndex *Index = Top->FItemsIndex.get();
    // The index is trusted only when it is current and knows both sides. The top group is compared
    // directly, as it has no place of its own.
    if (Index && Index->Generation == GItemsGeneration.load(std::memory_order_relaxed) &&
        (Group == Top || Index->Knows(Group)) && Index->Knows(Datasource))
        return Index->ItemOf(Group, Datasource) != nullptr;
    for (TvqQueryBuilderControlOwner *Inner : Group->FItems)
        if (Contains(Inner, Datasource))
            return true;
    return false;
}

// Answers the direct item of this group that is Datasource or holds it: for a datasource two
// brackets down, the outer bracket. Null when it is elsewhere.
TvqQueryBuilderControlOwner *TvqDatasourceGroup::ItemHolding(const TvqDatasource *Datasource)
{
    if (!Datasource)
        return nullptr;
    const TItemsIndex &Index = ItemsIndex();
    // The pointer comparison is true only for the top group, which is missing from Places. A group
    // or datasource not yet part of the tree is looked for item by item instead.
    if (Index.Knows(Datasource) && (Index.Knows(this) || FItemsIndex.get() == &Index))
        return const_cast<TvqQueryBuilderControlOwner *>(Index.ItemOf(this, Datasource));
    for (TvqQueryBuilderControlOwner *Item : FItems)
        if (Contains(Item, Datasource))
            return Item;
    return nullptr;
}

// Whether Datasource lies in an item of this group that stands before Item. In A, (B, C), D,
// asking about C before D is true, and about D before the group false.
bool TvqDatasourceGroup::IsInItemBefore(const TvqQueryBuilderControlOwner *Item,
                                        const TvqDatasource *Datasource)
{
    const TItemsIndex &Index = ItemsIndex();
    if (!Index.Knows(Datasource) || !(Index.Knows(this) || FItemsIndex.get() == &Index)) {
        for (TvqQueryBuilderControlOwner *Before : FItems) {
            // Meeting Item first settles it: whatever holds Datasource does not stand before it.
            if (Before == Item)
                return false;
            if (Contains(Before, Datasource))
                return true;
        }
        return false;
    }
    const TvqQueryBuilderControlOwner *Holder = Index.ItemOf(this, Datasource);
    if (!Holder)
        return false;
    // An Item that is none of this group's items stands after all of them.
    const auto ItemPlace = Index.Places.constFind(Item);
    if (ItemPlace == Index.Places.constEnd() || ItemPlace->Group != this)
        return true;
    // Strictly smaller, so a datasource inside Item itself does not count as being before it.
    return Index.Places.value(Holder).Index < ItemPlace->Index;
}

// A group's own FROM node serves as its source, so join kinds and conditions are handled alike for
// datasources and brackets. The result is null for a group without a FROM node.
TSQLFromSource *TvqDatasourceGroup::ItemSource(const TvqQueryBuilderControlOwner *Item)
{
    if (const auto *Datasource = dynamic_cast<const TvqDatasource *>(Item))
        return Datasource->FromSource();
    if (const auto *Group = dynamic_cast<const TvqDatasourceGroup *>(Item))
        return Group->FromNode();
    return nullptr;
}

// Sets how Item is joined to what stands before it; a null Kind removes the join kind. Kind must
// be a join kind class, since the node it creates is cast without a check.
void TvqDatasourceGroup::SetItemJoinKind(TvqQueryBuilderControlOwner *Item, const TastClass *Kind)
{
    TSQLFromSource *Source = ItemSource(Item);
    if (!Source)
        return;
    vqInUpdate(this, [&] {
        if (!Kind) {
            // An existing node of the same class is left in place by the branch below; a new one
            // is made only when the class differs.
            Source->JoinKind.reset();
        } else if (!Source->JoinKind || &Source->JoinKind->ClassType() != Kind) {
            std::unique_ptr<TastNodeBase> Node = Kind->Create(Context());
            Source->JoinKind.reset(
                std::unique_ptr<TSQLJoinKind>(static_cast<TSQLJoinKind *>(Node.release())));
        }
        // Runs after the source has its new kind, so that the links joining Item take their flags
        // from that kind and not from the old one.
        for (TvqLink *Link : FLinks)
            if (Link->Kind() == TvqLink::JoinLink && Link->JoinedItem() == Item)
                Link->UpdateSelectAll();
        Item->DropASTNode();
        Item->Changed();
        Changed();
    });
}

// Moves the ON condition out of Item's source into FPending, since links can be made only once the
// datasources it names exist. Item must stay alive until CreateLinksFromJoin has run.
void TvqDatasourceGroup::TakePendingCondition(TvqQueryBuilderControlOwner *Item)
{
    TSQLFromSource *Source = ItemSource(Item);
    if (Source && Source->JoinCondition)
        FPending.emplace_back(Item, Source->JoinCondition.release());
}

// To be called when the whole FROM tree is loaded. It uses up the waiting conditions, so a second
// call makes no links twice.
void TvqDatasourceGroup::CreateLinksFromJoin()
{
    vqInUpdate(this, [&] {
        // Taken into a local list, so the loop is not disturbed should FPending be filled again
        // while links are made.
        auto Pending = std::move(FPending);
        FPending.clear();
        for (auto &[Item, Condition] : Pending)
            CreateLinksFromCondition(Item, std::move(Condition));
        for (TvqQueryBuilderControlOwner *Item : FItems)
            if (auto *Nested = dynamic_cast<TvqDatasourceGroup *>(Item))
                Nested->CreateLinksFromJoin();
    });
}

namespace {

// Moves the parts of Condition that join Item's datasource to one before it into Parts; answers what
// is left (null when nothing).
std::unique_ptr<TSQLExpressionItem> SplitJoinParts(TvqQueryBuilderControlOwner *Item,
                                                   std::unique_ptr<TSQLExpressionItem> Condition,
                                                   std::vector<std::unique_ptr<TSQLExpressionItem>> &Parts)
{
    // Brackets are looked through only to find an AND; a single comparison keeps its brackets when
    // it moves to Parts or is handed back.
    TSQLExpressionItem *Inner = UnwrapBrackets(Condition.get());
    auto *And = NodeCast<TSQLExpressionAnd>(Inner);
    if (!And) {
        // A logical collection other than an AND cannot be split without changing its meaning, so
        // it is handed back whole.
        if (!NodeCast<TSQLExpressionLogicalCollection>(Inner) &&
            TvqLink::CanBeJoinLink(Item, Condition.get())) {
            Parts.push_back(std::move(Condition));
            return nullptr;
        }
        return Condition;
    }
    for (int I = 0; I < And->GetCount();) {
        TSQLExpressionItem *Part = And->GetExpression(I);
        if (NodeCast<TSQLExpressionAnd>(UnwrapBrackets(Part))) {
            // A nested AND is taken out and split on its own; what remains goes back to the same
            // position, so the order of the rest does not change.
            std::unique_ptr<TSQLExpressionItem> Left =
                SplitJoinParts(Item, And->ExtractExpressionAt(I), Parts);
            if (Left) {
                And->Insert(I, std::move(Left));
                ++I;
            }
            continue;
        }
        if (!NodeCast<TSQLExpressionLogicalCollection>(UnwrapBrackets(Part)) &&
            TvqLink::CanBeJoinLink(Item, Part)) {
            Parts.push_back(And->ExtractExpressionAt(I));
            continue;
        }
        ++I;
    }
    if (And->GetCount() == 0)
        return nullptr;
    return Condition;
}

} // namespace

// Makes one JOIN link for each part that can join Item to an earlier datasource, and one more,
// placed last, for the whole remainder. No condition gives an empty list.
QList<TvqLink *> TvqDatasourceGroup::CreateLinksFromCondition(TvqQueryBuilderControlOwner *Item,
                                                              std::unique_ptr<TSQLExpressionItem> Condition)
{
    QList<TvqLink *> Result;
    if (!Condition)
        return Result;
    // Nothing stands before the first item, so an ON condition for it could not be written. The
    // test comes after the one for a null condition, which is accepted for any item.
    if (!FItems.isEmpty() && FItems.first() == Item)
        throw Exception(QStringLiteral("Links cannot be added to the first datasource of the group"));
    vqInUpdate(this, [&] {
        std::vector<std::unique_ptr<TSQLExpressionItem>> Parts;
        std::unique_ptr<TSQLExpressionItem> Rest = SplitJoinParts(Item, std::move(Condition), Parts);
        // Conditions that join nothing, such as b.x > 5, belong to ON as well and would be lost
        // without a link to hold them.
        if (Rest)
            Parts.push_back(std::move(Rest));
        for (std::unique_ptr<TSQLExpressionItem> &Part : Parts) {
            auto *Link = new TvqLink(this);
            // The last argument says the links are not new, so links loaded from the text do not
            // by themselves make NeedsRearrange ask for another order.
            Link->LoadCondition(Item, std::move(Part), TvqLink::JoinLink, false);
            Result.append(Link);
        }
    });
    return Result;
}

// Item's position among Of's items, from the index where possible. An item filed under another
// group, or not at all, is searched for in Of's list.
int TvqDatasourceGroup::PlaceIn(const TvqDatasourceGroup *Of, const TvqQueryBuilderControlOwner *Item)
{
    const TItemsIndex &Index = ItemsIndex();
    const auto It = Index.Places.constFind(Item);
    if (It != Index.Places.constEnd() && It->Group == Of)
        return It->Index;
    return Of->IndexOfItem(Item);
}

TvqDatasource *TvqDatasourceGroup::FirstLeafDatasource(TvqQueryBuilderControlOwner *Item)
{
    // Read from the index: a join nested n deep asks about a group of every depth.
    const TItemsIndex &Index = ItemsIndex();
    // An indexed group is answered at once. A group outside the index is followed down through its
    // first items, and an empty one on the way gives null.
    while (auto *Group = dynamic_cast<TvqDatasourceGroup *>(Item)) {
        ++vqLookupSteps::GCount;
        if (const auto It = Index.FirstLeaves.constFind(Group); It != Index.FirstLeaves.constEnd())
            return *It;
        if (Group->FItems.isEmpty())
            return nullptr;
        Item = Group->FItems.first();
    }
    return dynamic_cast<TvqDatasource *>(Item);
}

// Finds the datasource that a condition for Item can take as its other end. In A, B, C with Item
// C, involved items A and C give A; if only C is involved, the item just before it, B, is used.
TvqDatasource *TvqDatasourceGroup::PrecedingDatasource(const QList<TvqQueryBuilderControlOwner *> &Involved,
                                                       const TvqQueryBuilderControlOwner *Item)
{
    TvqQueryBuilderControlOwner *Latest = nullptr;
    // Starting at -1 means that involved items which are not in this group, whose place is
    // negative, are never chosen.
    int LatestPlace = -1;
    for (TvqQueryBuilderControlOwner *Other : Involved) {
        ++vqLookupSteps::GCount;
        if (Other == Item)
            continue;
        if (const int Place = PlaceIn(this, Other); Place > LatestPlace) {
            Latest = Other;
            LatestPlace = Place;
        }
    }
    if (!Latest) {
        // An Item that is none of this group's items stands after all of them.
        const int Place = PlaceIn(this, Item);
        // With three items, an Item at place 2 gives 1, and one outside the group gives 2, the
        // last item. For the first item the result is -1 and there is nothing to answer.
        const int Before = (Place < 0 ? GetCount() : Place) - 1;
        if (Before < 0)
            return nullptr;
        Latest = FItems[Before];
    }
    return FirstLeafDatasource(Latest);
}

// Position in the walk of the whole tree, or -1 when unknown. Groups are numbered too, so the
// values have gaps between datasources and serve only for comparison.
int TvqDatasourceGroup::FromOrderOf(const TvqDatasource *Datasource)
{
    const TItemsIndex &Index = ItemsIndex();
    const auto It = Index.Places.constFind(Datasource);
    return It == Index.Places.constEnd() ? -1 : It->Order;
}

struct TvqDatasourceGroup::TLinkEnds
{
    QHash<const TvqDatasource *, QList<TvqLink *>> ByEnd;
};

const QList<TvqLink *> &TvqDatasourceGroup::LinksEndingAt(const TvqDatasource *Datasource) const
{
    // The answer is a reference, so the empty case needs a list that outlives the call.
    static const QList<TvqLink *> None;
    if (!FLinkEnds)
        return None;
    const auto It = FLinkEnds->ByEnd.constFind(Datasource);
    return It == FLinkEnds->ByEnd.constEnd() ? None : *It;
}

void TvqDatasourceGroup::FileLinkEnd(TvqLink *Link, const TvqDatasource *End)
{
    if (!End)
        return;
    // Made on the first filing, so a group without filed links carries only a null pointer.
    if (!FLinkEnds)
        FLinkEnds = std::make_unique<TLinkEnds>();
    FLinkEnds->ByEnd[End].append(Link);
}

void TvqDatasourceGroup::UnfileLinkEnd(TvqLink *Link, const TvqDatasource *End)
{
    if (!End || !FLinkEnds)
        return;
    const auto It = FLinkEnds->ByEnd.find(End);
    if (It == FLinkEnds->ByEnd.end())
        return;
    vqLookupSteps::RemoveLast(*It, Link);
    // An empty list is dropped with its key, so no pointer to a datasource stays behind once its
    // last link has left.
    if (It->isEmpty())
        FLinkEnds->ByEnd.erase(It);
}

// Makes a link in the group where its ends meet, which need not be this one. Without JoinedItem
// the place is worked out from the datasources named in Condition; null is answered when they do
// not give two ends.
TvqLink *TvqDatasourceGroup::AddLink(TvqQueryBuilderControlOwner *JoinedItem,
                                     std::unique_ptr<TSQLExpressionItem> Condition, int Kind, bool IsNew)
{
    TvqDatasourceGroup *Group = this;
    if (!JoinedItem) {
        // The chains of groups from the top down to each named datasource share a head; below it,
        // the latest of the first differing nodes is the joined item.
        TastSourceList Sources;
        Condition->CollectSourceReferences(Sources);
        QList<QList<TvqQueryBuilderControlOwner *>> Chains;
        for (TSQLFromSource *Source : Sources) {
            // Sources outside this tree, such as those of an enclosing query, are skipped and do
            // not count as ends.
            TvqDatasource *Datasource = FindDatasource(Source);
            if (!Datasource)
                continue;
            QList<TvqQueryBuilderControlOwner *> Chain;
            for (TvqQueryBuilderControlOwner *Node = Datasource; Node; Node = Node->Parent()) {
                Chain.prepend(Node);
                // The parents go on above the top group, so each chain is cut there.
                if (Node == TopGroup())
                    break;
            }
            Chains.append(Chain);
        }
        // Fewer than two references in this tree leave nothing to link; Condition is owned by this
        // call and is released with it.
        if (Chains.size() < 2)
            return nullptr;
        // Strips the groups that all chains share. From top, G, A and top, G, B the chains A and B
        // remain and the link belongs to G; from top, A and top, G, B the chains A and G, B remain
        // and it belongs to the top.
        while (true) {
            TvqQueryBuilderControlOwner *Head = Chains[0].value(0);
            bool Same = Head != nullptr;
            // The size test keeps at least one node in each chain, even when two references name
            // the same datasource; the code below reads the first node of each.
            for (const auto &Chain : Chains)
                Same = Same && Chain.size() > 1 && Chain[0] == Head;
            if (!Same)
                break;
            for (auto &Chain : Chains)
                Chain.removeFirst();
        }
        Group = dynamic_cast<TvqDatasourceGroup *>(Chains[0][0]->Parent());
        if (!Group)
            return nullptr;
        // Of the differing nodes the one latest in the group is joined, as the others already
        // stand before it.
        for (const auto &Chain : Chains)
            if (!JoinedItem || PlaceIn(Group, Chain[0]) > PlaceIn(Group, JoinedItem))
                JoinedItem = Chain[0];
    } else if (auto *Owner = dynamic_cast<TvqDatasourceGroup *>(JoinedItem->Parent());
               Owner && PlaceIn(Owner, JoinedItem) >= 0) {
        Group = Owner;
    }
    TvqLink *Link = nullptr;
    // The update runs on the group that receives the link, which may be a nested or an enclosing
    // one.
    vqInUpdate(Group, [&] {
        Link = new TvqLink(Group);
        Link->LoadCondition(JoinedItem, std::move(Condition), Kind, IsNew);
        Group->Changed();
    });
    return Link;
}

// Takes the parts of a WHERE condition that can be links out of it and answers the rest, null when
// nothing is left. For a.id = b.id AND a.x > 5 it makes one link and answers a.x > 5.
std::unique_ptr<TSQLExpressionItem>
TvqDatasourceGroup::ExtractWhereLinks(std::unique_ptr<TSQLExpressionItem> Where)
{
    if (!Where)
        return nullptr;
    std::vector<std::unique_ptr<TSQLExpressionItem>> Parts;
    std::function<std::unique_ptr<TSQLExpressionItem>(std::unique_ptr<TSQLExpressionItem>)> Split;
    // Splits like SplitJoinParts, but tests the parts against the whole group instead of one
    // joined item.
    Split = [&](std::unique_ptr<TSQLExpressionItem> Condition) -> std::unique_ptr<TSQLExpressionItem> {
        TSQLExpressionItem *Inner = UnwrapBrackets(Condition.get());
        auto *And = NodeCast<TSQLExpressionAnd>(Inner);
        if (!And) {
            if (!NodeCast<TSQLExpressionLogicalCollection>(Inner) &&
                TvqLink::CanBeWhereLink(this, Condition.get())) {
                Parts.push_back(std::move(Condition));
                return nullptr;
            }
            return Condition;
        }
        // The index stays where it is after an extraction, because the following part has moved
        // into that position.
        for (int I = 0; I < And->GetCount();) {
            TSQLExpressionItem *Part = And->GetExpression(I);
            if (NodeCast<TSQLExpressionAnd>(UnwrapBrackets(Part))) {
                if (std::unique_ptr<TSQLExpressionItem> Left = Split(And->ExtractExpressionAt(I))) {
                    And->Insert(I, std::move(Left));
                    ++I;
                }
                continue;
            }
            if (!NodeCast<TSQLExpressionLogicalCollection>(UnwrapBrackets(Part)) &&
                TvqLink::CanBeWhereLink(this, Part)) {
                Parts.push_back(And->ExtractExpressionAt(I));
                continue;
            }
            ++I;
        }
        if (And->GetCount() == 0)
            return nullptr;
        // An AND with a single part left would say nothing, so that part is answered by itself.
        if (And->GetCount() == 1)
            return And->ExtractExpressionAt(0);
        return Condition;
    };
    std::unique_ptr<TSQLExpressionItem> Rest;
    vqInUpdate(this, [&] {
        // The split is finished before a link is made; each part then finds its own group, since
        // AddLink is given no joined item.
        Rest = Split(std::move(Where));
        for (std::unique_ptr<TSQLExpressionItem> &Part : Parts)
            AddLink(nullptr, std::move(Part), TvqLink::WhereLink, false);
    });
    return Rest;
}

// The counterpart of ExtractWhereLinks: puts the conditions of the WHERE links at any depth before
// the criteria. With neither links nor criteria the answer is null.
std::unique_ptr<TSQLExpressionItem>
TvqDatasourceGroup::AddWhereLinkConditions(std::unique_ptr<TSQLExpressionItem> Criteria)
{
    QList<TvqLink *> All;
    for (TvqQueryBuilderControlOwner *Item : FItems)
        if (auto *Nested = dynamic_cast<TvqDatasourceGroup *>(Item))
            Nested->CollectLinks(All);
    // Nested groups were collected first, so their conditions are written before those of this
    // group.
    All.append(FLinks);
    auto Links = std::make_unique<TSQLExpressionAnd>(Context());
    for (TvqLink *Link : All)
        if (Link->Kind() == TvqLink::WhereLink && Link->GetJoinCondition())
            Links->AddExpression(astClone(*Link->GetJoinCondition(), Context()));
    if (Links->GetCount() == 0)
        return Criteria;
    // A single link condition is answered bare; several stay together in the AND.
    if (!Criteria)
        return Links->GetCount() == 1 ? Links->ExtractExpressionAt(0) : std::move(Links);
    TSQLExpressionItem *Inner = UnwrapBrackets(Criteria.get());
    // The criteria grid writes one row of criteria as an OR holding a single AND.
    if (auto *Or = NodeCast<TSQLExpressionOr>(Inner); Or && Or->GetCount() == 1)
        Inner = UnwrapBrackets(Or->GetExpression(0));
    if (auto *And = NodeCast<TSQLExpressionAnd>(Inner)) {
        // Inserting at the front from the last to the first keeps link order: l1 and l2 before
        // criteria c give l1, l2, c. Extracting from the end moves none of those still to come.
        for (int I = Links->GetCount() - 1; I >= 0; --I)
            And->Insert(0, Links->ExtractExpressionAt(I));
        return Criteria;
    }
    // Criteria that are not an AND, such as an OR of several rows, go in whole as the last term,
    // so the links apply to all of them.
    Links->AddExpression(std::move(Criteria));
    return Links;
}

// Tells whether the order of the items or their join kinds disagree with the links. RearrangeItems
// leaves the layout as it is when this is false.
bool TvqDatasourceGroup::NeedsRearrange() const
{
    // Brackets around one item or none, or around items no link joins, say nothing (and some dialects
    // refuse the first).
    if (dynamic_cast<TvqDatasourceGroup *>(Parent()) && (FItems.size() < 2 || FLinks.isEmpty()))
        return true;
    if (FItems.isEmpty())
        return !FLinks.isEmpty();
    for (TvqLink *Link : FLinks)
        if (Link->IsNew())
            return true;
    // The items already passed, which are the only ones a join condition at this point may refer
    // to.
    QList<TvqQueryBuilderControlOwner *> Seen;
    for (int I = 0; I < FItems.size(); ++I) {
        TvqQueryBuilderControlOwner *Item = FItems[I];
        TSQLFromSource *Source = ItemSource(Item);
        TSQLJoinKind *Kind = Source ? Source->JoinKind.get() : nullptr;
        QList<TvqLink *> Joined;
        for (TvqLink *Link : FLinks)
            if (Link->JoinedItem() == Item)
                Joined.append(Link);
        // The first item has nothing before it to be joined to, so no link may name it as the
        // joined item.
        if (I == 0 && !Joined.isEmpty())
            return true;
        // A link needs a join kind on its joined item. The reverse holds too: past the first item,
        // a kind other than CROSS needs at least one link.
        if (!Kind && !Joined.isEmpty())
            return true;
        if (Kind && !Kind->ClassType().InheritsFrom(TSQLJoinKindCross::StaticClass()) && Joined.isEmpty() &&
            I > 0)
            return true;
        if (auto *Nested = dynamic_cast<TvqDatasourceGroup *>(Item); Nested && Nested->GetCount() == 0)
            return true;
        if (Kind)
            for (TvqLink *Link : Joined) {
                // An involved item that stands later could not yet be named in this item's ON
                // condition.
                for (TvqQueryBuilderControlOwner *Involved : Link->InvolvedItems())
                    if (Involved != Item && !Seen.contains(Involved))
                        return true;
                // A link that selects all rows from the left needs a kind that is left outer, and
                // likewise for the right; a link with both flags needs a kind that is both.
                if (Link->Kind() == TvqLink::JoinLink && (Link->SelectAllFromLeft() != Kind->IsLeftOuter() ||
                                                          Link->SelectAllFromRight() != Kind->IsRightOuter()))
                    return true;
            }
        Seen.append(Item);
    }
    return false;
}

void TvqDatasourceGroup::Rearrange()
{
    // A group may hand items to the one around it, which then lays itself out again (and may free
    // this one): nothing of a group is touched after its enclosing group has run.
    for (TvqDatasourceGroup *Group = this; Group;) {
        auto *Outer = dynamic_cast<TvqDatasourceGroup *>(Group->Parent());
        Group = Group->RearrangeItems() ? Outer : nullptr;
    }
}

// Groups the items into sets connected by JOIN links, removes needless brackets, passes unlinked
// sets to the enclosing group and lays out what remains. True means the enclosing group received
// items and must run as well.
bool TvqDatasourceGroup::RearrangeItems()
{
    // When the order may not or need not change, the links still lose their new mark, or the next
    // check would ask for a rearrangement again.
    if (!Builder() || !Builder()->CanReorderDatasources() || !NeedsRearrange()) {
        for (TvqLink *Link : FLinks)
            Link->ClearIsNew();
        ChangedWithDependants();
        return false;
    }
    bool OuterToo = false;
    vqInUpdate(this, [&] {
        QList<TvqLink *> JoinLinks;
        for (TvqLink *Link : FLinks)
            if (Link->Kind() == TvqLink::JoinLink)
                JoinLinks.append(Link);
        QList<TvqQueryBuilderControlOwner *> Pending = FItems;
        struct TSet
        {
            QList<TvqQueryBuilderControlOwner *> Items;
            QList<TvqLink *> Links;
        };
        QList<TSet> Sets;
        std::function<void(TSet &, TvqQueryBuilderControlOwner *)> Collect;
        // Gathers everything connected with Item through JOIN links, directly or through others.
        // With links A-B and B-C, starting at A brings in B and then C.
        Collect = [&](TSet &Set, TvqQueryBuilderControlOwner *Item) {
            Pending.removeOne(Item);
            if (!Set.Items.contains(Item))
                Set.Items.append(Item);
            for (qsizetype I = JoinLinks.size() - 1; I >= 0; --I) {
                if (I >= JoinLinks.size()) {
                    I = JoinLinks.size();
                    continue;
                }
                TvqLink *Link = JoinLinks[I];
                bool LeftInSet = false;
                for (TvqQueryBuilderControlOwner *In : Set.Items)
                    LeftInSet = LeftInSet || Contains(In, Link->LeftDatasource());
                if (!Link->InvolvedItems().contains(Item) && !LeftInSet)
                    continue;
                // Removed before the recursion, so each link goes to one set and the recursion
                // ends.
                JoinLinks.removeAt(I);
                Set.Links.append(Link);
                for (TvqQueryBuilderControlOwner *Involved : Link->InvolvedItems())
                    if (!Set.Items.contains(Involved) && FItems.contains(Involved))
                        Collect(Set, Involved);
            }
        };
        // Each round removes at least the first pending item, so the loop ends. Items A, B, C with
        // one link A-B give the sets A, B and C.
        while (!Pending.isEmpty()) {
            TSet Set;
            Collect(Set, Pending.first());
            // The recursion finds items in link order; sorting brings back their FROM order, so
            // LayOutSet moves no more than it must.
            std::sort(Set.Items.begin(), Set.Items.end(),
                      [&](auto *A, auto *B) { return FItems.indexOf(A) < FItems.indexOf(B); });
            Sets.append(std::move(Set));
        }
        // A bracketed group joined to nothing here needs no brackets: its items and links come up.
        for (qsizetype S = Sets.size() - 1; S >= 0; --S) {
            auto *Nested =
                Sets[S].Items.size() == 1 ? dynamic_cast<TvqDatasourceGroup *>(Sets[S].Items[0]) : nullptr;
            if (!Nested)
                continue;
            // Copies, because AdoptItem and SetGroup alter the nested group's own lists while
            // these are walked.
            const QList<TvqQueryBuilderControlOwner *> Inner = Nested->FItems;
            const QList<TvqLink *> InnerLinks = Nested->FLinks;
            const qsizetype At = FItems.indexOf(Nested);
            // The inner items go right behind the bracket in their own order, so they take its
            // place once it is removed.
            for (qsizetype I = 0; I < Inner.size(); ++I)
                AdoptItem(Inner[I], static_cast<int>(At + 1 + I));
            // The links must leave before the group is freed, since BeforeDestruction would set
            // the group of any that remained to null.
            for (TvqLink *Link : InnerLinks)
                Link->SetGroup(this);
            FItems.removeOne(Nested);
            ItemsChanged();
            FreeNode(Nested);
            Sets[S].Items = Inner;
            Sets[S].Links.append(InnerLinks);
        }
        // A group left without items goes with its set.
        for (qsizetype S = Sets.size() - 1; S >= 0; --S) {
            auto *Empty =
                Sets[S].Items.size() == 1 ? dynamic_cast<TvqDatasourceGroup *>(Sets[S].Items[0]) : nullptr;
            // An item list can itself be empty here, when the bracket lifted above held nothing.
            if (Sets[S].Items.isEmpty() || (Empty && Empty->GetCount() == 0)) {
                if (Empty) {
                    FItems.removeOne(Empty);
                    ItemsChanged();
                    FreeNode(Empty);
                }
                Sets.removeAt(S);
            }
        }
        // In a nested group, what no link holds here joins the enclosing group, right after this one.
        if (auto *Outer = dynamic_cast<TvqDatasourceGroup *>(Parent())) {
            for (qsizetype S = Sets.size() - 1; S >= 0; --S) {
                if (!Sets[S].Links.isEmpty())
                    continue;
                // Worked out anew for each set. The sets are taken last to first and each goes
                // directly behind this group, so they end up in their former order.
                int At = Outer->IndexOfItem(this) + 1;
                for (TvqQueryBuilderControlOwner *Item : Sets[S].Items)
                    Outer->AdoptItem(Item, At++);
                for (TvqLink *Link : Outer->FLinks) {
                    if (!Link->InvolvedItems().contains(this))
                        continue;
                    TvqQueryBuilderControlOwner *Joined = Link->JoinedItem();
                    for (TvqQueryBuilderControlOwner *Item : Sets[S].Items)
                        for (TvqDatasource *Referenced : Link->ReferencedDatasources())
                            if (Joined == this && Contains(Item, Referenced))
                                Joined = Item;
                    Link->SetJoinedItem(Joined);
                }
                Sets.removeAt(S);
                OuterToo = true;
            }
        }
        // The final order: the sets follow one another, and only the first one laid out has an
        // item that begins the list.
        QList<TvqQueryBuilderControlOwner *> Ordered;
        for (TSet &Set : Sets) {
            // Link order inside a set follows the group's list, so the first link made decides.
            std::sort(Set.Links.begin(), Set.Links.end(),
                      [&](TvqLink *A, TvqLink *B) { return FLinks.indexOf(A) < FLinks.indexOf(B); });
            Ordered.append(LayOutSet(Set.Items, Set.Links, Ordered.isEmpty()));
        }
        // LayOutSet may have replaced items by new pair groups, so the list is taken from its
        // results and the generation changes again.
        FItems = Ordered;
        ItemsChanged();
        // Involved items follow the new order.
        for (TvqLink *Link : FLinks) {
            Link->SetJoinedItem(Link->JoinedItem());
            Link->ClearIsNew();
        }
        ChangedWithDependants();
    });
    return OuterToo;
}

// Puts one connected set into an order in which each link is written at an item whose other ends
// already stand before it, and gives each item its join kind. Items may come back wrapped in pair
// groups.
QList<TvqQueryBuilderControlOwner *> TvqDatasourceGroup::LayOutSet(QList<TvqQueryBuilderControlOwner *> Items,
                                                                   QList<TvqLink *> Links, bool FirstOfTop)
{
    TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
    // With no dialect known, CROSS JOIN is taken as supported.
    const bool Cross = !Provider || Provider->SupportsCrossJoin();
    QList<TvqQueryBuilderControlOwner *> Placed;
    // Whether Link can be written when Item is placed next: it must touch Item, and any other item
    // it involves must already be placed. A link that is not valid counts only for its own joined
    // item.
    auto Connects = [&](TvqLink *Link, TvqQueryBuilderControlOwner *Item) {
        const bool Touches =
            Link->Valid() ? Contains(Item, Link->LeftDatasource()) || Contains(Item, Link->RightDatasource())
                          : Link->JoinedItem() == Item;
        if (!Touches)
            return false;
        for (TvqQueryBuilderControlOwner *Involved : Link->InvolvedItems())
            if (Involved != Item && !Placed.contains(Involved))
                return false;
        return true;
    };
    while (!Items.isEmpty()) {
        TvqQueryBuilderControlOwner *Chosen = nullptr;
        for (TvqQueryBuilderControlOwner *Item : Items) {
            bool Any = false;
            for (TvqLink *Link : Links)
                Any = Any || Connects(Link, Item);
            // The first item must be one that no link could be written at, as a link with Item as
            // its only involved item needs an ON. After that, the first item with a ready link is
            // preferred.
            if (Placed.isEmpty() ? !Any : Any) {
                Chosen = Item;
                break;
            }
        }
        // Used for items placed without a link: CROSS JOIN where the dialect has it, else no join
        // kind at all.
        const TastClass *Kind = Cross ? &TSQLJoinKindCross::StaticClass() : nullptr;
        if (Chosen) {
            QList<TvqLink *> Taken;
            // Taken from the end so that removal moves no index still to be visited; prepending
            // restores the link order.
            for (qsizetype I = Links.size() - 1; I >= 0; --I)
                if (Connects(Links[I], Chosen))
                    Taken.prepend(Links.takeAt(I));
            // The joined item must be the right end of its links, or left and right outer would be
            // read the wrong way round.
            for (TvqLink *Link : Taken)
                if (Link->Valid() && Link->JoinedItem() != Chosen &&
                    !Contains(Chosen, Link->RightDatasource()))
                    Link->SwapEnds();
            if (!Taken.isEmpty()) {
                // Read once the ends face their final way: the left end is among the items placed.
                const bool L = Taken.first()->SelectAllFromLeft();
                const bool R = Taken.first()->SelectAllFromRight();
                // The first link taken decides for the item: all rows from the left only gives
                // LEFT JOIN, from both sides FULL. The other links taken with it share that one ON
                // condition.
                Kind = L && R ? &TSQLJoinKindFull::StaticClass()
                       : L    ? &TSQLJoinKindLeft::StaticClass()
                       : R    ? &TSQLJoinKindRight::StaticClass()
                              : &TSQLJoinKindInner::StaticClass();
                for (TvqLink *Link : Taken)
                    Link->SetJoinedItem(Chosen);
            }
        } else {
            // No item has a ready link, so the next one in FROM order is placed without a
            // condition.
            Chosen = Items.first();
        }
        Items.removeOne(Chosen);
        Placed.append(Chosen);
        // The first item of any group has nothing before it to be joined to.
        const bool First = FirstOfTop && Placed.size() == 1;
        if (TSQLFromSource *Source = ItemSource(Chosen)) {
            // Only the very first item of the group goes without a kind here; the first item of a
            // later set still gets the CROSS JOIN that ties it to the set before.
            if (First || !Kind)
                Source->JoinKind.reset();
            else if (!Source->JoinKind || &Source->JoinKind->ClassType() != Kind)
                Source->JoinKind.reset(std::unique_ptr<TSQLJoinKind>(
                    static_cast<TSQLJoinKind *>(Kind->Create(Context()).release())));
        }
        Chosen->DropASTNode();
    }
    // A dialect that takes only two items per bracket: ((A B) C) D.
    TvqBaseSyntaxProvider *Nesting = Context() ? Context()->SyntaxProvider() : nullptr;
    // Each round folds the first two items into one: A, B, C, D becomes (A B), C, D and then ((A
    // B) C), D, where the loop stops.
    while (Nesting && Nesting->JoinsMustBeNested() && Placed.size() > 2) {
        TvqQueryBuilderControlOwner *First = Placed.takeFirst();
        Placed.replace(0, NestPair(First, Placed.first()));
    }
    return Placed;
}

// Puts A and B into a new bracketed group at A's place and hands it the links that concern just
// the two. Both must be direct items of this group.
TvqDatasourceGroup *TvqDatasourceGroup::NestPair(TvqQueryBuilderControlOwner *A,
                                                 TvqQueryBuilderControlOwner *B)
{
    auto *Group = new TvqDatasourceGroup(this, FUnionSubQuery);
    Group->FFromNode = std::make_unique<TSQLFromGroup>(Context());
    // The pair's place in the FROM list, and the join that put its first item there, pass to the group.
    if (TSQLFromSource *First = ItemSource(A); First && First->JoinKind)
        Group->FFromNode->JoinKind.reset(First->JoinKind.release());
    // Inserted while A is still in the list; after AdoptItem its position could no longer be
    // found.
    FItems.insert(FItems.indexOf(A), Group);
    ItemsChanged();
    Group->AdoptItem(A, 0);
    Group->AdoptItem(B, 1);
    // A copy, since SetGroup takes links out of the list being walked.
    for (TvqLink *Link : QList<TvqLink *>(FLinks)) {
        const QList<TvqQueryBuilderControlOwner *> &Involved = Link->InvolvedItems();
        // A link about B alone is part of the ON condition between A and B, so it goes inside the
        // brackets with the pair's own links.
        const bool OnlySecond = Involved.size() == 1 && Involved[0] == B;
        const bool ThePair =
            Link->Valid() && Involved.size() == 2 && Involved.contains(A) && Involved.contains(B);
        if (OnlySecond || ThePair) {
            Link->SetGroup(Group);
            // Set again to the same item so that the involved items are worked out within the new
            // group.
            Link->SetJoinedItem(Link->JoinedItem());
        } else if (Link->JoinedItem() == A || Link->JoinedItem() == B) {
            // The link stays outside, where neither A nor B is a direct item any longer, so the
            // bracket becomes its joined item.
            Link->SetJoinedItem(Group);
        }
    }
    // Nodes built earlier belong to the old layout, in which the two stood directly in this group.
    A->DropASTNode();
    B->DropASTNode();
    return Group;
}

// Moves Item here from the group that held it and keeps parent, FGroup and both item lists in
// step. Links are not moved; the callers do that.
void TvqDatasourceGroup::AdoptItem(TvqQueryBuilderControlOwner *Item, int Index)
{
    // Removed before the insertion, so that Item is never in two lists. Index is counted after
    // this removal.
    if (auto *Old = dynamic_cast<TvqDatasourceGroup *>(Item->Parent()))
        Old->FItems.removeOne(Item);
    Item->SetParent(this);
    if (auto *Datasource = dynamic_cast<TvqDatasource *>(Item))
        Datasource->FGroup = this;
    // An Index beyond either end is brought to the nearest one, so the item is always inserted.
    FItems.insert(std::clamp<qsizetype>(Index, 0, FItems.size()), Item);
    ItemsChanged();
}
