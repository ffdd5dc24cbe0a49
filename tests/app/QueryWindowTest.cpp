// The query window's own behaviour on SQLite: alias lookup and autocompletion, the Portuguese
// language text, find, and saving and opening queries through the main window.
#include "AppTestSupport.h"
#include "QueryWindowSupport.h"
#include "app/AliasLookup.h"
#include "app/AppErrors.h"
#include "app/AppEvents.h"
#include "app/FindDialog.h"
#include "app/ObjectBrowser.h"
#include "app/Objetos.h"
#include "app/PQB.h"
#include "app/PortugueseLanguage.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqMessageKeys.h"

#include <QAbstractButton>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace apptest;
using lumora::test::TestServer;

namespace {

TEST(AliasLookup, FindsTheTableBeforeTheFirstMatchingAliasForm)
{
    // An empty table stands for "nothing found". QString compares null and empty as equal, so
    // either result passes.
    struct Case
    {
        const char *text;
        char alias;
        const char *table;
    };
    const Case cases[] = {
        {"SELECT * FROM CLIENTES a WHERE a.ID = 1", 'a', "CLIENTES"},
        {"SELECT * FROM CLIENTES a\r\nWHERE a.ID = 1", 'a', "CLIENTES"}, // CR LF after the alias
        {"SELECT * FROM CLIENTES a\n\rWHERE a.ID = 1", 'a', "CLIENTES"}, // LF CR after the alias
        {"SELECT * FROM\r\nCLIENTES a WHERE a.ID = 1", 'a', "CLIENTES"}, // table on its own line
        {"SELECT * FROM dbo.PEDIDOS p JOIN CLIENTES a ON 1=1", 'p', "dbo.PEDIDOS"},
        {"SELECT 1 FROM T1 b WHERE 1=1; SELECT 2 FROM T2 b WHERE 1=1", 'b',
         "T1"},                                               // the first occurrence wins
        {"SELECT * FROM CLIENTES A WHERE A.ID = 1", 'a', ""}, // case counts
        {"SELECT a.ID FROM CLIENTES a", 'c', ""},             // no such alias
        {"a b c", 'b', "a"},                                  // a table at the very start
    };
    for (const Case &c : cases)
        EXPECT_EQ(aliasTableName(QString::fromUtf8(c.text), QLatin1Char(c.alias)), QString::fromUtf8(c.table))
            << c.text;
}

TEST(AliasLookup, WorksBeyondSixteenBitPositions)
{
    // The filler pushes the table and its alias past 65535: the "p" stands at index 8 + 70000 + 15
    // = 70023, which cut to 16 bits would be 4487, in the middle of the filler.
    const QString filler(70000, QLatin1Char('x'));
    const QString text =
        QStringLiteral("SELECT '") + filler + QStringLiteral("' FROM PEDIDOS p WHERE p.ID = 1");
    EXPECT_EQ(aliasTableName(text, QLatin1Char('p')), QStringLiteral("PEDIDOS"));
}

TEST(PortugueseLanguage, IsRegisteredOnceAndSelectedByEveryWindow)
{
    TvqQBLanguageManager *manager = GetQBLanguageManager();
    {
        TFQBuilder first;
        // Taken after the first window exists, so it makes no difference whether an earlier test
        // in the program has already registered the language.
        const int sources = manager->SourceCount();
        const int index = manager->CurrentIndex();
        // Deselects the language, so that the second window has to select it again; the source
        // count then shows that it did so without registering another one.
        manager->Select(-1);
        TFQBuilder second;
        EXPECT_EQ(manager->SourceCount(), sources);
        EXPECT_EQ(manager->CurrentIndex(), index);
        EXPECT_EQ(manager->CurrentIndex(), registerPortugueseLanguage());
    }
    // Both windows are gone by now, so these checks also show that the selected language does not
    // depend on a living window.
    EXPECT_EQ(vqLocalizedMessage("vqQBMainQuery"), QStringLiteral("Principal"));
    EXPECT_EQ(vqLocalizedMessage("vqQBMetadataTreeLoading"), QStringLiteral("Carregando..."));
    // Every built-in message has its Portuguese text.
    for (const TvqMessageText &text : vqMessageTexts()) {
        // A text equal to the built-in default counts as untranslated. This one key is left out of
        // that comparison.
        if (QString::fromLatin1(text.Key) != QLatin1String("vqQBUnionButtonCaption")) {
            EXPECT_NE(vqLocalizedMessage(text.Key), vqMessageDefault(text.Key)) << text.Key;
        }
    }
    // The manager is shared by the whole program, so the selection is cleared for the tests that
    // follow.
    manager->Select(-1);
}

class QueryWindowTest : public ::testing::Test
{
protected:
    std::unique_ptr<TFQBuilder> window;

