// The add-object dialog: the database/schema filter, the lists and their captions, adding the chosen
// objects with their links, and the size kept in the options.
#include "DialogsFixture.h"
#include "builder/dialogs/vqAddObjectForm.h"
#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqOptions.h"
#include "builder/vqPropertiesForms.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Each test runs against a builder holding "SELECT 1" and an empty metadata container. The helpers
// fill the container, read the form's combo and lists back as text, and play a script while the
// form is shown modally.
class AddObjectFormTest : public DialogsFixture
{
protected:
    // The base constructor has already chosen the dialect, which clears the SQL, so the query must
    // be set here. It has no FROM clause, so whatever follows "Select 1" in an expected text came
    // from the dialog.
    AddObjectFormTest() { Builder->SetSQL(QStringLiteral("SELECT 1")); }

    TvqMetadataContainer *Container() const { return Builder->MetadataContainer(); }
    template <class T = TvqMetadataTable> T *Add(const QString &Dotted, const QStringList &Fields = {})
    {
        // A dotted name fills in the qualifying parts too: "db1.dbo.customers" later gives the
        // filter both "db1" and "db1.dbo".
        T *Object = AddObject<T>(Container(), Dotted);
        for (const QString &Field : Fields)
            Object->Fields()->AddFieldByName(MakeName(Builder->Context(), Field).get(), ftInteger, 0, true,
                                             false, QString(), QString(), QString());
        return Object;
    }
    // Object references Key on Column (a foreign key of Object).
    void Refer(TvqMetadataObject *Object, const QString &Key, const QString &Column)
    {
        // The relation hangs on the referencing object. One Column goes into both field lists, so
        // the helper only fits keys named alike on both sides, such as orders.cid = customers.cid.
        TvqMetadataRelation *Relation = Object->Relations()->AddRelation();
        Relation->SetIsForeignKey(true);
        Relation->KeyFields()->Add(MakeName(Builder->Context(), Column).get());
        Relation->SetChildName(MakeIdent(Builder->Context(), Key).get());
        Relation->ChildFields()->Add(MakeName(Builder->Context(), Column).get());
    }
    static QStringList Items(const QComboBox *Combo)
    {
        QStringList Texts;
        for (int I = 0; I < Combo->count(); ++I)
            Texts << Combo->itemText(I);
        return Texts;
    }
    // Reads the first column of the top-level rows in display order, so a comparison checks
    // sorting as well as content.
    static QStringList Captions(const QTreeWidget *List)
    {
        QStringList Texts;
        for (int I = 0; I < List->topLevelItemCount(); ++I)
            Texts << List->topLevelItem(I)->text(0);
        return Texts;
    }
    // Shows the form modally with Script as the user, then answers the form's state through Check.
    void Show(TvqAddObjectForm &Form, std::function<void(TvqAddObjectForm &)> Script)
    {
        // The script must be installed before ShowModal, which runs it. It refers to this call's
        // Form and Script, so a later modal run needs its own OnModal. A form the script leaves
        // open is cancelled afterwards.
        OnModal([&](QDialog *) { Script(Form); });
        Form.ShowModal();
    }
};

TEST_F(AddObjectFormTest, FilterOffersDatabasesAndSchemasAndNarrowsTheLists)
{
    Add(QStringLiteral("db1.dbo.customers"));
    Add(QStringLiteral("db1.sales.invoices"));
    Add(QStringLiteral("db2.dbo.items"));
    Add<TvqMetadataView>(QStringLiteral("db1.dbo.v_orders"));
    TvqAddObjectForm Form(Builder.get(), Container());
    Show(Form, [&](TvqAddObjectForm &F) {
        // Databases come first, then database.schema pairs. Hence index 1 below is "db1" and index
        // 4 is "db1.sales".
        EXPECT_EQ(Items(F.SchemasCombo()).join(u'|').toStdString(),
                  "(All objects)|db1|db2|db1.dbo|db1.sales|db2.dbo");
        EXPECT_TRUE(F.SchemasCombo()->isEnabled());
        QTreeWidget *Tables = F.List(TvqAddObjectForm::okTables);
        EXPECT_EQ(Captions(Tables).join(u'|').toStdString(),
                  "db1.dbo.customers|db1.sales.invoices|db2.dbo.items");
        EXPECT_EQ(Captions(F.List(TvqAddObjectForm::okViews)).join(u'|').toStdString(), "db1.dbo.v_orders");
        // Captions lose the parts the filter already names.
        F.SchemasCombo()->setCurrentIndex(1);
        EXPECT_EQ(Captions(Tables).join(u'|').toStdString(), "dbo.customers|sales.invoices");
        F.SchemasCombo()->setCurrentIndex(4);
        EXPECT_EQ(Captions(Tables).join(u'|').toStdString(), "invoices");
        // The only view lives in db1.dbo, so choosing db1.sales empties the views list too: one
        // filter serves all the pages.
        EXPECT_EQ(F.List(TvqAddObjectForm::okViews)->topLevelItemCount(), 0);
    });
    // Showing again keeps the chosen schema, at its new place.
    Add(QStringLiteral("db0.aaa.first"));
    // The db0 entry goes in ahead of the schema pairs, so "db1.sales" no longer sits at index 4.
    // The choice has to be found again by its text; keeping the index would select another entry.
    Show(Form, [&](TvqAddObjectForm &F) {
        EXPECT_EQ(F.SchemasCombo()->currentText().toStdString(), "db1.sales");
        EXPECT_EQ(Captions(F.List(TvqAddObjectForm::okTables)).join(u'|').toStdString(), "invoices");
    });
}

