/*
 * Drives a real main window through its buttons and checks what reaches the status line: the text,
 * the error flag and the OK button, Button1. Each fixture test gets its own store and a window
 * built on that store's settings, shown before the test body runs. Messages arrive by several
 * routes: a command that refuses to run, AppEvents::raise, or an exception thrown inside a queued
 * call, which needs the event loop to turn first. The last test uses no window, only the
 * application object.
 */
#include "AppTestSupport.h"
#include "app/AppErrors.h"
#include "app/AppEvents.h"
#include "app/PQB.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBox>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// This guard comes before the one below: without a login, the window commands answer with this
// text even though no query window is active either.
const QString loginFirst =
    QStringLiteral("Para Executar Essa Função é Preciso Fazer o Login Clicando no Primeiro Botão...");
const QString selectWindow =
    QStringLiteral("Selecione uma das Janelas Ativa de Conexão com o Banco de Dados...");

class MainWindowTest : public ::testing::Test
{
protected:
    // Must stay declared before window, whose initializer reads store.settings(); the reverse
    // order of destruction also keeps the store alive until the window is gone.
    SqliteStore store;
    TFQB window{store.settings()};
    void SetUp() override { window.show(); }

    // Commands that need both a login and an active query window. SpeedButton1 is not among them:
    // the test before login adds it by hand.
    QList<QToolButton *> windowCommands()
    {
        return {window.SpeedButton3, window.SpeedButton4, window.SpeedButton9,
                window.SpeedButton5, window.SpeedButton6, window.SpeedButton8};
    }
};

TEST_F(MainWindowTest, StartsLoggedOutWithEmptyGroupsAndWhiteStatusLine)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Visual Query Builder - Studio Query Design..."));
    EXPECT_EQ(window.RzGroupBar1->itemText(0), QStringLiteral("Conexões"));
    EXPECT_EQ(window.RzGroupBar1->itemText(1), QStringLiteral("Janelas"));
    EXPECT_EQ(window.RzGroup1->count(), 0);
    EXPECT_EQ(window.RzGroup2->count(), 0);
    EXPECT_TRUE(window.statusText().isEmpty());
    EXPECT_FALSE(window.statusIsError());
    // isHidden reports an explicit hide, so this holds whether or not the parents are on screen.
    EXPECT_TRUE(window.Button1->isHidden());
}

TEST_F(MainWindowTest, EveryGuardedCommandBeforeLoginAsksForTheLogin)
{
    QList<QToolButton *> guarded = windowCommands();
    guarded.prepend(window.SpeedButton1);
    for (QToolButton *button : guarded) {
        // Clears the message of the previous round; otherwise a button that did nothing would pass
        // on the text left by the one before it.
        window.Button1Click();
        button->click();
        EXPECT_EQ(window.statusText(), loginFirst) << button->objectName().toStdString();
        EXPECT_TRUE(window.statusIsError()) << button->objectName().toStdString();
        EXPECT_TRUE(window.Button1->isVisibleTo(window.Panel4));
    }
}

TEST_F(MainWindowTest, WindowCommandsNeedAnActiveQueryWindowOnceLoggedIn)
{
    registerAndLogIn(window, QStringLiteral("guard@example.com"), QStringLiteral("segredo1"));
    // Stops here if the login failed, since every click below would then answer with the login
    // text instead.
    ASSERT_EQ(window.statusText(), QStringLiteral("Login Realizado com Sucesso"));
    for (QToolButton *button : windowCommands()) {
        button->click();
        EXPECT_EQ(window.statusText(), selectWindow) << button->objectName().toStdString();
        EXPECT_TRUE(window.statusIsError());
    }
}

TEST_F(MainWindowTest, OkClearsAndEveryCommandClearsARedStatusLineFirst)
{
    AppEvents::raise(std::make_exception_ptr(EAppError(QStringLiteral("primeiro"))));
    // Raised with the first message still showing: the newest error wins, and nothing is queued
    // behind it.
    AppEvents::raise(std::make_exception_ptr(EAppError(QStringLiteral("segundo"))));
    EXPECT_EQ(window.statusText(), QStringLiteral("segundo"));
    EXPECT_TRUE(window.statusIsError());

    window.Button1->click();
    EXPECT_TRUE(window.statusText().isEmpty());
    EXPECT_FALSE(window.statusIsError());
    EXPECT_TRUE(window.Button1->isHidden());

    // A command that fails at once still clears first: its own message replaces the old one.
    AppEvents::raise(std::make_exception_ptr(EAppError(QStringLiteral("antigo"))));
    window.SpeedButton9->click();
    EXPECT_EQ(window.statusText(), loginFirst);
}

