// The dialects' query dialogs: the SELECT type, LIMIT and OFFSET, INTO, loaded from the statement and
// written back, with the number checks.
#include "DialogsFixture.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsFbForm.h"
#include "builder/props/vqQueryPropsPgForm.h"
#include "builder/props/vqQueryPropsSQLiteForm.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// What the controls show, as "mode limit offset [into]": "distinct 5 -" (a dash for an unchecked box).
std::string Shown(const TvqSelectTypeButtons &Mode, const TvqLimitControls &Limits)
{
    // "default" means that neither Distinct nor All is checked.
    const char *ModeText = Mode.Distinct->isChecked() ? "distinct"
                           : Mode.All->isChecked()    ? "all"
                                                      : "default";
    auto Part = [](QCheckBox *Box, QLineEdit *Edit) {
        // The text of an unchecked box is ignored, since the field may still hold something, such
        // as the "0" a Firebird form shows for a missing limit.
        return Box->isChecked() ? Edit->text().toStdString() : std::string("-");
    };
    return std::string(ModeText) + " " + Part(Limits.Limit, Limits.LimitEdit) + " " +
           Part(Limits.Offset, Limits.OffsetEdit);
}

// Sets the controls from the same notation.
void Set(const TvqSelectTypeButtons &Mode, const TvqLimitControls &Limits, const QString &State)
{
    // Splitting at spaces means a state must have exactly three parts and no value may contain a
    // space. That is why an expression to be entered is written "n+1", while "(1 + 1)" appears
    // only among the states compared.
    const QStringList Parts = State.split(u' ');
    (Parts[0] == u"distinct" ? Mode.Distinct : Parts[0] == u"all" ? Mode.All : Mode.None)->setChecked(true);
    auto Part = [](QCheckBox *Box, QLineEdit *Edit, const QString &Text) {
        // A dash only clears the check box and leaves the old text in the field, so the form has
        // to go by the box and not by the text.
        Box->setChecked(Text != u"-");
        if (Text != u"-")
            Edit->setText(Text);
    };
    Part(Limits.Limit, Limits.LimitEdit, Parts[1]);
    Part(Limits.Offset, Limits.OffsetEdit, Parts[2]);
}

// One round through a dialog: the SQL to load, the controls expected after loading, the state to
// enter, and the outcome. For refused input the expected SQL is the loaded statement in the
// builder's own writing.
struct LimitCase
{
    const char *Sql;
    const char *Shown;
    const char *Set;
    const char *Message; // the refusal, or empty
    const char *Expect;  // the SQL afterwards
};

class DialectQueryPropsTest : public DialogsFixture
{
protected:
    // The form type is a parameter because each dialect has its own dialog; SelectType() and
    // Limits() are what this test needs of it. The dialect is set before the SQL is loaded, since
    // the statement has to be parsed by its rules.
    template <class TForm> void Run(const char *Dialect, const LimitCase &C)
    {
        SCOPED_TRACE(C.Sql);
        UseDialect(QString::fromLatin1(Dialect));
        EditInForm<TForm>(C.Sql, [&](TForm &Form) {
            EXPECT_EQ(Shown(Form.SelectType(), Form.Limits()), C.Shown);
            Set(Form.SelectType(), Form.Limits(), QString::fromUtf8(C.Set));
        });
        // Messages are joined with a bar, so a second, unexpected one would fail the comparison
        // too.
        EXPECT_EQ(Messages.join(u'|').toStdString(), C.Message);
        EXPECT_EQ(Sql().toStdString(), C.Expect);
    }
};

