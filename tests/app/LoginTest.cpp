/*
 * Drives the main window through registering, logging in, saving connection profiles and logging
 * out, on a SQLite store that belongs to the test. Dialogs are modal: a handler is set with
 * onNextModal first, and the click that opens the dialog returns once the handler has closed it.
 * Results are read from the status text, the account number and the two lists of the window. Tests
 * about what survives a restart or what lies on disk replace the window while keeping the store,
 * or read the store file over a connection of their own.
 */
#include "app/Login.h"

#include "AppTestSupport.h"
#include "app/Conexao.h"
#include "app/PQB.h"
#include "app/QBuilder.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Gives each test a fresh store and a visible main window on it.
class LoginTest : public ::testing::Test
{
protected:
    SqliteStore store;
    // Declared after store, because it is built from the store's settings and must be destroyed
    // before the store goes. A test may reset it and build another on the same settings to act out
    // a restart.
    std::unique_ptr<TFQB> window = std::make_unique<TFQB>(store.settings());
    void SetUp() override { window->show(); }

    QStringList items(QListWidget *group)
    {
        QStringList texts;
        for (int i = 0; i < group->count(); ++i)
            texts << group->item(i)->text();
        return texts;
    }

    // Reads one column of the store's file directly, the way anyone holding the file could.
    QStringList storedColumn(const QString &sql)
    {
        QStringList values;
        {
            // A connection name of its own keeps this apart from other connections in the process.
            // The inner braces matter: the query and the database handle must be gone before
            // removeDatabase, or Qt warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(store.file());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // The statement need not be a SELECT. An UPDATE runs as well, and as it yields no rows
            // the returned list is empty.
            EXPECT_TRUE(q.exec(sql));
            while (q.next())
                values << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return values;
    }
};

TEST_F(LoginTest, RegistrationRefusesBadInputWithItsMessage)
{
    // Takes the login that the last case tries to register a second time.
    registerAccount(*window, QStringLiteral("existe@example.com"), QStringLiteral("12345"),
                    QStringLiteral("12345"));
    // The rows also fix which refusal wins when several apply. With three empty fields the missing
    // e-mail is reported, not the short password. With an empty login and "abcde" against "abcdf",
    // the differing confirmation is reported, not the missing e-mail. "abcd" has four characters,
    // one below the minimum.
    const struct
    {
        const char *login, *password, *confirmation;
        QString message;
    } cases[] = {
        {"", "", "", QStringLiteral("Informe Seu E-Mail")},
        {"a@example.com", "abcde", "abcdf", QStringLiteral("Senha Diferente da Confirmação")},
        {"", "abcde", "abcdf", QStringLiteral("Senha Diferente da Confirmação")},
        {"a@example.com", "abcd", "abcd", QStringLiteral("Informe uma Senha com no Mínimo 5 Digitos")},
        {"existe@example.com", "outra1", "outra1",
         QStringLiteral("Login Já Existente, Se Você Esqueceu sua Senha, Envie um E-Mail para ") +
             TFLogin::supportAddress() +
             QStringLiteral(" com o assunto NOVA SENHA VQB, Para Receber um E-Mail com uma Nova Senha")},
    };
    for (const auto &c : cases) {
        const QString status =
            registerAccount(*window, QString::fromUtf8(c.login), QString::fromUtf8(c.password),
                            QString::fromUtf8(c.confirmation));
        EXPECT_EQ(status, c.message) << c.login << " / " << c.password;
    }
}

TEST_F(LoginTest, RegistrationKeepsTheDialogOpenAndThenOffersTheNewLogin)
{
    // Runs inside the click on SpeedButton7 further down. One showing of the dialog serves for a
    // refused attempt, a successful one and the return to the login page.
    onNextModal<TFLogin>([this](TFLogin *dialog) {
        dialog->PageControl1->setCurrentIndex(1);
        dialog->Edit3->setText(QStringLiteral("novo"));
        dialog->Edit4->setText(QStringLiteral("abcd"));
        dialog->Edit5->setText(QStringLiteral("abcd"));
        // Login and confirmation are in order here, so the four-character password is the sole
        // reason for refusal.
        dialog->Button3->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(window->statusIsError());
        EXPECT_EQ(dialog->Edit3->text(), QStringLiteral("novo")); // fields stay as typed
        // Any non-empty text is a login, and five characters are enough.
        dialog->Edit4->setText(QStringLiteral("abcde"));
        dialog->Edit5->setText(QStringLiteral("abcde"));
        dialog->Button3->click();
        // The earlier refusal no longer stands beside a registration that worked.
        EXPECT_FALSE(window->statusIsError());
        EXPECT_EQ(window->statusText(), QString());
        // After a registration that worked, the dialog turns to its login page with the new login
        // filled in.
        EXPECT_EQ(dialog->PageControl1->currentIndex(), 0);
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("novo"));
        // 0.0 means that nobody is logged in. Registering creates the account but does not log in
        // with it.
        EXPECT_EQ(window->FLogin->AccountID, 0.0);
        // Leaves the dialog without logging in, which the check after the click confirms.
        dialog->Button2->click();
    });
    window->SpeedButton7->click();
    EXPECT_EQ(window->FLogin->AccountID, 0.0);

