// The query-structure tree (subqueries, unions, SELECTs, their output fields and FROM sources; selecting
// a node shows that part of the query) and the metadata tree (objects grouped by database, schema and
// kind; objects are dragged or double-clicked into the active SELECT).
#pragma once

#include "builder/design/vqQBControls.h"
#include "builder/vqQueryBuilderWidget.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <utility>
#include <vector>

class TvqDatasource;
class TvqDesignHost;
class TvqBaseSyntaxProvider;
class TvqMetadataContainer;
class TvqMetadataObject;
class TvqMetadataTreeLayout;
class TvqQueryBuilder;
class TvqQueryBuilderControlOwner;
class TvqSubQuery;
class TvqUnionGroup;
class TvqUnionSubQuery;

// Drags from the trees show no image; the builder's drag controller carries them.
// A tree may outlive its builder (a widget freed after the model): it then shows what it has and does
// nothing more.
class TvqTreeView : public TvqTreeViewBase
{
    Q_OBJECT
public:
    TvqTreeView(TvqDesignHost *Host, QWidget *Parent);
    ~TvqTreeView() override;
    TvqDesignHost *Host() const { return FHost; }
    // The builder, null once it is gone.
    TvqQueryBuilder *Builder() const { return FBuilder; }

protected:
    virtual void BuilderFreed(class TObject *Sender);

    TvqDesignHost *FHost;
    TvqQueryBuilder *FBuilder;

private:
    void BuilderFreedThunk(class TObject *Sender);
    int FFreeSlot = -1;
};

class TvqTreeViewQueryStructure : public TvqTreeView
{
    Q_OBJECT
public:
    TvqTreeViewQueryStructure(TvqDesignHost *Host, QWidget *Parent);
    ~TvqTreeViewQueryStructure() override;
    void BeginUpdate();
    void EndUpdate();
    // All nodes again, expansion kept for nodes that stand for the same model nodes. The node the user
    // picked, else the one the builder last selected, stays selected while it is there; any other
    // selection stays only inside the active SELECT, and that SELECT's node is selected when it was
    // elsewhere or is gone.
    void Rebuild();
    // Selects the node of Owner, else of its nearest model ancestor that has one. Row > 0: for a select
    // list, the field node of that grid row when the row has one.
    void SelectNode(TvqQueryBuilderControlOwner *Owner, int Row = 0);
    // The node selected is the one the user picked, not one the builder chose.
    bool ShowsPick() const { return FPicked; }
    static TvqQueryBuilderControlOwner *NodeOwner(const QTreeWidgetItem *Node);

protected:
    void showEvent(QShowEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    void SelectionChanged();
    // Follows the model nodes shown until they go, so that a new node made where a freed one was is not
    // taken for it.
    void Watch(TvqQueryBuilderControlOwner *Owner);
    void NodeFreed(class TObject *Sender);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *Parent, const QString &Caption,
                             TvqQueryBuilderControlOwner *Data, int Image, bool UnionsNode = false);
    void AddSubQuery(QTreeWidgetItem *Parent, TvqSubQuery *Query);
    void AddUnions(QTreeWidgetItem *Parent, TvqUnionGroup *Group, bool Nested);
    void AddSelectContents(QTreeWidgetItem *Parent, TvqUnionSubQuery *Block);

    int FUpdateCount = 0;
    // The user's pick of a node is being followed: the model's own selections wait.
    bool FPicking = false;
    // A rebuild keeps the user's pick while it is there.
    bool FPicked = false;
    // The node the builder last selected (Row as SelectNode takes it), which a rebuild keeps while it is
    // there; null once it is freed.
    TvqQueryBuilderControlOwner *FChosen = nullptr;
    int FChosenRow = 0;
    // The model nodes shown with their free-notification slots, and those freed since the last rebuild.
    QHash<const TvqQueryBuilderControlOwner *, int> FWatched;
    QSet<const TvqQueryBuilderControlOwner *> FGone;
};

