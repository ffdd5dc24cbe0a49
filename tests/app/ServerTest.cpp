#include "AppTestSupport.h"
#include "app/Conexao.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;
using lumora::test::TestServer;

// Built once per server: APP_SERVER names it, APP_SERVER_KIND is its index in the connection dialog.
#ifndef APP_SERVER
#define APP_SERVER PostgreSQL
#define APP_SERVER_KIND 12
#endif
#define APP_CAT2(a, b) a##b
#define APP_CAT(a, b) APP_CAT2(a, b)

namespace {

// The connection dialog's input for the test server, as the profile "Servidor".
ProfileInput serverProfile(const dac::ConnectionSettings &server)
{
    ProfileInput input;
    input.kind = APP_SERVER_KIND;
    input.server = server.server;
    input.port = QString::number(server.port);
    input.database = server.database;
    input.user = server.user;
    input.password = server.password;
    input.name = QStringLiteral("Servidor");
    return input;
}

constexpr TestServer kServer = TestServer::APP_SERVER;

AccountStoreSettings serverStore()
{
    const dac::ConnectionSettings server = lumora::test::serverSettings(kServer);
    AccountStoreSettings s;
    s.providerName = server.providerName;
    s.server = server.server;
    s.port = server.port;
    s.database = server.database;
    s.user = server.user;
    s.password = server.password;
    return s;
}

// The whole store road in one test: register, log in, store a profile, restart, log in again.
TEST(APP_CAT(APP_SERVER, AccountStore), AccountsAndProfilesAreCommittedAndHoldNoSecretsInClear)
{
    LUMORA_REQUIRE_SERVER(kServer);
    SqliteStore files; // only for the profile's own SQLite database
    const QString login =
        lumora::test::uniqueObjectName(QStringLiteral("conta")) + QStringLiteral("@example.com");
    {
        TFQB window(serverStore());
        window.show();
        registerAndLogIn(window, login, QStringLiteral("senha-srv-1"));
        ASSERT_EQ(window.statusText(), QStringLiteral("Login Realizado com Sucesso"));
        ProfileInput input;
        input.database = files.dir.filePath(QStringLiteral("dados.db"));
        input.password = QStringLiteral("segredo-srv");
        input.name = QStringLiteral("local");
        ASSERT_EQ(connectProfile(window, input), QStringLiteral("Conexão Realizada com Sucesso"));

        logIn(window, login, QStringLiteral("senha-errada"));
        EXPECT_EQ(window.statusText(), QStringLiteral("Login e Senha Inválida..."));
    }

    TFQB restarted(serverStore());
    restarted.show();
    logIn(restarted, login, QStringLiteral("senha-srv-1"));
    ASSERT_EQ(restarted.statusText(), QStringLiteral("Login Realizado com Sucesso"));
    ASSERT_EQ(restarted.RzGroup1->count(), 1);
    EXPECT_EQ(restarted.RzGroup1->item(0)->text(), QStringLiteral("local"));
    ASSERT_NE(restarted.findProfile(QStringLiteral("local")), nullptr);
    EXPECT_EQ(restarted.findProfile(QStringLiteral("local"))->senha, QStringLiteral("segredo-srv"));

    dac::Connection peek(lumora::test::serverSettings(kServer));
    dac::Query q(peek);
    q.setSql(
        QStringLiteral("SELECT c.SENHA, p.SENHA FROM VQB_CONTAS c JOIN VQB_CONEXOES p ON p.ID_LOGIN = c.ID "
                       "WHERE c.LOGIN = :LOGIN"));
    q.setParam(QStringLiteral("LOGIN"), login);
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(q.value(1).toString().contains(QStringLiteral("segredo")));
    EXPECT_FALSE(QByteArray::fromBase64(q.value(1).toString().toLatin1()).contains("segredo"));
}

TEST(APP_CAT(APP_SERVER, AccountStore), SavedQueriesKeepOneRowPerExactName)
{
    LUMORA_REQUIRE_SERVER(kServer);
    AccountStore store(serverStore());
    checkSavedQueries(store,
                      lumora::test::uniqueObjectName(QStringLiteral("sq")) + QStringLiteral("@example.com"));
}

TEST(APP_CAT(APP_SERVER, Connect), AQueryWindowConnectsToTheServer)
{
    LUMORA_REQUIRE_SERVER(kServer);
    const dac::ConnectionSettings server = lumora::test::serverSettings(kServer);
    SqliteStore store;
    TFQB window(store.settings());
    window.show();
    registerAndLogIn(window, QStringLiteral("srv@example.com"), QStringLiteral("senha123"));

    ProfileInput input = serverProfile(server);
    EXPECT_EQ(connectProfile(window, input), QStringLiteral("Conexão Realizada com Sucesso"));
    ASSERT_EQ(window.RzGroup2->count(), 1);
    EXPECT_EQ(window.RzGroup2->item(0)->text(), QStringLiteral("Conexão - [Servidor]"));
    ASSERT_NE(window.findQueryWindow(QStringLiteral("Conexão - [Servidor]")), nullptr);

    // A wrong password on the same server: the server's refusal, and no second window.
    input.password = QStringLiteral("errada");
    input.name = QStringLiteral("Servidor errado");
    const QString status = connectProfile(window, input);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Erro Durante a Conexão com Banco de Dados:")))
        << status.toStdString();
    EXPECT_TRUE(waitFor([&] { return window.MdiArea->subWindowList().size() == 1; }));
    EXPECT_EQ(window.RzGroup2->count(), 1);
}

// Two programs on the server's store; names are compared exactly, whatever the server's collation says.
TEST(APP_CAT(APP_SERVER, AccountStore), SavingUnderAnotherQuerysNameAsksFirst)
{
    LUMORA_REQUIRE_SERVER(kServer);
    SqliteStore files; // only for the profile's own SQLite database
    checkSavingOverAnotherQuery(serverStore(),
                                lumora::test::uniqueObjectName(QStringLiteral("duas")) +
                                    QStringLiteral("@example.com"),
                                files.dir.filePath(QStringLiteral("dados.db")));
}

// An SQLite window opened first and the server's second: the message of a failed command in the second
// holds the focus on the status line's OK button, and clearing it, by OK or by the next command, leaves
// the second window active, so that the next command acts on it. With no window active, none becomes
// active.
TEST(APP_CAT(APP_SERVER, StatusLine), ClearingAMessageLeavesTheWindowThatWasActiveWhenItCame)
{
    LUMORA_REQUIRE_SERVER(kServer);
    const dac::ConnectionSettings server = lumora::test::serverSettings(kServer);
    SqliteStore store;
    TFQB shell(store.settings());
    shell.show();
    // What the desktop does when a dialog closes: the main window is active again.
    const auto activate = [&] {
        shell.activateWindow();
        return waitFor([&] { return QApplication::activeWindow() == &shell; });
    };
    registerAndLogIn(shell, QStringLiteral("ok@example.com"), QStringLiteral("senha123"));
    ProfileInput local;
    local.database = store.dir.filePath(QStringLiteral("dados.db"));
    local.name = QStringLiteral("Local");
    const ProfileInput remote = serverProfile(server);
    const QString success = QStringLiteral("Conexão Realizada com Sucesso");
    ASSERT_EQ(connectProfile(shell, local), success);
    ASSERT_EQ(connectProfile(shell, remote), success);
    ASSERT_TRUE(activate());
    TFQBuilder *first = shell.findQueryWindow(QStringLiteral("Conexão - [Local]"));
    TFQBuilder *second = shell.findQueryWindow(QStringLiteral("Conexão - [Servidor]"));
    ASSERT_TRUE(first && second);

    // A click on the window's "Janelas" item, then on its editor, and the text typed.
    const auto typeInto = [&](TFQBuilder *window, const QString &text) {
        const QList<QListWidgetItem *> item =
            shell.RzGroup2->findItems(window->windowTitle(), Qt::MatchExactly);
        ASSERT_EQ(item.size(), 1);
        shell.RzGroupBar1->setCurrentWidget(shell.RzGroup2);
        QTest::mouseClick(shell.RzGroup2->viewport(), Qt::LeftButton, {},
                          shell.RzGroup2->visualItemRect(item.first()).center());
        ASSERT_EQ(shell.activeQueryWindow(), window);
        QTest::mouseClick(window->AdvMemo1->viewport(), Qt::LeftButton);
        window->AdvMemo1->selectAll();
        QTest::keyClicks(window->AdvMemo1, text);
        ASSERT_EQ(window->AdvMemo1->text(), text);
    };
    // "Salvar" on the toolbar, the name typed into the question.
    const auto save = [&](const QString &name) {
        onNextModal<QInputDialog>([name](QInputDialog *box) {
            box->setTextValue(name);
            box->accept();
        });
        QTest::mouseClick(shell.SpeedButton8, Qt::LeftButton);
        ASSERT_TRUE(activate());
    };
    const struct
    {
        const char *what;
        bool clickOk; // else the next "Salvar" clears the message
        QString name;
    } roads[] = {
        {"OK, then Salvar", true, QStringLiteral("Consulta")},
        {"Salvar while the message shows", false, QStringLiteral("Outra consulta")},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.what);
        const QString sql = QStringLiteral("SELECT '%1'").arg(road.name);
        ASSERT_NO_FATAL_FAILURE(typeInto(first, QStringLiteral("SELECT 'local'")));
        ASSERT_NO_FATAL_FAILURE(typeInto(second, sql));
        const QString caption = second->windowTitle();

        ASSERT_NO_FATAL_FAILURE(save(QString()));
        ASSERT_EQ(shell.statusText(), QStringLiteral("Nome Inválido..."));
        ASSERT_TRUE(waitFor([&] { return shell.Button1->hasFocus(); }));
        EXPECT_EQ(shell.activeQueryWindow(), second);
        if (road.clickOk) {
            QTest::mouseClick(shell.Button1, Qt::LeftButton);
            EXPECT_FALSE(shell.statusIsError());
            EXPECT_EQ(shell.activeQueryWindow(), second);
        }

        ASSERT_NO_FATAL_FAILURE(save(road.name));
        EXPECT_FALSE(shell.statusIsError()) << shell.statusText().toStdString();
        EXPECT_EQ(shell.activeQueryWindow(), second);
        EXPECT_EQ(second->windowTitle(), road.name) << caption.toStdString();
        EXPECT_EQ(first->windowTitle(), QStringLiteral("Conexão - [Local]"));
        EXPECT_FALSE(first->AdvMemo1->text().isEmpty());
        QStringList saved;
        for (const SavedQuery &query : shell.store().savedQueries(second->ConnectionID))
            if (query.nome == road.name)
                saved << query.sql;
        EXPECT_EQ(saved, QStringList{sql});
        EXPECT_TRUE(shell.store().savedQueries(first->ConnectionID).isEmpty());
    }

    // No window active: a command that needs one says so, and OK makes none active.
    shell.MdiArea->setActiveSubWindow(nullptr);
    ASSERT_EQ(shell.activeQueryWindow(), nullptr);
    QTest::mouseClick(shell.SpeedButton9, Qt::LeftButton);
    ASSERT_EQ(shell.statusText(),
              QStringLiteral("Selecione uma das Janelas Ativa de Conexão com o Banco de Dados..."));
    ASSERT_TRUE(waitFor([&] { return shell.Button1->hasFocus(); }));
    QTest::mouseClick(shell.Button1, Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_FALSE(shell.statusIsError());
    EXPECT_EQ(shell.activeQueryWindow(), nullptr);
    EXPECT_EQ(shell.MdiArea->activeSubWindow(), nullptr);
}

} // namespace
