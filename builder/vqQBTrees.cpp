/*
 * Shows a query's structure and the database's metadata as two trees that follow one query
 * builder. The structure tree is rebuilt from the model, carrying expansion and selection over,
 * and a selection in it activates the matching part of the query. The metadata tree regroups,
 * sorts and filters the container's objects when the container or the options change, and adds
 * objects to the active query by double click or drag. Nodes hold plain pointers to model objects,
 * so the trees subscribe to the builder's end and drop their own pointers to it and the host then.
 */
#include "builder/vqQBTrees.h"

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
#include "builder/vqQBDesignHost.h"
#include "builder/vqQBDragController.h"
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
#include <algorithm>

TvqTreeView::TvqTreeView(TvqDesignHost *Host, QWidget *Parent)
    : TvqTreeViewBase(Parent), FHost(Host), FBuilder(Host->Builder())
{
    // Qt's own item dragging stays off; the metadata tree starts its drags through the host's drag
    // controller.
    setDragEnabled(false);
    FFreeSlot = FBuilder->BuilderFreeNotification()->AddMethod<&TvqTreeView::BuilderFreedThunk>(this);
}

// FBuilder is null when the builder went first, and then there is no notification left to
// unsubscribe from.
TvqTreeView::~TvqTreeView()
{
    if (FBuilder)
        FBuilder->BuilderFreeNotification()->RemoveMethod<&TvqTreeView::BuilderFreedThunk>(this, FFreeSlot);
}

