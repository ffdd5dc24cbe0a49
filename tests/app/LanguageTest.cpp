// The query windows' Portuguese language text on every dialog the builder shows: each dialog is built
// once with the built-in English texts and once with the application's text, and every caption it shows
// that is made of words must read differently. Captions without a lower-case letter are SQL keywords
// ("DISTINCT", "FETCH FIRST"), symbols or "OK", which read the same in both languages.
#include "AppTestSupport.h"
#include "app/PortugueseLanguage.h"
#include "builder/dialogs/vqAddObjectForm.h"
#include "builder/dialogs/vqDatasourcePropsForm.h"
#include "builder/dialogs/vqDialogHooks.h"
#include "builder/dialogs/vqLinkPropsForm.h"
#include "builder/dialogs/vqProcedureParams.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsAccessForm.h"
#include "builder/props/vqQueryPropsDb2Form.h"
#include "builder/props/vqQueryPropsFbForm.h"
#include "builder/props/vqQueryPropsForm.h"
#include "builder/props/vqQueryPropsIbForm.h"
#include "builder/props/vqQueryPropsMSForm.h"
#include "builder/props/vqQueryPropsMYForm.h"
#include "builder/props/vqQueryPropsOracleForm.h"
#include "builder/props/vqQueryPropsPgForm.h"
#include "builder/props/vqQueryPropsSQLiteForm.h"
#include "builder/props/vqQueryPropsSbForm.h"
#include "builder/vqPropertiesForms.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every caption a dialog shows, by where it shows: the title, labels, buttons, group boxes, tabs, list
// items and column headers. Edits hold the user's data, not captions.
QMap<QString, QString> Captions(QDialog *Dialog)
{
    // Captions are keyed by object name, with a suffix for parts of a widget, so the two language
    // readings can be compared key by key. QMap::insert replaces an earlier value, so two widgets
    // of one dialog need different names to both be compared.
    QMap<QString, QString> Found;
    Found.insert(QStringLiteral("Caption"), Dialog->windowTitle());
    for (QWidget *W : Dialog->findChildren<QWidget *>()) {
        const QString Name = W->objectName();
        // The first matching cast decides. QAbstractButton takes in check boxes, radio buttons,
        // push buttons and tool buttons in one branch. A combo box gives its whole list, not just
        // the chosen item: the second entry of a box named X goes in as "X.Item1". A tab's text is
        // filed under the name of its page, not under that of the tab widget.
        if (auto *L = qobject_cast<QLabel *>(W))
            Found.insert(Name, L->text());
        else if (auto *B = qobject_cast<QAbstractButton *>(W))
            Found.insert(Name, B->text());
        else if (auto *G = qobject_cast<QGroupBox *>(W))
            Found.insert(Name, G->title());
        else if (auto *C = qobject_cast<QComboBox *>(W))
            for (int I = 0; I < C->count(); ++I)
                Found.insert(Name + QStringLiteral(".Item%1").arg(I), C->itemText(I));
        else if (auto *T = qobject_cast<QTabWidget *>(W))
            for (int I = 0; I < T->count(); ++I)
                Found.insert(T->widget(I)->objectName() + QStringLiteral(".Tab"), T->tabText(I));
        else if (auto *Tree = qobject_cast<QTreeWidget *>(W))
            for (int I = 0; I < Tree->columnCount(); ++I)
                Found.insert(Name + QStringLiteral(".Column%1").arg(I), Tree->headerItem()->text(I));
    }
    return Found;
}

// A caption of words: it has a lower-case letter.
bool IsWords(const QString &Text)
{
    // QChar::isLower goes by Unicode, so an accented small letter counts as well. An empty caption
    // has no letters and returns false, which leaves it out of the comparison.
    for (QChar C : Text)
        if (C.isLower())
            return true;
    return false;
}

// One row of the dialog table: the class name expected of the dialog and a function that makes it.
// Make returns a raw pointer to a new dialog, and the caller takes ownership of it.
struct DialogCase
{
    const char *Name;
    // The builder is passed in for dialogs that cannot be made without one, such as
    // TvqAddObjectForm, which also needs the metadata container.
    std::function<QDialog *(TvqQueryBuilder &)> Make;
};