    void SetUp() override
    {
        const dac::ConnectionSettings settings = lumora::test::serverSettings(TestServer::SQLite);
        // The table has to exist before the window connects, so that the window's object names
        // include it. The set-up runs again for each test on the same database, hence IF NOT
        // EXISTS.
        dac::Connection setup(settings);
        dac::Query q(setup);
        q.setSql(QStringLiteral("CREATE TABLE IF NOT EXISTS CLIENTES (ID INTEGER, NOME VARCHAR(40), CIDADE "
                                "VARCHAR(40))"));
        q.execute();
        window = connectedQueryWindow(settings);
        // The failure itself is already recorded by connectedQueryWindow; stopping here keeps the
        // test bodies from dereferencing a null window.
        ASSERT_TRUE(window);
    }
};

TEST_F(QueryWindowTest, CompletionOffersObjectsForAnEmptyTokenAndAnAliassColumnsAfterItsDot)
{
    // Object names arrive in the background after the connection opens, so asking for a completion
    // at once could miss the table.
    ASSERT_TRUE(waitFor([&] { return window->objectNames().contains(QStringLiteral("CLIENTES")); }));
    // The list goes in holding the editor's own words and comes out changed: an empty token adds
    // the object names to them, and the whole is sorted without regard to case.
    QStringList list = TSqlMemo::stylerWordList();
    window->AdvMemo1GetAutoCompletionList(window->AdvMemo1, QString(), list);
    EXPECT_TRUE(list.contains(QStringLiteral("CLIENTES")));
    // The builder's metadata tree gives them, its group nodes too.
    EXPECT_EQ(list.count(QStringLiteral("Tabelas")), 1);
    QStringList sorted = list;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(list, sorted);

    // Typing the alias and "." opens the columns of its table.
    window->AdvMemo1->setText(QStringLiteral("SELECT * FROM CLIENTES c WHERE "));
    // The insertion below happens at the caret, so the caret is first taken to the end of the
    // text.
    window->AdvMemo1->setCursorPosition(0, window->AdvMemo1->text().size());
    EXPECT_EQ(window->AdvMemo1->tokenBeforeCaret(), QString());
    window->AdvMemo1->insert(QStringLiteral("c."));
    // Inserting from code does not carry the caret along, so it is moved again; otherwise the
    // token before it would still be empty.
    window->AdvMemo1->setCursorPosition(0, window->AdvMemo1->text().size());
    EXPECT_EQ(window->AdvMemo1->tokenBeforeCaret(), QStringLiteral("c."));
    window->AdvMemo1->requestCompletion();
    ASSERT_TRUE(waitFor([&] { return !window->AdvMemo1->lastCompletionList().isEmpty(); }));
    // The columns keep the order of the CREATE TABLE and are not sorted like the object names
    // above: NOME comes before CIDADE.
    EXPECT_EQ(window->AdvMemo1->lastCompletionList(),
              (QStringList{QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("CIDADE")}));

    // A table named with its schema, quoted or not, gives its columns too.
    for (const QString &from : {QStringLiteral("main.CLIENTES"), QStringLiteral("\"main\".\"CLIENTES\"")}) {
        window->AdvMemo1->setText(QStringLiteral("SELECT * FROM ") + from + QStringLiteral(" k WHERE k."));
        window->AdvMemo1->setCursorPosition(0, window->AdvMemo1->text().size());
        // Empties the last list first. Without this the wait below would be satisfied at once by
        // the columns of the previous request.
        window->AdvMemo1->showCompletionList({});
        window->AdvMemo1->requestCompletion();
        ASSERT_TRUE(waitFor([&] { return !window->AdvMemo1->lastCompletionList().isEmpty(); }))
            << from.toStdString();
        EXPECT_EQ(window->AdvMemo1->lastCompletionList().size(), 3) << from.toStdString();
    }

    // Other tokens keep the editor's own list; an unknown alias gives none.
    for (const QString &token : {QStringLiteral("c"), QStringLiteral("cx"), QStringLiteral("xc.")}) {
        // Only one letter followed by a dot is taken as an alias. "c" has no dot, "cx" has two
        // letters and no dot, and "xc." has two letters before it, so the list comes back as it
        // went in; "z." has the right form but names no table, which empties it.
        list = TSqlMemo::stylerWordList();
        window->AdvMemo1GetAutoCompletionList(window->AdvMemo1, token, list);
        EXPECT_EQ(list, TSqlMemo::stylerWordList()) << token.toStdString();
    }
    list = TSqlMemo::stylerWordList();
    window->AdvMemo1GetAutoCompletionList(window->AdvMemo1, QStringLiteral("z."), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(QueryWindowTest, TheListOpensOnlyWhenTheCaretStaysAfterTheDot)
{
    ASSERT_TRUE(waitFor([&] { return window->objectNames().contains(QStringLiteral("CLIENTES")); }));
    TSqlMemo *memo = window->AdvMemo1;
    memo->setFocus();
    // Typing on past the "." before the list's delay ends opens nothing, so Enter starts a new line.
    QTest::keyClicks(memo, QStringLiteral("SELECT c.NOME FROM CLIENTES c "));
    // Long enough for a delayed list to have opened. By now the caret is far past the "c.", so
    // nothing may appear.
    QTest::qWait(400);
    EXPECT_FALSE(memo->completionListShowing());
    // With a list open, Enter would choose an entry instead of breaking the line, so the new text
    // proves that none was there.
    QTest::keyClick(memo, Qt::Key_Return);
    QApplication::processEvents();
    // The blank typed after the alias is missing because the editor trims the line as the caret
    // leaves it.
    EXPECT_EQ(memo->text(), QStringLiteral("SELECT c.NOME FROM CLIENTES c\r\n"));

    // A pause after the "." opens the alias's columns.
    QTest::keyClicks(memo, QStringLiteral("WHERE c."));
    ASSERT_TRUE(waitFor([&] { return memo->completionListShowing(); }, 3000));
    EXPECT_EQ(memo->lastCompletionList(),
              (QStringList{QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("CIDADE")}));
}

TEST_F(QueryWindowTest, TheObjectPageOnAnotherServerSaysItIsForSqlServer)
{
    QString shown;
    // The handler is shared by the whole program and writes to a local, so it has to be cleared
    // before the test ends. That is why the wait below uses EXPECT: an ASSERT would return with
    // the handler still in place.
    AppEvents::setHandler([&shown](const std::exception &e) { shown = exceptionMessage(e); });
    // Showing the page is what starts the loading of the object list, whose error reaches the
    // handler.
    window->RzPageControl1->setCurrentWidget(window->ObjectBrowser);
    EXPECT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 5000));
    AppEvents::setHandler({});
    EXPECT_TRUE(shown.startsWith(TObjectBrowser::notSqlServerMessage())) << shown.toStdString();
    EXPECT_GT(shown.size(), TObjectBrowser::notSqlServerMessage().size()); // the server's own words follow
    EXPECT_FALSE(window->ObjectBrowser->isListOpen());
}

TEST_F(QueryWindowTest, ABlankAfterAClausesFirstWordShowsItsHints)
{
    // The lookup ignores case but wants the whole word: "Order" finds the hint, while "ORDERS"
    // finds nothing.
    EXPECT_EQ(TSqlMemo::hintsForWord(QStringLiteral("select")).size(), 2);
    EXPECT_EQ(TSqlMemo::hintsForWord(QStringLiteral("Order")),
              QStringList{QStringLiteral("ORDER BY A.COLUNA_X , A.COLUNA_Y DESC")});
    EXPECT_TRUE(TSqlMemo::hintsForWord(QStringLiteral("ORDERS")).isEmpty());
    QTest::keyClicks(window->AdvMemo1, QStringLiteral("select"));
    // The word alone opens no hint; the blank that ends it does.
    EXPECT_FALSE(window->AdvMemo1->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));
    QTest::keyClicks(window->AdvMemo1, QStringLiteral(" "));
    EXPECT_TRUE(window->AdvMemo1->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));
    // The hint is only displayed: the text holds what was typed and nothing more.
    EXPECT_EQ(window->AdvMemo1->text(), QStringLiteral("select "));
}

