// The DB2 query dialog shows a SELECT block's mode and FETCH FIRST limit and writes them back.
#include "DialogsFixture.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsDb2Form.h"
#include "builder/vqPropertiesForms.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Checks the DB2 form mostly without showing it: bind a block, load, change controls, validate,
// apply, then compare the SQL. ValidateInput() reports bad input by throwing, and a block changes
// only when ApplyToObject() follows, so the refusal tests stop after validation and expect the old
// SQL. The remaining tests cover the way the form is found by name, the modal run started from the
// model, and the switching of its captions.
class QueryPropsDb2FormTest : public DialogsFixture
{
protected:
    QueryPropsDb2FormTest() { UseDialect(QStringLiteral("db2")); }
};

TEST_F(QueryPropsDb2FormTest, LoadsAndAppliesTheModeAndTheLimit)
{
    // One row describes a full pass. Sql is loaded, then Shown, Checked and Count are the expected
    // radio button, FETCH FIRST box and count. Choice, Check and Enter are the user's changes, and
    // Expect is the SQL after applying. Shown and Choice are widget object names.
    struct Case
    {
        const char *Sql;
        const char *Shown;
        bool Checked;
        // A block without a limit shows "0" here, in a disabled edit.
        const char *Count;
        const char *Choice;
        bool Check;
        // Typed only when Check is true; rows that switch the limit off leave it empty.
        const char *Enter;
        const char *Expect;
    };
    // The third row changes both parts: ALL with 5 rows is loaded, the default mode and 7 are set,
    // and the result is "Select a From t Fetch First 7 Rows Only". The last row shows that
    // dropping the limit keeps the ORDER BY of a single block.
    const Case Cases[] = {
        {"SELECT DISTINCT a FROM t FETCH FIRST 5 ROWS ONLY", "rbDistinct", true, "5", "rbDistinct", false, "",
         "Select Distinct a From t"},
        {"SELECT a FROM t", "rbNone", false, "0", "rbNone", true, "10",
         "Select a From t Fetch First 10 Rows Only"},
        {"SELECT ALL a FROM t FETCH FIRST 5 ROWS ONLY", "rbAll", true, "5", "rbNone", true, "7",
         "Select a From t Fetch First 7 Rows Only"},
        // FETCH FIRST ROW ONLY shows 1 and stays as written when left so.
        {"SELECT a FROM t FETCH FIRST ROW ONLY", "rbNone", true, "1", "rbNone", true, "1",
         "Select a From t Fetch First Row Only"},
        {"SELECT a FROM t ORDER BY a FETCH FIRST 3 ROWS ONLY", "rbNone", true, "3", "rbNone", false, "",
         "Select a From t Order By a"},
    };
    for (const Case &C : Cases) {
        Builder->SetSQL(QString::fromUtf8(C.Sql));
        TvqQueryPropsDb2Form Form;
        Form.SetEditedObject(FirstUnion(), Builder->Context());
        Form.LoadFromObject();
        auto *Shown = Form.findChild<QRadioButton *>(QString::fromLatin1(C.Shown));
        // The null test comes first so that a missing button fails with the SQL printed instead of
        // crashing.
        EXPECT_TRUE(Shown && Shown->isChecked()) << C.Sql;
        EXPECT_EQ(Form.FirstCheck()->isChecked(), C.Checked) << C.Sql;
        EXPECT_EQ(Form.FirstEdit()->isEnabled(), C.Checked) << C.Sql;
        EXPECT_EQ(Form.FirstEdit()->text().toStdString(), C.Count) << C.Sql;
        Form.findChild<QRadioButton *>(QString::fromLatin1(C.Choice))->setChecked(true);
        Form.FirstCheck()->setChecked(C.Check);
        // setChecked() emits toggled() but not clicked(), so the click handler is called by hand.
        Form.cbFirstClick();
        if (C.Check)
            Form.FirstEdit()->setText(QString::fromLatin1(C.Enter));
        // Validation precedes applying, as an unusable count must be caught before the block is
        // touched; an exception here would fail the test.
        Form.ValidateInput();
        Form.ApplyToObject();
        FirstUnion()->Changed();
        EXPECT_EQ(Sql().toStdString(), C.Expect) << C.Sql;
    }
}

TEST_F(QueryPropsDb2FormTest, RefusesACountThatIsNoPlainInteger)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t FETCH FIRST 5 ROWS ONLY"));
    // The count has to be a plain number: "1+1" is refused although it is a valid expression, and
    // "5 rows" although it starts with a digit.
    for (const char *Text : {"abc", "-1", "1+1", "5 rows"}) {
        TvqQueryPropsDb2Form Form;
        Form.SetEditedObject(FirstUnion(), Builder->Context());
        Form.LoadFromObject();
        Form.FirstEdit()->setText(QString::fromLatin1(Text));
        try {
            Form.ValidateInput();
            // Reached only if validation let the text through.
            ADD_FAILURE() << "accepted " << Text;
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(),
                      QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(Text)));
        }
        // Nothing was applied, so the statement set once before the loop still serves the next
        // text.
        EXPECT_EQ(Sql().toStdString(), "Select a From t Fetch First 5 Rows Only");
    }
}

