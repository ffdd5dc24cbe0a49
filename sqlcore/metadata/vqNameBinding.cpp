#include "sqlcore/metadata/vqNameBinding.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

std::atomic<int32_t> GParameterCounter{0};

// Whether Node is a T, by its class record's chain: a visit asks every node for several classes, and a
// dynamic_cast compares type names at each step of the hierarchy.
template <class T> T *NodeAs(TastNodeBase *Node)
{
    return Node && Node->ClassType().InheritsFrom(T::StaticClass()) ? static_cast<T *>(Node) : nullptr;
}

TvqBaseSQLContext *ParseContext(TastContextBase *Context)
{
    return dynamic_cast<TvqBaseSQLContext *>(Context);
}

TvqMetadataContainer *ContainerOf(TastContextBase *Context)
{
    TvqBaseSQLContext *context = ParseContext(Context);
    return context ? context->MetadataContainer() : nullptr;
}

TvqBaseSyntaxProvider *SyntaxProviderOf(TastContextBase *Context)
{
    TvqBaseSQLContext *context = ParseContext(Context);
    return context ? context->SyntaxProvider() : nullptr;
}

bool AllowsOrderByAlias(TastContextBase *Context)
{
    TvqBaseSyntaxProvider *provider = SyntaxProviderOf(Context);
    return provider && provider->AllowsOrderByAlias();
}

bool CTEColumnListRequired(TastContextBase *Context)
{
    TvqBaseSyntaxProvider *provider = SyntaxProviderOf(Context);
    return provider && provider->CTEColumnListRequired();
}

const TSQLQualifiedName *DefaultDatabase(TastContextBase *Context)
{
    if (TvqMetadataContainer *container = ContainerOf(Context))
        return container->DefaultDatabaseName();
    return Context ? Context->DefaultDatabaseName() : nullptr;
}

const TSQLIdentifiersCollection *DefaultSchemas(TastContextBase *Context)
{
    if (TvqMetadataContainer *container = ContainerOf(Context))
        return container->DefaultSchemas();
    return Context ? Context->DefaultSchemas() : nullptr;
}

TastTokenIdentifier *IdentifierPart(const TSQLQualifiedName *Name, int Index)
{
    return dynamic_cast<TastTokenIdentifier *>(Name->GetItem(Index));
}

// The leftmost part, the qualifier of a column reference.
TastToken *Qualifier(const TSQLQualifiedName *Name)
{
    return Name->GetCount() > 0 ? Name->GetItem(Name->GetCount() - 1) : nullptr;
}

TastTokenIdentifier *QualifierIdentifier(const TSQLQualifiedName *Name)
{
    return dynamic_cast<TastTokenIdentifier *>(Qualifier(Name));
}

bool IsEmptyIdentifier(const TastTokenIdentifier *Identifier)
{
    return !Identifier || Identifier->IsEmpty();
}

// The lookup text of an identifier: raw when case sensitive, else folded to the dialect's case.
QString IdentifierLookupText(TastContextBase *Context, const TastTokenIdentifier *Identifier)
{
    if (Identifier->CaseSensitive())
        return Identifier->Text();
    if (Context && Context->GetIdentCaseSens() == icsSensitiveUpperCase)
        return Identifier->Text().toUpper();
    return Identifier->Text().toLower();
}

QString NodeText(TastContextBase *Context, const TastNode *Node)
{
    if (!Node || !Context)
        return QString();
    return const_cast<TastNode *>(Node)->GetSQL(Context->ExpandedSQLBuilder());
}

template <class T> void MoveToFront(TastNodeList &List, T *Node)
{
    if (!Node)
        return;
    List.removeAll(Node);
    List.prepend(Node);
}

// Takes every one of Items out of List, keeping the order of the rest. A long list of items (a FROM
// group of many sources, a WITH of many CTEs) is looked up in a set: a pass over List per item made
// the visit of a group of n sources take n squared steps.
void RemoveEach(TastNodeList &List, const TastNodeList &Items)
{
    if (Items.size() < 8) {
        for (TastNodeBase *item : Items) {
            vqLookupSteps::GCount += static_cast<std::uint64_t>(List.size());
            List.removeAll(item);
        }
        return;
    }
    const QSet<TastNodeBase *> taken(Items.cbegin(), Items.cend());
    vqLookupSteps::GCount += static_cast<std::uint64_t>(List.size());
    List.removeIf([&](TastNodeBase *node) { return taken.contains(node); });
}

// The metadata object's alternate-name identifier, or null when it has none.
const TastTokenIdentifier *AltNameOf(const TSQLFromSource *Source)
{
    TvqMetadataObject *object = Source->GetMetadataObject();
    if (!object || object->GetAltName().isEmpty())
        return nullptr;
    return object->AltNameId();
}

void AppendSources(const TSQLFromSource *Source, std::vector<TSQLFromSource *> &Out)
{
    if (const auto *group = dynamic_cast<const TSQLFromGroup *>(Source)) {
        for (int i = 0; i < group->GetCount(); ++i)
            AppendSources(group->GetItem(i), Out);
        return;
    }
    Out.push_back(const_cast<TSQLFromSource *>(Source));
}

// Tries the parts an object name may have before the parts of a column reference, leftmost first: none,
// the default database, and the default database and each default schema, until Try returns true.
template <class TTry> void ForEachObjectNamePrefix(TastContextBase *Context, TTry &&Try)
{
    std::vector<TastToken *> prefix;
    if (Try(prefix))
        return;
    const TSQLQualifiedName *database = DefaultDatabase(Context);
    if (!database || database->GetCount() == 0)
        return;
    for (int i = database->GetCount() - 1; i >= 0; --i)
        prefix.push_back(database->GetItem(i));
    if (Try(prefix))
        return;
    if (const TSQLIdentifiersCollection *schemas = DefaultSchemas(Context))
        for (int i = 0; i < schemas->GetCount(); ++i) {
            prefix.push_back(schemas->GetItem(i));
            const bool done = Try(prefix);
            prefix.pop_back();
            if (done)
                return;
        }
}

// The connection a binding of Node reads metadata through: Connection, else that of Node's provider.
dac::Connection *BindingConnection(TastNodeBase *Node, dac::Connection *Connection)
{
    if (!Connection)
        if (TvqBaseSQLContext *context = ParseContext(Node->Context()))
            if (TvqBaseMetadataProvider *provider = context->MetadataProvider())
                Connection = provider->GetConnection();
    return Connection;
}

void RunBinding(TastNodeBase *Node, TastCTEList &VisibleCTEs, TastSourceList &OuterSources,
                dac::Connection *Connection)
{
    TvqPrepareAndFixupVisitor visitor(BindingConnection(Node, Connection));
    visitor.Run(Node, VisibleCTEs, OuterSources);
}

