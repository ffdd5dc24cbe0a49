// TvqProcedureParams: "Edit Procedure Parameter Values", the argument text of a procedure call added as
// a datasource.
#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TvqQBLocalizerForm;

class TvqProcedureParams : public QDialog
{
    Q_OBJECT
public:
    explicit TvqProcedureParams(QWidget *Parent = nullptr);
    ~TvqProcedureParams() override;

    // Shows ProcName followed by "(" before an empty argument edit and runs the dialog modally (through
    // TvqDialogHooks); answers the result code.
    int Execute(const QString &ProcName);
    // name "(" arguments ")".
    QString GetCallText() const;

    QLineEdit *ParamsEdit() const { return FParams; }
    TvqQBLocalizerForm *Localizer() const { return FLocalizer.get(); }

private:
    std::unique_ptr<TvqQBLocalizerForm> FLocalizer;
    QLabel *FProcName;
    QLineEdit *FParams;
    QLabel *FProcBracket;
};

// Asks for the arguments of ProcName over Parent; on OK CallText receives the whole call and the
// answer is True.
bool vqAskProcedureParameters(QWidget *Parent, const QString &ProcName, QString &CallText);
