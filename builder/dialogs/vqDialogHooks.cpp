/*
 * Forwards modal runs and error messages to an installed function if there is one, otherwise to
 * Qt's exec() or warning box, deciding at the call.
 */
#include "builder/dialogs/vqDialogHooks.h"

#include <QDialog>
#include <QMessageBox>

std::function<int(QDialog *)> TvqDialogHooks::RunModal;
std::function<void(QWidget *, const QString &)> TvqDialogHooks::ShowError;

int TvqDialogHooks::Run(QDialog *Dialog)
{
    return RunModal ? RunModal(Dialog) : Dialog->exec();
}

void TvqDialogHooks::Error(QWidget *Parent, const QString &Text)
{
    if (ShowError)
        ShowError(Parent, Text);
    else
        QMessageBox::warning(Parent, QString(), Text);
}
