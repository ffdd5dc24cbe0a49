// Running SQL in a query window against a real server: parameter rows, the log and label of a run
// that completes, fails or is cancelled, refusing a second run, the result-set viewer and closing a
// window while its statement runs. Built once per server (APP_SERVER), SQLite by default.
#include "AppTestSupport.h"
#include "QueryWindowSupport.h"
#include "app/AppEvents.h"
#include "app/Detalhe.h"
#include "app/QBuilder.h"
#include "app/RetiredSessions.h"
#include "app/SQLThread.h"
#include "app/SqlMemo.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/MemoryTableModel.h"
#include "platform/dac/Query.h"
#include "platform/dac/ResultStreamModel.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace apptest;
using lumora::test::TestServer;

#ifndef APP_SERVER
#define APP_SERVER SQLite
#endif
#define RUN_CAT2(a, b) a##b
#define RUN_CAT(a, b) RUN_CAT2(a, b)
#define RUN_SUITE RUN_CAT(APP_SERVER, QueryRun)

namespace {

constexpr TestServer kServer = TestServer::APP_SERVER;

// A statement that would run for minutes unless the server is made to stop it.
QString endlessStatement()
{
    switch (kServer) {
    case TestServer::PostgreSQL:
        return QStringLiteral("SELECT 7 AS x FROM (SELECT pg_sleep(120)) s");
    case TestServer::MariaDB:
        return QStringLiteral("SELECT 7 AS x FROM (SELECT SLEEP(120) AS s) s");
    default:
        return QStringLiteral(
            "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 4000000000) "
            "SELECT 7 AS x FROM (SELECT count(*) FROM c)");
    }
}

// count rows numbered from 1, and a long header.
QString numberedRows(int count)
{
    const QString rows =
        QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                       "SELECT n AS \"Nome do Cliente\" FROM c")
            .arg(count);
    if (kServer == TestServer::MariaDB)
        return QStringLiteral("SET STATEMENT max_recursive_iterations = %1 FOR ").arg(count + 10) + rows;
    return rows;
}

// Runs a statement on a connection of its own, outside the window.
void runDirect(const QString &sql)
{
    dac::Connection direct(lumora::test::serverSettings(kServer));
    dac::Query query(direct);
    query.setSql(sql);
    query.execute();
}

// Closes the window as a user who keeps nothing of it ("Não" to saving); true when its session has
// closed in time.
bool closeWithoutSaving(std::unique_ptr<TFQBuilder> &window)
{
    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    window->close();
    window.reset();
    return RetiredSessions::joinAll(10000);
}

QString cell(const TFQBuilder &window, int row, int column)
{
    return window.DBGrid1->model()->index(row, column).data().toString();
}

class RUN_SUITE : public ::testing::Test
{
protected:
    std::unique_ptr<TFQBuilder> window;

    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(kServer);
        window = connectedQueryWindow(lumora::test::serverSettings(kServer));
        ASSERT_TRUE(window);
    }
};

TEST_F(RUN_SUITE, ANewParameterAddsARowAndStopsTheRunItsValueGoesToTheNextRun)
{
    window->AdvMemo1->setText(QStringLiteral("SELECT CAST(:CLIENTE AS VARCHAR(40)) AS v"));
    window->SpeedButton4->click();
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(window->Label1->text(), QString()); // nothing ran
    EXPECT_EQ(window->RzPageControl3->currentWidget(), window->dxInspector1);
    ASSERT_EQ(window->dxInspector1->rowCount(), 1);
    EXPECT_EQ(window->dxInspector1->item(0, 0)->text(), QStringLiteral("CLIENTE"));
    // Its value is open for typing.
    EXPECT_EQ(window->dxInspector1->currentRow(), 0);
    EXPECT_EQ(window->dxInspector1->currentColumn(), 1);
    auto *editor = qobject_cast<QLineEdit *>(
        window->dxInspector1->indexWidget(window->dxInspector1->model()->index(0, 1)));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Açaí 東京"));
    emit window->dxInspector1->itemDelegate()->commitData(editor);
    emit window->dxInspector1->itemDelegate()->closeEditor(editor);

    EXPECT_EQ(window->dxInspector1->item(0, 1)->text(), QStringLiteral("Açaí 東京"));
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT CAST(:CLIENTE AS VARCHAR(40)) AS v")));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(window->RzPageControl3->currentIndex(), 1);
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("Açaí 東京"));

    // Another case of the name is served by the same row; a row no longer used stays.
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT CAST(:cliente AS VARCHAR(40)) AS v")));
    EXPECT_EQ(window->dxInspector1->rowCount(), 1);
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("Açaí 東京"));

    // An empty row is an empty string, not a null.
    window->dxInspector1->item(0, 1)->setText(QString());
    ASSERT_TRUE(
        runText(*window, QStringLiteral("SELECT COALESCE(CAST(:CLIENTE AS VARCHAR(40)), 'nulo') AS v")));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(cell(*window, 0, 0), QString());
}

TEST_F(RUN_SUITE, ABareParameterAsAColumnShowsItsWholeValue)
{
    const QString sql = QStringLiteral("SELECT :X AS v");
    window->AdvMemo1->setText(sql);
    window->SpeedButton4->click(); // adds the row X and stops
    ASSERT_EQ(window->dxInspector1->rowCount(), 1);
    window->dxInspector1->item(0, 1)->setText(QStringLiteral("valor mais longo que um caractere"));
    // MariaDB describes such a column with no room for its value before the value is bound.
    ASSERT_TRUE(runText(*window, sql));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("valor mais longo que um caractere"));
}

