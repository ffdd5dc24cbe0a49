// TvqQueryPropsSQLiteForm: "Query Properties" for SQLite: the SELECT type and the statement's LIMIT and
// OFFSET (one limit node holds both).
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

class TSQLSubQuerySelectExpression;
class TSQLtSubSelectStatementExtender;

class TvqQueryPropsSQLiteForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsSQLiteForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery.
    void LoadFromObject() override;
    // A checked LIMIT, and an OFFSET checked with it, must hold whole numbers.
    void ValidateInput() override;
    void ApplyToObject() override;

    const TvqSelectTypeButtons &SelectType() const { return FSelectType; }
    const TvqLimitControls &Limits() const { return FLimits; }

private:
    void UpdateEnabled();

    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TSQLtSubSelectStatementExtender *FStatementExtender = nullptr;
    TvqSelectTypeButtons FSelectType;
    TvqLimitControls FLimits;
};
