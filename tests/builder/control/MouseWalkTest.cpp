// The builder control driven as a user drives it, with the mouse and the keyboard only, over a SQLite
// sales database whose metadata the control loads itself: tables dragged from the metadata tree across
// the boxes already on the pane, the column grid of each union member, CTE and derived table, sorting
// and messages in Portuguese, the boxes' own buttons, and a saved twenty-table design read back.
#include "ControlFixture.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBLinkControl.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/grid/vqQueryBuilderSelectListInplaceEdit.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

using lumora::test::TestServer;

std::string LinkText(TvqLink *Link)
{
    return Link->GetSQL(Link->Context()->DefaultSQLBuilder()).toStdString();
}

// clientes <- pedidos <- itens_pedido -> produtos, then tabela05 .. tabela20, each referring to the one
// before it (tabela05 to produtos): twenty tables joined by nineteen foreign keys.
QStringList SchemaSql()
{
    QStringList Sql{
        "CREATE TABLE clientes (id INTEGER PRIMARY KEY, nome TEXT, email TEXT, cidade TEXT)",
        "CREATE TABLE pedidos (id INTEGER PRIMARY KEY, cliente_id INTEGER REFERENCES clientes(id), "
        "data TEXT)",
        "CREATE TABLE produtos (id INTEGER PRIMARY KEY, descricao TEXT, preco REAL)",
        "CREATE TABLE itens_pedido (id INTEGER PRIMARY KEY, pedido_id INTEGER REFERENCES pedidos(id), "
        "produto_id INTEGER REFERENCES produtos(id), quantidade INTEGER)",
        "INSERT INTO clientes VALUES (1, 'Ana', 'ana@example.com', 'Recife')",
        "INSERT INTO pedidos VALUES (1, 1, '2024-01-02')",
        "INSERT INTO produtos VALUES (1, 'Caneta', 2.5)",
        "INSERT INTO itens_pedido VALUES (1, 1, 1, 3)",
    };
    QString Previous = QStringLiteral("produtos");
    for (int I = 5; I <= 20; ++I) {
        const QString Name = QStringLiteral("tabela%1").arg(I, 2, 10, QLatin1Char('0'));
        Sql << QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, ref_id INTEGER REFERENCES %2(id), "
                              "nome TEXT)")
                   .arg(Name, Previous);
        Previous = Name;
    }
    return Sql;
}

