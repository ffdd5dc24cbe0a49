/*
 * Builds a dialog for the SELECT mode of a block and the ROWS clause of its statement, and moves
 * both between the syntax tree and the controls. Loading finds the block and the statement's
 * extender and keeps them as plain pointers; validation checks the bounds in use, and applying
 * parses the same texts into the clause. checkRowsClick derives the enabled state of the controls
 * from the check marks, and runs after construction, after loading and on each toggle that
 * matters. Loading also records the form and keyword of the clause, which applying needs to keep
 * the meaning of the second bound.
 */
#include "builder/props/vqQueryPropsIbForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/interbase/IBNodes.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TvqQueryPropsIbForm::TvqQueryPropsIbForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    AddPanel(vqCreateSelectTypePanel(this, QStringLiteral("SELECT"), FSelectType));

    auto *Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("pTop"));
    auto *PanelLayout = new QVBoxLayout(Panel);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    auto *Group = new QGroupBox(Panel);
    Group->setObjectName(QStringLiteral("GroupBox1"));
    PanelLayout->addWidget(Group);
    auto *Grid = new QGridLayout(Group);
    checkRows = vqNewCheckBox(Group, "checkRows", "ROWS");
    radioRows = vqNewRadioButton(Group, "radioRows", "ROWS");
    editRows = vqNewLineEdit(Group, "editRows", QStringLiteral("0"));
    checkTo = vqNewCheckBox(Group, "checkTo", "TO");
    editTo = vqNewLineEdit(Group, "editTo", QStringLiteral("0"));
    radioPercent = vqNewRadioButton(Group, "radioPercent", "PERCENT");
    editPercent = vqNewLineEdit(Group, "editPercent", QStringLiteral("0"));
    checkBy = vqNewCheckBox(Group, "checkBy", "BY");
    editBy = vqNewLineEdit(Group, "editBy", QStringLiteral("0"));
    checkWithTies = vqNewCheckBox(Group, "checkWithTies", "WITH TIES");
    // One of the two forms has to be chosen from the start, because validation and applying treat
    // "not PERCENT" as the plain ROWS form.
    radioRows->setChecked(true);
    Grid->addWidget(checkRows, 0, 0, 1, 4);
    Grid->addWidget(radioRows, 1, 0);
    Grid->addWidget(editRows, 1, 1);
    Grid->addWidget(checkTo, 1, 2);
    Grid->addWidget(editTo, 1, 3);
    Grid->addWidget(radioPercent, 2, 0);
    Grid->addWidget(editPercent, 2, 1);
    Grid->addWidget(checkBy, 2, 2);
    Grid->addWidget(editBy, 2, 3);
    Grid->addWidget(checkWithTies, 3, 0, 1, 4);
    AddPanel(Panel);

    // These are the buttons other controls depend on. WITH TIES is left out because nothing is
    // enabled or disabled by it.
    for (QAbstractButton *Button :
         std::initializer_list<QAbstractButton *>{checkRows, checkTo, radioRows, radioPercent, checkBy})
        connect(Button, &QAbstractButton::toggled, this, &TvqQueryPropsIbForm::checkRowsClick);
    checkRowsClick();
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
}

void TvqQueryPropsIbForm::checkRowsClick()
{
    // A sub-query's statement takes no ROWS, so there is nothing to switch on.
    checkRows->setEnabled(FStatementExtender || !FSelect);
    // The order matters: later lines read the enabled state set by earlier ones. With ROWS checked
    // and PERCENT chosen, editRows goes off, so checkTo goes off, and editTo follows even if TO is
    // still checked.
    const bool Rows = checkRows->isEnabled() && checkRows->isChecked();
    radioRows->setEnabled(Rows);
    editRows->setEnabled(Rows && radioRows->isChecked());
    checkTo->setEnabled(editRows->isEnabled());
    editTo->setEnabled(checkTo->isEnabled() && checkTo->isChecked());
    radioPercent->setEnabled(Rows);
    editPercent->setEnabled(Rows && radioPercent->isChecked());
    checkBy->setEnabled(editPercent->isEnabled());
    editBy->setEnabled(checkBy->isEnabled() && checkBy->isChecked());
    checkWithTies->setEnabled(Rows);
}

