// The datasource dialog: alias checks against the other boxes of the SELECT block, generated names for
// derived tables, and renaming a common table expression through a box that reads it.
#include "DialogsFixture.h"
#include "builder/dialogs/vqDatasourcePropsForm.h"
#include "builder/model/vqDatasource.h"
#include "builder/vqPropertiesForms.h"

#include <QLineEdit>

namespace {

using DatasourcePropsFormTest = DialogsFixture;

struct AliasCase
{
    const char *Sql;
    int Box;
    const char *Object; // the object text shown
    const char *Alias;  // the alias shown
    const char *NewAlias;
    const char *NewObject; // null: unchanged
    const char *Message;   // the refusal, or empty
    const char *Expect;    // the SQL after applying (or unchanged after a refusal)
    const char *Dialect = "universal";
};

const AliasCase Cases[] = {
    // Another box's name, in any letter case or quoted, is refused.
    {"SELECT * FROM a, b", 1, "b", "", "A", nullptr, "Alias \"A\" already exists", "Select * From a, b"},
    {"SELECT * FROM a, b x", 1, "b", "x", "\"a\"", nullptr, "Alias \"\"a\"\" already exists",
     "Select * From a, b x"},
    // The box's own alias in other letters, and an unchanged alias, pass.
    {"SELECT * FROM a, b x", 1, "b", "x", "X", nullptr, "", "Select * From a, b X"},
    {"SELECT * FROM a, a b", 1, "a", "b", "b", nullptr, "", "Select * From a, a b"},
    {"SELECT * FROM a, b x", 1, "b", "x", "my box", nullptr, "", "Select * From a, b [my box]"},
    // Emptying an alias: refused where the box would take another box's name (a self-join).
    {"SELECT * FROM t, t t2", 1, "t", "t2", "", nullptr, "Alias \"t\" already exists",
     "Select * From t, t t2"},
    {"SELECT t1.x FROM t t1, u", 0, "t", "t1", "", nullptr, "", "Select t.x From t, u"},
    // A derived table is never left without a name.
    {"SELECT * FROM (SELECT 1 AS x) q", 0, "(Select 1 As x)", "q", "", nullptr, "",
     "Select * From (Select 1 As x) Query1"},
    // A CTE reference renames the CTE and every reference.
    {"WITH c AS (SELECT 1 AS x), e AS (SELECT 2 AS y) SELECT * FROM c", 0, "c", "", "", "d", "",
     "With d As (Select 1 As x), e As (Select 2 As y) Select * From d", "sql2003"},
    {"WITH c AS (SELECT 1 AS x), e AS (SELECT 2 AS y) SELECT * FROM c", 0, "c", "", "", "E",
     "Name \"E\" already exists", "With c As (Select 1 As x), e As (Select 2 As y) Select * From c",
     "sql2003"},
    {"WITH c AS (SELECT 1 AS x) SELECT * FROM c", 0, "c", "", "", " ",
     "New common table expression name cannot be empty", "With c As (Select 1 As x) Select * From c",
     "sql2003"},
};

TEST_F(DatasourcePropsFormTest, AliasAndNameChecksAndApply)
{
    for (const AliasCase &C : Cases) {
        SCOPED_TRACE(C.Sql);
        UseDialect(QString::fromLatin1(C.Dialect));
        Builder->SetSQL(QString::fromUtf8(C.Sql));
        ASSERT_GT(Datasources().size(), C.Box);
        Messages.clear();
        TvqDatasourcePropsForm Form;
        Form.SetEditedObject(Datasources()[C.Box], Builder->Context());
        Form.LoadFromObject();
        EXPECT_EQ(Form.ObjectEdit()->text().toStdString(), C.Object);
        EXPECT_EQ(Form.AliasEdit()->text().toStdString(), C.Alias);
        EXPECT_EQ(Form.ObjectEdit()->isReadOnly(), C.NewObject == nullptr && qstrcmp(C.Object, "c") != 0);
        Form.AliasEdit()->setText(QString::fromUtf8(C.NewAlias));
        if (C.NewObject)
            Form.ObjectEdit()->setText(QString::fromUtf8(C.NewObject));
        Form.done(QDialog::Accepted);
        EXPECT_EQ(Messages.join(u'|').toStdString(), C.Message);
        if (Messages.isEmpty()) {
            Form.ApplyToObject();
            EXPECT_FALSE(Form.isVisible());
        }
        EXPECT_EQ(Sql().toStdString(), C.Expect);
    }
}

TEST_F(DatasourcePropsFormTest, CancelLeavesTheDatasourceAlone)
{
    QWidget Host;
    vqInstallBuilderDialogs(Builder.get(), &Host);
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b x"));
    OnModal([&](QDialog *D) {
        D->findChild<QLineEdit *>(QStringLiteral("eAlias"))->setText(QStringLiteral("y"));
        ClickButton(D, "bCancel");
    });
    Datasources()[1]->ShowProperties();
    EXPECT_EQ(Sql().toStdString(), "Select * From a, b x");
    OnModal([&](QDialog *D) {
        D->findChild<QLineEdit *>(QStringLiteral("eAlias"))->setText(QStringLiteral("y"));
        ClickButton(D, "bOk");
    });
    Datasources()[1]->ShowProperties();
    EXPECT_EQ(Sql().toStdString(), "Select * From a, b y");
}

} // namespace
