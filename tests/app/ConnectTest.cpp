/*
 * Drives the connection dialog and the main window as a user would and checks what an attempt
 * leaves behind: the status text, the stored profiles, the lists of profiles and open connections,
 * and the MDI windows. A profile enters through connectProfile, or through a handler given to
 * onNextModal before the action that opens the dialog, because that action does not return until
 * the dialog closes. Connecting and the removal of windows go on in the event loop, so such
 * results are awaited with waitFor. SilentServer plays a slow server where a test has to act in
 * the middle of an attempt.
 */
#include "AppTestSupport.h"
#include "app/Conexao.h"
#include "app/Detalhe.h"
#include "app/Login.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "app/RetiredSessions.h"
#include "fixtures/jet_file.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// The lead-in of a failed connection's status text, with no space after the colon: cutting the
// status at this length leaves the reason alone.
const QString connectError = QStringLiteral("Erro Durante a Conexão com Banco de Dados:");

// GoogleTest builds a new fixture for each test, so no test sees the profiles or windows of
// another.
class ConnectTest : public ::testing::Test
{
protected:
    // Declared before the window, which is built from its settings; members are destroyed in
    // reverse order, so the window goes while the store still exists.
    SqliteStore store;
    TFQB window{store.settings()};

    // Every test starts from a logged-in window. A failed assertion here is fatal, and GoogleTest
    // then skips the test body.
    void SetUp() override
    {
        window.show();
        registerAndLogIn(window, QStringLiteral("eva@example.com"), QStringLiteral("senha123"));
        ASSERT_EQ(window.statusText(), QStringLiteral("Login Realizado com Sucesso"));
    }

    // A profile on dados.db in the store's folder with just the kind, file and name set. Tests
    // that need a server, port, user or password fill them in afterwards.
    ProfileInput sqliteProfile(const QString &name)
    {
        ProfileInput input;
        // The kind is the index in the dialog's ComboBox1; a stored profile is expected to show 15
        // there again.
        input.kind = 15;
        input.database = store.dir.filePath(QStringLiteral("dados.db"));
        input.name = name;
        return input;
    }

    // The texts in the order shown, so a comparison with a list checks order and count as well as
    // the names.
    QStringList items(QListWidget *group)
    {
        QStringList texts;
        for (int i = 0; i < group->count(); ++i)
            texts << group->item(i)->text();
        return texts;
    }
};

TEST_F(ConnectTest, ConnectingToSqliteOpensTheNamedWindow)
{
    EXPECT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("Local"))),
              QStringLiteral("Conexão Realizada com Sucesso"));
    EXPECT_FALSE(window.FConexao->isVisible());
    EXPECT_EQ(items(window.RzGroup1), QStringList{QStringLiteral("Local")});
    // The window's item and its title share the text "Conexão - [name]", which other tests also
    // use to find the window.
    EXPECT_EQ(items(window.RzGroup2), QStringList{QStringLiteral("Conexão - [Local]")});
    ASSERT_EQ(window.queryWindows().size(), 1);
    TFQBuilder *query = window.queryWindows().first();
    EXPECT_EQ(query->windowTitle(), QStringLiteral("Conexão - [Local]"));
    // The window carries the id of its stored profile; the check against 0 below rules out an id
    // that was never assigned.
    EXPECT_EQ(query->ConnectionID, window.findProfile(QStringLiteral("Local"))->id);
    EXPECT_GT(query->ConnectionID, 0.0);
    EXPECT_FALSE(query->parentWidget()->isMinimized());
    EXPECT_EQ(window.activeQueryWindow(), query);
    // Logged in with a window open, the window commands pass their guards.
    window.SpeedButton9->click();
    EXPECT_FALSE(window.statusIsError());
}

