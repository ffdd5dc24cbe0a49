#include "AppTestSupport.h"

#include "app/Conexao.h"
#include "app/Login.h"
#include "app/PQB.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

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

QString SqliteStore::file() const
{
    return dir.filePath(QStringLiteral("contas.db"));
}

namespace {
void answerLogoutThen(TFQB &window, std::function<void(TFLogin *)> onLogin)
{
    if (window.FLogin->AccountID > 0)
        onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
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
    window.SpeedButton1->click();
    return window.statusText();
}

} // namespace apptest
