// TvqQueryPropsFbForm: "Query Properties" for Firebird: the SELECT type and the FIRST n [SKIP m] of one
// SELECT block (held by the block's Firebird extender; the statement's ROWS is not edited here).
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

class TSQLSubQuerySelectExpression;
class TFirebirdSQLSubQuerySelectExpressionExtender;

class TvqQueryPropsFbForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsFbForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery.
    void LoadFromObject() override;
    // A checked FIRST, and a SKIP checked with it, must hold a whole number of at least 0 or an expression.
    void ValidateInput() override;
    void ApplyToObject() override;

    const TvqSelectTypeButtons &SelectType() const { return FSelectType; }
    // Limit is FIRST, Offset is SKIP.
    const TvqLimitControls &Limits() const { return FLimits; }

private:
    void cbFirstClick();

    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TFirebirdSQLSubQuerySelectExpressionExtender *FExtender = nullptr;
    TvqSelectTypeButtons FSelectType;
    TvqLimitControls FLimits;
};
