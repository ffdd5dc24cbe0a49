/*
 * Asks for the arguments of a procedure call by showing the name and "(", an edit and ")" in one
 * row, and builds the call by joining the three texts. Execute must run before GetCallText,
 * because it is what puts the name into the label.
 */
#include "builder/dialogs/vqProcedureParams.h"

#include "builder/dialogs/vqDialogHooks.h"
#include "builder/dialogs/vqQBLocalizerForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TvqProcedureParams::TvqProcedureParams(QWidget *Parent)
    : QDialog(Parent), FLocalizer(std::make_unique<TvqQBLocalizerForm>(this))
{
    setWindowTitle(QStringLiteral("Edit Procedure Parameter Values"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *Layout = new QVBoxLayout(this);
    auto *Prompt = new QLabel(QStringLiteral("Edit parameter values for selected procedure:"), this);
    Prompt->setObjectName(QStringLiteral("lPrompt"));
    Layout->addWidget(Prompt);

    QFont Bold = font();
    Bold.setBold(true);
    auto *Call = new QHBoxLayout;
    FProcName = new QLabel(this);
    FProcName->setObjectName(QStringLiteral("lProcName"));
    FProcName->setFont(Bold);
    FParams = new QLineEdit(this);
    FParams->setObjectName(QStringLiteral("eParams"));
    FProcBracket = new QLabel(QStringLiteral(")"), this);
    FProcBracket->setObjectName(QStringLiteral("lProcBracket"));
    FProcBracket->setFont(Bold);
    Call->addWidget(FProcName);
    Call->addWidget(FParams, 1);
    Call->addWidget(FProcBracket);
    Layout->addLayout(Call);

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    auto *Ok = new QPushButton(QStringLiteral("OK"), this);
    Ok->setObjectName(QStringLiteral("bOk"));
    Ok->setDefault(true);
    auto *Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("bCancel"));
    Buttons->addWidget(Ok);
    Buttons->addWidget(Cancel);
    Layout->addLayout(Buttons);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The procedure name and the bracket are left out, since they are part of the call text and
    // must not be translated.
    FLocalizer->SetProperties({QStringLiteral("Caption"), QStringLiteral("lPrompt.Caption"),
                               QStringLiteral("bOk.Caption"), QStringLiteral("bCancel.Caption")});
    // Runs last in the constructor, when the listed controls exist and still show their built-in
    // texts.
    FLocalizer->Loaded();
}

TvqProcedureParams::~TvqProcedureParams() = default;

int TvqProcedureParams::Execute(const QString &ProcName)
{
    // The bracket is kept in the label, so joining the pieces is enough later: name "p" with
    // arguments "1, 2" gives "p(1, 2)".
    FProcName->setText(ProcName + u'(');
    // Arguments of an earlier run are not offered again.
    FParams->clear();
    FParams->setFocus();
    adjustSize();
    return TvqDialogHooks::Run(this);
}

QString TvqProcedureParams::GetCallText() const
{
    return FProcName->text() + FParams->text() + FProcBracket->text();
}

bool vqAskProcedureParameters(QWidget *Parent, const QString &ProcName, QString &CallText)
{
    TvqProcedureParams Dialog(Parent);
    if (Dialog.Execute(ProcName) != QDialog::Accepted)
        return false;
    // CallText is written after OK alone; on Cancel the caller's string keeps its value.
    CallText = Dialog.GetCallText();
    return true;
}
