/*
 * Ties one TvqQueryBuilder model to the widgets that draw and edit it. The constructor fills the
 * builder's empty callbacks, then either CreateControls (host alone) or AttachTo (inside a
 * TvqQueryBuilderWidget) supplies the control factory and calls Subscribe. From then on an SQL
 * update leads to Sync, which creates missing controls through CreateNodeControl, refreshes boxes
 * and captions, and then lines up tabs, link lines, union bars and the structure tree. Popup menus
 * and dialogs run the other way, from the builder's callbacks to Qt. FBuilderGone records that the
 * builder was freed first, after which FBuilder must not be followed.
 */
#include "builder/design/vqQBDesignHost.h"

#include "builder/design/vqQBCanvas.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBDragController.h"
#include "builder/design/vqQBLinkControl.h"
#include "builder/design/vqQBLinkPainters.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/dialogs/vqAddObjectForm.h"
#include "builder/dialogs/vqDialogHooks.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUserMessageParams.h"
#include "builder/vqQueryBuilderWidget.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>

// Builder must not be null. A callback is installed only where the builder has none, and the
// matching FOwn flag remembers it, so the destructor clears what was put in here and leaves an
// application's own handler alone.
TvqDesignHost::TvqDesignHost(TvqQueryBuilder *Builder, QObject *Parent)
    : QObject(Parent), FBuilder(Builder), FDragController(std::make_unique<TvqDragController>())
{
    FLinkPainter = TvqQueryBuilderLinkPainters::Instance().CreatePainter(
        QStringLiteral("TvqQueryBuilderLinkPainterAccess"), this);
    ShowMessage = [](const QString &Text) { QMessageBox::warning(nullptr, QString(), Text); };
    if (!FBuilder->OnUserMessage) {
        // ShowMessage is looked up when the message arrives, not copied here, so a replacement set
        // later is used.
        FBuilder->OnUserMessage = [this](TvqQueryBuilder *, TvqUserMessageParams *Params) {
            ShowMessage(Params->MessageText);
        };
        FOwnUserMessage = true;
    }
    if (!FBuilder->PopupHandler) {
        FBuilder->PopupHandler = [this](TvqPopupMenu *Menu, QPoint At) { ShowPopupMenu(Menu, At); };
        FOwnPopupHandler = true;
    }
    // The builder's questions are dialogs run through TvqDialogHooks, so that tests can answer them.
    if (!FBuilder->OnConfirm) {
        // The clicked button decides, not the result of Run. Cancel is the default button, so
        // pressing Enter at once answers no.
        FBuilder->OnConfirm = [this](TvqQueryBuilder *, const QString &Question) {
            QMessageBox Box(QMessageBox::Question, QString(), Question,
                            QMessageBox::Yes | QMessageBox::Cancel, DialogParent());
            Box.setDefaultButton(QMessageBox::Cancel);
            TvqDialogHooks::Run(&Box);
            return Box.clickedButton() == Box.button(QMessageBox::Yes);
        };
        FOwnConfirm = true;
    }
    if (!FBuilder->OnInputQuery) {
        // Value is written only when the dialog is accepted; after a cancel the caller's text is
        // unchanged and the answer is false.
        FBuilder->OnInputQuery = [this](TvqQueryBuilder *, const QString &Caption, const QString &Prompt,
                                        QString &Value) {
            QInputDialog Dialog(DialogParent());
            Dialog.setWindowTitle(Caption);
            Dialog.setLabelText(Prompt);
            Dialog.setTextValue(Value);
            if (TvqDialogHooks::Run(&Dialog) != QDialog::Accepted)
                return false;
            Value = Dialog.textValue();
            return true;
        };
        FOwnInputQuery = true;
    }
    if (!FBuilder->AddObjectDialogRunner) {
        FBuilder->AddObjectDialogRunner = [this](TvqQueryBuilder *) { ShowAddObjectDialog(); };
        FOwnAddObjectDialog = true;
    }
    if (!FBuilder->StructureTreeSelector) {
        FBuilder->StructureTreeSelector = [this](TvqQueryBuilderControlOwner *Node) {
            SelectInStructureTree(Node);
        };
        FOwnStructureTreeSelector = true;
    }
    // The slot number is kept because RemoveMethod needs it again in the destructor.
    FBuilderFreedSlot = FBuilder->BuilderFreeNotification()->AddMethod<&TvqDesignHost::BuilderFreed>(this);
}

