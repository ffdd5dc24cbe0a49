/*
 * Edits the select mode of a SELECT block and the row limit of its subquery's statement. A single
 * node holds both LIMIT and OFFSET, so the offset depends on the limit throughout: in the enabling
 * of controls, in validation and in applying. LoadFromObject must run first, as it stores the
 * block and the statement extender that ApplyToObject writes to. The two local helpers convert the
 * count between its node value and the typed text, including the form without an upper bound.
 */
#include "builder/props/vqQueryPropsSQLiteForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/sqlite/SQLiteNodes.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// SQLite reads a negative row count as no upper bound; the tree keeps that as kNoRowLimit, shown -1.
std::uint64_t LimitCount(const TvqQBPropertiesForm &Form, const QString &Text)
{
    // Despite its name, this receives toLongLong's success flag. "-7" returns kNoRowLimit; "abc",
    // or a number too low for 64 bits, converts to 0 and falls through to vqRowCountValue, which
    // raises.
    bool Negative = false;
    if (Text.trimmed().toLongLong(&Negative) < 0 && Negative)
        return kNoRowLimit;
    return vqRowCountValue(Form, Text);
}

QString LimitCountText(std::uint64_t Count)
{
    // The text reads back through LimitCount to the same value. A typed -7 therefore shows as -1
    // the next time.
    return Count == kNoRowLimit ? QStringLiteral("-1") : QString::number(Count);
}

} // namespace

TvqQueryPropsSQLiteForm::TvqQueryPropsSQLiteForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    AddPanel(vqCreateSelectTypePanel(this, QStringLiteral("SELECT Type"), FSelectType));
    AddPanel(vqCreateLimitPanel(this, FLimits));
    connect(FLimits.Limit, &QCheckBox::toggled, this, &TvqQueryPropsSQLiteForm::UpdateEnabled);
    connect(FLimits.Offset, &QCheckBox::toggled, this, &TvqQueryPropsSQLiteForm::UpdateEnabled);
    UpdateEnabled();
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.Caption"));
}

void TvqQueryPropsSQLiteForm::UpdateEnabled()
{
    // The one limit node has no OFFSET without LIMIT.
    const bool Limit = FLimits.Limit->isChecked();
    FLimits.LimitEdit->setEnabled(Limit);
    // Only the enabled state changes, so an OFFSET tick survives while LIMIT is off and counts
    // again once LIMIT is ticked.
    FLimits.Offset->setEnabled(Limit);
    FLimits.OffsetEdit->setEnabled(Limit && FLimits.Offset->isChecked());
}

void TvqQueryPropsSQLiteForm::LoadFromObject()
{
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    TSQLSubSelectStatement *Statement =
        Union && Union->SubQuery() ? Union->SubQuery()->GetStatement() : nullptr;
    FStatementExtender =
        Statement ? dynamic_cast<TSQLtSubSelectStatementExtender *>(Statement->Extender()) : nullptr;
    vqLoadSelectMode(FSelect, FSelectType);
    TastNode *Node = FStatementExtender ? FStatementExtender->Limit.get() : nullptr;
    // One node answers both questions: the first cast tells whether there is a limit, the second
    // whether it carries an offset. Both give null for a null Node.
    auto *Limit = dynamic_cast<TSQLLimit *>(Node);
    auto *WithOffset = dynamic_cast<TSQLOffsetLimit *>(Node);
    FLimits.Limit->setChecked(Limit);
    FLimits.Offset->setChecked(WithOffset);
    if (Limit)
        FLimits.LimitEdit->setText(LimitCountText(Limit->Count));
    // A limit without an offset empties the offset edit, so a user who then ticks OFFSET must type
    // a number, as empty text raises in ValidateInput.
    if (WithOffset)
        FLimits.OffsetEdit->setText(QString::number(WithOffset->Offset));
    else if (Limit)
        FLimits.OffsetEdit->clear();
    UpdateEnabled();
    adjustSize();
}

void TvqQueryPropsSQLiteForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    // A ticked but disabled OFFSET is not checked either, because without LIMIT the whole node is
    // dropped on apply.
    if (!FLimits.Limit->isChecked())
        return;
    LimitCount(*this, FLimits.LimitEdit->text());
    if (FLimits.Offset->isChecked())
        vqRowCountValue(*this, FLimits.OffsetEdit->text());
}

void TvqQueryPropsSQLiteForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    if (FStatementExtender) {
        if (!FLimits.Limit->isChecked()) {
            FStatementExtender->Limit.reset();
        } else {
            const bool Offset = FLimits.Offset->isChecked();
            TastNode *Node = FStatementExtender->Limit.get();
            // Kept only when its kind fits the boxes: "Limit n Offset m" with an offset, a plain limit
            // without.
            const bool Fits =
                Offset ? dynamic_cast<TSQLLimitOffset *>(Node) != nullptr
                       : Node && !dynamic_cast<TSQLOffsetLimit *>(Node) && dynamic_cast<TSQLLimit *>(Node);
            // For a plain limit of 5 with OFFSET now ticked at 10, the node cannot hold the
            // offset, so a TSQLLimitOffset replaces it and gets Count 5 and Offset 10 from the
            // edits below.
            if (!Fits) {
                if (Offset)
                    FStatementExtender->Limit.reset(std::make_unique<TSQLLimitOffset>(SQLContext()));
                else
                    FStatementExtender->Limit.reset(std::make_unique<TSQLLimit>(SQLContext()));
            }
            // The static casts here and below rely on the step above: the node is now a TSQLLimit,
            // and a TSQLLimitOffset whenever Offset is true.
            auto *Limit = static_cast<TSQLLimit *>(FStatementExtender->Limit.get());
            Limit->Count = LimitCount(*this, FLimits.LimitEdit->text());
            if (Offset)
                static_cast<TSQLLimitOffset *>(Limit)->Offset =
                    vqRowCountValue(*this, FLimits.OffsetEdit->text());
        }
    }
    vqApplySelectMode(FSelect, SQLContext(), FSelectType);
}
