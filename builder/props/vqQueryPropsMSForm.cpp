/*
 * Moves the SQL Server parts of a SELECT block between the syntax tree and a row of controls for
 * each part. Loading looks up two extenders, one on the SELECT for TOP and INTO and one on the
 * GROUP BY list for ALL and WITH, and keeps them for ApplyToObject; where one is null, its part is
 * not written back. Validation parses the TOP and INTO texts before anything is changed, and
 * applying parses them again to build the nodes. UpdateEnabled ties the detail controls to the TOP
 * and INTO boxes.
 */
#include "builder/props/vqQueryPropsMSForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/mssql/MSSQLNodes.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// A panel named Name laying its children out in a row.
QWidget *NewRow(QWidget *Parent, const char *Name, QHBoxLayout *&Layout)
{
    // The layout is handed back through the reference, so that the caller can add the children
    // after creating them with this panel as parent.
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(QString::fromLatin1(Name));
    Layout = new QHBoxLayout(Panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    return Panel;
}

} // namespace

TvqQueryPropsMSForm::TvqQueryPropsMSForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    AddPanel(vqCreateSelectTypePanel(this, QStringLiteral("SELECT"), FSelectType));

    // One variable serves the three rows in turn: each NewRow call points it at the new panel's
    // layout, so a row must be filled before the next is created.
    QHBoxLayout *Row = nullptr;
    QWidget *TopPanel = NewRow(this, "pTop", Row);
    FTop = vqNewCheckBox(TopPanel, "cbTop", "TOP");
    FTopEdit = vqNewLineEdit(TopPanel, "eTop", QStringLiteral("0"));
    FPercent = vqNewCheckBox(TopPanel, "cbTopPercent", "PERCENT");
    FWithTies = vqNewCheckBox(TopPanel, "cbTopWithTies", "WITH TIES");
    Row->addWidget(FTop);
    Row->addWidget(FTopEdit, 1);
    Row->addWidget(FPercent);
    Row->addWidget(FWithTies);
    AddPanel(TopPanel);

    FIntoPanel = NewRow(this, "pInto", Row);
    FInto = vqNewCheckBox(FIntoPanel, "cbInto", "INTO");
    FIntoEdit = vqNewLineEdit(FIntoPanel, "eInto");
    Row->addWidget(FInto);
    Row->addWidget(FIntoEdit, 1);
    AddPanel(FIntoPanel);

    QWidget *GroupByPanel = NewRow(this, "pGrpoupBy", Row);
    auto *GroupByLabel = new QLabel(QStringLiteral("GROUP BY"), GroupByPanel);
    GroupByLabel->setObjectName(QStringLiteral("lGroupBy"));
    FGroupByAll = vqNewCheckBox(GroupByPanel, "cbGroupByAll", "ALL");
    FGroupByWith = new QComboBox(GroupByPanel);
    FGroupByWith->setObjectName(QStringLiteral("cbGroupByWith"));
    FGroupByWith->addItems(
        {QStringLiteral("(none)"), QStringLiteral("WITH CUBE"), QStringLiteral("WITH ROLLUP")});
    Row->addWidget(GroupByLabel);
    Row->addWidget(FGroupByAll);
    Row->addWidget(FGroupByWith, 1);
    AddPanel(GroupByPanel);

    connect(FTop, &QCheckBox::toggled, this, &TvqQueryPropsMSForm::UpdateEnabled);
    connect(FInto, &QCheckBox::toggled, this, &TvqQueryPropsMSForm::UpdateEnabled);
    // The boxes start unchecked and have sent no toggled signal yet, so the initial state is set
    // by hand.
    UpdateEnabled();
    FTop->setFocus();
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
    // The path repeats the object names given above, so renaming the panel or the combo box means
    // changing it here too.
    Localizer()->AddProperty(QStringLiteral("pGrpoupBy.cbGroupByWith.Items"));
}

void TvqQueryPropsMSForm::UpdateEnabled()
{
    for (QWidget *W : {static_cast<QWidget *>(FTopEdit), static_cast<QWidget *>(FPercent),
                       static_cast<QWidget *>(FWithTies)})
        W->setEnabled(FTop->isChecked());
    FIntoEdit->setEnabled(FInto->isChecked());
}

