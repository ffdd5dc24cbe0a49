#include "builder/vqQueryBuilderWidget.h"

#include "builder/design/vqQBCanvas.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBTabs.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "builder/vqMetadataLoadingThread.h"
#include "builder/vqPropertiesForms.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLanguageSource.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataFilter.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The message area: one line under the panes however long the text, cut with an ellipsis to its
// width; the whole text is its tool tip.
class TvqNoticeLabel : public QLabel
{
public:
    using QLabel::QLabel;
    void SetNotice(const QString &Text)
    {
        FText = Text;
        setToolTip(Text);
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent *Event) override
    {
        QLabel::resizeEvent(Event);
        Elide();
    }

private:
    void Elide()
    {
        QString Line = FText;
        Line.replace(u'\r', u' ').replace(u'\n', u' ');
        setText(
            fontMetrics().elidedText(Line, Qt::ElideRight, qMax(0, contentsRect().width() - 2 * margin())));
    }

    QString FText;
};

} // namespace

TvqQueryBuilderWidget::TvqQueryBuilderWidget(QWidget *Parent)
    : QWidget(Parent), FMetadataFilter(std::make_unique<TvqMetadataFilter>())
{
    FBuilder = std::make_unique<TvqQueryBuilder>(this);
    FBuilder->MetadataContainer()->GetMetadataObjectVisible =
        [this](TvqMetadataContainer *, TvqMetadataObject *Object, bool &Visible) {
            Visible = FilterMetadataObject(Object);
        };
    FBuilder->CreateNodeControlHandler = [this](TvqQueryBuilderControlOwner *Node, int Index) {
        return CreateNodeControl(Node, Index);
    };
    FBuilder->SQLUpdatedEvent()->AddMethod<&TvqQueryBuilderWidget::SQLUpdated>(this);
    FBuilder->ActiveUnionSubQueryChangedEvent()->AddMethod<&TvqQueryBuilderWidget::ActivePartChanged>(this);
    FBuilder->OnNotice = [this](TvqQueryBuilder *, const QString &Text) { ShowNotice(Text); };
    FBuilder->OptionsView()->ChangeEvent()->AddMethod<&TvqQueryBuilderWidget::PaneOptionsChanged>(this);
    FBuilder->TreeOptions()->ChangeEvent()->AddMethod<&TvqQueryBuilderWidget::PaneOptionsChanged>(this);
    FBuilder->TreeOptionsMetadata()->ChangeEvent()->AddMethod<&TvqQueryBuilderWidget::PaneOptionsChanged>(
        this);
    GetQBLocalizer()->AddLocalizeHandler<&TvqQueryBuilderWidget::LanguageChanged>(this);
    // Properties and procedure-parameter dialogs open over the control.
    vqInstallBuilderDialogs(FBuilder.get(), this);

    // Left to right: structure tree, the design area over the column grid, metadata tree; the message
    // area below them all.
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FHorizontal = new QSplitter(Qt::Horizontal, this);
    FHorizontal->setObjectName(QStringLiteral("HorizontalSplitter"));
    FHorizontal->setChildrenCollapsible(false);
    Layout->addWidget(FHorizontal);
    FVertical = new QSplitter(Qt::Vertical, FHorizontal);
    FVertical->setObjectName(QStringLiteral("VerticalSplitter"));
    FDesignPane = new QWidget(FVertical);
    FDesignPane->setObjectName(QStringLiteral("DesignPaneSlot"));
    FColumnsPane = new QStackedWidget(FVertical);
    FColumnsPane->setObjectName(QStringLiteral("ColumnsPane"));
    FNoGrid = new QWidget(FColumnsPane);
    FColumnsPane->addWidget(FNoGrid);
    // A grid freed later (its SELECT went) must not leave the pane on some other part's grid.
    connect(FColumnsPane, &QStackedWidget::widgetRemoved, this, [this] {
        if (ControlsCreated())
            ShowActiveGrid();
    });
    FHorizontal->addWidget(FVertical);
    FHorizontal->setStretchFactor(0, 1);
    FMessageArea = new TvqNoticeLabel(this);
    FMessageArea->setObjectName(QStringLiteral("MessageArea"));
    // Its width is the panes', never its text's.
    FMessageArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    FMessageArea->setFrameShape(QFrame::StyledPanel);
    FMessageArea->setTextFormat(Qt::PlainText);
    FMessageArea->hide();
    Layout->addWidget(FMessageArea);
    connect(FHorizontal, &QSplitter::splitterMoved, this, [this] { TreePanesResized(); });
    // The design area and the two trees take their panes and make the node controls.
    FDesignHost = new TvqDesignHost(FBuilder.get(), this);
    FDesignHost->AttachTo(this);
    resize(300, 280);
    // Presses on any child reach the control before the child (see eventFilter).
    qApp->installEventFilter(this);
}

