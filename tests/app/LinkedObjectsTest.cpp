// The related objects of a box in a fresh query window on a real server: a table lists the tables it
// references and the tables that reference it from the first metadata load, before either has been
// opened in the design. Built once per server (APP_SERVER, APP_SERVER_KIND: its index in the
// connection dialog).
#include "AppTestSupport.h"
#include "QueryWindowSupport.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqQueryBuilderWidget.h"
#include "fixtures/menu_script.h"
#include "fixtures/test_servers.h"

#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace apptest;
using lumora::test::TestServer;

#define LINKED_SUITE APP_SERVER_SUITE(LinkedObjects)

namespace {

constexpr TestServer kServer = TestServer::APP_SERVER;

class LINKED_SUITE : public BuilderPageFixture
{
protected:
    LINKED_SUITE() : BuilderPageFixture(kServer, APP_SERVER_KIND, QStringLiteral("rel")) {}

    // Double-clicks the table's node in the metadata tree, which puts the table on the design; its box.
    TvqQueryBuilderDataSourceControl *addFromTree(const QString &table)
    {
        QTreeWidgetItem *node = tableNode(window, table);
        if (!node)
            return nullptr;
        TvqTreeViewMetadata *tree = metadataTree(window);
        tree->scrollToItem(node);
        const int before = datasources(window).size();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QCoreApplication::processEvents();
        const QList<TvqDatasource *> now = datasources(window);
        return now.size() == before + 1
                   ? dynamic_cast<TvqQueryBuilderDataSourceControl *>(now.last()->GetControl(0))
                   : nullptr;
    }

    // The items of the box's "Adicionar objeto relacionado" submenu, opened from its caption's menu;
    // then the item reading choose (without regard to case), if there is one, is clicked.
    QStringList relatedObjects(TvqQueryBuilderDataSourceControl *box, const QString &choose)
    {
        const QString submenu = QStringLiteral("Adicionar objeto relacionado");
        QStringList items;
        {
            // A path that ends at no item: the script stops at the submenu and closes it.
            lumora::test::MenuScript look({submenu, QString()});
            lumora::test::RightClick(box, QPoint(24, 8));
            lumora::test::CloseMenus();
            items = look.Items();
        }
        for (const QString &item : std::as_const(items))
            if (item.compare(choose, Qt::CaseInsensitive) == 0) {
                lumora::test::MenuScript pick({submenu, item});
                lumora::test::RightClick(box, QPoint(24, 8));
                lumora::test::CloseMenus();
                EXPECT_EQ(pick.Failure(), QString());
            }
        return items;
    }
};

QStringList lower(QStringList texts)
{
    for (QString &text : texts)
        text = text.toLower();
    return texts;
}

// Each of the two tables, alone on a fresh window's design, offers the other one; choosing it adds the
// other table joined on the foreign key.
TEST_F(LINKED_SUITE, ATableOffersTheTablesThatReferenceItAndThoseItReferences)
{
    window->RzPageControl1->setCurrentIndex(1);
    const struct
    {
        QString table, other;
    } cases[] = {{customers, orders}, {orders, customers}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        window->vqQueryBuilder1->SetSQL(QString());
        TvqQueryBuilderDataSourceControl *box = addFromTree(c.table);
        ASSERT_NE(box, nullptr) << "the metadata load did not show the table";
        EXPECT_EQ(lower(relatedObjects(box, c.other)), QStringList{c.other.toLower()});
        const QList<TvqDatasource *> sources = datasources(window);
        ASSERT_EQ(sources.size(), 2);
        QList<TvqLink *> links;
        sources.first()->UnionSubQuery()->DatasourceGroup()->CollectLinks(links);
        ASSERT_EQ(links.size(), 1);
        EXPECT_NE(links.first()->FindRelation(), nullptr);
    }
}

} // namespace
