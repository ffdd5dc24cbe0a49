// The control's appearance properties: stored when they differ, then applied to panes and controls.
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBLinkPainters.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/vqQueryBuilderWidget.h"

#include <algorithm>

// The new value is stored before ApplyOptions runs, because ApplyOptions takes no argument and can
// find it only in the field. An equal value returns early and costs no new pass over the controls.
// Before the controls exist the value just waits in its field.
template <class T> void TvqQueryBuilderWidget::Apply(T &Field, const T &Value)
{
    if (Field == Value)
        return;
    Field = Value;
    if (ControlsCreated())
        ApplyOptions();
}

void TvqQueryBuilderWidget::SetGridSize(int Value)
{
    // Out-of-range sizes are pulled in, not refused: -5 is stored as 0 and 250 as 100. The field
    // is set directly, so this call does not run ApplyOptions.
    FGridSize = std::clamp(Value, 0, 100);
}

void TvqQueryBuilderWidget::SetMaxTableHeight(int Value)
{
    // Negative heights become 0; like the grid size, the value is stored without ApplyOptions.
    FMaxTableHeight = std::max(Value, 0);
}

void TvqQueryBuilderWidget::SetDefaultTableWidth(int Value)
{
    Apply(FDefaultTableWidth, Value);
}

void TvqQueryBuilderWidget::SetDefColumnsPaneHeight(int Value)
{
    // Heights under 60 count as 0. The cap, three quarters of the widget's present height, comes
    // afterwards: in a widget 400 high, 59 gives 0 and 350 gives 300.
    if (Value < 60)
        Value = 0;
    const int Limit = height() * 6 / 8;
    if (Value > Limit)
        Value = Limit;
    // Compared after the adjustments, so a request that ends at the stored height also skips
    // ApplyColumnsPaneHeight, which Apply's own check could not prevent.
    if (Value == FDefColumnsPaneHeight)
        return;
    Apply(FDefColumnsPaneHeight, Value);
    ApplyColumnsPaneHeight();
}

void TvqQueryBuilderWidget::SetColumnsPaneVisible(bool Value)
{
    Apply(FColumnsPaneVisible, Value);
}

void TvqQueryBuilderWidget::SetUseTableIcons(bool Value)
{
    Apply(FUseTableIcons, Value);
}

void TvqQueryBuilderWidget::SetTableChecksCountInCaption(bool Value)
{
    Apply(FTableChecksCountInCaption, Value);
}

void TvqQueryBuilderWidget::SetBorderStyle(TvqBorderStyle Value)
{
    Apply(FBorderStyle, Value);
}

void TvqQueryBuilderWidget::SetBorderWidth(int Value)
{
    // Clamping comes before the comparison in Apply, so -3 over a stored 0 is no change.
    Apply(FBorderWidth, std::max(Value, 0));
}

void TvqQueryBuilderWidget::SetBorderColor(const QColor &Value)
{
    Apply(FBorderColor, Value);
}

void TvqQueryBuilderWidget::SetSplitterHeight(int Value)
{
    Apply(FSplitterHeight, Value);
}

void TvqQueryBuilderWidget::SetTreeSplitterWidth(int Value)
{
    Apply(FTreeSplitterWidth, Value);
}

void TvqQueryBuilderWidget::SetTableColor(const QColor &Value)
{
    Apply(FTableColor, Value);
}

void TvqQueryBuilderWidget::SetBkColor(const QColor &Value)
{
    Apply(FBkColor, Value);
}

void TvqQueryBuilderWidget::SetGridColor(const QColor &Value)
{
    Apply(FGridColor, Value);
}

void TvqQueryBuilderWidget::SetGridAlternateRowColor(const QColor &Value)
{
    Apply(FGridAlternateRowColor, Value);
}

void TvqQueryBuilderWidget::SetTableFont(const QFont &Value)
{
    Apply(FTableFont, Value);
}

void TvqQueryBuilderWidget::SetGridFont(const QFont &Value)
{
    Apply(FGridFont, Value);
}

void TvqQueryBuilderWidget::SetTreeFont(const QFont &Value)
{
    Apply(FTreeFont, Value);
}

int TvqQueryBuilderWidget::ColumnWidthExpression() const
{
    // The width lives in the builder's select list options, not in a field of the widget, so
    // getter and setter both go there and Apply is not involved.
    return FBuilder->SelectListOptions()->ExpressionColumnWidth();
}

void TvqQueryBuilderWidget::SetColumnWidthExpression(int Value)
{
    FBuilder->SelectListOptions()->SetExpressionColumnWidth(Value);
}

void TvqQueryBuilderWidget::SetCanReorderDatasources(bool Value)
{
    // A real change calls ClearQuery on the builder, so this early return is what lets a caller
    // set the same value again without losing the current query.
    if (FBuilder->CanReorderDatasources() == Value)
        return;
    FBuilder->SetCanReorderDatasources(Value);
    FBuilder->ClearQuery();
}

void TvqQueryBuilderWidget::SetBkImage(const QPixmap &Value)
{
    // QPixmap has no equality operator, so Apply cannot compare it; setting the same image again
    // runs ApplyOptions again.
    FBkImage = Value;
    if (ControlsCreated())
        ApplyOptions();
}

void TvqQueryBuilderWidget::SetBkImagePos(TvqBkImagePos Value)
{
    Apply(FBkImagePos, Value);
}

void TvqQueryBuilderWidget::SetBkImageDarkness(TvqBkImageDarkness Value)
{
    Apply(FBkImageDarkness, Value);
}

void TvqQueryBuilderWidget::SetUnionNavBarPos(TvqUnionNavBarPos Value)
{
    Apply(FUnionNavBarPos, Value);
}

void TvqQueryBuilderWidget::SetTabHotTrack(bool Value)
{
    Apply(FTabHotTrack, Value);
}

void TvqQueryBuilderWidget::SetTabStyle(TvqTabStyle Value)
{
    Apply(FTabStyle, Value);
}

void TvqQueryBuilderWidget::SetSubqueriesTabColor(const QColor &Value)
{
    Apply(FSubqueriesTabColor, Value);
}

QString TvqQueryBuilderWidget::LinkPainterClassName() const
{
    // Without a link painter the name is an empty string.
    return FDesignHost->LinkPainter() ? FDesignHost->LinkPainter()->ClassName() : QString();
}

void TvqQueryBuilderWidget::SetLinkPainterClassName(const QString &ClassName)
{
    FDesignHost->SetLinkPainterClassName(ClassName);
}
