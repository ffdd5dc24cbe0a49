// TvqQueryPropsOracleForm: "Query Properties" of one SELECT block of an Oracle query: the select mode
// (default, DISTINCT, ALL or UNIQUE).
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

class QRadioButton;
class TSQLSubQuerySelectExpression;

class TvqQueryPropsOracleForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsOracleForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery; its block's mode checks one button (none or another
    // mode: rbNone).
    void LoadFromObject() override;
    // A mode button puts a new mode node in place of the current one; rbNone leaves none.
    void ApplyToObject() override;

    QRadioButton *NoneButton() const { return FSelectType.None; }
    QRadioButton *DistinctButton() const { return FSelectType.Distinct; }
    QRadioButton *AllButton() const { return FSelectType.All; }
    QRadioButton *UniqueButton() const { return FUnique; }

private:
    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TvqSelectTypeButtons FSelectType;
    QRadioButton *FUnique = nullptr;
};