TEST_F(RUN_SUITE, LogAndLabelOfACompletedAndOfAFailedRun)
{
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 1 AS um, 'dois' AS dois")));
    EXPECT_EQ(logEvents(*window),
              (QStringList{QStringLiteral("Executando..."), QStringLiteral("Concluído...")}));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(cell(*window, 0, 1), QStringLiteral("dois"));
    // Dates and times read as in Brazil, whatever the system's locale: "13/12/2026 09:05:01".
    static const QRegularExpression brazilian(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d - "));
    for (const QString &line : window->Memo1->toPlainText().split(QLatin1Char('\n')))
        EXPECT_TRUE(brazilian.match(line).hasMatch()) << line.toStdString();

    // The message is the platform's own, in the log and the label alike; earlier lines are gone.
    const QString bad = QStringLiteral("SELECT * FROM tabela_que_nao_existe_qw");
    QString expected;
    try {
        dac::Connection direct(lumora::test::serverSettings(kServer));
        dac::Query query(direct);
        query.setSql(bad);
        query.open();
    } catch (const dac::DacError &e) {
        expected = QString::fromStdString(e.what());
    }
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_TRUE(runText(*window, bad));
    const QStringList events = logEvents(*window);
    EXPECT_EQ(events.value(0), QStringLiteral("Executando..."));
    EXPECT_TRUE(window->Memo1->toPlainText().endsWith(QStringLiteral(" - Erro: ") + expected))
        << window->Memo1->toPlainText().toStdString();
    EXPECT_FALSE(window->Memo1->toPlainText().contains(QStringLiteral("Concluído")));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Erro: ") + expected);
    // A batch that returns no rows leaves the grid empty and still completes.
    ASSERT_TRUE(runText(*window, QStringLiteral("CREATE TEMPORARY TABLE qw_vazia (a INTEGER)"), true));
    EXPECT_EQ(logEvents(*window),
              (QStringList{QStringLiteral("Executando..."), QStringLiteral("Concluído...")}));
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 0);
}

// A server's error, several lines on PostgreSQL, shows whole in the result area's label: the label has the
// room its text needs, in the window as it opens.
TEST_F(RUN_SUITE, AServerErrorShowsWholeInTheResultLabel)
{
    ASSERT_TRUE(runText(*window, QStringLiteral("select * from clientes where")));
    QLabel *label = window->Label1;
    const QString text = label->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Erro: "))) << text.toStdString();
    EXPECT_TRUE(window->Memo1->toPlainText().endsWith(QStringLiteral(" - ") + text));
    // What the label draws of its text, and where, as the layout has settled after the run.
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const auto needed = [&] { return label->fontMetrics().boundingRect(label->contentsRect(), flags, text); };
    waitFor([&] { return label->contentsRect().contains(needed()); }, 2000);
    const QRect room = label->contentsRect();
    EXPECT_TRUE(room.contains(needed()))
        << text.toStdString() << "\nneeds " << needed().width() << "x" << needed().height() << " at "
        << needed().y() << ", has " << room.width() << "x" << room.height();
    // Nothing of it is hidden behind the edges of what holds the label.
    EXPECT_TRUE((QRegion(needed()) - label->visibleRegion()).isEmpty());
}

TEST_F(RUN_SUITE, CancelShowsCancelledAtOnceAndStopsTheStatementSoTheNextRunStartsAtOnce)
{
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 1 AS antes")));
    window->AdvMemo1->setText(endlessStatement());
    window->SpeedButton4->click();
    ASSERT_TRUE(window->isRunning());
    EXPECT_FALSE(window->dxInspector1->isEnabled()); // parameters cannot change under a run

    // A second run is refused while the first goes on.
    window->SpeedButton5->click();
    EXPECT_TRUE(window->isRunning());
    EXPECT_EQ(logEvents(*window), QStringList{QStringLiteral("Executando...")});

    bool finished = false;
    QObject::connect(window.get(), &TFQBuilder::sqlThreadFinished, [&finished] { finished = true; });
    QTest::qWait(300); // the statement is running on the server
    window->SpeedButton6->click();
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Cancelado..."));
    EXPECT_EQ(logEvents(*window),
              (QStringList{QStringLiteral("Executando..."), QStringLiteral("Cancelado...")}));
    EXPECT_TRUE(window->SQLThread->Terminated);

    // The server stops the statement: the next run does not wait for it.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 2 AS depois")));
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(finished);
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("2"));

    // Cancelling when nothing runs does nothing.
    window->SpeedButton6->click();
    EXPECT_EQ(logEvents(*window).size(), 2);
}

TEST_F(RUN_SUITE, TheInterruptedStatementEndsCancelledWithoutAnErrorAndLeavesNoRows)
{
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 1 AS antes")));
    window->AdvMemo1->setText(endlessStatement());
    bool finished = false;
    QObject::connect(window.get(), &TFQBuilder::sqlThreadFinished, [&finished] { finished = true; });
    window->SpeedButton4->click();
    QTest::qWait(300);
    window->SpeedButton6->click();
    ASSERT_TRUE(waitFor([&] { return finished; }, 15000));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Cancelado..."));
    EXPECT_EQ(logEvents(*window),
              (QStringList{QStringLiteral("Executando..."), QStringLiteral("Cancelado...")}));
    // MariaDB's SLEEP answers 1 when it is killed; the others fail, and leave the grid empty.
    if (kServer != TestServer::MariaDB) {
        EXPECT_EQ(window->DBGrid1->model()->rowCount(), 0);
    }
}