TEST_F(MainWindowTest, DeleteButtonDoesNothingAtAll)
{
    // The message serves as a witness: other commands clear the line before they act, so its
    // survival shows that this button does not even do that.
    AppEvents::raise(std::make_exception_ptr(EAppError(QStringLiteral("fica"))));
    window.SpeedButton2->click();
    EXPECT_EQ(window.statusText(), QStringLiteral("fica"));
    EXPECT_TRUE(window.statusIsError());
}

TEST_F(MainWindowTest, TheOkButtonKeepsTheFocusWhileAMessageShows)
{
    window.activateWindow();
    // A widget gets keyboard focus only in the active window, and activation may arrive later
    // through the event loop.
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }));
    AppEvents::raise(std::make_exception_ptr(EAppError(QStringLiteral("leia-me"))));
    EXPECT_TRUE(waitFor([&] { return window.Button1->hasFocus(); }));

    // Tries to take the focus away while the message still shows; it has to come back to the
    // button.
    window.RzGroup1->setFocus();
    EXPECT_TRUE(waitFor([&] { return window.Button1->hasFocus(); }));

    window.Button1->click();
    // With the message dismissed, the same call must now succeed, which shows that the hold on the
    // focus ends with it.
    window.RzGroup1->setFocus();
    EXPECT_TRUE(waitFor([&] { return window.RzGroup1->hasFocus(); }));
}

TEST_F(MainWindowTest, SilentAbortLeavesTheStatusLineAlone)
{
    window.setStatusText(QStringLiteral("Aguarde..."));
    // run has to swallow EAbort; if it let the exception through, the test body would fail with
    // it.
    AppEvents::run([] { throw EAbort(); });
    EXPECT_EQ(window.statusText(), QStringLiteral("Aguarde..."));
    EXPECT_FALSE(window.statusIsError());
}

TEST_F(MainWindowTest, ExceptionEscapingAnEventHandlerEndsInTheStatusLine)
{
    // An exception thrown by a queued call reaches the status line through the application object.
    QMetaObject::invokeMethod(
        &window, [] { throw std::runtime_error("falha inesperada"); }, Qt::QueuedConnection);
    // Nothing has been thrown yet at this point: the queued call runs only when the wait processes
    // events.
    EXPECT_TRUE(waitFor([&] { return window.statusIsError(); }));
    EXPECT_EQ(window.statusText(), QStringLiteral("falha inesperada"));
}

TEST_F(MainWindowTest, AnExceptionOfNoKnownKindShowsAsAnUnknownError)
{
    // An int has no what() to show, so the status line falls back to a fixed text.
    QMetaObject::invokeMethod(
        &window, [] { throw 42; }, Qt::QueuedConnection);
    EXPECT_TRUE(waitFor([&] { return window.statusIsError(); }));
    EXPECT_EQ(window.statusText(), QStringLiteral("Erro Desconhecido..."));
}

TEST_F(MainWindowTest, CancellingTheSignInLeavesWaitAndNobodyLoggedIn)
{
    // Registered before the click, because the click opens the dialog and the test could not reach
    // it afterwards.
    onNextModal<QDialog>([](QDialog *dialog) { dialog->reject(); });
    window.SpeedButton7->click();
    EXPECT_EQ(window.statusText(), QStringLiteral("Aguarde..."));
    EXPECT_FALSE(window.statusIsError());
    // Used as a probe for the login state: it answers with the login text only while nobody is
    // logged in.
    window.SpeedButton1->click();
    EXPECT_EQ(window.statusText(), loginFirst);
}

// The program's questions are Portuguese down to Qt's own buttons.
TEST(QtTexts, AQuestionBoxAnswersSimOrNao)
{
    auto *app = qobject_cast<LumoraApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Has to come before the boxes are built, as their standard buttons take their texts when they
    // are created.
    ASSERT_TRUE(app->installPortugueseQtTexts()) << "Qt's translations (qt6-translations-l10n) are missing";
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"),
                    QStringLiteral("Deseja Realizar o Logout?"), QMessageBox::Yes | QMessageBox::No);
    // Strips the ampersand that marks a keyboard shortcut, so only the word is compared.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Não"));
    QMessageBox ok(QMessageBox::Information, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(ok.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
}

} // namespace