TvqQueryBuilderWidget::~TvqQueryBuilderWidget()
{
    StopMetadataLoading();
    disconnect(FColumnsPane, nullptr, this, nullptr);
    GetQBLocalizer()->RemoveLocalizeHandler<&TvqQueryBuilderWidget::LanguageChanged>(this);
    FBuilder->SQLUpdatedEvent()->RemoveMethod<&TvqQueryBuilderWidget::SQLUpdated>(this);
    FBuilder->ActiveUnionSubQueryChangedEvent()->RemoveMethod<&TvqQueryBuilderWidget::ActivePartChanged>(
        this);
    FBuilder->OnNotice = nullptr;
    FBuilder->OptionsView()->ChangeEvent()->RemoveMethod<&TvqQueryBuilderWidget::PaneOptionsChanged>(this);
    FBuilder->TreeOptions()->ChangeEvent()->RemoveMethod<&TvqQueryBuilderWidget::PaneOptionsChanged>(this);
    FBuilder->TreeOptionsMetadata()->ChangeEvent()->RemoveMethod<&TvqQueryBuilderWidget::PaneOptionsChanged>(
        this);
    DestroyBuilderControls();
    FBuilder->MetadataContainer()->GetMetadataObjectVisible = nullptr;
    // The model goes before the panes that may still hold node widgets.
    FBuilder.reset();
}

TvqQueryBuilderWidget *TvqQueryBuilderWidget::FromBuilder(const TvqQueryBuilder *Builder)
{
    return Builder ? qobject_cast<TvqQueryBuilderWidget *>(Builder->parent()) : nullptr;
}

QString TvqQueryBuilderWidget::SQL() const
{
    return FBuilder->GetSQL();
}

void TvqQueryBuilderWidget::SetSQL(const QString &Text)
{
    FBuilder->SetSQL(Text);
}

TvqBaseSyntaxProvider *TvqQueryBuilderWidget::SyntaxProvider() const
{
    return FBuilder->SyntaxProvider();
}

void TvqQueryBuilderWidget::SetSyntaxProvider(TvqBaseSyntaxProvider *Provider)
{
    // The worker makes its copies in the builder's context, whose dialect must not change under it.
    if (Provider != SyntaxProvider())
        StopMetadataLoading();
    FBuilder->SetSyntaxProvider(Provider);
}

TvqBaseMetadataProvider *TvqQueryBuilderWidget::MetadataProvider() const
{
    return FBuilder->MetadataProvider();
}

void TvqQueryBuilderWidget::SetMetadataProvider(TvqBaseMetadataProvider *Provider)
{
    if (Provider != MetadataProvider())
        StopMetadataLoading();
    FBuilder->SetMetadataProvider(Provider);
}

TvqMetadataContainer *TvqQueryBuilderWidget::MetadataContainer() const
{
    return FBuilder->MetadataContainer();
}

void TvqQueryBuilderWidget::SetMetadataFilter(const TvqMetadataFilter &Filter)
{
    FMetadataFilter->Assign(Filter);
}

QString TvqQueryBuilderWidget::Metadata() const
{
    return MetadataContainer()->Loaded() ? MetadataContainer()->SaveToXML() : QString();
}