// Eight attempts run in a row in one main window: the closed port, then seven kinds without a
// driver. A window left over from one attempt would show in the checks of the next.
TEST_F(ConnectTest, FailedConnectionsLeaveNoWindowButKeepTheProfile)
{
    ProfileInput closedPort;
    closedPort.kind = 12; // PostgreSQL, nothing listens on port 1
    closedPort.server = QStringLiteral("127.0.0.1");
    closedPort.port = QStringLiteral("1");
    closedPort.database = QStringLiteral("postgres");
    closedPort.user = QStringLiteral("postgres");
    // A recognisable password, so that the loop can check that the status text does not repeat it.
    closedPort.password = QStringLiteral("nao-mostrar");
    closedPort.name = QStringLiteral("fechada");

    // Kinds by their index in the dialog's list, where -1 means that nothing is selected.
    const struct
    {
        int kind;
        const char *name;
    } noDriver[] = {{6, "MongoDB"},    {9, "NexusDB"}, {11, "Oracle"}, {0, "DB2"},
                    {14, "Advantage"}, {1, "DBF"},     {-1, "nenhum"}};

    QList<ProfileInput> inputs{closedPort};
    for (const auto &c : noDriver) {
        ProfileInput input;
        input.kind = c.kind;
        input.server = QStringLiteral("servidor");
        input.name = QString::fromUtf8(c.name);
        inputs << input;
    }
    // Grows by one name per attempt: after the third, the profile list must hold exactly three
    // names in the order tried, although none of them connected.
    QStringList names;
    for (const ProfileInput &input : inputs) {
        const QString status = connectProfile(window, input);
        names << input.name;
        EXPECT_TRUE(status.startsWith(connectError)) << status.toStdString();
        // Longer than the lead-in, so some reason was given and not just the announcement of an
        // error.
        EXPECT_GT(status.size(), connectError.size()) << input.name.toStdString();
        // The layer's own words are Portuguese too; only the server's message may not be.
        const QString reason = status.mid(connectError.size());
        // Any of the three Portuguese beginnings will do for any input; the first two are followed
        // by details that vary, while the third is the whole reason.
        EXPECT_TRUE(reason.startsWith(QStringLiteral("Não foi possível conectar a PostgreSQL ")) ||
                    reason.startsWith(QStringLiteral("Não há driver de acesso a dados para ")) ||
                    reason ==
                        QStringLiteral("Nenhum provedor de acesso a dados foi definido para esta conexão"))
            << reason.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("nao-mostrar")));
        EXPECT_TRUE(window.statusIsError());
        // The failed attempt's subwindow may leave the MDI area only after further events have
        // run, hence a wait instead of a direct check.
        EXPECT_TRUE(waitFor([&] { return window.MdiArea->subWindowList().isEmpty(); }))
            << input.name.toStdString();
        EXPECT_EQ(window.RzGroup2->count(), 0) << input.name.toStdString();
        EXPECT_EQ(items(window.RzGroup1), names);
    }
}

// "1433.5" and "1e3" are numbers but not integers, so they must be turned down just like "abc".
// The message quotes the text as typed, and neither a profile nor a window may appear.
TEST_F(ConnectTest, APortThatIsNotAnIntegerIsRefusedBeforeAnythingIsStored)
{
    for (const char *port : {"abc", "1433.5", "1e3"}) {
        ProfileInput input = sqliteProfile(QStringLiteral("porta"));
        input.port = QString::fromUtf8(port);
        EXPECT_EQ(connectProfile(window, input),
                  QStringLiteral("'%1' não é um valor inteiro válido").arg(port));
        // The passes share one window, so a profile stored by an earlier pass would be noticed
        // here too.
        EXPECT_EQ(window.RzGroup1->count(), 0);
        EXPECT_TRUE(window.profiles().isEmpty());
        EXPECT_TRUE(window.MdiArea->subWindowList().isEmpty());
    }
}

