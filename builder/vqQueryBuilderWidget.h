// TvqQueryBuilderWidget: the public builder control an application puts on a form.
//
// The query model's root object already carries the name TvqQueryBuilder (builder/model): every model
// node holds a pointer to it and the headless tests, the SQL builder components and the transformer work
// on it alone. The control therefore embeds one TvqQueryBuilder and adds what needs widgets: the panes
// (structure tree, design area, column grid, metadata tree), the appearance properties, the widget-side
// events, the node-control factory and the background metadata loading. Model-side properties and
// events (SQL, providers, sleep mode, formatting presets, OnSQLUpdated ...) are reached through Builder();
// the common ones are forwarded here. The model object's QObject parent is the control, so a node can
// find its control from its builder (FromBuilder).
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QSplitter;
class QStackedWidget;
class TObject;
class TSQLQualifiedName;
class TvqBaseMetadataProvider;
class TvqBaseSyntaxProvider;
class TvqDatasource;
class TvqDesignHost;
class TvqMetadataContainer;
class TvqMetadataField;
class TvqMetadataFilter;
class TvqMetadataLoadingThread;
class TvqMetadataObject;
class TvqNodeControl;
class TvqQueryBuilder;
class TvqQueryBuilderControlOwner;
class TvqQueryBuilderSelectListControl;
class TvqSelectItem;
class TvqSelectList;
class TvqSubQuery;
class TvqUnionSubQuery;
enum TvqDragState : int;
enum TvqUnionNavBarPos : int;
enum TvqBkImagePos : int;

enum TvqBorderStyle { qbbs3D, qbbsFlat, qbbsUltraFlat, qbbsNone };
enum TvqBkImageDarkness { bgidWhite, bgidLight, bgidDark };
enum TvqTabStyle { tsTabs, tsButtons, tsFlatButtons };

// The metadata tree as the loading thread sees it: a "Loading..." placeholder while a load runs.
class IvqMetadataLoadingView
{
public:
    virtual ~IvqMetadataLoadingView() = default;
    virtual void ShowLoadingNode() = 0;
    virtual void HideLoadingNode() = 0;
};

class TvqQueryBuilderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TvqQueryBuilderWidget(QWidget *Parent = nullptr);
    // Stops a running load first (the builder is still whole while its last steps run).
    ~TvqQueryBuilderWidget() override;

    // The control that embeds Builder, or null for a headless builder.
    static TvqQueryBuilderWidget *FromBuilder(const TvqQueryBuilder *Builder);
    TvqQueryBuilder *Builder() const { return FBuilder.get(); }
    // The design area's shared state: page control, trees, link painter, drag controller.
    TvqDesignHost *DesignHost() const { return FDesignHost; }

    // Forwarded model properties. Another provider stops a running load first.
    QString SQL() const;
    void SetSQL(const QString &Text);
    TvqBaseSyntaxProvider *SyntaxProvider() const;
    void SetSyntaxProvider(TvqBaseSyntaxProvider *Provider);
    TvqBaseMetadataProvider *MetadataProvider() const;
    void SetMetadataProvider(TvqBaseMetadataProvider *Provider);
    TvqMetadataContainer *MetadataContainer() const;
    TvqMetadataFilter *MetadataFilter() const { return FMetadataFilter.get(); }
    // Copies Filter into the owned filter.
    void SetMetadataFilter(const TvqMetadataFilter &Filter);
    // "Metadata": the container's XML, stored only when the container is loaded (empty otherwise).
    QString Metadata() const;
    void SetMetadata(const QString &XML);

    // Background metadata loading. RefreshMetadata raises without providers or connection; otherwise
    // it stops a running load and starts a new one (DatabaseName null: the connection's default).
    void RefreshMetadata(const TSQLQualifiedName *DatabaseName = nullptr);
    void StopMetadataLoading();
    TvqMetadataLoadingThread *LoadingThread() const { return FLoadingThread.get(); }
    // Steps of the loading thread, run on the user-interface thread.
    void DoMetadataLoaded();
    void RefreshDatasourcesMetadata(TvqSubQuery *SubQuery);
    IvqMetadataLoadingView *MetadataLoadingView() const { return FMetadataLoadingView; }
    // The metadata tree registers itself here (null: none).
    void SetMetadataLoadingView(IvqMetadataLoadingView *View) { FMetadataLoadingView = View; }
    // The builder's object filter: OnFilterTable/View/Procedure/Synonym by kind; others stay visible.
    bool FilterMetadataObject(TvqMetadataObject *Object);

    // Panes. The design area goes into the design slot; the column grid of the active union subquery
    // shows under it when ColumnsPaneVisible is on. A pane set belongs to the control; the one it
    // replaces stays with the control, hidden, and is freed with it.
    void SetDesignPane(QWidget *Pane);
    QWidget *DesignPane() const { return FDesignPane; }
    void SetStructureTreePane(QWidget *Pane);
    void SetMetadataTreePane(QWidget *Pane);
    QStackedWidget *ColumnsPane() const { return FColumnsPane; }
    // The grid of the active union subquery (null before the panes exist). The columns pane shows it
    // whenever the active subquery or union subquery changes, so edits land in the part shown.
    TvqQueryBuilderSelectListControl *ActiveGrid() const;
    // The message area under the panes, one line high: what the builder tells the user without stopping
    // them (its OnNotice). Hidden while empty; the next edit in a grid clears it, and a notice about a
    // row goes with the row.
    QLabel *MessageArea() const { return FMessageArea; }
    void ShowNotice(const QString &Text);
    void ClearNotice();
    bool ControlsCreated() const;
    // Makes node controls. The control makes the column grids itself and asks this factory for every
    // other node control (the design area installs it).
    std::function<TvqNodeControl *(TvqQueryBuilderControlOwner *, int Index)> NodeControlFactory;

    // Appearance. "Apply": a changed value is stored and the options are applied again.
    int GridSize() const { return FGridSize; }
    void SetGridSize(int Value); // clamped to 0..100
    bool SnapToGrid() const { return FSnapToGrid; }
    void SetSnapToGrid(bool Value) { FSnapToGrid = Value; }
    int MaxTableHeight() const { return FMaxTableHeight; }
    void SetMaxTableHeight(int Value); // a negative value becomes 0
    int DefaultTableWidth() const { return FDefaultTableWidth; }
    void SetDefaultTableWidth(int Value);
    int DefColumnsPaneHeight() const { return FDefColumnsPaneHeight; }
    // Below 60: 0 (the panel's own default, 3/8 of the height); above 6/8 of the control's height: that.
    void SetDefColumnsPaneHeight(int Value);
    bool ColumnsPaneVisible() const { return FColumnsPaneVisible; }
    void SetColumnsPaneVisible(bool Value);
    bool UseTableIcons() const { return FUseTableIcons; }
    void SetUseTableIcons(bool Value);
    bool TableChecksCountInCaption() const { return FTableChecksCountInCaption; }
    void SetTableChecksCountInCaption(bool Value);
    TvqBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TvqBorderStyle Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor &Value);
    int SplitterHeight() const { return FSplitterHeight; }
    void SetSplitterHeight(int Value);
    int TreeSplitterWidth() const { return FTreeSplitterWidth; }
    void SetTreeSplitterWidth(int Value);
    // Colours: an invalid colour is the platform default (window colour; for the alternate rows, none).
    QColor TableColor() const { return FTableColor; }
    void SetTableColor(const QColor &Value);
    QColor BkColor() const { return FBkColor; }
    void SetBkColor(const QColor &Value);
    QColor GridColor() const { return FGridColor; }
    void SetGridColor(const QColor &Value);
    QColor GridAlternateRowColor() const { return FGridAlternateRowColor; }
    void SetGridAlternateRowColor(const QColor &Value);
    QFont TableFont() const { return FTableFont; }
    void SetTableFont(const QFont &Value);
    QFont GridFont() const { return FGridFont; }
    void SetGridFont(const QFont &Value);
    QFont TreeFont() const { return FTreeFont; }
    void SetTreeFont(const QFont &Value);
    // The design pane's background picture, drawn once at the scroll origin or tiled.
    QPixmap BkImage() const { return FBkImage; }
    void SetBkImage(const QPixmap &Value);
    TvqBkImagePos BkImagePos() const { return FBkImagePos; }
    void SetBkImagePos(TvqBkImagePos Value);
    TvqBkImageDarkness BkImageDarkness() const { return FBkImageDarkness; }
    void SetBkImageDarkness(TvqBkImageDarkness Value);
    // The corner of the design pane the union bar floats in.
    TvqUnionNavBarPos UnionNavBarPos() const { return FUnionNavBarPos; }
    void SetUnionNavBarPos(TvqUnionNavBarPos Value);
    // The subquery tabs: hover highlighting, tabs or (flat) buttons, and their colour (invalid: the
    // platform's).
    bool TabHotTrack() const { return FTabHotTrack; }
    void SetTabHotTrack(bool Value);
    TvqTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(TvqTabStyle Value);
    QColor SubqueriesTabColor() const { return FSubqueriesTabColor; }
    void SetSubqueriesTabColor(const QColor &Value);
    // The class name of the link painter; an unknown name gives an Access-style painter.
    QString LinkPainterClassName() const;
    void SetLinkPainterClassName(const QString &ClassName);
    bool UseCustomExpressionBuilder() const { return FUseCustomExpressionBuilder; }
    void SetUseCustomExpressionBuilder(bool Value) { FUseCustomExpressionBuilder = Value; }
    bool OLEDragDrop() const { return FOLEDragDrop; }
    void SetOLEDragDrop(bool Value) { FOLEDragDrop = Value; }
    // ExpressionColumnWidth of the select-list options.
    int ColumnWidthExpression() const;
    void SetColumnWidthExpression(int Value);
    // Whether the query may be reordered by new links; a change empties the query.
    void SetCanReorderDatasources(bool Value);

    // Re-applies the appearance to the panes and every node control.
    void ApplyOptions();
    // Scales the three fonts and the ten column widths of the select-list options, and the grids'
    // present column widths, by M / D (rounded to nearest), as a form does when its scale changes.
    void ChangeScale(int M, int D);
    // The focus of the control's window lies on the control or inside it.
    bool ContainsActiveControl() const;

    // Drags of other widgets over the design pane and their drops (not the field lists' and the
    // metadata tree's, which the pane handles itself): Accept starts False and becomes True when
    // OnDragOver is assigned; Sender is the active SELECT, Pos in the design pane's content coordinates.
    std::function<void(TvqUnionSubQuery *Sender, QObject *Source, QPoint Pos, TvqDragState State,
                       bool &Accept)>
        OnDragOver;
    std::function<void(TvqUnionSubQuery *Sender, QObject *Source, QPoint Pos)> OnDragDrop;
    bool DoDesignPaneDragOver(QObject *Source, QPoint Pos, TvqDragState State);
    void DoDesignPaneDragDrop(QObject *Source, QPoint Pos);

    // Events of the control (model-side events live on Builder()).
    using TvqFilterEvent =
        std::function<void(TvqQueryBuilderWidget *, const QString &ObjectName, bool &Visible)>;
    TvqFilterEvent OnFilterTable, OnFilterView, OnFilterProcedure, OnFilterSynonym;
    std::function<void(TvqQueryBuilderWidget *)> OnMetadataLoaded;
    std::function<void(TvqQueryBuilderWidget *)> OnBeforeCreateControls, OnAfterCreateControls,
        OnBeforeDestroyControls, OnAfterDestroyControls;
    std::function<void(TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqSelectList *, TvqSelectItem *,
                       TvqQueryBuilderSelectListControl *, int Col, int Row, const QString &OldValue,
                       QString &NewValue, bool &Allow)>
        OnGridCellChanging;
    std::function<void(TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqSelectList *, TvqSelectItem *,
                       TvqQueryBuilderSelectListControl *, int Col, int Row, const QString &OldValue,
                       const QString &NewValue)>
        OnGridCellChanged;
    std::function<void(TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *,
                       bool &Allow)>
        OnDatasourceFieldAdding;
    std::function<void(TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *,
                       TvqSelectItem *)>
        OnDatasourceFieldAdded;
    // The expression builder the grid's editor offers: Text in, the handler's result out (True: take it).
    std::function<bool(TvqQueryBuilderWidget *, const QStringList &PickList, QString &Text, int CellIndex,
                       TvqSelectItem *Row)>
        OnCustomExpressionBuilder;

    bool DoDatasourceFieldAdding(TvqDatasource *Datasource, TvqMetadataField *Field);
    void DoDatasourceFieldAdded(TvqDatasource *Datasource, TvqMetadataField *Field, TvqSelectItem *Row);

