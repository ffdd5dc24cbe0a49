/*
 * Builds a query builder over a small schema held in memory, puts its design widgets in a window,
 * and gives tests the means to drive and inspect them. The constructor fills the metadata before
 * it creates the host and its controls, and its two callbacks record the last menu and the
 * messages for later checks. A test normally calls SetSQL first, then reaches the widgets through
 * the active union block, which the lookups for boxes and lines start from. Flush runs between
 * steps because the widgets do part of their work in posted events. The free functions search a
 * tree and read the text tables that drive parameterised tests.
 */
#include "DesignFixture.h"

#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBLinkControl.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QApplication>
#include <QFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Adds the fields in list order, which also fixes their row numbers in a box: row 0 is "*", so the
// first field listed here becomes row 1.
void AddFields(TastContextBase *Context, TvqMetadataObject *Object,
               std::initializer_list<std::tuple<const char *, TFieldType, bool>> Fields)
{
    for (const auto &[Name, Type, Key] : Fields)
        Object->Fields()
            ->AddFieldByName(MakeName(Context, QString::fromUtf8(Name)).get(), Type, 0, true, false,
                             QString(), QString(), QString())
            ->SetPrimaryKey(Key);
}

// Child refers to Parent through one key column.
void AddForeignKey(TastContextBase *Context, TvqMetadataObject *Child, const char *ChildField,
                   const char *Parent, const char *ParentField)
{
    // KeyFields holds the referring table's own column, while ChildName and ChildFields name the
    // table and column referred to. For orders.cid to customers.cid the relation sits on orders,
    // with key field cid, child name customers and child field cid.
    TvqMetadataRelation *R = Child->Relations()->AddRelation();
    R->SetIsForeignKey(true);
    R->KeyFields()->Add(MakeName(Context, QString::fromUtf8(ChildField)).get());
    R->SetChildName(MakeIdent(Context, QString::fromUtf8(Parent)).get());
    R->ChildFields()->Add(MakeName(Context, QString::fromUtf8(ParentField)).get());
}

} // namespace

DesignFixture::DesignFixture()
    : Provider(CreateSyntaxProviderByName(QStringLiteral("universal"))),
      Builder(std::make_unique<TvqQueryBuilder>())
{
    // The dialect is set before any metadata is added or SQL is parsed.
    Builder->SetSyntaxProvider(Provider.get());
    TvqMetadataContainer *C = Builder->MetadataContainer();
    TastContextBase *Context = Builder->Context();
    auto *Customers = AddObject<TvqMetadataTable>(C, QStringLiteral("customers"));
    AddFields(Context, Customers,
              {{"cid", ftInteger, true}, {"cname", ftString, false}, {"city", ftString, false}});
    auto *Orders = AddObject<TvqMetadataTable>(C, QStringLiteral("orders"));
    AddFields(Context, Orders,
              {{"oid", ftInteger, true}, {"cid", ftInteger, false}, {"placed", ftDate, false}});
    auto *Items = AddObject<TvqMetadataTable>(C, QStringLiteral("items"));
    AddFields(Context, Items,
              {{"iid", ftInteger, true}, {"oid", ftInteger, false}, {"price", ftFloat, false}});
    // Both tables of a relation exist by now. The chain is items to orders to customers, so items
    // and customers have no direct relation, which the link tests rely on.
    AddForeignKey(Context, Orders, "cid", "customers", "cid");
    AddForeignKey(Context, Items, "oid", "orders", "oid");

    Window = std::make_unique<QWidget>();
    Window->resize(900, 640);
    Host = std::make_unique<TvqDesignHost>(Builder.get());
    auto *Layout = new QVBoxLayout(Window.get());
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Host->PageControl(Window.get()));
    Host->Settings().DefColumnsPaneHeight = 120;
    // Keeps a plain pointer to the menu and shows nothing, so a test can read and click the items
    // without a modal popup blocking it.
    Builder->PopupHandler = [this](TvqPopupMenu *Menu, QPoint) { LastMenu = Menu; };
    Host->ShowMessage = [this](const QString &Text) { Messages << Text; };
    Window->show();
    // The controls are created once the page control is in the shown window and the pane height
    // and callbacks are set.
    Host->CreateControls();
    Flush();
}

// The builder goes first, while the host and window still exist, and the flush delivers what its
// teardown posted before they go too. Provider is released after this body, as a member, so it
// outlives the builder that was given its raw pointer.
DesignFixture::~DesignFixture()
{
    Builder.reset();
    Flush();
    Host.reset();
    Window.reset();
}