TEST(SqlEditor, TrailingBlanksOfAnEditedLineGoWhenTheCaretLeavesIt)
{
    TSqlMemo memo;
    memo.show();
    // Lets queued events run after a key, so that trimming put off until the key has been handled
    // is done before the text is compared.
    const auto settle = [] { QApplication::processEvents(); };

    // Typed blanks stay while the caret is on their line; Enter and moving away trim them.
    QTest::keyClicks(&memo, QStringLiteral("SELECT 1   "));
    settle();
    EXPECT_EQ(memo.text(), QStringLiteral("SELECT 1   "));
    QTest::keyClick(&memo, Qt::Key_Return);
    settle();
    QTest::keyClicks(&memo, QStringLiteral("FROM t   "));
    settle();
    // Enter trimmed the first line, while the second keeps its blanks because the caret is still
    // on it; moving up takes them away.
    EXPECT_EQ(memo.text(), QStringLiteral("SELECT 1\r\nFROM t   "));
    QTest::keyClick(&memo, Qt::Key_Up);
    settle();
    EXPECT_EQ(memo.text(), QStringLiteral("SELECT 1\r\nFROM t"));

    // A text set from outside (an opened query) keeps its blanks, even when the caret walks over it.
    const QString opened = QStringLiteral("SELECT 2   \r\n  FROM u  \r\n");
    memo.setText(opened);
    settle();
    // The text has three lines, the last one empty. Two steps down leave the first and second
    // line, and the third has nowhere to go, so the caret has left each line that ends in blanks.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&memo, Qt::Key_Down);
        settle();
    }
    EXPECT_EQ(memo.text(), opened);

    // Undo gives back the blanks that trimming took, and does not trim them again.
    memo.setText(QString());
    QTest::keyClicks(&memo, QStringLiteral("a  "));
    QTest::keyClick(&memo, Qt::Key_Return);
    settle();
    EXPECT_EQ(memo.text(), QStringLiteral("a\r\n"));
    // A single undo takes back the trimming and leaves the line break, so the two are separate
    // undo steps. The events that follow give the trimming a chance to run again, which it must
    // not take.
    memo.undo();
    settle();
    EXPECT_EQ(memo.text(), QStringLiteral("a  \r\n"));
}

