// The MySQL query dialog: options, WITH ROLLUP, LIMIT forms, locking and INTO OUTFILE / DUMPFILE.
#include "DialogsFixture.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsMYForm.h"
#include "dialects/mysql/vqMYSQLSynProvider.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Covers the MySQL form, whose controls are mostly reached by object name through Child() and
// Check(). That lets EditsAndTheirSql describe user input as short text steps and run many options
// through one loop. The other tests look at what loading shows, at a refused limit and at a denied
// INTO clause. They compare the rendered SQL at the end, so a change in the form is judged by the
// statement it produces.
class QueryPropsMYFormTest : public DialogsFixture
{
protected:
    QueryPropsMYFormTest() { UseDialect(QStringLiteral("mysql")); }
    // Gives access to the server version, which is specific to this provider. The cast succeeds
    // because the constructor has already selected the MySQL dialect.
    TvqMYSQLSyntaxProvider *MySQL() const { return dynamic_cast<TvqMYSQLSyntaxProvider *>(Provider.get()); }

    void Edit(const char *Sql, const std::function<void(TvqQueryPropsMYForm &)> &Change)
    {
        EditInForm<TvqQueryPropsMYForm>(Sql, Change);
    }
    // Both the object name and the widget type must match; a failed lookup is reported with the
    // name that was asked for.
    template <class T> static T *Child(QWidget &Form, const char *Name)
    {
        T *Widget = Form.findChild<T *>(QString::fromLatin1(Name));
        EXPECT_TRUE(Widget) << Name;
        return Widget;
    }
    static void Check(QWidget &Form, const char *Name, bool On = true)
    {
        // QAbstractButton is the common base of check boxes and radio buttons, so one helper
        // serves both.
        Child<QAbstractButton>(Form, Name)->setChecked(On);
    }
};

struct MYCase
{
    const char *Sql;
    const char *Edits; // "name" checks a box or button, "-name" unchecks it, "name=text" fills an edit
    const char *Expect;
};

TEST_F(QueryPropsMYFormTest, EditsAndTheirSql)
{
    // Empty steps confirm an untouched form: DISTINCTROW comes back as Distinct, while LIMIT 10, 5
    // keeps its comma form. There 10 is the offset and 5 the count, so clearing cbOffset leaves
    // Limit 5. A limit newly entered with an offset uses the Offset keyword instead.
    const MYCase Cases[] = {
        {"SELECT DISTINCTROW a FROM t", "", "Select Distinct a From t"},
        {"SELECT a FROM t LIMIT 10, 5", "", "Select a From t Limit 10, 5"},
        {"SELECT a FROM t LIMIT 10, 5", "-cbOffset", "Select a From t Limit 5"},
        {"SELECT a FROM t", "cbLimit eLimit=3 cbOffset eOffset=6", "Select a From t Limit 3 Offset 6"},
        {"SELECT a FROM t GROUP BY a", "cbGroupByWithRollup", "Select a From t Group By a With Rollup"},
        {"SELECT a FROM t", "cbLock rbLockInShareMode", "Select a From t Lock In Share Mode"},
        {"SELECT a FROM t FOR UPDATE", "-cbLock", "Select a From t"},
        {"SELECT a FROM t", "cbHighPriority cbCacheOp rbNoCache",
         "Select High_Priority SQL_No_Cache a From t"},
        {"SELECT SQL_CACHE a FROM t", "-cbCacheOp", "Select a From t"},
        {"SELECT a FROM t", "cbInto rbDumpFile eFileName=d.txt", "Select a Into Dumpfile 'd.txt' From t"},
        // A quote typed into a file name stays inside the literal.
        {"SELECT a FROM t", "cbInto rbDumpFile eFileName=it's.txt",
         "Select a Into Dumpfile 'it''s.txt' From t"},
        {"SELECT a FROM t",
         "cbInto eFileName=o.csv cbFTerminated eFTerm=, cbFEnclosed eFEnc=\" cbFEnclosedOpt",
         "Select a Into Outfile 'o.csv' Fields Terminated By ',' Optionally Enclosed By '\"' From t"},
    };
    for (const MYCase &C : Cases) {
        SCOPED_TRACE(C.Sql);
        SCOPED_TRACE(C.Edits);
        Edit(C.Sql, [&](TvqQueryPropsMYForm &Form) {
            // Steps run from left to right and are split at spaces, so a value cannot contain one.
            // Skipping empty parts makes an empty string mean no step at all.
            for (const QString &Step : QString::fromUtf8(C.Edits).split(u' ', Qt::SkipEmptyParts)) {
                // The first equals sign separates name and value: "eLimit=3" puts 3 into eLimit. A
                // step without one is a button, cleared when it starts with a minus sign.
                const qsizetype Eq = Step.indexOf(u'=');
                if (Eq > 0)
                    Child<QLineEdit>(Form, Step.left(Eq).toLatin1().constData())->setText(Step.mid(Eq + 1));
                else if (Step.startsWith(u'-'))
                    Check(Form, Step.mid(1).toLatin1().constData(), false);
                else
                    Check(Form, Step.toLatin1().constData());
            }
        });
        // No row here may be refused, so any message is a failure even if the SQL happens to
        // match.
        EXPECT_EQ(Messages.join(u'|').toStdString(), "");
        EXPECT_EQ(Sql().toStdString(), C.Expect);
    }
}