protected:
    void showEvent(QShowEvent *Event) override;
    // A mouse button pressed on a child while the focus is elsewhere brings the focus to the control
    // first (the child may then take it on).
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateBuilderControls();
    void DestroyBuilderControls();
    TvqNodeControl *CreateNodeControl(TvqQueryBuilderControlOwner *Node, int Index);
    void ShowActiveGrid();
    void ApplyColumnsPaneHeight();
    void SQLUpdated(TObject *Sender);
    void ActivePartChanged(TObject *Sender);
    void LanguageChanged(TObject *Sender);
    void PaneOptionsChanged(TObject *Sender);
    // The two tree panes follow their option objects (shown, width, font, colour).
    void UpdateTreePanes();
    // The user dragged a tree splitter: the panes' widths go back into the tree options.
    void TreePanesResized();
    template <class T> void Apply(T &Field, const T &Value);
    TvqUnionSubQuery *ActiveUnionSubQuery() const;

    std::unique_ptr<TvqMetadataFilter> FMetadataFilter;
    std::unique_ptr<TvqQueryBuilder> FBuilder;
    TvqDesignHost *FDesignHost = nullptr;
    std::unique_ptr<TvqMetadataLoadingThread> FLoadingThread;
    IvqMetadataLoadingView *FMetadataLoadingView = nullptr;
    QSplitter *FHorizontal = nullptr;
    QSplitter *FVertical = nullptr;
    QWidget *FStructurePane = nullptr;
    QWidget *FMetadataPane = nullptr;
    QWidget *FDesignPane = nullptr;
    QStackedWidget *FColumnsPane = nullptr;
    // Shown in the columns pane when the active part has no grid of its own (yet).
    QWidget *FNoGrid = nullptr;
    QLabel *FMessageArea = nullptr;

    int FGridSize = 2;
    bool FSnapToGrid = true;
    int FMaxTableHeight = 0;
    int FDefaultTableWidth = 160;
    int FDefColumnsPaneHeight = 0;
    bool FColumnsPaneVisible = true;
    bool FUseTableIcons = true;
    bool FTableChecksCountInCaption = false;
    TvqBorderStyle FBorderStyle = qbbs3D;
    int FBorderWidth = 0;
    QColor FBorderColor = QColor(0x00, 0x00, 0x80);
    int FSplitterHeight = 3;
    int FTreeSplitterWidth = 3;
    QColor FTableColor, FBkColor, FGridColor, FGridAlternateRowColor;
    QFont FTableFont, FGridFont, FTreeFont;
    QPixmap FBkImage;
    TvqBkImagePos FBkImagePos{}; // top left
    TvqBkImageDarkness FBkImageDarkness = bgidWhite;
    TvqUnionNavBarPos FUnionNavBarPos{}; // top right
    bool FTabHotTrack = false;
    TvqTabStyle FTabStyle = tsTabs;
    QColor FSubqueriesTabColor;
    bool FUseCustomExpressionBuilder = false;
    bool FOLEDragDrop = false;
};