TEST_F(AddObjectFormTest, OneDatabaseWithoutSchemasGivesADisabledFilter)
{
    TvqMetadataTable *T = Add(QStringLiteral("t"));
    // The database is set without a schema, so the filter gains "db1" but no database.schema pair.
    T->SetDatabase(MakeName(Builder->Context(), QStringLiteral("db1")).get());
    TvqAddObjectForm Form(Builder.get(), Container());
    Show(Form, [&](TvqAddObjectForm &F) {
        EXPECT_EQ(Items(F.SchemasCombo()).join(u'|').toStdString(), "(All objects)|db1");
        // A single database still leaves two entries to choose from, so the combo stays enabled.
        // It is disabled only when "(All objects)" stands alone, as in the second half.
        EXPECT_TRUE(F.SchemasCombo()->isEnabled());
    });
    TvqAddObjectForm Bare(Builder.get(), Container());
    // Bare already exists when the database is removed, so its filter has to follow the
    // container's state at showing time, not at construction.
    T->SetDatabase(nullptr);
    Show(Bare, [&](TvqAddObjectForm &F) {
        EXPECT_EQ(Items(F.SchemasCombo()).join(u'|').toStdString(), "(All objects)");
        EXPECT_FALSE(F.SchemasCombo()->isEnabled());
    });
}

TEST_F(AddObjectFormTest, HiddenTabAndSystemObjectsAreNotListed)
{
    Add(QStringLiteral("t"));
    Add(QStringLiteral("sys_t"))->SetSystem(true);
    Add(QStringLiteral("hidden"))->SetVisible(false);
    Add<TvqMetadataSynonym>(QStringLiteral("s"));
    Builder->AddObjectFormOptions()->SetSynonymsVisible(false);
    TvqAddObjectForm Form(Builder.get(), Container());
    Show(Form, [&](TvqAddObjectForm &F) {
        // One page each for tables, views and procedures remains once synonyms are switched off.
        EXPECT_EQ(F.Pages()->count(), 3);
        // Page and List still answer for a hidden kind. The page is merely absent from the tab
        // widget, and its list stays empty although the container holds the synonym "s".
        EXPECT_EQ(F.Pages()->indexOf(F.Page(TvqAddObjectForm::okSynonyms)), -1);
        EXPECT_EQ(F.List(TvqAddObjectForm::okSynonyms)->topLevelItemCount(), 0);
        EXPECT_EQ(Captions(F.List(TvqAddObjectForm::okTables)).join(u'|').toStdString(), "t");
    });
}