TEST_F(QueryPropsDb2FormTest, KeepsTheOrderByOfAUnionBlockReadable)
{
    // A union block's ORDER BY stands only before FETCH FIRST: taking the limit away is refused.
    Builder->SetSQL(
        QStringLiteral("SELECT a FROM t ORDER BY a FETCH FIRST 3 ROWS ONLY UNION SELECT b FROM u"));
    // Comparing with the rendering taken beforehand tests that the query is unchanged without
    // spelling out how a union is formatted.
    const QString Before = Sql();
    TvqQueryPropsDb2Form Form;
    Form.SetEditedObject(FirstUnion(), Builder->Context());
    Form.LoadFromObject();
    Form.FirstCheck()->setChecked(false);
    EXPECT_THROW(Form.ValidateInput(), Exception);
    EXPECT_EQ(Sql(), Before);
}

TEST_F(QueryPropsDb2FormTest, TheProviderNamesTheForm)
{
    // Registration comes first, since the provider only returns a class name and
    // CreatePropertiesForm() has to turn that name into a form.
    RegisterBuiltinPropertiesForms();
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    const QString Name = Provider->GetPropertiesFormClass(FirstUnion());
    EXPECT_EQ(Name, QStringLiteral("TvqQueryPropsDb2Form"));
    std::unique_ptr<TvqQBPropertiesForm> Form = CreatePropertiesForm(Name, nullptr);
    // The cast checks the real type of the created object, not just that something was returned.
    EXPECT_TRUE(dynamic_cast<TvqQueryPropsDb2Form *>(Form.get()));
}

TEST_F(QueryPropsDb2FormTest, ModelOpensTheDialogAndKeepsItOpenOnABadCount)
{
    QWidget Host;
    // Host is declared before the dialogs are installed and lives to the end of the test, so the
    // pointer passed here stays valid while the dialog runs.
    vqInstallBuilderDialogs(Builder.get(), &Host);
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    // The steps are handed over before ShowProperties() is called, because that call opens the
    // dialog they act on.
    OnModal([&](QDialog *D) {
        // click() acts like the user and emits clicked(), so the handler needs no separate call as
        // it does with setChecked().
        D->findChild<QCheckBox *>(QStringLiteral("cbFirst"))->click();
        D->findChild<QLineEdit *>(QStringLiteral("eFirst"))->setText(QStringLiteral("abc"));
        ClickButton(D, "bOk");
        // The first OK meets "abc" and must leave the dialog open, which lets the same run correct
        // the count and confirm again.
        EXPECT_TRUE(D->isVisible());
        D->findChild<QLineEdit *>(QStringLiteral("eFirst"))->setText(QStringLiteral("20"));
        ClickButton(D, "bOk");
    });
    FirstUnion()->ShowProperties();
    // The whole list is compared: one message from the first OK and none from the second.
    EXPECT_EQ(Messages, QStringList{QStringLiteral("'abc' is not a valid integer value")});
    EXPECT_EQ(Sql().toStdString(), "Select a From t Fetch First 20 Rows Only");
}

TEST_F(QueryPropsDb2FormTest, TranslationRelabelsTheCaptionTheButtonsAndDefaultOnly)
{
    TvqQueryPropsDb2Form Form;
    Form.Loaded();
    // Reads the captions afresh at each call, so the same form is compared before, during and
    // after the language switch.
    auto Texts = [&] {
        return QStringList{Form.windowTitle(),
                           Form.OkButton()->text(),
                           Form.CancelButton()->text(),
                           Form.NoneButton()->text(),
                           Form.findChild<QGroupBox *>(QStringLiteral("gbSelectType"))->title(),
                           Form.DistinctButton()->text(),
                           Form.FirstCheck()->text()}
            .join(u'|')
            .toStdString();
    };
    const std::string BuiltIn = "Query Properties|OK|Cancel|Default|SELECT|DISTINCT|FETCH FIRST";
    EXPECT_EQ(Texts(), BuiltIn);
    // Select() takes the index that AddFromString() returns for the new language. The text also
    // offers captions for the SELECT group and the FETCH FIRST box.
    GetQBLanguageManager()->Select(GetQBLanguageManager()->AddFromString(
        QStringLiteral("Test"),
        QStringLiteral("[TvqQueryPropsDb2Form]\r\nCaption=Eigenschaften\r\n"
                       "pButtons.bOk.Caption=Gut\r\npButtons.bCancel.Caption=Abbruch\r\n"
                       "pSelectType.gbSelectType.rbNone.Caption=Vorgabe\r\n"
                       "pSelectType.gbSelectType.Caption=AUSWAHL\r\n"
                       "pTop.GroupBox1.cbFirst.Caption=ERSTE\r\n")));
    // AUSWAHL and ERSTE are expected not to appear: captions that are SQL keywords stay as they
    // are, while the title, the buttons and Default are translated.
    EXPECT_EQ(Texts(), "Eigenschaften|Gut|Abbruch|Vorgabe|SELECT|DISTINCT|FETCH FIRST");
    // Index -1 returns to the built-in texts. The form is still open to the change, so its
    // captions must switch back without being rebuilt.
    GetQBLanguageManager()->Select(-1);
    EXPECT_EQ(Texts(), BuiltIn);
}

} // namespace