void TvqQueryBuilderWidget::SetMetadata(const QString &XML)
{
    MetadataContainer()->LoadFromXML(XML);
}

// ---------------------------------------------------------------------------------------------------
// Metadata loading

void TvqQueryBuilderWidget::RefreshMetadata(const TSQLQualifiedName *DatabaseName)
{
    if (!SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    if (!MetadataProvider())
        throw Exception(vqLocalizedMessage("vqQBNoMetadataProvider"));
    MetadataProvider()->CheckConnection();
    MetadataProvider()->Connect();
    if (FLoadingThread && FLoadingThread->InStep()) {
        // Called from a handler of the running load's own step (OnMetadataLoaded, a filter event): that
        // load cannot end before the handler returns, so the new one starts right after it.
        FLoadingThread->Abort();
        std::shared_ptr<TSQLQualifiedName> Name(
            DatabaseName ? astClone(*DatabaseName, FBuilder->Context()).release() : nullptr);
        QTimer::singleShot(0, this, [this, Name] { RefreshMetadata(Name.get()); });
        return;
    }
    StopMetadataLoading();
    FLoadingThread = std::make_unique<TvqMetadataLoadingThread>(this, DatabaseName, FMetadataFilter.get());
    FLoadingThread->Start();
}

void TvqQueryBuilderWidget::StopMetadataLoading()
{
    if (!FLoadingThread)
        return;
    // Inside one of the load's own steps it can only be told to stop; it ends after the step.
    if (FLoadingThread->InStep()) {
        FLoadingThread->Abort();
        return;
    }
    FLoadingThread->Abort();
    FLoadingThread->WaitFor();
    FLoadingThread.reset();
}

void TvqQueryBuilderWidget::DoMetadataLoaded()
{
    if (OnMetadataLoaded)
        OnMetadataLoaded(this);
}

namespace {

// Every box under Node, subqueries included (derived tables, CTEs and subqueries in expressions hang under
// the box or row that holds them); a box after the boxes of its own subquery, so a derived table's box
// re-reads fields its subquery has already re-bound.
void CollectDatasourcesOf(TvqQueryBuilderControlOwner *Node, QList<TvqDatasource *> &List)
{
    for (int I = 0; I < Node->GetChildCount(); ++I) {
        TvqQueryBuilderControlOwner *Child = Node->GetChild(I);
        CollectDatasourcesOf(Child, List);
        if (auto *Datasource = dynamic_cast<TvqDatasource *>(Child))
            List.append(Datasource);
    }
}

} // namespace

void TvqQueryBuilderWidget::RefreshDatasourcesMetadata(TvqSubQuery *SubQuery)
{
    if (!SubQuery)
        return;
    vqInUpdate(FBuilder.get(), [&] {
        QList<TvqDatasource *> Datasources;
        CollectDatasourcesOf(SubQuery, Datasources);
        for (TvqDatasource *Datasource : Datasources)
            Datasource->RefreshMetadata();
    });
}

bool TvqQueryBuilderWidget::FilterMetadataObject(TvqMetadataObject *Object)
{
    bool Visible = true;
    const TvqFilterEvent *Event = nullptr;
    if (dynamic_cast<TvqMetadataTable *>(Object))
        Event = &OnFilterTable;
    else if (dynamic_cast<TvqMetadataView *>(Object))
        Event = &OnFilterView;
    else if (dynamic_cast<TvqMetadataProcedure *>(Object))
        Event = &OnFilterProcedure;
    else if (dynamic_cast<TvqMetadataSynonym *>(Object))
        Event = &OnFilterSynonym;
    if (Event && *Event)
        (*Event)(this, Object->GetNameStr(), Visible);
    return Visible;
}

// ---------------------------------------------------------------------------------------------------
// Panes and node controls

void TvqQueryBuilderWidget::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    CreateBuilderControls();
}

bool TvqQueryBuilderWidget::ControlsCreated() const
{
    return FBuilder->ControlsCreated();
}