class MouseWalk : public ControlFixture
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(TestServer::SQLite);
        Connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::SQLite));
        Connection->connect();
        for (const QString &Sql : SchemaSql()) {
            dac::Query Query(*Connection);
            Query.setSql(Sql);
            Query.execute();
        }
        Sqlite = CreateSyntaxProviderByName(QStringLiteral("sqlite"));
        ASSERT_NE(Sqlite, nullptr);
        Attach(Widget.get());
        ShowWidget();
    }
    ~MouseWalk() override
    {
        GetQBLanguageManager()->Select(-1);
        if (Widget)
            Widget->setParent(nullptr);
    }
    // Providers of the database on a control, its metadata loaded by the control's own thread.
    void Attach(TvqQueryBuilderWidget *W)
    {
        W->SetSyntaxProvider(Sqlite.get());
        if (!MetaProvider) {
            MetaProvider = std::make_unique<TvqUniDACMetadataProvider>();
            MetaProvider->SetConnection(Connection.get());
        }
        W->SetMetadataProvider(MetaProvider.get());
        W->RefreshMetadata();
        WaitForLoad();
        W->Builder()->PopupHandler = [this](TvqPopupMenu *Menu, QPoint) { LastMenu = Menu; };
    }
    void ShowWidget()
    {
        if (!Window.layout()) {
            auto *Layout = new QVBoxLayout(&Window);
            Layout->setContentsMargins(0, 0, 0, 0);
        }
        Window.layout()->addWidget(Widget.get());
        // Within the offscreen screen (800 x 600): the mouse finds no window beyond it.
        Window.resize(800, 600);
        Window.show();
        QApplication::setActiveWindow(&Window);
        Flush();
    }
    // The Portuguese language text the application gives its query windows.
    void SelectPortuguese()
    {
        QFile File(QStringLiteral(LUMORA_TEST_SOURCE_DIR "/app/Portugues.lng"));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        TvqQBLanguageManager *Manager = GetQBLanguageManager();
        Manager->Select(
            Manager->AddFromString(QStringLiteral("Portugues"), QString::fromUtf8(File.readAll())));
        Flush();
    }

    TvqQueryBuilder *Builder() const { return Widget->Builder(); }
    std::string Sql() const { return Widget->SQL().simplified().toStdString(); }
    TvqUnionSubQuery *Active() const { return Builder()->ActiveSubQuery()->ActiveUnionSubQuery(); }
    static TvqUnionSubQueryTabSheet *Panel(TvqUnionSubQuery *Union)
    {
        return Union ? dynamic_cast<TvqUnionSubQueryTabSheet *>(Union->GetTabSheet()) : nullptr;
    }
    TvqQueryBuilderWorkArea *Area() const
    {
        return Panel(Active()) ? Panel(Active())->GetDesignArea() : nullptr;
    }
    QList<TvqDatasource *> Datasources(TvqUnionSubQuery *Union = nullptr) const
    {
        QList<TvqDatasource *> List;
        (Union ? Union : Active())->DatasourceGroup()->CollectDatasources(List);
        return List;
    }
    static TvqQueryBuilderDataSourceControl *BoxOf(TvqDatasource *D)
    {
        return dynamic_cast<TvqQueryBuilderDataSourceControl *>(D->GetControl(0));
    }
    TvqQueryBuilderDataSourceControl *Box(const QString &Name) const
    {
        for (TvqDatasource *D : Datasources())
            if (D->GetNameInQuery() == Name)
                return BoxOf(D);
        return nullptr;
    }
    QList<TvqLink *> Links() const
    {
        QList<TvqLink *> List;
        Active()->DatasourceGroup()->CollectLinks(List);
        return List;
    }
    // The strip under the panes where the control tells the user what it did with an edit.
    QLabel *Message() const { return Widget->findChild<QLabel *>(QStringLiteral("MessageArea")); }
    // The grid the user sees under the design pane.
    TvqQueryBuilderSelectListControl *ShownGrid() const
    {
        return qobject_cast<TvqQueryBuilderSelectListControl *>(Widget->ColumnsPane()->currentWidget());
    }

    // The node of a table in the metadata tree, its branch opened.
    QTreeWidgetItem *TreeItem(const QString &Name) const
    {
        TvqTreeViewMetadata *Tree = Widget->DesignHost()->MetadataTree();
        for (QTreeWidgetItemIterator It(Tree); *It; ++It)
            if ((*It)->text(0) == Name && TvqTreeViewMetadata::NodeObject(*It)) {
                for (QTreeWidgetItem *P = (*It)->parent(); P; P = P->parent())
                    P->setExpanded(true);
                Tree->scrollToItem(*It);
                return *It;
            }
        return nullptr;
    }
    // Presses on the table's node, drags it across the screen points Across and lets it go at Drop,
    // the moves and the release reaching the tree as the mouse grab delivers them.
    void DragTable(const QString &Name, const QList<QPoint> &Across, QPoint Drop)
    {
        QTreeWidgetItem *Item = TreeItem(Name);
        ASSERT_NE(Item, nullptr) << Name.toStdString();
        TvqTreeViewMetadata *Tree = Widget->DesignHost()->MetadataTree();
        QWidget *Port = Tree->viewport();
        const QPoint Start = Tree->visualItemRect(Item).center();
        QTest::mousePress(Port, Qt::LeftButton, Qt::NoModifier, Start);
        QTest::mouseMove(Port, Start + QPoint(QApplication::startDragDistance() + 4, 0));
        for (QPoint P : Across)
            QTest::mouseMove(Port, Port->mapFromGlobal(P));
        QTest::mouseMove(Port, Port->mapFromGlobal(Drop));
        QTest::mouseRelease(Port, Qt::LeftButton, Qt::NoModifier, Port->mapFromGlobal(Drop));
        Flush();
    }
    // Screen points over every box of the pane: its caption, each field row and its collapse button.
    QList<QPoint> AcrossBoxes() const
    {
        QList<QPoint> Points;
        for (TvqDatasource *D : Datasources()) {
            TvqQueryBuilderDataSourceControl *B = BoxOf(D);
            Points << B->mapToGlobal(QPoint(B->width() / 2, 8));
            TvqQueryBuilderDatasourceFieldsList *List = B->FieldsList();
            for (int I = 0; I < List->Count(); ++I)
                Points << List->viewport()->mapToGlobal(List->ItemRect(I).center());
            Points << B->CollapseButton()->mapToGlobal(B->CollapseButton()->rect().center());
        }
        return Points;
    }
    QPoint OnPane(QPoint ViewportPoint) const { return Area()->viewport()->mapToGlobal(ViewportPoint); }
    // Drags a box by its caption until its top left corner is at a point of the pane's viewport (the
    // mouse held by the box the whole way, as the press grabs it).
    void DragBoxTo(TvqQueryBuilderDataSourceControl *B, QPoint ViewportTopLeft)
    {
        const QPoint Grab(20, 8);
        const QPoint To = OnPane(ViewportTopLeft + Grab);
        QTest::mousePress(B, Qt::LeftButton, Qt::NoModifier, Grab);
        QTest::mouseMove(B, Grab + QPoint(5, 5));
        // The box follows the mouse: the point is taken in its coordinates as they are at each event.
        QTest::mouseMove(B, B->mapFromGlobal(To));
        QTest::mouseRelease(B, Qt::LeftButton, Qt::NoModifier, B->mapFromGlobal(To));
        Flush();
    }

    // Clicks a cell of the grid shown (grid coordinates), so that its editor opens with the focus.
    QLineEdit *ClickCell(int Kind, int Row)
    {
        TvqQueryBuilderSelectListControl *Grid = ShownGrid();
        if (!Grid)
            return nullptr;
        const int Col = Grid->ColumnIndex(TvqQueryBuilderSelectListControlColumn(Kind));
        const QRect Cell = Grid->visualRect(Grid->model()->index(Row - 1, Col - 1));
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.center());
        Flush();
        return Grid->Editor();
    }
    void TypeIntoCell(int Kind, int Row, const QString &Text)
    {
        QLineEdit *Editor = ClickCell(Kind, Row);
        ASSERT_NE(Editor, nullptr) << "no editor on the cell";
        Editor->selectAll();
        QTest::keyClicks(Editor, Text);
        QTest::keyClick(Editor, Qt::Key_Return);
        Flush();
    }
    // The grid row of the trailing empty row of the grid shown.
    int EmptyRow() const { return ShownGrid() ? ShownGrid()->SelectList()->GetCount() : 0; }
    // Clicks the first subquery tab whose caption holds Caption; false when there is none.
    bool ClickTab(const QString &Caption)
    {
        QTabBar *Tabs = Widget->DesignHost()->PageControl()->tabBar();
        for (int I = 0; I < Tabs->count(); ++I)
            if (Tabs->tabText(I).contains(Caption)) {
                QTest::mouseClick(Tabs, Qt::LeftButton, Qt::NoModifier, Tabs->tabRect(I).center());
                Flush();
                return true;
            }
        return false;
    }

    std::unique_ptr<TvqBaseSyntaxProvider> Sqlite;
    QWidget Window;
    TvqPopupMenu *LastMenu = nullptr;
};

