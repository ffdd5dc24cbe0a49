// TvqQueryPropsMYForm: "Query Properties" for MySQL: SELECT type, WITH ROLLUP, LIMIT and OFFSET, the
// locking clause, INTO OUTFILE / DUMPFILE with FIELDS and LINES, and the SELECT options.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/props/vqQueryPropsParts.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TMYSQLGroupByListExtender;
class TMYSQLSubQuerySelectExpressionExtender;
class TSQLSubQuerySelectExpression;

class TvqQueryPropsMYForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqQueryPropsMYForm(QWidget *Parent = nullptr);

    // The edited object is a TvqUnionSubQuery.
    void LoadFromObject() override;
    // Checked LIMIT and OFFSET must hold whole numbers.
    void ValidateInput() override;
    void ApplyToObject() override;

    // The controls by kind, for callers that drive the form.
    const TvqSelectTypeButtons &SelectType() const { return FSelectType; }
    const TvqLimitControls &Limits() const { return FLimits; }
    QTabWidget *Pages() const { return FPages; }
    QWidget *IntoPage() const { return FIntoPage; }

private:
    // One FIELDS or LINES string: its box and edit.
    struct TStringRow
    {
        QCheckBox *Box;
        QLineEdit *Edit;
    };
    void UpdateEnabled();

    TSQLSubQuerySelectExpression *FSelect = nullptr;
    TMYSQLSubQuerySelectExpressionExtender *FExtender = nullptr;
    TMYSQLGroupByListExtender *FGroupByExtender = nullptr;
    TvqSelectTypeButtons FSelectType;
    TvqLimitControls FLimits;
    QTabWidget *FPages;
    QWidget *FIntoPage;
    QString FIntoCaption = QStringLiteral("INTO Clause");
    QCheckBox *FWithRollup;
    QCheckBox *FLock;
    QRadioButton *FLockForUpdate;
    QRadioButton *FLockInShareMode;
    QCheckBox *FInto;
    QLineEdit *FFileName;
    QRadioButton *FDumpFile;
    QRadioButton *FOutFile;
    TStringRow FFieldsTerminated;
    TStringRow FFieldsEnclosed;
    QCheckBox *FFieldsEnclosedOptionally;
    TStringRow FFieldsEscaped;
    TStringRow FLinesStarting;
    TStringRow FLinesTerminated;
    // The SELECT option boxes; the cache bits are the two radio buttons.
    QCheckBox *FOptions[6];
    QCheckBox *FCacheOption;
    QRadioButton *FCache;
    QRadioButton *FNoCache;
};
