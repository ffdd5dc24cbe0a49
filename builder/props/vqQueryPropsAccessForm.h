// TvqQueryPropsAccessForm: "Query Properties" for MS Access: the select mode (with DISTINCTROW), TOP with
// PERCENT, and the INTO target of one SELECT block.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TAccessSubQuerySelectExpressionExtender;
class TSQLSubQuerySelectExpression;

class TvqQueryPropsAccessForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsAccessForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery.
    void LoadFromObject() override;
    // A checked TOP must hold a count that parses and is not negative; a checked INTO a table name.
    void ValidateInput() override;
    // While INTO is hidden (the provider denies it) the block's INTO target is left as it is.
    void ApplyToObject() override;

    const TvqSelectTypeButtons &SelectType() const { return FSelectType; }
    QRadioButton *DistinctRowButton() const { return FDistinctRow; }
    QCheckBox *TopBox() const { return FTop; }
    QLineEdit *TopEdit() const { return FTopEdit; }
    QCheckBox *PercentBox() const { return FPercent; }
    QWidget *IntoPanel() const { return FIntoPanel; }
    QCheckBox *IntoBox() const { return FInto; }
    QLineEdit *IntoEdit() const { return FIntoEdit; }

private:
    void UpdateEnabled();

    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TAccessSubQuerySelectExpressionExtender *FExtender = nullptr;
    TvqSelectTypeButtons FSelectType;
    QRadioButton *FDistinctRow;
    QCheckBox *FTop;
    QLineEdit *FTopEdit;
    QCheckBox *FPercent;
    QWidget *FIntoPanel;
    QCheckBox *FInto;
    QLineEdit *FIntoEdit;
};