void TvqQueryBuilderWidget::CreateBuilderControls()
{
    if (FBuilder->ControlsCreated())
        return;
    if (OnBeforeCreateControls)
        OnBeforeCreateControls(this);
    FBuilder->SetControlsCreated(true);
    FBuilder->RootQuery()->CreateControls();
    if (auto *Tab = dynamic_cast<IvqSubQueryControl *>(FBuilder->ActiveSubQuery()->GetControl(0)))
        Tab->Activate();
    ApplyOptions();
    ApplyColumnsPaneHeight();
    ShowActiveGrid();
    if (OnAfterCreateControls)
        OnAfterCreateControls(this);
}

void TvqQueryBuilderWidget::DestroyBuilderControls()
{
    if (!FBuilder->ControlsCreated())
        return;
    FBuilder->SetControlsCreated(false);
    if (OnBeforeDestroyControls)
        OnBeforeDestroyControls(this);
    FBuilder->RootQuery()->DestroyControls();
    FBuilder->RequestFreeQueuedControls();
    if (OnAfterDestroyControls)
        OnAfterDestroyControls(this);
}

TvqNodeControl *TvqQueryBuilderWidget::CreateNodeControl(TvqQueryBuilderControlOwner *Node, int Index)
{
    if (auto *List = dynamic_cast<TvqSelectList *>(Node); List && Index == 0) {
        auto *Grid = new TvqQueryBuilderSelectListControl(List, this);
        FColumnsPane->addWidget(Grid);
        return Grid;
    }
    return NodeControlFactory ? NodeControlFactory(Node, Index) : nullptr;
}

TvqQueryBuilderSelectListControl *TvqQueryBuilderWidget::ActiveGrid() const
{
    TvqUnionSubQuery *Union = ActiveUnionSubQuery();
    if (!Union || !Union->SelectList())
        return nullptr;
    return dynamic_cast<TvqQueryBuilderSelectListControl *>(Union->SelectList()->GetControl(0));
}

void TvqQueryBuilderWidget::ShowActiveGrid()
{
    // Never another part's grid: typing into it would change a part the user does not see.
    TvqQueryBuilderSelectListControl *Grid = ActiveGrid();
    FColumnsPane->setCurrentWidget(Grid ? static_cast<QWidget *>(Grid) : FNoGrid);
    FColumnsPane->setVisible(FColumnsPaneVisible);
}

void TvqQueryBuilderWidget::SQLUpdated(TObject *)
{
    ShowActiveGrid();
}

void TvqQueryBuilderWidget::ActivePartChanged(TObject *)
{
    if (ControlsCreated())
        ShowActiveGrid();
}

void TvqQueryBuilderWidget::ShowNotice(const QString &Text)
{
    static_cast<TvqNoticeLabel *>(FMessageArea)->SetNotice(Text);
    FMessageArea->setVisible(!Text.isEmpty());
}

void TvqQueryBuilderWidget::ClearNotice()
{
    // Through the builder, which then forgets the row the notice was about.
    FBuilder->DoNotice(QString());
}

void TvqQueryBuilderWidget::LanguageChanged(TObject *)
{
    // A language brings its writing direction; without one the application's holds. Qt fonts cover every
    // script, so the language's character set has nothing to switch here. Titles and menu texts are read
    // through the localizer each time; the panes only need repainting.
    const TvqQBLanguageManager *Manager = GetQBLocalizer()->Manager();
    const TvqQBLanguageSourceBase *Source = Manager ? Manager->CurrentSource() : nullptr;
    setLayoutDirection(Source ? (Source->RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight)
                              : QGuiApplication::layoutDirection());
    if (ControlsCreated())
        ApplyOptions();
}

namespace {

// Value * M / D rounded to nearest, halves away from zero.
int ScaledBy(int Value, int M, int D)
{
    return int(std::llround(double(Value) * M / D));
}

void ScaleFont(QFont &Font, int M, int D)
{
    if (Font.pixelSize() > 0)
        Font.setPixelSize(qMax(1, ScaledBy(Font.pixelSize(), M, D)));
    else if (Font.pointSize() > 0)
        Font.setPointSize(qMax(1, ScaledBy(Font.pointSize(), M, D)));
}

} // namespace