TEST_F(QueryWindowTest, FindSaysWhenTheTextIsNotThere)
{
    window->AdvMemo1->setText(QStringLiteral("SELECT a FROM t\nSELECT b FROM t"));
    TFindDialog find(window->AdvMemo1, window.get());
    find.findText->setText(QStringLiteral("FROM"));
    // "FROM" occurs once on each line, so two searches in a row succeed, the second going on from
    // the first.
    EXPECT_TRUE(find.findNext());
    EXPECT_TRUE(find.findNext());
    find.findText->setText(QStringLiteral("WHERE"));
    EXPECT_FALSE(find.findNext());
    EXPECT_EQ(find.message->text(), QStringLiteral("Texto Não Encontrado"));
    find.findText->setText(QStringLiteral("t"));
    find.replaceText->setText(QStringLiteral("tt"));
    // The search ignores case: each line has the T of SELECT and the lone t, which makes 2 + 2 =
    // 4. The "tt" put in is not searched again, or the count would be higher.
    EXPECT_EQ(find.replaceAll(), 4);
}

class SavedQueryTest : public ::testing::Test
{
protected:
    SqliteStore store;
    // Declared after the store because it is built from the store's settings. Members are
    // destroyed in reverse order, so the shell goes before the store it works on.
    TFQB shell{store.settings()};
    TFQBuilder *window = nullptr;

