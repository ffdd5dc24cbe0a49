/*
 * Drives real windows from tests the way a user would: it connects them, runs text, reads the log
 * and the metadata tree, and clicks through the builder's tabs, panes, menus and grid. The free
 * functions act on the window or datasource handed to them. The fixture makes two related tables,
 * a logged-in shell and a query window, and its other helpers act on whichever window was opened
 * last, so they need a finished SetUp. Results that arrive later are awaited through waitFor, and
 * handlers for modal dialogs and menus are set up before the click that opens them.
 */
#include "QueryWindowSupport.h"

#include "AppTestSupport.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/dialogs/vqAddObjectForm.h"
#include "builder/grid/vqQueryBuilderSelectListInplaceEdit.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqQueryBuilderWidget.h"
#include "fixtures/menu_script.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace apptest {

std::unique_ptr<TFQBuilder> connectedQueryWindow(const dac::ConnectionSettings &settings)
{
    // A query window opens only an SQLite file that exists.
    if (settings.providerName == QLatin1String("SQLite"))
        QFile(settings.database).open(QIODevice::Append);
    auto window = std::make_unique<TFQBuilder>();
    window->resize(900, 640);
    window->show();
    bool opened = false;
    QString failure;
    // Both handlers are attached before openConnection, so an outcome signalled during that call
    // is not missed. They write to locals of this function.
    QObject::connect(window.get(), &TFQBuilder::connectionOpened, [&opened] { opened = true; });
    QObject::connect(window.get(), &TFQBuilder::connectionFailed,
                     [&failure](const QString &message) { failure = message; });
    window->openConnection(settings);
    waitFor([&] { return opened || !failure.isEmpty(); });
    // The returned window outlives the locals that the handlers refer to, so a later connection
    // would write to dead variables. A null receiver and slot detach every handler of the signal,
    // not just the one added here.
    QObject::disconnect(window.get(), &TFQBuilder::connectionOpened, nullptr, nullptr);
    QObject::disconnect(window.get(), &TFQBuilder::connectionFailed, nullptr, nullptr);
    if (!opened) {
        ADD_FAILURE() << "the query window did not connect: " << failure.toStdString();
        return nullptr;
    }
    return window;
}

bool runText(TFQBuilder &window, const QString &sql, bool batch)
{
    window.AdvMemo1->setText(sql);
    bool finished = false;
    const auto connection =
        QObject::connect(&window, &TFQBuilder::sqlThreadFinished, [&finished] { finished = true; });
    (batch ? window.SpeedButton5 : window.SpeedButton4)->click();
    // Read straight after the click, before the wait lets the run end; asked later, a short
    // statement would look as if it had never started.
    const bool started = window.isRunning();
    waitFor([&] { return finished; }, 60000);
    QObject::disconnect(connection);
    return started && finished;
}

QStringList logEvents(const TFQBuilder &window)
{
    QStringList events;
    for (const QString &line : window.Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Cuts at the first separator only: "10:15 - Erro: a - b" becomes "Erro: a - b". A line
        // without one, such as the continuation of a longer message, is kept whole.
        const qsizetype at = line.indexOf(QStringLiteral(" - "));
        events << (at < 0 ? line : line.mid(at + 3));
    }
    return events;
}

QString connectToServer(TFQB &shell, const dac::ConnectionSettings &server, int kind)
{
    ProfileInput input;
    input.kind = kind;
    input.server = server.server;
    // A port of 0 leaves the dialog's field empty instead of putting "0" into it.
    input.port = server.port ? QString::number(server.port) : QString();
    input.database = server.database;
    input.user = server.user;
    input.password = server.password;
    input.name = QStringLiteral("Banco");
    return connectProfile(shell, input);
}

TvqTreeViewMetadata *metadataTree(TFQBuilder *window)
{
    return window->vqQueryBuilder1->findChild<TvqTreeViewMetadata *>();
}

