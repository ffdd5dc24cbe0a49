// TvqLinkPropsForm: "Link Properties", the join condition of a link and which side keeps all its rows.
#pragma once

#include "builder/dialogs/vqQBPropertiesForm.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class TSQLExpressionItem;
class TvqDatasource;
class TvqLink;

class TvqLinkPropsForm : public TvqQBPropertiesForm
{
    Q_OBJECT
public:
    explicit TvqLinkPropsForm(QWidget *Parent = nullptr);
    ~TvqLinkPropsForm() override;

    // The edited object is a TvqLink.
    void LoadFromObject() override;
    // On OK: the join expression must parse as a search condition; the parsed condition is kept for
    // ApplyToObject.
    void ValidateInput() override;
    // Binds the parsed condition in the link's name scope, makes it the link's condition, and sets the
    // join kind from the two check boxes.
    void ApplyToObject() override;

    QLineEdit *LeftObjectEdit() const { return FLeftObj; }
    QLineEdit *RightObjectEdit() const { return FRightObj; }
    QCheckBox *AllFromLeftBox() const { return FAllFromLeft; }
    QCheckBox *AllFromRightBox() const { return FAllFromRight; }
    QLineEdit *ExpressionEdit() const { return FExpression; }

private:
    void AllFromLeftClicked(bool Checked);
    void AllFromRightClicked(bool Checked);
    // Whether both sides may keep all rows at once (a full outer join).
    bool AllowsBothSides() const;

    TvqLink *FLink = nullptr;
    TvqDatasource *FLeft = nullptr;
    TvqDatasource *FRight = nullptr;
    TSQLExpressionItem *FLoadedCondition = nullptr;
    std::unique_ptr<TSQLExpressionItem> FParsedCondition;
    QWidget *FExpressionPanel;
    QLineEdit *FLeftObj;
    QLineEdit *FRightObj;
    QCheckBox *FAllFromLeft;
    QCheckBox *FAllFromRight;
    QLineEdit *FExpression;
};
