// The InterBase query dialog: the SELECT type of a block and the ROWS clause of the statement, loaded,
// checked and written back through a headless query model; a sub-query's block has no ROWS to edit.
#include "DialogsFixture.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsIbForm.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The ROWS controls as "rows|percent first [to|by second] [ties]", "-" when ROWS is off; an edit of a
// box left unchecked shows nothing.
std::string Shown(const TvqQueryPropsIbForm &F)
{
    // With ROWS off the other controls are ignored, whatever values they still hold.
    if (!F.checkRows->isChecked())
        return "-";
    // The radio button decides which pair is read: editPercent with checkBy and editBy, or
    // editRows with checkTo and editTo.
    const bool Percent = F.radioPercent->isChecked();
    std::string Text = Percent ? "percent " : "rows ";
    Text += (Percent ? F.editPercent : F.editRows)->text().toStdString();
    QCheckBox *Second = Percent ? F.checkBy : F.checkTo;
    if (Second->isChecked())
        Text += (Percent ? " by " : " to ") + (Percent ? F.editBy : F.editTo)->text().toStdString();
    if (F.checkWithTies->isChecked())
        Text += " ties";
    return Text;
}

// Sets the controls from the same notation.
void Set(TvqQueryPropsIbForm &F, const QString &State)
{
    // Spaces separate the parts, so an operand may not contain one; that is why the cases write
    // 2*5 and (1 without spaces.
    const QStringList Parts = State.split(u' ');
    F.checkRows->setChecked(Parts[0] != u"-");
    if (Parts[0] == u"-")
        return;
    const bool Percent = Parts[0] == u"percent";
    (Percent ? F.radioPercent : F.radioRows)->setChecked(true);
    (Percent ? F.editPercent : F.editRows)->setText(Parts[1]);
    // A second operand needs at least four parts. "rows 5 to 10" has four and sets 10, while "rows
    // 10" has two and clears the box, which also removes a bound loaded from the SQL.
    const bool Second = Parts.size() > 3 && (Parts[2] == u"to" || Parts[2] == u"by");
    (Percent ? F.checkBy : F.checkTo)->setChecked(Second);
    if (Second)
        (Percent ? F.editBy : F.editTo)->setText(Parts[3]);
    // The ties mark is recognised only as the last part, as in "rows 5 to 10 ties"; without it the
    // box is cleared.
    F.checkWithTies->setChecked(Parts.last() == u"ties");
}

// Sql is loaded, Shown is the expected state in the notation of Shown(), and Set is the state that
// Set() then enters. A refused row expects its starting SQL in Expect.
struct RowsCase
{
    const char *Sql;
    const char *Shown;
    const char *Set;
    const char *Message; // the refusal, or empty
    const char *Expect;  // the SQL afterwards
};

// Tests the InterBase form on two levels, the SELECT type of a block and the ROWS clause of the
// whole statement. The tables pass through Shown() and Set(), which read and write the controls in
// one compact notation, so loading and editing are checked with the same strings. Refusals are
// seen in Messages together with unchanged SQL. InnerUnion() supplies a block that is not the main
// one, for which ROWS must be unavailable.
class QueryPropsIbFormTest : public DialogsFixture
{
protected:
    QueryPropsIbFormTest() { UseDialect(QStringLiteral("interbase")); }

    // The first block of the first sub-query below the main query.
    TvqUnionSubQuery *InnerUnion() const
    {
        for (int i = 0; i < Builder->SubQueries().GetCount(); ++i) {
            TvqSubQuery *Query = Builder->SubQueries().GetItem(i);
            if (Query->IsSubQuery())
                return Query->GetFirstUnionSubQuery();
        }
        // Null means no sub-query was found; the caller asserts on it before using the block.
        return nullptr;
    }
};

TEST_F(QueryPropsIbFormTest, RowsOfTheStatementLoadAndApply)
{
    // The rows cover keeping, changing, adding and removing the clause. A parameter and an
    // expression are accepted, as in "? to 2*5". The last value, twenty nines, is beyond the
    // 64-bit range and is refused as an integer, whereas the unclosed "(1" is refused as an
    // expression.
    const RowsCase Cases[] = {
        {"SELECT a FROM t", "-", "rows 10", "", "Select a From t Rows 10"},
        {"SELECT a FROM t ROWS 5 TO 10 WITH TIES", "rows 5 to 10 ties", "rows 5 to 10 ties", "",
         "Select a From t Rows 5 To 10 With Ties"},
        {"SELECT a FROM t ROWS 10 BY 2 PERCENT", "percent 10 by 2", "percent 10 by 2", "",
         "Select a From t Rows 10 By 2 Percent"},
        // The keyword read stays while its form is kept: ROWS 1 BY 3 samples, ROWS 1 TO 3 does not.
        {"SELECT a FROM t ROWS 1 BY 3", "rows 1 to 3", "rows 1 to 4", "", "Select a From t Rows 1 By 4"},
        {"SELECT a FROM t ROWS 1 BY 3", "rows 1 to 3", "percent 1 by 3", "",
         "Select a From t Rows 1 By 3 Percent"},
        {"SELECT a FROM t ROWS 10 PERCENT", "percent 10", "rows 2 to 5", "", "Select a From t Rows 2 To 5"},
        {"SELECT a FROM t ORDER BY a ROWS 5 FOR UPDATE", "rows 5", "-", "",
         "Select a From t Order By a For Update"},
        {"SELECT a FROM t", "-", "rows ? to 2*5", "", "Select a From t Rows ? To 2 * 5"},
        {"SELECT a FROM t ROWS 1", "rows 1", "rows -3", "'-3' is not a valid integer value",
         "Select a From t Rows 1"},
        {"SELECT a FROM t ROWS 1", "rows 1", "rows 1 to (1", "\"(1\" is not valid expression",
         "Select a From t Rows 1"},
        {"SELECT a FROM t ROWS 1", "rows 1", "percent 99999999999999999999",
         "'99999999999999999999' is not a valid integer value", "Select a From t Rows 1"},
    };
    for (const RowsCase &C : Cases) {
        // Adds the statement to a failure, which would otherwise not tell which row it came from.
        SCOPED_TRACE(C.Sql);
        EditInForm<TvqQueryPropsIbForm>(C.Sql, [&](TvqQueryPropsIbForm &Form) {
            EXPECT_EQ(Shown(Form), C.Shown);
            Set(Form, QString::fromUtf8(C.Set));
        });
        // The complete list is compared, so an accepted row, whose Message is empty, also fails on
        // an unexpected refusal.
        EXPECT_EQ(Messages.join(u'|').toStdString(), C.Message);
        EXPECT_EQ(Sql().toStdString(), C.Expect);
    }
}