TEST_F(AddObjectFormTest, AddsTheSelectedObjectsWithTheirLinks)
{
    Add(QStringLiteral("customers"), {QStringLiteral("cid")});
    TvqMetadataTable *Orders = Add(QStringLiteral("orders"), {QStringLiteral("oid"), QStringLiteral("cid")});
    Refer(Orders, QStringLiteral("customers"), QStringLiteral("cid"));
    TvqAddObjectForm Form(Builder.get(), Container());
    Show(Form, [&](TvqAddObjectForm &F) {
        QTreeWidget *Tables = F.List(TvqAddObjectForm::okTables);
        EXPECT_FALSE(F.AddButton()->isEnabled());
        // A double click on an empty selection adds nothing.
        emit Tables->itemDoubleClicked(Tables->topLevelItem(0), 0);
        // The signal names the first item, yet the query is unchanged: the selection decides what
        // is added, not the item that was clicked.
        EXPECT_EQ(Sql().toStdString(), "Select 1");
        Tables->selectAll();
        EXPECT_TRUE(F.AddButton()->isEnabled());
        QTest::mouseClick(F.AddButton(), Qt::LeftButton);
        // Adding does not close the form, so the user can go on picking. Here OnModal cancels it
        // once the script returns, and the added objects stay in the query.
        EXPECT_TRUE(F.isVisible());
    });
    // Both tables arrive with one click, and the foreign key of orders turns them into a join
    // instead of a comma list.
    EXPECT_EQ(Sql().toStdString(), "Select 1 From customers Inner Join orders On orders.cid = customers.cid");
}

// A view gets the links its relations give, as it does when dropped from the metadata tree.
TEST_F(AddObjectFormTest, ViewsGetTheSameLinksAsFromTheTree)
{
    Add(QStringLiteral("customers"), {QStringLiteral("cid")});
    auto *View = Add<TvqMetadataView>(QStringLiteral("v_orders"), {QStringLiteral("cid")});
    Refer(View, QStringLiteral("customers"), QStringLiteral("cid"));
    // With customers already in the query, the link must reach an existing datasource, not one
    // added by the same click.
    Builder->SetSQL(QStringLiteral("SELECT 1 FROM customers"));
    TvqAddObjectForm Form(Builder.get(), Container());
    Show(Form, [&](TvqAddObjectForm &F) {
        F.Pages()->setCurrentWidget(F.Page(TvqAddObjectForm::okViews));
        F.List(TvqAddObjectForm::okViews)->topLevelItem(0)->setSelected(true);
        QTest::mouseClick(F.AddButton(), Qt::LeftButton);
    });
    EXPECT_EQ(Sql().toStdString(),
              "Select 1 From customers Inner Join v_orders On v_orders.cid = customers.cid");
}

TEST_F(AddObjectFormTest, ClosingKeepsTheSizeForTheNextTime)
{
    Add(QStringLiteral("t"));
    {
        TvqAddObjectForm Form(Builder.get(), Container());
        Show(Form, [&](TvqAddObjectForm &F) {
            F.resize(640, 520);
            // The width is checked before Close is clicked, so the options must follow the resize
            // itself and not wait for closing.
            EXPECT_EQ(Builder->AddObjectFormOptions()->Width(), 640);
            QTest::mouseClick(F.CloseButton(), Qt::LeftButton);
        });
    }
    EXPECT_EQ(Builder->AddObjectFormOptions()->Width(), 640);
    EXPECT_EQ(Builder->AddObjectFormOptions()->Height(), 520);
    TvqAddObjectForm Again(Builder.get(), Container());
    // The first form is gone by now and this one is never shown, so the size can only come from
    // the options, read during construction.
    EXPECT_EQ(Again.size(), QSize(640, 520));
}

TEST_F(AddObjectFormTest, LanguageTextRenamesTheColumns)
{
    TvqAddObjectForm Form(Builder.get(), Container());
    const int Index = GetQBLanguageManager()->AddFromString(
        QStringLiteral("Test"),
        QStringLiteral("[TvqAddObjectForm]\nvqQBName=Nome\npcObjects.tsViews.Caption=Visões\n"));
    GetQBLanguageManager()->Select(Index);
    QTreeWidget *Tables = Form.List(TvqAddObjectForm::okTables);
    EXPECT_EQ(Tables->headerItem()->text(0), QStringLiteral("Nome"));
    // The language text has no entry for this column, so the built-in caption stays while its
    // neighbour changes.
    EXPECT_EQ(Tables->headerItem()->text(1), QStringLiteral("Description"));
    EXPECT_EQ(Form.Pages()->tabText(1), QStringLiteral("Visões"));
    // Selecting -1 brings back the built-in texts. The language manager is not owned by the
    // fixture, so a selection left in place could reach later tests.
    GetQBLanguageManager()->Select(-1);
    EXPECT_EQ(Tables->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(Form.Pages()->tabText(1), QStringLiteral("Views"));
}

} // namespace

