/*
 * Two tree widgets over one query builder share a base that ties them to the builder's lifetime.
 * The first mirrors the structure of the query being edited: it is rebuilt whole, carries
 * expansion and selection over by keys made of model pointers, and brings up the part whose node
 * the user selects. The second lists the metadata container's objects under group nodes and hands
 * them to the design by double click or drag. It logs added and removed objects in FChanges, and
 * Refresh either plays that log onto the existing nodes or rebuilds; one layout object decides
 * visibility, grouping and order for both ways. Nodes hold raw model pointers, so the
 * subscriptions must end while the builder still exists.
 */
#include "builder/design/vqQBTrees.h"

#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBDragController.h"
#include "builder/model/vqAddedObjectLinks.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

TvqTreeView::TvqTreeView(TvqDesignHost *Host, QWidget *Parent)
    : TvqTreeViewBase(Parent), FHost(Host), FBuilder(Host->Builder())
{
    setDragEnabled(false);
    // The slot is kept because RemoveMethod wants it back in the destructor.
    FFreeSlot = FBuilder->BuilderFreeNotification()->AddMethod<&TvqTreeView::BuilderFreedThunk>(this);
}

TvqTreeView::~TvqTreeView()
{
    // A null FBuilder means the builder went first, and its notification must not be touched any
    // more.
    if (FBuilder)
        FBuilder->BuilderFreeNotification()->RemoveMethod<&TvqTreeView::BuilderFreedThunk>(this, FFreeSlot);
}

void TvqTreeView::BuilderFreedThunk(TObject *Sender)
{
    // Runs while FBuilder is still set, because the metadata tree's version unsubscribes through
    // it. Once both pointers are null, methods that test them, such as Refresh and Rebuild, do
    // nothing.
    BuilderFreed(Sender);
    FBuilder = nullptr;
    FHost = nullptr;
}

void TvqTreeView::BuilderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
}

// ---------------------------------------------------------------------------------------------------
// Query-structure tree

TvqTreeViewQueryStructure::TvqTreeViewQueryStructure(TvqDesignHost *Host, QWidget *Parent)
    : TvqTreeView(Host, Parent)
{
    setObjectName(QStringLiteral("QueryStructureTree"));
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TvqTreeViewQueryStructure::SelectionChanged);
}

TvqTreeViewQueryStructure::~TvqTreeViewQueryStructure()
{
    // Every node still watched is alive: a freed one leaves the list as it goes.
    for (auto It = FWatched.cbegin(); It != FWatched.cend(); ++It)
        It.key()->FreeNotification()->RemoveMethod<&TvqTreeViewQueryStructure::NodeFreed>(this, It.value());
}

// Rebuild calls this for each node, and several nodes can share one owner (a select list and its
// field rows), so an owner already in the map is not subscribed a second time.
void TvqTreeViewQueryStructure::Watch(TvqQueryBuilderControlOwner *Owner)
{
    if (Owner && !FWatched.contains(Owner))
        FWatched.insert(Owner,
                        Owner->FreeNotification()->AddMethod<&TvqTreeViewQueryStructure::NodeFreed>(this));
}

// The tree is left as it is here. Its nodes may still carry the freed address, so FGone tells the
// next Rebuild to take no state from them. Leaving FWatched lets a new owner at the same address
// be watched afresh, and clearing FChosen keeps such an owner from being taken for the chosen one.
void TvqTreeViewQueryStructure::NodeFreed(TObject *Sender)
{
    const auto *Owner = static_cast<const TvqQueryBuilderControlOwner *>(Sender);
    FWatched.remove(Owner);
    FGone.insert(Owner);
    if (Owner == FChosen)
        FChosen = nullptr;
}

// The tree's own count lets SelectionChanged and the double click handler tell changes made by
// code from those made by the user.
void TvqTreeViewQueryStructure::BeginUpdate()
{
    ++FUpdateCount;
    TvqTreeViewBase::BeginUpdate();
}

void TvqTreeViewQueryStructure::EndUpdate()
{
    TvqTreeViewBase::EndUpdate();
    // The count drops after the base call, so a selection change raised inside that call still
    // counts as made by code.
    if (FUpdateCount > 0)
        --FUpdateCount;
}

// The cast holds because AddNode takes nothing but control owners as node data.
TvqQueryBuilderControlOwner *TvqTreeViewQueryStructure::NodeOwner(const QTreeWidgetItem *Node)
{
    return static_cast<TvqQueryBuilderControlOwner *>(NodeData(Node));
}

// Besides the owner, column 0 carries the image index under UserRole + 1 and the unions mark under
// UserRole + 2; field rows get their row number under UserRole + 3. KeyOf reads the mark and the
// row back to recognise a node after a rebuild.
QTreeWidgetItem *TvqTreeViewQueryStructure::AddNode(QTreeWidgetItem *Parent, const QString &Caption,
                                                    TvqQueryBuilderControlOwner *Data, int Image,
                                                    bool UnionsNode)
{
    QTreeWidgetItem *Node = AddChildNode(Parent, Data);
    SetNodeText(Node, Caption);
    Node->setData(0, Qt::UserRole + 1, Image);
    Node->setData(0, Qt::UserRole + 2, UnionsNode);
    return Node;
}

void TvqTreeViewQueryStructure::AddSelectContents(QTreeWidgetItem *Parent, TvqUnionSubQuery *Block)
{
    const TvqTreeOptions *O = FBuilder->TreeOptions();
    if (O->ShowFields()) {
        TvqSelectList *List = Block->SelectList();
        QTreeWidgetItem *Fields = AddNode(Parent, O->FieldsNodeText(), List, O->FieldsImageIndex());
        for (int I = 0; I < List->GetCount(); ++I) {
            TvqSelectItem *Row = List->GetItem(I);
            // Skipped rows still count in the numbering below, since SelectionChanged uses the
            // number to find the row in the grid.
            if (!Row->Output() || !Row->Expression())
                continue;
            const QString Alias = Row->GetAliasText();
            QTreeWidgetItem *Node =
                AddNode(Fields,
                        Alias.isEmpty() ? Row->GetExpressionText()
                                        : Alias + QLatin1Char(' ') + Row->GetExpressionText(),
                        List, O->FieldImageIndex());
            // The number starts at 1 so that 0, which toInt gives for a node without this role,
            // can mean "not a field". With three rows of which the second is not output, the nodes
            // carry 1 and 3.
            Node->setData(0, Qt::UserRole + 3, I + 1);
        }
        Fields->setExpanded(O->ExpandFieldsNodes());
    }
    TvqDatasourceGroup *Group = Block->DatasourceGroup();
    if (Group && Group->FromNode() && O->ShowFrom()) {
        QTreeWidgetItem *From = AddNode(Parent, O->FromNodeText(), Group, O->FromImageIndex());
        QList<TvqDatasource *> Sources;
        Group->CollectDatasources(Sources);
        TSQLBuilder *Builder = Block->Context()->DefaultSQLBuilder();
        for (TvqDatasource *D : Sources) {
            TSQLFromSource *S = D->FromSource();
            const QString Text = S ? S->GetSourceSQL(Builder) : QString();
            TastTokenIdentifier *Alias = S ? S->AliasName() : nullptr;
            // The alias comes first, so a source Orders with the alias o reads "o Orders".
            AddNode(From, Alias ? Alias->GetSQL(Builder) + QLatin1Char(' ') + Text : Text, D,
                    O->FromObjImageIndex());
        }
        From->setExpanded(O->ExpandFromNodes());
    }
}