TEST_F(ConnectTest, StoringAnExistingNameRewritesItAndNamesAreCaseSensitive)
{
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("Base"))),
              QStringLiteral("Conexão Realizada com Sucesso"));
    // Kept to show that storing under the same name updates the profile in place: the id must
    // survive the rewrite.
    const double id = window.findProfile(QStringLiteral("Base"))->id;

    // The window is open: "Conectar" on the profile's own item stores the new values without a
    // question, brings the window forward and keeps the dialog.
    onNextModal<TFConexao>([&](TFConexao *dialog) {
        EXPECT_EQ(dialog->Edit6->text(), QStringLiteral("Base"));
        dialog->Edit3->setText(QStringLiteral("outro"));
        dialog->Button1->click();
        EXPECT_TRUE(dialog->isVisible());
        // The dialog stays open after "Conectar" here, so the handler has to close it; otherwise
        // the emit below would not return.
        dialog->reject();
    });
    // Emitting the signal does not select the item as a real mouse click would, so the selection
    // is made first.
    window.RzGroup1->item(0)->setSelected(true);
    emit window.RzGroup1->itemClicked(window.RzGroup1->item(0));
    EXPECT_EQ(window.queryWindows().size(), 1);
    EXPECT_EQ(window.profiles().size(), 1);
    EXPECT_EQ(window.findProfile(QStringLiteral("Base"))->id, id);
    EXPECT_EQ(window.findProfile(QStringLiteral("Base"))->usuario, QStringLiteral("outro"));
    EXPECT_EQ(items(window.RzGroup1), QStringList{QStringLiteral("Base")});

    // Differs from "Base" in case alone, and so becomes a second profile with a window of its own.
    // The first one keeps the user "outro" stored above.
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("BASE"))),
              QStringLiteral("Conexão Realizada com Sucesso"));
    EXPECT_EQ(items(window.RzGroup1), (QStringList{QStringLiteral("Base"), QStringLiteral("BASE")}));
    EXPECT_EQ(window.findProfile(QStringLiteral("Base"))->usuario, QStringLiteral("outro"));
    EXPECT_EQ(window.queryWindows().size(), 2);
}

