// The MS SQL query dialog: TOP with PERCENT and WITH TIES, INTO, GROUP BY ALL and WITH CUBE / ROLLUP.
#include "DialogsFixture.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsMSForm.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Exercises the MS SQL form in load, edit and compare rounds through Edit(), with the controls
// checked inside the callback and the SQL after it. Several tests feed the SQL expected from one
// round into the next, so what the form writes is also shown to load back into the same controls.
// IntoTarget leaves this path at its end to deny INTO on a query that is already parsed.
class QueryPropsMSFormTest : public DialogsFixture
{
protected:
    QueryPropsMSFormTest() { UseDialect(QStringLiteral("mssql")); }

    void Edit(const char *Sql, const std::function<void(TvqQueryPropsMSForm &)> &Change)
    {
        EditInForm<TvqQueryPropsMSForm>(Sql, Change);
    }
};

TEST_F(QueryPropsMSFormTest, TopKindCountAndTies)
{
    Edit("SELECT TOP 5 a FROM t", [](TvqQueryPropsMSForm &F) {
        EXPECT_TRUE(F.TopBox()->isChecked());
        EXPECT_EQ(F.TopEdit()->text().toStdString(), "5");
        EXPECT_FALSE(F.PercentBox()->isChecked());
        // Count, PERCENT and WITH TIES are changed in one pass and have to be written in the order
        // TOP 10 PERCENT WITH TIES.
        F.PercentBox()->setChecked(true);
        F.WithTiesBox()->setChecked(true);
        F.TopEdit()->setText(QStringLiteral("10"));
    });
    EXPECT_EQ(Sql().toStdString(), "Select Top 10 Percent With Ties a From t");
    Edit("SELECT TOP 10 PERCENT WITH TIES a FROM t", [](TvqQueryPropsMSForm &F) {
        EXPECT_TRUE(F.PercentBox()->isChecked());
        EXPECT_TRUE(F.WithTiesBox()->isChecked());
        // Clearing WITH TIES must not take PERCENT or the count with it.
        F.WithTiesBox()->setChecked(false);
    });
    EXPECT_EQ(Sql().toStdString(), "Select Top 10 Percent a From t");
    Edit("SELECT TOP 5 a FROM t", [](TvqQueryPropsMSForm &F) {
        F.TopBox()->setChecked(false);
        // Checked inside the callback, so the controls must follow the box at once and not wait
        // until the form is applied.
        EXPECT_FALSE(F.TopEdit()->isEnabled());
        EXPECT_FALSE(F.PercentBox()->isEnabled());
    });
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
}

// A TOP that does not parse and an INTO without a name are refused instead of written broken.
TEST_F(QueryPropsMSFormTest, BrokenTopOrIntoIsRefused)
{
    Edit("SELECT a FROM t", [](TvqQueryPropsMSForm &F) {
        F.TopBox()->setChecked(true);
        F.TopEdit()->setText(QStringLiteral("5 +"));
    });
    EXPECT_EQ(Messages.join(u'|').toStdString(), "\"5 +\" is not valid expression");
    // Ticking INTO and leaving the name empty is enough for a refusal.
    Edit("SELECT a FROM t", [](TvqQueryPropsMSForm &F) { F.IntoBox()->setChecked(true); });
    EXPECT_EQ(Messages.join(u'|').toStdString(), "INTO: Invalid object name");
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
}

TEST_F(QueryPropsMSFormTest, IntoTarget)
{
    Edit("SELECT a FROM t", [](TvqQueryPropsMSForm &F) {
        F.IntoBox()->setChecked(true);
        // A qualified name is accepted as a whole and written back with its dot, without added
        // quoting.
        F.IntoEdit()->setText(QStringLiteral("dbo.target"));
    });
    EXPECT_EQ(Sql().toStdString(), "Select a Into dbo.target From t");
    Edit("SELECT a INTO dbo.target FROM t", [](TvqQueryPropsMSForm &F) {
        EXPECT_TRUE(F.IntoBox()->isChecked());
        EXPECT_EQ(F.IntoEdit()->text().toStdString(), "dbo.target");
        F.IntoBox()->setChecked(false);
    });
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
    // Denied by the application: hidden, and a target read before goes.
    Builder->SetSQL(QStringLiteral("SELECT a INTO x FROM t"));
    // Set after parsing, so the block still holds the target x while the form hides the panel.
    // Applying then removes it, whereas the Access form keeps the target in the same situation.
    Provider->SetDenyIntoClause(true);
    TvqQueryPropsMSForm Form;
    Form.SetEditedObject(FirstUnion(), Builder->Context());
    Form.LoadFromObject();
    EXPECT_TRUE(Form.IntoPanel()->isHidden());
    Form.done(QDialog::Accepted);
    Form.ApplyToObject();
    FirstUnion()->Changed();
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
}

TEST_F(QueryPropsMSFormTest, GroupByAllWithRollup)
{
    Edit("SELECT a FROM t GROUP BY a", [](TvqQueryPropsMSForm &F) {
        F.GroupByAllBox()->setChecked(true);
        // The index selects the keyword: 0 writes none, 1 is WITH CUBE and 2 is WITH ROLLUP.
        F.GroupByWithCombo()->setCurrentIndex(2);
    });
    EXPECT_EQ(Sql().toStdString(), "Select a From t Group By All a With Rollup");
    Edit("SELECT a FROM t GROUP BY ALL a WITH CUBE", [](TvqQueryPropsMSForm &F) {
        EXPECT_TRUE(F.GroupByAllBox()->isChecked());
        EXPECT_EQ(F.GroupByWithCombo()->currentIndex(), 1);
        // Removing WITH CUBE leaves GROUP BY ALL in place, and the DISTINCT set next to it goes to
        // the SELECT list, not the grouping.
        F.GroupByWithCombo()->setCurrentIndex(0);
        F.SelectType().Distinct->setChecked(true);
    });
    EXPECT_EQ(Sql().toStdString(), "Select Distinct a From t Group By All a");
}

} // namespace