// Adds a marked node for the group, then its SELECTs with their contents, and calls itself for a
// group inside the group. The mark is needed because the outermost group is the subquery itself,
// whose own node carries the same pointer.
void TvqTreeViewQueryStructure::AddUnions(QTreeWidgetItem *Parent, TvqUnionGroup *Group, bool Nested)
{
    const TvqTreeOptions *O = FBuilder->TreeOptions();
    QTreeWidgetItem *Unions = AddNode(Parent, Nested ? QStringLiteral("()") : O->UnionsNodeText(), Group,
                                      O->QueriesImageIndex(), true);
    for (int I = 0; I < Group->GetCount(); ++I) {
        TvqQueryBase *Q = Group->GetItem(I);
        if (auto *G = dynamic_cast<TvqUnionGroup *>(Q)) {
            AddUnions(Unions, G, true);
        } else if (auto *Block = dynamic_cast<TvqUnionSubQuery *>(Q)) {
            QTreeWidgetItem *Node = AddNode(Unions, Block->GetSQL(Block->Context()->DefaultSQLBuilder()),
                                            Block, O->QueriesImageIndex());
            AddSelectContents(Node, Block);
            Node->setExpanded(O->ExpandQueryNodes());
        }
    }
    Unions->setExpanded(O->ExpandQueryNodes());
}

// A subquery of one SELECT shows the contents straight under its own node, so that SELECT has no
// node; Rebuild and SelectNode must then settle for a node further up. With two SELECTs a unions
// node with two children stands in between. Child subqueries follow below the same node.
void TvqTreeViewQueryStructure::AddSubQuery(QTreeWidgetItem *Parent, TvqSubQuery *Query)
{
    const TvqTreeOptions *O = FBuilder->TreeOptions();
    QTreeWidgetItem *Node = AddNode(Parent, Query->GetTabCaption(), Query, O->QueriesImageIndex());
    if (Query->GetCount() == 1 && dynamic_cast<TvqUnionSubQuery *>(Query->GetItem(0)))
        AddSelectContents(Node, static_cast<TvqUnionSubQuery *>(Query->GetItem(0)));
    else
        AddUnions(Node, Query, false);
    for (int I = 0; I < Query->ChildSubQueries().GetCount(); ++I)
        AddSubQuery(Node, Query->ChildSubQueries().GetItem(I));
    Node->setExpanded(O->ExpandQueryNodes());
}

namespace {

// What a node of the structure tree stands for: its model node, a unions node told apart from the node of
// the same group, and a field by its row.
struct TNodeKey
{
    const TvqQueryBuilderControlOwner *Data;
    bool Unions;
    // 0 for a node that is not a field, else the row counted from 1.
    int Row;
    friend bool operator==(const TNodeKey &, const TNodeKey &) = default;
};

// Hashes the same three fields that equality compares, so equal keys hash alike, as QHash
// requires.
size_t qHash(const TNodeKey &Key, size_t Seed = 0)
{
    return qHashMulti(Seed, Key.Data, Key.Unions, Key.Row);
}

bool IsUnionsNode(const QTreeWidgetItem *Node)
{
    return Node->data(0, Qt::UserRole + 2).toBool();
}

// For a select list L the third row gives {L, false, 3} and the fields node {L, false, 0}. For a
// subquery Q the unions node gives {Q, true, 0} and its own node {Q, false, 0}. The pointer is
// compared by address and not followed.
TNodeKey KeyOf(const QTreeWidgetItem *Node)
{
    return {TvqTreeViewQueryStructure::NodeOwner(Node), IsUnionsNode(Node),
            Node->data(0, Qt::UserRole + 3).toInt()};
}

// The node of the SELECT, or of the subquery, that Node lies in.
const QTreeWidgetItem *PartOf(const QTreeWidgetItem *Node)
{
    for (; Node; Node = Node->parent()) {
        TvqQueryBuilderControlOwner *Owner = TvqTreeViewQueryStructure::NodeOwner(Node);
        // The outermost unions node holds the subquery's pointer too; without the test of the mark
        // the climb would stop there, short of the subquery's own node.
        if (dynamic_cast<TvqUnionSubQuery *>(Owner) ||
            (!IsUnionsNode(Node) && dynamic_cast<TvqSubQuery *>(Owner)))
            return Node;
    }
    return nullptr;
}

} // namespace

// Notes expansion and selection by key, clears the tree, builds it from the root query and then
// puts the noted state back on nodes with equal keys. It all happens between BeginUpdate and
// EndUpdate, so the selection set here does not switch the active subquery.
void TvqTreeViewQueryStructure::Rebuild()
{
    TvqQueryBuilder *B = FBuilder;
    if (!B || B->IsDestroying() || !B->TreeOptions()->TreeVisible())
        return;
    BeginUpdate();
    // Only nodes whose model nodes are still there pass their state on.
    QHash<TNodeKey, bool> Expanded;
    std::optional<TNodeKey> Selected;
    for (QTreeWidgetItem *Node : GetAllNodes()) {
        // The owner is gone and its address may already belong to a new one, which must not
        // inherit this state.
        if (FGone.contains(NodeOwner(Node)))
            continue;
        const TNodeKey Key = KeyOf(Node);
        // A node without children is noted as expanded, so when this rebuild gives it its first
        // children it opens. Of several nodes with one key the first met counts.
        if (!Expanded.contains(Key))
            Expanded.insert(Key, Node->childCount() == 0 || Node->isExpanded());
        if (Node->isSelected())
            Selected = Key;
    }
    // Cleared once the old nodes have been read and before new ones are made: an owner now living
    // at one of these addresses has to count as present next time.
    FGone.clear();
    clear();
    AddSubQuery(nullptr, B->RootQuery());
    if (QTreeWidgetItem *Root = GetFirstNode())
        Root->setExpanded(true);
    QHash<TNodeKey, QTreeWidgetItem *> Nodes;
    for (QTreeWidgetItem *Node : GetAllNodes()) {
        const TNodeKey Key = KeyOf(Node);
        if (!Nodes.contains(Key))
            Nodes.insert(Key, Node);
        // A key not noted before keeps the expansion that the options gave the node while it was
        // built.
        if (Node->childCount())
            if (auto It = Expanded.constFind(Key); It != Expanded.cend())
                Node->setExpanded(*It);
        // Each owner put into the tree has to be watched, or its nodes would pass state on after
        // it is freed.
        Watch(NodeOwner(Node));
    }
    // The node the user picked stays while it is there, and so does the node the builder chose, which
    // may be there only now (a design read anew selects its parts before their nodes are made).
    // Otherwise the selection lies in the part the user works on: the node selected when it is inside
    // the active SELECT, else that SELECT's node (its subquery's when a subquery of one SELECT shows the
    // contents directly).
    QTreeWidgetItem *Current = Selected ? Nodes.value(*Selected) : nullptr;
    QTreeWidgetItem *Chosen = nullptr;
    if (!FPicked && FChosen) {
        // The chosen row may have no node, for instance when it is not output; the fields node of
        // its list then stands in for it.
        Chosen = Nodes.value({FChosen, false, FChosenRow});
        if (!Chosen && FChosenRow > 0)
            Chosen = Nodes.value({FChosen, false, 0});
    }
    if (Chosen) {
        Current = Chosen;
    } else if (!FPicked || !Current) {
        // With FPicked still set this is reached only when the picked node is gone. The pick ends
        // here, so that a choice of the builder counts again in the next rebuild.
        FPicked = false;
        QTreeWidgetItem *Part = nullptr;
        if (TvqSubQuery *Query = B->ActiveSubQuery()) {
            if (TvqUnionSubQuery *Block = Query->ActiveUnionSubQuery())
                Part = Nodes.value({Block, false, 0});
            if (!Part)
                Part = Nodes.value({Query, false, 0});
        }
        // With the SELECT A active, a selected field below A stays selected, while one below
        // another SELECT gives way to A's node.
        if (Part && (!Current || PartOf(Current) != Part))
            Current = Part;
    }
    // Has to come before EndUpdate, while SelectionChanged still ignores the change.
    if (Current)
        setCurrentItem(Current);
    EndUpdate();
}