TEST_F(ConnectTest, ANewConnectionOpensEmptyAndAsksBeforeRewritingAnotherProfile)
{
    ProfileInput base = sqliteProfile(QStringLiteral("Base"));
    base.user = QStringLiteral("primeiro");
    ASSERT_EQ(connectProfile(window, base), QStringLiteral("Conexão Realizada com Sucesso"));
    // The id must be the same after both answers, since overwriting changes the stored values and
    // not the identity of the profile.
    const double id = window.findProfile(QStringLiteral("Base"))->id;

    // "Não" keeps the stored profile as it was and leaves the dialog open on what was typed; "Sim" stores
    // it and, the profile's window being open, brings that window forward: the dialog stays open either
    // way.
    for (const bool overwrite : {false, true}) {
        // "Não" has to come first: that pass must still find "primeiro" stored, and the "Sim" pass
        // then replaces it with "segundo".
        QString question;
        onNextModal<TFConexao>([&](TFConexao *dialog) {
            // In the second pass the same fields were filled a moment ago, so this also shows that
            // a new connection does not start from what was typed last.
            for (QLineEdit *edit :
                 {dialog->Edit1, dialog->Edit2, dialog->Edit5, dialog->Edit3, dialog->Edit4, dialog->Edit6})
                EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
            EXPECT_EQ(dialog->ComboBox1->currentIndex(), -1);
            dialog->ComboBox1->setCurrentIndex(15);
            dialog->Edit5->setText(base.database);
            dialog->Edit3->setText(QStringLiteral("segundo"));
            // Typed as key presses, which emit textEdited as well as textChanged; setText emits
            // just the latter.
            QTest::keyClicks(dialog->Edit6, QStringLiteral("Base"));
            // Set from inside the dialog's handler and before the click, because the question
            // opens while that click is being handled.
            onNextModal<QMessageBox>([&](QMessageBox *box) {
                question = box->text();
                EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("Sim"));
                EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("Não"));
                box->button(overwrite ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            dialog->Button1->click();
            EXPECT_TRUE(dialog->isVisible());
            dialog->reject();
        });
        window.SpeedButton1->click();
        // Filled in by the message box handler. Had no question come up, the text would still be
        // empty and this would fail.
        EXPECT_EQ(question,
                  QStringLiteral("Já Existe uma Conexão Chamada \"Base\". Deseja Substituir os Dados Dela?"));
        EXPECT_EQ(window.profiles().size(), 1);
        EXPECT_EQ(window.findProfile(QStringLiteral("Base"))->id, id);
        EXPECT_EQ(window.findProfile(QStringLiteral("Base"))->usuario,
                  overwrite ? QStringLiteral("segundo") : QStringLiteral("primeiro"));
        EXPECT_EQ(items(window.RzGroup1), QStringList{QStringLiteral("Base")});
    }
}

TEST_F(ConnectTest, TheOfferedOdbcKindsFindTheirDrivers)
{
    // An Access file opens through the MDB Tools driver.
    const QString file = store.dir.filePath(QStringLiteral("vendas.mdb"));
    // The expected empty string means that the file was written. It holds one table, clientes,
    // with a single Long column id and the rows 1 and 2.
    ASSERT_EQ(lumora::test::writeJet4File(file, {{QStringLiteral("clientes"),
                                                  {{QStringLiteral("id"), lumora::test::JetType::Long}},
                                                  {{1}, {2}}}}),
              QString());
    ProfileInput access;
    access.kind = 4;
    access.database = file;
    access.name = QStringLiteral("access");
    EXPECT_EQ(connectProfile(window, access), QStringLiteral("Conexão Realizada com Sucesso"));

    // SQL Server and Sybase ASE reach FreeTDS, which finds no server on port 1: the error is the
    // network's, not a missing driver's.
    for (const int kind : {5, 13}) {
        ProfileInput tds;
        tds.kind = kind;
        tds.server = QStringLiteral("127.0.0.1");
        tds.port = QStringLiteral("1");
        tds.user = QStringLiteral("sa");
        // Gives "tds 5" and "tds 13": separate names, so the second attempt does not run into the
        // profile stored by the first.
        tds.name = QStringLiteral("tds %1").arg(kind);
        const QString status = connectProfile(window, tds);
        EXPECT_TRUE(status.startsWith(QStringLiteral("Erro Durante a Conexão com Banco de Dados:")))
            << status.toStdString();
        // The first two are the ODBC driver manager's words for a driver library or data source it
        // cannot find, and the last is the application's own. Any of them would mean that the
        // attempt ended before reaching the network.
        for (const char *missing :
             {"Can't open lib", "Data source name not found", "no driver", "Não há driver"})
            EXPECT_FALSE(status.contains(QString::fromUtf8(missing))) << status.toStdString();
    }
}

// Two windows are open, and the one opened first is brought forward and then closed, so the checks
// cannot pass merely because the newest window is the active one.
TEST_F(ConnectTest, WindowItemsFollowTheirWindows)
{
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("um"))),
              QStringLiteral("Conexão Realizada com Sucesso"));
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("dois"))),
              QStringLiteral("Conexão Realizada com Sucesso"));
    TFQBuilder *first = window.findQueryWindow(QStringLiteral("Conexão - [um]"));
    ASSERT_NE(first, nullptr);

    // Calls the click's handler directly; the item's text is all it gets to find the window by.
    window.RzGroup1Items1Click(QStringLiteral("Conexão - [um]"));
    EXPECT_EQ(window.activeQueryWindow(), first);

    // The query window sits inside an MDI subwindow, and it is that parent which has to be closed.
    // Its item is expected to go at once, while the subwindow itself may take some more events.
    first->parentWidget()->close();
    EXPECT_EQ(items(window.RzGroup2), QStringList{QStringLiteral("Conexão - [dois]")});
    EXPECT_TRUE(waitFor([&] { return window.MdiArea->subWindowList().size() == 1; }));
}