void TvqQueryBuilderWidget::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    ScaleFont(FTreeFont, M, D);
    ScaleFont(FGridFont, M, D);
    ScaleFont(FTableFont, M, D);
    TvqSelectListOptions *Options = FBuilder->SelectListOptions();
    using TGetter = int (TvqSelectListOptions::*)() const;
    using TSetter = void (TvqSelectListOptions::*)(int);
    static const std::pair<TGetter, TSetter> Widths[] = {
        {&TvqSelectListOptions::SelectColumnWidth, &TvqSelectListOptions::SetSelectColumnWidth},
        {&TvqSelectListOptions::ExpressionColumnWidth, &TvqSelectListOptions::SetExpressionColumnWidth},
        {&TvqSelectListOptions::AggregateColumnWidth, &TvqSelectListOptions::SetAggregateColumnWidth},
        {&TvqSelectListOptions::AliasColumnWidth, &TvqSelectListOptions::SetAliasColumnWidth},
        {&TvqSelectListOptions::SortTypeColumnWidth, &TvqSelectListOptions::SetSortTypeColumnWidth},
        {&TvqSelectListOptions::SortOrderColumnWidth, &TvqSelectListOptions::SetSortOrderColumnWidth},
        {&TvqSelectListOptions::GroupingColumnWidth, &TvqSelectListOptions::SetGroupingColumnWidth},
        {&TvqSelectListOptions::GroupingTypeColumnWidth, &TvqSelectListOptions::SetGroupingTypeColumnWidth},
        {&TvqSelectListOptions::ConditionsTypeColumnWidth,
         &TvqSelectListOptions::SetConditionsTypeColumnWidth},
        {&TvqSelectListOptions::ConditionsColumnWidth, &TvqSelectListOptions::SetConditionsColumnWidth},
    };
    // The grids keep the widths they show over a refresh, so those scale with the form as well.
    for (int I = 0; I < FColumnsPane->count(); ++I)
        if (auto *Grid = qobject_cast<TvqQueryBuilderSelectListControl *>(FColumnsPane->widget(I)))
            for (int Col = Grid->FixedCols(); Col < Grid->ColCount(); ++Col)
                Grid->SetGridColumnWidth(Col, ScaledBy(Grid->GridColumnWidth(Col), M, D));
    Options->BeginUpdate();
    for (const auto &[Get, Set] : Widths)
        (Options->*Set)(ScaledBy((Options->*Get)(), M, D));
    Options->EndUpdate();
    if (ControlsCreated())
        ApplyOptions();
}

bool TvqQueryBuilderWidget::ContainsActiveControl() const
{
    const QWidget *Active = window()->focusWidget();
    return Active && (Active == this || isAncestorOf(Active));
}

bool TvqQueryBuilderWidget::eventFilter(QObject *Watched, QEvent *Event)
{
    // The watched object is tested before the event: this filter sees every object's events, and an event
    // another thread posted to a non-widget must not be read here.
    if (Watched != this && Watched->isWidgetType() && Event->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton Button = static_cast<QMouseEvent *>(Event)->button();
        auto *Child = static_cast<QWidget *>(Watched);
        if ((Button == Qt::LeftButton || Button == Qt::RightButton || Button == Qt::MiddleButton) &&
            isAncestorOf(Child) && isEnabled() && isVisible() && !ContainsActiveControl())
            setFocus(Qt::MouseFocusReason);
    }
    return QWidget::eventFilter(Watched, Event);
}

TvqUnionSubQuery *TvqQueryBuilderWidget::ActiveUnionSubQuery() const
{
    TvqSubQuery *Query = FBuilder->ActiveSubQuery();
    return Query ? Query->ActiveUnionSubQuery() : nullptr;
}

