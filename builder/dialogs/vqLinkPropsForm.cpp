/*
 * Edits the join condition and the join kind of one link. LoadFromObject copies the link's state
 * into the controls, ValidateInput parses the typed expression into FParsedCondition while the
 * form is closing, and ApplyToObject hands that parsed tree to the link, so the three must run in
 * this order. The two check boxes together stand for the join kind, and their click handlers keep
 * both from being ticked where a full outer join is not available.
 */
#include "builder/dialogs/vqLinkPropsForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Edit and Check hand the new controls back to the caller, while Qt parentage under Panel owns
// them. The object names matter beyond styling: the localizer finds the controls by them.
QWidget *MakeSidePanel(QWidget *Parent, const char *Name, const char *LabelName, const char *Caption,
                       const char *EditName, const char *CheckName, const char *CheckCaption,
                       QLineEdit *&Edit, QCheckBox *&Check)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(QString::fromLatin1(Name));
    auto *Layout = new QVBoxLayout(Panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *Label = new QLabel(QString::fromLatin1(Caption), Panel);
    Label->setObjectName(QString::fromLatin1(LabelName));
    Edit = new QLineEdit(Panel);
    Edit->setObjectName(QString::fromLatin1(EditName));
    Edit->setReadOnly(true);
    Check = new QCheckBox(QString::fromLatin1(CheckCaption), Panel);
    Check->setObjectName(QString::fromLatin1(CheckName));
    Layout->addWidget(Label);
    Layout->addWidget(Edit);
    Layout->addWidget(Check);
    return Panel;
}

} // namespace

TvqLinkPropsForm::TvqLinkPropsForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Link Properties"));
    setMinimumSize(358, 180);
    auto *Objects = new QWidget(this);
    Objects->setObjectName(QStringLiteral("pObjects"));
    auto *ObjectsLayout = new QHBoxLayout(Objects);
    ObjectsLayout->setContentsMargins(0, 0, 0, 0);
    // Equal stretch keeps each side at half the width as the form is resized.
    ObjectsLayout->addWidget(MakeSidePanel(Objects, "pLeftObj", "lLeftObject", "Left object", "eLeftObj",
                                           "cbAllFromLeft", "Select All From Left", FLeftObj, FAllFromLeft),
                             1);
    ObjectsLayout->addWidget(MakeSidePanel(Objects, "pRightObj", "lRightObject", "Right object", "eRightObj",
                                           "cbAllFromRight", "Select All From Right", FRightObj,
                                           FAllFromRight),
                             1);
    AddPanel(Objects);

    FExpressionPanel = new QWidget(this);
    FExpressionPanel->setObjectName(QStringLiteral("pExpression"));
    auto *ExpressionLayout = new QVBoxLayout(FExpressionPanel);
    ExpressionLayout->setContentsMargins(0, 0, 0, 0);
    auto *ExpressionLabel = new QLabel(QStringLiteral("Join expression"), FExpressionPanel);
    ExpressionLabel->setObjectName(QStringLiteral("lJoinExpression"));
    FExpression = new QLineEdit(FExpressionPanel);
    FExpression->setObjectName(QStringLiteral("eExpression"));
    ExpressionLayout->addWidget(ExpressionLabel);
    ExpressionLayout->addWidget(FExpression);
    // Stays hidden until LoadFromObject has found a link. ValidateInput tests this state, so a
    // form without a link closes without parsing anything.
    FExpressionPanel->setVisible(false);
    AddPanel(FExpressionPanel);

    // clicked fires for the user's clicks but not for setChecked, so loading the boxes or clearing
    // one from the other's handler does not set off these slots.
    connect(FAllFromLeft, &QCheckBox::clicked, this, &TvqLinkPropsForm::AllFromLeftClicked);
    connect(FAllFromRight, &QCheckBox::clicked, this, &TvqLinkPropsForm::AllFromRightClicked);
    // The paths repeat the object names given above. The localizer skips a path that leads nowhere
    // without a message, so a renamed control would silently stay untranslated.
    for (const char *Path :
         {"pObjects.pLeftObj.lLeftObject.Caption", "pObjects.pLeftObj.cbAllFromLeft.Caption",
          "pObjects.pRightObj.lRightObject.Caption", "pObjects.pRightObj.cbAllFromRight.Caption",
          "pExpression.lJoinExpression.Caption"})
        Localizer()->AddProperty(QString::fromLatin1(Path));
}

TvqLinkPropsForm::~TvqLinkPropsForm() = default;