void TvqQueryPropsIbForm::LoadFromObject()
{
    TvqQBPropertiesForm::LoadFromObject();
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    // ROWS hangs on the statement and not on the SELECT block, so it is reached through the
    // sub-query. A missing link or an extender of another dialect ends in a null
    // FStatementExtender.
    TSQLSubSelectStatement *Statement =
        Union && Union->SubQuery() ? Union->SubQuery()->GetStatement() : nullptr;
    FStatementExtender =
        Statement ? dynamic_cast<TIBSQLSelectStatementExtender *>(Statement->Extender()) : nullptr;
    vqLoadSelectMode(FSelect, FSelectType);

    TSQLSubQueryRowsClause *Clause = FStatementExtender ? FStatementExtender->Rows.get() : nullptr;
    checkRows->setChecked(Clause);
    if (Clause) {
        TSQLBuilder *Builder = SQLContext()->DefaultSQLBuilder();
        const auto Text = [Builder](TSQLExpressionItem *Bound, const char *Default) {
            return Bound ? Bound->GetSQL(Builder) : QString::fromLatin1(Default);
        };
        // Kept for ApplyToObject, which compares the form loaded here with the one chosen at the
        // end.
        FLoadedPercent = Clause->Percent;
        FLoadedKeyword = Clause->SecondKeyword;
        (Clause->Percent ? radioPercent : radioRows)->setChecked(true);
        QLineEdit *First = Clause->Percent ? editPercent : editRows;
        QCheckBox *SecondBox = Clause->Percent ? checkBy : checkTo;
        QLineEdit *Second = Clause->Percent ? editBy : editTo;
        // A clause without a first bound shows 100 for PERCENT and 1 for plain ROWS; a missing
        // second bound shows as empty text with its box unchecked.
        First->setText(Text(Clause->First.get(), Clause->Percent ? "100" : "1"));
        SecondBox->setChecked(Clause->Second);
        Second->setText(Text(Clause->Second.get(), ""));
        checkWithTies->setChecked(Clause->WithTies);
    }
    // Needed even if no button changed state, since FSelect and FStatementExtender decide whether
    // ROWS can be used.
    checkRowsClick();
    adjustSize();
}

void TvqQueryPropsIbForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    // A cancelled dialog and an unused ROWS group skip the checks, so leftover text in them cannot
    // keep the dialog open.
    if (ModalResult() != QDialog::Accepted || !checkRows->isEnabled() || !checkRows->isChecked())
        return;
    const bool Percent = radioPercent->isChecked();
    vqCheckRowLimitEdit(*this, Percent ? editPercent : editRows);
    if (Percent ? checkBy->isChecked() : checkTo->isChecked())
        vqCheckRowLimitEdit(*this, Percent ? editBy : editTo);
}

void TvqQueryPropsIbForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    TvqBaseSQLContext *Context = SQLContext();
    if (FStatementExtender) {
        if (checkRows->isChecked()) {
            // An existing clause node is updated in place; a new one is made only if the statement
            // had none.
            if (!FStatementExtender->Rows)
                FStatementExtender->Rows.reset(std::make_unique<TSQLSubQueryRowsClause>(Context));
            TSQLSubQueryRowsClause &Clause = *FStatementExtender->Rows;
            const bool Percent = radioPercent->isChecked();
            Clause.Percent = Percent;
            Clause.First.reset(Context->ParseExpression((Percent ? editPercent : editRows)->text()));
            // Cleared first, so that an unchecked TO or BY leaves no second bound behind.
            Clause.Second.reset();
            if (Percent ? checkBy->isChecked() : checkTo->isChecked()) {
                Clause.Second.reset(Context->ParseExpression((Percent ? editBy : editTo)->text()));
                // TO and BY select different rows: the keyword read stays while its form is kept, and a
                // form the user switched to takes its own.
                const auto Own = Percent ? TSQLSubQueryRowsClause::skBy : TSQLSubQueryRowsClause::skTo;
                // A clause loaded as PERCENT and switched to plain ROWS has Percent false against
                // FLoadedPercent true, so it gets skTo. A loaded keyword of 0 also falls back to
                // the form's own.
                Clause.SecondKeyword =
                    Percent == FLoadedPercent && FLoadedKeyword != 0
                        ? static_cast<TSQLSubQueryRowsClause::TSecondKeyword>(FLoadedKeyword)
                        : Own;
            }
            Clause.WithTies = checkWithTies->isChecked();
        } else {
            FStatementExtender->Rows.reset();
        }
    }
    vqApplySelectMode(FSelect, Context, FSelectType);
}
