// The builder page of a query window against a real server: connecting loads the builder's metadata,
// two related tables designed from the metadata tree give SQL that the editor runs, and a saved query
// brings back the same boxes at the same places with the same SQL. Built once per server (APP_SERVER,
// APP_SERVER_KIND: its index in the connection dialog), SQLite by default.
#include "AppTestSupport.h"
#include "QueryWindowSupport.h"
#include "app/Objetos.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/dialogs/vqAddObjectForm.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/grid/vqQueryBuilderSelectListInplaceEdit.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqMetadataLoadingThread.h"
#include "builder/vqQueryBuilderWidget.h"
#include "fixtures/menu_script.h"
#include "fixtures/test_servers.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace apptest;
using lumora::test::TestServer;

#ifndef APP_SERVER
#define APP_SERVER SQLite
#define APP_SERVER_KIND 15
#endif
#define VQB_SUITE APP_SERVER_SUITE(BuilderPage)

namespace {

constexpr TestServer kServer = TestServer::APP_SERVER;

int linkCount(TvqUnionSubQuery *block)
{
    QList<TvqLink *> links;
    block->DatasourceGroup()->CollectLinks(links);
    return links.size();
}

// Each box's name with the place it stands at, in the query's order.
QStringList boxPlaces(TFQBuilder *window)
{
    QStringList places;
    for (TvqDatasource *source : datasources(window)) {
        auto *box = dynamic_cast<QWidget *>(source->GetControl(0));
        places << QStringLiteral("%1@%2,%3")
                      .arg(source->GetNameInQuery())
                      .arg(box ? box->x() : -1)
                      .arg(box ? box->y() : -1);
    }
    return places;
}

// How many widgets of class T the window holds, and how many are left outside every window of the
// program (parentless widgets that nobody shows or frees).
template <class T> QString whereAre(TFQBuilder *window)
{
    int outside = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!top->isAncestorOf(window) && (qobject_cast<T *>(top) || top->findChild<T *>()))
            ++outside;
    return QStringLiteral("%1 in the window, %2 outside")
        .arg(window->findChildren<T *>().size())
        .arg(outside);
}

// The box that shows the datasource on its design pane.
TvqQueryBuilderDataSourceControl *boxOf(TvqDatasource *source)
{
    return dynamic_cast<TvqQueryBuilderDataSourceControl *>(source->GetControl(0));
}

// A drag as the user makes it: the button pressed at grab (box coordinates), the mouse moved through
// the offsets from there, released at the last one. The points are fixed on the screen at the press,
// as the box follows the mouse.
void drag(QWidget *box, QPoint grab, const QList<QPoint> &offsets)
{
    const QPoint start = box->mapToGlobal(grab);
    QTest::mousePress(box, Qt::LeftButton, {}, grab);
    for (const QPoint offset : offsets)
        QTest::mouseMove(box, box->mapFromGlobal(start + offset));
    QTest::mouseRelease(box, Qt::LeftButton, {}, box->mapFromGlobal(start + offsets.last()));
    QCoreApplication::processEvents();
}

// Where a box is caught to move it (its caption) and to size it (its lower right corner).
const QPoint caption(24, 8);
QPoint corner(const QWidget *box)
{
    return QPoint(box->width() - 2, box->height() - 2);
}

// Closes target (a query window's frame or the main window) as a user would, answering the question
// about unsaved work, if one comes, with answer. Returns the question's text, empty when none came.
QString closeAnswering(QWidget *target, QMessageBox::StandardButton answer)
{
    QString question;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !question.isEmpty())
            return;
        question = box->text();
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("Sim"));
        EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("Não"));
        EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
        box->button(answer)->click();
    });
    poll.start();
    target->close();
    QCoreApplication::processEvents();
    return question;
}

class VQB_SUITE : public BuilderPageFixture
{
protected:
    VQB_SUITE() : BuilderPageFixture(kServer, APP_SERVER_KIND, QStringLiteral("vqb")) {}

    TvqTreeViewMetadata *tree() const { return metadataTree(window); }

    // The metadata tree's node of the table, once the background load has shown it.
    QTreeWidgetItem *tableNode(const QString &table) const { return apptest::tableNode(window, table); }

    void save(const QString &name)
    {
        onNextModal<QInputDialog>([name](QInputDialog *box) {
            box->setTextValue(name);
            box->accept();
        });
        shell->SpeedButton8->click();
    }

    void openFirstSavedQuery()
    {
        onNextModal<TFObjetos>([](TFObjetos *list) { list->DBGrid1DblClick(0); });
        shell->SpeedButton3->click();
    }

    // Puts a box of the table on the design, from its node in the metadata tree.
    void addBox(const QString &table)
    {
        window->RzPageControl1->setCurrentIndex(1);
        QTreeWidgetItem *node = tableNode(table);
        ASSERT_NE(node, nullptr);
        tree()->AddObject(TvqTreeViewMetadata::NodeObject(node), QPoint(30, 40));
    }

    // A change to a window's work, the answer to the question it brings, and what comes of it.
    struct WorkCase
    {
        const char *what;
        std::function<void()> change;
        QMessageBox::StandardButton answer;
        bool asks;
        bool goesOn; // the window closes, or the saved query opens
    };
    // Makes the case's change from the window's SQL page; a window is opened first when none is.
    void change(const WorkCase &c)
    {
        if (!window)
            ASSERT_NO_FATAL_FAILURE(openWindow());
        window->RzPageControl1->setCurrentIndex(0);
        window->AdvMemo1->setFocus();
        c.change();
    }

    TvqTreeViewQueryStructure *structureTree() const
    {
        return window->vqQueryBuilder1->DesignHost()->StructureTree();
    }
    // A node of the query-structure tree as the path of captions from its top node.
    static QString pathOf(const QTreeWidgetItem *node)
    {
        QStringList path;
        for (const QTreeWidgetItem *n = node; n; n = n->parent())
            path.prepend(n->text(0));
        return path.join(u'/');
    }
    // The node the query-structure tree highlights, as its path; every highlighted node when more than
    // one is.
    QString highlighted() const
    {
        QStringList paths;
        for (QTreeWidgetItem *node : structureTree()->selectedItems())
            paths << pathOf(node);
        return paths.join(QStringLiteral(" + "));
    }
    // Clicks the n-th SELECT's button (from 1) of the union bar shown.
    void clickUnionButton(int n)
    {
        auto *tab = dynamic_cast<TvqQueryTabSheet *>(builder()->ActiveSubQuery()->GetTabSheet());
        ASSERT_NE(tab, nullptr);
        QList<TvqUnionButton *> buttons;
        for (QWidget *control : tab->GetUnionNavBar()->DisplayList())
            if (auto *button = qobject_cast<TvqUnionButton *>(control); button && button->isVisible())
                buttons << button;
        ASSERT_LE(n, buttons.size());
        QTest::mouseClick(buttons[n - 1], Qt::LeftButton);
        QTest::qWait(20);
    }
    // Opens the saved query of that name in the window, answering "Sim" when asked to replace its query.
    void openSaved(const QString &name)
    {
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible()) {
                box->button(QMessageBox::Yes)->click();
            } else if (auto *list = qobject_cast<TFObjetos *>(modal); list && list->isVisible()) {
                for (int row = 0; row < list->DBGrid1->rowCount(); ++row)
                    if (list->DBGrid1->item(row, 0)->text() == name)
                        list->DBGrid1DblClick(row);
            }
        });
        answer.start();
        shell->SpeedButton3->click();
        answer.stop();
        ASSERT_EQ(window->windowTitle(), name) << shell->statusText().toStdString();
        QTest::qWait(20);
    }
    // Waits until the window's metadata load has ended: its last step refreshes the design's boxes.
    void waitForMetadata()
    {
        ASSERT_TRUE(waitFor([&] {
            TvqMetadataLoadingThread *load = window->vqQueryBuilder1->LoadingThread();
            return !load || load->Finished();
        }));
    }
    // The query-structure tree's node at that path, or null.
    QTreeWidgetItem *treeNode(const QString &path) const
    {
        for (QTreeWidgetItemIterator it(structureTree()); *it; ++it)
            if (pathOf(*it) == path)
                return *it;
        return nullptr;
    }
    // Clicks the query-structure tree's node at that path.
    void clickTreeNode(const QString &path)
    {
        QTreeWidgetItem *node = treeNode(path);
        ASSERT_NE(node, nullptr) << path.toStdString();
        structureTree()->scrollToItem(node);
        QTest::mouseClick(structureTree()->viewport(), Qt::LeftButton, {},
                          structureTree()->visualItemRect(node).center());
        QTest::qWait(20);
    }
};