TEST_F(ConnectTest, AProfileClickFillsTheDialogFromTheStoredProfile)
{
    ProfileInput input = sqliteProfile(QStringLiteral("cheio"));
    input.server = QStringLiteral("host");
    input.port = QStringLiteral("1433");
    input.user = QStringLiteral("usuario");
    input.password = QStringLiteral("senha-servidor");
    ASSERT_EQ(connectProfile(window, input), QStringLiteral("Conexão Realizada com Sucesso"));
    // Leaves another name in the dialog and cancels, so that the values checked next must come
    // from the stored profile and not from what the fields happened to hold.
    onNextModal<TFConexao>([&](TFConexao *dialog) {
        dialog->Edit6->setText(QStringLiteral("outra coisa"));
        dialog->reject();
    });
    window.SpeedButton1->click();

    onNextModal<TFConexao>([&](TFConexao *dialog) {
        // Compared field by field with the input, each of which has a value of its own, so two
        // fields swapped on the way would show.
        EXPECT_EQ(dialog->ComboBox1->currentIndex(), 15);
        EXPECT_EQ(dialog->Edit1->text(), input.server);
        EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("1433"));
        EXPECT_EQ(dialog->Edit5->text(), input.database);
        EXPECT_EQ(dialog->Edit3->text(), input.user);
        EXPECT_EQ(dialog->Edit4->text(), input.password);
        EXPECT_EQ(dialog->Edit6->text(), input.name);
        dialog->Button2->click();
    });
    window.RzGroup1->item(0)->setSelected(true);
    window.RzGroup1Items0Click(QStringLiteral("cheio"));
    // Cancelling the dialog reports nothing: the status text is left empty.
    EXPECT_TRUE(window.statusText().isEmpty());

    // A profile stored with its port left empty shows it empty again, not as 0.
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("sem porta"))),
              QStringLiteral("Conexão Realizada com Sucesso"));
    onNextModal<TFConexao>([&](TFConexao *dialog) {
        EXPECT_EQ(dialog->Edit2->text(), QString());
        EXPECT_EQ(dialog->Edit6->text(), QStringLiteral("sem porta"));
        dialog->Button2->click();
    });
    window.RzGroup1Items0Click(QStringLiteral("sem porta"));
}

// A server that takes the connection, says nothing, and hangs up after a while: a slow server.
class SilentServer
{
public:
    // Listens on the loopback address without naming a port, so the system picks a free one; the
    // tests read it back with serverPort().
    SilentServer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++accepted;
                // The socket is also the timer's context object: if it is destroyed within the 800
                // ms, the timer's call is dropped instead of reaching a dead socket.
                QTimer::singleShot(800, socket, [socket] { socket->abort(); });
            }
        });
    }
    QTcpServer server;
    // Lets a test wait until the client has really arrived. It grows in the test's own event loop,
    // so it can rise above 0 only while that loop is running.
    int accepted = 0;
};

// The attempt outlives first the dialog and then the window it was made for. Neither may be
// blocked by it, and its end must not bring up an error for a window the user has closed.
TEST_F(ConnectTest, TheWindowStaysUsableWhileASlowServerAnswersAndMayBeClosed)
{
    SilentServer slow;
    ASSERT_TRUE(slow.server.isListening());
    onNextModal<TFConexao>([&](TFConexao *dialog) {
        dialog->ComboBox1->setCurrentIndex(12);
        dialog->Edit1->setText(QStringLiteral("127.0.0.1"));
        dialog->Edit2->setText(QString::number(slow.server.serverPort()));
        dialog->Edit5->setText(QStringLiteral("postgres"));
        dialog->Edit6->setText(QStringLiteral("lenta"));
        dialog->Button1->click();
        // The UI thread is free: the server sees the attempt while this loop keeps running.
        EXPECT_TRUE(waitFor([&] { return slow.accepted > 0; }, 5000));
        EXPECT_TRUE(dialog->isConnecting());
        EXPECT_FALSE(dialog->Button1->isEnabled());
        EXPECT_EQ(window.statusText(), QStringLiteral("Aguarde Conectando ao Banco de Dados..."));
        // The connection is listed under its name while the attempt is still running, before it is
        // known whether it will succeed.
        EXPECT_EQ(items(window.RzGroup2), QStringList{QStringLiteral("Conexão - [lenta]")});
        // Closing the dialog does not give up the attempt: the window is still there afterwards
        // and is closed separately below.
        dialog->reject();
    });
    window.SpeedButton1->click();

    ASSERT_EQ(window.queryWindows().size(), 1);
    window.queryWindows().first()->parentWidget()->close();
    EXPECT_EQ(window.RzGroup2->count(), 0);
    EXPECT_TRUE(waitFor([&] { return window.MdiArea->subWindowList().isEmpty(); }));
    // With the window closed the dialog must stop counting as connecting, or its "Conectar" button
    // would remain disabled for the next profile.
    EXPECT_TRUE(waitFor([&] { return !window.FConexao->isConnecting(); }));
    EXPECT_TRUE(window.FConexao->Button1->isEnabled());

    // The attempt ends after the window is gone: nothing is reported for it.
    QTest::qWait(1500);
    // The wait of 1500 ms is longer than the server's 800 ms, so the hang-up has had time to
    // arrive and would show as an error here.
    EXPECT_FALSE(window.statusIsError()) << window.statusText().toStdString();
    EXPECT_TRUE(window.MdiArea->subWindowList().isEmpty());
}