    void SetUp() override
    {
        shell.show();
        registerAndLogIn(shell, QStringLiteral("ana@example.com"), QStringLiteral("senha123"));
        ProfileInput input;
        input.kind = 15;
        input.database = store.dir.filePath(QStringLiteral("dados.db"));
        input.name = QStringLiteral("Local");
        ASSERT_EQ(connectProfile(shell, input), QStringLiteral("Conexão Realizada com Sucesso"));
        window = shell.activeQueryWindow();
        ASSERT_NE(window, nullptr);
    }

    void save(const QString &name)
    {
        // The click below does not return until the input box has closed, so the answer has to be
        // prepared before it.
        onNextModal<QInputDialog>([name](QInputDialog *box) {
            box->setTextValue(name);
            box->accept();
        });
        shell.SpeedButton8->click();
    }

    QStringList janelas() const
    {
        QStringList texts;
        for (int i = 0; i < shell.RzGroup2->count(); ++i)
            texts << shell.RzGroup2->item(i)->text();
        return texts;
    }
};

TEST_F(SavedQueryTest, SavingTwiceUnderOneNameKeepsOneQueryAndOpeningRestoresItsTextExactly)
{
    QString proposal;
    // The box starts with a prompt as its text when the window holds no saved query yet. Accepting
    // that prompt is refused like a blank name, and neither attempt changes the window's title.
    onNextModal<QInputDialog>([&proposal](QInputDialog *box) {
        proposal = box->textValue();
        box->accept(); // the proposal unchanged is refused
    });
    shell.SpeedButton8->click();
    EXPECT_EQ(proposal, QStringLiteral("Informe o Nome"));
    EXPECT_EQ(shell.statusText(), QStringLiteral("Nome Inválido..."));
    save(QStringLiteral("   "));
    EXPECT_EQ(shell.statusText(), QStringLiteral("Nome Inválido..."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Conexão - [Local]"));

    // Holds what a careless round trip loses: letters outside Latin-1, a character that takes two
    // UTF-16 units, CR LF, a tab, and blanks at the start of a line and at the end of the text.
    const QString text = QStringLiteral(
        "SELECT 'Ação — 日本語 Ωμέγα 🙂' AS \"Coluna ç\"\r\n  FROM CLIENTES\t-- fim ");
    window->AdvMemo1->setText(QStringLiteral("SELECT 1"));
    // A name of blanks alone is refused, but blanks around a name are kept, as the title and the
    // list entry show.
    save(QStringLiteral(" Relatório "));
    EXPECT_FALSE(shell.statusIsError()) << shell.statusText().toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Relatório "));
    EXPECT_EQ(janelas(), QStringList{QStringLiteral(" Relatório ")});
    window->AdvMemo1->setText(text);
    QString second;
    onNextModal<QInputDialog>([&second](QInputDialog *box) {
        second = box->textValue();
        box->accept();
    });
    shell.SpeedButton8->click();
    // Once the window holds a query, its name is the proposal, and accepting it unchanged is
    // allowed. The save then overwrites that query, so a single one remains with the second text.
    EXPECT_EQ(second, QStringLiteral(" Relatório "));
    const QList<SavedQuery> saved = shell.store().savedQueries(window->ConnectionID);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].sql, text);
    EXPECT_TRUE(saved[0].vqb.startsWith(QStringLiteral("<LumoraLayout>"))) << saved[0].vqb.toStdString();

    // Opening over a window with a query asks first; "No" leaves everything.
    window->AdvMemo1->setText(QStringLiteral("outro texto"));
    // No answer is prepared for the list of queries, since "No" must end the action before that
    // list opens.
    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    shell.SpeedButton3->click();
    EXPECT_EQ(window->AdvMemo1->text(), QStringLiteral("outro texto"));

    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    // Two dialogs follow one click, the question and then the list, so both answers are registered
    // beforehand in the order in which the dialogs appear.
    onNextModal<TFObjetos>([](TFObjetos *list) {
        EXPECT_EQ(list->DBGrid1->rowCount(), 1);
        QTest::keyClick(list->DBGrid1, Qt::Key_Return); // Enter chooses the current row
    });
    shell.SpeedButton3->click();
    EXPECT_EQ(window->AdvMemo1->text(), text);
    EXPECT_EQ(window->querySql(), text);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Relatório "));
    EXPECT_EQ(janelas(), QStringList{QStringLiteral(" Relatório ")});
}