void DesignFixture::Flush()
{
    // Handlers may post further events, so later rounds pick up what earlier ones queued. The
    // fixed count keeps a handler that reposts itself from hanging the test.
    for (int I = 0; I < 3; ++I) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The first flush delivers what parsing posted, Sync then brings the host up to date, and the
// second flush delivers what Sync itself posted.
void DesignFixture::SetSQL(const QString &Text)
{
    Builder->SetSQL(Text);
    Flush();
    Host->Sync();
    Flush();
}

// Falls back to the root query when no subquery is active, then takes that query's active union
// part. The other lookups go through here, so their results change when the active part changes.
TvqUnionSubQuery *DesignFixture::Block() const
{
    TvqSubQuery *Query = Builder->ActiveSubQuery() ? Builder->ActiveSubQuery() : Builder->RootQuery();
    return Query->ActiveUnionSubQuery();
}

// Null when the block's tab sheet is not a TvqUnionSubQueryTabSheet. Line uses the result without
// a check, so it needs a block that has a design area.
TvqQueryBuilderWorkArea *DesignFixture::Area() const
{
    auto *Panel = dynamic_cast<TvqUnionSubQueryTabSheet *>(Block()->GetTabSheet());
    return Panel ? Panel->GetDesignArea() : nullptr;
}

QList<TvqDatasource *> DesignFixture::Datasources() const
{
    QList<TvqDatasource *> List;
    Block()->DatasourceGroup()->CollectDatasources(List);
    return List;
}

// Index follows the order in which CollectDatasources lists the sources: with "customers c, orders
// o" the tests take 0 for c and 1 for o. An index past the end gives null.
TvqQueryBuilderDataSourceControl *DesignFixture::Box(int Index) const
{
    const QList<TvqDatasource *> List = Datasources();
    return Index < List.size() ? dynamic_cast<TvqQueryBuilderDataSourceControl *>(List[Index]->GetControl(0))
                               : nullptr;
}

TvqQueryBuilderLinkControl *DesignFixture::Line(int Index) const
{
    const auto &Lines = Area()->Lines();
    return Index < Lines.size() ? Lines[Index] : nullptr;
}

QStringList DesignFixture::MenuTexts() const
{
    QStringList Texts;
    if (LastMenu)
        for (int I = 0; I < LastMenu->Items()->Count(); ++I)
            Texts << LastMenu->Items()->Item(I)->Caption;
    return Texts;
}

// Looks at top-level items and clicks the first whose caption matches exactly. A missing menu or
// caption fails the test without stopping it. The flush lets the effects of the click settle
// before the caller checks them.
void DesignFixture::TriggerMenuItem(const QString &Text)
{
    if (!LastMenu) {
        ADD_FAILURE() << "no menu was shown";
        return;
    }
    for (int I = 0; I < LastMenu->Items()->Count(); ++I)
        if (LastMenu->Items()->Item(I)->Caption == Text) {
            LastMenu->Items()->Item(I)->Click();
            Flush();
            return;
        }
    ADD_FAILURE() << "no menu item " << Text.toStdString();
}

QTreeWidgetItem *FindNode(QTreeWidget *Tree, const QString &Text)
{
    QTreeWidgetItem *Found = nullptr;
    // The search runs on after a hit, so a later node with the same caption replaces an earlier
    // one.
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        if ((*It)->text(0) == Text)
            Found = *It;
    return Found;
}

// The first field of that name wins. A missing field and an empty one both give an empty string,
// so callers that must tell them apart search the fields themselves.
QString DesignEntry::Value(const QString &Field) const
{
    for (const auto &F : Fields)
        if (F.first == Field)
            return F.second;
    return QString();
}

// An unreadable file records a failure and gives an empty list.
QList<DesignEntry> ReadDesignTable(const QString &Name)
{
    QList<DesignEntry> Entries;
    QFile File(QStringLiteral(LUMORA_DESIGN_TEST_DATA "/") + Name);
    if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << File.fileName().toStdString();
        return Entries;
    }
    const QStringList Lines = QString::fromUtf8(File.readAll()).split(u'\n');
    DesignEntry Current;
    int LineNo = 0;
    for (const QString &Raw : Lines) {
        ++LineNo;
        // A comment line is skipped before the blank-line test, so it may stand inside an entry
        // without ending it, but it still counts in LineNo.
        if (Raw.startsWith(u'#'))
            continue;
        // Several blank lines in a row add no empty entries. A line of spaces counts as blank too,
        // so it ends the entry rather than continuing a field.
        if (Raw.trimmed().isEmpty()) {
            if (!Current.Fields.isEmpty())
                Entries.append(Current);
            Current = DesignEntry();
            continue;
        }
        // Tested before the colon is looked for, so a continuation line may contain colons of its
        // own.
        if (Raw.startsWith(QLatin1String("  ")) && !Current.Fields.isEmpty()) {
            Current.Fields.last().second += u'\n' + Raw.mid(2);
            continue;
        }
        // The first colon splits the line, so "sql: a:b" gives the field "sql" with the value
        // "a:b".
        const int Colon = int(Raw.indexOf(u':'));
        // An entry is known by the line of its first field, counted from 1.
        if (Current.Fields.isEmpty())
            Current.Line = LineNo;
        Current.Fields.append({Raw.left(Colon).trimmed(), Raw.mid(Colon + 1).trimmed()});
    }
    // The last entry has no blank line after it when the file ends right there.
    if (!Current.Fields.isEmpty())
        Entries.append(Current);
    return Entries;
}
