// The Sybase query dialog: select mode, and the row limit as all records, FIRST or TOP n [START AT m].
#include "DialogsFixture.h"
#include "builder/props/vqQueryPropsSbForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

class QueryPropsSbFormTest : public DialogsFixture
{
protected:
    // The dialect is set in the constructor, before a test body parses anything, because TOP,
    // START AT and FIRST have to be read by the Sybase grammar.
    QueryPropsSbFormTest() { UseDialect(QStringLiteral("sybase")); }

    // Change gets the form with the values of Sql already loaded, and what it sets there is part
    // of Sql() once Edit returns, unless the input was refused.
    void Edit(const char *Sql, const std::function<void(TvqQueryPropsSbForm &)> &Change)
    {
        EditInForm<TvqQueryPropsSbForm>(Sql, Change);
    }
};

} // namespace

TEST_F(QueryPropsSbFormTest, LoadsModeTopAndStart)
{
    // The callback only looks and changes nothing, so the SQL compared afterwards is purely what
    // loading and writing back make of the block.
    Edit("select distinct top 10 start at 5 * from t", [](TvqQueryPropsSbForm &F) {
        EXPECT_TRUE(F.SelectType().Distinct->isChecked());
        EXPECT_TRUE(F.TopButton()->isChecked());
        EXPECT_EQ(F.TopEdit()->text().toStdString(), "10");
        EXPECT_TRUE(F.StartingAtBox()->isChecked());
        EXPECT_TRUE(F.StartingAtBox()->isEnabled());
        EXPECT_EQ(F.StartingAtEdit()->text().toStdString(), "5");
        EXPECT_TRUE(F.StartingAtEdit()->isEnabled());
    });
    EXPECT_EQ(Sql().toStdString(), "Select Distinct Top 10 Start At 5 * From t");
    // FIRST takes no number, so the TOP edit and both START AT controls must be disabled while it
    // is chosen.
    Edit("select first * from t", [](TvqQueryPropsSbForm &F) {
        EXPECT_TRUE(F.FirstButton()->isChecked());
        EXPECT_FALSE(F.TopEdit()->isEnabled());
        EXPECT_FALSE(F.StartingAtBox()->isEnabled());
        EXPECT_FALSE(F.StartingAtEdit()->isEnabled());
    });
    EXPECT_EQ(Sql().toStdString(), "Select First * From t");
}

TEST_F(QueryPropsSbFormTest, ChangesTheRowLimitAndMode)
{
    // Picking TOP has to enable its edit at once, because the value is typed in the same visit to
    // the form.
    Edit("select first a from t", [](TvqQueryPropsSbForm &F) {
        F.TopButton()->setChecked(true);
        EXPECT_TRUE(F.TopEdit()->isEnabled());
        F.TopEdit()->setText(QStringLiteral("25"));
    });
    EXPECT_EQ(Sql().toStdString(), "Select Top 25 a From t");
    // Choosing all records drops both TOP 5 and START AT 2 although their edits are not cleared
    // here: the chosen button decides what is written, not the text left in the edits.
    Edit("select distinct top 5 start at 2 a from t", [](TvqQueryPropsSbForm &F) {
        F.AllRecordsButton()->setChecked(true);
        EXPECT_FALSE(F.TopEdit()->isEnabled());
        F.SelectType().None->setChecked(true);
    });
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
    // Starts from a block without mode or limit, so every written part comes from the form. TOP
    // accepts the variable @n as well as a number, and the clauses come out in the order mode,
    // TOP, START AT.
    Edit("select a from t", [](TvqQueryPropsSbForm &F) {
        F.SelectType().All->setChecked(true);
        F.TopButton()->setChecked(true);
        F.TopEdit()->setText(QStringLiteral("@n"));
        F.StartingAtBox()->setChecked(true);
        F.StartingAtEdit()->setText(QStringLiteral("3"));
    });
    EXPECT_EQ(Sql().toStdString(), "Select All Top @n Start At 3 a From t");
    // A single click on FIRST replaces the limit; the loaded 5 must not be written along with it.
    Edit("select top 5 a from t", [](TvqQueryPropsSbForm &F) { F.FirstButton()->setChecked(true); });
    EXPECT_EQ(Sql().toStdString(), "Select First a From t");
}