TvqDesignHost::~TvqDesignHost()
{
    // With the builder already freed there is nothing to unhook, and BuilderFreed has dropped the
    // dialog, so the whole block is skipped.
    if (!FBuilderGone) {
        FBuilder->BuilderFreeNotification()->RemoveMethod<&TvqDesignHost::BuilderFreed>(this,
                                                                                        FBuilderFreedSlot);
        if (FSQLUpdatedSlot >= 0)
            FBuilder->SQLUpdatedEvent()->RemoveMethod<&TvqDesignHost::SQLUpdated>(this, FSQLUpdatedSlot);
        FBuilder->CreateNodeControlHandler = nullptr;
        if (FOwnUserMessage)
            FBuilder->OnUserMessage = nullptr;
        if (FOwnPopupHandler)
            FBuilder->PopupHandler = nullptr;
        if (FOwnConfirm)
            FBuilder->OnConfirm = nullptr;
        if (FOwnInputQuery)
            FBuilder->OnInputQuery = nullptr;
        if (FOwnAddObjectDialog)
            FBuilder->AddObjectDialogRunner = nullptr;
        if (FOwnStructureTreeSelector)
            FBuilder->StructureTreeSelector = nullptr;
        // The form was built on FBuilder, so it goes while the builder is still alive.
        FAddObjectForm.reset();
        // A valid slot shows that Subscribe ran, and only then does FPreviousActiveSubQueryChanged
        // hold the handler to put back. Without this test, a host that never subscribed would
        // overwrite the builder's handler with an empty one.
        if (FSQLUpdatedSlot >= 0)
            FBuilder->OnActiveSubQueryChanged = FPreviousActiveSubQueryChanged;
    }
}

void TvqDesignHost::BuilderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    // The dialog lets go of the builder's options while they still exist.
    FAddObjectForm.reset();
    // The destructor, Sync and ShowAddObjectDialog test this flag before they use FBuilder.
    FBuilderGone = true;
}

// The attached widget's window wins over the page control's; with neither, the result is null and
// the dialog has no parent. Both members are QPointers, so a destroyed widget counts as absent.
QWidget *TvqDesignHost::DialogParent() const
{
    if (FWidget)
        return FWidget->window();
    return FPageControl ? FPageControl->window() : nullptr;
}

void TvqDesignHost::ShowAddObjectDialog()
{
    if (FBuilderGone)
        return;
    if (!FAddObjectForm) {
        // The form has two possible deleters, this unique_ptr and its Qt parent. If the parent
        // deletes it, release() gives up the pointer so that it is not deleted twice. If reset()
        // deletes it, the unique_ptr is already empty when destroyed arrives, and release() does
        // nothing.
        FAddObjectForm =
            std::make_unique<TvqAddObjectForm>(FBuilder, FBuilder->MetadataContainer(), DialogParent());
        // A parent window that goes first takes the dialog with it.
        connect(FAddObjectForm.get(), &QObject::destroyed, this, [this] { (void)FAddObjectForm.release(); });
    }
    vqShowAddObjectDialog(FBuilder, DialogParent(), FAddObjectForm);
}

// The former painter is destroyed by the assignment, so a pointer taken earlier from LinkPainter()
// must not be kept across this call.
void TvqDesignHost::SetLinkPainterClassName(const QString &ClassName)
{
    FLinkPainter = TvqQueryBuilderLinkPainters::Instance().CreatePainter(ClassName, this);
    RepaintLinks();
}

TvqQueryBuilderPageControl *TvqDesignHost::PageControl(QWidget *Parent)
{
    // Parent counts only on the call that creates the control; later calls ignore it. If the page
    // control has been destroyed, the QPointer is null and the next call makes a new one.
    if (!FPageControl)
        FPageControl = new TvqQueryBuilderPageControl(this, Parent);
    return FPageControl;
}

TvqTreeViewQueryStructure *TvqDesignHost::StructureTree() const
{
    return FStructureTree;
}

void TvqDesignHost::SetStructureTree(TvqTreeViewQueryStructure *Tree)
{
    FStructureTree = Tree;
}

TvqTreeViewMetadata *TvqDesignHost::MetadataTree() const
{
    return FMetadataTree;
}

void TvqDesignHost::SetMetadataTree(TvqTreeViewMetadata *Tree)
{
    FMetadataTree = Tree;
}