TEST_F(VQB_SUITE, ADesignFromTheMetadataTreeRunsAndComesBackFromASavedQuery)
{
    ASSERT_EQ(window->RzPageControl1->tabText(1), QStringLiteral("VQB"));
    window->RzPageControl1->setCurrentIndex(1);
    QTreeWidgetItem *customersNode = tableNode(customers);
    QTreeWidgetItem *ordersNode = tableNode(orders);
    ASSERT_TRUE(customersNode && ordersNode) << "the metadata load did not show both tables";

    TvqDatasource *c = tree()->AddObject(TvqTreeViewMetadata::NodeObject(customersNode), QPoint(30, 40));
    TvqDatasource *o = tree()->AddObject(TvqTreeViewMetadata::NodeObject(ordersNode), QPoint(320, 90));
    ASSERT_TRUE(c && o);
    TvqUnionSubQuery *block = window->vqQueryBuilder1->Builder()->RootQuery()->ActiveUnionSubQuery();
    // The foreign key joins the two boxes.
    EXPECT_EQ(linkCount(block), 1);
    check(c, QStringLiteral("nome"));
    check(o, QStringLiteral("total"));
    QTest::qWait(50);
    const QStringList places = boxPlaces(window);
    ASSERT_EQ(places.size(), 2);

    window->RzPageControl1->setCurrentIndex(0);
    shell->SpeedButton4->click();
    const QString sql = window->AdvMemo1->text();
    EXPECT_EQ(sql, window->vqSQLBuilderPlainText1->GetSQL());
    EXPECT_TRUE(sql.contains(QStringLiteral("JOIN"), Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 1);
    ASSERT_TRUE(runText(*window, sql)) << sql.toStdString();
    EXPECT_EQ(logEvents(*window).last(), QStringLiteral("Concluído...")) << sql.toStdString();
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(window->DBGrid1->model()->columnCount(), 2);

    // The layout is kept as UTF-8 text: an alias beyond Latin-1 comes back whole.
    block->SelectList()->GetItem(0)->SetAliasText(QStringLiteral("\"Cliente Ωμέγα 日本\""));
    const QString builderSql = window->vqQueryBuilder1->SQL();
    ASSERT_TRUE(builderSql.contains(QStringLiteral("Ωμέγα 日本"))) << builderSql.toStdString();
    save(QStringLiteral("Pedidos ç"));
    EXPECT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
    const QList<SavedQuery> saved = shell->store().savedQueries(window->ConnectionID);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].sql, sql);
    EXPECT_TRUE(saved[0].vqb.contains(customers, Qt::CaseInsensitive));

    window->parentWidget()->close();
    ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
    ASSERT_EQ(connect(), QStringLiteral("Conexão Realizada com Sucesso"));
    window = shell->activeQueryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(datasources(window).isEmpty());
    openFirstSavedQuery();
    EXPECT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pedidos ç"));
    EXPECT_EQ(window->AdvMemo1->text(), sql);
    EXPECT_EQ(window->vqQueryBuilder1->SQL(), builderSql);
    window->RzPageControl1->setCurrentIndex(1);
    QTest::qWait(50);
    EXPECT_EQ(boxPlaces(window), places);
    // Once the metadata is in, the reopened boxes are bound to their tables.
    ASSERT_NE(tableNode(orders), nullptr);
    EXPECT_TRUE(waitFor([&] {
        const QList<TvqDatasource *> sources = datasources(window);
        return sources.size() == 2 && sources[0]->GetMetadataObject() && sources[1]->GetMetadataObject();
    }));
}

// The builder page is served by its control's own design host: one page control and one pair of trees,
// all inside the window (none left over outside it), drawing links in the window's style.
TEST_F(VQB_SUITE, TheBuilderControlsOwnDesignHostServesThePage)
{
    window->RzPageControl1->setCurrentIndex(1);
    TvqQueryBuilderWidget *control = window->vqQueryBuilder1;
    const QList<TvqDesignHost *> hosts = control->findChildren<TvqDesignHost *>();
    TvqDesignHost *host = control->DesignHost();
    EXPECT_EQ(hosts, QList<TvqDesignHost *>{host});
    EXPECT_EQ(control->LinkPainterClassName(), QStringLiteral("TvqQueryBuilderLinkPainterMSSQL"));
    const QString one = QStringLiteral("1 in the window, 0 outside");
    EXPECT_EQ(whereAre<TvqQueryBuilderPageControl>(window), one);
    EXPECT_EQ(whereAre<TvqTreeViewQueryStructure>(window), one);
    EXPECT_EQ(whereAre<TvqTreeViewMetadata>(window), one);
    EXPECT_EQ(control->findChild<TvqQueryBuilderPageControl *>(), host->PageControl());
    EXPECT_EQ(control->findChild<TvqTreeViewQueryStructure *>(), host->StructureTree());
    EXPECT_EQ(control->findChild<TvqTreeViewMetadata *>(), host->MetadataTree());
}

