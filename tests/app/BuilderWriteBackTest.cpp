// What the builder page writes, as the user makes it: a union designed with the mouse and sorted in the
// grid is a text the server runs, and a design saved and reopened writes the text it wrote before. Built
// once per server (APP_SERVER, APP_SERVER_KIND: its index in the connection dialog).
#include "AppTestSupport.h"
#include "QueryWindowSupport.h"
#include "app/Objetos.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/dialogs/vqAddObjectForm.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/grid/vqQueryBuilderSelectListInplaceEdit.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqQueryBuilderWidget.h"
#include "fixtures/menu_script.h"
#include "fixtures/test_servers.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace apptest;
using lumora::test::TestServer;

#define WRITE_BACK_SUITE APP_SERVER_SUITE(BuilderWriteBack)

namespace {

constexpr TestServer kServer = TestServer::APP_SERVER;

class WRITE_BACK_SUITE : public BuilderPageFixture
{
protected:
    WRITE_BACK_SUITE() : BuilderPageFixture(kServer, APP_SERVER_KIND, QStringLiteral("wb")) {}

    // Puts a box of the table on the design, from its node in the metadata tree.
    TvqDatasource *addBox(const QString &table, QPoint at)
    {
        QTreeWidgetItem *node = tableNode(window, table);
        return node ? metadataTree(window)->AddObject(TvqTreeViewMetadata::NodeObject(node), at) : nullptr;
    }

    // "Gerar SQL" from the SQL page: the editor's text.
    QString generate()
    {
        window->RzPageControl1->setCurrentIndex(0);
        shell->SpeedButton4->click();
        return window->AdvMemo1->text();
    }

    // The rows of the last run's grid, in the order shown.
    QStringList gridRows() const
    {
        const QAbstractItemModel *model = window->DBGrid1->model();
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < model->columnCount(); ++c)
                values << model->index(r, c).data().toString();
            rows << values.join(u'|');
        }
        return rows;
    }
};

// The tables dropped on the design, a field of each ticked, the rows sorted in the grid in Portuguese, the
// SELECT copied into a union from the pane's menu: "Gerar SQL" sorts by the result's names, and the server
// runs the text and returns the rows in that order.
TEST_F(WRITE_BACK_SUITE, AUnionSortedInTheGridRunsAndReturnsItsRowsInOrder)
{
    window->RzPageControl1->setCurrentIndex(1);
    TvqDatasource *c = addBox(customers, QPoint(30, 40));
    TvqDatasource *o = addBox(orders, QPoint(320, 90));
    ASSERT_TRUE(c && o) << "the metadata load did not show both tables";
    check(c, QStringLiteral("nome"));
    check(o, QStringLiteral("total"));
    typeIntoCell(slcSortType, 1, QStringLiteral("Crescente"));
    typeIntoCell(slcSortType, 2, QStringLiteral("Decrescente"));
    paneMenu({QStringLiteral("União"), QStringLiteral("Copiar subconsulta de união")});
    ASSERT_EQ(builder()->RootQuery()->UnionSubQueries().size(), 2);

    const QString sql = generate();
    EXPECT_TRUE(sql.simplified().endsWith(QStringLiteral("Order By nome, total Desc"))) << sql.toStdString();
    ASSERT_TRUE(runText(*window, sql)) << sql.toStdString();
    EXPECT_EQ(logEvents(*window).last(), QStringLiteral("Concluído...")) << sql.toStdString();
    EXPECT_EQ(gridRows(), QStringList({"Ana|7", "Ana|5", "Rui|9"})) << sql.toStdString();
}

// A derived table added from the pane's menu and filled on its tab: the design's text, generated, saved,
// and generated again once the window is closed and the query reopened, is the same text.
TEST_F(WRITE_BACK_SUITE, AReopenedDerivedTableIsWrittenAsItWasSaved)
{
    window->RzPageControl1->setCurrentIndex(1);
    ASSERT_NE(tableNode(window, customers), nullptr) << "the metadata load did not show the table";
    paneMenu({QStringLiteral("Adicionar tabela derivada")});
    const QList<TvqDatasource *> outer = datasources(window);
    ASSERT_EQ(outer.size(), 1);
    auto *derived = dynamic_cast<TvqDatasourceQuery *>(outer[0]);
    ASSERT_NE(derived, nullptr);
    clickTab(derived->GetAlias());
    paneMenu({QStringLiteral("Adicionar objeto")}, customers);
    QList<TvqDatasource *> inner;
    derived->SubQuery()->ActiveUnionSubQuery()->DatasourceGroup()->CollectDatasources(inner);
    ASSERT_EQ(inner.size(), 1);
    check(inner[0], QStringLiteral("nome"));
    clickTab(QStringLiteral("Principal"));
    check(derived, QStringLiteral("nome"));

    const QString sql = generate();
    ASSERT_TRUE(sql.contains(derived->GetAlias())) << sql.toStdString();
    onNextModal<QInputDialog>([](QInputDialog *box) {
        box->setTextValue(QStringLiteral("Derivada"));
        box->accept();
    });
    shell->SpeedButton8->click();
    ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();

    window->parentWidget()->close();
    ASSERT_TRUE(waitFor([&] { return shell->queryWindows().isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    onNextModal<TFObjetos>([](TFObjetos *list) { list->DBGrid1DblClick(0); });
    shell->SpeedButton3->click();
    ASSERT_FALSE(shell->statusIsError()) << shell->statusText().toStdString();
    EXPECT_EQ(window->AdvMemo1->text(), sql);
    EXPECT_EQ(generate(), sql);
}

} // namespace