    // The next showing keeps the login, empties the passwords and reopens on the last page.
    onNextModal<TFLogin>([](TFLogin *dialog) {
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("novo"));
        EXPECT_TRUE(dialog->Edit2->text().isEmpty());
        EXPECT_TRUE(dialog->Edit4->text().isEmpty());
        dialog->Edit2->setText(QStringLiteral("abcde"));
        // The password registered in the first showing is accepted, so the account was really
        // stored and not merely reported.
        dialog->Button1->click();
    });
    window->SpeedButton7->click();
    EXPECT_GT(window->FLogin->AccountID, 0.0);
    EXPECT_EQ(window->statusText(), QStringLiteral("Login Realizado com Sucesso"));
    // A new account has no connection profiles, so the list stays empty after login.
    EXPECT_EQ(window->RzGroup1->count(), 0);
}

TEST_F(LoginTest, WrongPasswordOrUnknownLoginIsRefused)
{
    registerAccount(*window, QStringLiteral("ana@example.com"), QStringLiteral("certa123"),
                    QStringLiteral("certa123"));
    // Covers a wrong password, an unknown login with a password that exists for another account,
    // and a known login with an empty password. The three get the same text, so the status does
    // not tell whether the login exists.
    for (const auto &[login, password] :
         {std::pair{"ana@example.com", "errada123"}, std::pair{"ninguem", "certa123"},
          std::pair{"ana@example.com", ""}}) {
        logIn(*window, QString::fromUtf8(login), QString::fromUtf8(password));
        EXPECT_EQ(window->statusText(), QStringLiteral("Login e Senha Inválida...")) << login << password;
        EXPECT_TRUE(window->statusIsError());
        EXPECT_EQ(window->FLogin->AccountID, 0.0);
    }
}

TEST_F(LoginTest, ProfilesComeBackAfterRestartWithTheirPasswords)
{
    registerAndLogIn(*window, QStringLiteral("bia@example.com"), QStringLiteral("senha-forte"));
    // The server passwords differ by name, "servidor-primeira" and "servidor-segunda", so the
    // dialog opened later shows whether it was filled from the right profile.
    for (const char *name : {"primeira", "segunda"}) {
        ProfileInput input;
        input.database = store.dir.filePath(QStringLiteral("dados.db"));
        input.password = QStringLiteral("servidor-%1").arg(QString::fromUtf8(name));
        input.name = QString::fromUtf8(name);
        input.port = QStringLiteral("5432");
        connectProfile(*window, input);
    }
    // The old window goes before the new one is built. What the new window knows can then come
    // from the store alone, not from lists or keys held in memory.
    window.reset();

    window = std::make_unique<TFQB>(store.settings());
    window->show();
    // The profiles are tied to the account, so a fresh login has to come before the list is
    // checked.
    logIn(*window, QStringLiteral("bia@example.com"), QStringLiteral("senha-forte"));
    ASSERT_EQ(window->statusText(), QStringLiteral("Login Realizado com Sucesso"));
    EXPECT_EQ(items(window->RzGroup1), (QStringList{QStringLiteral("primeira"), QStringLiteral("segunda")}));

    // Set before the profile is chosen, because choosing it opens the connection dialog. The
    // password is compared in its original form, which shows that it can be recovered from the
    // store after a restart.
    onNextModal<TFConexao>([](TFConexao *dialog) {
        EXPECT_EQ(dialog->Edit4->text(), QStringLiteral("servidor-segunda"));
        EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("5432"));
        EXPECT_EQ(dialog->ComboBox1->currentIndex(), 15);
        dialog->Button2->click();
    });
    window->RzGroup1Items0Click(QStringLiteral("segunda"));
}

