/*
 * Shows three radio buttons for the mode of a SELECT and carries the choice to and from the model.
 * LoadFromObject finds the select expression behind the model object and keeps it in FSelect;
 * ApplyToObject writes to that same pointer, so loading has to come first. The default choice has
 * no node of its own: it is an empty SelectMode.
 */
#include "builder/vqQueryPropsForm.h"

#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqQBLocalizerForm.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

TvqQueryPropsForm::TvqQueryPropsForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    auto *Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("pSelectType"));
    auto *PanelLayout = new QVBoxLayout(Panel);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    auto *Group = new QGroupBox(QStringLiteral("SELECT"), Panel);
    Group->setObjectName(QStringLiteral("gbSelectType"));
    PanelLayout->addWidget(Group);
    auto *GroupLayout = new QVBoxLayout(Group);
    // Radio buttons with the same parent exclude one another, so making Group the parent is enough
    // for checking one to uncheck the others.
    auto MakeButton = [&](const char *Name, const char *Caption) {
        auto *Button = new QRadioButton(QString::fromLatin1(Caption), Group);
        Button->setObjectName(QString::fromLatin1(Name));
        GroupLayout->addWidget(Button);
        return Button;
    };
    FNone = MakeButton("rbNone", "Default");
    FDistinct = MakeButton("rbDistinct", "DISTINCT");
    FAll = MakeButton("rbAll", "ALL");
    FNone->setChecked(true);
    AddPanel(Panel);
    // These paths are built from the object names set above, so a renamed panel, group or button
    // needs its path changed too.
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbDistinct.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbAll.Caption"));
}

void TvqQueryPropsForm::LoadFromObject()
{
    // An object of another type, or none, leaves FSelect null; the form then shows Default.
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    TSQLSubQuerySelectMode *Mode = FSelect ? FSelect->SelectMode.get() : nullptr;
    if (dynamic_cast<TSQLSubQuerySelectModeAll *>(Mode))
        FAll->setChecked(true);
    else if (dynamic_cast<TSQLSubQuerySelectModeDistinct *>(Mode))
        FDistinct->setChecked(true);
    else
        FNone->setChecked(true);
    adjustSize();
}

void TvqQueryPropsForm::ApplyToObject()
{
    // FSelect is null before a load and after one that found no select expression; nothing is
    // written then.
    if (!FSelect)
        return;
    if (FDistinct->isChecked())
        FSelect->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(SQLContext()));
    else if (FAll->isChecked())
        FSelect->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(SQLContext()));
    else
        FSelect->SelectMode.reset();
}
