/*
 * Edits clauses that live in two places of the syntax tree: the select mode and INTO belong to the
 * SELECT block, LIMIT and OFFSET to the statement of its subquery. LoadFromObject finds both and
 * keeps plain pointers to them and their PostgreSQL extenders. ApplyToObject writes through the
 * same pointers and skips what was not found. The check boxes decide whether a clause exists, and
 * the edits supply its contents.
 */
#include "builder/props/vqQueryPropsPgForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/postgresql/PGSQLNodes.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <limits>

namespace {

// The offset node holds a 32-bit number.
constexpr std::uint64_t OffsetMaximum = std::numeric_limits<std::int32_t>::max();

} // namespace

TvqQueryPropsPgForm::TvqQueryPropsPgForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    AddPanel(vqCreateSelectTypePanel(this, QStringLiteral("SELECT Type"), FSelectType));
    AddPanel(vqCreateLimitPanel(this, FLimits));

    auto *Into = new QWidget(this);
    Into->setObjectName(QStringLiteral("pInto"));
    auto *IntoLayout = new QVBoxLayout(Into);
    IntoLayout->setContentsMargins(0, 0, 0, 0);
    auto *Group = new QGroupBox(Into);
    Group->setObjectName(QStringLiteral("gbIntoClause"));
    IntoLayout->addWidget(Group);
    auto *Grid = new QGridLayout(Group);
    FInto = vqNewCheckBox(Group, "checkIntoClause", "INTO");
    FTemporary = vqNewCheckBox(Group, "checkTemporary", "TEMPORARY");
    FTableLabel = new QLabel(QStringLiteral("TABLE"), Group);
    FTableLabel->setObjectName(QStringLiteral("lblTable"));
    FTableName = vqNewLineEdit(Group, "editTableName");
    Grid->addWidget(FInto, 0, 0);
    Grid->addWidget(FTemporary, 0, 1);
    Grid->addWidget(FTableLabel, 1, 0);
    Grid->addWidget(FTableName, 1, 1);
    AddPanel(Into);

    // TEMPORARY is not connected because no other control depends on it.
    for (QCheckBox *Box : {FLimits.Limit, FLimits.Offset, FInto})
        connect(Box, &QCheckBox::toggled, this, &TvqQueryPropsPgForm::UpdateEnabled);
    // The boxes start unchecked without sending toggled, so the dependent controls must be
    // disabled here once.
    UpdateEnabled();
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.Caption"));
}

void TvqQueryPropsPgForm::UpdateEnabled()
{
    FLimits.LimitEdit->setEnabled(FLimits.Limit->isChecked());
    FLimits.OffsetEdit->setEnabled(FLimits.Offset->isChecked());
    // Disabling leaves the contents alone: unticking INTO and ticking it again brings back the
    // same table name and TEMPORARY tick.
    const bool Into = FInto->isChecked();
    FTemporary->setEnabled(Into);
    FTableName->setEnabled(Into);
    FTableLabel->setEnabled(Into);
}

void TvqQueryPropsPgForm::LoadFromObject()
{
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    // The cast gives null when there is no extender or it is of another type; INTO then shows as
    // absent and is not written on apply.
    FSelectExtender =
        FSelect ? dynamic_cast<TPgSQLSubQuerySelectExpressionExtender *>(FSelect->Extender()) : nullptr;
    TSQLSubSelectStatement *Statement =
        Union && Union->SubQuery() ? Union->SubQuery()->GetStatement() : nullptr;
    FStatementExtender =
        Statement ? dynamic_cast<TPgSQLSubSelectStatementExtender *>(Statement->Extender()) : nullptr;
    vqLoadSelectMode(FSelect, FSelectType);
    TSQLLimit *Limit = FStatementExtender ? FStatementExtender->LimitPart.get() : nullptr;
    // Without a LIMIT node the edit keeps its text, at first the "0" the panel gave it.
    FLimits.Limit->setChecked(Limit);
    if (Limit)
        FLimits.LimitEdit->setText(QString::number(Limit->Count));
    TSQLOffset *Offset = FStatementExtender ? FStatementExtender->OffsetPart.get() : nullptr;
    FLimits.Offset->setChecked(Offset);
    if (Offset)
        FLimits.OffsetEdit->setText(QString::number(Offset->Offset));
    TPgSQLSelectIntoClause *Clause = FSelectExtender ? FSelectExtender->IntoClause.get() : nullptr;
    FInto->setChecked(Clause);
    FTemporary->setChecked(Clause && Clause->Temporary);
    // The name is shown as SQL text because ValidateInput and ApplyToObject turn the edit's text
    // back into a name with MakeQualifiedName.
    FTableName->setText(Clause && Clause->TableName
                            ? Clause->TableName->GetSQL(SQLContext()->DefaultSQLBuilder())
                            : QString());
    UpdateEnabled();
    adjustSize();
}

void TvqQueryPropsPgForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    // Unticked clauses are not tested, so text left in a disabled edit cannot stop the user from
    // going on.
    if (FLimits.Limit->isChecked())
        vqRowCountValue(*this, FLimits.LimitEdit->text());
    // OFFSET has the tighter bound: 2147483647 passes and 2147483648 raises, though LIMIT takes
    // both.
    if (FLimits.Offset->isChecked())
        vqRowCountValue(*this, FLimits.OffsetEdit->text(), OffsetMaximum);
    if (FInto->isChecked() && !SQLContext()->MakeQualifiedName(FTableName->text()))
        throw Exception(QStringLiteral("INTO TABLE: ") +
                        Localizer()->Translate(QStringLiteral("vqQBBadObjectName"),
                                               vqMessageDefault("vqQBBadObjectName")));
}

// Expects ValidateInput to have passed. A bad OFFSET would otherwise raise here with LIMIT already
// written, and the table name is not tested again.
void TvqQueryPropsPgForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    if (FStatementExtender) {
        // A node already present is kept and only its number changes; a new one is made where the
        // clause was absent. With LIMIT ticked at 10 and OFFSET unticked, Count becomes 10 and
        // OffsetPart is emptied.
        if (!FLimits.Limit->isChecked())
            FStatementExtender->LimitPart.reset();
        else {
            if (!FStatementExtender->LimitPart)
                FStatementExtender->LimitPart.reset(std::make_unique<TSQLLimit>(SQLContext()));
            FStatementExtender->LimitPart->Count = vqRowCountValue(*this, FLimits.LimitEdit->text());
        }
        if (!FLimits.Offset->isChecked())
            FStatementExtender->OffsetPart.reset();
        else {
            if (!FStatementExtender->OffsetPart)
                FStatementExtender->OffsetPart.reset(std::make_unique<TSQLOffset>(SQLContext()));
            // The cast loses nothing, since vqRowCountValue raises for values above OffsetMaximum.
            FStatementExtender->OffsetPart->Offset =
                static_cast<std::int32_t>(vqRowCountValue(*this, FLimits.OffsetEdit->text(), OffsetMaximum));
        }
    }
    vqApplySelectMode(FSelect, SQLContext(), FSelectType);
    if (FSelectExtender) {
        if (!FInto->isChecked())
            FSelectExtender->IntoClause.reset();
        else {
            // Unlike the limit nodes, the INTO clause is built anew each time and put in place
            // only once it is filled in.
            auto Clause = std::make_unique<TPgSQLSelectIntoClause>(SQLContext());
            Clause->Temporary = FTemporary->isChecked();
            Clause->TableName.reset(SQLContext()->MakeQualifiedName(FTableName->text()));
            FSelectExtender->IntoClause.reset(std::move(Clause));
        }
    }
}