// The virtual handler runs before the pointers are cleared, because a derived tree still needs
// FBuilder to unsubscribe from the builder's parts. From here on a null FBuilder tells the refresh
// methods to do nothing.
void TvqTreeView::BuilderFreedThunk(TObject *Sender)
{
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

// The own counter lets SelectionChanged and the double click tell a programmatic change from a
// user's action; calls may be nested.
void TvqTreeViewQueryStructure::BeginUpdate()
{
    ++FUpdateCount;
    TvqTreeViewBase::BeginUpdate();
}

// The counter drops only after the base class has finished, so a selection signal raised while it
// ends the update is still ignored. A surplus call cannot take the counter below zero.
void TvqTreeViewQueryStructure::EndUpdate()
{
    TvqTreeViewBase::EndUpdate();
    if (FUpdateCount > 0)
        --FUpdateCount;
}

// The cast is unchecked. It holds because the nodes of this tree are made by AddNode, which
// accepts this type only.
TvqQueryBuilderControlOwner *TvqTreeViewQueryStructure::NodeOwner(const QTreeWidgetItem *Node)
{
    return static_cast<TvqQueryBuilderControlOwner *>(NodeData(Node));
}

// Data roles of a node: UserRole + 1 holds the image index, + 2 marks a unions node, and + 3, set
// only on field nodes, holds the one-based row in the select list.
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

// Adds the field and FROM branches of one block, each under its own option. Field nodes carry the
// select list as their data, not the single item, so the row number is what tells them apart.
void TvqTreeViewQueryStructure::AddSelectContents(QTreeWidgetItem *Parent, TvqUnionSubQuery *Block)
{
    const TvqTreeOptions *O = FBuilder->TreeOptions();
    if (O->ShowFields()) {
        TvqSelectList *List = Block->SelectList();
        QTreeWidgetItem *Fields = AddNode(Parent, O->FieldsNodeText(), List, O->FieldsImageIndex());
        for (int I = 0; I < List->GetCount(); ++I) {
            TvqSelectItem *Row = List->GetItem(I);
            // Rows that are not output, or have no expression yet, get no node.
            if (!Row->Output() || !Row->Expression())
                continue;
            const QString Alias = Row->GetAliasText();
            QTreeWidgetItem *Node =
                AddNode(Fields,
                        Alias.isEmpty() ? Row->GetExpressionText()
                                        : Alias + QLatin1Char(' ') + Row->GetExpressionText(),
                        List, O->FieldImageIndex());
            // The number counts skipped rows too, so it stays a position in the list: with the
            // second of three rows hidden, the nodes get 1 and 3. Zero is left to mean that the
            // node is no field.
            Node->setData(0, Qt::UserRole + 3, I + 1);
        }
        Fields->setExpanded(O->ExpandFieldsNodes());
    }
    TvqDatasourceGroup *Group = Block->DatasourceGroup();
    // A block without a FROM clause gets no FROM branch, even when the option is on.
    if (Group && Group->FromNode() && O->ShowFrom()) {
        QTreeWidgetItem *From = AddNode(Parent, O->FromNodeText(), Group, O->FromImageIndex());
        QList<TvqDatasource *> Sources;
        Group->CollectDatasources(Sources);
        TSQLBuilder *Builder = Block->Context()->DefaultSQLBuilder();
        for (TvqDatasource *D : Sources) {
            TSQLFromSource *S = D->FromSource();
            const QString Text = S ? S->GetSourceSQL(Builder) : QString();
            TastTokenIdentifier *Alias = S ? S->AliasName() : nullptr;
            AddNode(From, Alias ? Alias->GetSQL(Builder) + QLatin1Char(' ') + Text : Text, D,
                    O->FromObjImageIndex());
        }
        From->setExpanded(O->ExpandFromNodes());
    }
}

// Adds a node for the group and below it one node per member, calling itself for nested groups,
// which are captioned "()". The unions flag matters at the top level: there the group is the
// subquery itself, so two nodes share one data pointer.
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

// Adds a subquery and then its child subqueries, recursively. A query of one plain block shows its
// fields and sources directly, without a unions level; that block then has no node of its own.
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

// Discards all nodes and builds them again from the root query, then gives each new node the state
// of its predecessor. Does nothing while the builder is being destroyed or the tree is switched
// off in the options.
void TvqTreeViewQueryStructure::Rebuild()
{
    TvqQueryBuilder *B = FBuilder;
    if (!B || B->IsDestroying() || !B->TreeOptions()->TreeVisible())
        return;
    // A node is recognized again by data pointer, unions flag and row together. The pointer alone
    // would confuse a subquery with its unions node, or the fields of one list with each other.
    // Old pointers are only compared, not followed, since their objects may be gone.
    struct TState
    {
        void *Data;
        bool Unions;
        int Row;
        bool Expanded;
        bool Selected;
    };
    BeginUpdate();
    QList<TState> States;
    // A node without children counts as expanded, so it opens if it has gained children by the
    // time it is rebuilt.
    for (QTreeWidgetItem *Node : GetAllNodes())
        States.append({NodeData(Node), Node->data(0, Qt::UserRole + 2).toBool(),
                       Node->data(0, Qt::UserRole + 3).toInt(), Node->childCount() == 0 || Node->isExpanded(),
                       Node->isSelected()});
    clear();
    AddSubQuery(nullptr, B->RootQuery());
    // The root starts open; a remembered state found below can still collapse it.
    if (QTreeWidgetItem *Root = GetFirstNode())
        Root->setExpanded(true);
    for (QTreeWidgetItem *Node : GetAllNodes())
        for (const TState &S : States)
            if (S.Data == NodeData(Node) && S.Unions == Node->data(0, Qt::UserRole + 2).toBool() &&
                S.Row == Node->data(0, Qt::UserRole + 3).toInt()) {
                if (Node->childCount())
                    Node->setExpanded(S.Expanded);
                if (S.Selected)
                    setCurrentItem(Node);
                break;
            }
    EndUpdate();
}

// Selects the node of Owner, or with Row above zero that row's field node. It runs inside an
// update, so SelectionChanged does not carry the choice back into the model.
void TvqTreeViewQueryStructure::SelectNode(TvqQueryBuilderControlOwner *Owner, int Row)
{
    BeginUpdate();
    const QList<QTreeWidgetItem *> Nodes = GetAllNodes();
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
    // Also reached when the wanted row has no node, for instance because it is not output.
    // Climbing the parents then finds the nearest one the tree shows; if none has a node, the
    // selection stays as it was.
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

// Carries a user's selection into the model: it activates the subquery and block the node belongs
// to, moves the grid to the row of a field node, and has the host synchronize.
void TvqTreeViewQueryStructure::SelectionChanged()
{
    QTreeWidgetItem *Node = currentItem();
    TvqQueryBuilderControlOwner *Owner = NodeOwner(Node);
    TvqQueryBuilder *B = FBuilder;
    if (FUpdateCount > 0 || !Owner || !B || B->IsDestroying())
        return;
    auto ShowBlock = [B](TvqUnionSubQuery *Block) {
        if (!Block || !Block->SubQuery())
            return;
        // The subquery is made active first, then the block within it.
        B->SetActiveSubQuery(Block->SubQuery());
        Block->SubQuery()->SetActiveUnionSubQuery(Block);
    };
    if (auto *Query = dynamic_cast<TvqSubQuery *>(Owner)) {
        B->SetActiveSubQuery(Query);
    } else if (auto *Block = dynamic_cast<TvqUnionSubQuery *>(Owner)) {
        ShowBlock(Block);
    } else if (auto *D = dynamic_cast<TvqDatasource *>(Owner)) {
        ShowBlock(D->UnionSubQuery());
    } else if (auto *List = dynamic_cast<TvqSelectList *>(Owner)) {
        ShowBlock(List->UnionSubQuery());
        // Back to a zero-based row: field node 3 gives row 2. The fields branch itself has no
        // number and gives -1, so the grid keeps its place.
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

// Rebuilds on each show, so the tree does not appear with an outdated structure.
void TvqTreeViewQueryStructure::showEvent(QShowEvent *Event)
{
    TvqTreeView::showEvent(Event);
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
}

// This tree has to unsubscribe itself: the base destructor runs later and removes only the
// builder's free notification.
TvqTreeViewMetadata::~TvqTreeViewMetadata()
{
    Unsubscribe();
}

// Runs from the destructor and from BuilderFreed. The slots are set to -1 at the end, so a second
// call does nothing.
void TvqTreeViewMetadata::Unsubscribe()
{
    if (!FBuilder || FContainerSlot < 0)
        return;
    FBuilder->MetadataContainer()->ChangeEvent()->RemoveMethod<&TvqTreeViewMetadata::ContainerChanged>(
        this, FContainerSlot);
    FBuilder->TreeOptionsMetadata()->ChangeEvent()->RemoveMethod<&TvqTreeViewMetadata::OptionsChanged>(
        this, FOptionsSlot);
    FContainerSlot = FOptionsSlot = -1;
}

// Clears the nodes as well, because they point to metadata objects of the builder that is going
// away. The loading node is deleted with them, hence the reset of its pointer.
void TvqTreeViewMetadata::BuilderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    Unsubscribe();
    clear();
    FLoadingNode = nullptr;
}

// Not forced: a container change that leaves the structure flag unset does not cost the user the
// current expansion and selection.
void TvqTreeViewMetadata::ContainerChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    Refresh(false);
}

// Forced, since options alter the tree while the container stays the same.
void TvqTreeViewMetadata::OptionsChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    Refresh(true);
}

// Null for folder nodes and the loading node, which are created without data; callers use this to
// tell objects from folders.
TvqMetadataObject *TvqTreeViewMetadata::NodeObject(const QTreeWidgetItem *Node)
{
    return static_cast<TvqMetadataObject *>(NodeData(Node));
}

TvqMetadataObject *TvqTreeViewMetadata::SelectedObject() const
{
    return NodeObject(currentItem());
}

namespace {

// The number is both the sort rank of a kind and the selector for KindOptions: tables, views,
// procedures, synonyms. Objects of other classes give -1 and are left out of the tree.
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

QString NameText(TSQLQualifiedName *Name, TSQLBuilder *Builder)
{
    return Name && Name->GetCount() ? Name->GetSQL(Builder) : QString();
}

} // namespace

// Rebuilds the tree in four steps: sort the objects, decide whether the database level is needed,
// file each visible object under its folders, and expand to the default level. Without Force it
// runs only when the container reports a changed structure. Folders are made when their first
// object arrives, so the sort order also sets the order of the folders.
void TvqTreeViewMetadata::Refresh(bool Force)
{
    TvqQueryBuilder *B = FBuilder;
    if (!B)
        return;
    TvqMetadataContainer *C = B->MetadataContainer();
    TvqBaseSyntaxProvider *Provider = B->SyntaxProvider();
    if (B->IsDestroying() || !(Force || C->StructureChanged()) || !Provider)
        return;
    const TvqMetadataTreeOptions *O = B->TreeOptionsMetadata();
    TvqBaseSQLContext *Context = B->Context();
    TSQLBuilder *SQL = Context->DefaultSQLBuilder();
    QList<TvqMetadataObject *> Objects;
    for (int I = 0; I < C->GetCount(); ++I)
        Objects.append(C->GetItem(I));
    auto DisplayName = [&](const TvqMetadataObject *Obj) {
        return B->UseAltNames() && !Obj->GetAltName().isEmpty() ? Obj->GetAltName() : Obj->GetShortName();
    };
    // A missing name sorts before a present one, and two missing names are equal: null against a
    // name gives 0 - 1 = -1.
    auto CompareNames = [&](const TSQLQualifiedName *A, const TSQLQualifiedName *Bn) {
        if (!A || !Bn)
            return (A ? 1 : 0) - (Bn ? 1 : 0);
        return Context->CompareObjectNames(*A, *Bn);
    };
    auto CompareSchema = [&](const TvqMetadataObject *A, const TvqMetadataObject *Bo) {
        const QString SA = A->Schema() ? A->Schema()->Text() : QString();
        const QString SB = Bo->Schema() ? Bo->Schema()->Text() : QString();
        return SA.compare(SB, Qt::CaseInsensitive);
    };
    // Compares by link, database, schema and displayed name, each deciding only if those before it
    // tie. The kind comes first for ostTypeName and after the schema for ostSchemaTypeName; other
    // sort types ignore it. A view against a table gives 1 - 0 = 1, so the table goes first.
    auto Less = [&](const TvqMetadataObject *A, const TvqMetadataObject *Bo) {
        int R = 0;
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
    };
    // The stable sort leaves objects that compare equal in the container's order; with ostNone
    // that order is kept throughout.
    if (O->SortingType() != ostNone)
        std::stable_sort(Objects.begin(), Objects.end(), Less);
    // The option hides the level only if all objects share a database. Comparing each with the
    // first is enough, and the loop stops at the first that differs.
    bool HideDatabase = O->HideSingleDatabaseNode();
    for (int I = 1; HideDatabase && I < Objects.size(); ++I)
        if (!Context->SameNames(Objects[0]->Database(), Objects[I]->Database()))
            HideDatabase = false;
    // Stands in as the folder caption for objects that have no schema; if it is empty, they get no
    // schema folder.
    QString PublicSchema;
    if (Context->SupportsSchemas())
        PublicSchema = Provider->GetPublicSynonymSchema();

    BeginUpdate();
    clear();
    // clear() has just deleted the loading node if there was one. Resetting the pointer also keeps
    // a later HideLoadingNode from wiping the nodes built here.
    FLoadingNode = nullptr;
    // Returns the folder with this caption under Parent, or at the top for null, and makes it if
    // needed. Only nodes without data qualify, so an object that happens to have the same caption
    // is not taken for a folder.
    auto Level = [&](QTreeWidgetItem *Parent, const QString &Caption, int Image) {
        const int Count = Parent ? Parent->childCount() : topLevelItemCount();
        for (int I = 0; I < Count; ++I) {
            QTreeWidgetItem *Child = Parent ? Parent->child(I) : topLevelItem(I);
            if (!NodeData(Child) && Child->text(0) == Caption)
                return Child;
        }
        QTreeWidgetItem *Node = AddChildNode(Parent, nullptr);
        SetNodeText(Node, Caption);
        Node->setData(0, Qt::UserRole + 1, Image);
        return Node;
    };
    for (TvqMetadataObject *Obj : Objects) {
        const int Kind = KindOf(Obj);
        if (Kind < 0 || !Obj->Visible())
            continue;
        const TKindOptions K = KindOptions(O, Kind);
        if (!(Obj->System() ? K.ShowSystem : K.ShowUser))
            continue;
        QTreeWidgetItem *Parent = nullptr;
        auto AddKind = [&] { Parent = Level(Parent, K.NodeName, K.NodeImage); };
        // The caption joins database and link: Sales with link L1 gives Sales@L1, a link alone
        // gives @L1, and neither gives the localized text for the current database. With the level
        // hidden, Parent stays as it is and the next level moves up.
        auto AddDatabase = [&] {
            if (HideDatabase)
                return;
            QString Caption = NameText(Obj->Database(), SQL);
            if (Obj->DBLink() && Obj->DBLink()->GetCount())
                Caption += QLatin1Char('@') + NameText(Obj->DBLink(), SQL);
            if (Caption.isEmpty())
                Caption = vqLocalizedMessage("vqQBMetadataTreeCurrentDatabase");
            Parent = Level(Parent, Caption, O->DatabaseImageIndex());
        };
        auto AddSchema = [&] {
            QString Caption = Obj->Schema() ? Obj->Schema()->GetSQL(SQL) : PublicSchema;
            if (!Caption.isEmpty())
                Parent = Level(Parent, Caption, O->SchemaImageIndex());
        };
        // Leaf captions: 0 own name, 1 with schema, 2 with database and schema.
        int Qualify = 0;
        // The order of the calls is the order of the folders, as each one descends from the Parent
        // left by the last. Qualify makes up for levels the grouping lacks: ogtDatabaseType has no
        // schema folder, so its leaves carry the schema, while ogtDatabaseSchema needs only the
        // own name.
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
        // An alternative name, when in use, is shown alone and without qualification, whatever the
        // grouping.
        QString Caption;
        if (B->UseAltNames() && !Obj->GetAltName().isEmpty())
            Caption = Obj->GetAltName();
        else if (Qualify == 0)
            Caption = Obj->Name() ? Obj->Name()->GetSQL(SQL) : QString();
        else
            Caption = Obj->GetQualifiedNameSQL(Qualify == 2, true, true, SQL);
        QTreeWidgetItem *Leaf = AddChildNode(Parent, Obj);
        SetNodeText(Leaf, Caption);
        Leaf->setData(0, Qt::UserRole + 1, Obj->System() ? K.SystemImage : K.UserImage);
    }
    // A negative level opens everything, and 0 leaves all nodes closed. Top nodes are level 1, so
    // a depth of 2 opens them and their children.
    const int Depth = O->DefaultExpandLevel();
    for (int I = 0; I < topLevelItemCount(); ++I) {
        QTreeWidgetItem *Top = topLevelItem(I);
        if (Depth < 0) {
            Top->setExpanded(true);
            for (QTreeWidgetItemIterator It(Top); *It; ++It)
                (*It)->setExpanded(true);
        } else {
            // Walks the subtree with its own stack of nodes and levels; nodes deeper than the
            // limit are dropped, and so their children are never visited.
            QList<QPair<QTreeWidgetItem *, int>> Stack{{Top, 1}};
            while (!Stack.isEmpty()) {
                auto [Node, Level] = Stack.takeLast();
                if (Level > Depth)
                    continue;
                Node->setExpanded(true);
                for (int C = 0; C < Node->childCount(); ++C)
                    Stack.append({Node->child(C), Level + 1});
            }
        }
    }
    EndUpdate();
}

// Shown only in an empty tree, so a reload with objects already listed leaves them in place.
void TvqTreeViewMetadata::ShowLoadingNode()
{
    if (topLevelItemCount() || FLoadingNode)
        return;
    FLoadingNode = AddChildNode(nullptr, nullptr);
    SetNodeText(FLoadingNode, vqLocalizedMessage("vqQBMetadataTreeLoading"));
}

// Clearing the whole tree is right here: the loading node is added only to an empty tree, and
// Refresh resets the pointer when it fills the tree.
void TvqTreeViewMetadata::HideLoadingNode()
{
    if (!FLoadingNode)
        return;
    clear();
    FLoadingNode = nullptr;
}

// Adds the object to the active block of the active subquery, or of the root query if none is
// active. Returns null without a block or object, or when nothing was added. Point is used only
// for objects added as a datasource, not for procedures.
TvqDatasource *TvqTreeViewMetadata::AddObject(TvqMetadataObject *Object, QPoint Point)
{
    TvqQueryBuilder *B = FBuilder;
    TvqSubQuery *Query = B->ActiveSubQuery() ? B->ActiveSubQuery() : B->RootQuery();
    TvqUnionSubQuery *Block = Query ? Query->ActiveUnionSubQuery() : nullptr;
    if (!Block || !Object)
        return nullptr;
    TvqDatasource *Result = nullptr;
    // Adding, linking and checking fields share one update of the block, so they are handled as a
    // single change.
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
        // Links come after the datasource is in the block, and the fields are checked last, if the
        // option asks for it.
        vqLinkAddedObject(Block, Result);
        if (B->FieldsListOptions()->SelectAllFieldsByDefault())
            Result->CheckAllFields();
    });
    return Result;
}