// A window that holds a saved query, saved in it or opened in it, is named after the query: "Conectar" for
// its profile no longer finds it and opens another window on the profile.
TEST_F(SavedQueryTest, ConnectingTheProfileOfAWindowHoldingASavedQueryOpensAnotherWindow)
{
    ProfileInput input;
    input.kind = 15;
    input.database = store.dir.filePath(QStringLiteral("dados.db"));
    input.name = QStringLiteral("Local");
    const QString fresh = QStringLiteral("Conexão - [Local]");
    const QString name = QStringLiteral("Relatório");
    const double profile = window->ConnectionID;
    // The order matters: the first entry saves the query that the second one opens. No question
    // has to be answered in the second, as the new window has no text to replace.
    const struct
    {
        const char *what;
        std::function<void()> nameTheWindow;
    } roads[] = {
        {"a query saved in the window", [&] { save(name); }},
        {"a saved query opened in the window",
         [&] {
             onNextModal<TFObjetos>([](TFObjetos *list) { QTest::keyClick(list->DBGrid1, Qt::Key_Return); });
             shell.SpeedButton3->click();
         }},
    };
    QList<TFQBuilder *> windows{window};
    QStringList named;
    for (const auto &road : roads) {
        SCOPED_TRACE(road.what);
        TFQBuilder *holder = shell.activeQueryWindow();
        // Each round works in the window opened by the round before. After the first, the list
        // shows "Relatório" and "Conexão - [Local]"; after the second, "Relatório" twice and then
        // the fresh one.
        ASSERT_EQ(holder, windows.last());
        road.nameTheWindow();
        ASSERT_EQ(holder->windowTitle(), name);
        named << name;

        EXPECT_EQ(connectProfile(shell, input), QStringLiteral("Conexão Realizada com Sucesso"));
        TFQBuilder *opened = shell.activeQueryWindow();
        ASSERT_NE(opened, nullptr);
        // Had "Conectar" found the renamed window, the active window would still be the holder and
        // no third entry would appear in the end.
        ASSERT_NE(opened, holder);
        windows << opened;
        EXPECT_EQ(shell.queryWindows(), windows);
        EXPECT_EQ(opened->windowTitle(), fresh);
        EXPECT_EQ(opened->ConnectionID, profile);
        EXPECT_EQ(holder->windowTitle(), name);
        EXPECT_EQ(janelas(), named + QStringList{fresh});
    }
}

