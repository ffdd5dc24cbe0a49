// The Oracle query dialog: the SELECT mode with UNIQUE, loaded from the block and written back; the other
// clauses of the block stay as they were.
#include "DialogsFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsOracleForm.h"
#include "dialects/oracle/vqOracleSynProvider.h"

#include <QRadioButton>

namespace {

using QueryPropsOracleFormTest = DialogsFixture;

// Each row runs the whole cycle of the form on a fresh instance: bind the first union subquery,
// load, pick a button, validate, apply, then compare the SQL of the builder.
TEST_F(QueryPropsOracleFormTest, LoadsAndAppliesTheSelectMode)
{
    UseDialect(QStringLiteral("oracle"));
    struct Case
    {
        const char *Sql;
        const char *Shown;
        const char *Choice;
        const char *Expect;
    };
    // The first row picks the button already shown, so it proves that a plain write-back keeps
    // UNIQUE. The last row adds a mode to a block with CONNECT BY and FOR UPDATE, and both must
    // come out again after the change.
    const Case Cases[] = {
        {"SELECT UNIQUE a FROM t", "rbUnique", "rbUnique", "Select Unique a From t"},
        {"SELECT UNIQUE a FROM t", "rbUnique", "rbNone", "Select a From t"},
        {"SELECT DISTINCT a FROM t", "rbDistinct", "rbUnique", "Select Unique a From t"},
        {"SELECT ALL a FROM t", "rbAll", "rbDistinct", "Select Distinct a From t"},
        {"SELECT a FROM t", "rbNone", "rbAll", "Select All a From t"},
        {"SELECT a FROM t CONNECT BY PRIOR a = b FOR UPDATE NOWAIT", "rbNone", "rbUnique",
         "Select Unique a From t Connect By Prior a = b For Update NoWait"},
    };
    for (const Case &C : Cases) {
        Builder->SetSQL(QString::fromUtf8(C.Sql));
        TvqQueryPropsOracleForm Form;
        // The form reads from the object it is bound to, so binding comes before LoadFromObject.
        Form.SetEditedObject(FirstUnion(), Builder->Context());
        Form.LoadFromObject();
        auto *Shown = Form.findChild<QRadioButton *>(QString::fromLatin1(C.Shown));
        // The null test turns a misnamed button into a failed check instead of a crash; the lookup
        // of Choice below has no such test, so that column must name a button the form really has.
        EXPECT_TRUE(Shown && Shown->isChecked()) << C.Sql;
        Form.findChild<QRadioButton *>(QString::fromLatin1(C.Choice))->setChecked(true);
        Form.ValidateInput();
        Form.ApplyToObject();
        FirstUnion()->Changed();
        EXPECT_EQ(Sql().toStdString(), C.Expect) << C.Sql;
    }
}

TEST_F(QueryPropsOracleFormTest, TheProviderNamesItForAUnionSubQuery)
{
    UseDialect(QStringLiteral("oracle"));
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    // The form is named by its class name as text, and the answer depends on the node: the union
    // subquery gets the Oracle form, its datasources the common one.
    EXPECT_EQ(Provider->GetPropertiesFormClass(FirstUnion()), "TvqQueryPropsOracleForm");
    for (TvqDatasource *Source : Datasources())
        EXPECT_EQ(Provider->GetPropertiesFormClass(Source), "TvqDatasourcePropsForm");
}

} // namespace
