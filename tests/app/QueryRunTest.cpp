// Running SQL in a query window against a real server: parameter rows, the log and label of a run
// that completes, fails or is cancelled, refusing a second run, the result-set viewer and closing a
// window while its statement runs. Built once per server (APP_SERVER), SQLite by default.
#include "AppTestSupport.h"
#include "QueryWindowSupport.h"
#include "app/Detalhe.h"
#include "app/QBuilder.h"
#include "app/SQLThread.h"
#include "app/SqlMemo.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/MemoryTableModel.h"
#include "platform/dac/Query.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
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

// A statement that takes a second or more on the server.
QString slowStatement()
{
    switch (kServer) {
    case TestServer::PostgreSQL:
        return QStringLiteral("SELECT 7 AS x FROM (SELECT pg_sleep(1.5)) s");
    case TestServer::MariaDB:
        return QStringLiteral("SELECT 7 AS x FROM (SELECT SLEEP(1.5) AS s) s");
    default:
        return QStringLiteral(
            "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 4000000) "
            "SELECT 7 AS x FROM (SELECT count(*) FROM c)");
    }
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

    window->dxInspector1->item(0, 1)->setText(QStringLiteral("Açaí 東京"));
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

TEST_F(RUN_SUITE, ABareParameterAsAColumnWorksOrSaysHowToWriteIt)
{
    const QString sql = QStringLiteral("SELECT :X AS v");
    window->AdvMemo1->setText(sql);
    window->SpeedButton4->click(); // adds the row X and stops
    ASSERT_EQ(window->dxInspector1->rowCount(), 1);
    window->dxInspector1->item(0, 1)->setText(QStringLiteral("valor mais longo que um caractere"));
    ASSERT_TRUE(runText(*window, sql));
    if (kServer == TestServer::MariaDB) {
        // The driver cannot fetch such a column; the message says what to write instead.
        EXPECT_TRUE(window->Label1->text().startsWith(QStringLiteral("Erro: ")));
        EXPECT_TRUE(window->Label1->text().endsWith(TSQLThread::mysqlParameterColumnHint()))
            << window->Label1->text().toStdString();
        ASSERT_TRUE(runText(*window, QStringLiteral("SELECT CAST(:X AS CHAR(200)) AS v")));
    }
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

TEST_F(RUN_SUITE, ACancelledRunShowsCancelledAtOnceAndNeverCompletesButItsRowsStillArrive)
{
    window->AdvMemo1->setText(slowStatement());
    window->SpeedButton4->click();
    ASSERT_TRUE(window->isRunning());
    EXPECT_FALSE(window->dxInspector1->isEnabled()); // parameters cannot change under a run

    // A second run is refused while the first goes on.
    window->SpeedButton5->click();
    EXPECT_TRUE(window->isRunning());
    EXPECT_EQ(logEvents(*window), QStringList{QStringLiteral("Executando...")});

    bool finished = false;
    QObject::connect(window.get(), &TFQBuilder::sqlThreadFinished, [&finished] { finished = true; });
    window->SpeedButton6->click();
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Cancelado..."));
    EXPECT_EQ(logEvents(*window),
              (QStringList{QStringLiteral("Executando..."), QStringLiteral("Cancelado...")}));
    EXPECT_TRUE(window->SQLThread->Terminated);
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Cancelado..."));
    EXPECT_EQ(logEvents(*window),
              (QStringList{QStringLiteral("Executando..."), QStringLiteral("Cancelado...")}));
    EXPECT_EQ(cell(*window, 0, 0), QStringLiteral("7"));

    // Cancelling when nothing runs does nothing.
    window->SpeedButton6->click();
    EXPECT_EQ(logEvents(*window).size(), 2);
}

TEST_F(RUN_SUITE, ClosingTheWindowWhileItsStatementRunsDropsTheLateResult)
{
    window->AdvMemo1->setText(slowStatement());
    window->SpeedButton4->click();
    ASSERT_TRUE(window->isRunning());
    window->close();
    window.reset();
    // The statement ends on its retired session; its outcome finds no window.
    QTest::qWait(2500);
    SUCCEED();
}

TEST_F(RUN_SUITE, TheViewerShowsEveryResultSetOfTheRunBeforeItsFirstUse)
{
    if (kServer == TestServer::SQLite)
        GTEST_SKIP() << "SQLite runs one statement per call";
    ASSERT_TRUE(runText(*window, QStringLiteral("SELECT 1 AS a; SELECT 'dois' AS b, 3 AS c"), true));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Concluído..."));
    ASSERT_EQ(window->resultSets().size(), 2);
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

} // namespace
