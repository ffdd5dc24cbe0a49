// The procedure-parameter dialog builds the call text from the name and the typed arguments.
#include "DialogsFixture.h"
#include "builder/dialogs/vqProcedureParams.h"
#include "builder/vqPropertiesForms.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using ProcedureParamsTest = DialogsFixture;

// Runs the dialog twice, once for each button. The handler is registered before each call because
// the function returns after the dialog has closed.
TEST_F(ProcedureParamsTest, OkGivesTheCallTextCancelGivesNothing)
{
    QString Shown;
    OnModal([&](QDialog *D) {
        Shown = D->findChild<QLabel *>(QStringLiteral("lProcName"))->text();
        // The text is inserted whole and not typed key by key, so the non-ASCII letter does not
        // depend on key events.
        D->findChild<QLineEdit *>(QStringLiteral("eParams"))->insert(QStringLiteral("1, 'ä'"));
        ClickButton(D, "bOk");
    });
    QString Call;
    EXPECT_TRUE(vqAskProcedureParameters(nullptr, QStringLiteral("dbo.p"), Call));
    // The label ends with the opening parenthesis; the closing one appears in the finished call
    // text.
    EXPECT_EQ(Shown.toStdString(), "dbo.p(");
    EXPECT_EQ(Call, QStringLiteral("dbo.p(1, 'ä')"));

    OnModal([&](QDialog *D) {
        QTest::keyClicks(D->findChild<QLineEdit *>(QStringLiteral("eParams")), QStringLiteral("2"));
        ClickButton(D, "bCancel");
    });
    // Cleared so that text from the first run cannot hide whether Cancel left the result alone.
    Call.clear();
    EXPECT_FALSE(vqAskProcedureParameters(nullptr, QStringLiteral("p"), Call));
    EXPECT_TRUE(Call.isEmpty());
}

// The model asks through the runner the builder's dialogs install.
TEST_F(ProcedureParamsTest, ModelAsksThroughTheInstalledRunner)
{
    QWidget Host;
    vqInstallBuilderDialogs(Builder.get(), &Host);
    // Asserted first, because calling an empty std::function-like runner below would end the test
    // run instead of failing one check.
    ASSERT_TRUE(Builder->ProcedureParametersRunner);
    OnModal([&](QDialog *D) {
        EXPECT_EQ(D->parentWidget(), &Host);
        D->findChild<QLineEdit *>(QStringLiteral("eParams"))->insert(QStringLiteral("7"));
        ClickButton(D, "bOk");
    });
    QString Call;
    EXPECT_TRUE(Builder->ProcedureParametersRunner(QStringLiteral("s.proc"), nullptr, Call));
    // The qualified name is kept as given, and the 7 typed into the dialog lands between the
    // parentheses.
    EXPECT_EQ(Call.toStdString(), "s.proc(7)");
}

} // namespace