// Selects the node of Owner, or of its field row when Row is above 0 (counted from 1). The choice
// is remembered as well, because the node may not exist yet; Rebuild then looks for it again.
void TvqTreeViewQueryStructure::SelectNode(TvqQueryBuilderControlOwner *Owner, int Row)
{
    // The call comes out of SelectionChanged's own work, and the node the user has just picked
    // must stay.
    if (FPicking)
        return;
    FPicked = false;
    FChosen = Owner;
    FChosenRow = Row;
    Watch(Owner);
    BeginUpdate();
    const QList<QTreeWidgetItem *> Nodes = GetAllNodes();
    // A row without a node falls through to the search by owner below.
    if (Row > 0) {
        auto It = std::find_if(Nodes.begin(), Nodes.end(), [Owner, Row](QTreeWidgetItem *N) {
            return NodeOwner(N) == Owner && N->data(0, Qt::UserRole + 3).toInt() == Row;
        });
        if (It != Nodes.end()) {
            setCurrentItem(*It);
            EndUpdate();
            return;
        }
    }
    // An owner without a node passes the selection to its nearest ancestor that has one; when none
    // has, the selection stays as it is.
    for (TvqQueryBuilderControlOwner *O = Owner; O; O = O->Parent()) {
        auto It =
            std::find_if(Nodes.begin(), Nodes.end(), [O](QTreeWidgetItem *N) { return NodeOwner(N) == O; });
        if (It != Nodes.end()) {
            setCurrentItem(*It);
            break;
        }
    }
    EndUpdate();
}

// Brings up the part of the query that the selected node belongs to: its subquery, its SELECT and,
// for a field, its row in the select list's grid.
void TvqTreeViewQueryStructure::SelectionChanged()
{
    QTreeWidgetItem *Node = currentItem();
    TvqQueryBuilderControlOwner *Owner = NodeOwner(Node);
    TvqQueryBuilder *B = FBuilder;
    // A raised count means that code, such as Rebuild or SelectNode, moved the selection; acting
    // on it would change the active part unasked.
    if (FUpdateCount > 0 || !Owner || !B || B->IsDestroying())
        return;
    // The parts brought up would select their own nodes; the node the user picked stays.
    const QScopedValueRollback<bool> Picking(FPicking, true);
    // Makes Rebuild prefer this node to the one the builder chose, as long as its key turns up
    // again.
    FPicked = true;
    auto ShowBlock = [B](TvqUnionSubQuery *Block) {
        if (!Block || !Block->SubQuery())
            return;
        B->SetActiveSubQuery(Block->SubQuery());
        Block->SubQuery()->SetActiveUnionSubQuery(Block);
    };
    // A union group that is not itself a subquery matches none of these casts, so the active part
    // stays and just the Sync below runs.
    if (auto *Query = dynamic_cast<TvqSubQuery *>(Owner)) {
        B->SetActiveSubQuery(Query);
    } else if (auto *Block = dynamic_cast<TvqUnionSubQuery *>(Owner)) {
        ShowBlock(Block);
    } else if (auto *D = dynamic_cast<TvqDatasource *>(Owner)) {
        ShowBlock(D->UnionSubQuery());
    } else if (auto *List = dynamic_cast<TvqSelectList *>(Owner)) {
        ShowBlock(List->UnionSubQuery());
        // Back to an index from 0: the third row, stored as 3, gives 2. The fields node stores
        // nothing, gives -1 and leaves the grid where it is.
        const int Row = Node->data(0, Qt::UserRole + 3).toInt() - 1;
        if (Row >= 0)
            if (auto *Grid = dynamic_cast<IvqSelectListControl *>(List->GetControl(0))) {
                Grid->SetRowIndex(Row);
                Grid->SetColIndex(1);
            }
    }
    if (FHost)
        FHost->Sync();
}

void TvqTreeViewQueryStructure::showEvent(QShowEvent *Event)
{
    TvqTreeView::showEvent(Event);
    // Rebuild does nothing while the options hide the tree, so what changed in the meantime is
    // picked up on showing.
    Rebuild();
}

void TvqTreeViewQueryStructure::mouseDoubleClickEvent(QMouseEvent *Event)
{
    TvqTreeView::mouseDoubleClickEvent(Event);
    if (FUpdateCount == 0)
        if (TvqQueryBuilderControlOwner *Owner = NodeOwner(currentItem()))
            Owner->ShowProperties();
}

// ---------------------------------------------------------------------------------------------------
// Metadata tree

TvqTreeViewMetadata::TvqTreeViewMetadata(TvqDesignHost *Host, QWidget *Parent) : TvqTreeView(Host, Parent)
{
    setObjectName(QStringLiteral("MetadataTree"));
    TvqQueryBuilder *B = Host->Builder();
    FContainerSlot =
        B->MetadataContainer()->ChangeEvent()->AddMethod<&TvqTreeViewMetadata::ContainerChanged>(this);
    FOptionsSlot =
        B->TreeOptionsMetadata()->ChangeEvent()->AddMethod<&TvqTreeViewMetadata::OptionsChanged>(this);
    // These two events just fill the log FChanges; the nodes follow when the change event calls
    // Refresh.
    FAddedSlot = B->MetadataContainer()->ObjectAdded()->AddMethod<&TvqTreeViewMetadata::ObjectAdded>(this);
    FRemovingSlot =
        B->MetadataContainer()->ObjectRemoving()->AddMethod<&TvqTreeViewMetadata::ObjectRemoving>(this);
    // Whatever empties the tree leaves nothing to add to.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { Forget(); });
}