TEST_F(SavedQueryTest, OpeningFromAnEmptyListOrClosingItKeepsTheWindowsWork)
{
    window->AdvMemo1->setText(QStringLiteral("SELECT 42"));
    // "Sim" to replacing the typed text: the list then decides.
    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    // With no rows, neither a double click nor Enter may close the list; it is still visible after
    // both, and reject() is what ends it.
    onNextModal<TFObjetos>([](TFObjetos *list) {
        EXPECT_EQ(list->DBGrid1->rowCount(), 0);
        list->DBGrid1DblClick(0); // nothing to choose
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
        EXPECT_TRUE(list->isVisible());
        list->reject();
    });
    shell.SpeedButton3->click();
    // Agreeing to the replacement clears nothing by itself: the text changes only once a query has
    // been chosen.
    EXPECT_EQ(window->AdvMemo1->text(), QStringLiteral("SELECT 42"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Conexão - [Local]"));
    EXPECT_FALSE(shell.statusIsError());
}

TEST_F(SavedQueryTest, AFailedSaveLeavesTheWindowsName)
{
    {

        // Drops a table of the store over a second connection, so that the next save fails in the
        // database. The enclosing block ends that connection before the save is tried.
        dac::ConnectionSettings raw;
        raw.providerName = QStringLiteral("SQLite");
        raw.database = store.file();
        dac::Connection direct(raw);
        dac::Query drop(direct);
        drop.setSql(QStringLiteral("DROP TABLE VQB_OBJETOS"));
        drop.execute();
    }
    window->AdvMemo1->setText(QStringLiteral("SELECT 1"));
    save(QStringLiteral("Perdida"));
    EXPECT_TRUE(shell.statusIsError());
    // The window and its list entry take the new name only after the store has accepted the query.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Conexão - [Local]"));
    EXPECT_EQ(janelas(), QStringList{QStringLiteral("Conexão - [Local]")});
}

TEST_F(SavedQueryTest, LoggingOutWhileAStatementRunsFreesTheWindowSafely)
{
    // Counting up to 4000000 keeps the statement busy long enough for the login below to happen
    // while it runs.
    window->AdvMemo1->setText(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                                             "WHERE n < 4000000) SELECT count(*) FROM c"));
    window->SpeedButton4->click();
    ASSERT_TRUE(window->isRunning());
    logIn(shell, QStringLiteral("ana@example.com"), QStringLiteral("senha123"));
    EXPECT_EQ(shell.statusText(), QStringLiteral("Login Realizado com Sucesso"));
    // The new login has closed the query windows, so the fixture's window pointer is no longer
    // valid and is not touched again.
    EXPECT_TRUE(shell.queryWindows().isEmpty());
    // The statement ends on its retired session; its late outcome finds no window.
    QTest::qWait(2500);
    // A late result or error that still reached the shell would show up here as an error status.
    EXPECT_FALSE(shell.statusIsError());
}

// Ctrl+End in the result grid shows its reading in the main window's status line; the toolbar's
// "Cancelar" stops it, and the status line shows the end of the next one.
TEST_F(SavedQueryTest, ReadingARestToTheEndShowsInTheStatusLineAndTheToolbarCancelsIt)
{
    const int total = 300000;
    ASSERT_TRUE(
        runText(*window, QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                                        "WHERE n < %1) SELECT n FROM c")
                             .arg(total)));
    QTableView *grid = window->DBGrid1;
    QAbstractItemModel *rows = grid->model();
    // The run fetches only the first part of the result; the rest is read on demand, so this count
    // is far below the total.
    const int first = rows->rowCount();
    // Gives the grid the focus and a current cell, from which Ctrl+End starts.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(rows->index(0, 0)).center());
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    // Rows arrive in portions. Waiting for the first growth makes sure that the reading is under
    // way when it is cancelled, and not yet finished.
    ASSERT_TRUE(waitFor([&] { return rows->rowCount() > first; }));
    EXPECT_TRUE(shell.statusText().startsWith(QStringLiteral("Lendo Registros... ")))
        << shell.statusText().toStdString();
    shell.SpeedButton6->click();
    EXPECT_EQ(shell.statusText(), QStringLiteral("Leitura Cancelada..."));
    EXPECT_FALSE(shell.statusIsError());
    // Leaves time for further portions to arrive; the count must stay short of the total, or the
    // cancelling stopped nothing.
    QTest::qWait(300);
    EXPECT_LT(rows->rowCount(), total);

    // Cancelling keeps the result open: the same key reads on to the end, giving 300000 rows in
    // all with none lost or repeated in the count.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(
        waitFor([&] { return shell.statusText().startsWith(QStringLiteral("Leitura Concluída")); }, 120000))
        << shell.statusText().toStdString();
    EXPECT_EQ(shell.statusText(), QStringLiteral("Leitura Concluída: 300.000 Registros"));
    EXPECT_EQ(rows->rowCount(), total);
    // The jump is completed only when the reading ends: the current row is then the last one,
    // 299999 counted from 0.
    EXPECT_EQ(grid->currentIndex().row(), total - 1);
}

