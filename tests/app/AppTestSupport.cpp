#include "AppTestSupport.h"

#include "app/Conexao.h"
#include "app/Login.h"
#include "app/PQB.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace apptest {

bool waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    return QTest::qWaitFor(pred, timeoutMs);
}

AccountStoreSettings SqliteStore::settings() const
{
    AccountStoreSettings s;
    s.providerName = QStringLiteral("SQLite");
    s.database = file();
    return s;
}

SqliteStore::SqliteStore()
{
    QFile(dir.filePath(QStringLiteral("dados.db"))).open(QIODevice::WriteOnly);
}

QString SqliteStore::file() const
{
    return dir.filePath(QStringLiteral("contas.db"));
}

namespace {
void answerLogoutThen(TFQB &window, std::function<void(TFLogin *)> onLogin)
{
    // "Sim" to the logout question, then "Não" to each open window's question about its unsaved work.
    if (window.FLogin->AccountID > 0) {
        auto *timer = new QTimer(qApp);
        auto elapsed = std::make_shared<int>(0);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed] {
            *elapsed += 10;
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible()) {
                const bool logout = box->text() == QStringLiteral("Deseja Realizar o Logout?");
                box->button(logout ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (qobject_cast<TFLogin *>(modal) || *elapsed > 20000) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }
    onNextModal<TFLogin>(std::move(onLogin));
}
} // namespace

void logIn(TFQB &window, const QString &login, const QString &password)
{
    answerLogoutThen(window, [login, password](TFLogin *dialog) {
        dialog->PageControl1->setCurrentIndex(0);
        dialog->Edit1->setText(login);
        dialog->Edit2->setText(password);
        dialog->Button1->click();
    });
    window.SpeedButton7->click();
}

QString registerAccount(TFQB &window, const QString &login, const QString &password,
                        const QString &confirmation)
{
    QString status;
    answerLogoutThen(window, [&window, &status, login, password, confirmation](TFLogin *dialog) {
        dialog->PageControl1->setCurrentIndex(1);
        dialog->Edit3->setText(login);
        dialog->Edit4->setText(password);
        dialog->Edit5->setText(confirmation);
        dialog->Button3->click();
        status = window.statusText();
        dialog->Button4->click();
    });
    window.SpeedButton7->click();
    return status;
}

void registerAndLogIn(TFQB &window, const QString &login, const QString &password)
{
    registerAccount(window, login, password, password);
    logIn(window, login, password);
}

QString connectProfile(TFQB &window, const ProfileInput &input)
{
    onNextModal<TFConexao>([&window, input](TFConexao *dialog) {
        dialog->ComboBox1->setCurrentIndex(input.kind);
        dialog->Edit1->setText(input.server);
        dialog->Edit2->setText(input.port);
        dialog->Edit5->setText(input.database);
        dialog->Edit3->setText(input.user);
        dialog->Edit4->setText(input.password);
        dialog->Edit6->setText(input.name);
        dialog->Button1->click();
        waitFor([&] { return !dialog->isVisible() || window.statusIsError(); });
        if (dialog->isVisible())
            dialog->reject();
    });
    // A stored profile is reached through its own item, as a user reconnecting it would; the
    // new-connection button starts empty and asks before rewriting another profile's name.
    const QList<QListWidgetItem *> stored = window.RzGroup1->findItems(input.name, Qt::MatchExactly);
    if (stored.isEmpty())
        window.SpeedButton1->click();
    else
        emit window.RzGroup1->itemClicked(stored.last());
    return window.statusText();
}

void checkSavedQueries(AccountStore &store, const QString &login)
{
    store.accountInsert(login, QStringLiteral("senha-consultas"));
    const double account = store.accountCheck(login, QStringLiteral("senha-consultas"));
    ASSERT_GT(account, 0.0);
    ConnectionProfile profile;
    profile.idLogin = account;
    profile.descricao = QStringLiteral("consultas");
    store.profileInsert(profile);
    const double connection = store.profiles(account).value(0).id;
    ASSERT_GT(connection, 0.0);

    const QString unicode = QStringLiteral("SELECT 'Ação 日本語 Ωμέγα 🙂' AS \"Coluna ç\"");
    SavedQuery q;
    q.idConexao = connection;
    q.nome = QStringLiteral("Relatório");
    q.sql = QStringLiteral("SELECT 1");
    const double first = store.saveQuery(q);
    q.sql = unicode;
    q.vqb = QStringLiteral("<LumoraLayout><SQL>x</SQL></LumoraLayout>");
    EXPECT_EQ(store.saveQuery(q), first);
    q.nome = QStringLiteral("RELATÓRIO");
    q.sql = QStringLiteral("SELECT 2");
    q.vqb.clear();
    const double second = store.saveQuery(q);
    EXPECT_NE(second, first);

    const QList<SavedQuery> saved = store.savedQueries(connection);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].id, first);
    EXPECT_EQ(saved[0].nome, QStringLiteral("Relatório"));
    EXPECT_EQ(saved[0].sql, unicode);
    EXPECT_EQ(saved[0].vqb, QStringLiteral("<LumoraLayout><SQL>x</SQL></LumoraLayout>"));
    EXPECT_EQ(saved[1].nome, QStringLiteral("RELATÓRIO"));
    EXPECT_EQ(saved[1].sql, QStringLiteral("SELECT 2"));
    EXPECT_TRUE(store.savedQueries(connection + 1000).isEmpty());
}

} // namespace apptest
