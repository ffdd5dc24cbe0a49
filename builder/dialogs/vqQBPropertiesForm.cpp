/*
 * Runs the common course of a properties dialog: Execute binds the node, stores and translates the
 * captions, loads the controls, runs the form and applies the controls after OK. Validation sits
 * in done(), so bad input stops the form from closing before ApplyToObject can be reached. Derived
 * forms supply the loading, validating and applying steps and add their panels above the buttons.
 */
#include "builder/dialogs/vqQBPropertiesForm.h"

#include "builder/dialogs/vqDialogHooks.h"
#include "builder/dialogs/vqQBLocalizerForm.h"
#include "sqlcore/common/vqFormat.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqObject.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TvqQBPropertiesForm::TvqQBPropertiesForm(QWidget *Parent)
    : QDialog(Parent), FLocalizer(std::make_unique<TvqQBLocalizerForm>(this))
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLayout = new QVBoxLayout(this);
    FButtons = new QWidget(this);
    FButtons->setObjectName(QStringLiteral("pButtons"));
    auto *ButtonsLayout = new QHBoxLayout(FButtons);
    ButtonsLayout->setContentsMargins(0, 0, 0, 0);
    ButtonsLayout->addStretch(1);
    FOk = new QPushButton(QStringLiteral("OK"), FButtons);
    FOk->setObjectName(QStringLiteral("bOk"));
    FOk->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), FButtons);
    FCancel->setObjectName(QStringLiteral("bCancel"));
    ButtonsLayout->addWidget(FOk);
    ButtonsLayout->addWidget(FCancel);
    FLayout->addWidget(FButtons);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Derived constructors append their own paths to these. Loaded() is not called here because
    // their controls do not exist yet.
    FLocalizer->SetProperties({QStringLiteral("Caption"), QStringLiteral("pButtons.bOk.Caption"),
                               QStringLiteral("pButtons.bCancel.Caption")});
}

TvqQBPropertiesForm::~TvqQBPropertiesForm() = default;

void TvqQBPropertiesForm::SetEditedObject(TvqQueryBuilderControlOwner *ModelObject,
                                          TvqBaseSQLContext *Context)
{
    FModelObject = ModelObject;
    FContext = Context;
}

bool TvqQBPropertiesForm::Execute(TvqQueryBuilderControlOwner *ModelObject, TvqBaseSQLContext *Context)
{
    SetEditedObject(ModelObject, Context);
    // Comes before LoadFromObject, so that the built-in texts are recorded before the node's
    // values reach the controls.
    Loaded();
    LoadFromObject();
    // Clears the result of an earlier run of the same form.
    FModalResult = QDialog::Rejected;
    const int Result = TvqDialogHooks::Run(this);
    if (Result != QDialog::Accepted)
        return false;
    ApplyToObject();
    return true;
}

void TvqQBPropertiesForm::Loaded()
{
    // Both Execute and showEvent come here; the test keeps a second call from recording translated
    // texts as defaults.
    if (!FLocalizer->DefaultsStored())
        FLocalizer->Loaded();
}

void TvqQBPropertiesForm::done(int Result)
{
    // Set before validation because ValidateInput overrides read it through ModalResult().
    FModalResult = Result;
    if (Result != QDialog::Rejected) {
        try {
            ValidateInput();
        } catch (const EAbort &) {
            // An EAbort keeps the form open without a message, for input whose refusal needs no
            // further word.
            FModalResult = QDialog::Rejected;
            return;
        } catch (const Exception &E) {
            FModalResult = QDialog::Rejected;
            TvqDialogHooks::Error(this, E.Message());
            return;
        } catch (const std::exception &E) {
            FModalResult = QDialog::Rejected;
            TvqDialogHooks::Error(this, QString::fromUtf8(E.what()));
            return;
        }
    }
    // Reached on Rejected or after validation passed; the other paths return before it, which is
    // what keeps the form open.
    QDialog::done(Result);
}

void TvqQBPropertiesForm::AddPanel(QWidget *Panel, int Stretch)
{
    // Inserting at the buttons' position pushes them down, so panels appear in the order they were
    // added with the buttons last.
    FLayout->insertWidget(FLayout->indexOf(FButtons), Panel, Stretch);
}

void TvqQBPropertiesForm::showEvent(QShowEvent *Event)
{
    Loaded();
    QDialog::showEvent(Event);
}

Exception TvqQBPropertiesForm::BadExpression(const QString &Text) const
{
    return Exception(vqFormat(
        FLocalizer->Translate(QStringLiteral("vqQBBadExpression"), vqMessageDefault("vqQBBadExpression")),
        {Text}));
}

EConvertError TvqQBPropertiesForm::NotAnInteger(const QString &Text) const
{
    return EConvertError(vqFormat(FLocalizer->Translate(QStringLiteral("vqQBNotAnInteger"),
                                                        QStringLiteral("'%s' is not a valid integer value")),
                                  {Text}));
}