TEST_F(RUN_SUITE, ClosingTheWindowWhileItsStatementRunsStopsItWithinAFewSeconds)
{
    window->AdvMemo1->setText(endlessStatement());
    window->SpeedButton4->click();
    ASSERT_TRUE(window->isRunning());
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    // The typed statement is not kept. The statement is interrupted on the server; its session
    // closes without waiting for it, and its late outcome finds no window.
    EXPECT_TRUE(closeWithoutSaving(window));
    EXPECT_LT(clock.elapsed(), 10000);
    QTest::qWait(50);
}

// The SQLite file again, through the ODBC driver, which offers no way to interrupt a statement.
TEST(UninterruptibleRun, CancelSaysThatTheNextRunWaitsForTheCancelledStatement)
{
    if (kServer != TestServer::SQLite)
        GTEST_SKIP() << "once is enough";
    dac::ConnectionSettings odbc = lumora::test::serverSettings(TestServer::SQLite);
    odbc.providerName = QStringLiteral("ODBC");
    odbc.options.insert(QStringLiteral("Driver"), QStringLiteral("SQLite3"));
    QFile(odbc.database).open(QIODevice::Append);
    std::unique_ptr<TFQBuilder> window = connectedQueryWindow(odbc);
    ASSERT_TRUE(window) << "the SQLite ODBC driver (libsqliteodbc) is missing";
    window->AdvMemo1->setText(
        QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3000000) "
                       "SELECT count(*) AS x FROM c"));
    window->SpeedButton4->click();
    QTest::qWait(200);
    window->SpeedButton6->click();
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Cancelado..."));
    const QStringList events = logEvents(*window);
    ASSERT_EQ(events.size(), 3) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(events[1], QStringLiteral("Cancelado..."));
    EXPECT_TRUE(events[2].contains(QStringLiteral("Aguarda"))) << events[2].toStdString();
    // The next run comes after the cancelled statement, and completes.
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 2 AS depois")));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("2"));
}

TEST_F(RUN_SUITE, AFailedRunClearsTheRowsOfTheRunBefore)
{
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 1 AS um")));
    ASSERT_EQ(window->DBGrid1->model()->rowCount(), 1);
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT * FROM tabela_que_nao_existe_qw")));
    EXPECT_TRUE(window->Label1->text().startsWith(QStringLiteral("Erro: ")));
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(window->DBGrid1->model()->columnCount(), 0);
}

TEST_F(RUN_SUITE, TheGridShowsTheFirstRowsAtOnceAndReadsMoreAsItScrolls)
{
    ASSERT_TRUE(runText(*window, numberedRows(100000)));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    dac::ResultStreamModel *rows = window->resultModel();
    ASSERT_EQ(window->DBGrid1->model(), rows);
    const int first = rows->rowCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 100000);
    EXPECT_TRUE(rows->canFetchMore({}));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("1"));

    // The column shows its header whole.
    const QFontMetrics metrics(window->DBGrid1->horizontalHeader()->font());
    EXPECT_GE(window->DBGrid1->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("Nome do Cliente")));

    // The viewer shows the same rows; scrolling either grid to its end reads the next page.
    window->SpeedButton7->click();
    ASSERT_TRUE(window->DetailForm);
    ASSERT_EQ(window->DetailForm->gridCount(), 1);
    auto *viewerGrid = window->DetailForm->findChild<QTableView *>(QStringLiteral("DBGrid1"));
    ASSERT_NE(viewerGrid, nullptr);
    EXPECT_EQ(viewerGrid->model(), rows);
    viewerGrid->scrollToBottom();
    ASSERT_TRUE(waitFor([&] { return rows->rowCount() > first; }, 10000));
    EXPECT_EQ(rows->index(first, 0).data().toString(), QString::number(first + 1));
    EXPECT_LT(rows->rowCount(), 100000);

    // Read to its end, page by page, in order.
    while (rows->canFetchMore({}) || rows->isFetching()) {
        if (rows->canFetchMore({}))
            rows->fetchMore({});
        QTest::qWait(1);
    }
    ASSERT_EQ(rows->rowCount(), 100000);
    EXPECT_EQ(rows->index(99999, 0).data().toString(), QStringLiteral("100000"));

    // A new run leaves the viewer with the run it was made for.
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 5 AS cinco")));
    EXPECT_EQ(viewerGrid->model(), rows);
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("5"));
}

TEST_F(RUN_SUITE, ANewRunClosesTheCursorOfTheRowsNotYetRead)
{
    ASSERT_TRUE(runText(*window, numberedRows(50000)));
    QPointer<dac::ResultStreamModel> before = window->resultModel();
    ASSERT_TRUE(before && before->canFetchMore({}));
    // Statements that write run while rows of a read are pending.
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 3 AS tres")));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("3"));
    EXPECT_TRUE(window->resultModel()->isComplete());
    ASSERT_TRUE(runText(*window, numberedRows(50000)));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("1"));
}

