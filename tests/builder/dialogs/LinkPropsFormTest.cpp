// The link dialog: the join expression and the sides that keep all their rows.
#include "DialogsFixture.h"
#include "builder/dialogs/vqLinkPropsForm.h"
#include "builder/model/vqLink.h"
#include "builder/vqPropertiesForms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {

using LinkPropsFormTest = DialogsFixture;

// The expected texts below spell the keywords as "Select", "From" and "Inner Join", so a match
// shows that the text was written anew from the model and not handed back as it was loaded.
const char *const JoinSql = "SELECT * FROM a INNER JOIN b ON a.num = b.a_num";

// Drives the form without running it modally: load, edit, close as accepted, apply, then compare
// the query text the builder gives.
TEST_F(LinkPropsFormTest, LoadsTheLinkAndAppliesExpressionAndJoinKind)
{
    struct Case
    {
        const char *Expression;
        bool Left;
        bool Right;
        const char *Expect;
    };
    // The two flags choose the join kind: neither gives Inner, left alone Left Outer, right alone
    // Right Outer, both Full Outer. The last case leaves the kind alone and shows that parentheses
    // and swapped operands come out as typed.
    const Case Cases[] = {
        {"a.num = b.a_num", false, false, "Select * From a Inner Join b On a.num = b.a_num"},
        {"a.num = b.a_num", true, false, "Select * From a Left Outer Join b On a.num = b.a_num"},
        {"a.num = b.a_num", false, true, "Select * From a Right Outer Join b On a.num = b.a_num"},
        {"a.num = b.a_num", true, true, "Select * From a Full Outer Join b On a.num = b.a_num"},
        {"(b.code = a.code)", false, false, "Select * From a Inner Join b On (b.code = a.code)"},
    };
    for (const Case &C : Cases) {
        // Loading the text again undoes what the previous case applied, so the checks of the
        // freshly loaded form hold on each pass.
        Builder->SetSQL(QString::fromLatin1(JoinSql));
        ASSERT_EQ(Links().size(), 1);
        TvqLinkPropsForm Form;
        // LoadFromObject takes no arguments, so the link to read has to be handed over first.
        Form.SetEditedObject(Links()[0], Builder->Context());
        Form.LoadFromObject();
        EXPECT_EQ(Form.LeftObjectEdit()->text().toStdString(), "a");
        EXPECT_EQ(Form.RightObjectEdit()->text().toStdString(), "b");
        EXPECT_EQ(Form.ExpressionEdit()->text().toStdString(), "a.num = b.a_num");
        EXPECT_TRUE(Form.AllFromLeftBox()->isEnabled());
        EXPECT_FALSE(Form.AllFromLeftBox()->isChecked());
        Form.ExpressionEdit()->setText(QString::fromLatin1(C.Expression));
        Form.AllFromLeftBox()->setChecked(C.Left);
        Form.AllFromRightBox()->setChecked(C.Right);
        // Closing and applying are two steps here, because the form is not run through Execute. An
        // empty message list shows that the expression was accepted.
        Form.done(QDialog::Accepted);
        EXPECT_TRUE(Messages.isEmpty()) << C.Expression;
        Form.ApplyToObject();
        EXPECT_EQ(Sql().toStdString(), C.Expect);
    }
}

TEST_F(LinkPropsFormTest, ExpressionThatDoesNotParseKeepsTheDialogOpen)
{
    QWidget Host;
    vqInstallBuilderDialogs(Builder.get(), &Host);
    Builder->SetSQL(QString::fromLatin1(JoinSql));
    const QString Before = Sql();
    bool OpenAfterOk = false;
    // The handler is set before ShowProperties, which returns after the dialog has closed. That is
    // why it may write to locals by reference and why the checks follow the call.
    OnModal([&](QDialog *D) {
        auto *Edit = D->findChild<QLineEdit *>(QStringLiteral("eExpression"));
        Edit->setText(QStringLiteral("a.num = = b.a_num"));
        // A second pending edit beside the expression: the link's flag checked at the end shows
        // that a refused OK applies none of the input, not just that it drops the bad text.
        QTest::mouseClick(D->findChild<QCheckBox *>(QStringLiteral("cbAllFromLeft")), Qt::LeftButton);
        ClickButton(D, "bOk");
        // Read between the two clicks, since after Cancel the dialog is closed whatever OK did.
        OpenAfterOk = D->isVisible();
        ClickButton(D, "bCancel");
    });
    Links()[0]->ShowProperties();
    EXPECT_TRUE(OpenAfterOk);
    // Exactly one message: OK reports the expression as typed, and Cancel adds nothing although
    // the bad text is still in the edit.
    EXPECT_EQ(Messages, QStringList{QStringLiteral("\"a.num = = b.a_num\" is not valid expression")});
    EXPECT_EQ(Sql(), Before);
    EXPECT_FALSE(Links()[0]->SelectAllFromLeft());
}

// Checking one side unchecks the other unless the dialect has full outer joins for a JOIN link.
TEST_F(LinkPropsFormTest, SidesAreExclusiveWithoutFullOuterJoins)
{
    for (const char *Dialect : {"universal", "sqlite"}) {
        UseDialect(QString::fromLatin1(Dialect));
        Builder->SetSQL(QString::fromLatin1(JoinSql));
        TvqLinkPropsForm Form;
        Form.SetEditedObject(Links()[0], Builder->Context());
        Form.LoadFromObject();
        Form.show();
        QTest::mouseClick(Form.AllFromLeftBox(), Qt::LeftButton);
        QTest::mouseClick(Form.AllFromRightBox(), Qt::LeftButton);
        const bool Both = Form.AllFromLeftBox()->isChecked() && Form.AllFromRightBox()->isChecked();
        // Left is clicked first, then right. With "universal" both stay checked; with "sqlite" the
        // second click clears the left box.
        EXPECT_EQ(Both, qstrcmp(Dialect, "universal") == 0) << Dialect;
        EXPECT_TRUE(Form.AllFromRightBox()->isChecked()) << Dialect;
    }
}

TEST_F(LinkPropsFormTest, WhereLinkWithoutOuterJoinMarksCannotKeepAllRows)
{
    // Set before the text is loaded, because it decides whether a.x = b.x becomes a link at all.
    // The two assertions after loading make sure there is one link and that it is a WHERE link.
    Builder->SetLoadJoinsFromWhereClause(true);
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b WHERE a.x = b.x"));
    ASSERT_EQ(Links().size(), 1);
    ASSERT_EQ(Links()[0]->Kind(), TvqLink::WhereLink);
    TvqLinkPropsForm Form;
    Form.SetEditedObject(Links()[0], Builder->Context());
    Form.LoadFromObject();
    EXPECT_FALSE(Form.AllFromLeftBox()->isEnabled());
    EXPECT_FALSE(Form.AllFromRightBox()->isEnabled());
    // The expression can still be edited with both boxes disabled, and the change goes back into
    // the Where clause while the From list stays "a, b".
    Form.ExpressionEdit()->setText(QStringLiteral("a.x = b.y"));
    Form.done(QDialog::Accepted);
    Form.ApplyToObject();
    EXPECT_EQ(Sql().toStdString(), "Select * From a, b Where a.x = b.y");
}

} // namespace
