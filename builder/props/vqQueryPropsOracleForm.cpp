/*
 * Lets the user choose the select mode of one SELECT block, adding UNIQUE to the shared mode
 * panel. Loading finds the block through the edited union subquery and keeps it in FSelect, which
 * applying then writes to, so applying before loading changes nothing. UNIQUE is handled here in
 * both directions, and the other modes go to the shared helpers.
 */
#include "builder/props/vqQueryPropsOracleForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QGroupBox>
#include <QLayout>
#include <QRadioButton>

TvqQueryPropsOracleForm::TvqQueryPropsOracleForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    QWidget *Panel = vqCreateSelectTypePanel(this, QStringLiteral("SELECT"), FSelectType);
    auto *Group = Panel->findChild<QGroupBox *>(QStringLiteral("gbSelectType"));
    // As a child of the group box, this button is auto-exclusive with the three shared ones:
    // checking it unchecks them.
    FUnique = new QRadioButton(QStringLiteral("UNIQUE"), Group);
    FUnique->setObjectName(QStringLiteral("rbUnique"));
    Group->layout()->addWidget(FUnique);
    AddPanel(Panel);
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
}

void TvqQueryPropsOracleForm::LoadFromObject()
{
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    // UNIQUE is tested first because the shared loader has no button for it.
    if (FSelect && dynamic_cast<TSQLSubQuerySelectModeUnique *>(FSelect->SelectMode.get()))
        FUnique->setChecked(true);
    else
        vqLoadSelectMode(FSelect, FSelectType);
    adjustSize();
}

void TvqQueryPropsOracleForm::ApplyToObject()
{
    if (FSelect && FUnique->isChecked())
        FSelect->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeUnique>(SQLContext()));
    else
        vqApplySelectMode(FSelect, SQLContext(), FSelectType);
}