TEST_F(RUN_SUITE, TheViewerBelongsToItsWindowAndItsGridsShareItsHeight)
{
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 1 AS a")));
    window->SpeedButton7->click();
    ASSERT_TRUE(window->DetailForm);
    QPointer<TFDetalhe> viewer = window->DetailForm.data();
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_EQ(viewer->parentWidget(), window.get());
    QTest::qWait(20);
    auto *grid = viewer->findChild<QTableView *>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->height(), viewer->height() * 3 / 4);
    window.reset();
    EXPECT_FALSE(viewer);
}

TEST_F(RUN_SUITE, TheViewerShowsEveryResultSetOfTheRunBeforeItsFirstUse)
{
    if (kServer == TestServer::SQLite)
        GTEST_SKIP() << "SQLite runs one statement per call";
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 1 AS a; SELECT 'dois' AS b, 3 AS c"), true));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    ASSERT_EQ(window->resultModel()->laterResultSets().size(), 1);
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("1"));
    window->SpeedButton7->click();
    ASSERT_TRUE(window->DetailForm);
    EXPECT_TRUE(window->DetailForm->isVisible());
    EXPECT_EQ(window->DetailForm->windowTitle(), QStringLiteral("Resultado..."));
    ASSERT_EQ(window->DetailForm->gridCount(), 2);
    auto *second = window->DetailForm->findChild<QTableView *>(QStringLiteral("DBGrid2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->model()->index(0, 0).data().toString(), QStringLiteral("dois"));

    // A later run leaves the viewer as it was.
    TFDetalhe *viewer = window->DetailForm;
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 9 AS z")));
    window->SpeedButton7->click();
    EXPECT_EQ(window->DetailForm, viewer);
    EXPECT_EQ(viewer->gridCount(), 2);
}

// Reads the grid's rows to their end, page by page; returns the error a page brought, if any.
QString readToTheEnd(dac::ResultStreamModel *rows)
{
    QString error;
    const auto connection =
        QObject::connect(rows, &dac::ResultStreamModel::pageArrived, [&error](const QString &e) {
            if (!e.isEmpty())
                error = e;
        });
    while (rows->canFetchMore({}) || rows->isFetching()) {
        if (rows->canFetchMore({}))
            rows->fetchMore({});
        QTest::qWait(1);
    }
    QObject::disconnect(connection);
    return error;
}

// The server-side cursors open on the window's own connection.
int openCursors(TFQBuilder &window)
{
    return window.session()
        ->call([](dac::Connection &connection) {
            dac::Query query(connection);
            query.setSql(QStringLiteral("SELECT count(*) FROM pg_cursors"));
            query.open();
            query.next();
            return query.value(0).toInt();
        })
        .get();
}

TEST_F(RUN_SUITE, PostgreSqlReadsALongResultAPageAtATimeOnTheWindowsConnection)
{
    if (kServer != TestServer::PostgreSQL)
        GTEST_SKIP() << "server-side cursors of PostgreSQL";
    ASSERT_TRUE(runText(*window, numberedRows(60000)));
    dac::ResultStreamModel *rows = window->resultModel();
    EXPECT_LT(rows->rowCount(), 60000);
    // The rest waits on the server, not in the client; other statements run between pages.
    EXPECT_EQ(openCursors(*window), 1);
    QStringList completion;
    window->AdvMemo1->setText(QStringLiteral("SELECT x. FROM pg_class x WHERE true"));
    window->AdvMemo1GetAutoCompletionList(window->AdvMemo1, QStringLiteral("x."), completion);
    EXPECT_TRUE(
        waitFor([&] { return window->AdvMemo1->lastCompletionList().contains(QStringLiteral("relname")); }));
    rows->fetchMore({});
    EXPECT_TRUE(waitFor([&] { return !rows->isFetching(); }));
    EXPECT_EQ(readToTheEnd(rows), QString());
    ASSERT_EQ(rows->rowCount(), 60000);
    EXPECT_EQ(rows->index(59999, 0).data().toString(), QStringLiteral("60000"));
    EXPECT_EQ(openCursors(*window), 0);

    // A new run closes the cursor of the rows not read yet; texts that are no single query run as
    // they are.
    ASSERT_TRUE(runText(*window, numberedRows(60000)));
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 1 AS um; SELECT 2 AS dois")));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(openCursors(*window), 0);
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("1"));
    ASSERT_TRUE(runText(*window, QStringLiteral("CREATE TEMPORARY TABLE qw_cursor (a INTEGER)"), true));
    ASSERT_TRUE(runText(*window, QStringLiteral("INSERT INTO qw_cursor VALUES (1), (2)"), true));
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT count(*) AS n FROM qw_cursor;")));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("2"));
    // A query with parameters is read the same way, its values bound by the server.
    const QString counted = QStringLiteral("SELECT n, :ROTULO AS rotulo FROM generate_series(1, 60000) n");
    window->AdvMemo1->setText(counted);
    window->SpeedButton4->click();
    ASSERT_EQ(window->dxInspector1->rowCount(), 1);
    window->dxInspector1->item(0, 1)->setText(QStringLiteral("it's; 'quoted' $1"));
    ASSERT_TRUE(runText(*window, counted));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(openCursors(*window), 1);
    EXPECT_EQ(readToTheEnd(window->resultModel()), QString());
    ASSERT_EQ(window->resultModel()->rowCount(), 60000);
    EXPECT_EQ(window->resultModel()->index(59999, 1).data().toString(), QStringLiteral("it's; 'quoted' $1"));
    EXPECT_EQ(openCursors(*window), 0);

    // An error inside the cursor's query shows as any failed run, and the connection goes on.
    ASSERT_TRUE(
        runText(*window, QStringLiteral("SELECT 1 / (n - 1500) AS q FROM generate_series(1, 3000) n")));
    const QString error = readToTheEnd(window->resultModel());
    EXPECT_TRUE(error.contains(QStringLiteral("division by zero"))) << error.toStdString();
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Erro: ") + error);
    EXPECT_EQ(openCursors(*window), 0);
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 4 AS quatro")));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("4"));
}