TEST_F(VQB_SUITE, AnUnreadableLayoutLeavesTheBuilderEmptyAndTheSqlOpens)
{
    window->vqQueryBuilder1->SetSQL(QStringLiteral("SELECT * FROM ") + customers);
    ASSERT_EQ(datasources(window).size(), 1);
    SavedQuery broken;
    broken.nome = QStringLiteral("Quebrada");
    broken.idConexao = window->ConnectionID;
    broken.vqb = QStringLiteral("<LumoraLayout><SQL>SELECT * FROM ") + orders + QStringLiteral("</SQL><SubQ");
    broken.sql = QStringLiteral("SELECT 1");
    shell->store().saveQuery(broken);

    // The design is replaced once the user agrees.
    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    openFirstSavedQuery();
    EXPECT_TRUE(shell->statusIsError());
    EXPECT_TRUE(shell->statusText().startsWith(QStringLiteral("O Layout do VQB Não Pôde Ser Lido: ")))
        << shell->statusText().toStdString();
    EXPECT_TRUE(datasources(window).isEmpty());
    EXPECT_EQ(window->vqQueryBuilder1->SQL(), QString());
    EXPECT_EQ(window->AdvMemo1->text(), QStringLiteral("SELECT 1"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quebrada"));

    // The empty design copies an empty text into the editor.
    window->RzPageControl1->setCurrentIndex(0);
    shell->SpeedButton4->click();
    EXPECT_EQ(window->AdvMemo1->text(), QString());
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 1);
}

// The road a new user takes to a derived table: a right click on the empty design pane, "Adicionar
// tabela derivada" from the window's Portuguese menu; in the derived table's tab "Adicionar objeto"
// adds the customers table through the add-object dialog, its name ticked there comes out through the
// derived table, ticked in the main query's box; the generated SQL runs and the rows come back.
TEST_F(VQB_SUITE, ADerivedTableAddedFromThePaneMenuRuns)
{
    window->RzPageControl1->setCurrentIndex(1);
    ASSERT_NE(tableNode(customers), nullptr) << "the metadata load did not show the table";
    ASSERT_NE(pages(), nullptr);

    EXPECT_EQ(paneMenu({QStringLiteral("Adicionar tabela derivada")}).value(0),
              QStringLiteral("Adicionar objeto"));
    const QList<TvqDatasource *> outer = datasources(window);
    ASSERT_EQ(outer.size(), 1);
    auto *derived = dynamic_cast<TvqDatasourceQuery *>(outer[0]);
    ASSERT_NE(derived, nullptr);
    ASSERT_EQ(pages()->count(), 2);
    EXPECT_EQ(pages()->tabText(1), derived->GetAlias());
    clickTab(derived->GetAlias());
    ASSERT_EQ(builder()->ActiveSubQuery(), derived->SubQuery());

    EXPECT_EQ(paneMenu({QStringLiteral("Adicionar objeto")}, customers).value(0),
              QStringLiteral("Adicionar objeto"));
    QList<TvqDatasource *> inner;
    derived->SubQuery()->ActiveUnionSubQuery()->DatasourceGroup()->CollectDatasources(inner);
    ASSERT_EQ(inner.size(), 1);
    check(inner[0], QStringLiteral("nome"));

    clickTab(QStringLiteral("Principal"));
    ASSERT_EQ(builder()->ActiveSubQuery(), builder()->RootQuery());
    check(derived, QStringLiteral("nome"));
    window->RzPageControl1->setCurrentIndex(0);
    shell->SpeedButton4->click();
    const QString sql = window->AdvMemo1->text();
    ASSERT_TRUE(runText(*window, sql)) << sql.toStdString();
    EXPECT_EQ(logEvents(*window).last(), QStringLiteral("Concluído...")) << sql.toStdString();
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 2) << sql.toStdString();
    EXPECT_EQ(window->DBGrid1->model()->columnCount(), 1) << sql.toStdString();
}

// A derived table's box offers, in Portuguese, to go to the derived table's tab, which is what its item
// does: the tab becomes the current one.
TEST_F(VQB_SUITE, ADerivedTablesBoxGoesToItsTab)
{
    window->RzPageControl1->setCurrentIndex(1);
    window->vqQueryBuilder1->SetSQL(
        QStringLiteral("SELECT d.nome FROM (SELECT nome FROM %1) d").arg(customers));
    TvqQueryBuilder *builder = window->vqQueryBuilder1->Builder();
    auto *pages = window->vqQueryBuilder1->findChild<TvqQueryBuilderPageControl *>();
    const QList<TvqDatasource *> outer = datasources(window);
    ASSERT_EQ(outer.size(), 1);
    auto *derived = dynamic_cast<TvqDatasourceQuery *>(outer[0]);
    ASSERT_NE(derived, nullptr);
    auto *box = dynamic_cast<QWidget *>(derived->GetControl(0));
    ASSERT_NE(box, nullptr);
    QTest::qWait(50);

    lumora::test::MenuScript script({QStringLiteral("Ir para a tabela derivada")});
    lumora::test::RightClick(box, QPoint(20, 8));
    lumora::test::CloseMenus();
    EXPECT_TRUE(script.Opened());
    EXPECT_EQ(script.Failure(), QString()) << script.Items().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(builder->ActiveSubQuery(), derived->SubQuery());
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("d"));
}

TEST_F(VQB_SUITE, WhyALayoutCannotBeReadIsSaidInPortuguese)
{
    const QString lead = QStringLiteral("O Layout do VQB Não Pôde Ser Lido: ");
    const struct
    {
        QString vqb;
        QString shown; // what the status line starts with
    } cases[] = {
        {QStringLiteral("<LumoraLayout><SQL>SELECT 1</SQL><SubQ"),
         lead + QStringLiteral("o texto salvo não é um XML válido (erro na posição ")},
        {QStringLiteral("<LumoraLayout><SubQueries/></LumoraLayout>"),
         lead + QStringLiteral("o texto salvo não tem o elemento \"SQL\"")},
        {QStringLiteral("<LumoraLayout><SQL>SELECT FROM WHERE</SQL></LumoraLayout>"),
         lead + QStringLiteral("o SQL salvo no layout não pôde ser lido: ")},
    };
    int row = 0;
    for (const auto &c : cases) {
        SavedQuery broken;
        broken.nome = QStringLiteral("Quebrada %1").arg(row);
        broken.idConexao = window->ConnectionID;
        broken.vqb = c.vqb;
        broken.sql = QStringLiteral("SELECT 1");
        shell->store().saveQuery(broken);
        // From the second open on, the window holds a saved query and asks before replacing it.
        if (row > 0)
            onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        onNextModal<TFObjetos>([row](TFObjetos *list) { list->DBGrid1DblClick(row); });
        shell->SpeedButton3->click();
        EXPECT_TRUE(shell->statusIsError()) << c.vqb.toStdString();
        EXPECT_TRUE(shell->statusText().startsWith(c.shown)) << shell->statusText().toStdString();
        // Nothing of the builder's or the XML reader's English reaches the user.
        for (const char *english : {"the layout", "offset", "not XML", "Unexpected"})
            EXPECT_FALSE(shell->statusText().contains(QString::fromLatin1(english)))
                << shell->statusText().toStdString();
        EXPECT_EQ(window->AdvMemo1->text(), QStringLiteral("SELECT 1"));
        ++row;
    }
}

TEST_F(VQB_SUITE, GeneratedSqlReplacesTypedTextAsOneEditThatUndoTakesBack)
{
    window->RzPageControl1->setCurrentIndex(0);
    window->AdvMemo1->setFocus();
    QTest::keyClicks(window->AdvMemo1, QStringLiteral("SELECT 'digitado'"));
    window->vqQueryBuilder1->SetSQL(QStringLiteral("SELECT * FROM ") + customers);
    const QString generated = window->vqSQLBuilderPlainText1->GetSQL();
    ASSERT_FALSE(generated.isEmpty());

    shell->SpeedButton4->click();
    EXPECT_EQ(window->AdvMemo1->text(), generated);
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 1);
    // Ctrl+Z in the editor, then the toolbar's redo and "Desfazer".
    window->RzPageControl1->setCurrentIndex(0);
    QTest::keyClick(window->AdvMemo1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->AdvMemo1->text(), QStringLiteral("SELECT 'digitado'"));
    window->spbRedo->click();
    EXPECT_EQ(window->AdvMemo1->text(), generated);
    ASSERT_EQ(window->spbUndo->text(), QStringLiteral("Desfazer"));
    window->spbUndo->click();
    EXPECT_EQ(window->AdvMemo1->text(), QStringLiteral("SELECT 'digitado'"));
}