// Dragging tables from the tree across the boxes already there (their captions, rows and buttons) and
// dropping them on the pane adds each one with the links its foreign keys give, in whatever order.
TEST_F(MouseWalk, TablesDraggedFromTheTreeAcrossExistingBoxes)
{
    struct Case
    {
        const char *Name;
        QStringList Order;
        bool DropOnABox;
    };
    const Case Cases[] = {
        {"one box, then a table across it", {"clientes", "pedidos"}, false},
        {"the chain in order", {"clientes", "pedidos", "itens_pedido", "produtos"}, false},
        {"the chain backwards", {"produtos", "itens_pedido", "pedidos", "clientes"}, false},
        {"leaves first, dropped on boxes", {"clientes", "produtos", "itens_pedido", "pedidos"}, true},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Widget->SetSQL(QString());
        Flush();
        int K = 0;
        for (const QString &Name : C.Order) {
            const QSize Pane = Area()->viewport()->size();
            QPoint Drop = OnPane(QPoint(20 + (K % 3) * (Pane.width() / 3), 20 + (K / 3) * 200));
            if (C.DropOnABox && !Datasources().isEmpty()) {
                TvqQueryBuilderDataSourceControl *Under = BoxOf(Datasources().last());
                Drop = Under->FieldsList()->viewport()->mapToGlobal(QPoint(20, 10));
            }
            DragTable(Name, AcrossBoxes(), Drop);
            ++K;
            ASSERT_EQ(Datasources().size(), K) << Name.toStdString();
        }
        EXPECT_EQ(Links().size(), C.Order.size() - 1);
        // Every table is there once, joined on its keys.
        for (const QString &Name : C.Order)
            EXPECT_NE(Box(Name), nullptr) << Name.toStdString();
        for (TvqLink *L : Links())
            EXPECT_TRUE(L->FindRelation()) << LinkText(L);
    }
}

// The grid under the design pane is always the one of the part shown: clicking a union member's button
// or a subquery's tab brings its grid, and what is typed there lands in that part only.
TEST_F(MouseWalk, TheGridFollowsTheUnionMemberCteAndDerivedTableShown)
{
    Widget->SetSQL(
        QStringLiteral("With recentes As (Select p.id, p.cliente_id From pedidos p) "
                       "Select c.nome From clientes c Inner Join recentes r On r.cliente_id = c.id "
                       "Union All Select d.descricao From (Select pr.descricao From produtos pr) d"));
    Flush();
    TvqQuery *Root = Builder()->RootQuery();
    ASSERT_EQ(Root->UnionSubQueries().size(), 2);
    auto *Tab = dynamic_cast<TvqQueryTabSheet *>(Root->GetTabSheet());
    ASSERT_NE(Tab, nullptr);
    auto UnionButton = [&](int I) {
        return dynamic_cast<QToolButton *>(Root->UnionSubQueries().value(I)->GetUnionButton());
    };
    struct Step
    {
        const char *Action;
        std::function<bool()> Click;
        const char *Typed;
        const char *SQL;
    };
    const Step Steps[] = {
        {"second union member",
         [&] {
             QTest::mouseClick(UnionButton(1), Qt::LeftButton);
             Flush();
             return true;
         },
         "Upper(d.descricao)",
         "With recentes As (Select p.id, p.cliente_id From pedidos p) Select c.nome From clientes c Inner "
         "Join recentes r On r.cliente_id = c.id Union All Select d.descricao, Upper(d.descricao) As "
         "descricao1 From "
         "(Select pr.descricao From produtos pr) d"},
        {"first union member",
         [&] {
             QTest::mouseClick(UnionButton(0), Qt::LeftButton);
             Flush();
             return true;
         },
         "c.email",
         "With recentes As (Select p.id, p.cliente_id From pedidos p) Select c.nome, c.email From clientes c "
         "Inner Join recentes r On r.cliente_id = c.id Union All Select d.descricao, Upper(d.descricao) As "
         "descricao1 From "
         "(Select pr.descricao From produtos pr) d"},
        {"the CTE's tab", [&] { return ClickTab(QStringLiteral("recentes")); }, "p.data",
         "With recentes As (Select p.id, p.cliente_id, p.data From pedidos p) Select c.nome, c.email From "
         "clientes c Inner Join recentes r On r.cliente_id = c.id Union All Select d.descricao, "
         "Upper(d.descricao) As descricao1 From (Select pr.descricao From produtos pr) d"},
        {"the derived table's tab", [&] { return ClickTab(QStringLiteral("d")); }, "pr.preco",
         "With recentes As (Select p.id, p.cliente_id, p.data From pedidos p) Select c.nome, c.email From "
         "clientes c Inner Join recentes r On r.cliente_id = c.id Union All Select d.descricao, "
         "Upper(d.descricao) As descricao1 From (Select pr.descricao, pr.preco From produtos pr) d"},
    };
    for (const Step &S : Steps) {
        SCOPED_TRACE(S.Action);
        ASSERT_TRUE(S.Click());
        // The grid shown is the one of the part shown, and shows its rows.
        ASSERT_NE(ShownGrid(), nullptr);
        EXPECT_EQ(ShownGrid()->SelectList(), Active()->SelectList());
        TypeIntoCell(slcExpression, EmptyRow(), QString::fromLatin1(S.Typed));
        EXPECT_EQ(Sql(), S.SQL);
    }
}

