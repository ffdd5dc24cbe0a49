/*
 * Drives the program's real windows for the tests by filling in fields and clicking buttons, and
 * holds checks that several tests can share. A click that opens a modal dialog does not return
 * until that dialog closes, so each helper first starts a timer that will answer the dialog and
 * clicks afterwards. Signing in and registering share one routine that gets past the logout
 * question. The shared checks work at two levels: one calls an account store directly, the other
 * runs two main windows on the same store and compares captions, lists and stored texts after each
 * save.
 */
#include "AppTestSupport.h"

#include "app/Conexao.h"
#include "app/Login.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"

#include <QComboBox>
#include <QFile>
#include <QInputDialog>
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
    // Opening for writing creates the file, and the unnamed QFile closes it at the end of the
    // statement, leaving it empty.
    QFile(dir.filePath(QStringLiteral("dados.db"))).open(QIODevice::WriteOnly);
}

QString SqliteStore::file() const
{
    return dir.filePath(QStringLiteral("contas.db"));
}

namespace {
// Must be called before the click that opens the login dialog. With an account logged in, two
// timers run side by side: this one answers message boxes until the login dialog is up, and the
// one from onNextModal waits for that dialog and runs onLogin. With nobody logged in, the second
// is enough.
void answerLogoutThen(TFQB &window, std::function<void(TFLogin *)> onLogin)
{
    // "Sim" to the logout question, then "Não" to each open window's question about its unsaved work.
    if (window.FLogin->AccountID > 0) {
        auto *timer = new QTimer(qApp);
        // Shared ownership keeps the counter alive for the lambda, which goes on running after
        // this function has returned.
        auto elapsed = std::make_shared<int>(0);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed] {
            *elapsed += 10;
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible()) {
                // The text tells the boxes apart: the logout question gets Yes, any other box gets
                // No.
                const bool logout = box->text() == QStringLiteral("Deseja Realizar o Logout?");
                box->button(logout ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (qobject_cast<TFLogin *>(modal) || *elapsed > 20000) {
                // Stopping at the login dialog leaves later message boxes to others. The other way
                // out counts 10 per tick, so it is taken after about 20 seconds without a visible
                // box. deleteLater is needed because the timer is still emitting its signal here.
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
    // This comes last because the click stays inside the dialogs' event loops; the timers started
    // above do the answering meanwhile.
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
        // Read before the cancel click, so that nothing the closing dialog does to the status line
        // can change the result.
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
    // Queued before it is known which way the dialog will be opened, since both branches below
    // lead to it. The wait inside the action processes events itself, so connecting can proceed
    // while the action is still running.
    onNextModal<TFConexao>([&window, input](TFConexao *dialog) {
        // kind is a row of the combo box counted from zero, so the default 15 selects the
        // sixteenth entry.
        dialog->ComboBox1->setCurrentIndex(input.kind);
        dialog->Edit1->setText(input.server);
        dialog->Edit2->setText(input.port);
        dialog->Edit5->setText(input.database);
        dialog->Edit3->setText(input.user);
        dialog->Edit4->setText(input.password);
        dialog->Edit6->setText(input.name);
        dialog->Button1->click();
        // "Conectar" stays disabled while a new window connects; a window already open only comes forward.
        waitFor(
            [&] { return !dialog->isVisible() || window.statusIsError() || dialog->Button1->isEnabled(); });
        if (dialog->isVisible())
            dialog->reject();
    });
    // A stored profile is reached through its own item, as a user reconnecting it would; the
    // new-connection button starts empty and asks before rewriting another profile's name.
    const QList<QListWidgetItem *> stored = window.RzGroup1->findItems(input.name, Qt::MatchExactly);
    // Emitting itemClicked calls the connected slots without a mouse event. When several items
    // carry the name, the last one is used.
    if (stored.isEmpty())
        window.SpeedButton1->click();
    else
        emit window.RzGroup1->itemClicked(stored.last());
    return window.statusText();
}

// A failing ASSERT leaves just this function; the calling test carries on after it.
void checkSavedQueries(AccountStore &store, const QString &login)
{
    store.accountInsert(login, QStringLiteral("senha-consultas"));
    const double account = store.accountCheck(login, QStringLiteral("senha-consultas"));
    ASSERT_GT(account, 0.0);
    ConnectionProfile profile;
    profile.idLogin = account;
    profile.descricao = QStringLiteral("consultas");
    store.profileInsert(profile);
    // value(0) gives a default-made profile when the list is empty instead of reading out of
    // range, and the assertion on the id follows.
    const double connection = store.profiles(account).value(0).id;
    ASSERT_GT(connection, 0.0);

    // Mixes both kinds of quote with accents, Japanese, Greek and an emoji, which takes two UTF-16
    // units and four UTF-8 bytes, so a narrower encoding on the way to the store would show.
    const QString unicode = QStringLiteral("SELECT 'Ação 日本語 Ωμέγα 🙂' AS \"Coluna ç\"");
    SavedQuery q;
    q.idConexao = connection;
    q.nome = QStringLiteral("Relatório");
    q.sql = QStringLiteral("SELECT 1");
    const double first = store.saveQuery(q);
    q.sql = unicode;
    q.vqb = QStringLiteral("<LumoraLayout><SQL>x</SQL></LumoraLayout>");
    // q is never given the returned id, so the store has to find the existing query by connection
    // and name. Getting the same id back means the row was rewritten, not added.
    EXPECT_EQ(store.saveQuery(q), first);
    // The case change includes ó to Ó, so a comparison that folds accented letters would wrongly
    // merge the two queries.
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

namespace {

QStringList janelas(const TFQB &shell)
{
    QStringList texts;
    for (int i = 0; i < shell.RzGroup2->count(); ++i)
        texts << shell.RzGroup2->item(i)->text();
    return texts;
}

// Saves the active window's query under that name with the toolbar, answering the question about
// another saved query of that name, if one comes, with answer. Returns the question, empty when none
// came.
QString saveAnswering(TFQB &shell, const QString &name, QMessageBox::StandardButton answer)
{
    QString question;
    // The timer and the captured references live on this stack frame, which lasts as long as the
    // click below blocks. Leaving the function destroys the timer and ends the polling. No dialog
    // has to appear: the click then simply returns and question stays empty.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *input = qobject_cast<QInputDialog *>(modal); input && input->isVisible()) {
            input->setTextValue(name);
            input->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal);
                   box && box->isVisible() && question.isEmpty()) {
            // Recorded before the click that closes the box. A filled question also stops later
            // ticks from answering a box again.
            question = box->text();
            EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("Sim"));
            EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("Não"));
            box->button(answer)->click();
        }
    });
    poll.start();
    shell.SpeedButton8->click();
    return question;
}

} // namespace