// Makes the row for a dialog class whose constructor needs no arguments; the builder handed to
// Make is ignored. The template argument and the name must agree, since the test compares the name
// with the class name of the dialog it gets.
template <class T> DialogCase Form(const char *Name)
{
    return {Name, [](TvqQueryBuilder &) -> QDialog * { return new T; }};
}

// The table is filled before main runs, when there is no QApplication yet and no widget may be
// built. That is why it holds functions: a dialog comes into being when the test calls Make. A new
// dialog is covered by adding a row here.
const DialogCase Dialogs[] = {
    Form<TvqDatasourcePropsForm>("TvqDatasourcePropsForm"),
    Form<TvqLinkPropsForm>("TvqLinkPropsForm"),
    {"TvqAddObjectForm",
     [](TvqQueryBuilder &Builder) -> QDialog * {
         return new TvqAddObjectForm(&Builder, Builder.MetadataContainer());
     }},
    Form<TvqProcedureParams>("TvqProcedureParams"),
    Form<TvqQueryPropsForm>("TvqQueryPropsForm"),
    Form<TvqQueryPropsFbForm>("TvqQueryPropsFbForm"),
    Form<TvqQueryPropsIbForm>("TvqQueryPropsIbForm"),
    Form<TvqQueryPropsSbForm>("TvqQueryPropsSbForm"),
    Form<TvqQueryPropsMSForm>("TvqQueryPropsMSForm"),
    Form<TvqQueryPropsAccessForm>("TvqQueryPropsAccessForm"),
    Form<TvqQueryPropsOracleForm>("TvqQueryPropsOracleForm"),
    Form<TvqQueryPropsMYForm>("TvqQueryPropsMYForm"),
    Form<TvqQueryPropsPgForm>("TvqQueryPropsPgForm"),
    Form<TvqQueryPropsSQLiteForm>("TvqQueryPropsSQLiteForm"),
    Form<TvqQueryPropsDb2Form>("TvqQueryPropsDb2Form"),
};

// Gives each test its own builder and leaves Portuguese selected afterwards. The caption test
// switches to the built-in texts, and that choice would otherwise outlast it. The destructor does
// this even when an ASSERT leaves the test early.
class LanguageTest : public ::testing::Test
{
protected:
    ~LanguageTest() override { selectPortugueseLanguage(); }
    TvqQueryBuilder Builder;
};

TEST_F(LanguageTest, EveryBuiltDialogShowsItsCaptionsInPortuguese)
{
    for (const DialogCase &Case : Dialogs) {
        SCOPED_TRACE(Case.Name);
        // -1 selects the built-in texts. It must come before Make, so that the dialog's
        // constructor already runs in English whatever language was selected before.
        GetQBLanguageManager()->Select(-1);
        std::unique_ptr<QDialog> Dialog(Case.Make(Builder));
        // Catches a row whose name and class differ. It also fails for a dialog class without its
        // own Q_OBJECT, because metaObject would then report the base class.
        EXPECT_EQ(QString::fromLatin1(Dialog->metaObject()->className()), QString::fromLatin1(Case.Name));
        Dialog->show();
        const QMap<QString, QString> English = Captions(Dialog.get());
        // The language changes while the dialog is open, and the same dialog is read again. So the
        // captions have to be replaced in place; texts set once in a constructor would stay
        // English and fail below.
        selectPortugueseLanguage();
        const QMap<QString, QString> Portuguese = Captions(Dialog.get());
        int Words = 0;
        for (auto It = English.begin(); It != English.end(); ++It) {
            // The English text decides whether a caption is compared. A keyword such as "DISTINCT"
            // is passed over here and may read the same in both languages.
            if (!IsWords(It.value()))
                continue;
            ++Words;
            EXPECT_NE(Portuguese.value(It.key()), It.value()) << It.key().toStdString();
        }
        // Without a single caption of words the loop above would compare nothing and the dialog
        // would pass unchecked.
        EXPECT_GT(Words, 0);
        // Switching back restores the built-in texts.
        GetQBLanguageManager()->Select(-1);
        // Compares the whole map, including keywords and symbols that the loop skipped, so an item
        // lost or added by switching back and forth shows too.
        EXPECT_EQ(Captions(Dialog.get()), English);
        Dialog->hide();
    }
}

