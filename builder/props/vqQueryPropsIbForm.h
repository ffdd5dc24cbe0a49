// TvqQueryPropsIbForm: "Query Properties" for InterBase: the SELECT type of one SELECT block and the ROWS
// clause of the statement it belongs to, ROWS n [TO m] or ROWS p [BY s] PERCENT, with or without WITH
// TIES. Only the top-level statement takes ROWS: for a block of a sub-query the ROWS group is disabled.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TSQLSubQuerySelectExpression;
class TIBSQLSelectStatementExtender;

class TvqQueryPropsIbForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsIbForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery.
    void LoadFromObject() override;
    // Every bound in use must be a whole number of at least 0 or an expression of the dialect.
    void ValidateInput() override;
    void ApplyToObject() override;

    const TvqSelectTypeButtons &SelectType() const { return FSelectType; }
    QCheckBox *checkRows = nullptr;
    QRadioButton *radioRows = nullptr;
    QLineEdit *editRows = nullptr;
    QCheckBox *checkTo = nullptr;
    QLineEdit *editTo = nullptr;
    QRadioButton *radioPercent = nullptr;
    QLineEdit *editPercent = nullptr;
    QCheckBox *checkBy = nullptr;
    QLineEdit *editBy = nullptr;
    QCheckBox *checkWithTies = nullptr;

public slots:
    void checkRowsClick();

private:
    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TIBSQLSelectStatementExtender *FStatementExtender = nullptr;
    TvqSelectTypeButtons FSelectType;
    // The keyword the loaded clause wrote before its second bound, kept while its form stays chosen.
    std::uint8_t FLoadedKeyword = 0;
    bool FLoadedPercent = false;
};