void TvqDesignHost::Subscribe()
{
    // A second run would save the host's own lambda as the previous handler, and that lambda would
    // then call itself without end.
    if (FSQLUpdatedSlot >= 0)
        return;
    // The tab of a newly active subquery comes to the front.
    FPreviousActiveSubQueryChanged = FBuilder->OnActiveSubQueryChanged;
    FBuilder->OnActiveSubQueryChanged = [this](TvqQueryBuilder *B) {
        if (TvqSubQuery *Query = B->ActiveSubQuery())
            if (auto *Tab = dynamic_cast<IvqSubQueryControl *>(Query->GetTabSheet()))
                Tab->Activate();
        if (FPreviousActiveSubQueryChanged)
            FPreviousActiveSubQueryChanged(B);
    };
    FSQLUpdatedSlot = FBuilder->SQLUpdatedEvent()->AddMethod<&TvqDesignHost::SQLUpdated>(this);
}

// The factory is set before Sync, whose walk has controls created, and the controls-created state
// is set before it too, because Sync returns at once without it. An active subquery is chosen
// first so that Sync has a tab to bring to the front.
void TvqDesignHost::CreateControls()
{
    FBuilder->CreateNodeControlHandler = [this](TvqQueryBuilderControlOwner *Node, int Index) {
        return CreateNodeControl(Node, Index);
    };
    Subscribe();
    FBuilder->SetControlsCreated(true);
    if (!FBuilder->ActiveSubQuery())
        FBuilder->SetActiveSubQuery(FBuilder->RootQuery());
    Sync();
}

void TvqDesignHost::AttachTo(TvqQueryBuilderWidget *Widget)
{
    FWidget = Widget;
    // Settings() does not copy this field from the widget, so the value set here stays in force.
    FSettings.ColumnsPaneVisible = false;
    Widget->NodeControlFactory = [this](TvqQueryBuilderControlOwner *Node, int Index) {
        return CreateNodeControl(Node, Index);
    };
    // Asking for the page control here, before any node control is made, gives it Widget as its
    // parent; CreateNodeControl asks without one.
    Widget->SetDesignPane(PageControl(Widget));
    auto *Structure = new TvqTreeViewQueryStructure(this, Widget);
    auto *Metadata = new TvqTreeViewMetadata(this, Widget);
    SetStructureTree(Structure);
    SetMetadataTree(Metadata);
    Widget->SetStructureTreePane(Structure);
    Widget->SetMetadataTreePane(Metadata);
    Widget->SetMetadataLoadingView(Metadata);
    Structure->setVisible(FBuilder->TreeOptions()->TreeVisible());
    Metadata->setVisible(FBuilder->TreeOptionsMetadata()->TreeVisible());
    // The handler already on the widget is kept and runs after Sync, so it finds the controls in
    // line with the model.
    auto After = Widget->OnAfterCreateControls;
    Widget->OnAfterCreateControls = [this, After](TvqQueryBuilderWidget *W) {
        Sync();
        if (After)
            After(W);
    };
    Subscribe();
}

TvqQueryBuilderWidget *TvqDesignHost::Widget() const
{
    return qobject_cast<TvqQueryBuilderWidget *>(FWidget.data());
}

// Returns the host's own record by reference. With a widget attached, the fields below are
// overwritten on each call, so changes made through the reference do not last; without one, they
// stay.
TvqDesignSettings &TvqDesignHost::Settings()
{
    if (TvqQueryBuilderWidget *W = Widget()) {
        FSettings.TableColor = W->TableColor();
        FSettings.TableFont = W->TableFont();
        FSettings.DefaultTableWidth = W->DefaultTableWidth();
        FSettings.MaxTableHeight = W->MaxTableHeight();
        FSettings.SnapToGrid = W->SnapToGrid();
        FSettings.GridSize = W->GridSize();
        FSettings.BkColor = W->BkColor();
        FSettings.BkImage = W->BkImage();
        FSettings.BkImagePos = W->BkImagePos();
        FSettings.UnionNavBarPos = W->UnionNavBarPos();
        FSettings.OLEDragDrop = W->OLEDragDrop();
        FSettings.DefColumnsPaneHeight = W->DefColumnsPaneHeight();
        FSettings.SplitterHeight = W->SplitterHeight();
        FSettings.UseAltNames = FBuilder->UseAltNames();
    }
    return FSettings;
}