void TvqLinkPropsForm::LoadFromObject()
{
    // Null when the edited object is not a TvqLink; the controls then keep what they had and
    // ApplyToObject does nothing.
    FLink = dynamic_cast<TvqLink *>(ModelObject());
    if (!FLink)
        return;
    FLoadedCondition = FLink->GetJoinCondition();
    // Drops a tree left from an earlier run, so that it cannot be applied to the link loaded now.
    FParsedCondition.reset();
    FLeft = FLink->LeftDatasource();
    FRight = FLink->RightDatasource();
    FAllFromLeft->setChecked(FLink->SelectAllFromLeft());
    FAllFromRight->setChecked(FLink->SelectAllFromRight());
    FLeftObj->setText(FLeft ? FLeft->GetCaption() : QString());
    FRightObj->setText(FRight ? FRight->GetCaption() : QString());
    // A join link may always become outer. A where link needs a dialect with the plus notation, or
    // one with the asterisk notation and a condition whose operator is =, *= or =*. With asterisk
    // support alone, a > comparison gives the text ">" and both boxes are disabled, as they are
    // when no binary operator is found.
    bool CanOuter = true;
    if (FLink->Kind() == TvqLink::WhereLink) {
        TvqBaseSyntaxProvider *Provider = SQLContext()->SyntaxProvider();
        CanOuter = Provider && Provider->SupportsPlusOuterJoin();
        if (!CanOuter && Provider && Provider->SupportsAsteriskOuterJoin()) {
            TSQLExpressionOperatorBinary *Operator = UnwrapBinaryOperator(FLoadedCondition);
            const QString Text = Operator ? Operator->OperatorText() : QString();
            CanOuter = Text == u"=" || Text == u"*=" || Text == u"=*";
        }
    }
    FAllFromLeft->setEnabled(CanOuter);
    FAllFromRight->setEnabled(CanOuter);
    FExpressionPanel->setVisible(true);
    FExpression->setText(FLoadedCondition ? FLoadedCondition->GetSQL(SQLContext()->DefaultSQLBuilder())
                                          : QString());
    FExpression->setFocus();
    adjustSize();
}

void TvqLinkPropsForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    // done() stores the closing result before it calls here, so a close with another result than
    // Accepted skips the parse.
    if (ModalResult() != QDialog::Accepted || FExpressionPanel->isHidden())
        return;
    // A null tree means the text is no search condition. The throw makes done() show the message
    // and keep the form open, and the next OK parses the corrected text afresh.
    FParsedCondition = SQLContext()->ParseSearchCondition(FExpression->text(), true, false);
    if (!FParsedCondition)
        throw BadExpression(FExpression->text());
}

void TvqLinkPropsForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    if (!FLink)
        return;
    // Condition and join kind change inside one update bracket on the link.
    vqInUpdate(FLink, [&] {
        if (FParsedCondition) {
            TastCTEList CTEs;
            TastSourceList Sources;
            // The sources and CTEs visible at the link are what the names in the typed condition
            // are bound against, so they are collected before PrepareAndFixup.
            FLink->CollectNameScope(CTEs, Sources, true);
            FParsedCondition->BeforePrepareDeep();
            try {
                FParsedCondition->PrepareAndFixup(CTEs, Sources, nullptr);
            } catch (const Exception &) {
                // A name that binds to nothing stays as typed; the link then shows as not valid.
            }
            // Ownership of the tree passes to the link, whether or not its names could be bound.
            FLink->SetJoinCondition(std::move(FParsedCondition));
        }
        // A ticked box means that side keeps all its rows: Left alone gives a left join, Right
        // alone a right join, both a full join and neither an inner join.
        const bool Left = FAllFromLeft->isChecked();
        const bool Right = FAllFromRight->isChecked();
        if (Left && Right)
            FLink->SetJoinKind(&TSQLJoinKindFull::StaticClass());
        else if (Right)
            FLink->SetJoinKind(&TSQLJoinKindRight::StaticClass());
        else if (Left)
            FLink->SetJoinKind(&TSQLJoinKindLeft::StaticClass());
        else
            FLink->SetJoinKind(&TSQLJoinKindInner::StaticClass());
        if (FLink->Parent())
            FLink->Parent()->Changed();
    });
}

// Answers false for a where link, and also without a link, context or syntax provider, so the
// boxes then exclude each other.
bool TvqLinkPropsForm::AllowsBothSides() const
{
    TvqBaseSyntaxProvider *Provider = SQLContext() ? SQLContext()->SyntaxProvider() : nullptr;
    return FLink && FLink->Kind() == TvqLink::JoinLink && Provider && Provider->SupportsFullOuterJoin();
}

// Ticking this box clears the other unless a full join is possible. Unticking leaves the other box
// alone, so an inner join can be reached from either side.
void TvqLinkPropsForm::AllFromLeftClicked(bool Checked)
{
    if (Checked && !AllowsBothSides())
        FAllFromRight->setChecked(false);
}

void TvqLinkPropsForm::AllFromRightClicked(bool Checked)
{
    if (Checked && !AllowsBothSides())
        FAllFromLeft->setChecked(false);
}