bool TvqQueryBuilderWidget::DoDesignPaneDragOver(QObject *Source, QPoint Pos, TvqDragState State)
{
    bool Accept = false;
    if (OnDragOver && FBuilder->ActiveSubQuery()) {
        Accept = true;
        OnDragOver(ActiveUnionSubQuery(), Source, Pos, State, Accept);
    }
    return Accept;
}

void TvqQueryBuilderWidget::DoDesignPaneDragDrop(QObject *Source, QPoint Pos)
{
    if (OnDragDrop && FBuilder->ActiveSubQuery())
        OnDragDrop(ActiveUnionSubQuery(), Source, Pos);
}

namespace {

// A pane replaced stays with Owner, hidden, to go with it: it may be the design host's page control or
// tree, which the host still uses and whose node controls the model frees first; a parentless one was
// never freed.
void PlaceInSplitter(QWidget *Owner, QSplitter *Splitter, QWidget *&Slot, QWidget *Pane, int Index)
{
    if (Slot == Pane)
        return;
    if (Slot && Slot->objectName() == QLatin1String("DesignPaneSlot")) {
        delete Slot;
    } else if (Slot) {
        Slot->hide();
        Slot->setParent(Owner);
    }
    Slot = Pane;
    if (Pane)
        Splitter->insertWidget(Index, Pane);
}

} // namespace

void TvqQueryBuilderWidget::SetDesignPane(QWidget *Pane)
{
    PlaceInSplitter(this, FVertical, FDesignPane, Pane, 0);
}

void TvqQueryBuilderWidget::SetStructureTreePane(QWidget *Pane)
{
    PlaceInSplitter(this, FHorizontal, FStructurePane, Pane, 0);
}

void TvqQueryBuilderWidget::SetMetadataTreePane(QWidget *Pane)
{
    PlaceInSplitter(this, FHorizontal, FMetadataPane, Pane, FHorizontal->count());
}

void TvqQueryBuilderWidget::ApplyColumnsPaneHeight()
{
    // 0: the grid takes 3/8 of the height.
    const int GridHeight = FDefColumnsPaneHeight > 0 ? FDefColumnsPaneHeight : height() * 3 / 8;
    // The splitter's handle comes out of the design area, not out of the grid.
    if (FVertical->count() == 2)
        FVertical->setSizes({qMax(0, height() - FVertical->handleWidth() - GridHeight), GridHeight});
}

void TvqQueryBuilderWidget::PaneOptionsChanged(TObject *)
{
    if (ControlsCreated())
        ApplyOptions();
}

namespace {

// Shows or hides a tree pane by its options and gives it the tree font and colour; its width when
// shown, else 0.
// The frame of a tree pane by the border style: a sunken panel of the style, a lowered bevel, a line
// of BorderColor, or none.
void ApplyBorderStyle(QWidget *Pane, TvqBorderStyle Style, const QColor &Color)
{
    auto *Frame = qobject_cast<QFrame *>(Pane);
    if (!Frame)
        return;
    switch (Style) {
    case qbbs3D:
        Frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        break;
    case qbbsFlat:
        Frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Frame->setLineWidth(1);
        break;
    case qbbsUltraFlat: {
        Frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        Frame->setLineWidth(1);
        QPalette Palette = Frame->palette();
        Palette.setColor(QPalette::WindowText, Color);
        Frame->setPalette(Palette);
        break;
    }
    case qbbsNone:
        Frame->setFrameStyle(QFrame::NoFrame);
        break;
    }
}

template <class TOptions> int UpdateTreePane(QWidget *Pane, const TOptions *Options, const QFont &Font)
{
    if (!Pane)
        return 0;
    Pane->setVisible(Options->TreeVisible());
    if (!Options->TreeVisible())
        return 0;
    Pane->setFont(Font);
    QPalette Palette = Pane->palette();
    Palette.setColor(QPalette::Base, vqColorToQColor(Options->TreeColor()));
    Pane->setPalette(Palette);
    return Options->TreeWidth();
}

} // namespace

