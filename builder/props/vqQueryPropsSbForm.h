// TvqQueryPropsSbForm: "Query Properties" of one SELECT block of a Sybase query: the select mode (default,
// DISTINCT, ALL) and the row limit (all records, FIRST, or TOP n with an optional START AT m).
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TSQLSubQuerySelectExpression;
class TSybaseSubQuerySelectExpressionExtender;

class TvqQueryPropsSbForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsSbForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery. A TOP without a count loads with an empty edit.
    void LoadFromObject() override;
    // With TOP chosen: its text must be an expression, and a plain number must not be negative; a
    // checked START AT must be a whole number from 0 up.
    void ValidateInput() override;
    // Writes the mode and the row limit back; a TOP or FIRST of the same kind stays the same node.
    void ApplyToObject() override;

    const TvqSelectTypeButtons &SelectType() const { return FSelectType; }
    QRadioButton *AllRecordsButton() const { return FAllRecords; }
    QRadioButton *FirstButton() const { return FFirst; }
    QRadioButton *TopButton() const { return FTop; }
    QLineEdit *TopEdit() const { return FTopEdit; }
    QCheckBox *StartingAtBox() const { return FStartingAt; }
    QLineEdit *StartingAtEdit() const { return FStartingAtEdit; }

public slots:
    // The TOP edit and START AT are enabled with TOP chosen; the START AT edit also needs its box checked.
    void rbTopClick();

private:
    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TSybaseSubQuerySelectExpressionExtender *FExtender = nullptr;
    TvqSelectTypeButtons FSelectType;
    QRadioButton *FAllRecords;
    QRadioButton *FFirst;
    QRadioButton *FTop;
    QLineEdit *FTopEdit;
    QCheckBox *FStartingAt;
    QLineEdit *FStartingAtEdit;
};
