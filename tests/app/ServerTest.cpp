#include "AppTestSupport.h"
#include "app/Conexao.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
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

    ProfileInput input;
    input.kind = APP_SERVER_KIND;
    input.server = server.server;
    input.port = QString::number(server.port);
    input.database = server.database;
    input.user = server.user;
    input.password = server.password;
    input.name = QStringLiteral("Servidor");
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

} // namespace