// Sorting from the grid in Portuguese: the pick list's "Crescente" and "Decrescente", a typed name or
// its first letters sort the row, and the cell then shows the Portuguese name.
TEST_F(MouseWalk, SortingFromTheGridInPortuguese)
{
    SelectPortuguese();
    struct Case
    {
        const char *How;
        std::function<void(QLineEdit *)> Choose;
        const char *Cell;
        const char *SQL;
    };
    const auto Pick = [](const QString &Item) {
        return [Item](QLineEdit *Editor) {
            // The editor's drop-down button, then the item of the list it opens.
            QToolButton *Button = nullptr;
            for (QToolButton *B : Editor->findChildren<QToolButton *>())
                if (B->isVisible())
                    Button = B;
            ASSERT_NE(Button, nullptr);
            QTest::mouseClick(Button, Qt::LeftButton);
            auto *Edit = qobject_cast<TvqQueryBuilderSelectListInplaceEdit *>(Editor);
            ASSERT_TRUE(Edit && Edit->ListVisible());
            QListWidget *List = Edit->ListBox();
            const QList<QListWidgetItem *> Found = List->findItems(Item, Qt::MatchExactly);
            ASSERT_EQ(Found.size(), 1);
            QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier,
                              List->visualItemRect(Found.first()).center());
        };
    };
    const auto Type = [](const QString &Text) {
        return [Text](QLineEdit *Editor) {
            Editor->selectAll();
            QTest::keyClick(Editor, Qt::Key_Delete);
            QTest::keyClicks(Editor, Text);
            QTest::keyClick(Editor, Qt::Key_Return);
        };
    };
    const Case Cases[] = {
        {"picked Decrescente", Pick(QStringLiteral("Decrescente")), "Decrescente",
         "Select c.nome, c.email From clientes c Order By c.nome Desc"},
        {"picked Crescente", Pick(QStringLiteral("Crescente")), "Crescente",
         "Select c.nome, c.email From clientes c Order By c.nome"},
        {"typed Decrescente", Type(QStringLiteral("Decrescente")), "Decrescente",
         "Select c.nome, c.email From clientes c Order By c.nome Desc"},
        {"typed cres", Type(QStringLiteral("cres")), "Crescente",
         "Select c.nome, c.email From clientes c Order By c.nome"},
        {"typed d, completed", Type(QStringLiteral("d")), "Decrescente",
         "Select c.nome, c.email From clientes c Order By c.nome Desc"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.How);
        Widget->SetSQL(QStringLiteral("Select c.nome, c.email From clientes c"));
        Flush();
        QLineEdit *Editor = ClickCell(slcSortType, 1);
        ASSERT_NE(Editor, nullptr);
        C.Choose(Editor);
        Flush();
        EXPECT_EQ(Sql(), C.SQL);
        EXPECT_EQ(ShownGrid()->GetCellText(ShownGrid()->ColumnIndex(slcSortType), 1),
                  QString::fromUtf8(C.Cell));
    }
}

// Sorting a row whose aggregate makes it a value for groups orders the groups by it and leaves it out of
// GROUP BY: the server takes the query the builder writes.
TEST_F(MouseWalk, SortingAnAggregatedRowDoesNotGroupIt)
{
    for (const bool Portuguese : {false, true}) {
        SCOPED_TRACE(Portuguese ? "Portuguese" : "English");
        if (Portuguese)
            SelectPortuguese();
        Widget->SetSQL(QStringLiteral("Select c.nome, Sum(i.quantidade) From clientes c "
                                      "Inner Join pedidos p On p.cliente_id = c.id "
                                      "Inner Join itens_pedido i On i.pedido_id = p.id Group By c.nome"));
        Flush();
        QLineEdit *Editor = ClickCell(slcSortType, 2);
        ASSERT_NE(Editor, nullptr);
        Editor->selectAll();
        QTest::keyClicks(Editor, Portuguese ? QStringLiteral("Decrescente") : QStringLiteral("Descending"));
        QTest::keyClick(Editor, Qt::Key_Return);
        Flush();
        EXPECT_EQ(Sql(),
                  "Select c.nome, Sum(i.quantidade) From clientes c Inner Join pedidos p On p.cliente_id "
                  "= c.id Inner Join itens_pedido i On i.pedido_id = p.id Group By c.nome Order By "
                  "Sum(i.quantidade) Desc");
        dac::Query Query(*Connection);
        Query.setSql(Widget->SQL());
        EXPECT_NO_THROW(Query.open());
    }
}