// The host's handler is asked first and its refusal is final: the widget is then not asked. With
// no handler and no widget the field is allowed.
bool TvqDesignHost::DoDatasourceFieldAdding(TvqDatasource *Datasource, TvqMetadataField *Field)
{
    bool Allow = true;
    if (OnDatasourceFieldAdding)
        OnDatasourceFieldAdding(this, Datasource->UnionSubQuery(), Datasource, Field, Allow);
    if (Allow)
        if (TvqQueryBuilderWidget *W = Widget())
            Allow = W->DoDatasourceFieldAdding(Datasource, Field);
    return Allow;
}

void TvqDesignHost::DoDatasourceFieldAdded(TvqDatasource *Datasource, TvqMetadataField *Field,
                                           TvqSelectItem *Row)
{
    if (OnDatasourceFieldAdded)
        OnDatasourceFieldAdded(this, Datasource->UnionSubQuery(), Datasource, Field, Row);
    if (TvqQueryBuilderWidget *W = Widget())
        W->DoDatasourceFieldAdded(Datasource, Field, Row);
}

// An attached widget answers alone, and it is not told the Block. Without a widget, a drag is
// refused unless OnDragOver accepts it.
bool TvqDesignHost::DoDragOver(TvqUnionSubQuery *Block, QObject *Source, QPoint Pos, TvqDragState State)
{
    if (TvqQueryBuilderWidget *W = Widget())
        return W->DoDesignPaneDragOver(Source, Pos, State);
    bool Accept = false;
    if (OnDragOver)
        OnDragOver(this, Block, Source, Pos, State, Accept);
    return Accept;
}

void TvqDesignHost::DoDragDrop(TvqUnionSubQuery *Block, QObject *Source, QPoint Pos)
{
    if (TvqQueryBuilderWidget *W = Widget())
        W->DoDesignPaneDragDrop(Source, Pos);
    else if (OnDragDrop)
        OnDragDrop(this, Block, Source, Pos);
}

// Each control is built inside its parent's control: a subquery's tab in the page control, a
// block's panel in that tab, boxes and lines in the panel's design area, the grid in its columns
// pane. The parent's control must therefore exist first; otherwise the result is null. Index
// matters for blocks and subqueries only.
TvqNodeControl *TvqDesignHost::CreateNodeControl(TvqQueryBuilderControlOwner *Node, int Index)
{
    auto PanelOf = [](TvqUnionSubQuery *Block) {
        return Block ? dynamic_cast<TvqUnionSubQueryTabSheet *>(Block->GetTabSheet()) : nullptr;
    };
    if (auto *Block = dynamic_cast<TvqUnionSubQuery *>(Node)) {
        auto *Tab =
            Block->SubQuery() ? dynamic_cast<TvqQueryTabSheet *>(Block->SubQuery()->GetTabSheet()) : nullptr;
        if (!Tab)
            return nullptr;
        // A block has three controls: 0 is its panel, 1 its button and 2 its operator, the last
        // two in the tab's union bar.
        switch (Index) {
        case 0:
            return new TvqUnionSubQueryTabSheet(Block, this, Tab);
        case 1:
            return new TvqUnionButton(Block, this, Tab->GetUnionNavBar());
        case 2:
            return new TvqUnionOperator(Block, this, Tab->GetUnionNavBar());
        default:
            return nullptr;
        }
    }
    if (auto *Query = dynamic_cast<TvqSubQuery *>(Node))
        return Index == 0 ? new TvqQueryTabSheet(Query, this, PageControl()) : nullptr;
    if (auto *D = dynamic_cast<TvqDatasource *>(Node)) {
        TvqUnionSubQueryTabSheet *Panel = PanelOf(D->UnionSubQuery());
        return Panel ? new TvqQueryBuilderDataSourceControl(D, this, Panel->GetDesignArea()) : nullptr;
    }
    if (auto *Link = dynamic_cast<TvqLink *>(Node)) {
        TvqUnionSubQueryTabSheet *Panel = PanelOf(Link->Group() ? Link->Group()->UnionSubQuery() : nullptr);
        return Panel ? new TvqQueryBuilderLinkControl(Link, this, Panel->GetDesignArea()) : nullptr;
    }
    if (auto *List = dynamic_cast<TvqSelectList *>(Node)) {
        TvqUnionSubQueryTabSheet *Panel = PanelOf(List->UnionSubQuery());
        // While CreateColumnGrid is unset, a select list gets no control.
        return Panel && CreateColumnGrid ? CreateColumnGrid(List, Panel->GetColumnsPane()) : nullptr;
    }
    return nullptr;
}