// The places of Indexed that List still holds from From on, as a count: lists in scope are only cut back
// and appended to, and an entry enters once, so the places still held are a prefix, found by halving.
template <class T, class TList>
size_t HeldPrefix(const std::vector<T *> &Indexed, const TList &List, size_t From)
{
    const size_t size = size_t(List.size()) - From;
    auto holds = [&](size_t Count) {
        return Count == 0 || Indexed[Count - 1] == List[qsizetype(From + Count - 1)];
    };
    size_t valid = std::min(Indexed.size(), size);
    if (holds(valid))
        return valid;
    size_t low = 0;
    size_t high = valid - 1;
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (holds(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// What the keys of identifiers are spelled by in Context: its dialect's case rule, or none without one.
int KeyRuleOf(const TastContextBase &Context)
{
    return Context.HasSyntaxProvider() ? int(Context.GetIdentCaseSens()) : -1;
}

} // namespace

// The places of CTEs by the keys of their names, each list of places ascending.
struct TvqCTENames::TKeys
{
    TKeys(int Rule, qsizetype From) : Rule(Rule), From(From) {}
    // KeyRuleOf the context the keys were spelled in.
    int Rule;
    // The place of the first CTE entered.
    qsizetype From;
    std::unordered_map<QString, std::vector<qsizetype>> Places;
    // The CTEs entered, and the list of places each went into (null for a CTE without a name).
    std::vector<TSQLWithClauseItem *> Indexed;
    std::vector<std::vector<qsizetype> *> Entries;

    void Enter(const TastContextBase &Context, TSQLWithClauseItem *Item, qsizetype Place)
    {
        ++vqLookupSteps::GCount;
        std::vector<qsizetype> *places = nullptr;
        if (Item->Name) {
            places = &Places[Context.IdentifierKey(*Item->Name)];
            places->push_back(Place);
        }
        Indexed.push_back(Item);
        Entries.push_back(places);
    }
    // Drops the entries from Count on.
    void CutTo(size_t Count)
    {
        for (size_t i = Count; i < Entries.size(); ++i)
            if (Entries[i])
                Entries[i]->pop_back();
        Entries.resize(std::min(Count, Entries.size()));
        Indexed.resize(Entries.size());
    }
    // The last place below Below of a CTE named by Key; -1 when there is none.
    qsizetype FindLast(const QString &Key, qsizetype Below) const
    {
        ++vqLookupSteps::GCount;
        const auto It = Places.find(Key);
        if (It == Places.end())
            return -1;
        const auto last = std::lower_bound(It->second.begin(), It->second.end(), Below);
        return last == It->second.begin() ? -1 : *(last - 1);
    }
};

TvqCTENames::TvqCTENames(const TastContextBase &Context, TvqCTEList List)
    : FList(std::move(List)), FKeys(std::make_unique<TKeys>(KeyRuleOf(Context), 0))
{
    for (qsizetype i = 0; i < FList.size(); ++i)
        FKeys->Enter(Context, FList[i], i);
}

TvqCTENames::~TvqCTENames() = default;

bool TvqCTENames::Answers(const TastContextBase &Context) const
{
    return FKeys->Rule == KeyRuleOf(Context);
}

void PrepareAndFixupAmong(TastNodeBase *Node, const TvqCTENames &CTEs, const TvqSourceList &OuterSources)
{
    TvqPrepareAndFixupVisitor visitor(BindingConnection(Node, nullptr));
    visitor.Run(Node, CTEs, OuterSources);
}

int32_t NextParameterNumber()
{
    return GParameterCounter.fetch_add(1) + 1;
}

EvqSQLError vqTooManyBoundFieldsError(bool Stars)
{
    return EvqSQLError::CreateFromToken(
        vqLocalizedFormat(Stars ? "vqQBStatementTooWide" : "vqQBStatementTooManyFields",
                          {int(kMaxBoundFields)}),
        nullptr);
}

EvqSQLError vqTooManyLookedUpFieldsError()
{
    return EvqSQLError::CreateFromToken(
        vqLocalizedFormat("vqQBStatementTooManyLookups", {int(kMaxLookedUpFields)}), nullptr);
}

void RegisterNameBinding()
{
    astSetBindingRunner(&RunBinding);
}

int MatchObjectName(TastContextBase *Context, const TSQLQualifiedName *Reference,
                    const TSQLQualifiedName *ObjectName)
{
    if (!Context || !Reference || !ObjectName || Reference->GetCount() < 2)
        return -1;
    // Parts from the leftmost to the rightmost.
    auto leftToRight = [](const TSQLQualifiedName *Name) {
        std::vector<TastToken *> parts;
        for (int i = Name->GetCount() - 1; i >= 0; --i)
            parts.push_back(Name->GetItem(i));
        return parts;
    };
    const std::vector<TastToken *> object = leftToRight(ObjectName);
    const std::vector<TastToken *> reference = leftToRight(Reference);
    int matched = -1;
    ForEachObjectNamePrefix(Context, [&](const std::vector<TastToken *> &Prefix) {
        if (object.empty() || object.size() >= Prefix.size() + reference.size())
            return false;
        for (size_t i = 0; i < object.size(); ++i)
            if (Context->CompareNameParts(*object[i], i < Prefix.size() ? *Prefix[i]
                                                                        : *reference[i - Prefix.size()]) != 0)
                return false;
        matched = int(object.size()) - int(Prefix.size());
        return true;
    });
    return matched;
}

int FindFieldIndex(TastContextBase *Context, const TSQLQualifiedName *Column,
                   const TvqMetadataFieldsList *Fields)
{
    if (!Context || !Column || !Fields)
        return -1;
    if (const int index = Fields->FindName(*Context, Column); index >= 0)
        return index;
    if (Column->GetCount() != 1 || !Column->GetItem(0))
        return -1;
    return Fields->FindAltName(*Context, *Column->GetItem(0));
}

// Scope objects

TvqPrepareAndFixupParam::TvqPrepareAndFixupParam(TvqPrepareAndFixupParam *Parent, TastNodeBase *Node)
    : FParent(Parent), FNode(Node), FOwnsLists(Parent == nullptr),
      FCTEs(Parent ? Parent->FCTEs : new TvqCTEList), FSources(Parent ? Parent->FSources : new TvqSourceList)
{
}

TvqPrepareAndFixupParam::~TvqPrepareAndFixupParam()
{
    CloseScope();
    if (FOwnsLists) {
        delete FCTEs;
        delete FSources;
    }
}

void TvqPrepareAndFixupParam::OpenScope()
{
    FScopeOpened = true;
    FSavedCTECount = FCTEs->size();
    FSavedSourceCount = FSources->size();
}

void TvqPrepareAndFixupParam::CloseScope()
{
    if (!FScopeOpened)
        return;
    FScopeOpened = false;
    if (FCTEs->size() > FSavedCTECount)
        FCTEs->resize(FSavedCTECount);
    if (FSources->size() > FSavedSourceCount)
        FSources->resize(FSavedSourceCount);
}

// The visitor

TvqPrepareAndFixupVisitor::TvqPrepareAndFixupVisitor(dac::Connection *Connection) : FConnection(Connection) {}

TvqPrepareAndFixupVisitor::~TvqPrepareAndFixupVisitor() = default;

void TvqPrepareAndFixupVisitor::UnbindTree(TastNodeBase *Node)
{
    if (!Node)
        return;
    TastNodeList nodes;
    nodes.append(Node);
    Node->GetAllChildren(nodes);
    for (TastNodeBase *node : nodes) {
        if (auto *name = NodeAs<TSQLDatabaseObject>(node))
            name->SetSource(nullptr);
        else if (auto *column = NodeAs<TSQLObjectColumn>(node))
            column->SetSource(nullptr);
    }
}

void TvqPrepareAndFixupVisitor::Run(TastNodeBase *Node, const TvqCTEList &VisibleCTEs,
                                    const TvqSourceList &OuterSources)
{
    RunAmong(Node, VisibleCTEs, nullptr, OuterSources);
}

void TvqPrepareAndFixupVisitor::Run(TastNodeBase *Node, const TvqCTENames &Kept,
                                    const TvqSourceList &OuterSources)
{
    RunAmong(Node, Kept.List(), &Kept, OuterSources);
}

void TvqPrepareAndFixupVisitor::RunAmong(TastNodeBase *Node, const TvqCTEList &VisibleCTEs,
                                         const TvqCTENames *Kept, const TvqSourceList &OuterSources)
{
    UnbindTree(Node);
    FSourceIndex.reset();
    FFarSteps = 0;
    FGivenCTEs = VisibleCTEs.size();
    FKeptCTEs = Kept;
    FMetCTEs.reset();
    FStarFields = 0;
    FMadeFields = 0;
    FLookedUpFields = 0;
    FObjectFields.reset();
    TvqPrepareAndFixupParam root(nullptr, nullptr);
    root.CTEs() = VisibleCTEs;
    root.Sources() = OuterSources;
    Visit(Node, &root);
}

bool TvqPrepareAndFixupVisitor::IsBound(const TSQLFromSource *Source) const
{
    return FBoundSources && FBoundSources->contains(const_cast<TSQLFromSource *>(Source));
}

std::unique_ptr<TastVisitParam> TvqPrepareAndFixupVisitor::EnterNode(TastNodeBase *Node, TastNodeBase *Parent,
                                                                     TastVisitParam *Param)
{
    auto *parentScope = static_cast<TvqPrepareAndFixupParam *>(Param);
    auto scope = std::make_unique<TvqPrepareAndFixupParam>(parentScope, Node);
    try {
        TastContextBase *context = Node->Context();
        if (NodeAs<TSQLSubSelectStatement>(Node) || NodeAs<TSQLSubQuerySelectExpression>(Node))
            scope->OpenScope();
        else if (auto *object = NodeAs<TSQLFromObject>(Node)) {
            if (object->ObjectName)
                object->ObjectName->SetSource(object);
        } else if (auto *function = NodeAs<TSQLFromFunction>(Node)) {
            if (function->Name)
                function->Name->SetSource(function);
        } else if (NodeAs<TSQLOrderByClause>(Node)) {
            auto *block = NodeAs<TSQLSubQuerySelectExpression>(Parent);
            if (AllowsOrderByAlias(context) && block && block->SelectItems) {
                scope->OrderByAliases = std::make_unique<QList<TSQLSelectItemExpression *>>();
                for (int i = 0; i < block->SelectItems->GetCount(); ++i) {
                    auto *item = NodeAs<TSQLSelectItemExpression>(block->SelectItems->GetItem(i));
                    if (item && item->Alias && NodeAs<TastTokenIdentifier>(item->Alias->Name.get()))
                        scope->OrderByAliases->append(item);
                }
            }
        } else if (auto *orderItem = NodeAs<TSQLOrderByItem>(Node)) {
            if (AllowsOrderByAlias(context) && parentScope && parentScope->OrderByAliases) {
                auto *expression = dynamic_cast<TSQLExpressionColumn *>(orderItem->Expression.get());
                TSQLObjectColumn *column = expression ? expression->Column.get() : nullptr;
                TastTokenIdentifier *name =
                    column && column->GetCount() == 1 ? IdentifierPart(column, 0) : nullptr;
                if (name) {
                    const auto &aliases = *parentScope->OrderByAliases;
                    for (qsizetype i = aliases.size() - 1; i >= 0; --i) {
                        auto *alias = static_cast<TastTokenIdentifier *>(aliases[i]->Alias->Name.get());
                        if (context->SameIdentifiers(alias, name)) {
                            if (!FAliasColumns)
                                FAliasColumns = std::make_unique<QList<TSQLObjectColumn *>>();
                            FAliasColumns->append(column);
                            break;
                        }
                    }
                }
            }
        }
    } catch (...) {
        // A node that cannot be entered is walked without a scope of its own.
        return nullptr;
    }
    return scope;
}

TSQLWithClauseItem *TvqPrepareAndFixupVisitor::EnclosingCTE(TvqPrepareAndFixupParam *Start) const
{
    TvqPrepareAndFixupParam *p = Start;
    while (p && p->Node() &&
           (NodeAs<TSQLSubQuerySelectExpression>(p->Node()) || NodeAs<TSQLSubQueryExpressions>(p->Node())))
        p = p->Parent();
    return p ? NodeAs<TSQLWithClauseItem>(p->Node()) : nullptr;
}

TastNodeList TvqPrepareAndFixupVisitor::GetChildren(TastNodeBase *Node, TastVisitParam *ChildParam,
                                                    TastNodeBase *Parent, TastVisitParam *Param)
{
    TastNodeList list = TastNodeVisitor::GetChildren(Node, ChildParam, Parent, Param);
    auto *scope = static_cast<TvqPrepareAndFixupParam *>(ChildParam);
    auto *parentScope = static_cast<TvqPrepareAndFixupParam *>(Param);

    if (auto *statement = NodeAs<TSQLSubSelectStatement>(Node)) {
        // The CTEs of a CTE's own WITH are visited (twice each) on its first visit: walked again on its
        // second, every level of such nesting doubled the walk of all the levels inside it.
        auto *cte = NodeAs<TSQLWithClauseItem>(Parent);
        if (cte && statement->With && FRegisteredCTEs && FRegisteredCTEs->contains(cte))
            list.removeAll(statement->With.get());
        else
            MoveToFront(list, statement->With.get());
        // The statement-level ORDER BY is bound before any member has put its sources in scope.
        MoveToFront(list, statement->OrderBy.get());
        return list;
    }
    if (auto *block = NodeAs<TSQLSubQuerySelectExpression>(Node)) {
        MoveToFront(list, block->From.get());
        if (block->OrderBy) {
            list.removeAll(block->OrderBy.get());
            list.append(block->OrderBy.get());
        }
        // A recursive CTE: its first block is built on the first visit, the others on the second.
        if (TSQLWithClauseItem *cte = EnclosingCTE(scope ? scope->Parent() : parentScope)) {
            const bool registered = FRegisteredCTEs && FRegisteredCTEs->contains(cte);
            const bool first = cte->Statement && cte->Statement->GetFirstSelectExpression() == block;
            if ((!registered && !first) || (registered && first))
                list.clear();
        }
        return list;
    }
    if (auto *with = NodeAs<TSQLWithClause>(Node)) {
        TastNodeList items;
        for (int i = 0; i < with->GetCount(); ++i)
            items.append(with->GetItem(i));
        RemoveEach(list, items);
        // Every CTE is visited twice.
        list = items + list + items;
        return list;
    }
    if (auto *source = NodeAs<TSQLFromSource>(Node)) {
        if (IsBound(source)) {
            list.clear();
            if (source->JoinCondition)
                list.append(source->JoinCondition.get());
            return list;
        }
        if (source->JoinCondition)
            list.removeAll(source->JoinCondition.get());
        if (auto *group = NodeAs<TSQLFromGroup>(source)) {
            TastNodeList items;
            for (int i = 0; i < group->GetCount(); ++i)
                items.append(group->GetItem(i));
            RemoveEach(list, items);
            list = items + list;
        }
        // Each source twice in a row: bound on the first visit, its ON condition walked on the second.
        TastNodeList doubled;
        for (TastNodeBase *child : list) {
            doubled.append(child);
            if (NodeAs<TSQLFromSource>(child))
                doubled.append(child);
        }
        return doubled;
    }
    return list;
}

void TvqPrepareAndFixupVisitor::LeaveNode(TastNodeBase *Node, TastVisitParam *ChildParam,
                                          TastNodeBase *Parent, TastVisitParam *Param)
{
    Q_UNUSED(Parent);
    auto *scope = static_cast<TvqPrepareAndFixupParam *>(ChildParam);
    if (!scope)
        scope = static_cast<TvqPrepareAndFixupParam *>(Param);

    if (NodeAs<TSQLSubSelectStatement>(Node))
        return;
    if (auto *block = NodeAs<TSQLSubQuerySelectExpression>(Node)) {
        BuildResultFields(block);
        return;
    }
    if (auto *item = NodeAs<TSQLWithClauseItem>(Node)) {
        if (!FRegisteredCTEs)
            FRegisteredCTEs = std::make_unique<QSet<TSQLWithClauseItem *>>();
        if (FRegisteredCTEs->contains(item))
            return;
        FRegisteredCTEs->insert(item);
        BuildCTEFields(item);
        if (scope)
            scope->CTEs().append(item);
        return;
    }
    if (auto *source = NodeAs<TSQLFromSource>(Node)) {
        if (!FBoundSources)
            FBoundSources = std::make_unique<QSet<TSQLFromSource *>>();
        if (NodeAs<TSQLFromGroup>(source)) {
            FBoundSources->insert(source);
            return;
        }
        if (FBoundSources->contains(source))
            return;
        if (auto *object = NodeAs<TSQLFromObject>(source))
            BindFromObject(object, scope);
        else if (auto *function = NodeAs<TSQLFromFunction>(source))
            BindFromFunction(function);
        else
            LoadSourceFields(source);
        if (scope)
            scope->Sources().append(source);
        FBoundSources->insert(source);
        return;
    }
    if (auto *column = NodeAs<TSQLObjectColumn>(Node)) {
        BindColumn(column, scope);
        return;
    }
    if (auto *name = NodeAs<TSQLDatabaseObject>(Node)) {
        BindDatabaseObject(name, scope);
        return;
    }
    DescribeParameters(Node);
}

void TvqPrepareAndFixupVisitor::BindFromObject(TSQLFromObject *Source, TvqPrepareAndFixupParam *Scope)
{
    TastContextBase *context = Source->Context();
    Source->CTE = nullptr;
    Source->SetMetadataObject(nullptr);
    TSQLDatabaseObject *name = Source->ObjectName.get();
    TastTokenIdentifier *single = name && name->GetCount() == 1 ? IdentifierPart(name, 0) : nullptr;
    if (single && Scope && context)
        Source->CTE = FindCTE(Scope->CTEs(), *context, *single);
    if (!Source->CTE && name)
        if (TvqMetadataContainer *container = ContainerOf(context)) {
            TvqMetadataObject *object = single ? container->FindObjectByAltName(single) : nullptr;
            if (!object)
                object = container->FindObject(name);
            Source->SetMetadataObject(object);
        }
    LoadSourceFields(Source);
    if (name)
        name->SetSource(Source);
}

TSQLWithClauseItem *TvqPrepareAndFixupVisitor::FindCTE(const TvqCTEList &CTEs, const TastContextBase &Context,
                                                       const TastTokenIdentifier &Name)
{
    // The CTEs the run was given lead the list (no scope cuts it back further); those after them are the
    // CTEs the run met.
    const qsizetype given = std::min(FGivenCTEs, CTEs.size());
    const TastContextBase::TIdentifierMatch sameName(Context, Name);
    const auto walk = [&](qsizetype From, qsizetype To) -> TSQLWithClauseItem * {
        for (qsizetype i = To - 1; i >= From; --i) {
            ++vqLookupSteps::GCount;
            if (CTEs[i]->Name && sameName(*CTEs[i]->Name))
                return CTEs[i];
        }
        return nullptr;
    };
    std::optional<QString> key;
    const auto keyOf = [&]() -> const QString & {
        if (!key)
            key = Context.IdentifierKey(Name);
        return *key;
    };
    if (CTEs.size() - given < TvqCTENames::KFewCTEs) {
        if (TSQLWithClauseItem *met = walk(given, CTEs.size()))
            return met;
    } else if (const qsizetype place = MetCTEs(CTEs, given, Context).FindLast(keyOf(), CTEs.size());
               place >= 0) {
        return CTEs[place];
    }
    if (!FKeptCTEs || !FKeptCTEs->Answers(Context))
        return walk(0, given);
    const qsizetype place = FKeptCTEs->FKeys->FindLast(keyOf(), given);
    return place >= 0 ? CTEs[place] : nullptr;
}

TvqCTENames::TKeys &TvqPrepareAndFixupVisitor::MetCTEs(const TvqCTEList &CTEs, qsizetype From,
                                                       const TastContextBase &Context)
{
    const int rule = KeyRuleOf(Context);
    if (!FMetCTEs || FMetCTEs->Rule != rule || FMetCTEs->From != From)
        FMetCTEs = std::make_unique<TvqCTENames::TKeys>(rule, From);
    TvqCTENames::TKeys &keys = *FMetCTEs;
    keys.CutTo(HeldPrefix(keys.Indexed, CTEs, size_t(From)));
    for (qsizetype place = From + qsizetype(keys.Indexed.size()); place < CTEs.size(); ++place)
        keys.Enter(Context, CTEs[place], place);
    return keys;
}

void TvqPrepareAndFixupVisitor::BindFromFunction(TSQLFromFunction *Source)
{
    TastContextBase *context = Source->Context();
    Source->SetMetadataObject(nullptr);
    TSQLDatabaseObject *name = Source->Name.get();
    if (name)
        if (TvqMetadataContainer *container = ContainerOf(context)) {
            TastTokenIdentifier *single = name->GetCount() == 1 ? IdentifierPart(name, 0) : nullptr;
            TvqMetadataObject *object =
                single ? container->FindObjectByAltNameStr(IdentifierLookupText(context, single), false)
                       : nullptr;
            if (!object)
                object = container->FindObject(name);
            Source->SetMetadataObject(object);
        }
    LoadSourceFields(Source);
    if (name)
        name->SetSource(Source);
}

void TvqPrepareAndFixupVisitor::CountFields(qsizetype Count, bool Stars)
{
    (Stars ? FStarFields : FMadeFields) += Count;
    if (FStarFields + FMadeFields > kMaxBoundFields)
        throw vqTooManyBoundFieldsError(FStarFields >= FMadeFields);
}

void TvqPrepareAndFixupVisitor::CountLookedUpFields(std::uint64_t Start)
{
    FLookedUpFields += qsizetype(vqLookupSteps::GCount - Start);
    if (FLookedUpFields > kMaxLookedUpFields)
        throw vqTooManyLookedUpFieldsError();
}

int TvqPrepareAndFixupVisitor::LookUpField(TastContextBase *Context, const TSQLQualifiedName *Column,
                                           const TvqMetadataFieldsList *Fields)
{
    const std::uint64_t start = vqLookupSteps::GCount;
    const int index = FindFieldIndex(Context, Column, Fields);
    CountLookedUpFields(start);
    return index;
}

int TvqPrepareAndFixupVisitor::LookUpName(const TSQLFromSource *Source, const TSQLQualifiedName *Column)
{
    const TvqMetadataFieldsList *fields = Source ? Source->Fields() : nullptr;
    if (!fields)
        return -1;
    const std::uint64_t start = vqLookupSteps::GCount;
    const int index = fields->IndexOfName(Column);
    CountLookedUpFields(start);
    return index;
}

void TvqPrepareAndFixupVisitor::LoadSourceFields(TSQLFromSource *Source)
{
    // The sources of one table share the list the first of them made, with its statistics; those of a CTE
    // or derived table share the list of its fields (the source loads it so).
    auto *object = NodeAs<TSQLFromObject>(Source);
    const TvqMetadataObject *table = object && !object->CTE ? object->GetMetadataObject() : nullptr;
    bool made = !NodeAs<TSQLFromQuery>(Source) && !(object && object->CTE);
    if (table) {
        if (!FObjectFields)
            FObjectFields =
                std::make_unique<QHash<const TvqMetadataObject *, std::shared_ptr<TvqMetadataFieldsList>>>();
        if (const auto It = FObjectFields->constFind(table); It != FObjectFields->cend()) {
            Source->ShareFields(*It);
            made = false;
        } else {
            Source->LoadFields(FConnection);
            FObjectFields->insert(table, Source->SharedFields());
        }
    } else {
        Source->LoadFields(FConnection);
    }
    if (!Source->ColumnAliases) {
        if (const TvqMetadataFieldsList *fields = Source->Fields(); fields->FromStars() || made)
            CountFields(fields->GetCount(), fields->FromStars());
        return;
    }
    // Other names: a list of the source's own.
    TvqMetadataFieldsList *fields = Source->OwnFields();
    CountFields(std::max(fields->GetCount(), Source->ColumnAliases->GetCount()), fields->FromStars());
    for (int i = 0; i < Source->ColumnAliases->GetCount(); ++i) {
        TvqMetadataField *field = i < fields->GetCount() ? fields->GetField(i) : fields->AddField();
        if (TastToken *alias = Source->ColumnAliases->TastTokenList::GetItem(i))
            field->SetNameFromToken(alias);
    }
}

struct TvqPrepareAndFixupVisitor::TSourceNames
{
    TSQLFromObject *Object = nullptr;
    // The alias when it is not empty, and its key.
    TastTokenIdentifier *Alias = nullptr;
    QString AliasKey;
    // The object name's own (rightmost) part when it is an identifier, and its key.
    TastTokenIdentifier *ObjectPart = nullptr;
    QString ObjectPartKey;
    // The object name's leftmost part, and its key when it is an identifier.
    TastToken *ObjectLeft = nullptr;
    std::optional<QString> ObjectLeftKey;
};

const TvqPrepareAndFixupVisitor::TSourceNames &TvqPrepareAndFixupVisitor::NamesOf(TSQLFromSource *Source)
{
    if (!FSourceNames)
        FSourceNames = std::make_unique<QHash<const TSQLFromSource *, TSourceNames>>();
    auto It = FSourceNames->find(Source);
    if (It != FSourceNames->end())
        return *It;
    TastContextBase *context = Source->Context();
    TSourceNames names;
    names.Object = dynamic_cast<TSQLFromObject *>(Source);
    if (TastTokenIdentifier *alias = Source->AliasName(); !IsEmptyIdentifier(alias)) {
        names.Alias = alias;
        names.AliasKey = context->IdentifierKey(*alias);
    }
    if (names.Object && names.Object->ObjectName && names.Object->ObjectName->GetCount() > 0) {
        const TSQLQualifiedName *name = names.Object->ObjectName.get();
        if ((names.ObjectPart = IdentifierPart(name, 0)))
            names.ObjectPartKey = context->IdentifierKey(*names.ObjectPart);
        names.ObjectLeft = Qualifier(name);
        if (auto *left = dynamic_cast<TastTokenIdentifier *>(names.ObjectLeft))
            names.ObjectLeftKey = context->IdentifierKey(*left);
    }
    return *FSourceNames->insert(Source, std::move(names));
}

namespace {

// The keys of Name's parts from the leftmost on, after Keys; false when a part is no identifier.
bool AppendPartKeys(TastContextBase *Context, const TSQLQualifiedName *Name, std::vector<QString> &Keys)
{
    for (int i = Name->GetCount() - 1; i >= 0; --i) {
        auto *part = NodeAs<TastTokenIdentifier>(Name->GetItem(i));
        if (!part)
            return false;
        Keys.push_back(Context->IdentifierKey(*part));
    }
    return true;
}

// The first Count keys as one text, each after its length, so that no two lists of keys read alike.
QString NameKeys(const std::vector<QString> &Keys, size_t Count)
{
    QString text;
    for (size_t i = 0; i < Count; ++i)
        text += QString::number(Keys[i].size()) + QLatin1Char(':') + Keys[i];
    return text;
}

} // namespace

// The index of the sources in scope by the names a qualified column may give them. Each list of places
// is in ascending order, so a column asks the few lists its names select for their last places.
struct TvqPrepareAndFixupVisitor::TSourceIndex
{
    using TPlaces = std::vector<qsizetype>;
    using TByKey = std::unordered_map<QString, TPlaces>;

    const TvqSourceList *List = nullptr;
    // The sources indexed, as they stood in List.
    std::vector<TSQLFromSource *> Indexed;
    // The place lists each indexed source entered, from EntriesStart of its place on.
    std::vector<TPlaces *> Entries;
    std::vector<size_t> EntriesStart;
    static constexpr size_t KNoPlace = ~size_t(0);
    // The first place whose source reads names in another context than the first source, if any:
    // alternate names are keyed in the sources' context, and a column compares them in its own.
    size_t MixedFrom = KNoPlace;

    TByKey AliasKeys;      // sources with an alias
    TByKey AltNameKeys;    // sources without an alias, by their metadata object's alternate name
    TByKey ObjectParts[2]; // objects by their own name part (a name of one part: by it); [1] aliased
    TByKey FullNames[2];   // objects named in several parts, by all of them (NameKeys)
    TPlaces OtherNames[2]; // objects with a name part that is no identifier
    TPlaces AliasedAltNames;
    TPlaces MultiPartFields; // sources with a field named in more than one part
    TPlaces Functions;       // function calls, whose names are not indexed
    // For unqualified columns: sources by the keys of their fields' names of one identifier and of their
    // fields' alternate names; those with a field named by one part that is no identifier (compared by
    // text); those whose fields are unknown, where such a column stops.
    TByKey FieldNames;
    TPlaces OtherFieldNames;
    TPlaces NoFields;

    void Clear() { *this = TSourceIndex(); }

    void Enter(TPlaces &Places, qsizetype Place)
    {
        Places.push_back(Place);
        Entries.push_back(&Places);
    }

    // Drops the places from Count on.
    void CutTo(size_t Count)
    {
        if (Count >= Indexed.size())
            return;
        for (size_t i = EntriesStart[Count]; i < Entries.size(); ++i)
            Entries[i]->pop_back();
        Entries.resize(EntriesStart[Count]);
        EntriesStart.resize(Count);
        Indexed.resize(Count);
        if (MixedFrom >= Count)
            MixedFrom = KNoPlace;
    }

    // Whether a column read in Context finds by the index what it finds by walking the sources.
    bool Answers(const TastContextBase *Context) const
    {
        return MixedFrom == KNoPlace && (Indexed.empty() || Indexed[0]->Context() == Context);
    }

    static const TPlaces *Find(const TByKey &Map, const QString &Key)
    {
        const auto It = Map.find(Key);
        return It == Map.end() ? nullptr : &It->second;
    }
};

const TvqPrepareAndFixupVisitor::TSourceIndex &
TvqPrepareAndFixupVisitor::IndexOf(const TvqSourceList &Sources)
{
    if (!FSourceIndex)
        FSourceIndex = std::make_unique<TSourceIndex>();
    TSourceIndex &index = *FSourceIndex;
    if (index.List != &Sources) {
        index.Clear();
        index.List = &Sources;
    }
    const size_t size = size_t(Sources.size());
    const size_t valid = HeldPrefix(index.Indexed, Sources, 0);
    index.CutTo(valid);
    std::vector<QString> keys; // the keys of one source's fields, its capacity kept for the next
    for (size_t place = valid; place < size; ++place) {
        ++vqLookupSteps::GCount;
        TSQLFromSource *s = Sources[qsizetype(place)];
        const TSourceNames &names = NamesOf(s);
        const int aliased = names.Alias ? 1 : 0;
        const qsizetype p = qsizetype(place);
        if (place > 0 && s->Context() != index.Indexed[0]->Context() &&
            index.MixedFrom == TSourceIndex::KNoPlace)
            index.MixedFrom = place;
        index.Indexed.push_back(s);
        index.EntriesStart.push_back(index.Entries.size());
        if (names.Alias)
            index.Enter(index.AliasKeys[names.AliasKey], p);
        if (const TastTokenIdentifier *altName = AltNameOf(s)) {
            if (names.Alias)
                index.Enter(index.AliasedAltNames, p);
            else
                index.Enter(index.AltNameKeys[s->Context()->IdentifierKey(*altName)], p);
        }
        if (names.Object && names.ObjectPart)
            index.Enter(index.ObjectParts[aliased][names.ObjectPartKey], p);
        // A name of one identifier is found by its own part.
        if (names.Object && names.ObjectLeft &&
            (names.Object->ObjectName->GetCount() > 1 || !names.ObjectPart)) {
            std::vector<QString> keys;
            if (AppendPartKeys(s->Context(), names.Object->ObjectName.get(), keys))
                index.Enter(index.FullNames[aliased][NameKeys(keys, keys.size())], p);
            else
                index.Enter(index.OtherNames[aliased], p);
        }
        if (dynamic_cast<TSQLFromFunction *>(s))
            index.Enter(index.Functions, p);
        const TvqMetadataFieldsList *fields = s->Fields();
        if (!fields || fields->GetCount() == 0) {
            index.Enter(index.NoFields, p);
            continue;
        }
        bool multiPart = false;
        bool otherName = false;
        keys.clear();
        for (int i = 0; i < fields->GetCount(); ++i) {
            const TvqMetadataField *field = fields->GetField(i);
            if (const TSQLQualifiedName *name = field->Name(); name && name->GetCount() > 1)
                multiPart = true;
            else if (name && name->GetCount() == 1) {
                if (auto *part = NodeAs<TastTokenIdentifier>(name->GetItem(0)))
                    keys.push_back(s->Context()->IdentifierKey(*part));
                else if (name->GetItem(0))
                    otherName = true;
            }
            // Every field has its alternate name's identifier (made with the field).
            if (!field->AltName().isEmpty())
                keys.push_back(s->Context()->IdentifierKey(*field->AltNameId()));
        }
        if (multiPart)
            index.Enter(index.MultiPartFields, p);
        if (otherName)
            index.Enter(index.OtherFieldNames, p);
        // A source enters the list of a key once, however many of its fields give it.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const QString &key : keys)
            index.Enter(index.FieldNames[key], p);
    }
    return index;
}

namespace {

// The places below Below of several ascending lists, each once, from the last.
class TPlacesFromLast
{
public:
    explicit TPlacesFromLast(qsizetype Below) : FBelow(Below) {}
    void Add(const std::vector<qsizetype> *Places)
    {
        if (!Places)
            return;
        const size_t left =
            size_t(std::lower_bound(Places->begin(), Places->end(), FBelow) - Places->begin());
        if (left > 0)
            FCursors.push_back({Places, left});
    }
    // The next place, or -1.
    qsizetype Next()
    {
        qsizetype best = -1;
        for (const TCursor &cursor : FCursors)
            if (cursor.Left > 0)
                best = std::max(best, (*cursor.Places)[cursor.Left - 1]);
        for (TCursor &cursor : FCursors)
            if (cursor.Left > 0 && (*cursor.Places)[cursor.Left - 1] == best)
                --cursor.Left;
        return best;
    }

private:
    struct TCursor
    {
        const std::vector<qsizetype> *Places = nullptr;
        size_t Left = 0;
    };
    qsizetype FBelow;
    std::vector<TCursor> FCursors;
};

// Below this many sources in scope a column walks them all: the index would cost more than it saves. Above,
// the last few are walked first: a column of an ON condition mostly names one of them.
constexpr qsizetype KIndexedSources = 16;
constexpr qsizetype KWalkedSources = 8;
constexpr qsizetype KFarStepsPerSource = 4;

// The first place of Sources a lookup asks through the index, or 0 when it walks them all.
qsizetype FarPlaces(const TvqSourceList &Sources)
{
    return Sources.size() >= KIndexedSources ? Sources.size() - KWalkedSources : 0;
}

// Asks Take of Sources from the last on until it returns true (it took the source, or no source before it
// may be taken): the places from Far on one by one, then those below Far that Select adds from the index
// IndexOf() gives, or, without one, all of them one by one. Whether Take returned true.
template <class TIndexOf, class TSelect, class TTake>
bool AskFromLast(const TvqSourceList &Sources, qsizetype Far, TIndexOf &&IndexOf, TSelect &&Select,
                 TTake &&Take)
{
    auto walk = [&](qsizetype From, qsizetype To) {
        for (qsizetype i = To - 1; i >= From; --i) {
            ++vqLookupSteps::GCount;
            if (Take(Sources[i]))
                return true;
        }
        return false;
    };
    if (walk(Far, Sources.size()))
        return true;
    if (Far == 0)
        return false;
    const auto *index = IndexOf();
    if (!index)
        return walk(0, Far);
    TPlacesFromLast places(Far);
    Select(places, *index);
    for (qsizetype place; (place = places.Next()) >= 0;) {
        ++vqLookupSteps::GCount;
        if (Take(Sources[place]))
            return true;
    }
    return false;
}

// Adds Key to Keys unless it is there: a column's prefixes may give the same first part several times.
void AddKey(std::vector<QString> &Keys, QString Key)
{
    if (std::find(Keys.begin(), Keys.end(), Key) == Keys.end())
        Keys.push_back(std::move(Key));
}

} // namespace

const TvqPrepareAndFixupVisitor::TSourceIndex *
TvqPrepareAndFixupVisitor::FarIndex(const TvqSourceList &Sources, qsizetype Far,
                                    const TastContextBase *Context)
{
    if (FFarSteps < KFarStepsPerSource * Sources.size() && !FSourceIndex) {
        FFarSteps += Far;
        return nullptr;
    }
    const TSourceIndex &index = IndexOf(Sources);
    return index.Answers(Context) ? &index : nullptr;
}

void TvqPrepareAndFixupVisitor::BindColumn(TSQLObjectColumn *Column, TvqPrepareAndFixupParam *Scope)
{
    if (FAliasColumns && FAliasColumns->contains(Column))
        return;
    if (!Scope || Column->GetCount() == 0)
        return;
    TastContextBase *context = Column->Context();
    if (!context)
        return;
    const TvqSourceList &sources = Scope->Sources();
    const int parts = Column->GetCount();
    // The leftmost part: a qualified column's qualifier; an unqualified column's own name, whose key finds
    // the sources with a field of that name in the index.
    TastTokenIdentifier *leftPart = QualifierIdentifier(Column);
    const QString leftKey = leftPart ? context->IdentifierKey(*leftPart) : QString();
    TSQLFromSource *taken = nullptr;
    int absorb = 0;
    bool dropLink = false;
    // MatchObjectName finds nothing unless the object's leftmost part is the column's leftmost part or
    // the default database's: told apart by keys where both are identifiers, before it is asked.
    const TSQLQualifiedName *database = parts > 1 ? DefaultDatabase(context) : nullptr;
    TastToken *databaseLeft = database && database->GetCount() > 0 ? Qualifier(database) : nullptr;
    auto keyOf = [&](TastToken *Part) -> std::optional<QString> {
        if (auto *identifier = dynamic_cast<TastTokenIdentifier *>(Part))
            return context->IdentifierKey(*identifier);
        return std::nullopt;
    };
    const std::optional<QString> referenceLeftKey = parts > 1 ? keyOf(Qualifier(Column)) : std::nullopt;
    const std::optional<QString> databaseLeftKey = databaseLeft ? keyOf(databaseLeft) : std::nullopt;
    auto matchObjectName = [&](const TSourceNames &Names) {
        if (!Names.ObjectLeft)
            return -1;
        const bool mayMatch =
            !Names.ObjectLeftKey || !referenceLeftKey || *Names.ObjectLeftKey == *referenceLeftKey ||
            (databaseLeft && (!databaseLeftKey || *Names.ObjectLeftKey == *databaseLeftKey));
        return mayMatch ? MatchObjectName(context, Column, Names.Object->ObjectName.get()) : -1;
    };

    // Whether s, asked from the last source on, is the column's: by alias, alternate name, object name
    // part or full object name where it has no alias, or by a field named like the column. An unqualified
    // column that cannot be told apart from one of a source with unknown fields stays unbound.
    auto takeByAnyName = [&](TSQLFromSource *s) {
        const TSourceNames &names = NamesOf(s);
        const bool hasAlias = names.Alias != nullptr;
        TSQLFromObject *object = names.Object;
        const TvqMetadataFieldsList *fields = s->Fields();
        if (parts == 1 && (!fields || fields->GetCount() == 0))
            return true;
        if (parts > 1 && hasAlias && leftPart && leftKey == names.AliasKey) {
            taken = s;
            absorb = 1;
        } else if (!hasAlias && parts == 2 && leftPart && AltNameOf(s) &&
                   context->SameIdentifiers(leftPart, AltNameOf(s))) {
            taken = s;
            absorb = 1;
        } else if (object && !hasAlias && names.ObjectPart && parts == 2 && leftPart &&
                   leftKey == names.ObjectPartKey) {
            taken = s;
            absorb = 1;
        } else if (object && !hasAlias && parts > 1) {
            const int n = matchObjectName(names);
            if (n >= 0) {
                taken = s;
                absorb = n;
                dropLink = true;
            } else if (LookUpField(context, Column, fields) >= 0)
                taken = s;
        } else if (LookUpField(context, Column, fields) >= 0)
            taken = s;
        return taken != nullptr;
    };
    // Whether s is a source with an alias that the column names by its metadata or object name instead.
    auto takeAliasedByName = [&](TSQLFromSource *s) {
        const TSourceNames &names = NamesOf(s);
        if (!names.Alias)
            return false;
        const TastTokenIdentifier *altName = AltNameOf(s);
        if (altName && Qualifier(Column)->Text().compare(altName->Text(), Qt::CaseInsensitive) == 0) {
            taken = s;
            absorb = 1;
        } else if (names.ObjectPart && parts == 2 && leftPart && leftKey == names.ObjectPartKey) {
            taken = s;
            absorb = 1;
        } else if (names.Object) {
            const int n = matchObjectName(names);
            if (n >= 0) {
                taken = s;
                absorb = n;
                dropLink = true;
            }
        }
        return taken != nullptr;
    };

    // The keys of the names of objects the column may name: its leading parts after each prefix
    // MatchObjectName tries (of one part in objectParts, the first being the qualifier); false where a
    // part is no identifier, and the index cannot tell.
    std::vector<QString> objectParts;
    std::vector<QString> objectNames;
    auto findObjectNames = [&] {
        std::vector<QString> reference;
        if (!AppendPartKeys(context, Column, reference))
            return false;
        bool keyed = true;
        ForEachObjectNamePrefix(context, [&](const std::vector<TastToken *> &Prefix) {
            std::vector<QString> keys;
            for (TastToken *part : Prefix) {
                auto *identifier = NodeAs<TastTokenIdentifier>(part);
                if (!identifier) {
                    keyed = false;
                    return true;
                }
                keys.push_back(context->IdentifierKey(*identifier));
            }
            keys.insert(keys.end(), reference.begin(), reference.end());
            AddKey(objectParts, keys[0]);
            for (size_t count = 2; count < keys.size(); ++count)
                AddKey(objectNames, NameKeys(keys, count));
            return false;
        });
        return keyed;
    };

    // Among many sources a column walks the last few, then asks the index for the others: only those whose
    // names or fields' names may match it and, for an unqualified column, those where it stops, from the
    // last, each by the same rules as a walk.
    const qsizetype far = FarPlaces(sources);
    std::optional<const TSourceIndex *> farIndex;
    auto indexOf = [&] {
        if (!farIndex) {
            farIndex = FarIndex(sources, far, context);
            if (*farIndex && (parts == 1 ? !leftPart : !findObjectNames()))
                farIndex = nullptr;
        }
        return *farIndex;
    };
    auto selectByAnyName = [&](TPlacesFromLast &Places, const TSourceIndex &Index) {
        if (parts == 1) {
            Places.Add(TSourceIndex::Find(Index.FieldNames, leftKey));
            Places.Add(&Index.OtherFieldNames);
            Places.Add(&Index.NoFields);
            return;
        }
        Places.Add(TSourceIndex::Find(Index.AliasKeys, leftKey));
        if (parts == 2)
            Places.Add(TSourceIndex::Find(Index.AltNameKeys, leftKey));
        for (const QString &part : objectParts)
            Places.Add(TSourceIndex::Find(Index.ObjectParts[0], part));
        for (const QString &name : objectNames)
            Places.Add(TSourceIndex::Find(Index.FullNames[0], name));
        Places.Add(&Index.OtherNames[0]);
        Places.Add(&Index.MultiPartFields);
    };
    auto selectAliasedByName = [&](TPlacesFromLast &Places, const TSourceIndex &Index) {
        Places.Add(&Index.AliasedAltNames);
        for (const QString &part : objectParts)
            Places.Add(TSourceIndex::Find(Index.ObjectParts[1], part));
        for (const QString &name : objectNames)
            Places.Add(TSourceIndex::Find(Index.FullNames[1], name));
        Places.Add(&Index.OtherNames[1]);
    };
    if (!AskFromLast(sources, far, indexOf, selectByAnyName, takeByAnyName) && parts > 1)
        AskFromLast(sources, far, indexOf, selectAliasedByName, takeAliasedByName);
    if (!taken)
        return;
    for (int k = 0; k < absorb && Column->GetCount() > 0; ++k)
        Column->DeleteFirstPart();
    if (dropLink)
        Column->DBLink.reset();
    Column->SetSource(taken);
    const int index = LookUpField(context, Column, taken->Fields());
    if (index < 0)
        return;
    const TvqMetadataField *field = taken->Fields()->GetField(index);
    while (Column->GetCount() > 0)
        Column->DeleteLastPart();
    for (int k = field->Name()->GetCount() - 1; k >= 0; --k)
        Column->AppendPart(astClone(*field->Name()->GetItem(k), context));
    Column->SetMetadataField(field);
}

void TvqPrepareAndFixupVisitor::BindDatabaseObject(TSQLDatabaseObject *Name, TvqPrepareAndFixupParam *Scope)
{
    if (Name->Source() || !Scope)
        return;
    TastContextBase *context = Name->Context();
    if (!context)
        return;
    const TvqSourceList &sources = Scope->Sources();
    TastTokenIdentifier *single = Name->GetCount() == 1 ? IdentifierPart(Name, 0) : nullptr;
    auto ownName = [](TSQLFromSource *S) -> TSQLQualifiedName * {
        if (auto *object = dynamic_cast<TSQLFromObject *>(S))
            return object->ObjectName.get();
        if (auto *function = dynamic_cast<TSQLFromFunction *>(S))
            return function->Name.get();
        return nullptr;
    };
    TSQLFromSource *taken = nullptr;
    auto takeByAnyName = [&](TSQLFromSource *s) {
        TastTokenIdentifier *alias = s->AliasName();
        const bool hasAlias = !IsEmptyIdentifier(alias);
        if (single && hasAlias && context->CompareIdentifiers(*alias, *single) == 0)
            taken = s;
        else if (!hasAlias && single && AltNameOf(s) && context->SameIdentifiers(AltNameOf(s), single))
            taken = s;
        else if (!hasAlias && ownName(s) && context->SameNames(ownName(s), Name))
            taken = s;
        return taken != nullptr;
    };
    auto takeByOwnName = [&](TSQLFromSource *s) {
        if (ownName(s) && context->SameNames(ownName(s), Name))
            taken = s;
        return taken != nullptr;
    };
    // Among many sources the last few are walked, then the index is asked as for a column.
    const qsizetype far = FarPlaces(sources);
    std::vector<QString> keys;
    QString ownKey;
    std::optional<const TSourceIndex *> farIndex;
    auto indexOf = [&] {
        if (!farIndex) {
            farIndex = FarIndex(sources, far, context);
            if (*farIndex && (Name->GetCount() == 0 || !AppendPartKeys(context, Name, keys)))
                farIndex = nullptr;
            else if (*farIndex)
                ownKey = keys.size() == 1 ? keys[0] : NameKeys(keys, keys.size());
        }
        return *farIndex;
    };
    // The sources a name of these parts may be the own name of, aliased ([1]) or not.
    auto addOwnNames = [&](TPlacesFromLast &Places, const TSourceIndex &Index, int Aliased) {
        Places.Add(TSourceIndex::Find(
            keys.size() == 1 ? Index.ObjectParts[Aliased] : Index.FullNames[Aliased], ownKey));
        Places.Add(&Index.OtherNames[Aliased]);
    };
    auto selectByAnyName = [&](TPlacesFromLast &Places, const TSourceIndex &Index) {
        if (single) {
            Places.Add(TSourceIndex::Find(Index.AliasKeys, keys[0]));
            Places.Add(TSourceIndex::Find(Index.AltNameKeys, keys[0]));
        }
        addOwnNames(Places, Index, 0);
        Places.Add(&Index.Functions);
    };
    auto selectByOwnName = [&](TPlacesFromLast &Places, const TSourceIndex &Index) {
        addOwnNames(Places, Index, 0);
        addOwnNames(Places, Index, 1);
        Places.Add(&Index.Functions);
    };
    if (!AskFromLast(sources, far, indexOf, selectByAnyName, takeByAnyName))
        AskFromLast(sources, far, indexOf, selectByOwnName, takeByOwnName);
    if (!taken)
        return;
    Name->SetSource(taken);
    Name->Clear();
}

void TvqPrepareAndFixupVisitor::BuildResultFields(TSQLSubQuerySelectExpression *Block)
{
    // A new list: the one before is shared by the sources and CTEs that read the block.
    TvqMetadataFieldsList *result = Block->NewResultFields();
    if (!Block->SelectItems)
        return;
    auto copySourceFields = [&](TSQLFromSource *Source) {
        const TvqMetadataFieldsList *fields = Source ? Source->Fields() : nullptr;
        if (!fields || fields->GetCount() == 0)
            return;
        CountFields(fields->GetCount(), true);
        result->SetFromStars(true);
        for (int i = 0; i < fields->GetCount(); ++i)
            if (!fields->GetField(i)->IsVirtualCalculatedField())
                result->AddFieldCopy(fields->GetField(i));
    };
    for (int i = 0; i < Block->SelectItems->GetCount(); ++i) {
        TSQLSelectItem *item = Block->SelectItems->GetItem(i);
        if (auto *expressionItem = dynamic_cast<TSQLSelectItemExpression *>(item)) {
            CountFields(1, false);
            TSQLExpressionItem *expression = UnwrapBrackets(expressionItem->Expression.get());
            TastToken *alias = expressionItem->Alias ? expressionItem->Alias->Name.get() : nullptr;
            if (auto *columnExpression = dynamic_cast<TSQLExpressionColumn *>(expression)) {
                TSQLObjectColumn *column = columnExpression->Column.get();
                TSQLFromSource *source = column ? column->Source() : nullptr;
                const int index = LookUpName(source, column);
                TvqMetadataField *field = index >= 0
                                              ? result->AddFieldCopy(source->Fields()->GetField(index))
                                              : result->AddFieldByName(column, ftUnknown, 0, true, false,
                                                                       QString(), QString(), QString());
                field->SetExpression(QString());
                if (alias)
                    field->SetNameFromAlias(expressionItem);
            } else if (alias)
                result->AddFieldByIdentifier(alias);
            else
                result->AddField();
        } else if (auto *tableColumns = dynamic_cast<TSQLSelectItemAllTableColumns *>(item)) {
            if (Block->From && tableColumns->ObjectName && tableColumns->ObjectName->Source())
                copySourceFields(tableColumns->ObjectName->Source());
        } else if (dynamic_cast<TSQLSelectItemAllColumns *>(item)) {
            if (Block->From) {
                std::vector<TSQLFromSource *> sources;
                for (int k = 0; k < Block->From->GetCount(); ++k)
                    AppendSources(Block->From->GetItem(k), sources);
                for (TSQLFromSource *source : sources)
                    copySourceFields(source);
            }
        }
    }
}

void TvqPrepareAndFixupVisitor::BuildCTEFields(TSQLWithClauseItem *Item)
{
    TSQLSubQuerySelectExpression *first =
        Item->Statement ? Item->Statement->GetFirstSelectExpression() : nullptr;
    if (!Item->ColumnList) {
        // The CTE gives the fields of its first block under their names: it shares that block's list.
        if (first)
            Item->ShareResultFields(first->SharedResultFields());
        else
            Item->NewResultFields();
        const TvqMetadataFieldsList *result = Item->ResultFields();
        if (result->FromStars())
            CountFields(result->GetCount(), true);
        const int fieldCount = result->GetCount();
        if (fieldCount == 0 || !CTEColumnListRequired(Item->Context()))
            return;
        // The dialect wants the list: it names the columns the statement gives.
        Item->ColumnList.reset(std::make_unique<TastNodeWithList>(Item->Context()));
        for (int i = 0; i < fieldCount; ++i) {
            const TSQLQualifiedName *name = result->GetField(i)->Name();
            const QString text = name && name->GetCount() > 0 ? name->GetItem(0)->Text() : QString();
            Item->ColumnList->Add(TastTokenIdentifier::CreateWithName(Item->Context(), text, false));
        }
        return;
    }
    // A written list stays as written, whether or not it counts as many columns as the statement gives
    // (the server judges that): its names name the columns, and a name without column adds one.
    TvqMetadataFieldsList *result = Item->NewResultFields();
    if (first)
        result->Assign(first->ResultFields());
    TastNodeWithList *list = Item->ColumnList.get();
    CountFields(std::max(result->GetCount(), list->GetCount()), result->FromStars());
    for (int i = 0; i < list->GetCount(); ++i) {
        TvqMetadataField *field = i < result->GetCount() ? result->GetField(i) : result->AddField();
        if (auto *token = dynamic_cast<TastToken *>(list->GetItem(i)))
            field->SetNameFromToken(token);
    }
}

void TvqPrepareAndFixupVisitor::DescribeParameter(TSQLExpressionParameter *Parameter,
                                                  const QString &OperatorText, TSQLObjectColumn *Column,
                                                  int32_t Number)
{
    TastContextBase *context = Column->Context();
    Parameter->Number = Number;
    Parameter->CompareOperator = OperatorText;
    TastToken *rightmost = Column->GetCount() > 0 ? Column->GetItem(0) : nullptr;
    TSQLFromSource *source = Column->Source();
    if (!source) {
        Parameter->FieldName = NodeText(context, rightmost);
        return;
    }
    if (TastTokenIdentifier *alias = source->AliasName(); !IsEmptyIdentifier(alias))
        Parameter->SourceName = NodeText(context, alias);
    else if (auto *object = dynamic_cast<TSQLFromObject *>(source))
        Parameter->SourceName = NodeText(context, object->ObjectName.get());
    else if (auto *function = dynamic_cast<TSQLFromFunction *>(source))
        Parameter->SourceName = NodeText(context, function->Name.get());
    else
        Parameter->SourceName.clear();
    Parameter->MetadataObject = source->GetMetadataObject();
    Parameter->MetadataField = Column->MetadataField();
    const TvqMetadataFieldsList *fields = source->Fields();
    const int index = LookUpName(source, Column);
    if (index >= 0) {
        const TvqMetadataField *field = fields->GetField(index);
        Parameter->DataType = std::uint8_t(field->FieldType());
        Parameter->FieldName = NodeText(context, field->Name());
    } else
        Parameter->FieldName = NodeText(context, rightmost);
}

void TvqPrepareAndFixupVisitor::DescribeParameters(TastNodeBase *Node)
{
    auto columnOf = [](TSQLExpressionItem *E) -> TSQLObjectColumn * {
        auto *column = NodeAs<TSQLExpressionColumn>(UnwrapBrackets(E));
        return column ? column->Column.get() : nullptr;
    };
    auto parameterOf = [](TSQLExpressionItem *E) {
        return NodeAs<TSQLExpressionParameter>(UnwrapBrackets(E));
    };
    if (auto *binary = NodeAs<TSQLExpressionOperatorBinary>(Node)) {
        if (!binary->IsCondition())
            return;
        TSQLExpressionItem *left = binary->Operand.get();
        TSQLExpressionItem *right = binary->Right.get();
        const QString op = binary->OperatorText();
        if (TSQLObjectColumn *column = columnOf(left); column && parameterOf(right)) {
            DescribeParameter(parameterOf(right), op, column, NextParameterNumber());
        } else if (TSQLObjectColumn *column = columnOf(right); column && parameterOf(left)) {
            // The parameter stands on the left: the operator as seen from the column.
            static const QHash<QString, QString> mirrored = {
                {QStringLiteral("="), QStringLiteral("=")},   {QStringLiteral("<>"), QStringLiteral("<>")},
                {QStringLiteral("!="), QStringLiteral("!=")}, {QStringLiteral(">"), QStringLiteral("<")},
                {QStringLiteral("<"), QStringLiteral(">")},   {QStringLiteral(">="), QStringLiteral("<=")},
                {QStringLiteral("<="), QStringLiteral(">=")}};
            DescribeParameter(parameterOf(left), mirrored.value(op.trimmed()), column, NextParameterNumber());
        }
        return;
    }
    if (auto *between = NodeAs<TSQLExpressionBetween>(Node)) {
        TSQLObjectColumn *column = columnOf(between->Operand.get());
        TSQLExpressionParameter *low = parameterOf(between->Low.get());
        TSQLExpressionParameter *high = parameterOf(between->High.get());
        if (!column || (!low && !high))
            return;
        const int32_t number = NextParameterNumber();
        if (low)
            DescribeParameter(low, between->Negated ? QStringLiteral("<") : QStringLiteral(">="), column,
                              number);
        if (high)
            DescribeParameter(high, between->Negated ? QStringLiteral(">") : QStringLiteral("<="), column,
                              number);
        return;
    }
    if (auto *like = NodeAs<TSQLExpressionLikeTemplate>(Node)) {
        TSQLObjectColumn *column = columnOf(like->Operand.get());
        if (TSQLExpressionParameter *pattern = parameterOf(like->Pattern.get()); column && pattern)
            DescribeParameter(pattern, (like->Negated ? QStringLiteral("Not ") : QString()) + like->Keyword,
                              column, NextParameterNumber());
        return;
    }
    if (auto *in = NodeAs<TSQLExpressionInSet>(Node)) {
        TSQLObjectColumn *column = columnOf(in->Operand.get());
        if (!column || !in->Values)
            return;
        const QString op = in->Negated ? QStringLiteral("Not In") : QStringLiteral("In");
        for (int i = 0; i < in->Values->GetCount(); ++i)
            if (TSQLExpressionParameter *parameter = parameterOf(in->Values->GetItem(i)))
                DescribeParameter(parameter, op, column, NextParameterNumber());
    }
}