// What the builder's metadata provider says it is, where the builder names it.
TEST(MetadataProviderDescription, SaysItIsAConnectionOfThisProgramsDataAccessLayer)
{
    EXPECT_EQ(TvqUniDACMetadataProvider().GetDescription(), QStringLiteral("Lumora data-access connection"));
}

// The DB2 query dialog's refusals, as the application's user reads them: a count that is no whole
// number, and a union block's ORDER BY that stands only before FETCH FIRST.
TEST_F(LanguageTest, TheDb2QueryDialogRefusesInPortuguese)
{
    selectPortugueseLanguage();
    // The test owns the provider and hands the builder a bare pointer, so the builder must be
    // given nullptr before Db2 is destroyed. The guard below does that.
    std::unique_ptr<TvqBaseSyntaxProvider> Db2 = CreateSyntaxProviderByName(QStringLiteral("db2"));
    ASSERT_TRUE(Db2);
    Builder.SetSyntaxProvider(Db2.get());
    QWidget Host;
    vqInstallBuilderDialogs(&Builder, &Host);
    QStringList Messages;
    // Refusals are collected in order instead of being shown, so no message box waits for a user.
    TvqDialogHooks::ShowError = [&Messages](QWidget *, const QString &Text) { Messages << Text; };
    // Stands in for running the dialog modally: it plays the user's steps and returns the dialog's
    // result. Both refusals come from one showing, because a refused OK has to leave the dialog
    // open for the next steps.
    TvqDialogHooks::RunModal = [](QDialog *Dialog) {
        Dialog->show();
        auto *Check = Dialog->findChild<QCheckBox *>(QStringLiteral("cbFirst"));
        QTest::mouseClick(Check, Qt::LeftButton); // FETCH FIRST taken away
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("bOk")), Qt::LeftButton);
        // Ticks FETCH FIRST again. The ORDER BY is then allowed once more, and the next OK can get
        // as far as the row count.
        QTest::mouseClick(Check, Qt::LeftButton);
        auto *Count = Dialog->findChild<QLineEdit *>(QStringLiteral("eFirst"));
        Count->clear();
        QTest::keyClicks(Count, QStringLiteral("abc"));
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("bOk")), Qt::LeftButton);
        // Closes the dialog as cancelled, so the result is QDialog::Rejected and the refused input
        // is dropped.
        Dialog->reject();
        return Dialog->result();
    };
    // The hooks are static and would outlive the test, with ShowError still referring to the local
    // Messages. Being declared after Messages, Host and Db2, the guard runs before they are
    // destroyed. Builder is a member of the fixture, which a lambda can capture by reference only
    // through an initializer like this one.
    const auto Reset = qScopeGuard([&Builder = Builder] {
        TvqDialogHooks::RunModal = nullptr;
        TvqDialogHooks::ShowError = nullptr;
        Builder.SetSyntaxProvider(nullptr);
    });
    // The ORDER BY belongs to the first block and is allowed there because FETCH FIRST follows it.
    // Take FETCH FIRST away and the ORDER BY would stand directly before UNION, which is the first
    // refusal expected.
    Builder.SetSQL(
        QStringLiteral("SELECT a FROM t ORDER BY a FETCH FIRST 3 ROWS ONLY UNION SELECT b FROM u"));
    // The builder's own text is the baseline, since it may lay out the SQL differently from the
    // string it was given.
    const QString Before = Builder.GetSQL();
    Builder.RootQuery()->GetFirstUnionSubQuery()->ShowProperties();
    // The order matters: the ORDER BY refusal belongs to the first OK and the count refusal to the
    // second. A third message, or a missing one, fails as well.
    EXPECT_EQ(Messages,
              (QStringList{QStringLiteral("O ORDER BY de um bloco SELECT de uma união só pode vir antes "
                                          "do FETCH FIRST: remova o ORDER BY primeiro"),
                           QStringLiteral("'abc' não é um valor inteiro válido")}));
    EXPECT_EQ(Builder.GetSQL(), Before);
}