void TvqDesignHost::SQLUpdated(TObject *Sender)
{
    Q_UNUSED(Sender);
    Sync();
}

// Walks down until it meets a node without controls. There it asks that node to create them, if it
// needs any, and goes no deeper on that branch.
void TvqDesignHost::CreateMissingControls(TvqQueryBuilderControlOwner *Node)
{
    if (!Node || Node->IsDestroying())
        return;
    if (!Node->ControlsCreated()) {
        if (Node->NeedsControls())
            Node->CreateControls();
        return;
    }
    for (int I = 0; I < Node->GetChildCount(); ++I)
        CreateMissingControls(Node->GetChild(I));
}

// Works from parent to children and stops at a node without controls, so what lies below such a
// node is not refreshed. It follows CreateMissingControls in each pass so that controls just made
// are included.
void TvqDesignHost::SyncNode(TvqQueryBuilderControlOwner *Node)
{
    if (!Node || Node->IsDestroying() || !Node->ControlsCreated())
        return;
    if (auto *D = dynamic_cast<TvqDatasource *>(Node)) {
        D->UpdateCheckedFields();
        if (auto *Box = dynamic_cast<TvqQueryBuilderDataSourceControl *>(D->GetControl(0)))
            Box->SetVisible(true);
    } else if (auto *Query = dynamic_cast<TvqSubQuery *>(Node)) {
        if (auto *Tab = dynamic_cast<IvqSubQueryControl *>(Query->GetTabSheet()))
            Tab->SetCaption(Query->GetTabCaption());
    }
    for (int I = 0; I < Node->GetChildCount(); ++I)
        SyncNode(Node->GetChild(I));
}

void TvqDesignHost::Sync()
{
    if (FBuilderGone || !FBuilder->ControlsCreated() || FBuilder->IsDestroying())
        return;
    // Creating or refreshing controls can lead back here. The inner call only leaves a note, and
    // the outer one repeats its pass.
    if (FSyncing) {
        FSyncAgain = true;
        return;
    }
    FSyncing = true;
    // A note left in the first pass and none in the second makes two passes. The limit of three
    // ends the loop even if each pass causes another update.
    for (int Pass = 0; Pass < 3; ++Pass) {
        FSyncAgain = false;
        CreateMissingControls(FBuilder->RootQuery());
        SyncNode(FBuilder->RootQuery());
        if (!FSyncAgain)
            break;
    }
    // Tabs in the builder's order, the active subquery's in front; lines and bars follow the boxes. The
    // tabs brought in line leave a node the user picked in the tree selected.
    if (FPageControl) {
        // Blocking the page control's signals keeps the setCurrentWidget below from being
        // announced as a tab change.
        const QSignalBlocker Block(FPageControl.data());
        const QScopedValueRollback<bool> Aligning(FAligningTabs, true);
        FBuilder->UpdateSubQueryTabs();
        if (TvqSubQuery *Active = FBuilder->ActiveSubQuery())
            if (auto *Tab = dynamic_cast<TvqQueryTabSheet *>(Active->GetTabSheet()))
                FPageControl->setCurrentWidget(Tab);
        for (int I = 0; I < FPageControl->count(); ++I)
            if (auto *Tab = qobject_cast<TvqQueryTabSheet *>(FPageControl->widget(I))) {
                Tab->SubQuery()->ShowActiveUnionSubQuery();
                // The tab's children include panels not in front, so lines of hidden union parts
                // are placed too.
                for (QObject *Child : Tab->children())
                    if (auto *Panel = qobject_cast<TvqUnionSubQueryTabSheet *>(Child))
                        for (TvqQueryBuilderLinkControl *Line : Panel->GetDesignArea()->Lines()) {
                            Line->SetVisible(true);
                            Line->UpdatePosition();
                        }
                Tab->RealignUnionNavBar();
            }
    }
    // A hidden tree is not rebuilt. FSyncing is still set here, so a Sync call caused by the
    // rebuild returns at once.
    if (FStructureTree && FStructureTree->isVisible())
        FStructureTree->Rebuild();
    FSyncing = false;
}

