// The properties-dialog protocol: load, modal run, validation on every close but Cancel, apply on OK;
// the registry that turns a dialect's form key into a dialog; the model opening it.
#include "DialogsFixture.h"
#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsForm.h"
#include "builder/vqPropertiesForms.h"
#include "builder/vqQueryBuilderWidget.h"
#include "sqlcore/common/vqObject.h"

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A form that records the protocol's calls and refuses an empty edit.
class ProbeForm : public TvqQBPropertiesForm
{
public:
    // The edit gets an object name, like the controls of the real dialogs, and is placed in the
    // form as a panel. Calls is the log the tests compare, joined with commas.
    ProbeForm()
    {
        Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("eValue"));
        AddPanel(Edit);
    }
    void LoadFromObject() override { Calls << QStringLiteral("load"); }
    void ValidateInput() override
    {
        // The result the dialog is closing with goes into the log, so a click on OK shows as
        // "validate:1".
        Calls << QStringLiteral("validate:%1").arg(ModalResult());
        // Throwing is how a form refuses its input: the exception's text ends up in Messages and
        // the dialog stays open.
        if (Edit->text().isEmpty())
            throw Exception(QStringLiteral("A value is required"));
    }
    void ApplyToObject() override { Calls << QStringLiteral("apply:") + Edit->text(); }

    QLineEdit *Edit;
    QStringList Calls;
};

using PropertiesFormTest = DialogsFixture;

TEST_F(PropertiesFormTest, CancelClosesWithoutValidatingOrApplying)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    const QString Before = Sql();
    // Three ways out that count as Cancel: the button, reject() as the Escape key would call it,
    // and closing the window.
    for (const char *Close : {"cancel", "escape", "window"}) {
        ProbeForm Form;
        OnModal([&](QDialog *D) {
            if (qstrcmp(Close, "cancel") == 0)
                ClickButton(D, "bCancel");
            else if (qstrcmp(Close, "escape") == 0)
                D->reject();
            else
                D->close();
        });
        // The edit is empty, so a validation run by mistake would throw and leave a message. The
        // log "load" and the empty message list therefore confirm each other.
        EXPECT_FALSE(Form.Execute(FirstUnion(), Builder->Context())) << Close;
        EXPECT_EQ(Form.Calls.join(u',').toStdString(), "load") << Close;
        // The form still holds its object after the modal run has ended.
        EXPECT_EQ(Form.ModelObject(), FirstUnion());
    }
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Sql(), Before);
}

TEST_F(PropertiesFormTest, RefusedOkKeepsTheDialogOpenUntilTheInputIsValid)
{
    ProbeForm Form;
    bool OpenAfterRefusal = false;
    OnModal([&](QDialog *D) {
        ClickButton(D, "bOk");
        OpenAfterRefusal = D->isVisible();
        Form.Edit->setText(QStringLiteral("x"));
        ClickButton(D, "bOk");
    });
    // A null object will do, since the probe's load and apply just write to the log.
    EXPECT_TRUE(Form.Execute(nullptr, Builder->Context()));
    EXPECT_TRUE(OpenAfterRefusal);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("A value is required")});
    // The first OK validates an empty edit and throws; the second validates "x" and passes. Apply
    // comes once, after the validation that succeeded.
    EXPECT_EQ(Form.Calls.join(u',').toStdString(), "load,validate:1,validate:1,apply:x");
}

TEST_F(PropertiesFormTest, RefusedOkThenCancelAppliesNothing)
{
    ProbeForm Form;
    OnModal([&](QDialog *D) {
        ClickButton(D, "bOk");
        ClickButton(D, "bCancel");
    });
    EXPECT_FALSE(Form.Execute(nullptr, Builder->Context()));
    // The one validation belongs to OK. Cancel after a refusal adds no second one and no apply.
    EXPECT_EQ(Form.Calls.join(u',').toStdString(), "load,validate:1");
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(PropertiesFormTest, RegistryMakesTheFormADialectNames)
{
    RegisterBuiltinPropertiesForms();
    // An unknown key is an ordinary outcome and not an error: creating gives null and running
    // gives false.
    EXPECT_FALSE(CreatePropertiesForm(QStringLiteral("TvqNoSuchForm"), nullptr));
    EXPECT_FALSE(RunPropertiesForm(QStringLiteral("TvqNoSuchForm"), FirstUnion(), QPoint(-1, -1), nullptr));
    std::unique_ptr<TvqQBPropertiesForm> Form =
        CreatePropertiesForm(QStringLiteral("TvqQueryPropsForm"), nullptr);
    ASSERT_TRUE(Form);
    // The cast checks the concrete type, because the registry hands back the base class.
    EXPECT_TRUE(dynamic_cast<TvqQueryPropsForm *>(Form.get()));
}

TEST_F(PropertiesFormTest, ModelOpensTheDialogAndReportsTheChange)
{
    QWidget Host;
    vqInstallBuilderDialogs(Builder.get(), &Host);
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    int Updates = 0;
    // The callback counts into a local while the builder belongs to the fixture, so it is cleared
    // again at the end of the test.
    Builder->OnSQLUpdated = [&](TvqQueryBuilder *) { ++Updates; };
    QString Title;
    QWidget *Parent = nullptr;
    OnModal([&](QDialog *D) {
        Title = D->windowTitle();
        Parent = D->parentWidget();
        D->findChild<QRadioButton *>(QStringLiteral("rbDistinct"))->setChecked(true);
        ClickButton(D, "bOk");
    });
    FirstUnion()->ShowProperties();
    EXPECT_EQ(Title.toStdString(), "Query Properties");
    EXPECT_EQ(Parent, &Host);
    EXPECT_EQ(Sql().toStdString(), "Select Distinct a From t");
    // One OK gives one update, though both the radio button and the dialog's close took part in
    // it.
    EXPECT_EQ(Updates, 1);

    // Starts from the Distinct query left by the first run. After Cancel both the text and the
    // count of 1 have to stay as they were.
    OnModal([&](QDialog *D) {
        D->findChild<QRadioButton *>(QStringLiteral("rbAll"))->setChecked(true);
        ClickButton(D, "bCancel");
    });
    FirstUnion()->ShowProperties();
    EXPECT_EQ(Sql().toStdString(), "Select Distinct a From t");
    EXPECT_EQ(Updates, 1);
    Builder->OnSQLUpdated = nullptr;
}

} // namespace

namespace {

// The builder control opens the dialogs over itself.
TEST_F(PropertiesFormTest, BuilderControlOpensPropertiesDialogs)
{
    // Unlike the test above, this one never calls vqInstallBuilderDialogs: the control has its own
    // builder and is itself the dialog's parent.
    TvqQueryBuilderWidget Control;
    Control.SetSyntaxProvider(Provider.get());
    Control.SetSQL(QStringLiteral("SELECT a FROM t"));
    QWidget *Parent = nullptr;
    OnModal([&](QDialog *D) {
        Parent = D->parentWidget();
        D->findChild<QRadioButton *>(QStringLiteral("rbAll"))->setChecked(true);
        ClickButton(D, "bOk");
    });
    Control.Builder()->RootQuery()->GetFirstUnionSubQuery()->ShowProperties();
    EXPECT_EQ(Parent, &Control);
    EXPECT_EQ(Control.SQL().simplified().toStdString(), "Select All a From t");
    Control.SetSyntaxProvider(nullptr);
}

} // namespace