// Logging out takes the connecting window away in the middle of its attempt, and the attempt's
// later end must find nothing to report to.
TEST_F(ConnectTest, LoggingOutWhileAWindowConnectsFreesItSafely)
{
    SilentServer slow;
    ASSERT_TRUE(slow.server.isListening());
    onNextModal<TFConexao>([&](TFConexao *dialog) {
        dialog->ComboBox1->setCurrentIndex(12);
        dialog->Edit1->setText(QStringLiteral("127.0.0.1"));
        dialog->Edit2->setText(QString::number(slow.server.serverPort()));
        dialog->Edit6->setText(QStringLiteral("lenta"));
        dialog->Button1->click();
        EXPECT_TRUE(waitFor([&] { return slow.accepted > 0; }, 5000));
        dialog->reject();
    });
    window.SpeedButton1->click();
    ASSERT_EQ(window.queryWindows().size(), 1);

    // Both handlers are set before the click, since the confirmation and the login dialog that
    // follows it open within the handling of that one click.
    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    onNextModal<TFLogin>([](TFLogin *dialog) { dialog->Button2->click(); });
    window.SpeedButton7->click();
    // Checked without waiting: by the time the logout click returns, the windows must be gone and
    // the dialog must no longer be connecting.
    EXPECT_TRUE(window.MdiArea->subWindowList().isEmpty());
    EXPECT_FALSE(window.FConexao->isConnecting());

    QTest::qWait(1500);
    // The text left by the logout still stands, so the abandoned attempt did not write over it
    // when it ended.
    EXPECT_EQ(window.statusText(), QStringLiteral("Aguarde..."));
    EXPECT_FALSE(window.statusIsError());
}

TEST_F(ConnectTest, AFailedStoreKeepsTheProfilesAlreadyLoaded)
{
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("antes"))),
              QStringLiteral("Conexão Realizada com Sucesso"));
    {
        // Someone takes the profile table away behind the program's back.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("break"));
        // A second connection to the store's own file. Renaming the table makes the program's next
        // statement on VQB_CONEXOES fail although the file itself is still sound.
        db.setDatabaseName(store.file());
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("ALTER TABLE VQB_CONEXOES RENAME TO VQB_FORA")));
    }
    // Qt wants no QSqlDatabase object left on a connection that is removed, which is why db lives
    // in the block that ends above.
    QSqlDatabase::removeDatabase(QStringLiteral("break"));

    const QString status = connectProfile(window, sqliteProfile(QStringLiteral("depois")));
    EXPECT_TRUE(window.statusIsError());
    // The status names the missing table, so the failure reported is the one provoked here and not
    // some other.
    EXPECT_TRUE(status.contains(QStringLiteral("VQB_CONEXOES"), Qt::CaseInsensitive)) << status.toStdString();
    // The failed store must not empty or reload the list: "antes" stays alone, and the single
    // window is still its own, none having opened for "depois".
    EXPECT_EQ(items(window.RzGroup1), QStringList{QStringLiteral("antes")});
    ASSERT_EQ(window.profiles().size(), 1);
    EXPECT_NE(window.findProfile(QStringLiteral("antes")), nullptr);
    EXPECT_EQ(window.queryWindows().size(), 1);
}