QTreeWidgetItem *tableNode(TFQBuilder *window, const QString &table)
{
    QTreeWidgetItem *found = nullptr;
    waitFor([&] {
        // The tree is walked anew at each poll, because the background load changes it in between.
        // Nodes without a metadata object are passed over. The walk does not stop at a match, so
        // of several tables with that name the last in tree order is returned.
        for (QTreeWidgetItemIterator it(metadataTree(window)); *it; ++it)
            if (TvqMetadataObject *object = TvqTreeViewMetadata::NodeObject(*it))
                if (object->GetShortName().compare(table, Qt::CaseInsensitive) == 0)
                    found = *it;
        return found != nullptr;
    });
    return found;
}

QList<TvqDatasource *> datasources(TFQBuilder *window)
{
    QList<TvqDatasource *> list;
    // Starts from the root query, not the active subquery, so the result does not depend on which
    // subquery tab is open.
    window->vqQueryBuilder1->Builder()
        ->RootQuery()
        ->ActiveUnionSubQuery()
        ->DatasourceGroup()
        ->CollectDatasources(list);
    return list;
}

void check(TvqDatasource *source, const QString &field)
{
    // The ASSERTs here end only this function: the calling test runs on with a recorded failure
    // unless it checks for one.
    auto *box = dynamic_cast<QWidget *>(source->GetControl(0));
    ASSERT_NE(box, nullptr);
    auto *rows = box->findChild<TvqQueryBuilderDatasourceFieldsList *>();
    ASSERT_NE(rows, nullptr);
    for (int i = 0; i < rows->Count(); ++i)
        if (rows->Field(i) && TvqQueryBuilderDatasourceFieldsList::FieldName(rows->Field(i)) == field) {
            // Scrolling comes before reading the rectangle, which would otherwise give the row's
            // old position. The click lands 4 pixels inside the row's left edge, where the check
            // box is, and not on the name.
            rows->SetTopIndex(i);
            const QRect row = rows->ItemRect(i);
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 4, row.center().y()));
            return;
        }
    ADD_FAILURE() << "no row " << field.toStdString();
}

BuilderPageFixture::BuilderPageFixture(lumora::test::TestServer Server, int Kind, const QString &Prefix)
    : kind(Server), dialogKind(Kind), prefix(Prefix)
{
}

void BuilderPageFixture::SetUp()
{
    LUMORA_REQUIRE_SERVER(kind);
    server = lumora::test::serverSettings(kind);
    // The names are set before the tables exist. If the set-up stops earlier, customers is still
    // empty and TearDown drops nothing; if a CREATE fails, TearDown tries the drops and swallows
    // their errors.
    customers = lumora::test::uniqueObjectName(prefix + QStringLiteral("_clientes"));
    orders = lumora::test::uniqueObjectName(prefix + QStringLiteral("_pedidos"));
    // A table constraint, keys declared not null and a row a statement: what every server takes.
    execute(
        {QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(40))").arg(customers),
         QStringLiteral(
             "CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, cliente_id INTEGER, total INTEGER, "
             "FOREIGN KEY (cliente_id) REFERENCES %2 (id))")
             .arg(orders, customers),
         QStringLiteral("INSERT INTO %1 VALUES (1, 'Ana')").arg(customers),
         QStringLiteral("INSERT INTO %1 VALUES (2, 'Rui')").arg(customers),
         QStringLiteral("INSERT INTO %1 VALUES (10, 1, 5)").arg(orders),
         QStringLiteral("INSERT INTO %1 VALUES (11, 1, 7)").arg(orders),
         QStringLiteral("INSERT INTO %1 VALUES (12, 2, 9)").arg(orders)});
    shell = std::make_unique<TFQB>(store.settings());
    shell->resize(1280, 860);
    shell->show();
    registerAndLogIn(*shell, prefix + QStringLiteral("@example.com"), QStringLiteral("senha123"));
    // Stands last because its ASSERTs return from openWindow only; gtest then leaves out the test
    // body, so no test runs with a null window.
    openWindow();
}

void BuilderPageFixture::TearDown()
{
    // Sessions still open in the shell could hold locks that block the DROPs. The window pointer
    // must not be used after this.
    shell.reset();
    if (customers.isEmpty() || kind == lumora::test::TestServer::SQLite)
        return;
    try {
        // The orders go first, since their foreign key refers to the customers and a server may
        // refuse to drop a referenced table.
        execute({QStringLiteral("DROP TABLE ") + orders, QStringLiteral("DROP TABLE ") + customers});
    } catch (const std::exception &) {
        // Cleaning up after a failed test must not hide its failure.
    }
}

