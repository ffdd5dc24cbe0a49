// The MS Access query dialog: the select mode with DISTINCTROW, TOP with PERCENT, and INTO.
#include "DialogsFixture.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsAccessForm.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Drives the Access query form through short edits of parsed SQL and compares the SQL rendered
// afterwards. Edit() loads a statement into the form and lets a callback check and change the
// controls; the test then reads Sql() for the result or Messages for a refusal. The last part of
// IntoTarget builds the form by hand, because the provider setting has to change between parsing
// and loading.
class QueryPropsAccessFormTest : public DialogsFixture
{
protected:
    QueryPropsAccessFormTest() { UseDialect(QStringLiteral("msaccess")); }

    void Edit(const char *Sql, const std::function<void(TvqQueryPropsAccessForm &)> &Change)
    {
        EditInForm<TvqQueryPropsAccessForm>(Sql, Change);
    }
};

TEST_F(QueryPropsAccessFormTest, ModeAndTop)
{
    // Here the callback only looks, so the SQL compared afterwards shows that confirming an
    // untouched form loses none of DISTINCTROW, TOP and PERCENT.
    Edit("SELECT DISTINCTROW TOP 5 PERCENT * FROM t", [](TvqQueryPropsAccessForm &F) {
        EXPECT_TRUE(F.DistinctRowButton()->isChecked());
        EXPECT_TRUE(F.TopBox()->isChecked());
        EXPECT_TRUE(F.PercentBox()->isChecked());
        EXPECT_EQ(F.TopEdit()->text().toStdString(), "5");
    });
    EXPECT_EQ(Sql().toStdString(), "Select DistinctRow Top 5 Percent * From t");
    Edit("SELECT DISTINCTROW TOP 5 PERCENT * FROM t", [](TvqQueryPropsAccessForm &F) {
        // Two independent parts are changed at once: clearing PERCENT and choosing the default
        // mode must leave the count 5 in place.
        F.PercentBox()->setChecked(false);
        F.SelectType().None->setChecked(true);
    });
    EXPECT_EQ(Sql().toStdString(), "Select Top 5 * From t");
    Edit("SELECT a FROM t", [](TvqQueryPropsAccessForm &F) {
        // Without a TOP in the statement the count and PERCENT start disabled; they belong to the
        // TOP box.
        EXPECT_FALSE(F.TopEdit()->isEnabled());
        EXPECT_FALSE(F.PercentBox()->isEnabled());
        F.DistinctRowButton()->setChecked(true);
        F.TopBox()->setChecked(true);
        F.TopEdit()->setText(QStringLiteral("10"));
    });
    EXPECT_EQ(Sql().toStdString(), "Select DistinctRow Top 10 a From t");
    Edit("SELECT TOP 10 a FROM t", [](TvqQueryPropsAccessForm &F) { F.TopBox()->setChecked(false); });
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
}

// A TOP that does not parse, a negative one, and an INTO without a name are refused, not written.
TEST_F(QueryPropsAccessFormTest, BrokenTopOrIntoIsRefused)
{
    // "5 +" is an incomplete expression, while "-3" is complete but negative; both get the same
    // message, quoting the text as typed.
    for (const char *bad : {"5 +", "-3"}) {
        Messages.clear();
        Edit("SELECT a FROM t", [bad](TvqQueryPropsAccessForm &F) {
            F.TopBox()->setChecked(true);
            F.TopEdit()->setText(QString::fromLatin1(bad));
        });
        EXPECT_EQ(Messages.join(u'|').toStdString(), "\"" + std::string(bad) + "\" is not valid expression");
    }
    Messages.clear();
    Edit("SELECT a FROM t", [](TvqQueryPropsAccessForm &F) { F.IntoBox()->setChecked(true); });
    EXPECT_EQ(Messages.join(u'|').toStdString(), "INTO: Invalid object name");
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
}

TEST_F(QueryPropsAccessFormTest, IntoTarget)
{
    Edit("SELECT a FROM t", [](TvqQueryPropsAccessForm &F) {
        F.IntoBox()->setChecked(true);
        // Inside brackets a doubled ]] stands for one ], so this is a single name and must come
        // back with its escape intact.
        F.IntoEdit()->setText(QStringLiteral("[New]]Table]"));
    });
    EXPECT_EQ(Sql().toStdString(), "Select a Into [New]]Table] From t");
    Edit("SELECT a INTO x FROM t", [](TvqQueryPropsAccessForm &F) {
        EXPECT_TRUE(F.IntoBox()->isChecked());
        EXPECT_EQ(F.IntoEdit()->text().toStdString(), "x");
        F.IntoBox()->setChecked(false);
    });
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
    // Denied after the text was read: the panel is hidden and the target the user never touched stays.
    Builder->SetSQL(QStringLiteral("SELECT a INTO x FROM t"));
    // The order matters: denying INTO after SetSQL() means the query already holds the target x
    // when the form loads.
    Provider->SetDenyIntoClause(true);
    TvqQueryPropsAccessForm Form;
    Form.SetEditedObject(FirstUnion(), Builder->Context());
    Form.LoadFromObject();
    // isHidden() is used because the form is never shown: isVisible() would be false for a panel
    // nobody had hidden.
    EXPECT_TRUE(Form.IntoPanel()->isHidden());
    // Accepting through done() stands in for a click on OK, so no modal loop is needed before the
    // values are applied.
    Form.done(QDialog::Accepted);
    Form.ApplyToObject();
    FirstUnion()->Changed();
    EXPECT_EQ(Sql().toStdString(), "Select a Into x From t");
}

} // namespace