TvqTreeViewMetadata::~TvqTreeViewMetadata()
{
    // The view's model is freed with the widget's children, after this destructor: its reset must not reach
    // back into the node tables already gone.
    disconnect(model(), nullptr, this, nullptr);
    Unsubscribe();
}

// Needs FBuilder, since the events are reached through it. The slots become -1 at the end, so a
// second call does nothing.
void TvqTreeViewMetadata::Unsubscribe()
{
    if (!FBuilder || FContainerSlot < 0)
        return;
    FBuilder->MetadataContainer()->ChangeEvent()->RemoveMethod<&TvqTreeViewMetadata::ContainerChanged>(
        this, FContainerSlot);
    FBuilder->TreeOptionsMetadata()->ChangeEvent()->RemoveMethod<&TvqTreeViewMetadata::OptionsChanged>(
        this, FOptionsSlot);
    FBuilder->MetadataContainer()->ObjectAdded()->RemoveMethod<&TvqTreeViewMetadata::ObjectAdded>(this,
                                                                                                  FAddedSlot);
    FBuilder->MetadataContainer()->ObjectRemoving()->RemoveMethod<&TvqTreeViewMetadata::ObjectRemoving>(
        this, FRemovingSlot);
    FContainerSlot = FOptionsSlot = FAddedSlot = FRemovingSlot = -1;
}

void TvqTreeViewMetadata::BuilderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    Unsubscribe();
    // Empties the node tables too, through the reset handler that calls Forget. The loading node
    // is deleted along with the others, so its pointer has to go as well.
    clear();
    FLoadingNode = nullptr;
}

void TvqTreeViewMetadata::ContainerChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    // Not forced: Refresh returns at once when the container's structure is unchanged.
    Refresh(false);
}

void TvqTreeViewMetadata::OptionsChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    // Forced, because the options decide grouping, captions and order, which single additions and
    // removals cannot bring up to date.
    Refresh(true);
}

// Null for group nodes and the loading node, which store no object; callers use this to tell them
// from real objects.
TvqMetadataObject *TvqTreeViewMetadata::NodeObject(const QTreeWidgetItem *Node)
{
    return static_cast<TvqMetadataObject *>(NodeData(Node));
}

TvqMetadataObject *TvqTreeViewMetadata::SelectedObject() const
{
    return NodeObject(currentItem());
}

namespace {

// The number is also a sort rank: Less subtracts two of them, so tables come before views, then
// procedures, then synonyms. Place leaves out objects that give -1.
int KindOf(const TvqMetadataObject *O)
{
    if (dynamic_cast<const TvqMetadataTable *>(O))
        return 0;
    if (dynamic_cast<const TvqMetadataView *>(O))
        return 1;
    if (dynamic_cast<const TvqMetadataProcedure *>(O))
        return 2;
    if (dynamic_cast<const TvqMetadataSynonym *>(O))
        return 3;
    return -1;
}

struct TKindOptions
{
    QString NodeName;
    bool ShowUser, ShowSystem;
    int UserImage, SystemImage, NodeImage;
};

// The default case serves the synonyms, kind 3. Place turns away negative kinds beforehand, which
// would otherwise end up there.
TKindOptions KindOptions(const TvqMetadataTreeOptions *O, int Kind)
{
    switch (Kind) {
    case 0:
        return {O->TablesNodeName(),       O->ShowUserTables(),         O->ShowSystemTables(),
                O->UserTablesImageIndex(), O->SystemTablesImageIndex(), O->TablesNodeImageIndex()};
    case 1:
        return {O->ViewsNodeName(),       O->ShowUserViews(),         O->ShowSystemViews(),
                O->UserViewsImageIndex(), O->SystemViewsImageIndex(), O->ViewsNodeImageIndex()};
    case 2:
        return {O->ProceduresNodeName(),         O->ShowUserProcedures(),
                O->ShowSystemProcedures(),       O->UserProceduresImageIndex(),
                O->SystemProceduresImageIndex(), O->ProceduresNodeImageIndex()};
    default:
        return {O->SynonymsNodeName(),       O->ShowUserSynonyms(),         O->ShowSystemSynonyms(),
                O->UserSynonymsImageIndex(), O->SystemSynonymsImageIndex(), O->SynonymsNodeImageIndex()};
    }
}

// A missing name and one without parts both give empty text, so callers need just one test.
QString NameText(TSQLQualifiedName *Name, TSQLBuilder *Builder)
{
    return Name && Name->GetCount() ? Name->GetSQL(Builder) : QString();
}

} // namespace

// Where and in which order the tree shows the container's objects under the current options. A
// rebuild walks the objects in the order of Before, making each group node when its first object comes;
// so the children of every node stand in the order of the first object under each, which is what keeps
// nodes added or removed one by one in the places a rebuild would give them.
class TvqMetadataTreeLayout
{
public:
    // One group node above an object. A list of these runs from the top of the tree downwards.
    struct TLevel
    {
        QString Caption;
        int Image;
    };

    explicit TvqMetadataTreeLayout(TvqQueryBuilder *Builder)
        : B(Builder), C(Builder->MetadataContainer()), O(Builder->TreeOptionsMetadata()),
          Context(Builder->Context()), SQL(Context->DefaultSQLBuilder()), AltNames(Builder->UseAltNames())
    {
        // The caption of the schema level for objects that have no schema. Without schema support
        // it stays empty, and AddSchema then adds no level for them.
        if (Context->SupportsSchemas())
            PublicSchema = Builder->SyntaxProvider()->GetPublicSynonymSchema();
    }

    // The sort options alone (the rebuild's stable sort keeps the container's order among equals).
    bool Less(const TvqMetadataObject *A, const TvqMetadataObject *Bo) const
    {
        int R = 0;
        // A later criterion decides only where those before it tie. Take a view in schema A and a
        // table in schema B with equal links and databases: under ostTypeName the table comes
        // first, under ostSchemaTypeName the view does.
        if (O->SortingType() == ostTypeName)
            R = KindOf(A) - KindOf(Bo);
        if (!R)
            R = CompareNames(A->DBLink(), Bo->DBLink());
        if (!R)
            R = CompareNames(A->Database(), Bo->Database());
        if (!R)
            R = CompareSchema(A, Bo);
        if (!R && O->SortingType() == ostSchemaTypeName)
            R = KindOf(A) - KindOf(Bo);
        if (!R)
            R = DisplayName(A).compare(DisplayName(Bo), Qt::CaseInsensitive);
        return R < 0;
    }
    bool Sorted() const { return O->SortingType() != ostNone; }
    // The order of a rebuilt tree.
    bool Before(const TvqMetadataObject *A, const TvqMetadataObject *Bo) const
    {
        if (Sorted()) {
            if (Less(A, Bo))
                return true;
            if (Less(Bo, A))
                return false;
        }
        // The place in the container settles ties just as the stable sort does. Two different held
        // objects therefore have a definite order, which the binary search in InsertionIndex
        // relies on.
        return C->IndexOf(A) < C->IndexOf(Bo);
    }