// Statements on the window's connection, as MariaDB sees them.
QVariant windowScalar(TFQBuilder &window, const QString &sql)
{
    return window.session()
        ->call([sql](dac::Connection &connection) {
            dac::Query query(connection);
            query.setSql(sql);
            query.open();
            query.next();
            return query.value(0);
        })
        .get();
}

TEST_F(RUN_SUITE, MariaDbReadsALongResultAsTheGridScrollsOnTheWindowsConnection)
{
    if (kServer != TestServer::MariaDB)
        GTEST_SKIP() << "MariaDB's rows read off the line";
    const QString table = lumora::test::uniqueObjectName(QStringLiteral("qw_linha"));
    runDirect(QStringLiteral("CREATE TABLE %1 (alfa INTEGER, beta VARCHAR(10))").arg(table));
    const auto drop = qScopeGuard([table] { runDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table); });
    // The window's own variables, temporary tables and transaction, around every read below.
    ASSERT_TRUE(runText(*window, QStringLiteral("SET @janela = 'minha'"), true));
    ASSERT_TRUE(runText(*window, QStringLiteral("CREATE TEMPORARY TABLE qw_temporaria (a INTEGER)"), true));
    ASSERT_TRUE(runText(*window, QStringLiteral("START TRANSACTION"), true));
    ASSERT_TRUE(runText(*window, QStringLiteral("INSERT INTO %1 VALUES (1, 'um')").arg(table), true));

    const QString counted =
        QStringLiteral("SELECT seq AS n, CONCAT('linha ', seq) AS texto FROM seq_1_to_60000");
    ASSERT_TRUE(runText(*window, counted));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    dac::ResultStreamModel *rows = window->resultModel();
    EXPECT_LT(rows->rowCount(), 60000);
    EXPECT_TRUE(rows->canFetchMore({}));
    // A completion lookup goes between pages; the rows not read yet wait aside.
    QStringList completion;
    window->AdvMemo1->setText(QStringLiteral("SELECT x. FROM %1 x WHERE 1 = 1").arg(table));
    window->AdvMemo1GetAutoCompletionList(window->AdvMemo1, QStringLiteral("x."), completion);
    EXPECT_TRUE(
        waitFor([&] { return window->AdvMemo1->lastCompletionList().contains(QStringLiteral("alfa")); }));
    EXPECT_EQ(readToTheEnd(rows), QString());
    ASSERT_EQ(rows->rowCount(), 60000);
    EXPECT_EQ(rows->index(59999, 1).data().toString(), QStringLiteral("linha 60000"));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));

    // A new run stops the rows not read yet.
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT seq AS n FROM seq_1_to_50000000")));
    ASSERT_TRUE(window->resultModel()->canFetchMore({}));
    ASSERT_TRUE(
        runText(*window, QStringLiteral("SELECT @janela AS v, (SELECT count(*) FROM qw_temporaria) AS t, "
                                        "@@in_transaction AS em, (SELECT count(*) FROM %1) AS linhas")
                             .arg(table)));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("minha"));
    EXPECT_EQ(cell(*window, 0, 1), QStringLiteral("0"));
    EXPECT_EQ(cell(*window, 0, 2), QStringLiteral("1"));
    EXPECT_EQ(cell(*window, 0, 3), QStringLiteral("1"));
    ASSERT_TRUE(runText(*window, QStringLiteral("ROLLBACK"), true));
    EXPECT_EQ(windowScalar(*window, QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 0);

    // With parameters, bound by the server.
    const QString bound = QStringLiteral("SELECT seq AS n, :ROTULO AS rotulo FROM seq_1_to_60000");
    window->AdvMemo1->setText(bound);
    window->SpeedButton4->click();
    ASSERT_EQ(window->dxInspector1->rowCount(), 1);
    window->dxInspector1->item(0, 1)->setText(QStringLiteral("it's; 'quoted' ? \\"));
    ASSERT_TRUE(runText(*window, bound));
    EXPECT_LT(window->resultModel()->rowCount(), 60000);
    EXPECT_EQ(readToTheEnd(window->resultModel()), QString());
    ASSERT_EQ(window->resultModel()->rowCount(), 60000);
    EXPECT_EQ(window->resultModel()->index(59999, 1).data().toString(),
              QStringLiteral("it's; 'quoted' ? \\"));

    // An error the server sends after some rows shows as any failed run, and the connection goes on.
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT s.seq AS n, (SELECT seq FROM seq_1_to_2 WHERE seq <= "
                                                "CAST(s.seq AS SIGNED) - 2500) AS v FROM seq_1_to_5000 s")));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    const QString error = readToTheEnd(window->resultModel());
    EXPECT_EQ(error, QStringLiteral("Subquery returns more than 1 row"));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Erro: ") + error);
    EXPECT_EQ(window->resultModel()->rowCount(), 2501);
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 4 AS quatro")));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("4"));
}