TEST(SavedQueryName, SavingUnderAnotherQuerysNameAsksFirst)
{
    SqliteStore store;
    checkSavingOverAnotherQuery(store.settings(), QStringLiteral("duas@example.com"),
                                store.dir.filePath(QStringLiteral("dados.db")));
}

// A window renamed by saving or opening a query: its "Janelas" item shows the new name and nothing of
// the old one, as the screen shows it, whether the name gets shorter or longer, or loses a line.
TEST_F(SavedQueryTest, TheWindowsItemShowsOnlyTheNewNameOnTheScreen)
{
    // The list can be grabbed from the screen only while its page is open, so the page's button is
    // clicked first.
    for (QAbstractButton *page : shell.RzGroupBar1->findChildren<QAbstractButton *>())
        if (page->text() == QStringLiteral("Janelas"))
            QTest::mouseClick(page, Qt::LeftButton);
    ASSERT_TRUE(shell.RzGroup2->isVisible());
    const QString shorter = QStringLiteral("Vendas");
    const QString twoLines = QStringLiteral("Junção de quatro tabelas com os filtros do mês");
    // Takes the row in the list of saved queries: 0 is the two-line name and 1 the shorter one,
    // whether they are ordered by name or by when they were saved.
    const auto open = [&](int row) {
        onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        onNextModal<TFObjetos>([row](TFObjetos *list) { list->DBGrid1DblClick(row); });
        shell.SpeedButton3->click();
    };
    // The cases build on each other: the first two leave two saved queries behind, since saving
    // under another name adds a query instead of renaming the old one, and the last two open them.
    const struct
    {
        const char *what;
        std::function<void()> rename;
        QString caption;
    } cases[] = {
        {"saved under a name of two lines", [&] { save(twoLines); }, twoLines},
        {"saved under a shorter name", [&] { save(shorter); }, shorter},
        {"a query of a longer name opened", [&] { open(0); }, twoLines},
        {"a query of a shorter name opened", [&] { open(1); }, shorter},
    };
    QWidget *list = shell.RzGroup2->viewport();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.rename();
        // Gives the window time to repaint, as the grab takes whatever the screen holds at that
        // moment.
        QTest::qWait(50);
        ASSERT_EQ(window->windowTitle(), c.caption) << shell.statusText().toStdString();
        EXPECT_EQ(janelas(), QStringList{c.caption});
        // What the screen shows of the list, against the list painted afresh.
        const QPoint at = list->mapTo(&shell, QPoint(0, 0));
        // Grabs the list's area as it stands on the screen, with its corner given relative to the
        // shell. Pixels left over from the old name are in this image but not in the freshly
        // painted one.
        const QImage shown = shell.screen()
                                 ->grabWindow(shell.winId(), at.x(), at.y(), list->width(), list->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        // Both images are brought to one pixel format, so that a difference can come only from
        // what is drawn.
        EXPECT_TRUE(shown == list->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace
