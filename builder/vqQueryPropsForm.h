// TvqQueryPropsForm: "Query Properties", the SELECT mode (default, DISTINCT, ALL) of one SELECT block.
#pragma once

#include "builder/vqQBPropertiesForm.h"

class QGroupBox;
class QRadioButton;
class TSQLSubQuerySelectExpression;

class TvqQueryPropsForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery.
    void LoadFromObject() override;
    void ApplyToObject() override;

    QRadioButton *NoneButton() const { return FNone; }
    QRadioButton *DistinctButton() const { return FDistinct; }
    QRadioButton *AllButton() const { return FAll; }

private:
    TSQLSubQuerySelectExpression *FSelect = nullptr;
    QRadioButton *FNone;
    QRadioButton *FDistinct;
    QRadioButton *FAll;
};