TEST_F(RUN_SUITE, MariaDbRowsNotReadYetStopOnTheServerWhenTheWindowCancelsOrCloses)
{
    if (kServer != TestServer::MariaDB)
        GTEST_SKIP() << "MariaDB's rows read off the line";
    // Half a gigabyte of rows: a window that had to read them all before it could go on would not.
    const QString huge = QStringLiteral("SELECT seq AS n FROM seq_1_to_50000007");
    ASSERT_TRUE(runText(*window, huge));
    ASSERT_TRUE(window->resultModel()->canFetchMore({}));
    // Cancelling the next run leaves the window ready for another.
    window->AdvMemo1->setText(endlessStatement());
    window->SpeedButton4->click();
    ASSERT_TRUE(window->isRunning());
    QTest::qWait(300);
    window->SpeedButton6->click();
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Cancelado..."));
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 2 AS depois")));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("2"));

    ASSERT_TRUE(runText(*window, huge));
    ASSERT_TRUE(window->resultModel()->canFetchMore({}));
    EXPECT_TRUE(closeWithoutSaving(window));
    dac::Connection other(lumora::test::serverSettings(kServer));
    dac::Query running(other);
    running.setSql(QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                                  "'%seq_1_to_50000007%' AND INFO NOT LIKE '%PROCESSLIST%'"));
    running.open();
    ASSERT_TRUE(running.next());
    EXPECT_EQ(running.value(0).toInt(), 0);
}

// The first SELECT from a table the connection has not described makes the driver look the table up on
// the same connection. With the program's Portuguese Qt texts its note that a pending result was dropped
// reads "Resultado da consulta perdido", which the run took for an error.
TEST_F(RUN_SUITE, TheFirstSelectFromATableReadsToItsEndWithThePortugueseQtTexts)
{
    if (kServer != TestServer::PostgreSQL)
        GTEST_SKIP() << "the PostgreSQL driver's own table lookup";
    ASSERT_TRUE(static_cast<LumoraApplication *>(qApp)->installPortugueseQtTexts());
    const auto removeTexts = qScopeGuard([] {
        for (QTranslator *texts : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(texts);
            delete texts;
        }
    });
    for (const char *shape : {"SELECT * FROM %1", "SELECT * FROM %1; SELECT 1 AS depois"}) {
        SCOPED_TRACE(shape);
        const QString table = lumora::test::uniqueObjectName(QStringLiteral("qw_lidas"));
        runDirect(QStringLiteral("CREATE TABLE %1 AS SELECT n, 'linha ' || n AS texto FROM "
                                 "generate_series(1, 3000) n")
                      .arg(table));
        const auto drop =
            qScopeGuard([table] { runDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table); });
        ASSERT_TRUE(runText(*window, QString::fromLatin1(shape).arg(table)));
        EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
        EXPECT_EQ(readToTheEnd(window->resultModel()), QString());
        EXPECT_EQ(window->resultModel()->rowCount(), 3000);
        EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    }
}

// Clicks the grid's first cell and pages down until row is at the top of the grid, as a user scrolls.
void pageDownTo(QTableView *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    for (int press = 0; press < 1000 && grid->rowAt(0) < row; ++press) {
        QTest::keyClick(grid, Qt::Key_PageDown);
        QTest::qWait(2); // the next page of rows arrives as the grid reaches its end
    }
}

TEST_F(RUN_SUITE, ANewResultOpensAtItsFirstRowWithItsOwnRowNumbers)
{
    QTableView *grid = window->DBGrid1;
    // The same query again, and another one that fits in the grid's first rows.
    for (const QString &next : {numberedRows(3000), numberedRows(150)}) {
        ASSERT_TRUE(runText(*window, numberedRows(3000)));
        pageDownTo(grid, 200);
        ASSERT_GE(grid->rowAt(0), 200);
        ASSERT_TRUE(runText(*window, next));
        QTest::qWait(20);
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
        EXPECT_EQ(grid->rowAt(0), 0);
        EXPECT_EQ(grid->verticalHeader()->offset(), 0);
        EXPECT_EQ(grid->verticalHeader()->logicalIndexAt(0), 0);
        EXPECT_EQ(grid->model()->headerData(grid->verticalHeader()->logicalIndexAt(0), Qt::Vertical).toInt(),
                  1);
    }
}

// A long result, as many rows as the grid reads in seconds.
constexpr int LongResult = 300000;

QString brazilian(int number)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(number);
}

// Clicks a cell of the result grid and presses Ctrl+End there.
void pressCtrlEnd(QTableView *grid)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
}

// The texts the window gives the main window's status line, in order.
QStringList statusTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &signal : spy)
        texts << signal.at(0).toString();
    return texts;
}