void TvqQueryPropsMSForm::LoadFromObject()
{
    TvqQBPropertiesForm::LoadFromObject();
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    FExtender =
        FSelect ? dynamic_cast<TMSSQLSubQuerySelectExpressionExtender *>(FSelect->Extender()) : nullptr;
    // The GROUP BY node may be absent; FGroupByExtender then stays null and its two controls have
    // no effect on the model.
    TSQLGroupByList *GroupBy = Union ? Union->SelectList()->GroupByNode() : nullptr;
    FGroupByExtender = GroupBy ? dynamic_cast<TMSSQLGroupByListExtender *>(GroupBy->Extender()) : nullptr;
    vqLoadSelectMode(FSelect, FSelectType);
    TSQLSubQueryTopRows *Top = FExtender ? FExtender->Top.get() : nullptr;
    FTop->setChecked(Top);
    if (Top) {
        // The percent form is a node class of its own, derived from the plain TOP, so the type of
        // the node tells whether PERCENT was written.
        FPercent->setChecked(dynamic_cast<TSQLSubQueryTopPercent *>(Top));
        FTopEdit->setText(Top->Count ? Top->Count->GetSQL(SQLContext()->DefaultSQLBuilder()) : QString());
        FWithTies->setChecked(Top->WithTiesNode);
    }
    // Without a syntax provider INTO counts as allowed.
    const bool DenyInto = SQLContext()->SyntaxProvider() && SQLContext()->SyntaxProvider()->DenyIntoClause();
    FIntoPanel->setVisible(!DenyInto);
    if (!DenyInto) {
        TSQLQualifiedName *Into = FExtender ? FExtender->IntoTarget.get() : nullptr;
        FInto->setChecked(Into);
        FIntoEdit->setText(Into ? Into->GetSQL(SQLContext()->DefaultSQLBuilder()) : QString());
    }
    if (FGroupByExtender) {
        FGroupByAll->setChecked(FGroupByExtender->All);
        // The stored value doubles as the index in the list: 0 is (none), 1 WITH CUBE and 2 WITH
        // ROLLUP. Larger values show as (none), so the order of the items must not change.
        FGroupByWith->setCurrentIndex(FGroupByExtender->WithOption <= 2 ? FGroupByExtender->WithOption : 0);
    }
    UpdateEnabled();
    adjustSize();
}

void TvqQueryPropsMSForm::ValidateInput()
{
    // The base check comes first, and only an accepted dialog is checked further. The nodes parsed
    // below serve as a test and are dropped.
    TvqQBPropertiesForm::ValidateInput();
    if (ModalResult() != QDialog::Accepted)
        return;
    // A TOP without a count, or an INTO without a target, would be written as broken SQL.
    if (FTop->isChecked() && !SQLContext()->ParseExpression(FTopEdit->text()))
        throw BadExpression(FTopEdit->text());
    // isHidden reflects the setVisible call made on loading, whether or not the dialog is on
    // screen, so a denied INTO is not checked.
    if (!FIntoPanel->isHidden() && FInto->isChecked() && !SQLContext()->MakeQualifiedName(FIntoEdit->text()))
        throw Exception(QStringLiteral("INTO: ") +
                        Localizer()->Translate(QStringLiteral("vqQBBadObjectName"),
                                               vqMessageDefault("vqQBBadObjectName")));
}

void TvqQueryPropsMSForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    TvqBaseSQLContext *Context = SQLContext();
    vqApplySelectMode(FSelect, Context, FSelectType);
    if (FExtender) {
        if (FTop->isChecked()) {
            // A fresh node is built from the boxes first, because PERCENT decides its class and
            // the class decides whether the existing node can be kept.
            std::unique_ptr<TSQLSubQueryTopRows> Top;
            if (FPercent->isChecked())
                Top = std::make_unique<TSQLSubQueryTopPercent>(Context);
            else
                Top = std::make_unique<TSQLSubQueryTopRows>(Context);
            if (FWithTies->isChecked())
                Top->WithTiesNode.reset(std::make_unique<TSQLSubQueryTopWithTies>(Context));
            // A TOP of the same kind stays the same node.
            if (FExtender->Top && &FExtender->Top->ClassType() == &Top->ClassType())
                FExtender->Top->Assign(Top.get());
            else
                FExtender->Top.reset(std::move(Top));
            // Set after both branches, so the kept node and the new one alike take the count from
            // the edit.
            FExtender->Top->Count.reset(Context->ParseExpression(FTopEdit->text()));
        } else {
            FExtender->Top.reset();
        }
        // Cleared before the test, so an unchecked INTO or a hidden panel leaves the block without
        // a target.
        FExtender->IntoTarget.reset();
        if (!FIntoPanel->isHidden() && FInto->isChecked())
            FExtender->IntoTarget.reset(Context->MakeQualifiedName(FIntoEdit->text()));
    }
    if (FGroupByExtender) {
        FGroupByExtender->All = FGroupByAll->isChecked();
        const int With = FGroupByWith->currentIndex();
        // An index of -1, which a combo box gives when nothing is selected, is stored as 0.
        FGroupByExtender->WithOption = static_cast<std::uint8_t>(With == 1 || With == 2 ? With : 0);
    }
}
