/*
 * Edits the select mode, TOP and INTO of one Access SELECT block through a dialog. LoadFromObject
 * resolves the block and its Access extender from the model object and keeps both as plain
 * pointers, which ApplyToObject later writes through, so loading must come first and the block
 * must outlive the edit. ValidateInput works on the control texts alone and throws on bad input.
 * ApplyToObject parses the same texts again, so the two must accept the same input. UpdateEnabled
 * keeps the edits in step with their check boxes.
 */
#include "builder/props/vqQueryPropsAccessForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/access/ACCESSNodes.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QWidget *NewRow(QWidget *Parent, const char *Name, QHBoxLayout *&Layout)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(QString::fromLatin1(Name));
    Layout = new QHBoxLayout(Panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    return Panel;
}

// A count written with a leading minus, however it is bracketed.
bool IsNegative(const TSQLExpressionItem *Count)
{
    // The test looks at the form of the expression and computes no value. For (-5) the brackets
    // node leads to its operand, whose prefix operator starts with a minus, so the result is true.
    // A null pointer fails both casts and gives false.
    const auto *prefix = dynamic_cast<const TSQLExpressionOperatorPrefix *>(Count);
    if (!prefix) {
        if (const auto *brackets = dynamic_cast<const TSQLExpressionBrackets *>(Count))
            return IsNegative(brackets->Operand.get());
        return false;
    }
    return prefix->OperatorText().startsWith(u'-');
}

} // namespace

TvqQueryPropsAccessForm::TvqQueryPropsAccessForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    QWidget *SelectPanel = vqCreateSelectTypePanel(this, QStringLiteral("SELECT"), FSelectType);
    // DISTINCTROW stands between DISTINCT and ALL.
    auto *Group = SelectPanel->findChild<QGroupBox *>(QStringLiteral("gbSelectType"));
    FDistinctRow = vqNewRadioButton(Group, "rbDistinctRow", "DISTINCTROW");
    // Inserting at the index of the ALL button pushes ALL down one place. The new button has the
    // group box as parent, like its neighbours, so checking it unchecks them.
    if (auto *GroupLayout = qobject_cast<QVBoxLayout *>(Group->layout()))
        GroupLayout->insertWidget(GroupLayout->indexOf(FSelectType.All), FDistinctRow);
    AddPanel(SelectPanel);

    QHBoxLayout *Row = nullptr;
    QWidget *TopPanel = NewRow(this, "pTop", Row);
    FTop = vqNewCheckBox(TopPanel, "cbTop", "TOP");
    FTopEdit = vqNewLineEdit(TopPanel, "eTop", QStringLiteral("0"));
    FPercent = vqNewCheckBox(TopPanel, "cbTopPercent", "PERCENT");
    Row->addWidget(FTop);
    Row->addWidget(FTopEdit, 1);
    Row->addWidget(FPercent);
    AddPanel(TopPanel);

    FIntoPanel = NewRow(this, "pInto", Row);
    FInto = vqNewCheckBox(FIntoPanel, "cbInto", "INTO");
    FIntoEdit = vqNewLineEdit(FIntoPanel, "eInto");
    Row->addWidget(FInto);
    Row->addWidget(FIntoEdit, 1);
    AddPanel(FIntoPanel);

    // toggled also fires when code calls setChecked, so loading a block updates the edits as a
    // user's click does. The direct call below covers the initial state, for which no signal
    // comes.
    connect(FTop, &QCheckBox::toggled, this, &TvqQueryPropsAccessForm::UpdateEnabled);
    connect(FInto, &QCheckBox::toggled, this, &TvqQueryPropsAccessForm::UpdateEnabled);
    UpdateEnabled();
    FTop->setFocus();
    Localizer()->AddProperty(QStringLiteral("pTop.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
}

void TvqQueryPropsAccessForm::UpdateEnabled()
{
    FTopEdit->setEnabled(FTop->isChecked());
    FPercent->setEnabled(FTop->isChecked());
    FIntoEdit->setEnabled(FInto->isChecked());
}

// Either pointer may end up null: FSelect when the object is no union subquery or has no select
// expression, FExtender also when the block carries another dialect's extender. The controls then
// show no TOP and no INTO.
void TvqQueryPropsAccessForm::LoadFromObject()
{
    TvqQBPropertiesForm::LoadFromObject();
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    FExtender =
        FSelect ? dynamic_cast<TAccessSubQuerySelectExpressionExtender *>(FSelect->Extender()) : nullptr;
    vqLoadSelectMode(FSelect, FSelectType);
    // This comes after the shared loader, which is given only the buttons in FSelectType, so that
    // DISTINCTROW has the last word on which button is checked.
    if (FSelect && dynamic_cast<TSQLSubQuerySelectModeDistinctRow *>(FSelect->SelectMode.get()))
        FDistinctRow->setChecked(true);
    TSQLSubQueryTopRows *Top = FExtender ? FExtender->Top.get() : nullptr;
    FTop->setChecked(Top);
    // Without a TOP clause the count edit and PERCENT keep what they held, which on a first load
    // is the constructor's 0 and an unchecked box.
    if (Top) {
        FPercent->setChecked(dynamic_cast<TSQLSubQueryTopPercent *>(Top));
        FTopEdit->setText(Top->Count ? Top->Count->GetSQL(SQLContext()->DefaultSQLBuilder()) : QString());
    }
    const bool DenyInto = SQLContext()->SyntaxProvider() && SQLContext()->SyntaxProvider()->DenyIntoClause();
    FIntoPanel->setVisible(!DenyInto);
    if (!DenyInto) {
        TSQLQualifiedName *Into = FExtender ? FExtender->Into.get() : nullptr;
        FInto->setChecked(Into);
        FIntoEdit->setText(Into ? Into->GetSQL(SQLContext()->DefaultSQLBuilder()) : QString());
    }
    UpdateEnabled();
    adjustSize();
}

void TvqQueryPropsAccessForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    // The input is checked only when the dialog is being accepted, so a cancelled dialog can close
    // with an unreadable count in it.
    if (ModalResult() != QDialog::Accepted)
        return;
    // A TOP count that does not parse, or a negative one, would be written as SQL the server refuses.
    if (FTop->isChecked()) {
        // The parsed tree serves only this check and is freed at the end of the block. The model
        // is not touched here.
        std::unique_ptr<TSQLExpressionItem> Count(SQLContext()->ParseExpression(FTopEdit->text()));
        if (!Count || IsNegative(Count.get()))
            throw BadExpression(FTopEdit->text());
    }
    // isHidden reports the explicit setVisible(false) from loading. isVisible would also be false
    // while the dialog itself is not shown, and the check would then be skipped.
    if (!FIntoPanel->isHidden() && FInto->isChecked() && !SQLContext()->MakeQualifiedName(FIntoEdit->text()))
        throw Exception(QStringLiteral("INTO: ") +
                        Localizer()->Translate(QStringLiteral("vqQBBadObjectName"),
                                               vqMessageDefault("vqQBBadObjectName")));
}

void TvqQueryPropsAccessForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    TvqBaseSQLContext *Context = SQLContext();
    if (FSelect) {
        if (FDistinctRow->isChecked())
            FSelect->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinctRow>(Context));
        else
            vqApplySelectMode(FSelect, Context, FSelectType);
    }
    // The select mode is already written at this point. A block without the Access extender has no
    // place for TOP or INTO.
    if (!FExtender)
        return;
    // A fresh node of the wanted kind is built first, so its class can be compared with the
    // existing one. The comparison must be exact because the PERCENT class derives from the plain
    // one: when TOP 10 PERCENT loses its PERCENT, the classes differ and the node is replaced,
    // where a dynamic_cast to the plain class would have matched.
    if (FTop->isChecked()) {
        std::unique_ptr<TSQLSubQueryTopRows> Top;
        if (FPercent->isChecked())
            Top = std::make_unique<TSQLSubQueryTopPercent>(Context);
        else
            Top = std::make_unique<TSQLSubQueryTopRows>(Context);
        // A TOP of the same kind stays the same node.
        if (FExtender->Top && &FExtender->Top->ClassType() == &Top->ClassType())
            FExtender->Top->Assign(Top.get());
        else
            FExtender->Top.reset(std::move(Top));
        // The count is set after both branches, since the fresh node was built without one.
        FExtender->Top->Count.reset(Context->ParseExpression(FTopEdit->text()));
    } else {
        FExtender->Top.reset();
    }
    if (FIntoPanel->isHidden())
        return;
    // The old target goes first, so an unchecked INTO removes the clause.
    FExtender->Into.reset();
    if (FInto->isChecked())
        FExtender->Into.reset(Context->MakeQualifiedName(FIntoEdit->text()));
}