TEST_F(RUN_SUITE, CtrlEndReadsTheRestWithItsProgressInTheStatusLineAndGoesToTheLastRow)
{
    ASSERT_TRUE(runText(*window, numberedRows(LongResult)));
    QPointer<dac::ResultStreamModel> rows = window->resultModel();
    QTableView *grid = window->DBGrid1;
    QSignalSpy status(window.get(), SIGNAL(statusText(QString)));
    pressCtrlEnd(grid);
    // One press reads every row, page after page, while the window goes on taking events.
    ASSERT_TRUE(waitFor([&] { return rows->rowCount() == LongResult; }, 120000)) << rows->rowCount();
    ASSERT_TRUE(status.isValid());
    ASSERT_TRUE(waitFor([&] {
        return status.size() > 0 && !status.last().at(0).toString().startsWith(QStringLiteral("Lendo"));
    }));
    const QStringList texts = statusTexts(status);
    ASSERT_GE(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.last(),
              QStringLiteral("Leitura Concluída: ") + brazilian(LongResult) + QStringLiteral(" Registros"));
    int before = 0;
    for (const QString &text : texts.mid(0, texts.size() - 1)) {
        ASSERT_TRUE(text.startsWith(QStringLiteral("Lendo Registros... "))) << text.toStdString();
        const int count = QLocale(QLocale::Portuguese, QLocale::Brazil).toInt(text.mid(19));
        EXPECT_GE(count, before) << text.toStdString();
        before = count;
    }
    EXPECT_FALSE(rows->canFetchMore({}));
    // The grid stands at the last row, which shows.
    QTest::qWait(20);
    EXPECT_EQ(grid->currentIndex().row(), LongResult - 1);
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(rows->index(LongResult - 1, 0))));
    EXPECT_EQ(cell(*window, LongResult - 1, 0), QString::number(LongResult));
    // The run's own label and log stay as the run left them.
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    EXPECT_EQ(logEvents(*window),
              (QStringList{QStringLiteral("Executando..."), QStringLiteral("Concluído...")}));
    // Ctrl+Home and Ctrl+End now move at once.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), LongResult - 1);
}

TEST_F(RUN_SUITE, ReadingToTheEndStopsOnEscOrCancelAndTheWindowGoesOn)
{
    const std::function<void()> cancels[] = {
        [this] { QTest::keyClick(window->DBGrid1, Qt::Key_Escape); },
        [this] { window->SpeedButton6->click(); },
    };
    for (const auto &cancel : cancels) {
        ASSERT_TRUE(runText(*window, numberedRows(LongResult)));
        QPointer<dac::ResultStreamModel> rows = window->resultModel();
        const int first = rows->rowCount();
        QSignalSpy status(window.get(), SIGNAL(statusText(QString)));
        pressCtrlEnd(window->DBGrid1);
        ASSERT_TRUE(waitFor([&] { return rows->rowCount() > first; }));
        cancel();
        ASSERT_TRUE(status.isValid());
        ASSERT_FALSE(status.isEmpty());
        EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("Leitura Cancelada..."));
        // The page on its way still comes; then the reading rests, and the rest waits for scrolling.
        ASSERT_TRUE(waitFor([&] { return rows->canFetchMore({}); }));
        const int read = rows->rowCount();
        QTest::qWait(300);
        EXPECT_EQ(rows->rowCount(), read);
        EXPECT_LT(read, LongResult);
        EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
        // A cancel with nothing to stop leaves the window as it is.
        window->SpeedButton6->click();
        EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
        ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 2 AS depois")));
        EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("2"));
    }
}

// Rows read to the end, and a window closed while it reads them: its connection leaves the server.
TEST_F(RUN_SUITE, ClosingTheWindowWhileItReadsToTheEndLeavesNoSessionOnTheServer)
{
    if (kServer == TestServer::SQLite)
        GTEST_SKIP() << "SQLite has no server";
    const QString pid =
        windowScalar(*window, kServer == TestServer::PostgreSQL ? QStringLiteral("SELECT pg_backend_pid()")
                                                                : QStringLiteral("SELECT CONNECTION_ID()"))
            .toString();
    ASSERT_TRUE(runText(*window, numberedRows(LongResult)));
    QPointer<dac::ResultStreamModel> rows = window->resultModel();
    const int first = rows->rowCount();
    pressCtrlEnd(window->DBGrid1);
    ASSERT_TRUE(waitFor([&] { return rows->rowCount() > first; }));
    ASSERT_LT(rows->rowCount(), LongResult);
    EXPECT_TRUE(closeWithoutSaving(window));
    dac::Connection other(lumora::test::serverSettings(kServer));
    dac::Query sessions(other);
    sessions.setSql(
        (kServer == TestServer::PostgreSQL
             ? QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
             : QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST WHERE ID = %1"))
            .arg(pid));
    // The server may take a moment to see the connection go.
    int left = -1;
    for (int attempt = 0; attempt < 50 && left != 0; ++attempt) {
        sessions.open();
        ASSERT_TRUE(sessions.next());
        left = sessions.value(0).toInt();
        sessions.close();
        if (left != 0)
            QTest::qWait(100);
    }
    EXPECT_EQ(left, 0);
}

// The text the grid shows in a cell: its delegate's, as it paints it.
QString shownText(QTableView *grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForIndex(index));
    return delegate ? delegate->displayText(index.data(), grid->locale()) : QStringLiteral("(no delegate)");
}

