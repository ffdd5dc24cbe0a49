// TvqQueryPropsPgForm: "Query Properties" for PostgreSQL: the SELECT type, the statement's LIMIT and
// OFFSET, and INTO [TEMPORARY] TABLE.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class TPgSQLSubQuerySelectExpressionExtender;
class TPgSQLSubSelectStatementExtender;
class TSQLSubQuerySelectExpression;

class TvqQueryPropsPgForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsPgForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery.
    void LoadFromObject() override;
    // Checked LIMIT and OFFSET must hold whole numbers; a checked INTO must name a table.
    void ValidateInput() override;
    void ApplyToObject() override;

    const TvqSelectTypeButtons &SelectType() const { return FSelectType; }
    const TvqLimitControls &Limits() const { return FLimits; }
    QCheckBox *IntoBox() const { return FInto; }
    QCheckBox *TemporaryBox() const { return FTemporary; }
    QLineEdit *TableNameEdit() const { return FTableName; }

private:
    void UpdateEnabled();

    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TPgSQLSubQuerySelectExpressionExtender *FSelectExtender = nullptr;
    TPgSQLSubSelectStatementExtender *FStatementExtender = nullptr;
    TvqSelectTypeButtons FSelectType;
    TvqLimitControls FLimits;
    QCheckBox *FInto;
    QCheckBox *FTemporary;
    QLabel *FTableLabel;
    QLineEdit *FTableName;
};