    // False for an object the tree leaves out; else its group levels from the top, its caption and image.
    bool Place(const TvqMetadataObject *Obj, QList<TLevel> &Levels, QString &Caption, int &Image) const
    {
        // An object of no known kind must be turned away before KindOptions is asked.
        const int Kind = KindOf(Obj);
        if (Kind < 0 || !Obj->Visible())
            return false;
        const TKindOptions K = KindOptions(O, Kind);
        if (!(Obj->System() ? K.ShowSystem : K.ShowUser))
            return false;
        // Callers reuse one list for many objects, so the levels of the previous one have to go.
        Levels.clear();
        auto AddKind = [&] { Levels.append({K.NodeName, K.NodeImage}); };
        auto AddDatabase = [&] {
            // Refresh sets the flag after constructing the layout, and must do so before the first
            // call of Place.
            if (HideDatabase)
                return;
            QString Text = NameText(Obj->Database(), SQL);
            // A database db with the link remote reads "db@remote", a link alone "@remote"; with
            // neither, the text for the current database is used.
            if (Obj->DBLink() && Obj->DBLink()->GetCount())
                Text += QLatin1Char('@') + NameText(Obj->DBLink(), SQL);
            if (Text.isEmpty())
                Text = vqLocalizedMessage("vqQBMetadataTreeCurrentDatabase");
            Levels.append({Text, O->DatabaseImageIndex()});
        };
        auto AddSchema = [&] {
            // Without a schema and without a public one the level is dropped, and the object sits
            // one level higher than its neighbours.
            const QString Text = Obj->Schema() ? Obj->Schema()->GetSQL(SQL) : PublicSchema;
            if (!Text.isEmpty())
                Levels.append({Text, O->SchemaImageIndex()});
        };
        // Leaf captions: 0 own name, 1 with schema, 2 with database and schema.
        int Qualify = 0;
        // The caption makes up for what the levels above do not tell: grouping by database leaves
        // the schema to be named, grouping by type alone the database and the schema, and a schema
        // level leaves just the object's own name.
        switch (O->GroupingType()) {
        case ogtNone:
            Qualify = 2;
            break;
        case ogtDatabase:
            AddDatabase();
            Qualify = 1;
            break;
        case ogtType:
            AddKind();
            Qualify = 2;
            break;
        case ogtDatabaseSchema:
            AddDatabase();
            AddSchema();
            break;
        case ogtDatabaseType:
            AddDatabase();
            AddKind();
            Qualify = 1;
            break;
        case ogtTypeDatabase:
            AddKind();
            AddDatabase();
            Qualify = 1;
            break;
        case ogtDatabaseSchemaType:
            AddDatabase();
            AddSchema();
            AddKind();
            break;
        case ogtDatabaseTypeSchema:
            AddDatabase();
            AddKind();
            AddSchema();
            break;
        case ogtTypeDatabaseSchema:
            AddKind();
            AddDatabase();
            AddSchema();
            break;
        }
        // An alternative name replaces the caption under every grouping and gets no schema or
        // database in front.
        if (AltNames && !Obj->GetAltName().isEmpty())
            Caption = Obj->GetAltName();
        else if (Qualify == 0)
            Caption = Obj->Name() ? Obj->Name()->GetSQL(SQL) : QString();
        else
            Caption = Obj->GetQualifiedNameSQL(Qualify == 2, true, true, SQL);
        Image = Obj->System() ? K.SystemImage : K.UserImage;
        return true;
    }

    // Whether a node at Level (1 at the top) starts expanded.
    bool Expanded(int Level) const
    {
        const int Depth = O->DefaultExpandLevel();
        // A negative depth opens all levels, 0 none, and 2 the two upper ones.
        return Depth < 0 || Level <= Depth;
    }

    TvqQueryBuilder *B;
    TvqMetadataContainer *C;
    const TvqMetadataTreeOptions *O;
    TvqBaseSQLContext *Context;
    TSQLBuilder *SQL;
    bool AltNames;
    // One database among all objects (shown or not): its level is left out.
    bool HideDatabase = false;
    QString PublicSchema;

private:
    QString DisplayName(const TvqMetadataObject *Obj) const
    {
        // Follows the same rule for alternative names as the caption in Place, so sorting agrees
        // with what the user reads.
        return AltNames && !Obj->GetAltName().isEmpty() ? Obj->GetAltName() : Obj->GetShortName();
    }
    int CompareNames(const TSQLQualifiedName *A, const TSQLQualifiedName *Bn) const
    {
        // A missing name sorts before a present one (0 - 1 = -1), and two missing names are equal.
        // Both cases must be settled before the names are dereferenced.
        if (!A || !Bn)
            return (A ? 1 : 0) - (Bn ? 1 : 0);
        return Context->CompareObjectNames(*A, *Bn);
    }
    static int CompareSchema(const TvqMetadataObject *A, const TvqMetadataObject *Bo)
    {
        const QString SA = A->Schema() ? A->Schema()->Text() : QString();
        const QString SB = Bo->Schema() ? Bo->Schema()->Text() : QString();
        return SA.compare(SB, Qt::CaseInsensitive);
    }
};

// Brings the tree up to date with the container. Force skips both the test for a changed structure
// and the way by single changes, so it leads to a rebuild.
void TvqTreeViewMetadata::Refresh(bool Force)
{
    TvqQueryBuilder *B = FBuilder;
    if (!B)
        return;
    TvqMetadataContainer *C = B->MetadataContainer();
    if (B->IsDestroying() || !(Force || C->StructureChanged()) || !B->SyntaxProvider())
        return;
    TvqMetadataTreeLayout Layout(B);
    // Objects added to or removed from a tree already built go in or out one by one (a background load
    // merges in steps, each of which would otherwise build the whole tree again); anything else, or
    // another layout, builds it anew.
    bool Apply = !Force && CanApplyChanges(Layout);
    // Decided after CanApplyChanges, because the shortcuts in SingleDatabase hold only when the
    // log accounts for everything since the last build.
    Layout.HideDatabase = SingleDatabase(Layout, Apply);
    // When the database level appears or disappears, the depth of existing nodes changes, which
    // single insertions cannot achieve.
    Apply = Apply && Layout.HideDatabase == FBuiltHideDatabase;
    BeginUpdate();
    if (Apply)
        ApplyChanges(Layout);
    else
        Rebuild(Layout);
    // The log and the version are settled together, since CanApplyChanges compares the two. FBuilt
    // has to be set again after a rebuild, whose clear has reset it through Forget.
    FChanges.clear();
    FBuilt = true;
    FBuiltVersion = C->StructureVersion();
    FBuiltAltNames = Layout.AltNames;
    FBuiltHideDatabase = Layout.HideDatabase;
    FBuiltProvider = B->SyntaxProvider();
    EndUpdate();
}

