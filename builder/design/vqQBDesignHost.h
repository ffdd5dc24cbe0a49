// TvqDesignHost: what the design widgets of one builder share: the model builder, the appearance
// settings the builder control sets, the link painter, the page control and trees, the one popup menu,
// the drag controller, the builder control's events and the hooks through which the widgets ask the
// user (message boxes, menus) so that tests can answer instead. It makes the controls of the model
// nodes (CreateNodeControl) and brings them in line with the model after every change (Sync).
#pragma once

#include "builder/design/vqQBDragController.h"
#include "builder/model/vqOptionTypes.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

class QMenu;
class QAction;
class QWidget;
class TvqDatasource;
class TvqDragController;
class TvqLink;
class TvqMetadataField;
class TvqMetadataRelation;
class TvqNodeControl;
class TvqQueryBuilder;
class TvqQueryBuilderControlOwner;
class TvqQueryBuilderLinkPainter;
class TvqQueryBuilderPageControl;
class TvqSelectItem;
class TvqSelectList;
class TvqTreeViewMetadata;
class TvqTreeViewQueryStructure;
class TvqUnionSubQuery;

enum TvqUnionNavBarPos : int { unbTopRight, unbTopLeft, unbBottomRight, unbBottomLeft };
enum TvqBkImagePos : int { bkipTopLeft, bkipTile };

// The builder control's appearance settings read by the design widgets.
struct TvqDesignSettings
{
    // Invalid colours are the platform's (window colour for the boxes, the work-space colour behind).
    QColor TableColor;
    QFont TableFont;
    int DefaultTableWidth = 160;
    int MaxTableHeight = 0;
    bool SnapToGrid = true;
    int GridSize = 2;
    QColor BkColor;
    QPixmap BkImage;
    TvqBkImagePos BkImagePos = bkipTopLeft;
    bool UseAltNames = false;
    bool OLEDragDrop = false;
    TvqUnionNavBarPos UnionNavBarPos = unbTopRight;
    int DefColumnsPaneHeight = 0;
    // Each SELECT panel's own column pane; off inside a builder control, which shows the grid itself.
    bool ColumnsPaneVisible = true;
    int SplitterHeight = 4;
};

// While it lives, a node control stays whole even when its node goes (it is queued, not freed): for a
// control whose own handler may remove its node. A pass over the queue is asked for at its end.
class TvqControlGuard
{
public:
    TvqControlGuard(TvqQueryBuilder *Builder, TvqNodeControl *Control);
    ~TvqControlGuard();
    TvqControlGuard(const TvqControlGuard &) = delete;
    TvqControlGuard &operator=(const TvqControlGuard &) = delete;

private:
    TvqQueryBuilder *FBuilder;
    TvqNodeControl *FControl;
};

// The builder goes first, then the host and the widgets: the model frees its node controls (boxes,
// tabs, panels) itself, taking them out of their parents.
class TvqDesignHost : public QObject
{
    Q_OBJECT
public:
    explicit TvqDesignHost(TvqQueryBuilder *Builder, QObject *Parent = nullptr);
    ~TvqDesignHost() override;

    TvqQueryBuilder *Builder() const { return FBuilder; }
    // Inside a builder control, its appearance properties as they are now.
    TvqDesignSettings &Settings();

    // Puts the design area and the two trees into Widget's panes and makes its node controls (all but
    // the column grids). The widget creates the controls when it is shown.
    void AttachTo(class TvqQueryBuilderWidget *Widget);
    class TvqQueryBuilderWidget *Widget() const;
    // Re-applies the settings to every control.
    void ApplyOptions();

    TvqQueryBuilderLinkPainter *LinkPainter() const { return FLinkPainter.get(); }
    // The painter registered under ClassName (an Access-style one when none).
    void SetLinkPainterClassName(const QString &ClassName);
    void RepaintLinks();

    // The page control that holds the subquery tabs; made on first use, parented to Parent.
    TvqQueryBuilderPageControl *PageControl(QWidget *Parent = nullptr);
    TvqTreeViewQueryStructure *StructureTree() const;
    void SetStructureTree(TvqTreeViewQueryStructure *Tree);
    TvqTreeViewMetadata *MetadataTree() const;
    void SetMetadataTree(TvqTreeViewMetadata *Tree);
    TvqDragController *DragController() const { return FDragController.get(); }

    // Without a builder control: creates the controls of the whole model and keeps them in step.
    void CreateControls();
    // The control of Node with index Index (the builder's CreateNodeControlHandler).
    TvqNodeControl *CreateNodeControl(TvqQueryBuilderControlOwner *Node, int Index);
    // Nodes without controls get them; boxes, lines, tabs and the union bar follow the model.
    void Sync();