TEST_F(ConnectTest, AMissingSqliteFileIsRefusedAndNotCreated)
{
    ProfileInput input = sqliteProfile(QStringLiteral("digitado errado"));
    input.database = store.dir.filePath(QStringLiteral("nao-existe/dadso.db"));
    EXPECT_EQ(connectProfile(window, input),
              connectError + QStringLiteral("O Arquivo do Banco de Dados Não Existe: ") + input.database);
    EXPECT_TRUE(waitFor([&] { return window.MdiArea->subWindowList().isEmpty(); }));
    // By default SQLite creates a file that is missing when it opens it, so a mistyped path could
    // otherwise turn into a new empty database.
    EXPECT_FALSE(QFile::exists(input.database));
    EXPECT_EQ(window.RzGroup2->count(), 0);
}

// Connecting reads an SQLite file's schema: a file that is not a database fails to connect, as an
// unreachable server does, and an empty file is an empty database. Either file is left as it was.
TEST_F(ConnectTest, AnSqliteFileThatIsNotADatabaseFailsToConnectAndIsLeftAsItWas)
{
    // An SQLite database begins with a fixed header, which the text lacks. A file of zero bytes is
    // valid to SQLite and stands for a database without tables.
    const struct
    {
        const char *name;
        QByteArray content;
        bool connects;
    } cases[] = {
        {"texto", "Clientes da loja\nAna;São Paulo\nRui;Belo Horizonte\n", false},
        {"vazio", "", true},
    };
    QStringList names;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfileInput input = sqliteProfile(QString::fromUtf8(c.name));
        input.database = store.dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".db"));
        {
            QFile file(input.database);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
            // A time well in the past, so that any write would show.
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                         QFileDevice::FileModificationTime));
        }
        // Read back from the file instead of kept from the call above, as a file system may store
        // the time with less precision than it was given.
        const QDateTime modified = QFileInfo(input.database).lastModified();
        names << input.name;

        const QString status = connectProfile(window, input);
        if (c.connects) {
            EXPECT_EQ(status, QStringLiteral("Conexão Realizada com Sucesso"));
            // Exactly one window also shows that the failed attempt of the previous case left none
            // behind.
            ASSERT_EQ(window.queryWindows().size(), 1);
            // The window is closed before the file is examined, so that what its session does on
            // closing is covered by the comparison as well.
            window.queryWindows().first()->parentWidget()->close();
        } else {
            EXPECT_EQ(status,
                      connectError +
                          QStringLiteral("O Arquivo Está Danificado ou Não É um Banco de Dados SQLite: ") +
                          input.database);
            EXPECT_TRUE(window.statusIsError());
        }
        EXPECT_TRUE(waitFor([&] { return window.MdiArea->subWindowList().isEmpty(); }));
        EXPECT_EQ(window.RzGroup2->count(), 0);
        EXPECT_EQ(items(window.RzGroup1), names);
        EXPECT_NE(window.findProfile(input.name), nullptr);
        // Whatever the window opened on the file is closed by now.
        ASSERT_TRUE(RetiredSessions::joinAll(10000));
        QFile file(input.database);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.content);
        // The time is compared besides the content, as rewriting the same bytes would change
        // nothing but the time.
        EXPECT_EQ(QFileInfo(input.database).lastModified(), modified);
    }
}