bool TvqTreeViewMetadata::CanApplyChanges(const TvqMetadataTreeLayout &Layout) const
{
    // The version must have moved by exactly the number of logged changes. Built at 40 and now at
    // 43 with three entries, the log tells the whole story; at 44 something happened that it does
    // not hold, and the tree is rebuilt.
    if (!FBuilt || FLoadingNode || Layout.C->StructureVersion() - FBuiltVersion != FChanges.size() ||
        Layout.AltNames != FBuiltAltNames || Layout.B->SyntaxProvider() != FBuiltProvider)
        return false;
    // Most of the tree going (a container emptied): a rebuild is quicker.
    qsizetype Removed = 0;
    for (const auto &[Object, Added] : FChanges)
        Removed += Added ? 0 : 1;
    // With 100 leaves, 50 logged removals are still applied one by one, and 51 lead to a rebuild.
    return Removed <= FLeaves.size() / 2;
}

// Tells whether the database level is to be left out. Changes says that FChanges covers everything
// since the last build, which the two shortcuts need.
bool TvqTreeViewMetadata::SingleDatabase(const TvqMetadataTreeLayout &Layout, bool Changes) const
{
    TvqMetadataContainer *C = Layout.C;
    if (!Layout.O->HideSingleDatabaseNode())
        return false;
    auto SameAsFirst = [&](const TvqMetadataObject *Obj) {
        return Layout.Context->SameNames(C->GetItem(0)->Database(), Obj->Database());
    };
    // Without a look at every object where the changes allow: objects added to one database keep it
    // one if they are in it too, and only removals can make several one.
    bool Removals = false;
    bool FirstAdded = false;
    for (const auto &[Object, Added] : FChanges) {
        Removals = Removals || !Added;
        // If the container's first object is itself new, the yardstick of SameAsFirst has changed,
        // and the old answer says nothing about the other objects.
        FirstAdded = FirstAdded || (Added && C->GetCount() && Object == C->GetItem(0));
    }
    // Several databases stay several when objects are only added.
    if (Changes && !FBuiltHideDatabase && !Removals)
        return false;
    if (Changes && FBuiltHideDatabase && !FirstAdded) {
        // The older objects are known to share one database, so the added ones are enough. Holds
        // is asked before SameAsFirst because an object added and since removed must not be read.
        for (const auto &[Object, Added] : FChanges)
            if (Added && C->Holds(Object) && !SameAsFirst(Object))
                return false;
        return true;
    }
    // The full comparison. A container with no object or just one counts as a single database.
    for (int I = 1; I < C->GetCount(); ++I)
        if (!SameAsFirst(C->GetItem(I)))
            return false;
    return true;
}

// Builds the tree from nothing in the order that Before describes; group nodes are appended as
// their first object comes, which sets the order the single changes later keep.
void TvqTreeViewMetadata::Rebuild(const TvqMetadataTreeLayout &Layout)
{
    QList<TvqMetadataObject *> Objects;
    Objects.reserve(Layout.C->GetCount());
    for (int I = 0; I < Layout.C->GetCount(); ++I)
        Objects.append(Layout.C->GetItem(I));
    if (Layout.Sorted())
        std::stable_sort(
            Objects.begin(), Objects.end(),
            [&](const TvqMetadataObject *A, const TvqMetadataObject *Bo) { return Layout.Less(A, Bo); });
    // The model reset calls Forget, which empties FLeaves and FGroups before they are filled
    // below.
    clear();
    FLoadingNode = nullptr;
    QList<TvqMetadataTreeLayout::TLevel> Levels;
    QString Caption;
    int Image = 0;
    for (TvqMetadataObject *Obj : Objects) {
        if (!Layout.Place(Obj, Levels, Caption, Image))
            continue;
        QTreeWidgetItem *Parent = nullptr;
        for (const auto &Level : Levels)
            Parent = GroupNode(Parent, Level.Caption, Level.Image, -1);
        QTreeWidgetItem *Leaf = AddChildNode(Parent, Obj);
        SetNodeText(Leaf, Caption);
        Leaf->setData(0, Qt::UserRole + 1, Image);
        FLeaves.insert(Obj, Leaf);
    }
    // Only nodes with children can open: a leaf is left as it is.
    std::function<void(QTreeWidgetItem *, int)> Expand = [&](QTreeWidgetItem *Node, int Level) {
        // A level that stays closed ends the descent: with a depth of 1 the top groups open and
        // the groups inside them stay closed.
        if (!Node->childCount() || !Layout.Expanded(Level))
            return;
        Node->setExpanded(true);
        for (int I = 0; I < Node->childCount(); ++I)
            Expand(Node->child(I), Level + 1);
    };
    for (int I = 0; I < topLevelItemCount(); ++I)
        Expand(topLevelItem(I), 1);
}

// Finds or makes the group node with this caption under Parent, where null stands for the top
// level. The parent is part of the key, so equal schema names in two databases get a node each. An
// Index that is negative or beyond the end appends.
QTreeWidgetItem *TvqTreeViewMetadata::GroupNode(QTreeWidgetItem *Parent, const QString &Caption, int Image,
                                                int Index)
{
    if (QTreeWidgetItem *Node = FGroups.value({Parent, Caption}))
        return Node;
    QTreeWidgetItem *Node = new QTreeWidgetItem;
    // Address 0 marks the node as a group: NodeObject gives null for it.
    Node->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(0)));
    SetNodeText(Node, Caption);
    Node->setData(0, Qt::UserRole + 1, Image);
    const int Count = Parent ? Parent->childCount() : topLevelItemCount();
    if (Index < 0 || Index > Count)
        Index = Count;
    if (Parent)
        Parent->insertChild(Index, Node);
    else
        insertTopLevelItem(Index, Node);
    FGroups.insert({Parent, Caption}, Node);
    return Node;
}

namespace {

// The object a node stands for or, for a group node, the first object under it.
const TvqMetadataObject *FirstObject(const QTreeWidgetItem *Node)
{
    // Relies on group nodes having an object somewhere below them; RemoveNode keeps this true by
    // deleting the ones left empty.
    while (Node && Node->childCount())
        Node = Node->child(0);
    return TvqTreeViewMetadata::NodeObject(Node);
}

// Here and in Child a null Parent means the top level, which QTreeWidget reaches through calls of
// its own.
int ChildCount(QTreeWidget *Tree, QTreeWidgetItem *Parent)
{
    return Parent ? Parent->childCount() : Tree->topLevelItemCount();
}

QTreeWidgetItem *Child(QTreeWidget *Tree, QTreeWidgetItem *Parent, int Index)
{
    return Parent ? Parent->child(Index) : Tree->topLevelItem(Index);
}

} // namespace