TEST_F(RUN_SUITE, DatesAndTimesShowInTheBrazilianFormInEveryGridAndCopyAsTheirValues)
{
    if (kServer == TestServer::SQLite)
        GTEST_SKIP() << "SQLite keeps dates as text, shown as it is";
    const QString dated = kServer == TestServer::PostgreSQL
                              ? QStringLiteral("SELECT CAST('2026-12-17 04:45:21' AS TIMESTAMP) AS quando, "
                                               "CAST('2026-12-17' AS DATE) AS dia, "
                                               "CAST('04:45:21' AS TIME) AS hora")
                              : QStringLiteral("SELECT CAST('2026-12-17 04:45:21' AS DATETIME) AS quando, "
                                               "CAST('2026-12-17' AS DATE) AS dia, "
                                               "CAST('04:45:21' AS TIME) AS hora");
    // The second result set is the viewer's own copy, in memory.
    ASSERT_TRUE(runText(*window, dated + QStringLiteral("; ") + dated, true));
    window->SpeedButton7->click();
    ASSERT_TRUE(window->DetailForm);
    auto *copy = window->DetailForm->findChild<QTableView *>(QStringLiteral("DBGrid2"));
    ASSERT_NE(copy, nullptr);
    for (QTableView *grid : {window->DBGrid1, copy}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(shownText(grid, 0, 0), QStringLiteral("17/12/2026 04:45:21"));
        EXPECT_EQ(shownText(grid, 0, 1), QStringLiteral("17/12/2026"));
        EXPECT_EQ(shownText(grid, 0, 2), QStringLiteral("04:45:21"));
        // The column is wide enough for what it shows.
        EXPECT_GE(grid->columnWidth(0),
                  QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("17/12/2026 04:45:21")));
    }
    // What is copied keeps the value's own form.
    QTest::mouseClick(window->DBGrid1->viewport(), Qt::LeftButton, {},
                      window->DBGrid1->visualRect(window->DBGrid1->model()->index(0, 0)).center());
    QTest::keySequence(window->DBGrid1, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2026-12-17T04:45:21.000"));
}

// Rows left waiting longer than the server keeps them go to a temporary file; when none can be made,
// the rows end with the reason, as the user reads it.
TEST_F(RUN_SUITE, RowsThatCannotBeKeptAsideEndTheResultWithThePortugueseReason)
{
    if (kServer != TestServer::MariaDB)
        GTEST_SKIP() << "MariaDB's rows set aside";
    // A file where the temporary folder should be: nothing can be made in it.
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    const QByteArray folder = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    const auto restore = qScopeGuard([folder] {
        if (folder.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", folder);
    });
    // The server waits two seconds for rows to be taken; far more rows than the line holds wait.
    ASSERT_TRUE(runText(*window, QStringLiteral("SET SESSION net_write_timeout = 2"), true));
    const int total = 2000000;
    ASSERT_TRUE(runText(
        *window, QStringLiteral("SELECT seq AS n, REPEAT('x', 40) AS pad FROM seq_1_to_%1").arg(total)));
    dac::ResultStreamModel *rows = window->resultModel();
    ASSERT_TRUE(rows->canFetchMore({}));
    QTest::qWait(4000);
    pressCtrlEnd(window->DBGrid1);
    ASSERT_TRUE(waitFor([&] { return rows->isComplete(); }, 60000));
    const QString reason = QStringLiteral("Erro: Os registros ainda não exibidos não puderam ser guardados: "
                                          "não foi possível criar ");
    EXPECT_TRUE(window->Label1->text().startsWith(reason)) << window->Label1->text().toStdString();
    EXPECT_LT(rows->rowCount(), total);
    EXPECT_EQ(logEvents(*window).last(), window->Label1->text().mid(0));
    // The connection goes on.
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 4 AS quatro")));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("4"));
}

// The window's connection lost while the grid reads its rows (killed from another connection): the rows
// end with the error, in the label and the log as any run's, and the window takes the next run.
TEST_F(RUN_SUITE, MariaDbRowsCutShortByALostConnectionEndWithItsError)
{
    if (kServer != TestServer::MariaDB)
        GTEST_SKIP() << "MariaDB's rows read off the line";
    const int total = 2000000;
    const QString pad(40, QLatin1Char('x'));
    // As text, and with a value the server binds.
    const QString texts[] = {
        QStringLiteral("SELECT seq AS n, REPEAT('x', 40) AS pad FROM seq_1_to_%1").arg(total),
        QStringLiteral("SELECT seq AS n, :PAD AS pad FROM seq_1_to_%1").arg(total),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        if (!window)
            window = connectedQueryWindow(lumora::test::serverSettings(kServer));
        ASSERT_TRUE(window);
        const QString id = windowScalar(*window, QStringLiteral("SELECT CONNECTION_ID()")).toString();
        if (text.contains(QLatin1String(":PAD"))) {
            // The first click only adds the parameter's row.
            window->AdvMemo1->setText(text);
            window->SpeedButton4->click();
            ASSERT_EQ(window->dxInspector1->rowCount(), 1);
            window->dxInspector1->item(0, 1)->setText(pad);
        }
        ASSERT_TRUE(runText(*window, text));
        dac::ResultStreamModel *rows = window->resultModel();
        ASSERT_TRUE(rows->canFetchMore({}));
        runDirect(QStringLiteral("KILL ") + id);
        pressCtrlEnd(window->DBGrid1);
        ASSERT_TRUE(waitFor([&] { return rows->isComplete(); }, 60000));
        const QString lost = QStringLiteral("Erro: Lost connection to server during query");
        EXPECT_EQ(window->Label1->text(), lost);
        EXPECT_EQ(logEvents(*window).last(), lost);
        EXPECT_LT(rows->rowCount(), total);
        EXPECT_TRUE(runText(*window, QStringLiteral("SELECT 4 AS quatro")));
        EXPECT_FALSE(window->isRunning());
        EXPECT_TRUE(closeWithoutSaving(window));
    }
}

} // namespace
