// The query-structure tree (subqueries, unions, SELECTs, their output fields and FROM sources; selecting
// a node shows that part of the query) and the metadata tree (objects grouped by database, schema and
// kind; objects are dragged or double-clicked into the active SELECT).
#pragma once

#include "builder/vqQBControls.h"
#include "builder/vqQueryBuilderWidget.h"

#include <QPointer>

class TvqDatasource;
class TvqDesignHost;
class TvqMetadataObject;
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
    void BeginUpdate();
    void EndUpdate();
    // All nodes again, expansion and selection kept for nodes that stand for the same model nodes.
    void Rebuild();
    // Selects the node of Owner, else of its nearest model ancestor that has one. Row > 0: for a select
    // list, the field node of that grid row when the row has one.
    void SelectNode(TvqQueryBuilderControlOwner *Owner, int Row = 0);
    static TvqQueryBuilderControlOwner *NodeOwner(const QTreeWidgetItem *Node);

protected:
    void showEvent(QShowEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    void SelectionChanged();
    QTreeWidgetItem *AddNode(QTreeWidgetItem *Parent, const QString &Caption,
                             TvqQueryBuilderControlOwner *Data, int Image, bool UnionsNode = false);
    void AddSubQuery(QTreeWidgetItem *Parent, TvqSubQuery *Query);
    void AddUnions(QTreeWidgetItem *Parent, TvqUnionGroup *Group, bool Nested);
    void AddSelectContents(QTreeWidgetItem *Parent, TvqUnionSubQuery *Block);

    int FUpdateCount = 0;
};

class TvqTreeViewMetadata : public TvqTreeView, public IvqMetadataLoadingView
{
    Q_OBJECT
public:
    TvqTreeViewMetadata(TvqDesignHost *Host, QWidget *Parent);
    ~TvqTreeViewMetadata() override;
    // Rebuilds the nodes when forced or when the container's structure changed.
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
    void Unsubscribe();

    QTreeWidgetItem *FLoadingNode = nullptr;
    QPoint FPressPoint{-1, -1};
    bool FDragging = false;
    int FContainerSlot = -1;
    int FOptionsSlot = -1;
};
