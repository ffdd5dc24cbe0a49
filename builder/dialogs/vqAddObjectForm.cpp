/*
 * Builds a dialog that lists a container's metadata objects by kind and puts the selected ones
 * into the builder's active union subquery. Each show fills the schema combo first and the lists
 * second, because filtering and captions depend on the chosen combo entry; picking another entry
 * refills only the lists. List items carry bare object pointers, which AddSelected turns back into
 * qualified names for the builder. Two flags, rather than disconnected signals, keep the combo and
 * selection handlers quiet while the code itself changes those widgets. Size flows both ways:
 * ApplyOptions takes it from the options, and hiding the form writes it back.
 */
#include "builder/dialogs/vqAddObjectForm.h"

#include "builder/dialogs/vqDialogHooks.h"
#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqAddedObjectLinks.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astMetadataOrder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

struct TKindInfo
{
    const char *Page;
    const char *List;
    const char *Caption;
    bool MultiSelect;
};
// Indexed by TObjectKind, so the rows must follow the enum's order, as must the arrays in
// ApplyOptions and FillList. Page serves both as the widget's object name and as part of its
// localizer path: "tsViews" gives "pcObjects.tsViews.Caption".
const TKindInfo Kinds[TvqAddObjectForm::KindCount] = {
    {"tsTables", "lTables", "Tables", true},
    {"tsViews", "lViews", "Views", true},
    {"tsProcedures", "lProcedures", "Procedures", false},
    {"tsSynonyms", "lSynonyms", "Synonyms", false},
};

// Tests the dynamic type, so a null object is of no kind. Synonyms are the default case: a kind
// added to the enum without a case of its own here would be taken for a synonym.
bool IsOfKind(const TvqMetadataObject *Object, int Kind)
{
    switch (Kind) {
    case TvqAddObjectForm::okTables:
        return dynamic_cast<const TvqMetadataTable *>(Object);
    case TvqAddObjectForm::okViews:
        return dynamic_cast<const TvqMetadataView *>(Object);
    case TvqAddObjectForm::okProcedures:
        return dynamic_cast<const TvqMetadataProcedure *>(Object);
    default:
        return dynamic_cast<const TvqMetadataSynonym *>(Object);
    }
}

// Runs Work while the options answer their stored size instead of the open form's.
template <class F> void WithStoredSize(TvqAddObjectFormOptions *Options, F &&Work)
{
    // The callback is cleared explicitly because a moved-from function object need not be empty. A
    // nested call saves and restores the empty callback, so the outermost call still puts the real
    // one back.
    const auto Report = std::move(Options->DialogSize);
    Options->DialogSize = nullptr;
    vqInUpdate(Options, Work);
    Options->DialogSize = Report;
}

// Treats a missing name and one without parts alike, so callers need no null check of their own.
bool HasParts(const TSQLQualifiedName *Name)
{
    return Name && Name->GetCount() > 0;
}

} // namespace

