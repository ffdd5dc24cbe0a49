#pragma once

#include "AppTestSupport.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "fixtures/test_servers.h"
#include "platform/dac/ConnectionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A suite named after the server of a program built once per server (APP_SERVER), so that test names
// differ between the programs.
#define APP_SERVER_SUITE_CAT2(a, b) a##b
#define APP_SERVER_SUITE_CAT(a, b) APP_SERVER_SUITE_CAT2(a, b)
#define APP_SERVER_SUITE(Name) APP_SERVER_SUITE_CAT(APP_SERVER, Name)

class QTreeWidgetItem;
class TFQB;
class TFQBuilder;
class TvqDatasource;
class TvqQueryBuilder;
class TvqQueryBuilderPageControl;
class TvqTreeViewMetadata;

namespace apptest {

// A shown query window whose connection to these settings is open; null (with a test failure)
// when it did not open.
std::unique_ptr<TFQBuilder> connectedQueryWindow(const dac::ConnectionSettings &settings);
// Puts the text into the editor, clicks a run button and waits until the run's outcome shows.
// Returns false when it did not come (or the run did not start).
bool runText(TFQBuilder &window, const QString &sql, bool batch = false);
// The log's lines with their date and time cut off: "Executando...", "Erro: ..." and so on.
QStringList logEvents(const TFQBuilder &window);

// Opens a query window on the server through the connection dialog, for the profile "Banco" (kind: the
// server's index in the dialog). Returns the status text.
QString connectToServer(TFQB &shell, const dac::ConnectionSettings &server, int kind);
// The metadata tree of the window's builder page.
TvqTreeViewMetadata *metadataTree(TFQBuilder *window);
// The table's node in that tree (its name without regard to case), once the background load has shown
// it; null when it does not come.
QTreeWidgetItem *tableNode(TFQBuilder *window, const QString &table);
// The datasources of the main query's SELECT shown, in query order.
QList<TvqDatasource *> datasources(TFQBuilder *window);
// A click on the check box of the field's row in the datasource's box, the row scrolled into view first.
void check(TvqDatasource *source, const QString &field);

// Two tables made on a test server for the test, customers (id, nome: "Ana" and "Rui") and orders (id,
// cliente_id referencing customers, total: three orders), and a main window logged in to an account
// store of its own with a query window open on that server. Written so that every server takes it.
class BuilderPageFixture : public ::testing::Test
{
protected:
    // Server: the test server; Kind: its index in the connection dialog; Prefix: the start of the
    // tables' names.
    BuilderPageFixture(lumora::test::TestServer Server, int Kind, const QString &Prefix);
    void SetUp() override;
    // The windows go before the tables, which are dropped (an SQLite database goes with the program).
    void TearDown() override;

    // Runs the statements on a connection of their own.
    void execute(const QStringList &statements) const;
    // Opens a query window for the profile "Banco"; the status text.
    QString connect();
    // A new query window for the profile: the test stops when none opens.
    void openWindow();

    TvqQueryBuilder *builder() const;
    TvqQueryBuilderPageControl *pages() const;
    // The captions of the subquery tabs, in order.
    QStringList tabs() const;
    // A click on the subquery tab of that caption.
    void clickTab(const QString &caption);
    // A right click on the empty corner of the design pane shown, then the menu path; "Adicionar
    // objeto" adds the table through the add-object dialog. The items of the menu chosen from last.
    QStringList paneMenu(const QStringList &path, const QString &table = QString());
    // Clicks a cell of the grid shown and types text into it.
    void typeIntoCell(TvqQueryBuilderSelectListControlColumn kind, int row, const QString &text);

    const lumora::test::TestServer kind;
    const int dialogKind;
    const QString prefix;
    SqliteStore store;
    std::unique_ptr<TFQB> shell;
    dac::ConnectionSettings server;
    QString customers, orders;
    TFQBuilder *window = nullptr;
};

} // namespace apptest