void TvqDesignHost::ApplyOptions()
{
    FBuilder->RootQuery()->ApplyOptionsToControls();
    RepaintLinks();
}

void TvqDesignHost::RepaintLinks()
{
    if (!FPageControl)
        return;
    // A scroll area paints its content on the viewport, so that is the widget to update. The
    // search goes through nested children and so reaches panels on tabs at the back.
    for (auto *Area : FPageControl->findChildren<TvqQueryBuilderWorkArea *>())
        Area->viewport()->update();
}

namespace {

// Item pointers are kept in the actions, so the model's menu must outlive the QMenu. An item with
// children becomes a submenu, and its own Click is not connected.
void FillMenu(QMenu *Menu, TvqMenuItem *Parent, const QStringList &Images,
              const std::function<void(const QString &)> &Report)
{
    for (int I = 0; I < Parent->Count(); ++I) {
        TvqMenuItem *Item = Parent->Item(I);
        if (Item->IsSeparator()) {
            Menu->addSeparator();
            continue;
        }
        if (Item->Count() > 0) {
            QMenu *Sub = Menu->addMenu(Item->Caption);
            Sub->setEnabled(Item->Enabled);
            FillMenu(Sub, Item, Images, Report);
            continue;
        }
        QAction *Action = Menu->addAction(Item->Caption);
        // Only a ticked item is made checkable; an unticked one appears as a plain entry.
        Action->setCheckable(Item->Checked);
        Action->setChecked(Item->Checked);
        Action->setEnabled(Item->Enabled);
        // With two images, indexes 0 and 1 give an icon, while -1 and 2 give none.
        if (Item->ImageIndex >= 0 && Item->ImageIndex < Images.size())
            Action->setIcon(QIcon(vqBuilderBitmap(Images[Item->ImageIndex])));
        if (Item->Default)
            Menu->setDefaultAction(Action);
        QObject::connect(Action, &QAction::triggered, Action, [Item, Report] {
            // An item's error ends at the menu: the user is told, the event loop goes on.
            try {
                // EAbort is caught first and ends silently; other errors go to Report with their
                // text.
                Item->Click();
            } catch (const EAbort &) {
            } catch (const Exception &E) {
                Report(E.Message());
            } catch (const std::exception &E) {
                Report(QString::fromUtf8(E.what()));
            }
        });
    }
}

} // namespace

// exec returns only after the menu has closed and the chosen item has run, which lets the menu
// live on the stack and a caller's guard cover the item's work.
void TvqDesignHost::ShowPopupMenu(TvqPopupMenu *Menu, QPoint ScreenPoint)
{
    QMenu Shown;
    // Empty parts are dropped before indexes apply: "a,,b" gives two names, and index 1 is b.
    const QStringList Images = Menu->ImageList.split(u',', Qt::SkipEmptyParts);
    FillMenu(&Shown, Menu->Items(), Images, [this](const QString &Text) { ShowMessage(Text); });
    Shown.exec(ScreenPoint);
}

TvqControlGuard::TvqControlGuard(TvqQueryBuilder *Builder, TvqNodeControl *Control)
    : FBuilder(Builder), FControl(Control)
{
    FBuilder->ProtectControl(FControl);
}

// Protection ends before the queue pass is requested, so that the pass can free this control too.
// The builder must outlive the guard.
TvqControlGuard::~TvqControlGuard()
{
    FBuilder->UnprotectControl(FControl);
    FBuilder->RequestFreeQueuedControls();
}

void TvqDesignHost::PopupOver(TvqNodeControl *Control, QPoint ScreenPoint)
{
    // The guard needs a name: an unnamed temporary would end before PopupAt is called.
    const TvqControlGuard Guard(FBuilder, Control);
    FBuilder->PopupAt(ScreenPoint);
}

// The request is dropped when there is no tree or the options hide it. It is also dropped while
// Sync lines up the tabs and the tree shows a user's pick: a field node picked there stays
// selected although its subquery's tab comes forward. Without a pick, the selection follows even
// then.
void TvqDesignHost::SelectInStructureTree(TvqQueryBuilderControlOwner *Node, int Row)
{
    if (FStructureTree && FBuilder->TreeOptions()->TreeVisible() &&
        !(FAligningTabs && FStructureTree->ShowsPick()))
        FStructureTree->SelectNode(Node, Row);
}