class TvqTreeViewMetadata : public TvqTreeView, public IvqMetadataLoadingView
{
    Q_OBJECT
public:
    TvqTreeViewMetadata(TvqDesignHost *Host, QWidget *Parent);
    ~TvqTreeViewMetadata() override;
    // Rebuilds the nodes when forced; when the container's structure changed, adds and removes the nodes
    // of the objects added and removed since, or rebuilds them after any other change.
    void Refresh(bool Force);
    void ShowLoadingNode() override;
    void HideLoadingNode() override;
    QTreeWidgetItem *LoadingNode() const { return FLoadingNode; }
    static TvqMetadataObject *NodeObject(const QTreeWidgetItem *Node);
    // The selected node's object, or null.
    TvqMetadataObject *SelectedObject() const;
    // Adds the object to the active SELECT at Point (content coordinates of its design pane).
    TvqDatasource *AddObject(TvqMetadataObject *Object, QPoint Point);
    TvqDatasource *AddObjectFromNode(QTreeWidgetItem *Node, QPoint Point);
    TvqDatasource *AddObjectAtOrigin(QTreeWidgetItem *Node) { return AddObjectFromNode(Node, QPoint()); }

protected:
    void showEvent(QShowEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

protected:
    void BuilderFreed(class TObject *Sender) override;

private:
    void ContainerChanged(class TObject *Sender);
    void OptionsChanged(class TObject *Sender);
    void ObjectAdded(TvqMetadataContainer *Sender, TvqMetadataObject *Object);
    void ObjectRemoving(TvqMetadataContainer *Sender, TvqMetadataObject *Object);
    void Unsubscribe();
    // The nodes are gone (the tree was emptied): the next refresh builds them anew.
    void Forget();
    bool CanApplyChanges(const TvqMetadataTreeLayout &Layout) const;
    // Whether all objects are in one database, from the changes alone where they tell (Changes: the
    // changes are to be applied to the tree as built).
    bool SingleDatabase(const TvqMetadataTreeLayout &Layout, bool Changes) const;
    void Rebuild(const TvqMetadataTreeLayout &Layout);
    void ApplyChanges(const TvqMetadataTreeLayout &Layout);
    // The group node Caption under Parent (null: the top), made at Index (-1: last) when missing.
    QTreeWidgetItem *GroupNode(QTreeWidgetItem *Parent, const QString &Caption, int Image, int Index);
    int InsertionIndex(const TvqMetadataTreeLayout &Layout, QTreeWidgetItem *Parent,
                       const TvqMetadataObject *First);
    void RemoveNode(QTreeWidgetItem *Node);
    void Reorder(const TvqMetadataTreeLayout &Layout, QTreeWidgetItem *Node);
    void MoveNode(const TvqMetadataTreeLayout &Layout, QTreeWidgetItem *Node, const TvqMetadataObject *First);

    QTreeWidgetItem *FLoadingNode = nullptr;
    QPoint FPressPoint{-1, -1};
    bool FDragging = false;
    int FContainerSlot = -1;
    int FOptionsSlot = -1;
    int FAddedSlot = -1;
    int FRemovingSlot = -1;
    // What the nodes were built from: the leaf of each object shown, the group nodes by parent and
    // caption, the container's structure version and the settings the layout depends on; then the
    // objects added (true) and removed since, in order.
    QHash<const TvqMetadataObject *, QTreeWidgetItem *> FLeaves;
    QHash<std::pair<QTreeWidgetItem *, QString>, QTreeWidgetItem *> FGroups;
    bool FBuilt = false;
    quint64 FBuiltVersion = 0;
    bool FBuiltAltNames = false;
    bool FBuiltHideDatabase = false;
    const TvqBaseSyntaxProvider *FBuiltProvider = nullptr;
    std::vector<std::pair<TvqMetadataObject *, bool>> FChanges;
};
