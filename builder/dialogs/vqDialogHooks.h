// Where the builder's dialogs meet the user: running a dialog modally and showing an error message. Both
// go through replaceable functions so that tests (and a host application) can drive dialogs without a
// person in front of them.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

struct TvqDialogHooks
{
    // Runs Dialog modally and answers its result code (QDialog::Accepted or Rejected). Unset: exec().
    static std::function<int(QDialog *Dialog)> RunModal;
    // Tells the user of an error over Parent. Unset: a warning message box.
    static std::function<void(QWidget *Parent, const QString &Text)> ShowError;

    static int Run(QDialog *Dialog);
    static void Error(QWidget *Parent, const QString &Text);
};
