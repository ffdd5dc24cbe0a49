// The query dialog shows a SELECT block's mode and writes the chosen one back.
#include "DialogsFixture.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsForm.h"

#include <QRadioButton>

namespace {

using QueryPropsFormTest = DialogsFixture;

// Runs the plain query form over a table of mode changes: load a block, check which radio button
// is set, choose another, validate, apply and compare the SQL.
TEST_F(QueryPropsFormTest, LoadsAndAppliesTheSelectMode)
{
    struct Case
    {
        const char *Sql;
        const char *Shown;
        const char *Choice;
        const char *Expect;
    };
    // ALL and the default are kept apart, so choosing rbAll writes the keyword out. The last row
    // confirms the default unchanged and must add nothing.
    const Case Cases[] = {
        {"SELECT DISTINCT a FROM t", "rbDistinct", "rbNone", "Select a From t"},
        {"SELECT ALL a FROM t", "rbAll", "rbDistinct", "Select Distinct a From t"},
        {"SELECT a FROM t", "rbNone", "rbAll", "Select All a From t"},
        {"SELECT a FROM t", "rbNone", "rbNone", "Select a From t"},
    };
    for (const Case &C : Cases) {
        Builder->SetSQL(QString::fromUtf8(C.Sql));
        // A new form per row keeps the buttons of one case from influencing the next.
        TvqQueryPropsForm Form;
        Form.SetEditedObject(FirstUnion(), Builder->Context());
        Form.LoadFromObject();
        auto *Shown = Form.findChild<QRadioButton *>(QString::fromLatin1(C.Shown));
        EXPECT_TRUE(Shown && Shown->isChecked()) << C.Sql;
        Form.findChild<QRadioButton *>(QString::fromLatin1(C.Choice))->setChecked(true);
        Form.ValidateInput();
        Form.ApplyToObject();
        FirstUnion()->Changed();
        EXPECT_EQ(Sql().toStdString(), C.Expect) << C.Sql;
    }
}

} // namespace