TvqAddObjectForm::TvqAddObjectForm(TvqQueryBuilder *Builder, TvqMetadataContainer *Container, QWidget *Parent)
    : QDialog(Parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FBuilder(Builder), FContainer(Container), FLocalizer(std::make_unique<TvqQBLocalizerForm>(this))
{
    setWindowTitle(QStringLiteral("Add new object"));
    auto *Layout = new QVBoxLayout(this);

    auto *Top = new QWidget(this);
    Top->setObjectName(QStringLiteral("pTop"));
    auto *TopLayout = new QVBoxLayout(Top);
    TopLayout->setContentsMargins(0, 0, 0, 0);
    FInstruction =
        new QLabel(QStringLiteral("Select one or more objects and press the \"Add Object\" button."), Top);
    FInstruction->setObjectName(QStringLiteral("lInstruction"));
    FInstruction->setWordWrap(true);
    auto *FilterLabel = new QLabel(QStringLiteral("Filter objects by Schema name:"), Top);
    FilterLabel->setObjectName(QStringLiteral("lFilterBySchema"));
    FSchemas = new QComboBox(Top);
    FSchemas->setObjectName(QStringLiteral("cbSchemas"));
    TopLayout->addWidget(FInstruction);
    TopLayout->addWidget(FilterLabel);
    TopLayout->addWidget(FSchemas);
    Layout->addWidget(Top);

    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pcObjects"));
    // All pages and lists are created whatever the options say. ApplyOptions only takes tabs out
    // or puts them back, so FPageWidgets and FLists hold no null after this loop.
    for (int K = 0; K < KindCount; ++K) {
        FPageWidgets[K] = new QWidget(FPages);
        FPageWidgets[K]->setObjectName(QString::fromLatin1(Kinds[K].Page));
        auto *PageLayout = new QVBoxLayout(FPageWidgets[K]);
        PageLayout->setContentsMargins(0, 0, 0, 0);
        QTreeWidget *List = FLists[K] = new QTreeWidget(FPageWidgets[K]);
        List->setObjectName(QString::fromLatin1(Kinds[K].List));
        List->setRootIsDecorated(false);
        List->setColumnCount(2);
        List->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
        List->setColumnWidth(0, 200);
        List->header()->setStretchLastSection(true);
        List->setEditTriggers(QAbstractItemView::NoEditTriggers);
        List->setSelectionMode(Kinds[K].MultiSelect ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
        PageLayout->addWidget(List);
        FPages->addTab(FPageWidgets[K], QString::fromLatin1(Kinds[K].Caption));
        connect(List, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (FListHandlersConnected)
                UpdateAddButton();
        });
        connect(List, &QTreeWidget::itemDoubleClicked, this, [this, List] {
            if (!List->selectedItems().isEmpty())
                AddSelected();
        });
    }
    Layout->addWidget(FPages, 1);

    auto *Bottom = new QWidget(this);
    Bottom->setObjectName(QStringLiteral("pBottom"));
    auto *BottomLayout = new QHBoxLayout(Bottom);
    BottomLayout->setContentsMargins(0, 0, 0, 0);
    BottomLayout->addStretch(1);
    FAdd = new QPushButton(QStringLiteral("&Add Object"), Bottom);
    FAdd->setObjectName(QStringLiteral("bAdd"));
    FClose = new QPushButton(QStringLiteral("Close"), Bottom);
    FClose->setObjectName(QStringLiteral("bClose"));
    BottomLayout->addWidget(FAdd);
    BottomLayout->addWidget(FClose);
    Layout->addWidget(Bottom);

    connect(FAdd, &QPushButton::clicked, this, &TvqAddObjectForm::AddSelected);
    connect(FClose, &QPushButton::clicked, this, &QDialog::close);
    // Connected only once FAdd exists: the first addTab above already changes the current tab, and
    // UpdateAddButton uses FAdd.
    connect(FPages, &QTabWidget::currentChanged, this, &TvqAddObjectForm::UpdateAddButton);
    connect(FSchemas, &QComboBox::currentIndexChanged, this, [this] {
        if (FSchemasHandlerConnected)
            SchemasChanged();
    });
    FSchemasHandlerConnected = true;

    QStringList Paths{QStringLiteral("Caption"), QStringLiteral("pTop.lInstruction.Caption"),
                      QStringLiteral("pTop.lFilterBySchema.Caption"), QStringLiteral("pBottom.bAdd.Caption"),
                      QStringLiteral("pBottom.bClose.Caption")};
    for (const TKindInfo &Kind : Kinds)
        Paths << QStringLiteral("pcObjects.%1.Caption").arg(QLatin1String(Kind.Page));
    FLocalizer->SetProperties(Paths);
    // The column headings are not among the paths above, so the localizer's callback sets them.
    FLocalizer->SetOnLocalize([this](TObject *) { LocalizeColumns(); });
    FLocalizer->Loaded();

    // Hidden tabs are taken out before the tables tab is chosen. If the tables tab is itself
    // hidden, choosing it has no effect and the current tab stays.
    ApplyOptions();
    FPages->setCurrentWidget(FPageWidgets[okTables]);
    // Reports the live size only while the form is visible; on false, W and H are left untouched.
    FBuilder->AddObjectFormOptions()->DialogSize = [this](int &W, int &H) {
        if (!isVisible())
            return false;
        W = width();
        H = height();
        return true;
    };
    FBuilder->AddObjectFormOptions()->ChangeEvent()->AddMethod<&TvqAddObjectForm::OptionsChanged>(this);
}

TvqAddObjectForm::~TvqAddObjectForm()
{
    // The event method and the DialogSize callback both hold this form's address, while the
    // options live on with the builder, so both must be removed here.
    FBuilder->AddObjectFormOptions()->ChangeEvent()->RemoveMethod<&TvqAddObjectForm::OptionsChanged>(this);
    FBuilder->AddObjectFormOptions()->DialogSize = nullptr;
}

// With DialogSize still in place, an open form would be asked for its own current size and a newly
// set width or height would not take effect.
void TvqAddObjectForm::OptionsChanged(TObject *)
{
    // The stored size is what the application asked for.
    WithStoredSize(FBuilder->AddObjectFormOptions(), [this] { ApplyOptions(); });
}

// Parent counts only on the first call, since later ones reuse the existing form, but the modal
// choice is read afresh each time. A modeless call returns with the form open, so the caller must
// keep Form alive.
void vqShowAddObjectDialog(TvqQueryBuilder *Builder, QWidget *Parent, std::unique_ptr<TvqAddObjectForm> &Form)
{
    if (!Form)
        Form = std::make_unique<TvqAddObjectForm>(Builder, Builder->MetadataContainer(), Parent);
    if (Builder->AddObjectFormOptions()->ShowAsModal())
        Form->ShowModal();
    else
        Form->ShowModeless();
}

// Reads back the address that FillList stored as an integer in the name column. The item does not
// own the object, so the pointer is good only as long as the container keeps it.
TvqMetadataObject *TvqAddObjectForm::ItemObject(const QTreeWidgetItem *Item)
{
    return Item ? reinterpret_cast<TvqMetadataObject *>(Item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

// FillSchemas precedes FillLists, which reads the chosen filter, and ApplyOptions precedes
// PlaceForm, which centres the form by its current size. Selection changes are handled only from
// here until the dialog ends; the button's state before that comes from FillLists.
int TvqAddObjectForm::ShowModal()
{
    FillSchemas();
    FillLists();
    ApplyOptions();
    FListHandlersConnected = true;
    PlaceForm();
    const int Result = TvqDialogHooks::Run(this);
    FListHandlersConnected = false;
    return Result;
}

// The form may still be open from an earlier call, so the list handler goes off before the refill.
// It stays on after the return, because the user works with the form while the caller carries on.
void TvqAddObjectForm::ShowModeless()
{
    FListHandlersConnected = false;
    FillSchemas();
    FillLists();
    ApplyOptions();
    FListHandlersConnected = true;
    PlaceForm();
    show();
}

// Over is the widget to centre on. It is null without a parent and for the two screen positions,
// and then the available screen area is used. Any other position leaves the form where it is.
void TvqAddObjectForm::PlaceForm()
{
    QWidget *Over = nullptr;
    switch (FBuilder->AddObjectFormOptions()->Position()) {
    case poMainFormCenter:
        Over = parentWidget() ? parentWidget()->window() : nullptr;
        break;
    case poOwnerFormCenter:
        Over = parentWidget();
        break;
    case poScreenCenter:
    case poDesktopCenter:
        break;
    default:
        return;
    }
    QRect Area = Over ? QRect(Over->mapToGlobal(QPoint(0, 0)), Over->size()) : QRect();
    if (Area.isEmpty())
        if (const QScreen *Screen = screen() ? screen() : QGuiApplication::primaryScreen())
            Area = Screen->availableGeometry();
    // Only the position changes, not the size. A 600 by 400 form on a 1920 by 1080 area at the
    // origin has its centre moved to (959, 539), which puts its corner at (660, 340).
    QRect Frame = geometry();
    Frame.moveCenter(Area.center());
    move(Frame.topLeft());
}

void TvqAddObjectForm::ApplyOptions()
{
    const TvqAddObjectFormOptions *Options = FBuilder->AddObjectFormOptions();
    const TvqAddObjectSizeConstraints *Limits = Options->Constraints();
    setMinimumSize(Limits->MinWidth(), Limits->MinHeight());
    // A maximum of zero or less means no limit. The limits are set before the resize so that Qt
    // keeps the requested size within them: with a minimum width of 400, a width of 300 becomes
    // 400.
    setMaximumSize(Limits->MaxWidth() > 0 ? Limits->MaxWidth() : QWIDGETSIZE_MAX,
                   Limits->MaxHeight() > 0 ? Limits->MaxHeight() : QWIDGETSIZE_MAX);
    resize(Options->Width(), Options->Height());
    const bool Visible[KindCount] = {Options->TablesVisible(), Options->ViewsVisible(),
                                     Options->ProceduresVisible(), Options->SynonymsVisible()};
    QWidget *Current = FPages->currentWidget();
    int Index = 0;
    // Index counts the visible kinds so far, which is where the next tab belongs. With Tables and
    // Synonyms present and Views newly allowed, Tables moves Index to 1, Views goes in at 1 and
    // Synonyms ends up at 2. Removing a tab does not delete its page, so the page can be inserted
    // again later.
    for (int K = 0; K < KindCount; ++K) {
        const int At = FPages->indexOf(FPageWidgets[K]);
        if (Visible[K] && At < 0)
            FPages->insertTab(Index, FPageWidgets[K], QString());
        else if (!Visible[K] && At >= 0)
            FPages->removeTab(At);
        if (Visible[K])
            ++Index;
    }
    // Inserting and removing tabs can change the current one, so the former page is chosen again
    // if it still has a tab.
    if (Current && FPages->indexOf(Current) >= 0)
        FPages->setCurrentWidget(Current);
    // Tabs put back above have an empty caption until this sets it.
    FLocalizer->Localize();
}

void TvqAddObjectForm::FillSchemas()
{
    // Clearing and refilling the combo changes its index, which would otherwise refill the lists
    // while the names are half built.
    FSchemasHandlerConnected = false;
    TastContextBase *Context = FContainer->Context();
    std::unique_ptr<TSQLQualifiedName> Chosen;
    // Entry 0 stands for all objects, so entry N belongs to FFilterNames[N - 1]. On the first fill
    // the index is -1 and nothing is remembered. The chosen name is moved out because the vector
    // is cleared next.
    const int ChosenIndex = FSchemas->currentIndex() - 1;
    if (ChosenIndex >= 0 && ChosenIndex < static_cast<int>(FFilterNames.size()))
        Chosen = std::move(FFilterNames[static_cast<size_t>(ChosenIndex)]);
    FFilterNames.clear();
    auto AddIfNew = [&](const TSQLQualifiedName &Name) {
        for (const auto &Known : FFilterNames)
            if (Context->SameNames(Known.get(), &Name))
                return;
        FFilterNames.push_back(astClone(Name, Context));
    };
    // One object can yield two entries: database Sales with schema dbo gives Sales, then
    // Sales.dbo. With neither it gives none. AddIfNew stores a clone, so appending the schema to
    // Name leaves the database entry as it was.
    for (int I = 0; I < FContainer->Count(); ++I) {
        const TvqMetadataObject *Object = FContainer->GetItem(I);
        auto Name = Object->Database() ? astClone(*Object->Database(), Context)
                                       : std::make_unique<TSQLQualifiedName>(Context);
        if (HasParts(Object->DBLink()))
            Name->DBLink.reset(astClone(*Object->DBLink(), Context));
        if (HasParts(Name.get()))
            AddIfNew(*Name);
        if (Object->Schema() && !Object->Schema()->Text().isEmpty()) {
            Name->AppendPart(astClone(*Object->Schema(), Context));
            AddIfNew(*Name);
        }
    }
    // Sorting must come before the combo is filled, because names and entries are matched by
    // position.
    std::stable_sort(FFilterNames.begin(), FFilterNames.end(), [Context](const auto &A, const auto &B) {
        return Context->CompareObjectNames(*A, *B) < 0;
    });
    FSchemas->clear();
    FSchemas->addItem(
        FLocalizer->Translate(QStringLiteral("vqQBAllObjects"), vqMessageDefault("vqQBAllObjects")));
    // Stays 0, all objects, when the former choice is no longer among the names.
    int Select = 0;
    for (size_t I = 0; I < FFilterNames.size(); ++I) {
        FSchemas->addItem(FFilterNames[I]->GetNameStrNotQuoted());
        if (Chosen && Context->SameNames(FFilterNames[I].get(), Chosen.get()))
            Select = static_cast<int>(I) + 1;
    }
    FSchemas->setEnabled(FSchemas->count() >= 2 && !FSchemas->itemText(1).isEmpty());
    FSchemas->setCurrentIndex(Select);
    FSchemasHandlerConnected = true;
}

const TSQLQualifiedName *TvqAddObjectForm::SelectedFilter() const
{
    const int Index = FSchemas->currentIndex();
    if (FSchemas->count() == 0 || Index <= 0 || Index - 1 >= static_cast<int>(FFilterNames.size()))
        return nullptr;
    return FFilterNames[static_cast<size_t>(Index - 1)].get();
}

bool TvqAddObjectForm::PassesFilter(const TSQLQualifiedName *FullName) const
{
    if (FSchemas->currentIndex() == 0)
        return true;
    const TSQLQualifiedName *Filter = SelectedFilter();
    if (!FullName)
        return false;
    // Reached when no valid entry is chosen, for instance at index -1: only single-part names
    // without a database link pass.
    if (!Filter)
        return FullName->GetCount() == 1 && !HasParts(FullName->DBLink);
    // A linked name and an unlinked one do not match, and two links must compare equal before the
    // parts are looked at. The rest is a prefix test: filter Sales.dbo lets Sales.dbo.Orders
    // through but not Sales.hr.Orders.
    const bool FullLink = HasParts(FullName->DBLink);
    if (FullLink != HasParts(Filter->DBLink))
        return false;
    if (FullLink && FContainer->Context()->CompareObjectNames(*FullName->DBLink, *Filter->DBLink) != 0)
        return false;
    return FullName->StartsWith(*Filter);
}

// An alternative name wins outright. Otherwise two forms compete: A, shortened by the builder's
// prefix setting, and B, without the parts the filter already shows. The one with fewer parts is
// used, and A on a tie. Under filter Sales.dbo, Sales.dbo.Orders has B cut to Orders, which beats
// an unshortened A of three parts.
QString TvqAddObjectForm::ItemCaption(TvqMetadataObject *Object, const TSQLQualifiedName *Filter) const
{
    const QString AltName = Object->GetAltName();
    if (!AltName.isEmpty())
        return AltName;
    std::unique_ptr<TSQLQualifiedName> A =
        Object->BuildQualifiedName(true, true, true, FBuilder->ObjectPrefixSkipping());
    std::unique_ptr<TSQLQualifiedName> B = Object->BuildQualifiedName(true, true, true, opsSkipNone);
    if (Filter) {
        for (int I = 0; I < Filter->GetCount() && B->GetCount() > 0; ++I)
            B->DeleteFirstPart();
        if (HasParts(Filter->DBLink))
            B->DBLink.reset();
    }
    return B->GetCount() < A->GetCount() ? B->GetNameStrNotQuoted() : A->GetNameStrNotQuoted();
}

void TvqAddObjectForm::FillLists()
{
    std::vector<TvqMetadataObject *> Objects;
    for (int I = 0; I < FContainer->Count(); ++I)
        Objects.push_back(FContainer->GetItem(I));
    // No comparer means the container's own order is kept. The pointers are sorted once and shared
    // by all four lists; the stable sort keeps container order among equals.
    const TvqMetadataObjectCompare Compare =
        MetadataObjectCompareFor(FBuilder->TreeOptionsMetadata()->SortingType());
    if (Compare)
        std::stable_sort(
            Objects.begin(), Objects.end(),
            [Compare](const TvqMetadataObject *A, const TvqMetadataObject *B) { return Compare(A, B) < 0; });
    for (int K = 0; K < KindCount; ++K)
        if (FPages->indexOf(FPageWidgets[K]) >= 0)
            FillList(static_cast<TObjectKind>(K), Objects);
    // The refill ran with the selection handler off, so the button is brought up to date here.
    UpdateAddButton();
}

void TvqAddObjectForm::FillList(TObjectKind Kind, const std::vector<TvqMetadataObject *> &Objects)
{
    const TvqMetadataTreeOptions *Tree = FBuilder->TreeOptionsMetadata();
    const bool ShowUser[KindCount] = {Tree->ShowUserTables(), Tree->ShowUserViews(),
                                      Tree->ShowUserProcedures(), Tree->ShowUserSynonyms()};
    const bool ShowSystem[KindCount] = {Tree->ShowSystemTables(), Tree->ShowSystemViews(),
                                        Tree->ShowSystemProcedures(), Tree->ShowSystemSynonyms()};
    const TSQLQualifiedName *Filter = SelectedFilter();
    QTreeWidget *List = FLists[Kind];
    // The former value is restored rather than set to true, because lists are also filled before
    // the form is shown, when the handler must stay off.
    const bool Connected = FListHandlersConnected;
    FListHandlersConnected = false;
    List->setUpdatesEnabled(false);
    List->clear();
    for (TvqMetadataObject *Object : Objects) {
        // The object's System flag picks which of the two option arrays decides. An object must
        // pass this, its own Visible flag, the kind test and the schema filter.
        if (!Object->Visible() || !(Object->System() ? ShowSystem[Kind] : ShowUser[Kind]) ||
            !IsOfKind(Object, Kind) || !PassesFilter(Object->FullName()))
            continue;
        auto *Item = new QTreeWidgetItem(List);
        Item->setText(0, ItemCaption(Object, Filter));
        Item->setText(1, Object->ShortDescription().isEmpty() ? Object->LongDescription()
                                                              : Object->ShortDescription());
        Item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(Object)));
    }
    List->setUpdatesEnabled(true);
    FListHandlersConnected = Connected;
}

// Null when the options hide all the tabs, so callers must check.
QTreeWidget *TvqAddObjectForm::ActiveList() const
{
    for (int K = 0; K < KindCount; ++K)
        if (FPages->currentWidget() == FPageWidgets[K])
            return FLists[K];
    return nullptr;
}

void TvqAddObjectForm::UpdateAddButton()
{
    QTreeWidget *List = ActiveList();
    FAdd->setEnabled(List && !List->selectedItems().isEmpty());
}

void TvqAddObjectForm::SchemasChanged()
{
    FillLists();
}

void TvqAddObjectForm::AddSelected()
{
    TvqSubQuery *Query = FBuilder->ActiveSubQuery();
    TvqUnionSubQuery *Union = Query ? Query->ActiveUnionSubQuery() : nullptr;
    QTreeWidget *List = ActiveList();
    if (!Union || !List)
        return;
    // Objects are gathered from top to bottom, not in the order they were clicked, and before the
    // first one is added, so the adding loop no longer depends on the list.
    std::vector<TvqMetadataObject *> Chosen;
    for (int I = 0; I < List->topLevelItemCount(); ++I)
        if (List->topLevelItem(I)->isSelected())
            Chosen.push_back(ItemObject(List->topLevelItem(I)));
    // The builder gets the full qualified name, not the caption, which may be an alternative name
    // or lack its prefix. A procedure with the short name GetOrders is given the name GetOrders_.
    // The form stays open afterwards, so more objects can be added.
    for (TvqMetadataObject *Object : Chosen) {
        // A procedure becomes a call whose arguments are asked for; its box is named after it, as when
        // it comes from the metadata tree.
        if (dynamic_cast<TvqMetadataProcedure *>(Object))
            Union->AddObjectByName(Object->FullName()->GetNameStr(), Object->GetShortName() + u'_');
        else
            vqLinkAddedObject(Union, Union->AddObject(Object->FullName()->GetNameStr()));
    }
}

void TvqAddObjectForm::LocalizeColumns()
{
    const QString Name = FLocalizer->Translate(QStringLiteral("vqQBName"), vqMessageDefault("vqQBName"));
    const QString Description =
        FLocalizer->Translate(QStringLiteral("vqQBDescription"), vqMessageDefault("vqQBDescription"));
    for (QTreeWidget *List : FLists)
        List->setHeaderLabels({Name, Description});
}

// Closing the form also hides it, so the size is kept however the user ends the dialog.
void TvqAddObjectForm::hideEvent(QHideEvent *Event)
{
    StoreSize();
    QDialog::hideEvent(Event);
}

void TvqAddObjectForm::StoreSize()
{
    TvqAddObjectFormOptions *Options = FBuilder->AddObjectFormOptions();
    // The comparison is with the stored size, and only a side that differs is written. With 600 by
    // 400 stored and the form at 700 by 400, just the width is set.
    WithStoredSize(Options, [&] {
        if (Options->Width() != width())
            Options->SetWidth(width());
        if (Options->Height() != height())
            Options->SetHeight(height());
    });
}