TEST_F(QueryPropsIbFormTest, TheSelectTypeIsAppliedApartFromRows)
{
    // Only the mode is changed here, from DISTINCT to ALL; ROWS 3 must survive although both are
    // written by the same form.
    EditInForm<TvqQueryPropsIbForm>("SELECT DISTINCT a FROM t ROWS 3", [](TvqQueryPropsIbForm &Form) {
        EXPECT_TRUE(Form.SelectType().Distinct->isChecked());
        Form.SelectType().All->setChecked(true);
    });
    EXPECT_EQ(Sql().toStdString(), "Select All a From t Rows 3");
}

TEST_F(QueryPropsIbFormTest, TheControlsFollowTheChoices)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_EQ(Provider->GetPropertiesFormClass(FirstUnion()), "TvqQueryPropsIbForm");
    TvqQueryPropsIbForm Form;
    Form.SetEditedObject(FirstUnion(), Builder->Context());
    Form.LoadFromObject();
    EXPECT_FALSE(Form.checkRows->isChecked());
    // The rows form is preselected even while ROWS is off, so ticking the box gives a usable state
    // at once.
    EXPECT_TRUE(Form.radioRows->isChecked());
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which a common type cannot be deduced.
    for (QWidget *W : std::initializer_list<QWidget *>{Form.radioRows, Form.editRows, Form.checkTo,
                                                       Form.editTo, Form.radioPercent, Form.editPercent,
                                                       Form.checkBy, Form.editBy, Form.checkWithTies})
        EXPECT_FALSE(W->isEnabled()) << W->objectName().toStdString();
    for (QLineEdit *E : {Form.editRows, Form.editTo, Form.editPercent, Form.editBy})
        EXPECT_EQ(E->text().toStdString(), "0");
    // Ticking ROWS opens just the chosen side. The To edit stays closed until its own box is
    // ticked, and on the percent side only the radio button becomes available.
    Form.checkRows->setChecked(true);
    EXPECT_TRUE(Form.editRows->isEnabled());
    EXPECT_TRUE(Form.checkTo->isEnabled());
    EXPECT_FALSE(Form.editTo->isEnabled());
    EXPECT_TRUE(Form.radioPercent->isEnabled());
    EXPECT_FALSE(Form.editPercent->isEnabled());
    EXPECT_FALSE(Form.checkBy->isEnabled());
    // Switching to percent moves the enabled state across: the rows edit and its To box close, and
    // the By edit opens once checkBy is ticked.
    Form.radioPercent->setChecked(true);
    Form.checkBy->setChecked(true);
    EXPECT_FALSE(Form.editRows->isEnabled());
    EXPECT_FALSE(Form.checkTo->isEnabled());
    EXPECT_TRUE(Form.editBy->isEnabled());
}

TEST_F(QueryPropsIbFormTest, ASubQueryHasNoRowsToEdit)
{
    // ROWS 2 belongs to the outer statement, so the form for the inner block must neither show it
    // nor change it.
    Builder->SetSQL(QStringLiteral("SELECT a FROM t WHERE a IN (SELECT b FROM u) ROWS 2"));
    TvqUnionSubQuery *Inner = InnerUnion();
    ASSERT_NE(Inner, nullptr);
    TvqQueryPropsIbForm Form;
    Form.SetEditedObject(Inner, Builder->Context());
    Form.LoadFromObject();
    EXPECT_FALSE(Form.checkRows->isEnabled());
    EXPECT_FALSE(Form.checkRows->isChecked());
    Form.SelectType().Distinct->setChecked(true);
    Form.done(QDialog::Accepted);
    // An assertion stops the test here if the form refused its input, before anything is applied.
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    Form.ApplyToObject();
    Inner->Changed();
    // DISTINCT lands in the inner block alone, and the outer ROWS 2 is still there.
    EXPECT_EQ(Sql().toStdString(), "Select a From t Where a In (Select Distinct b From u) Rows 2");
}

} // namespace