TvqDatasource *TvqTreeViewMetadata::AddObjectFromNode(QTreeWidgetItem *Node, QPoint Point)
{
    TvqMetadataObject *Object = NodeObject(Node);
    return Object ? AddObject(Object, Point) : nullptr;
}

// Forced, so the tree is filled on show even if the container reports no change.
void TvqTreeViewMetadata::showEvent(QShowEvent *Event)
{
    TvqTreeView::showEvent(Event);
    Refresh(true);
}

// The base class goes first, so the pressed node is already current when a drag asks for the
// selected object. A point of (-1, -1) means that no left press is under way.
void TvqTreeViewMetadata::mousePressEvent(QMouseEvent *Event)
{
    TvqTreeView::mousePressEvent(Event);
    FPressPoint = Event->button() == Qt::LeftButton ? Event->position().toPoint() : QPoint(-1, -1);
}

// Once a drag runs, moves go to the drag controller in global coordinates. Before that, a drag
// needs the left button held, a recorded press and a selected object; folders cannot be dragged.
void TvqTreeViewMetadata::mouseMoveEvent(QMouseEvent *Event)
{
    if (!FHost)
        return;
    TvqDragController *Controller = FHost->DragController();
    if (FDragging) {
        Controller->MouseMove(Event->globalPosition().toPoint());
        return;
    }
    if (!(Event->buttons() & Qt::LeftButton) || FPressPoint.x() < 0 || !SelectedObject())
        return;
    // Small movements still count as a click. The distance is the sum of both axes, so 6 across
    // and 5 down make 11.
    if ((Event->position().toPoint() - FPressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    Controller->BeginDrag(this);
    FDragging = true;
}

// The release that ends a drag goes to the controller and not to the base class, so the tree does
// not treat it as a click.
void TvqTreeViewMetadata::mouseReleaseEvent(QMouseEvent *Event)
{
    FPressPoint = QPoint(-1, -1);
    if (FDragging && FHost) {
        FDragging = false;
        FHost->DragController()->MouseRelease(Event->globalPosition().toPoint());
        return;
    }
    TvqTreeView::mouseReleaseEvent(Event);
}

// Adds only a leaf that stands for an object. The position is checked because the current item
// stays set when the empty area is clicked, and would otherwise be added from there.
void TvqTreeViewMetadata::mouseDoubleClickEvent(QMouseEvent *Event)
{
    TvqTreeView::mouseDoubleClickEvent(Event);
    QTreeWidgetItem *Node = currentItem();
    if (Node && Node->childCount() == 0 && NodeObject(Node) &&
        IsOnItem(int(Event->position().x()), int(Event->position().y())))
        AddObjectAtOrigin(Node);
}