void TvqQueryBuilderWidget::UpdateTreePanes()
{
    if (FStructurePane)
        FStructurePane->setMaximumWidth(300);
    const int Structure = UpdateTreePane(FStructurePane, FBuilder->TreeOptions(), FTreeFont);
    const int Metadata = UpdateTreePane(FMetadataPane, FBuilder->TreeOptionsMetadata(), FTreeFont);
    for (QWidget *Pane : {FStructurePane, FMetadataPane})
        if (Pane)
            ApplyBorderStyle(Pane, FBorderStyle, FBorderColor);
    QList<int> Sizes;
    int Rest = width();
    for (int I = 0; I < FHorizontal->count(); ++I) {
        QWidget *Pane = FHorizontal->widget(I);
        const int Width = Pane == FStructurePane ? Structure : Pane == FMetadataPane ? Metadata : -1;
        // Only a tree set to width 0 may shrink to nothing.
        FHorizontal->setCollapsible(I, Width == 0);
        Sizes << Width;
        if (Width > 0)
            Rest -= Width + FHorizontal->handleWidth();
    }
    for (int &Size : Sizes)
        if (Size < 0)
            Size = qMax(0, Rest);
    FHorizontal->setSizes(Sizes);
}

void TvqQueryBuilderWidget::TreePanesResized()
{
    const QList<int> Sizes = FHorizontal->sizes();
    for (int I = 0; I < FHorizontal->count() && I < Sizes.size(); ++I) {
        QWidget *Pane = FHorizontal->widget(I);
        if (!Pane || !Pane->isVisible())
            continue;
        // Written back quietly, and not into options that are being changed.
        if (Pane == FStructurePane && !FBuilder->TreeOptions()->IsUpdating())
            FBuilder->TreeOptions()->StoreTreeWidth(Sizes[I]);
        else if (Pane == FMetadataPane && !FBuilder->TreeOptionsMetadata()->IsUpdating())
            FBuilder->TreeOptionsMetadata()->StoreTreeWidth(Sizes[I]);
    }
}

void TvqQueryBuilderWidget::ApplyOptions()
{
    FHorizontal->setHandleWidth(qMax(FTreeSplitterWidth, FBorderWidth));
    // Panes follow a dragged splitter at once, or only when it is let go.
    const bool Live = FBuilder->OptionsView()->SplitterResizeUpdate();
    FHorizontal->setOpaqueResize(Live);
    FVertical->setOpaqueResize(Live);
    UpdateTreePanes();
    if (TvqQueryBuilderPageControl *Tabs = FDesignHost->PageControl()) {
        Tabs->tabBar()->setAttribute(Qt::WA_Hover, FTabHotTrack);
        // Button styles drop the tab frame; the flat one also the line under the tabs.
        Tabs->setDocumentMode(FTabStyle != tsTabs);
        Tabs->tabBar()->setDrawBase(FTabStyle != tsFlatButtons);
        Tabs->SetTabColor(FSubqueriesTabColor);
    }
    FDesignHost->RepaintLinks();
    FVertical->setHandleWidth(FSplitterHeight);
    FColumnsPane->setVisible(FColumnsPaneVisible);
    if (FBuilder->RootQuery()->ControlsCreated())
        FBuilder->RootQuery()->ApplyOptionsToControls();
}

bool TvqQueryBuilderWidget::DoDatasourceFieldAdding(TvqDatasource *Datasource, TvqMetadataField *Field)
{
    bool Allow = true;
    if (OnDatasourceFieldAdding)
        OnDatasourceFieldAdding(this, Datasource ? Datasource->UnionSubQuery() : nullptr, Datasource, Field,
                                Allow);
    return Allow;
}

void TvqQueryBuilderWidget::DoDatasourceFieldAdded(TvqDatasource *Datasource, TvqMetadataField *Field,
                                                   TvqSelectItem *Row)
{
    if (OnDatasourceFieldAdded)
        OnDatasourceFieldAdded(this, Datasource ? Datasource->UnionSubQuery() : nullptr, Datasource, Field,
                               Row);
}