TEST_F(DialectQueryPropsTest, SQLiteKeepsLimitAndOffsetInOneNode)
{
    // In "LIMIT 2, 5" the first number is the offset, so the controls show 5 and 2, and the text
    // comes back as "Limit 5 Offset 2". Without a limit the offset is dropped: "default - 3"
    // leaves no clause at all. In the last case the limit of 1 is valid, but the refused offset
    // keeps both out of the statement.
    const LimitCase Cases[] = {
        {"SELECT a FROM t LIMIT 5 OFFSET 2", "default 5 2", "default 5 -", "", "Select a From t Limit 5"},
        {"SELECT a FROM t LIMIT 2, 5", "default 5 2", "default 5 2", "", "Select a From t Limit 5 Offset 2"},
        {"SELECT a FROM t LIMIT 2, 5", "default 5 2", "default 5 -", "", "Select a From t Limit 5"},
        {"SELECT DISTINCT a FROM t", "distinct - -", "all 10 -", "", "Select All a From t Limit 10"},
        {"SELECT a FROM t LIMIT 7", "default 7 -", "default - 3", "", "Select a From t"},
        // A negative count sets no upper bound in SQLite.
        {"SELECT a FROM t", "default - -", "default -5 4", "", "Select a From t Limit -1 Offset 4"},
        {"SELECT a FROM t", "default - -", "default x -", "'x' is not a valid integer value",
         "Select a From t"},
        {"SELECT a FROM t", "default - -", "default 1 1.5", "'1.5' is not a valid integer value",
         "Select a From t"},
    };
    for (const LimitCase &C : Cases)
        Run<TvqQueryPropsSQLiteForm>("sqlite", C);
}

TEST_F(DialectQueryPropsTest, SQLiteOffsetNeedsALimit)
{
    UseDialect(QStringLiteral("sqlite"));
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    // The form is built directly instead of through EditInForm, so that the controls can be
    // examined after each single click.
    TvqQueryPropsSQLiteForm Form;
    Form.SetEditedObject(FirstUnion(), Builder->Context());
    Form.LoadFromObject();
    EXPECT_FALSE(Form.Limits().Offset->isEnabled());
    Form.Limits().Limit->setChecked(true);
    EXPECT_TRUE(Form.Limits().Offset->isEnabled());
    EXPECT_FALSE(Form.Limits().OffsetEdit->isEnabled());
    Form.Limits().Offset->setChecked(true);
    EXPECT_TRUE(Form.Limits().OffsetEdit->isEnabled());
}

TEST_F(DialectQueryPropsTest, PostgreSQLLimitAndOffsetApart)
{
    // Here an offset may stand without a limit: "distinct - 2" writes only Offset 2. Negative
    // numbers are refused, and so is 3000000000, which is above 2147483647, the largest 32-bit
    // signed integer.
    const LimitCase Cases[] = {
        {"SELECT a FROM t LIMIT 5 OFFSET 2", "default 5 2", "distinct - 2", "",
         "Select Distinct a From t Offset 2"},
        {"SELECT a FROM t", "default - -", "default 3 4", "", "Select a From t Limit 3 Offset 4"},
        {"SELECT a FROM t", "default - -", "default -3 -", "'-3' is not a valid integer value",
         "Select a From t"},
        {"SELECT a FROM t", "default - -", "default - 3000000000",
         "'3000000000' is not a valid integer value", "Select a From t"},
    };
    for (const LimitCase &C : Cases)
        Run<TvqQueryPropsPgForm>("postgresql", C);
}

TEST_F(DialectQueryPropsTest, PostgreSQLIntoTable)
{
    UseDialect(QStringLiteral("postgresql"));
    Builder->SetSQL(QStringLiteral("SELECT a INTO TEMPORARY TABLE s.copy FROM t"));
    TvqQueryPropsPgForm Form;
    Form.SetEditedObject(FirstUnion(), Builder->Context());
    Form.LoadFromObject();
    EXPECT_TRUE(Form.IntoBox()->isChecked());
    EXPECT_TRUE(Form.TemporaryBox()->isChecked());
    EXPECT_EQ(Form.TableNameEdit()->text().toStdString(), "s.copy");
    Form.TemporaryBox()->setChecked(false);
    Form.TableNameEdit()->setText(QStringLiteral("neue tabelle"));
    // done() runs the form's checks and reports a refusal through Messages. It does not stand in
    // for ApplyToObject, which is called separately below, followed by Changed() on the edited
    // object.
    Form.done(QDialog::Accepted);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    Form.ApplyToObject();
    FirstUnion()->Changed();
    // The new name contains a space and is therefore written in quotes; the schema and the
    // Temporary keyword are gone along with the old values.
    EXPECT_EQ(Sql().toStdString(), "Select a Into Table \"neue tabelle\" From t");

    Form.LoadFromObject();
    Form.TableNameEdit()->clear();
    Form.done(QDialog::Accepted);
    EXPECT_EQ(Messages.join(u'|').toStdString(), "INTO TABLE: Invalid object name");
    // With the box cleared the name no longer matters, so the same empty field that was refused
    // above is now accepted and the INTO clause disappears.
    Form.IntoBox()->setChecked(false);
    EXPECT_FALSE(Form.TableNameEdit()->isEnabled());
    Form.done(QDialog::Accepted);
    Form.ApplyToObject();
    FirstUnion()->Changed();
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
}