namespace {

TEST_F(AddObjectFormTest, OptionsSetWhileTheFormExistsApplyAtOnce)
{
    Add<TvqMetadataSynonym>(QStringLiteral("s"));
    // The caller owns the form and the dialog function fills this pointer. Being a local, it is
    // destroyed before the fixture's builder, which the form works on.
    std::unique_ptr<TvqAddObjectForm> Form;
    // Without modality the call returns with the form still open, so the option changes below act
    // on a visible form and no script is needed.
    Builder->AddObjectFormOptions()->SetShowAsModal(false);
    vqShowAddObjectDialog(Builder.get(), nullptr, Form);
    ASSERT_TRUE(Form);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->List(TvqAddObjectForm::okSynonyms)->topLevelItemCount(), 1);
    Builder->AddObjectFormOptions()->SetSynonymsVisible(false);
    EXPECT_EQ(Form->Pages()->indexOf(Form->Page(TvqAddObjectForm::okSynonyms)), -1);
    Builder->AddObjectFormOptions()->SetWidth(700);
    EXPECT_EQ(Form->width(), 700);
    // The same form comes back, modally when the options say so.
    TvqAddObjectForm *First = Form.get();
    // Closing only hides the form; the pointer keeps it alive, which is why First can be compared
    // later.
    Form->close();
    Builder->AddObjectFormOptions()->SetShowAsModal(true);
    bool Modal = false;
    OnModal([&](QDialog *D) { Modal = D == First; });
    vqShowAddObjectDialog(Builder.get(), nullptr, Form);
    EXPECT_TRUE(Modal);
    EXPECT_EQ(Form.get(), First);
}

} // namespace

namespace {

// A procedure is added as a call with the arguments typed in the parameter dialog; names stay
// Unicode from the container to the list and the SQL.
TEST_F(AddObjectFormTest, ProcedureCallAndUnicodeNames)
{
    Add<TvqMetadataProcedure>(QStringLiteral("s.größe"));
    Add(QStringLiteral("表"));
    QWidget Host;
    vqInstallBuilderDialogs(Builder.get(), &Host);
    TvqAddObjectForm Form(Builder.get(), Container(), &Host);
    // One script serves two nested runs. The outer run is the add-object form; clicking Add for
    // the procedure opens the parameter dialog, which re-enters the script with a different D.
    OnModal([&](QDialog *D) {
        if (D != &Form) {
            D->findChild<QLineEdit *>(QStringLiteral("eParams"))->insert(QStringLiteral("1, 'ä'"));
            // OK closes the parameter dialog as accepted. Left open, it would be cancelled by
            // OnModal.
            ClickButton(D, "bOk");
            return;
        }
        QTreeWidget *Tables = Form.List(TvqAddObjectForm::okTables);
        EXPECT_EQ(Captions(Tables).join(u'|'), QStringLiteral("表"));
        Tables->topLevelItem(0)->setSelected(true);
        QTest::mouseClick(Form.AddButton(), Qt::LeftButton);
        Form.Pages()->setCurrentWidget(Form.Page(TvqAddObjectForm::okProcedures));
        QTreeWidget *Procedures = Form.List(TvqAddObjectForm::okProcedures);
        EXPECT_EQ(Captions(Procedures).join(u'|'), QStringLiteral("s.größe"));
        Procedures->topLevelItem(0)->setSelected(true);
        QTest::mouseClick(Form.AddButton(), Qt::LeftButton);
    });
    Form.ShowModal();
    // The table appears once, so the second click added only the procedure. With no relation
    // between them they are listed with a comma, and the call gets the alias größe_.
    EXPECT_EQ(Sql(), QStringLiteral("Select 1 From 表, s.größe(1, 'ä') größe_"));
}

} // namespace

namespace {

TEST_F(AddObjectFormTest, OpensWhereThePositionOptionSays)
{
    QWidget Owner;
    Owner.setGeometry(40, 30, 900, 700);
    Owner.show();
    Builder->AddObjectFormOptions()->SetPosition(poOwnerFormCenter);
    TvqAddObjectForm Form(Builder.get(), Container(), &Owner);
    QPoint Centre;
    // The centre is taken inside the script, while the dialog is on screen and has been placed.
    OnModal([&](QDialog *D) { Centre = D->geometry().center(); });
    Form.ShowModal();
    // The distance is the sum of the horizontal and vertical offsets: 4 across and 5 down makes 9
    // and passes, 6 and 5 makes 11 and fails.
    EXPECT_LE((Centre - QRect(Owner.mapToGlobal(QPoint(0, 0)), Owner.size()).center()).manhattanLength(), 10);
}

} // namespace