// A name of blanks counts as no name. Both are refused with an error before a profile or a window
// comes into being.
TEST_F(ConnectTest, AProfileNeedsANameBeforeAnythingIsStored)
{
    for (const char *name : {"", "   "}) {
        EXPECT_EQ(connectProfile(window, sqliteProfile(QString::fromUtf8(name))),
                  QStringLiteral("Informe o Nome da Conexão"));
        EXPECT_TRUE(window.statusIsError());
        EXPECT_EQ(window.RzGroup1->count(), 0);
        EXPECT_TRUE(window.profiles().isEmpty());
        EXPECT_TRUE(window.MdiArea->subWindowList().isEmpty());
    }
}

TEST_F(ConnectTest, ClosingTheMainWindowEndsTheProgramWithTheResultViewerOpen)
{
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("Local"))),
              QStringLiteral("Conexão Realizada com Sucesso"));
    TFQBuilder *query = window.queryWindows().first();
    // Opens the result viewer, a second visible window. Qt normally ends the event loop when the
    // last window closes, so a viewer left open could keep the program running.
    query->SpeedButton7->click();
    ASSERT_TRUE(query->DetailForm && query->DetailForm->isVisible());
    // The program's event loop ends when the main window closes; the viewer does not hold it.
    bool stuck = false;
    // Queued so that the close happens inside exec() below; closing the window beforehand would
    // have no running loop to end.
    QTimer::singleShot(0, &window, [this] { window.close(); });
    // Keeps a failure from hanging the test run: after five seconds the loop is ended with code 1,
    // whereas a normal end gives 0.
    QTimer::singleShot(5000, qApp, [&stuck] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(stuck);
}

// "Conectar" on a profile whose window is open stores the profile and only brings that window forward:
// the dialog stays open on the profile, and "Cancelar" closes it.
TEST_F(ConnectTest, ConectarOnAProfileWhoseWindowIsOpenShowsItAndKeepsTheDialog)
{
    const QString success = QStringLiteral("Conexão Realizada com Sucesso");
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("Local"))), success);
    // Taken right after connecting, when the new window is the active one; the same is done for
    // "Outra", which leaves that one in front.
    TFQBuilder *local = window.activeQueryWindow();
    ASSERT_EQ(connectProfile(window, sqliteProfile(QStringLiteral("Outra"))), success);
    TFQBuilder *other = window.activeQueryWindow();
    ASSERT_NE(local, other);
    const double id = window.findProfile(QStringLiteral("Local"))->id;

    // Noted inside the handler, because the dialog has closed again by the time the click returns
    // and the checks run.
    bool open = false;
    TFQBuilder *shown = nullptr;
    onNextModal<TFConexao>([&](TFConexao *dialog) {
        EXPECT_EQ(dialog->Edit6->text(), QStringLiteral("Local"));
        dialog->Edit3->setText(QStringLiteral("outro"));
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        open = dialog->isVisible();
        shown = window.activeQueryWindow();
        // Closes the dialog that "Conectar" left open; until then the itemClicked signal emitted
        // below does not return.
        QTest::mouseClick(dialog->Button2, Qt::LeftButton);
    });
    const QList<QListWidgetItem *> item =
        window.RzGroup1->findItems(QStringLiteral("Local"), Qt::MatchExactly);
    ASSERT_EQ(item.size(), 1);
    emit window.RzGroup1->itemClicked(item.first());
    EXPECT_TRUE(open);
    // "Outra" was in front before the click, so finding "Local" here means that the window was
    // really switched.
    EXPECT_EQ(shown, local);
    EXPECT_FALSE(window.FConexao->isVisible());
    EXPECT_EQ(window.activeQueryWindow(), local);
    // The same two windows in the order they were opened: "Conectar" added no third one for the
    // profile.
    EXPECT_EQ(window.queryWindows(), (QList<TFQBuilder *>{local, other}));
    EXPECT_EQ(window.findProfile(QStringLiteral("Local"))->id, id);
    EXPECT_EQ(window.findProfile(QStringLiteral("Local"))->usuario, QStringLiteral("outro"));
    EXPECT_FALSE(window.statusIsError()) << window.statusText().toStdString();
}

} // namespace
