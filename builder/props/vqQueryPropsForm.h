// TvqQueryPropsForm: "Query Properties", the SELECT mode (default, DISTINCT, ALL) of one SELECT block.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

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

    QRadioButton *NoneButton() const { return FSelectType.None; }
    QRadioButton *DistinctButton() const { return FSelectType.Distinct; }
    QRadioButton *AllButton() const { return FSelectType.All; }

private:
    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TvqSelectTypeButtons FSelectType;
};