void checkSavingOverAnotherQuery(const AccountStoreSettings &store, const QString &login,
                                 const QString &database)
{
    TFQB first(store);
    first.show();
    registerAndLogIn(first, login, QStringLiteral("senha123"));
    ProfileInput input;
    input.database = database;
    input.name = QStringLiteral("Local");
    ASSERT_EQ(connectProfile(first, input), QStringLiteral("Conexão Realizada com Sucesso"));
    TFQB second(store);
    second.show();
    logIn(second, login, QStringLiteral("senha123"));
    // The first program has already stored this profile, so the second reaches it through its list
    // item. Both windows then save into the same profile, which the id comparison below confirms.
    ASSERT_EQ(connectProfile(second, input), QStringLiteral("Conexão Realizada com Sucesso"));
    TFQB *const programs[] = {&first, &second};
    const double profile = first.findProfile(QStringLiteral("Local"))->id;
    ASSERT_EQ(second.findProfile(QStringLiteral("Local"))->id, profile);

    const QString name = QStringLiteral("Junção 4 tabelas");
    const QString lower = QStringLiteral("junção 4 tabelas");
    const QString blank = name + QStringLiteral(" ");
    const QString question = QStringLiteral("Já Existe uma Query com o Nome \"%1\". Deseja Substituí-la ?");
    // Caption of a window whose query has no name yet; it must still be there after the first
    // refused save.
    const QString fresh = QStringLiteral("Conexão - [Local]");
    // The steps build on each other and can't be reordered: each starts from the store and the
    // captions left by the one before. For example, the second step refuses to replace "a1", so
    // "b1" stays unsaved in its window, and the third step then saves it under the lower-case
    // name.
    const struct
    {
        const char *what;
        int program;
        const char *sql;
        QString name;
        QMessageBox::StandardButton answer; // to the question, when one comes
        bool asks;
        QString caption;
        // The text saved afterwards under each of the three names, empty where there is no query.
        const char *underName, *underLower, *underBlank;
    } steps[] = {
        {"the first save of the name", 0, "a1", name, QMessageBox::No, false, name, "a1", "", ""},
        {"another window, Não", 1, "b1", name, QMessageBox::No, true, fresh, "a1", "", ""},
        {"the name in other letters", 1, "b1", lower, QMessageBox::No, false, lower, "a1", "b1", ""},
        {"the name with a blank after it", 1, "b2", blank, QMessageBox::No, false, blank, "a1", "b1", "b2"},
        {"another window, Sim", 1, "b3", name, QMessageBox::Yes, true, name, "b3", "b1", "b2"},
        {"again under its own name", 1, "b4", name, QMessageBox::No, false, name, "b4", "b1", "b2"},
        {"the first window under its own name", 0, "a2", name, QMessageBox::No, false, name, "a2", "b1",
         "b2"},
        {"a window with a name under another, Não", 0, "a3", lower, QMessageBox::No, true, name, "a2", "b1",
         "b2"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        TFQB &shell = *programs[step.program];
        TFQBuilder *window = shell.activeQueryWindow();
        ASSERT_NE(window, nullptr);
        window->AdvMemo1->setText(QString::fromUtf8(step.sql));
        EXPECT_EQ(saveAnswering(shell, step.name, step.answer),
                  step.asks ? question.arg(step.name) : QString());
        // Both programs in one process: a command's error reaches the one that was made last.
        for (TFQB *program : programs)
            EXPECT_FALSE(program->statusIsError()) << program->statusText().toStdString();
        EXPECT_EQ(window->windowTitle(), step.caption);
        EXPECT_EQ(janelas(shell), QStringList{step.caption});
        // Work stays unsaved just when the question came and was refused. The first step also
        // carries No, but nothing is asked, so "a1" is saved and kept is false; the last step is
        // asked and refused, so "a3" stays in the window while the store keeps "b1" under that
        // name.
        const bool kept = step.asks && step.answer == QMessageBox::No;
        EXPECT_EQ(window->hasUnsavedWork(), kept);
        QStringList saved, expected;
        for (const SavedQuery &query : shell.store().savedQueries(profile))
            saved << query.nome + u'=' + query.sql;
        const std::pair<QString, const char *> under[] = {
            {name, step.underName}, {lower, step.underLower}, {blank, step.underBlank}};
        for (const auto &[nome, sql] : under)
            if (*sql)
                expected << nome + u'=' + QString::fromUtf8(sql);
        // The order counts too: names are expected in the order they were first saved. When "b3"
        // replaces "a1", the query must keep its first place rather than move behind the other
        // two.
        EXPECT_EQ(saved, expected);
    }
}

} // namespace apptest