// A value that would write broken SQL is refused and the block stays as it was.
TEST_F(QueryPropsSbFormTest, BrokenValuesAreRefused)
{
    // Top, Start and StartText are what is put into the form; Message is the complete text
    // expected. An unfinished or empty expression is refused with another wording than a negative
    // number or a START AT that is no integer.
    struct Case
    {
        const char *Top;
        bool Start;
        const char *StartText;
        const char *Message;
    } cases[] = {{"5 +", false, "", "\"5 +\" is not valid expression"},
                 {"", false, "", "\"\" is not valid expression"},
                 {"-5", false, "", "'-5' is not a valid integer value"},
                 {"5", true, "x", "'x' is not a valid integer value"},
                 {"5", true, "-1", "'-1' is not a valid integer value"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Top);
        // The block starts with TOP 3, a value that no row enters, so a refused value that slipped
        // through would show in the SQL.
        Edit("select top 3 a from t", [&](TvqQueryPropsSbForm &F) {
            F.TopEdit()->setText(QString::fromLatin1(c.Top));
            F.StartingAtBox()->setChecked(c.Start);
            F.StartingAtEdit()->setText(QString::fromLatin1(c.StartText));
        });
        // Joining the messages makes the check cover their number too: a second message would add
        // a bar and more text and fail the comparison.
        EXPECT_EQ(Messages.join(u'|').toStdString(), c.Message);
        EXPECT_EQ(Sql().toStdString(), "Select Top 3 a From t");
    }
}

// TOP and START AT take any expression here, while the text after TOP may go on with a select item that
// begins with "+", "-" or "(": a value other than a number, a variable, a parameter or a bracketed one is
// written in brackets, so that it reads back whole.
TEST_F(QueryPropsSbFormTest, ExpressionValuesAreWrittenToReadBackWhole)
{
    // Of the values given, "5 + 5", "n" and the product gain brackets, while "(7)" keeps its
    // single pair. The product also shows that the value is parsed and written anew, not copied:
    // f(all x) comes out as f(x).
    struct Case
    {
        const char *Top;
        const char *Sql;
    } cases[] = {{"5 + 5", "Select Top (5 + 5) -a From t"},
                 {"n", "Select Top (n) -a From t"},
                 {"f(all x) * 2", "Select Top (f(x) * 2) -a From t"},
                 {"(7)", "Select Top (7) -a From t"},
                 {"@n", "Select Top @n -a From t"},
                 {"?", "Select Top ? -a From t"},
                 {"12", "Select Top 12 -a From t"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Top);
        // The select item is -a on purpose. Without brackets, the value n would give "Top n -a
        // From t", where the minus can be read as n minus a and the select item is lost.
        Edit("select -a from t", [&](TvqQueryPropsSbForm &F) {
            F.TopButton()->setChecked(true);
            F.TopEdit()->setText(QString::fromLatin1(c.Top));
        });
        EXPECT_EQ(Sql().toStdString(), c.Sql);
    }
    // Brackets are decided for each value on its own: @n alone stays bare above, @n + 1 is
    // bracketed here, and the START AT number next to it stays plain.
    Edit("select -a from t", [](TvqQueryPropsSbForm &F) {
        F.TopButton()->setChecked(true);
        F.TopEdit()->setText(QStringLiteral("@n + 1"));
        F.StartingAtBox()->setChecked(true);
        F.StartingAtEdit()->setText(QStringLiteral("3"));
    });
    EXPECT_EQ(Sql().toStdString(), "Select Top (@n + 1) Start At 3 -a From t");
}