// Text the builder cannot read as an expression is kept as a string, and the message area says so; the
// next edit clears it.
TEST_F(MouseWalk, AnExpressionNotUnderstoodIsKeptAsAStringWithAMessage)
{
    Widget->SetSQL(QStringLiteral("Select c.nome From clientes c"));
    Flush();
    ASSERT_NE(Message(), nullptr);
    ASSERT_FALSE(Message()->isVisible());
    TypeIntoCell(slcExpression, EmptyRow(), QStringLiteral("clientes.nome + (("));
    EXPECT_EQ(Sql(), "Select c.nome, 'clientes.nome + ((' As Column1 From clientes c");
    EXPECT_TRUE(Message()->isVisible());
    EXPECT_TRUE(Message()->text().contains(QStringLiteral("clientes.nome + ((")))
        << Message()->text().toStdString();
    TypeIntoCell(slcExpression, EmptyRow(), QStringLiteral("c.email"));
    EXPECT_FALSE(Message()->isVisible());

    SelectPortuguese();
    TypeIntoCell(slcExpression, EmptyRow(), QStringLiteral("c.cidade ||"));
    EXPECT_TRUE(Message()->isVisible());
    EXPECT_TRUE(Message()->text().startsWith(QStringLiteral("O texto \"c.cidade ||\"")))
        << Message()->text().toStdString();
}

// However long the text not understood, the message about it takes one line under the panes, and it
// goes with the row that holds the text: deleting another row keeps it, deleting that row ends it.
TEST_F(MouseWalk, TheMessageAboutATextNotUnderstoodIsOneLineAndGoesWithItsRow)
{
    SelectPortuguese();
    Widget->SetSQL(QStringLiteral("Select c.nome, c.email From clientes c"));
    Flush();
    const int Panes = Widget->DesignPane()->height();
    const QString Text = QStringLiteral("c.cidade || ((") + QString(20, u'x') + QStringLiteral(" ") +
                         QString(120, u'y') + QStringLiteral(" || ") + QString(120, u'z');
    TypeIntoCell(slcExpression, EmptyRow(), Text);
    ASSERT_TRUE(Message()->isVisible());
    EXPECT_TRUE(Message()->toolTip().contains(Text)) << Message()->toolTip().toStdString();
    const int Line = Message()->fontMetrics().lineSpacing();
    EXPECT_LT(Message()->height(), 2 * Line) << "line " << Line;
    EXPECT_GE(Widget->DesignPane()->height(), Panes - 2 * Line);

    const auto DeleteRow = [this](int Row) {
        ShownGrid()->SetCurrentCell(ShownGrid()->ColumnIndex(slcAlias), Row);
        QTest::keyClick(ShownGrid(), Qt::Key_Delete, Qt::ControlModifier);
        Flush();
    };
    DeleteRow(2);
    ASSERT_EQ(ShownGrid()->SelectList()->GetCount(), 3);
    EXPECT_TRUE(Message()->isVisible());
    DeleteRow(2);
    ASSERT_EQ(Sql(), "Select c.nome From clientes c");
    EXPECT_FALSE(Message()->isVisible());
}

// The grid's titles show whole in Portuguese at the default widths.
TEST_F(MouseWalk, GridTitlesFitTheirPortugueseCaptions)
{
    SelectPortuguese();
    for (const char *Query :
         {"Select c.nome From clientes c", "Select c.nome, Count(*) From clientes c Group By c.nome"}) {
        SCOPED_TRACE(Query);
        Widget->SetSQL(QString::fromLatin1(Query));
        Flush();
        TvqQueryBuilderSelectListControl *Grid = ShownGrid();
        ASSERT_NE(Grid, nullptr);
        QHeaderView *Header = Grid->horizontalHeader();
        const QFontMetrics Metrics(Header->font());
        for (TvqQueryBuilderSelectListControlColumn Kind : Grid->VisibleColumns()) {
            if (Kind == slcConditions)
                continue;
            const int Col = Grid->ColumnIndex(Kind);
            const QString Title = Grid->GetCellText(Col, 0);
            EXPECT_GE(Grid->GridColumnWidth(Col), Metrics.horizontalAdvance(Title) + 4)
                << Title.toStdString();
        }
    }
}

// The query of twenty tables joined in a chain, as the tree and the grid would make it.
QString TwentyTables()
{
    QString Text =
        QStringLiteral("Select clientes.nome From clientes Inner Join pedidos On pedidos.cliente_id = "
                       "clientes.id Inner Join itens_pedido On itens_pedido.pedido_id = pedidos.id "
                       "Inner Join produtos On itens_pedido.produto_id = produtos.id");
    QString Previous = QStringLiteral("produtos");
    for (int I = 5; I <= 20; ++I) {
        const QString Name = QStringLiteral("tabela%1").arg(I, 2, 10, QLatin1Char('0'));
        Text += QStringLiteral(" Inner Join %1 On %1.ref_id = %2.id").arg(Name, Previous);
        Previous = Name;
    }
    return Text;
}

// Each line ends at the edges of its boxes, at the rows of its fields, where the boxes are now.
void ExpectLinesOnTheirBoxes(TvqQueryBuilderWorkArea *Area, int Count)
{
    ASSERT_EQ(Area->Lines().size(), Count);
    for (TvqQueryBuilderLinkControl *Line : Area->Lines()) {
        TvqLink *Link = Line->Link();
        SCOPED_TRACE(LinkText(Link));
        ASSERT_TRUE(Line->Visible());
        const QVector<QPoint> P = Line->Points();
        const QPoint Origin = Line->Bounds().topLeft();
        const struct
        {
            TvqDatasource *D;
            QPoint Edge;
        } Ends[] = {{Link->LeftDatasource(), Origin + P[0]}, {Link->RightDatasource(), Origin + P[3]}};
        for (const auto &E : Ends) {
            auto *B = dynamic_cast<TvqQueryBuilderDataSourceControl *>(E.D->GetControl(0));
            ASSERT_NE(B, nullptr);
            const QRect R = B->ContentGeometry();
            EXPECT_TRUE(E.Edge.x() == R.left() || E.Edge.x() == R.left() + R.width())
                << E.D->GetNameInQuery().toStdString() << " edge x " << E.Edge.x() << " box " << R.left()
                << ".." << R.left() + R.width();
            EXPECT_TRUE(E.Edge.y() >= R.top() && E.Edge.y() <= R.bottom())
                << E.D->GetNameInQuery().toStdString() << " edge y " << E.Edge.y() << " box " << R.top()
                << ".." << R.bottom();
        }
    }
}

// A saved design of twenty tables, its boxes moved by the user, read back after a restart (a new
// control, shown before or after the design is read): every one of its nineteen links is drawn where
// its boxes are, with no box moved.
TEST_F(MouseWalk, ASavedTwentyTableDesignReadsBackWithEveryLinkDrawn)
{
    Widget->SetSQL(TwentyTables());
    Flush();
    ASSERT_EQ(Datasources().size(), 20);
    // The user lays the boxes out in four columns by dragging their captions.
    const QList<TvqDatasource *> All = Datasources();
    for (int I = 0; I < All.size(); ++I)
        DragBoxTo(BoxOf(All[I]), QPoint(20 + (I % 4) * 240, 20 + (I / 4) * 180) - Area()->ScrollPos());
    ExpectLinesOnTheirBoxes(Area(), 19);
    const QString Saved = Builder()->SaveLayoutToXML();
    ASSERT_FALSE(Saved.isEmpty());

    for (const bool ShownFirst : {true, false}) {
        SCOPED_TRACE(ShownFirst ? "read into a control on screen" : "read before the control shows");
        Widget->setParent(nullptr);
        Widget.reset();
        Flush();
        Widget = std::make_unique<TvqQueryBuilderWidget>();
        Attach(Widget.get());
        if (ShownFirst)
            ShowWidget();
        // As the query window opens a saved query.
        Widget->SetSQL(QString());
        Builder()->LoadLayoutFromXML(Saved);
        ASSERT_TRUE(Builder()->LayoutXMLError().isEmpty()) << Builder()->LayoutXMLError().toStdString();
        if (!ShownFirst)
            ShowWidget();
        Flush();
        ASSERT_EQ(Datasources().size(), 20);
        for (int I = 0; I < All.size(); ++I)
            EXPECT_EQ(BoxOf(Datasources()[I])->ContentGeometry().topLeft(),
                      QPoint(20 + (I % 4) * 240, 20 + (I / 4) * 180));
        ExpectLinesOnTheirBoxes(Area(), 19);
        // And painted: the middle of each line's first stub, outside every box, has the link colour.
        const QImage Shot = Area()->viewport()->grab().toImage();
        for (TvqQueryBuilderLinkControl *Line : Area()->Lines()) {
            const QPoint Stub =
                Line->Bounds().topLeft() + (Line->Points()[0] + Line->Points()[1]) / 2 - Area()->ScrollPos();
            bool Covered = !Area()->viewport()->rect().contains(Stub);
            for (TvqDatasource *D : Datasources())
                Covered = Covered || BoxOf(D)->geometry().contains(Stub);
            if (!Covered) {
                EXPECT_EQ(Shot.pixelColor(Stub), QColor(Qt::black)) << LinkText(Line->Link());
            }
        }
    }
}