TEST_F(QueryPropsMYFormTest, LoadsIntoClauseAndOldServerOptions)
{
    // The version is set before the form loads, because it decides whether the option is offered.
    MySQL()->SetServerVersionNumber(40000);
    Edit("SELECT SQL_CALC_FOUND_ROWS a INTO DUMPFILE 'd.txt' FROM t", [&](TvqQueryPropsMYForm &Form) {
        QCheckBox *CalcFoundRows = Child<QCheckBox>(Form, "cbCalcFoundRows");
        EXPECT_TRUE(CalcFoundRows->isChecked());
        // The option is shown as read but cannot be changed at this version; the SQL below still
        // has to keep it.
        EXPECT_FALSE(CalcFoundRows->isEnabled());
        EXPECT_TRUE(Child<QCheckBox>(Form, "cbInto")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(Form, "rbDumpFile")->isChecked());
        // The field and line options belong to OUTFILE, so they are closed while DUMPFILE is
        // chosen.
        EXPECT_FALSE(Child<QCheckBox>(Form, "cbFTerminated")->isEnabled());
        EXPECT_EQ(Child<QLineEdit>(Form, "eFileName")->text().toStdString(), "d.txt");
    });
    EXPECT_EQ(Sql().toStdString(), "Select SQL_Calc_Found_Rows a Into Dumpfile 'd.txt' From t");
    // Quotes and escapes come back as typed.
    Edit("SELECT a INTO OUTFILE 'it''s.csv' LINES TERMINATED BY '\\r\\n' FROM t",
         [&](TvqQueryPropsMYForm &Form) {
             EXPECT_EQ(Child<QLineEdit>(Form, "eFileName")->text().toStdString(), "it's.csv");
             EXPECT_TRUE(Child<QCheckBox>(Form, "cbRTerminated")->isChecked());
             // The C++ literal holds four characters, backslash r backslash n: the edit shows the
             // escapes as written in the SQL, not a real line break.
             EXPECT_EQ(Child<QLineEdit>(Form, "eRTerm")->text().toStdString(), "\\r\\n");
             EXPECT_FALSE(Child<QCheckBox>(Form, "cbFEscaped")->isChecked());
             // The edit shows two backslashes although its box is clear, and the SQL below has no
             // Escaped By: a prefilled value is not written unless its box is ticked.
             EXPECT_EQ(Child<QLineEdit>(Form, "eFEsc")->text().toStdString(), "\\\\");
         });
    EXPECT_EQ(Sql().toStdString(), "Select a Into Outfile 'it''s.csv' Lines Terminated By '\\r\\n' From t");
}

TEST_F(QueryPropsMYFormTest, LimitMustBeAWholeNumber)
{
    Edit("SELECT a FROM t", [&](TvqQueryPropsMYForm &Form) {
        Form.Limits().Limit->setChecked(true);
        // A minus sign is enough to refuse the limit, and the statement keeps its old form without
        // any LIMIT.
        Form.Limits().LimitEdit->setText(QStringLiteral("-1"));
    });
    EXPECT_EQ(Messages.join(u'|').toStdString(), "'-1' is not a valid integer value");
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
}

TEST_F(QueryPropsMYFormTest, DeniedIntoClauseHidesThePage)
{
    // A clause read before the application denied it goes when the dialog is confirmed.
    Builder->SetSQL(QStringLiteral("SELECT a INTO DUMPFILE 'd.txt' FROM t"));
    Provider->SetDenyIntoClause(true);
    TvqQueryPropsMYForm Form;
    Form.SetEditedObject(FirstUnion(), Builder->Context());
    Form.LoadFromObject();
    // The page is taken out of the tab widget, so indexOf() finds nothing; removing a tab does not
    // delete its page, and IntoPage() can still be passed here.
    EXPECT_EQ(Form.Pages()->indexOf(Form.IntoPage()), -1);
    EXPECT_EQ(Form.Pages()->count(), 2);
    Form.done(QDialog::Accepted);
    Form.ApplyToObject();
    FirstUnion()->Changed();
    EXPECT_EQ(Sql().toStdString(), "Select a From t");
}

} // namespace