    // Shows the builder's popup menu as a QMenu (the builder's PopupHandler unless one is set). An
    // error raised by a chosen item is shown through ShowMessage.
    void ShowPopupMenu(class TvqPopupMenu *Menu, QPoint ScreenPoint);
    // Pops the builder's menu up over Control, which stays whole while the menu's item runs.
    void PopupOver(TvqNodeControl *Control, QPoint ScreenPoint);
    // The builder's add-object dialog, made on first use (the builder's AddObjectDialogRunner unless
    // one is set).
    void ShowAddObjectDialog();
    class TvqAddObjectForm *AddObjectForm() const { return FAddObjectForm.get(); }
    // Row > 0: the field node of that grid row of a select list.
    void SelectInStructureTree(TvqQueryBuilderControlOwner *Node, int Row = 0);

    // How the widgets tell the user something; tests replace it.
    std::function<void(const QString &)> ShowMessage;
    // The column grid of a select list inside its columns pane (the builder control supplies it).
    std::function<TvqNodeControl *(TvqSelectList *, QWidget *ColumnsPane)> CreateColumnGrid;

    // The builder control's events that the design widgets raise (the model raises the others).
    std::function<void(TvqDesignHost *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *, bool &)>
        OnDatasourceFieldAdding;
    std::function<void(TvqDesignHost *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *,
                       TvqSelectItem *)>
        OnDatasourceFieldAdded;
    std::function<void(TvqDesignHost *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *, bool &)>
        OnDatasourceFieldRemoving;
    std::function<void(TvqDesignHost *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *)>
        OnDatasourceFieldRemoved;
    std::function<void(TvqDesignHost *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *, bool &)>
        OnBeforeDatasourceFieldDrag;
    using TLinkQuery =
        std::function<void(TvqDesignHost *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *,
                           TvqDatasource *, TvqMetadataField *, TvqMetadataRelation *, bool &)>;
    TLinkQuery OnLinkDragOver;
    // OnDatasourceFieldAdding/Added here and on the builder control.
    bool DoDatasourceFieldAdding(TvqDatasource *Datasource, TvqMetadataField *Field);
    void DoDatasourceFieldAdded(TvqDatasource *Datasource, TvqMetadataField *Field, TvqSelectItem *Row);
    TLinkQuery OnLinkCreating;
    std::function<void(TvqDesignHost *, TvqLink *)> OnLinkCreated;
    std::function<void(TvqDesignHost *, TvqUnionSubQuery *, TvqLink *, bool &)> OnLinkDeleting;
    std::function<void(TvqDesignHost *, TvqDatasource *, bool &)> OnBeforeDeleteDatasource;
    std::function<void(TvqDesignHost *, TvqQueryBuilderControlOwner *, QObject *, QMenu *)>
        OnValidatePopupMenu;
    std::function<void(TvqDesignHost *)> OnLayoutChanged;
    // Drags from other widgets over a design pane, and their drops (point in content coordinates).
    // Inside a builder control its own OnDragOver and OnDragDrop take them instead.
    std::function<void(TvqDesignHost *, TvqUnionSubQuery *, QObject *Source, QPoint, TvqDragState,
                       bool &Accept)>
        OnDragOver;
    std::function<void(TvqDesignHost *, TvqUnionSubQuery *, QObject *Source, QPoint)> OnDragDrop;
    bool DoDragOver(TvqUnionSubQuery *Block, QObject *Source, QPoint Pos, TvqDragState State);
    void DoDragDrop(TvqUnionSubQuery *Block, QObject *Source, QPoint Pos);

private:
    void Subscribe();
    void SQLUpdated(class TObject *Sender);
    void BuilderFreed(class TObject *Sender);
    void CreateMissingControls(TvqQueryBuilderControlOwner *Node);
    void SyncNode(TvqQueryBuilderControlOwner *Node);

    TvqQueryBuilder *FBuilder;
    TvqDesignSettings FSettings;
    std::unique_ptr<TvqQueryBuilderLinkPainter> FLinkPainter;
    QPointer<TvqQueryBuilderPageControl> FPageControl;
    QPointer<QWidget> FWidget;
    QPointer<TvqTreeViewQueryStructure> FStructureTree;
    QPointer<TvqTreeViewMetadata> FMetadataTree;
    std::unique_ptr<TvqDragController> FDragController;
    // The window the builder's dialogs and questions belong to.
    QWidget *DialogParent() const;

    bool FOwnPopupHandler = false;
    bool FOwnConfirm = false;
    bool FOwnInputQuery = false;
    bool FOwnAddObjectDialog = false;
    bool FOwnStructureTreeSelector = false;
    std::unique_ptr<class TvqAddObjectForm> FAddObjectForm;
    int FSQLUpdatedSlot = -1;
    int FBuilderFreedSlot = -1;
    bool FBuilderGone = false;
    bool FOwnUserMessage = false;
    std::function<void(TvqQueryBuilder *)> FPreviousActiveSubQueryChanged;
    bool FSyncing = false;
    bool FSyncAgain = false;
    // Sync is bringing the tabs in line: the parts they show are not the user's next step.
    bool FAligningTabs = false;
};
