// TvqQueryPropsMSForm: "Query Properties" for MS SQL Server: SELECT type, TOP with PERCENT and WITH TIES,
// the INTO target, GROUP BY ALL and WITH CUBE / WITH ROLLUP.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TMSSQLGroupByListExtender;
class TMSSQLSubQuerySelectExpressionExtender;
class TSQLSubQuerySelectExpression;

class TvqQueryPropsMSForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsMSForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery.
    void LoadFromObject() override;
    // A checked TOP must hold an expression, a checked INTO a table name.
    void ValidateInput() override;
    void ApplyToObject() override;

    const TvqSelectTypeButtons &SelectType() const { return FSelectType; }
    QCheckBox *TopBox() const { return FTop; }
    QLineEdit *TopEdit() const { return FTopEdit; }
    QCheckBox *PercentBox() const { return FPercent; }
    QCheckBox *WithTiesBox() const { return FWithTies; }
    QWidget *IntoPanel() const { return FIntoPanel; }
    QCheckBox *IntoBox() const { return FInto; }
    QLineEdit *IntoEdit() const { return FIntoEdit; }
    QCheckBox *GroupByAllBox() const { return FGroupByAll; }
    QComboBox *GroupByWithCombo() const { return FGroupByWith; }

private:
    void UpdateEnabled();

    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TMSSQLSubQuerySelectExpressionExtender *FExtender = nullptr;
    TMSSQLGroupByListExtender *FGroupByExtender = nullptr;
    TvqSelectTypeButtons FSelectType;
    QCheckBox *FTop;
    QLineEdit *FTopEdit;
    QCheckBox *FPercent;
    QCheckBox *FWithTies;
    QWidget *FIntoPanel;
    QCheckBox *FInto;
    QLineEdit *FIntoEdit;
    QCheckBox *FGroupByAll;
    QComboBox *FGroupByWith;
};