// Stops at the first statement that fails: its exception passes to the caller and the remaining
// ones are not run.
void BuilderPageFixture::execute(const QStringList &statements) const
{
    dac::Connection direct(server);
    direct.connect();
    for (const QString &sql : statements) {
        dac::Query q(direct);
        q.setSql(sql);
        q.execute();
    }
}

QString BuilderPageFixture::connect()
{
    return connectToServer(*shell, server, dialogKind);
}

void BuilderPageFixture::openWindow()
{
    ASSERT_EQ(connect(), QStringLiteral("Conexão Realizada com Sucesso"));
    // Moves the fixture to the new window: builder(), pages() and the other helpers act on it from
    // here on.
    window = shell->activeQueryWindow();
    ASSERT_NE(window, nullptr);
}

TvqQueryBuilder *BuilderPageFixture::builder() const
{
    return window->vqQueryBuilder1->Builder();
}

TvqQueryBuilderPageControl *BuilderPageFixture::pages() const
{
    return window->vqQueryBuilder1->findChild<TvqQueryBuilderPageControl *>();
}

QStringList BuilderPageFixture::tabs() const
{
    QStringList texts;
    for (int i = 0; i < pages()->count(); ++i)
        texts << pages()->tabText(i);
    return texts;
}

void BuilderPageFixture::clickTab(const QString &caption)
{
    const int index = tabs().indexOf(caption);
    ASSERT_GE(index, 0) << caption.toStdString() << " among " << tabs().join(u'|').toStdString();
    QTest::mouseClick(pages()->tabBar(), Qt::LeftButton, {}, pages()->tabBar()->tabRect(index).center());
    QTest::qWait(20);
}

QStringList BuilderPageFixture::paneMenu(const QStringList &path, const QString &table)
{
    if (!table.isEmpty())
        onNextModal<TvqAddObjectForm>([table](TvqAddObjectForm *form) {
            // Runs while the right click further down is still waiting for the dialog, so it has
            // to be registered before the menu is opened.
            QTreeWidget *tables = form->List(TvqAddObjectForm::okTables);
            // Sets the selection state of every row, not just the match, so that a row selected
            // beforehand is not added as well.
            for (int i = 0; i < tables->topLevelItemCount(); ++i)
                tables->topLevelItem(i)->setSelected(TvqAddObjectForm::ItemObject(tables->topLevelItem(i))
                                                         ->GetShortName()
                                                         .compare(table, Qt::CaseInsensitive) == 0);
            QTest::mouseClick(form->AddButton(), Qt::LeftButton);
            QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
        });
    auto *panel = dynamic_cast<TvqUnionSubQueryTabSheet *>(
        builder()->ActiveSubQuery()->ActiveUnionSubQuery()->GetTabSheet());
    if (!panel) {
        ADD_FAILURE() << "no design pane shown";
        return {};
    }
    QWidget *pane = panel->GetDesignArea()->viewport();
    // Must exist before the right click, which may not return until the menu has closed.
    lumora::test::MenuScript script(path);
    lumora::test::RightClick(pane, QPoint(4, pane->height() - 4));
    lumora::test::CloseMenus();
    QTest::qWait(20);
    EXPECT_TRUE(script.Opened()) << path.join(u'>').toStdString();
    EXPECT_EQ(script.Failure(), QString()) << script.Items().join(u'|').toStdString();
    return script.Items();
}

void BuilderPageFixture::typeIntoCell(TvqQueryBuilderSelectListControlColumn kind, int row,
                                      const QString &text)
{
    TvqQueryBuilderSelectListControl *grid = window->vqQueryBuilder1->ActiveGrid();
    ASSERT_NE(grid, nullptr);
    const int col = grid->ColumnIndex(kind);
    // Rows and columns count from 1 here and from 0 in the model: row 1 in column 1 is index (0,
    // 0).
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row - 1, col - 1)).center());
    QLineEdit *editor = grid->Editor();
    ASSERT_NE(editor, nullptr) << "no editor on the cell";
    // The typed text replaces the cell's content instead of being added to it; Return then commits
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(20);
}

} // namespace apptest