// A binary search, so the children must already stand in order. A group just made has no children
// and gives 0.
int TvqTreeViewMetadata::InsertionIndex(const TvqMetadataTreeLayout &Layout, QTreeWidgetItem *Parent,
                                        const TvqMetadataObject *First)
{
    // Children stand in the order of their first objects: the first child whose first object comes after.
    int Low = 0, High = ChildCount(this, Parent);
    // Children before Low do not come after First, and those from High on do. With children at 10,
    // 20, 30 and 40 and First at 25, the middle 2 brings High to 2, then the middle 1 brings Low
    // to 2, and the result is 2.
    while (Low < High) {
        const int Mid = (Low + High) / 2;
        if (Layout.Before(First, FirstObject(Child(this, Parent, Mid))))
            High = Mid;
        else
            Low = Mid + 1;
    }
    return Low;
}

// Removals come first, then groups are put back in order, then additions go in: the searches for a
// place need both an ordered tree and objects that still exist.
void TvqTreeViewMetadata::ApplyChanges(const TvqMetadataTreeLayout &Layout)
{
    // The net effect of the changes in their order: an object removed leaves the tree, one added (and
    // still held) comes in; an address may come back for a new object after its old one went.
    QSet<const TvqMetadataObject *> Gone;
    QList<TvqMetadataObject *> Added;
    QSet<const TvqMetadataObject *> Adding;
    // For an object added, removed and added again, Added holds it twice while Adding holds it
    // once.
    for (const auto &[Object, IsAdded] : FChanges) {
        if (IsAdded) {
            Adding.insert(Object);
            Added.append(Object);
        } else {
            Adding.remove(Object);
            Gone.insert(Object);
        }
    }
    bool Removed = false;
    // Every leaf of a removed object goes before anything is compared, or FirstObject could hand
    // an object that no longer exists to Before. An object added and removed since the last build
    // has no leaf, and take gives null.
    for (const TvqMetadataObject *Object : Gone)
        if (QTreeWidgetItem *Leaf = FLeaves.take(Object)) {
            RemoveNode(Leaf);
            Removed = true;
        }
    // A group whose first object went may now stand after a sibling.
    if (Removed)
        for (QTreeWidgetItem *Group : FGroups.values())
            Reorder(Layout, Group);
    QList<TvqMetadataTreeLayout::TLevel> Levels;
    QList<QTreeWidgetItem *> Opening;
    QString Caption;
    int Image = 0;
    for (TvqMetadataObject *Obj : Added) {
        // The order of the tests matters. Removing from Adding lets a repeated entry through just
        // once and drops those removed later; Holds then makes sure the object is there before
        // Place reads it.
        if (!Adding.remove(Obj) || !Layout.C->Holds(Obj) || !Layout.Place(Obj, Levels, Caption, Image))
            continue;
        QTreeWidgetItem *Parent = nullptr;
        Opening.clear();
        for (int Level = 0; Level < Levels.size(); ++Level) {
            const QString &Text = Levels[Level].Caption;
            QTreeWidgetItem *Node = FGroups.value({Parent, Text});
            if (!Node) {
                Node = GroupNode(Parent, Text, Levels[Level].Image, InsertionIndex(Layout, Parent, Obj));
                // Level counts from 0 here, while Expanded counts from 1 at the top.
                if (Layout.Expanded(Level + 1))
                    Opening.append(Node);
            }
            Parent = Node;
        }
        auto *Leaf = new QTreeWidgetItem;
        Leaf->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(Obj)));
        SetNodeText(Leaf, Caption);
        Leaf->setData(0, Qt::UserRole + 1, Image);
        const int Index = InsertionIndex(Layout, Parent, Obj);
        if (Parent)
            Parent->insertChild(Index, Leaf);
        else
            insertTopLevelItem(Index, Leaf);
        FLeaves.insert(Obj, Leaf);
        // New group nodes open once they have a child, as a rebuild opens them.
        for (QTreeWidgetItem *Node : Opening)
            Node->setExpanded(true);
        // At index 0 the object becomes the first one of its group, so the groups above may belong
        // elsewhere now. At another index no group's first object changes. A null Parent ends
        // Reorder at once.
        if (Index == 0)
            Reorder(Layout, Parent);
    }
}

void TvqTreeViewMetadata::RemoveNode(QTreeWidgetItem *Node)
{
    // A group node left without children goes too, as a rebuild would not make it.
    QTreeWidgetItem *Parent = Node->parent();
    // The parent is read before this, as the node takes itself out of its parent when deleted.
    delete Node;
    while (Parent && !Parent->childCount()) {
        QTreeWidgetItem *Up = Parent->parent();
        // The key holds the caption and the node above, so it has to be taken out before the group
        // is deleted; an entry left behind would lead GroupNode to a deleted node.
        FGroups.remove({Up, Parent->text(0)});
        delete Parent;
        Parent = Up;
    }
}

void TvqTreeViewMetadata::Reorder(const TvqMetadataTreeLayout &Layout, QTreeWidgetItem *Node)
{
    // Node's first object changed: it and each group above it move to where their first objects now
    // place them among their siblings.
    for (; Node; Node = Node->parent()) {
        QTreeWidgetItem *Parent = Node->parent();
        const int Count = ChildCount(this, Parent);
        const int Index = Parent ? Parent->indexOfChild(Node) : indexOfTopLevelItem(Node);
        const TvqMetadataObject *First = FirstObject(Node);
        // A node that already stands between its neighbours is not moved, but the climb goes on,
        // because the groups above may have got a new first object all the same.
        if ((Index == 0 || Layout.Before(FirstObject(Child(this, Parent, Index - 1)), First)) &&
            (Index + 1 >= Count || Layout.Before(First, FirstObject(Child(this, Parent, Index + 1)))))
            continue;
        MoveNode(Layout, Node, First);
    }
}