// A row count or an expression that a dialect's query dialog cannot take, typed into its edit, or an INTO
// ticked with no table named, confirmed with OK, is refused in Portuguese, and the dialog leaves the block as
// it was; so are a join expression, an alias or a common table expression's name that the link or datasource
// dialog cannot take.
TEST_F(LanguageTest, TheQueryDialogsRefuseBadInputInPortuguese)
{
    // The two named dialogs have negative values so that they cannot clash with a box index, which
    // starts at 0.
    enum {
        QueryDialog = -2,
        LinkDialog = -1 // 0 and up: the datasource dialog of that box
    };
    // One refused input: the dialect and query to load, the dialog to open, what to do in it and
    // the message expected.
    struct Case
    {
        const char *Dialect;
        const char *Sql;
        const char *Check; // a check box to tick first, or null
        const char *Edit;
        const char *Typed;
        // A "%1" left in here is filled with Typed when the case runs. A row whose message quotes
        // something other than the typed text must fill it in beforehand.
        QString Message;
        // Rows that name no dialog open the query dialog of the first SELECT block.
        int Dialog = QueryDialog;
    };
    const QString NotAnInteger = QStringLiteral("'%1' não é um valor inteiro válido");
    const QString BadExpression = QStringLiteral("\"%1\" não é uma expressão válida");
    const QString BadName = QStringLiteral("Nome de objeto inválido");
    const QString TakenAlias = QStringLiteral("O apelido \"%1\" já existe");
    const char *const TwoCtes = "WITH c AS (SELECT 1 AS x), e AS (SELECT 2 AS y) SELECT * FROM c";
    // Boxes count from 0 in FROM order. In "FROM t, t t2" the last row value 1 opens t2; emptying
    // its alias would leave it named t, which the first box already has. So the message quotes "t"
    // though nothing was typed, and the row fills it in itself. In TwoCtes, box 0 is c, and
    // renaming it to e meets the other common table expression.
    const Case Cases[] = {
        {"sqlite", "SELECT a FROM t LIMIT 5", nullptr, "eLimit", "x", NotAnInteger},
        {"pgsql", "SELECT a FROM t LIMIT 5", nullptr, "eLimit", "x", NotAnInteger},
        {"mysql", "SELECT a FROM t LIMIT 5", nullptr, "eLimit", "x", NotAnInteger},
        {"firebird", "SELECT FIRST 5 a FROM t", nullptr, "eFirst", "-1", NotAnInteger},
        {"firebird", "SELECT FIRST 5 a FROM t", nullptr, "eFirst", "1 +", BadExpression},
        {"ib", "SELECT a FROM t ROWS 5", nullptr, "editRows", "-1", NotAnInteger},
        {"ib", "SELECT a FROM t ROWS 5", nullptr, "editRows", "1 +", BadExpression},
        {"sybase", "SELECT TOP 5 a FROM t", nullptr, "eTop", "-1", NotAnInteger},
        {"sybase", "SELECT TOP 5 a FROM t", nullptr, "eTop", "1 +", BadExpression},
        {"mssql", "SELECT TOP 5 a FROM t", nullptr, "eTop", "1 +", BadExpression},
        {"mssql", "SELECT a FROM t", "cbInto", "eInto", "", QStringLiteral("INTO: ") + BadName},
        {"msaccess", "SELECT TOP 5 a FROM t", nullptr, "eTop", "1 +", BadExpression},
        {"msaccess", "SELECT a FROM t", "cbInto", "eInto", "", QStringLiteral("INTO: ") + BadName},
        {"pgsql", "SELECT a FROM t", "checkIntoClause", "editTableName", "",
         QStringLiteral("INTO TABLE: ") + BadName},
        {"pgsql", "SELECT * FROM t1 INNER JOIN t2 ON t1.a = t2.b", nullptr, "eExpression",
         "t1.a =", BadExpression, LinkDialog},
        {"pgsql", "SELECT * FROM a, b", nullptr, "eAlias", "a", TakenAlias, 1},
        {"pgsql", "SELECT * FROM t, t t2", nullptr, "eAlias", "", TakenAlias.arg(QStringLiteral("t")), 1},
        {"pgsql", TwoCtes, nullptr, "eObj", "e", QStringLiteral("O nome \"%1\" já existe"), 0},
        {"pgsql", TwoCtes, nullptr, "eObj", " ",
         QStringLiteral("O novo nome da expressão de tabela comum não pode ficar vazio"), 0},
    };
    selectPortugueseLanguage();
    QWidget Host;
    vqInstallBuilderDialogs(&Builder, &Host);
    QStringList Messages;
    const auto Reset = qScopeGuard([&Builder = Builder] {
        TvqDialogHooks::RunModal = nullptr;
        TvqDialogHooks::ShowError = nullptr;
        Builder.SetSyntaxProvider(nullptr);
    });
    TvqDialogHooks::ShowError = [&Messages](QWidget *, const QString &Text) { Messages << Text; };
    for (const Case &C : Cases) {
        SCOPED_TRACE(std::string(C.Dialect) + " " + C.Edit + " " + C.Typed);
        std::unique_ptr<TvqBaseSyntaxProvider> Dialect =
            CreateSyntaxProviderByName(QString::fromLatin1(C.Dialect));
        ASSERT_TRUE(Dialect);
        Builder.SetSyntaxProvider(Dialect.get());
        Builder.SetSQL(QString::fromLatin1(C.Sql));
        const QString Before = Builder.GetSQL();
        Messages.clear();
        // Set anew for each case because it refers to that case's row. An EXPECT is used rather
        // than an ASSERT, since an ASSERT returns no value and would not compile in a function
        // that returns int.
        TvqDialogHooks::RunModal = [&C](QDialog *Dialog) {
            Dialog->show();
            if (C.Check) {
                auto *Box = Dialog->findChild<QCheckBox *>(QString::fromLatin1(C.Check));
                EXPECT_TRUE(Box && Box->isVisible() && Box->isEnabled());
                // The click goes to the left end, on the indicator. A check box can be wider than
                // its text, and a click in its middle might then miss the part that reacts.
                if (Box && !Box->isChecked())
                    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(4, Box->height() / 2));
            }
            auto *Edit = Dialog->findChild<QLineEdit *>(QString::fromLatin1(C.Edit));
            EXPECT_TRUE(Edit && Edit->isEnabled());
            if (Edit) {
                // The text is replaced by mouse and keys, as a user would do it. Unlike setText,
                // this passes through a validator and emits textEdited. With an empty Typed no key
                // follows Delete and the edit stays empty, which is what the INTO rows need.
                QTest::mouseClick(Edit, Qt::LeftButton);
                Edit->selectAll();
                QTest::keyClick(Edit, Qt::Key_Delete);
                QTest::keyClicks(Edit, QString::fromLatin1(C.Typed));
                QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("bOk")), Qt::LeftButton);
            }
            // Still open after the refusal.
            EXPECT_TRUE(Dialog->isVisible());
            Dialog->reject();
            return Dialog->result();
        };
        // Taken after SetSQL, so that the block, boxes and links belong to the query of this case.
        TvqUnionSubQuery *Block = Builder.RootQuery()->GetFirstUnionSubQuery();
        QList<TvqDatasource *> Boxes;
        QList<TvqLink *> Links;
        Block->DatasourceGroup()->CollectDatasources(Boxes);
        Block->DatasourceGroup()->CollectLinks(Links);
        // Blocks, links and datasources share this base class, so one ShowProperties call below
        // serves the three kinds of dialog.
        TvqQueryBuilderControlOwner *Edited = Block;
        // QList::value gives nullptr for an index that is not there. A query that produced no link
        // or too few boxes is then stopped by the ASSERT instead of being read out of range.
        if (C.Dialog == LinkDialog)
            Edited = Links.value(0);
        else if (C.Dialog >= 0)
            Edited = Boxes.value(C.Dialog);
        ASSERT_NE(Edited, nullptr);
        Edited->ShowProperties();
        // "'%1' não é um valor inteiro válido" with "-1" typed becomes "'-1' não é um valor
        // inteiro válido". Messages without a placeholder are left alone, as QString::arg would
        // print a warning for them.
        const QString Expected =
            C.Message.contains(QLatin1String("%1")) ? C.Message.arg(QString::fromLatin1(C.Typed)) : C.Message;
        EXPECT_EQ(Messages, QStringList{Expected});
        EXPECT_EQ(Builder.GetSQL(), Before);
        // Dialect is destroyed at the end of this pass, so the builder has to let go of it first.
        Builder.SetSyntaxProvider(nullptr);
    }
}

} // namespace