TEST_F(VQB_SUITE, ClosingAWindowAsksOnlyWhenItsTextOrDesignChanged)
{
    const QString question = QStringLiteral("Deseja Salvar as Alterações de \"Conexão - [Banco]\"?");
    const WorkCase cases[] = {
        {"nothing changed", [] {}, QMessageBox::No, false, true},
        {"typed text, Cancelar", [&] { QTest::keyClicks(window->AdvMemo1, QStringLiteral("SELECT 1")); },
         QMessageBox::Cancel, true, false},
        {"typed text, Não", [&] { QTest::keyClicks(window->AdvMemo1, QStringLiteral("SELECT 1")); },
         QMessageBox::No, true, true},
        {"typed and undone",
         [&] {
             QTest::keyClicks(window->AdvMemo1, QStringLiteral("x"));
             QTest::keyClick(window->AdvMemo1, Qt::Key_Z, Qt::ControlModifier);
         },
         QMessageBox::No, false, true},
        {"a box on the design", [&] { addBox(customers); }, QMessageBox::No, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(change(c));
        QPointer<TFQBuilder> alive(window);
        EXPECT_EQ(closeAnswering(window->parentWidget(), c.answer), c.asks ? question : QString());
        EXPECT_EQ(waitFor([&] { return alive.isNull() || alive->isClosing(); }, 2000), c.goesOn);
        if (c.goesOn)
            window = nullptr;
    }
}

// Opening a saved query over a window's unsaved work, typed or designed, asks "Deseja Substituir a Query
// Atual ?" first, as over a window that holds a saved query; "Não" keeps the text, the design and the
// window's name. A window left as it opened takes the query without a question.
TEST_F(VQB_SUITE, OpeningASavedQueryOverUnsavedWorkAsksFirst)
{
    const QString question = QStringLiteral("Deseja Substituir a Query Atual ?");
    SavedQuery saved;
    saved.nome = QStringLiteral("Guardada");
    saved.idConexao = window->ConnectionID;
    saved.sql = QStringLiteral("SELECT nome FROM ") + customers;
    shell->store().saveQuery(saved);
    const auto type = [&] { QTest::keyClicks(window->AdvMemo1, QStringLiteral("SELECT 'digitado'")); };
    const WorkCase cases[] = {
        {"nothing changed", [] {}, QMessageBox::No, false, true},
        {"typed text, Não", type, QMessageBox::No, true, false},
        {"a box on the design, Não", [&] { addBox(customers); }, QMessageBox::No, true, false},
        {"typed text and a box, Sim",
         [&] {
             type();
             addBox(customers);
         },
         QMessageBox::Yes, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(change(c));
        const QString text = window->AdvMemo1->text();
        const QString designed = window->vqQueryBuilder1->SQL();
        const QString caption = window->windowTitle();

        QString asked;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible() && asked.isEmpty()) {
                asked = box->text();
                box->button(c.answer)->click();
            } else if (auto *list = qobject_cast<TFObjetos *>(modal); list && list->isVisible()) {
                list->DBGrid1DblClick(0);
            }
        });
        answer.start();
        shell->SpeedButton3->click();
        answer.stop();
        EXPECT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
        EXPECT_EQ(asked, c.asks ? question : QString());
        if (c.goesOn) {
            EXPECT_EQ(window->windowTitle(), saved.nome);
            EXPECT_EQ(window->AdvMemo1->text(), saved.sql);
            EXPECT_TRUE(datasources(window).isEmpty());
        } else {
            EXPECT_EQ(window->windowTitle(), caption);
            EXPECT_EQ(window->AdvMemo1->text(), text);
            EXPECT_EQ(window->vqQueryBuilder1->SQL(), designed);
        }
        // The next case starts in a fresh window.
        closeAnswering(window->parentWidget(), QMessageBox::No);
        ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
        window = nullptr;
    }
}

// Every change of the boxes that a saved query keeps is unsaved work: moved by the caption, sized by the
// corner, collapsed, fitted to the fields from the caption's menu, in the main query or inside a derived
// table, in the window that saved it or in one that reopened it, closing the window or quitting. A drag
// that ends where it began, and a reopened query left alone (a collapsed box stays collapsed), close
// without a question.
TEST_F(VQB_SUITE, ClosingAsksWhenABoxWasMovedSizedOrCollapsedAfterSaving)
{
    const QString question = QStringLiteral("Deseja Salvar as Alterações de \"Caixas\"?");
    const QString flat = QStringLiteral("SELECT c.nome FROM %1 c").arg(customers);
    const QString derived = QStringLiteral("SELECT d.nome FROM (SELECT c.nome FROM %1 c) d").arg(customers);
    using Change = std::function<void(TvqQueryBuilderDataSourceControl *)>;
    const Change nothing = [](TvqQueryBuilderDataSourceControl *) {};
    const Change move = [](TvqQueryBuilderDataSourceControl *box) { drag(box, caption, {QPoint(60, 40)}); };
    const struct
    {
        const char *what;
        QString sql;
        bool collapsedWhenSaved;
        bool reopened;
        Change change;
        bool asks;
        bool quits = false; // the main window is closed instead of the query window
    } cases[] = {
        {"nothing", flat, false, false, nothing, false},
        {"moved", flat, false, false, move, true},
        {"moved away and back in one drag", flat, false, false,
         [](TvqQueryBuilderDataSourceControl *box) {
             drag(box, caption, {QPoint(60, 40), QPoint(0, 0)});
         },
         false},
        {"sized by the corner", flat, false, false,
         [](TvqQueryBuilderDataSourceControl *box) { drag(box, corner(box), {QPoint(40, 20)}); }, true},
        {"collapsed", flat, false, false,
         [](TvqQueryBuilderDataSourceControl *box) {
             QTest::mouseClick(box->CollapseButton(), Qt::LeftButton);
         },
         true},
        {"fitted to its fields", flat, false, false,
         [](TvqQueryBuilderDataSourceControl *box) {
             lumora::test::MenuScript script({QStringLiteral("Ajustar a altura do objeto")});
             lumora::test::RightClick(box, caption);
             lumora::test::CloseMenus();
             EXPECT_EQ(script.Failure(), QString());
         },
         true},
        {"moved inside a derived table", derived, false, false, move, true},
        {"reopened", derived, false, true, nothing, false},
        {"reopened with a collapsed box", flat, true, true, nothing, false},
        {"reopened and moved", flat, false, true, move, true},
        {"reopened and expanded", flat, true, true,
         [](TvqQueryBuilderDataSourceControl *box) {
             QTest::mouseClick(box->CollapseButton(), Qt::LeftButton);
         },
         true},
        {"moved, then the program quit", flat, false, false, move, true, true},
    };
    auto pages = [&] { return window->vqQueryBuilder1->findChild<TvqQueryBuilderPageControl *>(); };
    // The customers box, on the tab of the subquery that holds it (shown with a click on its tab).
    auto customersBox = [&]() -> TvqQueryBuilderDataSourceControl * {
        window->RzPageControl1->setCurrentIndex(1);
        QTabBar *tabs = pages()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->count() - 1).center());
        QTest::qWait(20);
        QList<TvqDatasource *> sources;
        window->vqQueryBuilder1->Builder()
            ->ActiveSubQuery()
            ->ActiveUnionSubQuery()
            ->DatasourceGroup()
            ->CollectDatasources(sources);
        for (TvqDatasource *source : sources)
            if (source->GetNameInQuery() == QLatin1String("c"))
                return boxOf(source);
        return nullptr;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!window)
            ASSERT_NO_FATAL_FAILURE(openWindow());
        window->vqQueryBuilder1->SetSQL(c.sql);
        TvqQueryBuilderDataSourceControl *box = customersBox();
        ASSERT_NE(box, nullptr);
        // Taller than its fields need, so that fitting it changes it.
        drag(box, corner(box), {QPoint(0, 30)});
        if (c.collapsedWhenSaved)
            QTest::mouseClick(box->CollapseButton(), Qt::LeftButton);
        // From the second case on, the fresh window saves over the last case's query, and is asked first.
        if (&c != &cases[0])
            onNextModal<QMessageBox>([](QMessageBox *box) {
                EXPECT_EQ(box->text(),
                          QStringLiteral("Já Existe uma Query com o Nome \"Caixas\". Deseja Substituí-la ?"));
                box->button(QMessageBox::Yes)->click();
            });
        save(QStringLiteral("Caixas"));
        ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
        if (c.reopened) {
            EXPECT_EQ(closeAnswering(window->parentWidget(), QMessageBox::Cancel), QString());
            ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
            ASSERT_NO_FATAL_FAILURE(openWindow());
            openFirstSavedQuery();
            ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
            // The metadata load ends and binds the reopened box to its table.
            ASSERT_NE(tableNode(customers), nullptr);
            box = customersBox();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(waitFor([&] { return box->Datasource()->GetMetadataObject() != nullptr; }));
            EXPECT_EQ(box->IsCollapsed(), c.collapsedWhenSaved);
        }
        c.change(box);
        QPointer<TFQBuilder> alive(window);
        QWidget *closed = c.quits ? static_cast<QWidget *>(shell.get()) : window->parentWidget();
        EXPECT_EQ(closeAnswering(closed, QMessageBox::No), c.asks ? question : QString());
        if (c.quits) {
            EXPECT_FALSE(shell->isVisible());
            break;
        }
        ASSERT_TRUE(waitFor([&] { return alive.isNull() || alive->isClosing(); }, 2000));
        window = nullptr;
    }
}

TEST_F(VQB_SUITE, SimSavesTheWorkBeforeTheWindowClosesAndASavedWindowClosesWithoutAQuestion)
{
    QTest::keyClicks(window->AdvMemo1, QStringLiteral("SELECT 2"));
    onNextModal<QInputDialog>([](QInputDialog *box) {
        box->setTextValue(QStringLiteral("Guardada"));
        box->accept();
    });
    EXPECT_FALSE(closeAnswering(window->parentWidget(), QMessageBox::Yes).isEmpty());
    ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
    const QList<SavedQuery> saved = shell->store().savedQueries(shell->profiles().value(0).id);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].nome, QStringLiteral("Guardada"));
    EXPECT_EQ(saved[0].sql, QStringLiteral("SELECT 2"));

    // Saved with the toolbar, then closed: nothing is asked.
    ASSERT_EQ(connect(), QStringLiteral("Conexão Realizada com Sucesso"));
    window = shell->activeQueryWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClicks(window->AdvMemo1, QStringLiteral("SELECT 3"));
    save(QStringLiteral("Outra"));
    EXPECT_EQ(closeAnswering(window->parentWidget(), QMessageBox::Cancel), QString());
    EXPECT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
}

TEST_F(VQB_SUITE, QuittingWithTypedTextAsksAndCancelarKeepsTheProgram)
{
    QTest::keyClicks(window->AdvMemo1, QStringLiteral("SELECT 4"));
    EXPECT_FALSE(closeAnswering(shell.get(), QMessageBox::Cancel).isEmpty());
    EXPECT_TRUE(shell->isVisible());
    ASSERT_EQ(shell->queryWindows().size(), 1);
    EXPECT_EQ(window->AdvMemo1->text(), QStringLiteral("SELECT 4"));
    EXPECT_FALSE(closeAnswering(shell.get(), QMessageBox::No).isEmpty());
    EXPECT_FALSE(shell->isVisible());
}

// A box for a query the user is still making starts with no fields: a new derived table, a box reading a
// new CTE, and the copy of a SELECT that holds such a box. Once the fields are chosen on the query's tab,
// from one table or from two added one after the other, the box on "Principal" shows every row without a
// scroll bar, as "Ajustar a altura do objeto" would.
TEST_F(VQB_SUITE, ANewQuerysBoxTakesTheHeightOfItsFieldsOnceTheyAreChosen)
{
    const QStringList derived = {QStringLiteral("Adicionar tabela derivada")};
    const QStringList newCTE = {QStringLiteral("Adicionar expressão de tabela comum"),
                                QStringLiteral("Adicionar nova expressão de tabela comum")};
    const QStringList copy = {QStringLiteral("União"), QStringLiteral("Copiar subconsulta de união")};
    const QList<std::pair<QString, QStringList>> oneTable = {
        {customers, {QStringLiteral("id"), QStringLiteral("nome")}}};
    const QList<std::pair<QString, QStringList>> twoTables = {
        {customers, {QStringLiteral("id"), QStringLiteral("nome")}}, {orders, {QStringLiteral("total")}}};
    const struct
    {
        const char *what;
        QList<QStringList> menus;                      // on "Principal"
        QList<std::pair<QString, QStringList>> chosen; // on the new query's tab: tables and their fields
    } cases[] = {
        {"derived table", {derived}, oneTable},
        {"derived table of two tables", {derived}, twoTables},
        {"new CTE", {newCTE}, oneTable},
        {"new CTE of two tables", {newCTE}, twoTables},
        {"copied SELECT", {newCTE, copy}, oneTable},
    };
    window->RzPageControl1->setCurrentIndex(1);
    ASSERT_TRUE(tableNode(customers) && tableNode(orders)) << "the metadata load did not show the tables";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window->vqQueryBuilder1->SetSQL(QString());
        for (const QStringList &menu : c.menus)
            paneMenu(menu);
        ASSERT_EQ(tabs().size(), 2) << tabs().join(u'|').toStdString();
        clickTab(tabs()[1]);
        int fields = 0;
        for (const auto &[table, names] : c.chosen) {
            paneMenu({QStringLiteral("Adicionar objeto")}, table);
            QList<TvqDatasource *> inner;
            builder()->ActiveSubQuery()->ActiveUnionSubQuery()->DatasourceGroup()->CollectDatasources(inner);
            ASSERT_FALSE(inner.isEmpty());
            for (const QString &name : names)
                check(inner.last(), name);
            fields += names.size();
        }
        clickTab(QStringLiteral("Principal"));
        for (TvqUnionSubQuery *block : builder()->RootQuery()->UnionSubQueries()) {
            QList<TvqDatasource *> sources;
            block->DatasourceGroup()->CollectDatasources(sources);
            ASSERT_EQ(sources.size(), 1);
            TvqQueryBuilderDataSourceControl *box = boxOf(sources[0]);
            ASSERT_NE(box, nullptr);
            // The "*" row and the fields chosen, the collapse button under them.
            EXPECT_EQ(box->FieldsList()->Count(), 1 + fields);
            EXPECT_EQ(box->ClientHeight(),
                      box->FieldsList()->GetItemsHeight() + box->CollapseButton()->height());
            EXPECT_EQ(box->FieldsList()->verticalScrollBar()->maximum(), 0);
        }
    }
}

// The query-structure tree highlights the part shown, as the user goes: a CTE's tab and back to
// "Principal", a derived table made from the menu and filled on its tab and back, the main grid edited,
// the CTE shown deleted, and a saved design reopened in a new window.
TEST_F(VQB_SUITE, TheStructureTreeHighlightsThePartShown)
{
    window->RzPageControl1->setCurrentIndex(1);
    ASSERT_NE(tableNode(customers), nullptr) << "the metadata load did not show the table";
    const QString main = QStringLiteral("Principal");
    const QString ctes = QStringLiteral("WITH Query1 AS (SELECT id FROM %1), Query2 AS (SELECT nome FROM %1) "
                                        "SELECT q.id FROM Query1 q, Query2 r")
                             .arg(customers);
    const QString unions = QStringLiteral("SELECT c.id FROM %1 c UNION SELECT c.nome FROM %1 c "
                                          "UNION SELECT c.id FROM %1 c")
                               .arg(customers);
    const QString otherUnions =
        QStringLiteral("SELECT c.nome FROM %1 c UNION ALL SELECT c.id FROM %1 c").arg(customers);
    const QString cteUnion = QStringLiteral("WITH Query1 AS (SELECT id FROM %1 UNION SELECT nome FROM %1) "
                                            "SELECT q.id FROM Query1 q")
                                 .arg(customers);
    const QString unionOverCTE = QStringLiteral("WITH Query1 AS (SELECT id FROM %1) SELECT c.id FROM %1 c "
                                                "UNION SELECT c.nome FROM %1 c")
                                     .arg(customers);
    // The nodes of the SELECTs of these unions.
    const QString selectId = QStringLiteral("Principal/Uniões/Select c.id From %1 As c").arg(customers);
    const QString selectNome = QStringLiteral("Principal/Uniões/Select c.nome From %1 As c").arg(customers);
    const auto setSql = [&](const QString &sql) {
        return [&, sql] { window->vqQueryBuilder1->SetSQL(sql); };
    };
    const auto tab = [&](const QString &caption) { return [&, caption] { clickTab(caption); }; };
    const auto pick = [&](const QString &path) { return [&, path] { clickTreeNode(path); }; };
    // Leaves the builder's page for the SQL page and comes back, by the window's tabs: the tree is
    // built again as it shows.
    const auto sqlPageAndBack = [&] {
        QTabBar *pagesBar = window->RzPageControl1->tabBar();
        QTest::mouseClick(pagesBar, Qt::LeftButton, {}, pagesBar->tabRect(0).center());
        QTest::mouseClick(pagesBar, Qt::LeftButton, {}, pagesBar->tabRect(1).center());
        QTest::qWait(20);
        ASSERT_TRUE(structureTree()->isVisible());
    };
    // Chooses an operator from the menu of the union bar's last operator.
    const auto lastOperator = [&](const QString &chosen) {
        return [&, chosen] {
            auto *sheet = dynamic_cast<TvqQueryTabSheet *>(builder()->ActiveSubQuery()->GetTabSheet());
            ASSERT_NE(sheet, nullptr);
            TvqUnionOperator *last = nullptr;
            for (QWidget *control : sheet->GetUnionNavBar()->DisplayList())
                if (auto *op = qobject_cast<TvqUnionOperator *>(control); op && op->isVisible())
                    last = op;
            ASSERT_NE(last, nullptr);
            lumora::test::MenuScript script({chosen});
            QTest::mouseClick(last, Qt::LeftButton);
            lumora::test::CloseMenus();
            QTest::qWait(20);
            EXPECT_EQ(script.Failure(), QString());
        };
    };
    const auto deleteCTE = [&](const QString &caption) {
        return [&, caption] {
            clickTab(caption);
            onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
            lumora::test::MenuScript script({QStringLiteral("Excluir CTE")});
            lumora::test::RightClick(pages()->tabBar(),
                                     pages()->tabBar()->tabRect(tabs().indexOf(caption)).center());
            lumora::test::CloseMenus();
            QTest::qWait(20);
            EXPECT_EQ(script.Failure(), QString());
        };
    };
    const struct
    {
        const char *what;
        QList<std::function<void()>> steps;
        QString shown;       // the active subquery's tab afterwards
        QString highlighted; // the tree's highlighted node
    } cases[] = {
        {"a CTE's tab",
         {setSql(ctes), tab(QStringLiteral("CTE: Query1"))},
         QStringLiteral("CTE: Query1"),
         QStringLiteral("Principal/CTE: Query1")},
        {"back to Principal", {setSql(ctes), tab(QStringLiteral("CTE: Query2")), tab(main)}, main, main},
        {"a derived table made and filled, then Principal",
         {setSql(QString()), [&] { paneMenu({QStringLiteral("Adicionar tabela derivada")}); },
          tab(QStringLiteral("Query1")), [&] { paneMenu({QStringLiteral("Adicionar objeto")}, customers); },
          tab(main)},
         main,
         main},
        {"the main grid edited",
         {setSql(ctes), tab(QStringLiteral("CTE: Query1")), tab(main),
          [&] { typeIntoCell(slcAlias, 1, QStringLiteral("codigo")); },
          [&] { typeIntoCell(slcConditions, 1, QStringLiteral("> 0")); }},
         main,
         main},
        {"the CTE shown deleted", {setSql(ctes), deleteCTE(QStringLiteral("CTE: Query2"))}, main, main},
        {"the only CTE deleted",
         {setSql(
              QStringLiteral("WITH Query1 AS (SELECT id FROM %1) SELECT q.id FROM Query1 q").arg(customers)),
          deleteCTE(QStringLiteral("CTE: Query1"))},
         main,
         main},
        {"a saved design reopened",
         {setSql(ctes), tab(QStringLiteral("CTE: Query1")),
          [&] {
              save(QStringLiteral("Arvore"));
              window->parentWidget()->close();
              ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
              ASSERT_NO_FATAL_FAILURE(openWindow());
              window->RzPageControl1->setCurrentIndex(1);
              openFirstSavedQuery();
              // Whether the new window's metadata load ends before or after the design opens.
              ASSERT_NE(tableNode(customers), nullptr);
              QTest::qWait(20);
          }},
         main,
         main},
        // A design read anew leaves no node standing: the tree shows the part now active, whatever it
        // showed before.
        {"a saved union opened over a CTE's tab",
         {setSql(unions), [&] { save(QStringLiteral("Uniao")); }, setSql(ctes),
          tab(QStringLiteral("CTE: Query1")), [&] { openSaved(QStringLiteral("Uniao")); }},
         main,
         selectId},
        {"a union's second SELECT, then the design read anew",
         {setSql(unions), [&] { clickUnionButton(2); }, setSql(otherUnions)},
         main,
         selectNome},
        {"a union's second SELECT, then a saved CTE design opened",
         {setSql(unions), [&] { clickUnionButton(2); }, [&] { openSaved(QStringLiteral("Arvore")); }},
         main,
         main},
        {"a union's second SELECT, then a CTE design read anew",
         {setSql(otherUnions), [&] { clickUnionButton(2); }, setSql(ctes)},
         main,
         main},
        // What the user picks in the tree stays picked.
        {"a field of a union's second SELECT picked in the tree",
         {setSql(unions), [&] { waitForMetadata(); },
          [&] { clickTreeNode(selectNome + QStringLiteral("/Campos/c.nome")); }},
         main,
         selectNome + QStringLiteral("/Campos/c.nome")},
        {"the main query's node picked in a union",
         {setSql(unions), [&] { waitForMetadata(); }, [&] { clickTreeNode(main); }},
         main,
         main},
        // A node picked outside the SELECT shown stays picked as the tree is built again.
        {"the main query's node picked in a union, then the SQL page and back",
         {setSql(unions), pick(main), sqlPageAndBack},
         main,
         main},
        {"a union's node picked, then the SQL page and back",
         {setSql(unions), pick(main + QStringLiteral("/Uniões")), sqlPageAndBack},
         main,
         main + QStringLiteral("/Uniões")},
        {"a union's node picked, then its operator changed",
         {setSql(unions), pick(main + QStringLiteral("/Uniões")), lastOperator(QStringLiteral("UNION ALL"))},
         main,
         main + QStringLiteral("/Uniões")},
        {"another SELECT's tables picked, then the SQL page and back",
         {setSql(unions), [&] { clickUnionButton(2); }, pick(selectId + QStringLiteral("/Tabelas")),
          sqlPageAndBack},
         main,
         selectId + QStringLiteral("/Tabelas")},
        {"a CTE's node picked over its union, then the SQL page and back",
         {setSql(cteUnion), pick(QStringLiteral("Principal/CTE: Query1")), sqlPageAndBack},
         QStringLiteral("CTE: Query1"),
         QStringLiteral("Principal/CTE: Query1")},
        // Back on "Principal", a union's tab shows its SELECT and the tree highlights the main query.
        {"back to Principal from a CTE's tab, with a union",
         {setSql(unionOverCTE), tab(QStringLiteral("CTE: Query1")), tab(main)},
         main,
         main},
        {"a union's second SELECT, a CTE's tab and back to Principal",
         {setSql(unionOverCTE), [&] { clickUnionButton(2); }, tab(QStringLiteral("CTE: Query1")), tab(main)},
         main,
         main},
        {"back to Principal from a CTE's tab, with a union, then the SQL page and back",
         {setSql(unionOverCTE), tab(QStringLiteral("CTE: Query1")), tab(main), sqlPageAndBack},
         main,
         main},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &step : c.steps)
            ASSERT_NO_FATAL_FAILURE(step());
        EXPECT_EQ(builder()->ActiveSubQuery()->GetTabCaption(), c.shown);
        EXPECT_EQ(highlighted(), c.highlighted);
    }
}

// Nodes the user collapses in the query-structure tree stay collapsed as the tree is built again (each
// pick in the tree builds it again); a design read anew has none of them, and shows its own nodes as the
// tree's options say, expanded.
TEST_F(VQB_SUITE, CollapsedStructureNodesStayOnlyWithTheirPartsOfTheDesign)
{
    window->RzPageControl1->setCurrentIndex(1);
    ASSERT_NE(tableNode(customers), nullptr) << "the metadata load did not show the table";
    ASSERT_NO_FATAL_FAILURE(waitForMetadata());
    const auto collapsed = [&] {
        QStringList paths;
        for (QTreeWidgetItemIterator it(structureTree()); *it; ++it)
            if ((*it)->childCount() && !(*it)->isExpanded())
                paths << pathOf(*it);
        paths.sort();
        return paths;
    };
    window->vqQueryBuilder1->SetSQL(QStringLiteral("SELECT c.id, c.nome FROM %1 c "
                                                   "UNION SELECT c.nome, c.id FROM %1 c "
                                                   "UNION SELECT c.id, c.id FROM %1 c")
                                        .arg(customers));
    QTreeWidgetItem *unions = treeNode(QStringLiteral("Principal/Uniões"));
    ASSERT_NE(unions, nullptr);
    QStringList selects;
    for (int i = 0; i < unions->childCount(); ++i)
        selects << pathOf(unions->child(i));
    ASSERT_EQ(selects.size(), 3);
    QStringList folded;
    for (const QString &select : selects)
        folded << select + QStringLiteral("/Campos") << select + QStringLiteral("/Tabelas");
    folded << selects;
    for (const QString &path : folded) {
        ASSERT_NO_FATAL_FAILURE(clickTreeNode(path));
        QTest::keyClick(structureTree(), Qt::Key_Left);
    }
    folded.sort();
    EXPECT_EQ(collapsed(), folded);

    window->vqQueryBuilder1->SetSQL(QStringLiteral("SELECT c.nome, c.id FROM %1 c "
                                                   "UNION ALL SELECT c.id, c.nome FROM %1 c "
                                                   "UNION ALL SELECT c.nome, c.nome FROM %1 c")
                                        .arg(customers));
    EXPECT_EQ(collapsed(), QStringList());
}

// A CTE made on another CTE's tab stands before it in the text, so that it can be read there, while its
// tab comes after it. Saved and reopened, twice over, the tabs come back in the order they had.
TEST_F(VQB_SUITE, CteTabsReopenInTheirSavedOrder)
{
    window->RzPageControl1->setCurrentIndex(1);
    ASSERT_TRUE(tableNode(customers) && tableNode(orders)) << "the metadata load did not show the tables";
    const QStringList newCTE = {QStringLiteral("Adicionar expressão de tabela comum"),
                                QStringLiteral("Adicionar nova expressão de tabela comum")};
    paneMenu(newCTE);
    clickTab(QStringLiteral("CTE: Query1"));
    paneMenu(newCTE);
    paneMenu({QStringLiteral("Adicionar objeto")}, customers);
    clickTab(QStringLiteral("CTE: Query2"));
    paneMenu({QStringLiteral("Adicionar objeto")}, orders);
    clickTab(QStringLiteral("Principal"));
    const QStringList order = {QStringLiteral("Principal"), QStringLiteral("CTE: Query1"),
                               QStringLiteral("CTE: Query2")};
    ASSERT_EQ(tabs(), order);
    const QString sql = window->vqQueryBuilder1->SQL();
    ASSERT_LT(sql.indexOf(QStringLiteral("Query2 As")), sql.indexOf(QStringLiteral("Query1 As")))
        << sql.toStdString();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        save(QStringLiteral("Ordem"));
        ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
        window->parentWidget()->close();
        ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
        ASSERT_NO_FATAL_FAILURE(openWindow());
        window->RzPageControl1->setCurrentIndex(1);
        openFirstSavedQuery();
        ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
        EXPECT_EQ(window->vqQueryBuilder1->SQL(), sql);
        EXPECT_EQ(tabs(), order);
    }
}