// Takes Node out and puts it back among the same siblings, at the place its first object First
// calls for.
void TvqTreeViewMetadata::MoveNode(const TvqMetadataTreeLayout &Layout, QTreeWidgetItem *Node,
                                   const TvqMetadataObject *First)
{
    // Taking a node out closes it and everything under it: the open group nodes open again, and the
    // current node stays current.
    QList<QTreeWidgetItem *> Open;
    std::function<void(QTreeWidgetItem *)> Collect = [&](QTreeWidgetItem *Item) {
        if (!Item->childCount())
            return;
        if (Item->isExpanded())
            Open.append(Item);
        for (int I = 0; I < Item->childCount(); ++I)
            Collect(Item->child(I));
    };
    Collect(Node);
    QTreeWidgetItem *Current = currentItem();
    bool CurrentInside = false;
    for (QTreeWidgetItem *Item = Current; Item && !CurrentInside; Item = Item->parent())
        CurrentInside = Item == Node;
    // Current and selected are separate states, and setCurrentItem below normally selects as well,
    // so the earlier selection state is kept to be set again.
    const bool Selected = CurrentInside && Current->isSelected();
    // Read before Node is taken out, after which it has no parent.
    QTreeWidgetItem *Parent = Node->parent();
    if (Parent)
        Parent->removeChild(Node);
    else
        takeTopLevelItem(indexOfTopLevelItem(Node));
    // Searched after Node is out: with the misplaced node still among its siblings they would not
    // be in order, and the binary search could go wrong.
    const int Index = InsertionIndex(Layout, Parent, First);
    if (Parent)
        Parent->insertChild(Index, Node);
    else
        insertTopLevelItem(Index, Node);
    for (QTreeWidgetItem *Item : Open)
        Item->setExpanded(true);
    if (CurrentInside) {
        setCurrentItem(Current);
        Current->setSelected(Selected);
    }
}

void TvqTreeViewMetadata::ObjectAdded(TvqMetadataContainer *Sender, TvqMetadataObject *Object)
{
    Q_UNUSED(Sender);
    // Entries stay in the order of the events, which ApplyChanges needs to work out the net effect
    // for an address that comes and goes.
    FChanges.push_back({Object, true});
}

void TvqTreeViewMetadata::ObjectRemoving(TvqMetadataContainer *Sender, TvqMetadataObject *Object)
{
    Q_UNUSED(Sender);
    // By the time Refresh runs the object may be gone, so for a removal the pointer serves as a
    // key into FLeaves and is not followed.
    FChanges.push_back({Object, false});
}

// Runs whenever the model is about to be reset, since the tables would otherwise keep pointers to
// deleted nodes. Clearing FBuilt makes the next Refresh that goes ahead a full rebuild, which
// reads the container itself and does not need the log.
void TvqTreeViewMetadata::Forget()
{
    FBuilt = false;
    FLeaves.clear();
    FGroups.clear();
    FChanges.clear();
}

// Shown just in an empty tree. The node has no object, so it can be neither dragged nor added, and
// while it is there CanApplyChanges asks for a rebuild.
void TvqTreeViewMetadata::ShowLoadingNode()
{
    if (topLevelItemCount() || FLoadingNode)
        return;
    FLoadingNode = AddChildNode(nullptr, nullptr);
    SetNodeText(FLoadingNode, vqLocalizedMessage("vqQBMetadataTreeLoading"));
}

void TvqTreeViewMetadata::HideLoadingNode()
{
    // A rebuild has already removed the loading node and reset the pointer; without this test the
    // clear below would throw away the objects just listed.
    if (!FLoadingNode)
        return;
    clear();
    FLoadingNode = nullptr;
}

// Adds the object to the active SELECT of the active subquery or, when none is active, of the root
// query. Returns null when there is no such SELECT, no object, or the model adds nothing. Point is
// used for everything but procedures, which take the other call.
TvqDatasource *TvqTreeViewMetadata::AddObject(TvqMetadataObject *Object, QPoint Point)
{
    TvqQueryBuilder *B = FBuilder;
    TvqSubQuery *Query = B->ActiveSubQuery() ? B->ActiveSubQuery() : B->RootQuery();
    TvqUnionSubQuery *Block = Query ? Query->ActiveUnionSubQuery() : nullptr;
    if (!Block || !Object)
        return nullptr;
    TvqDatasource *Result = nullptr;
    vqInUpdate(Block, [&] {
        // A procedure comes in as text (the model asks for its arguments); anything else bound to its
        // object.
        if (dynamic_cast<TvqMetadataProcedure *>(Object))
            Result = Block->AddObject(Object->GetNameStr(), Object->GetShortName() + QStringLiteral("_"));
        else
            Result = Block->AddDatasource(
                TSQLFromObject::CreateFromObjectForMetadata(Block->Context(), Object, nullptr), Point);
        if (!Result)
            return;
        vqLinkAddedObject(Block, Result);
        if (B->FieldsListOptions()->SelectAllFieldsByDefault())
            Result->CheckAllFields();
    });
    return Result;
}

TvqDatasource *TvqTreeViewMetadata::AddObjectFromNode(QTreeWidgetItem *Node, QPoint Point)
{
    TvqMetadataObject *Object = NodeObject(Node);
    // Group nodes and the loading node have no object, so nothing is added for them.
    return Object ? AddObject(Object, Point) : nullptr;
}

void TvqTreeViewMetadata::showEvent(QShowEvent *Event)
{
    TvqTreeView::showEvent(Event);
    Refresh(true);
}

void TvqTreeViewMetadata::mousePressEvent(QMouseEvent *Event)
{
    TvqTreeView::mousePressEvent(Event);
    // Notes where a drag could start; (-1, -1) means that none can, as after a press of another
    // button.
    FPressPoint = Event->button() == Qt::LeftButton ? Event->position().toPoint() : QPoint(-1, -1);
}

void TvqTreeViewMetadata::mouseMoveEvent(QMouseEvent *Event)
{
    if (!FHost)
        return;
    TvqDragController *Controller = FHost->DragController();
    // Once a drag runs, moves go to the controller in screen coordinates and no longer reach the
    // tree.
    if (FDragging) {
        Controller->MouseMove(Event->globalPosition().toPoint());
        return;
    }
    // Group nodes have no object, so SelectedObject keeps them from being dragged.
    if (!(Event->buttons() & Qt::LeftButton) || FPressPoint.x() < 0 || !SelectedObject())
        return;
    // The distance is the sum of both directions: from (10, 10) to (16, 15) it is 11, which starts
    // a drag when the platform's distance is 10. A smaller move still counts as a click.
    if ((Event->position().toPoint() - FPressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    Controller->BeginDrag(this);
    FDragging = true;
}

void TvqTreeViewMetadata::mouseReleaseEvent(QMouseEvent *Event)
{
    FPressPoint = QPoint(-1, -1);
    if (FDragging && FHost) {
        // Lowered before the controller handles the drop, so whatever the drop sets off finds the
        // drag already over.
        FDragging = false;
        FHost->DragController()->MouseRelease(Event->globalPosition().toPoint());
        return;
    }
    TvqTreeView::mouseReleaseEvent(Event);
}

void TvqTreeViewMetadata::mouseDoubleClickEvent(QMouseEvent *Event)
{
    TvqTreeView::mouseDoubleClickEvent(Event);
    QTreeWidgetItem *Node = currentItem();
    // The current node stays current when empty space is double-clicked, so the position is
    // checked too; otherwise the object would be added without being hit.
    if (Node && Node->childCount() == 0 && NodeObject(Node) &&
        IsOnItem(int(Event->position().x()), int(Event->position().y())))
        AddObjectAtOrigin(Node);
}
