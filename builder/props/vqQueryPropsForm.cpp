/*
 * Edits the DISTINCT or ALL mode of one SELECT block through radio buttons that the constructor
 * creates and shared helpers fill and read back. LoadFromObject keeps the block in FSelect and
 * ApplyToObject writes to it, so loading has to come first.
 */
#include "builder/props/vqQueryPropsForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/parser/vqSQLContext.h"

TvqQueryPropsForm::TvqQueryPropsForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    QWidget *Panel = vqCreateSelectTypePanel(this, QStringLiteral("SELECT"), FSelectType);
    AddPanel(Panel);
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbDistinct.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbAll.Caption"));
}

void TvqQueryPropsForm::LoadFromObject()
{
    // A model object of another type leaves FSelect null, and the helpers receive that null.
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    vqLoadSelectMode(FSelect, FSelectType);
    adjustSize();
}

void TvqQueryPropsForm::ApplyToObject()
{
    vqApplySelectMode(FSelect, SQLContext(), FSelectType);
}