TEST_F(DialectQueryPropsTest, FirebirdFirstAndSkipOfTheSelectBlock)
{
    // Skip is written only together with First, so "default - 5" removes both. Expressions are
    // allowed: n+1 comes back in brackets as "(n + 1)", and the parameter :n as it stands. A Rows
    // clause after the sort is not shown in these controls and stays untouched beside the new
    // First.
    const LimitCase Cases[] = {
        {"SELECT a FROM t", "default - -", "default 10 -", "", "Select First 10 a From t"},
        {"SELECT FIRST 10 a FROM t", "default 10 -", "distinct 10 5", "",
         "Select First 10 Skip 5 Distinct a From t"},
        {"SELECT FIRST 10 SKIP 5 ALL a FROM t", "all 10 5", "default - 5", "", "Select a From t"},
        {"SELECT FIRST (1 + 1) a FROM t", "default (1 + 1) -", "default 3 n+1", "",
         "Select First 3 Skip (n + 1) a From t"},
        {"SELECT a FROM t ORDER BY a ROWS 2 FOR UPDATE", "default - -", "default :n -", "",
         "Select First :n a From t Order By a Rows 2 For Update"},
        {"SELECT FIRST 1 a FROM t", "default 1 -", "default -3 -", "'-3' is not a valid integer value",
         "Select First 1 a From t"},
        {"SELECT FIRST 1 a FROM t", "default 1 -", "default 1 99999999999999999999",
         "'99999999999999999999' is not a valid integer value", "Select First 1 a From t"},
        {"SELECT FIRST 1 a FROM t", "default 1 -", "default (1 -", "\"(1\" is not valid expression",
         "Select First 1 a From t"},
    };
    for (const LimitCase &C : Cases)
        Run<TvqQueryPropsFbForm>("firebird", C);
}

TEST_F(DialectQueryPropsTest, FirebirdSkipNeedsFirst)
{
    UseDialect(QStringLiteral("firebird"));
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_EQ(Provider->GetPropertiesFormClass(FirstUnion()), "TvqQueryPropsFbForm");
    TvqQueryPropsFbForm Form;
    Form.SetEditedObject(FirstUnion(), Builder->Context());
    Form.LoadFromObject();
    EXPECT_FALSE(Form.Limits().Limit->isChecked());
    // The casts give the list a single element type, since it mixes line edits with a check box.
    for (QWidget *W :
         {static_cast<QWidget *>(Form.Limits().LimitEdit), static_cast<QWidget *>(Form.Limits().Offset),
          static_cast<QWidget *>(Form.Limits().OffsetEdit)})
        EXPECT_FALSE(W->isEnabled()) << W->objectName().toStdString();
    // A missing clause shows as "0" in a disabled field; the unchecked box, not the number, tells
    // that there is no limit.
    EXPECT_EQ(Form.Limits().LimitEdit->text().toStdString(), "0");
    EXPECT_EQ(Form.Limits().OffsetEdit->text().toStdString(), "0");
    Form.Limits().Limit->setChecked(true);
    EXPECT_TRUE(Form.Limits().Offset->isEnabled());
    // Enabling goes step by step: First opens the Skip box, and only checking that box opens its
    // field.
    EXPECT_FALSE(Form.Limits().OffsetEdit->isEnabled());
    Form.Limits().Offset->setChecked(true);
    EXPECT_TRUE(Form.Limits().OffsetEdit->isEnabled());
}

} // namespace