// Boxes rebuilt from SQL show their rows, lie apart, and keep clear of the union bar; a box dragged to
// the bar's corner stays below it, and its close button takes the click.
TEST_F(MouseWalk, BoxesFromSqlShowTheirRowsAndKeepClearOfTheUnionBar)
{
    Widget->SetSQL(QStringLiteral("Select c.nome From clientes c Inner Join pedidos p On p.cliente_id = c.id "
                                  "Inner Join itens_pedido i On i.pedido_id = p.id "
                                  "Inner Join produtos pr On i.produto_id = pr.id"));
    Flush();
    auto *Tab = dynamic_cast<TvqQueryTabSheet *>(Builder()->RootQuery()->GetTabSheet());
    ASSERT_NE(Tab, nullptr);
    QWidget *Bar = Tab->GetUnionNavBar();
    const QRect BarOnScreen(Bar->mapToGlobal(QPoint(0, 0)), Bar->size());
    const QList<TvqDatasource *> All = Datasources();
    ASSERT_EQ(All.size(), 4);
    for (TvqDatasource *D : All) {
        TvqQueryBuilderDataSourceControl *B = BoxOf(D);
        SCOPED_TRACE(D->GetNameInQuery().toStdString());
        // Every row shows: the list needs no scrolling.
        EXPECT_GE(B->FieldsList()->viewport()->height(), B->FieldsList()->GetItemsHeight());
        EXPECT_FALSE(QRect(B->mapToGlobal(QPoint(0, 0)), B->size()).intersects(BarOnScreen));
        for (TvqDatasource *Other : All) {
            if (Other != D) {
                EXPECT_FALSE(B->geometry().intersects(BoxOf(Other)->geometry()))
                    << Other->GetNameInQuery().toStdString();
            }
        }
    }
    // Dragged by its caption into the bar's corner of the pane, the box stops below the bar.
    TvqQueryBuilderDataSourceControl *B = BoxOf(All.first());
    DragBoxTo(B, QPoint(Area()->viewport()->width() - B->width(), -40));
    EXPECT_FALSE(QRect(B->mapToGlobal(QPoint(0, 0)), B->size()).intersects(BarOnScreen));
    // Its close button is what the mouse finds there, and a click on it takes the box away.
    const QPoint Close = B->mapToGlobal(QPoint(B->width() - 10, 10));
    EXPECT_EQ(QApplication::widgetAt(Close), B);
    QTest::mouseClick(B, Qt::LeftButton, Qt::NoModifier, B->mapFromGlobal(Close));
    Flush();
    EXPECT_EQ(Datasources().size(), 3);
}

// Boxes dropped close together: the linked-objects button of the focused one covers no neighbour, and a
// click on it offers the objects linked to the box; choosing one adds it with its link.
TEST_F(MouseWalk, TheLinkedObjectsButtonOffersTheLinkedObjects)
{
    Widget->SetSQL(QString());
    Flush();
    DragTable(QStringLiteral("pedidos"), {}, OnPane(QPoint(40, 40)));
    TvqQueryBuilderDataSourceControl *Pedidos = Box(QStringLiteral("pedidos"));
    ASSERT_NE(Pedidos, nullptr);
    // Produtos dropped just right of it.
    DragTable(QStringLiteral("produtos"), {}, OnPane(Pedidos->geometry().topRight() + QPoint(12, 0)));
    TvqQueryBuilderDataSourceControl *Produtos = Box(QStringLiteral("produtos"));
    ASSERT_NE(Produtos, nullptr);
    // A click on a field row focuses the box and brings its button.
    TvqQueryBuilderDatasourceFieldsList *List = Pedidos->FieldsList();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier,
                      List->ItemRect(1).center() + QPoint(30, 0));
    Flush();
    QToolButton *Button = Pedidos->LinkedObjectsButton();
    ASSERT_TRUE(Button && Button->isVisible());
    EXPECT_FALSE(Button->geometry().intersects(Produtos->geometry()));
    EXPECT_EQ(QApplication::widgetAt(Button->mapToGlobal(Button->rect().center())), Button);
    LastMenu = nullptr;
    QTest::mouseClick(Button, Qt::LeftButton);
    Flush();
    ASSERT_NE(LastMenu, nullptr);
    QStringList Captions;
    TvqMenuItem *Clientes = nullptr;
    for (int I = 0; I < LastMenu->Items()->Count(); ++I) {
        Captions << LastMenu->Items()->Item(I)->Caption;
        if (LastMenu->Items()->Item(I)->Caption == QLatin1String("clientes"))
            Clientes = LastMenu->Items()->Item(I);
    }
    // The objects referring to pedidos, then those it refers to: both known from the metadata load,
    // before either has a box of its own.
    EXPECT_EQ(Captions, (QStringList{QStringLiteral("itens_pedido"), QStringLiteral("clientes")}));
    ASSERT_NE(Clientes, nullptr);
    Clientes->Click();
    Flush();
    EXPECT_NE(Box(QStringLiteral("clientes")), nullptr);
    EXPECT_EQ(Links().size(), 1);
}

