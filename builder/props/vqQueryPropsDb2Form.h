// TvqQueryPropsDb2Form: "Query Properties" of one SELECT block of a DB2 query: the select mode (default,
// DISTINCT, ALL) and the FETCH FIRST n ROWS ONLY row limit.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TSQLSubQuerySelectExpression;
class TvqUnionSubQuery;

class TvqQueryPropsDb2Form : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsDb2Form(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery. A FETCH FIRST ROW ONLY without a count shows 1.
    void LoadFromObject() override;
    // A checked FETCH FIRST takes a count of digits only (no sign, no expression), so a negative or
    // unreadable count is refused with "'x' is not a valid integer value". Taking FETCH FIRST away from a
    // block of a union that has its own ORDER BY is refused too, since that ORDER BY stands only before a
    // FETCH FIRST.
    void ValidateInput() override;
    // Writes the mode and the row limit back; a FETCH FIRST ROW ONLY left at 1 stays as written.
    void ApplyToObject() override;

    QRadioButton *NoneButton() const { return FNone; }
    QRadioButton *DistinctButton() const { return FDistinct; }
    QRadioButton *AllButton() const { return FAll; }
    QCheckBox *FirstCheck() const { return FFirst; }
    QLineEdit *FirstEdit() const { return FFirstEdit; }

public slots:
    // The count can be edited exactly while FETCH FIRST is checked.
    void cbFirstClick();

private:
    TvqUnionSubQuery *FUnion = nullptr;
    TSQLSubQuerySelectExpression *FSelect = nullptr;
    // The loaded clause had no count (FETCH FIRST ROW ONLY).
    bool FLoadedWithoutCount = false;
    QRadioButton *FNone;
    QRadioButton *FDistinct;
    QRadioButton *FAll;
    QCheckBox *FFirst;
    QLineEdit *FFirstEdit;
};