// A layout edited by hand may list the main query after a CTE: reopened, the main query's tab stays first
// and the CTE tabs come in the order the layout lists them.
TEST_F(VQB_SUITE, TheMainTabStaysFirstInAHandEditedLayout)
{
    window->RzPageControl1->setCurrentIndex(1);
    ASSERT_NE(tableNode(customers), nullptr) << "the metadata load did not show the table";
    window->vqQueryBuilder1->SetSQL(
        QStringLiteral("WITH Query1 AS (SELECT id FROM %1), Query2 AS (SELECT nome FROM %1) "
                       "SELECT q.id FROM Query1 q, Query2 r")
            .arg(customers));
    const QString sql = window->vqQueryBuilder1->SQL();
    ASSERT_EQ(tabs(), (QStringList{QStringLiteral("Principal"), QStringLiteral("CTE: Query1"),
                                   QStringLiteral("CTE: Query2")}));
    save(QStringLiteral("Editada"));
    ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
    QList<SavedQuery> saved = shell->store().savedQueries(window->ConnectionID);
    ASSERT_EQ(saved.size(), 1);
    // The layout's SubQuery elements as saved: the main query's, then Query1's and Query2's.
    const QString layout = saved[0].vqb;
    const QString closing = QStringLiteral("</SubQuery>");
    const qsizetype first = layout.indexOf(QStringLiteral("<SubQuery "));
    const qsizetype end = layout.lastIndexOf(closing) + closing.size();
    ASSERT_GE(first, 0) << layout.toStdString();
    const QStringList elements = layout.mid(first, end - first).split(closing, Qt::SkipEmptyParts);
    ASSERT_EQ(elements.size(), 3) << layout.toStdString();
    const struct
    {
        QList<int> order; // of the saved elements in the edited layout
        QStringList tabs;
    } cases[] = {
        {{1, 0, 2},
         {QStringLiteral("Principal"), QStringLiteral("CTE: Query1"), QStringLiteral("CTE: Query2")}},
        {{2, 1, 0},
         {QStringLiteral("Principal"), QStringLiteral("CTE: Query2"), QStringLiteral("CTE: Query1")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tabs.join(u'|').toStdString());
        QString edited;
        for (int i : c.order)
            edited += elements[i] + closing;
        saved[0].vqb = layout.left(first) + edited + layout.mid(end);
        shell->store().saveQuery(saved[0]);
        window->parentWidget()->close();
        ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
        ASSERT_NO_FATAL_FAILURE(openWindow());
        window->RzPageControl1->setCurrentIndex(1);
        ASSERT_NO_FATAL_FAILURE(openSaved(QStringLiteral("Editada")));
        EXPECT_EQ(window->vqQueryBuilder1->SQL(), sql);
        EXPECT_EQ(tabs(), c.tabs);
        EXPECT_EQ(builder()->ActiveSubQuery()->GetTabCaption(), QStringLiteral("Principal"));
    }
}

// A statement whose stars would expand beyond what the builder takes is refused in Portuguese, whether it
// comes from a saved query's layout or from the mouse (a box of a wide CTE added from the pane menu to a
// CTE that others read with "*", refused before the box is made). The window stays with its text, and the
// design with its tabs and boxes.
TEST_F(VQB_SUITE, StarsExpandingBeyondTheBoundAreRefusedAndTheWindowKeepsItsWork)
{
    const QString refusal =
        QStringLiteral("A instrução se expande em campos demais: as tabelas e as listas de "
                       "seleção (\"*\") dela teriam mais de 250000 campos.");
    // c0 of ten columns, then c1 ... cN each joining the one before to itself.
    const auto doubling = [](int levels) {
        QString text = QStringLiteral("WITH c0 AS (SELECT a0, a1, a2, a3, a4, a5, a6, a7, a8, a9 FROM t)");
        for (int i = 1; i <= levels; ++i)
            text += QStringLiteral(", c%1 AS (SELECT * FROM c%2 x, c%2 y)").arg(i).arg(i - 1);
        return text;
    };

    SavedQuery wide;
    wide.nome = QStringLiteral("Larga");
    wide.idConexao = window->ConnectionID;
    wide.vqb =
        QStringLiteral("<LumoraLayout><SQL>%1 SELECT * FROM c12</SQL></LumoraLayout>").arg(doubling(12));
    wide.sql = QStringLiteral("SELECT 2");
    shell->store().saveQuery(wide);
    openFirstSavedQuery();
    EXPECT_TRUE(shell->statusIsError());
    EXPECT_EQ(shell->statusText(),
              QStringLiteral("O Layout do VQB Não Pôde Ser Lido: o SQL salvo no layout não pôde ser lido: ") +
                  refusal);
    EXPECT_EQ(window->windowTitle(), wide.nome);
    EXPECT_EQ(window->AdvMemo1->text(), wide.sql);

    window->RzPageControl1->setCurrentIndex(1);
    QString readers;
    for (int i = 0; i < 6; ++i)
        readers += QStringLiteral(", r%1 AS (SELECT * FROM m)").arg(i);
    window->vqQueryBuilder1->SetSQL(doubling(10) + QStringLiteral(", m AS (SELECT * FROM c0)") + readers +
                                    QStringLiteral(" SELECT * FROM r5"));
    QTest::qWait(50);
    const QString designed = window->vqQueryBuilder1->SQL();
    const QStringList tabsBefore = tabs();
    const QStringList placesBefore = boxPlaces(window);
    ASSERT_EQ(placesBefore.size(), 1);
    clickTab(QStringLiteral("CTE: m"));
    // The boxes captioned while the edit is made, once the tab's boxes are shown: a box made is captioned,
    // and so is every box of a design read back after an edit undone.
    QStringList captioned;
    builder()->OnCustomizeDatasourceCaption = [&](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *box,
                                                  QString &) { captioned << box->GetNameInQuery(); };
    // The metadata load's last step captions every box again; it ends before the edit is made.
    ASSERT_NO_FATAL_FAILURE(waitForMetadata());
    QTest::qWait(20);
    captioned.clear();
    QString shown;
    onNextModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    paneMenu({QStringLiteral("Adicionar expressão de tabela comum"), QStringLiteral("c10")});
    QTest::qWait(50);
    builder()->OnCustomizeDatasourceCaption = nullptr;
    EXPECT_EQ(shown, refusal);
    EXPECT_EQ(captioned, QStringList());
    EXPECT_EQ(window->vqQueryBuilder1->SQL(), designed);
    EXPECT_EQ(tabs(), tabsBefore);
    EXPECT_EQ(boxPlaces(window), placesBefore);
    ASSERT_EQ(shell->queryWindows().size(), 1);
    EXPECT_EQ(window->AdvMemo1->text(), wide.sql);
}

// A grouped row that is not output stays where the grid has it among the others: its place in the GROUP BY
// is part of the text, and the saved layout is found by that text. Designed from the boxes and the grid,
// generated, saved and reopened in a new window, the design writes the same text with every box in place.
TEST_F(VQB_SUITE, AGroupedRowThatIsNotOutputReopensWhereItWasAndTheBoxesWithIt)
{
    window->RzPageControl1->setCurrentIndex(1);
    ASSERT_TRUE(tableNode(customers) && tableNode(orders)) << "the metadata load did not show the tables";
    TvqDatasource *c =
        tree()->AddObject(TvqTreeViewMetadata::NodeObject(tableNode(customers)), QPoint(30, 40));
    TvqDatasource *o =
        tree()->AddObject(TvqTreeViewMetadata::NodeObject(tableNode(orders)), QPoint(340, 120));
    ASSERT_TRUE(c && o);
    check(c, QStringLiteral("nome"));
    check(o, QStringLiteral("total"));
    check(o, QStringLiteral("id"));
    typeIntoCell(slcAggregate, 3, QStringLiteral("Count"));
    // The Output check box of total's row: the row stays grouped.
    TvqQueryBuilderSelectListControl *grid = window->vqQueryBuilder1->ActiveGrid();
    ASSERT_NE(grid, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualRect(grid->model()->index(1, grid->ColumnIndex(slcSelect) - 1));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    QTest::qWait(20);
    check(c, QStringLiteral("id"));
    QTest::qWait(50);

    window->RzPageControl1->setCurrentIndex(0);
    shell->SpeedButton4->click();
    const QString sql = window->AdvMemo1->text();
    const QString groupBy = QStringLiteral("Group By %1.nome, %2.total, %1.id").arg(customers, orders);
    ASSERT_TRUE(sql.simplified().contains(groupBy)) << sql.toStdString();
    const QString builderSql = window->vqQueryBuilder1->SQL();
    window->RzPageControl1->setCurrentIndex(1);
    QTest::qWait(50);
    const QStringList places = boxPlaces(window);
    ASSERT_EQ(places.size(), 2);
    save(QStringLiteral("Agrupada"));
    ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();

    window->parentWidget()->close();
    ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    openFirstSavedQuery();
    ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
    EXPECT_EQ(window->AdvMemo1->text(), sql);
    EXPECT_EQ(window->vqQueryBuilder1->SQL(), builderSql);
    window->RzPageControl1->setCurrentIndex(1);
    QTest::qWait(50);
    EXPECT_EQ(boxPlaces(window), places);
}

} // namespace