// A focused link is drawn above the boxes it passes, its marks with it.
TEST_F(MouseWalk, AFocusedLinkShowsAboveTheBoxes)
{
    Widget->SetSQL(QStringLiteral(
        "Select c.nome From clientes c Inner Join pedidos p On p.cliente_id = c.id, produtos pr"));
    Flush();
    TvqQueryBuilderDataSourceControl *C = Box(QStringLiteral("c"));
    TvqQueryBuilderDataSourceControl *P = Box(QStringLiteral("p"));
    TvqQueryBuilderDataSourceControl *Pr = Box(QStringLiteral("pr"));
    ASSERT_TRUE(C && P && Pr);
    // Clientes left, pedidos far right on the same height (beyond the view), produtos dragged between.
    DragBoxTo(C, QPoint(20, 20));
    DragBoxTo(P, QPoint(620, 20));
    DragBoxTo(Pr, QPoint(320, 0));
    ASSERT_EQ(Area()->Lines().size(), 1);
    TvqQueryBuilderLinkControl *Line = Area()->Lines().first();
    const QPoint Origin = Line->Bounds().topLeft() - Area()->ScrollPos();
    const QVector<QPoint> Pts = Line->Points();
    // A point of the middle segment inside produtos' box.
    QPoint Hidden;
    for (int I = 0; I <= 64 && Hidden.isNull(); ++I) {
        const QPoint At = Origin + Pts[1] + (Pts[2] - Pts[1]) * I / 64;
        if (Pr->geometry().adjusted(4, 24, -4, -4).contains(At))
            Hidden = At;
    }
    ASSERT_FALSE(Hidden.isNull()) << "the line does not pass under produtos";
    auto Dark = [&](QPoint At) {
        const QImage Shot = Area()->viewport()->grab().toImage();
        for (int DX = -1; DX <= 1; ++DX)
            for (int DY = -1; DY <= 1; ++DY)
                if (Shot.pixelColor(At + QPoint(DX, DY)) == QColor(Qt::black))
                    return true;
        return false;
    };
    EXPECT_FALSE(Dark(Hidden)) << "an unfocused line lies beneath the boxes";
    // A click on the line's first stub focuses it.
    QTest::mouseClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, Origin + (Pts[0] + Pts[1]) / 2);
    Flush();
    ASSERT_EQ(Area()->FocusedLine(), Line);
    EXPECT_TRUE(Dark(Hidden));
}

// A CTE's column list follows the columns the user edits in the CTE's grid, each name staying with its
// column, and the server runs what the builder writes; a list loaded from text stays as written.
TEST_F(MouseWalk, ACteColumnListFollowsItsColumnsEditedInTheGrid)
{
    const QString Cte = QStringLiteral(
        "With r(pid, cid) As (Select p.id, p.cliente_id From pedidos p) Select r.pid, r.cid From r");
    struct Case
    {
        const char *Edit;
        QString Loaded;
        std::function<void()> Do;
        const char *SQL;
    };
    const auto KeyOnRow = [this](int Row, Qt::Key Key) {
        return [this, Row, Key] {
            ShownGrid()->SetCurrentCell(ShownGrid()->ColumnIndex(slcAlias), Row);
            QTest::keyClick(ShownGrid(), Key, Qt::ControlModifier);
            Flush();
        };
    };
    const Case Cases[] = {
        {"a column typed in", Cte,
         [this] { TypeIntoCell(slcExpression, EmptyRow(), QStringLiteral("p.data")); },
         "With r(pid, cid, data) As (Select p.id, p.cliente_id, p.data From pedidos p) Select r.pid, r.cid "
         "From r"},
        {"the first column deleted", Cte, KeyOnRow(1, Qt::Key_Delete),
         "With r(cid) As (Select p.cliente_id From pedidos p) Select r.cid From r"},
        {"the first column moved down", Cte, KeyOnRow(1, Qt::Key_Down),
         "With r(cid, pid) As (Select p.cliente_id, p.id From pedidos p) Select r.pid, r.cid From r"},
        {"a column aliased", Cte, [this] { TypeIntoCell(slcAlias, 1, QStringLiteral("ident")); },
         "With r(pid, cid) As (Select p.id As ident, p.cliente_id From pedidos p) Select r.pid, r.cid From "
         "r"},
        {"a column typed into a list loaded longer than the columns",
         QStringLiteral("With r(pid, cid) As (Select p.id From pedidos p) Select * From r"),
         [this] { TypeIntoCell(slcExpression, EmptyRow(), QStringLiteral("p.cliente_id")); },
         "With r(pid, cid) As (Select p.id, p.cliente_id From pedidos p) Select * From r"},
        {"the named column deleted from a list loaded shorter than the columns",
         QStringLiteral("With r(pid) As (Select p.id, p.cliente_id From pedidos p) Select * From r"),
         KeyOnRow(1, Qt::Key_Delete), "With r As (Select p.cliente_id From pedidos p) Select * From r"},
        {"the unnamed column deleted from a list loaded shorter than the columns",
         QStringLiteral("With r(pid) As (Select p.id, p.cliente_id From pedidos p) Select * From r"),
         KeyOnRow(2, Qt::Key_Delete), "With r(pid) As (Select p.id From pedidos p) Select * From r"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Edit);
        Widget->SetSQL(C.Loaded);
        Flush();
        EXPECT_EQ(Sql(), C.Loaded.toStdString());
        ASSERT_TRUE(ClickTab(QStringLiteral("CTE: r")));
        ASSERT_NE(ShownGrid(), nullptr);
        C.Do();
        EXPECT_EQ(Sql(), C.SQL);
        dac::Query Query(*Connection);
        Query.setSql(Widget->SQL());
        EXPECT_NO_THROW(Query.open());
    }
}

} // namespace
