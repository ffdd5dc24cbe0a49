/*
 * Edits the select mode and the FIRST/SKIP limit of one Firebird SELECT block, using the shared
 * select type and limit panels. In FLimits, Limit stands for FIRST and Offset for SKIP.
 * LoadFromObject stores the block and its Firebird extender, ValidateInput checks the texts in
 * use, and ApplyToObject parses them again into the block, so it needs a load before it.
 */
#include "builder/props/vqQueryPropsFbForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/interbase/FBNodes.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QCheckBox>
#include <QLineEdit>

TvqQueryPropsFbForm::TvqQueryPropsFbForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    AddPanel(vqCreateSelectTypePanel(this, QStringLiteral("SELECT Type"), FSelectType));
    // Two groups of three, FIRST and then SKIP: the check box's name, its caption and the edit's
    // name. The order matters, as the panel gets no other labels.
    static const char *const Names[] = {"cbFirst", "FIRST", "eFirst", "cbSkip", "SKIP", "eSkip"};
    AddPanel(vqCreateLimitPanel(this, "GroupBox1", Names, FLimits));
    connect(FLimits.Limit, &QCheckBox::toggled, this, &TvqQueryPropsFbForm::cbFirstClick);
    connect(FLimits.Offset, &QCheckBox::toggled, this, &TvqQueryPropsFbForm::cbFirstClick);
    cbFirstClick();
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.Caption"));
}

void TvqQueryPropsFbForm::cbFirstClick()
{
    // The grammar has no SKIP without FIRST.
    const bool First = FLimits.Limit->isChecked();
    FLimits.LimitEdit->setEnabled(First);
    FLimits.Offset->setEnabled(First);
    // SKIP's edit needs both boxes. Unchecking FIRST leaves SKIP checked but disabled, so the
    // choice returns when FIRST is checked again.
    FLimits.OffsetEdit->setEnabled(First && FLimits.Offset->isChecked());
}

void TvqQueryPropsFbForm::LoadFromObject()
{
    TvqQBPropertiesForm::LoadFromObject();
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    FExtender =
        FSelect ? dynamic_cast<TFirebirdSQLSubQuerySelectExpressionExtender *>(FSelect->Extender()) : nullptr;
    vqLoadSelectMode(FSelect, FSelectType);
    TSQLSubQueryFirstSkipClause *Clause = FExtender ? FExtender->FirstSkip.get() : nullptr;
    // A clause makes FIRST checked even if its count is missing; the edit is then empty.
    FLimits.Limit->setChecked(Clause);
    if (Clause) {
        TSQLBuilder *Builder = SQLContext()->DefaultSQLBuilder();
        FLimits.LimitEdit->setText(Clause->First ? Clause->First->GetSQL(Builder) : QString());
        FLimits.Offset->setChecked(Clause->Skip);
        FLimits.OffsetEdit->setText(Clause->Skip ? Clause->Skip->GetSQL(Builder) : QStringLiteral("0"));
    }
    cbFirstClick();
    adjustSize();
}

void TvqQueryPropsFbForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    // With FIRST unchecked the SKIP text isn't examined even if its box is still checked, because
    // ApplyToObject then drops the whole clause.
    if (ModalResult() != QDialog::Accepted || !FLimits.Limit->isChecked())
        return;
    // A number is a count (none below 0, none past the server's range); anything else must read as an
    // expression, since an empty value would drop the clause the user kept.
    vqCheckRowLimitEdit(*this, FLimits.LimitEdit);
    if (FLimits.Offset->isChecked())
        vqCheckRowLimitEdit(*this, FLimits.OffsetEdit);
}

void TvqQueryPropsFbForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    TvqBaseSQLContext *Context = SQLContext();
    if (FExtender) {
        if (FLimits.Limit->isChecked()) {
            // An existing clause node is reused and only its two values are replaced.
            if (!FExtender->FirstSkip)
                FExtender->FirstSkip.reset(std::make_unique<TSQLSubQueryFirstSkipClause>(Context));
            FExtender->FirstSkip->First.reset(Context->ParseExpression(FLimits.LimitEdit->text()));
            // SKIP is cleared before its box is read, so unchecking it turns FIRST 10 SKIP 20 into
            // FIRST 10.
            FExtender->FirstSkip->Skip.reset();
            if (FLimits.Offset->isChecked())
                FExtender->FirstSkip->Skip.reset(Context->ParseExpression(FLimits.OffsetEdit->text()));
        } else {
            FExtender->FirstSkip.reset();
        }
    }
    // This stands outside the extender check, so the select mode is handed on even when the block
    // has no Firebird extender to hold a limit.
    vqApplySelectMode(FSelect, Context, FSelectType);
}