TEST_F(LoginTest, ADamagedAccountKeyIsRefusedInPortugueseAndNobodyIsLoggedIn)
{
    registerAccount(*window, QStringLiteral("ana@example.com"), QStringLiteral("certa123"),
                    QStringLiteral("certa123"));
    // Overwrites the stored key through the helper's ability to run an UPDATE; the empty list it
    // returns is not needed. The password column is left alone.
    storedColumn(QStringLiteral("UPDATE VQB_CONTAS SET SAL_CHAVE = 'estragado'"));
    // The password is the right one, so the refusal has to come from the damaged key. The message
    // expected differs from that for a wrong password.
    logIn(*window, QStringLiteral("ana@example.com"), QStringLiteral("certa123"));
    EXPECT_EQ(window->statusText(), QStringLiteral("A Chave da Conta Está Danificada no Cadastro..."));
    EXPECT_TRUE(window->statusIsError());
    EXPECT_EQ(window->FLogin->AccountID, 0.0);
}

// A store file whose header has been overwritten: logging in, or registering, says in Portuguese that the
// store cannot be read and which file it is, and leaves the file as it was for the user to look at.
TEST_F(LoginTest, AnUnreadableStoreFileIsNamedAndLeftAsItWas)
{
    // Makes sure that the store file exists with an account in it before it is damaged.
    registerAccount(*window, QStringLiteral("ana@example.com"), QStringLiteral("certa123"),
                    QStringLiteral("certa123"));
    // Closes the window so that it does not hold the store while the file is changed underneath.
    window.reset();
    QByteArray damaged;
    {
        QFile file(store.file());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // ReadWrite does not truncate, so just the first 19 bytes change and the rest of the
        // database stays. That covers the 16-byte signature with which an SQLite file begins.
        file.write("nada de SQLite aqui");
        // Back to the start, so that the copy kept for comparison holds the whole file and not
        // merely what follows the overwritten part.
        ASSERT_TRUE(file.seek(0));
        damaged = file.readAll();
        // A time well in the past, so that any write would show.
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    // Read back from the closed file instead of reusing the computed time, since a file system may
    // store times more coarsely.
    const QDateTime modified = QFileInfo(store.file()).lastModified();

    window = std::make_unique<TFQB>(store.settings());
    window->show();
    const QString unreadable = QStringLiteral("Não Foi Possível Ler o Cadastro de Contas. O Arquivo Está "
                                              "Danificado ou Não É um Banco de Dados SQLite: ") +
                               store.file();
    logIn(*window, QStringLiteral("ana@example.com"), QStringLiteral("certa123"));
    EXPECT_EQ(window->statusText(), unreadable);
    EXPECT_TRUE(window->statusIsError());
    EXPECT_EQ(window->FLogin->AccountID, 0.0);
    // Registering has to stop at the same message. A store quietly created anew would let this
    // succeed and lose the existing accounts.
    EXPECT_EQ(registerAccount(*window, QStringLiteral("rui@example.com"), QStringLiteral("outra123"),
                              QStringLiteral("outra123")),
              unreadable);

    // The window is closed before the file is compared, so a write made while closing would be
    // noticed too.
    window.reset();
    QFile file(store.file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    // Equal bytes alone would not reveal a file rewritten with the same content; the modification
    // time set three days back does.
    EXPECT_EQ(QFileInfo(store.file()).lastModified(), modified);
}

TEST_F(LoginTest, TheStoreHoldsNoPasswordInClear)
{
    registerAndLogIn(*window, QStringLiteral("cris@example.com"), QStringLiteral("minha-senha"));
    ProfileInput input;
    input.database = store.dir.filePath(QStringLiteral("dados.db"));
    input.password = QStringLiteral("segredo-do-servidor");
    input.name = QStringLiteral("perfil");
    connectProfile(*window, input);

    const QStringList accounts = storedColumn(QStringLiteral("SELECT SENHA FROM VQB_CONTAS"));
    ASSERT_EQ(accounts.size(), 1);
    // The prefix marks an encoded Argon2id hash. A login can be checked against it, but the
    // password is not kept in it.
    EXPECT_TRUE(accounts[0].startsWith(QStringLiteral("$argon2id$"))) << accounts[0].toStdString();
    EXPECT_FALSE(accounts[0].contains(QStringLiteral("minha-senha")));

    const QStringList servers = storedColumn(QStringLiteral("SELECT SENHA FROM VQB_CONEXOES"));
    ASSERT_EQ(servers.size(), 1);
    // A server password must be recoverable, so it cannot be a hash like the account's. Looking
    // for a fragment catches a value stored partly in clear, and the decoded check below catches
    // one that was merely put into Base64.
    EXPECT_FALSE(servers[0].contains(QStringLiteral("segredo")));
    EXPECT_FALSE(QByteArray::fromBase64(servers[0].toLatin1()).contains("segredo"));
}

TEST_F(LoginTest, AnotherAccountCannotOpenTheServerPasswords)
{
    // Both accounts share one store; the second one's key must not open the first one's secret.
    AccountStore shared(store.settings());
    shared.accountInsert(QStringLiteral("um"), QStringLiteral("senha-um"));
    shared.accountInsert(QStringLiteral("dois"), QStringLiteral("senha-dois"));
    // Besides returning the account's number, this check decides whose secrets the store can open
    // from here on, as the end of the test shows.
    const double one = shared.accountCheck(QStringLiteral("um"), QStringLiteral("senha-um"));
    ConnectionProfile p;
    p.idLogin = one;
    p.descricao = QStringLiteral("x");
    p.senha = QStringLiteral("segredo");
    shared.profileInsert(p);
    // Has to be read while the first account is the one checked. It proves that the profile exists
    // and its password opens, so the empty value below cannot come from a failed insert.
    ASSERT_EQ(shared.profiles(one).value(0).senha, QStringLiteral("segredo"));

    // Logging in as the second account on the same store object replaces the first one. The
    // profile of the first is then asked for by number, and its password comes back empty.
    ASSERT_GT(shared.accountCheck(QStringLiteral("dois"), QStringLiteral("senha-dois")), 0.0);
    EXPECT_TRUE(shared.profiles(one).value(0).senha.isEmpty());
}

TEST_F(LoginTest, LogoutNoKeepsEverythingAndYesClearsEverything)
{
    registerAndLogIn(*window, QStringLiteral("dani@example.com"), QStringLiteral("senha123"));
    ProfileInput input;
    input.database = store.dir.filePath(QStringLiteral("dados.db"));
    input.name = QStringLiteral("local");
    ASSERT_EQ(connectProfile(*window, input), QStringLiteral("Conexão Realizada com Sucesso"));
    // Kept to show that answering No leaves the same account logged in, not just some account.
    const double account = window->FLogin->AccountID;

    // With an account logged in, SpeedButton7 asks about logging out instead of opening the login
    // dialog.
    onNextModal<QMessageBox>([](QMessageBox *box) {
        EXPECT_EQ(box->text(), QStringLiteral("Deseja Realizar o Logout?"));
        box->button(QMessageBox::No)->click();
    });
    window->SpeedButton7->click();
    EXPECT_EQ(window->FLogin->AccountID, account);
    EXPECT_EQ(items(window->RzGroup1), QStringList{QStringLiteral("local")});
    EXPECT_EQ(items(window->RzGroup2), QStringList{QStringLiteral("Conexão - [local]")});
    EXPECT_EQ(window->queryWindows().size(), 1);
    // The profile list survived the disconnection: a click still fills the dialog.
    ASSERT_NE(window->findProfile(QStringLiteral("local")), nullptr);

    // One click brings up two modal dialogs in turn: the question and, after Yes, the login
    // dialog. Both handlers must be in place before the click, because it does not return until
    // the second dialog is closed.
    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    onNextModal<TFLogin>([](TFLogin *dialog) { dialog->Button2->click(); });
    window->SpeedButton7->click();
    // Closing the login dialog unused leaves nobody logged in. Profiles, open connections and
    // query windows of the former account have to be gone by then, both from the lists shown and
    // from the profiles held in memory.
    EXPECT_EQ(window->FLogin->AccountID, 0.0);
    EXPECT_EQ(window->RzGroup1->count(), 0);
    EXPECT_EQ(window->RzGroup2->count(), 0);
    EXPECT_TRUE(window->MdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(window->profiles().isEmpty());
    EXPECT_EQ(window->statusText(), QStringLiteral("Aguarde..."));
}

} // namespace
