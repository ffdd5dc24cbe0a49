// TvqQBPropertiesForm: the base of every properties dialog a syntax provider offers for a node of the
// query model (link, datasource, union subquery).
//
// Adding a dialog (a dialect's query-properties dialog, for instance):
//  1. derive a form from TvqQBPropertiesForm in builder/, one header/source pair per form, with Q_OBJECT
//     (the class name is the section of the language texts) and the object names of its controls set;
//  2. in its constructor add the controls above the buttons (AddPanel), list the translated captions in
//     Localizer()->AddProperty("pSelectType.gbSelectType.Caption"), and override LoadFromObject (controls
//     from ModelObject()), ValidateInput (throw Exception with a message on bad input) and ApplyToObject
//     (controls back into the node);
//  3. add one line for it to RegisterBuiltinPropertiesForms in vqRegisterPropertiesForms.cpp, under the
//     key the dialect's GetPropertiesFormClass answers.
// The model opens it through TvqQueryBuilderControlOwner::ShowPropertiesDialog once the builder's runner
// is installed (vqInstallBuilderDialogs, vqPropertiesForms.h).
#pragma once

#include <QDialog>
#include <memory>

class EConvertError;
class Exception;
class QPushButton;
class QVBoxLayout;
class TvqBaseSQLContext;
class TvqQBLocalizerForm;
class TvqQueryBuilderControlOwner;

class TvqQBPropertiesForm : public QDialog
{
    Q_OBJECT
public:
    // Builds the bottom panel pButtons with bOk ("OK", default) and bCancel ("Cancel").
    explicit TvqQBPropertiesForm(QWidget *Parent = nullptr);
    ~TvqQBPropertiesForm() override;

    // Binds the node and its context (not owned), loads the controls, runs the form modally (through
    // TvqDialogHooks) and, when it closes with OK, applies the controls to the node. True: OK. Nothing
    // of the node changes before ApplyToObject, so Cancel leaves it untouched.
    bool Execute(TvqQueryBuilderControlOwner *ModelObject, TvqBaseSQLContext *Context);
    // The references Execute sets; a caller may set them to run the three operations directly.
    void SetEditedObject(TvqQueryBuilderControlOwner *ModelObject, TvqBaseSQLContext *Context);
    TvqQueryBuilderControlOwner *ModelObject() const { return FModelObject; }
    TvqBaseSQLContext *SQLContext() const { return FContext; }

    // Fills the controls from the edited node. Empty here.
    virtual void LoadFromObject() {}
    // Writes the controls back into the node. Empty here.
    virtual void ApplyToObject() {}
    // Throws an Exception whose message tells the user what is wrong. Empty here.
    virtual void ValidateInput() {}

    // The result the form is closing with while ValidateInput runs (Accepted for OK); the final result
    // afterwards.
    int ModalResult() const { return FModalResult; }

    TvqQBLocalizerForm *Localizer() const { return FLocalizer.get(); }
    // What ValidateInput throws for a Text it refuses, in the words of the selected language (the form's
    // own section of the language texts): no expression of the dialect, no whole number in range.
    Exception BadExpression(const QString &Text) const;
    EConvertError NotAnInteger(const QString &Text) const;
    // Stores the built-in captions and applies the selected language; runs once, before the form is
    // first loaded or shown (later calls do nothing).
    void Loaded();

    QWidget *ButtonsPanel() const { return FButtons; }
    QPushButton *OkButton() const { return FOk; }
    QPushButton *CancelButton() const { return FCancel; }

    // Closing with any result but Rejected (Cancel, Escape, the window's close button) runs
    // ValidateInput first; when it throws, the form stays open and the message is shown.
    void done(int Result) override;

protected:
    // Adds Panel to the form above the buttons panel.
    void AddPanel(QWidget *Panel, int Stretch = 0);
    void showEvent(QShowEvent *Event) override;

private:
    TvqQueryBuilderControlOwner *FModelObject = nullptr;
    TvqBaseSQLContext *FContext = nullptr;
    std::unique_ptr<TvqQBLocalizerForm> FLocalizer;
    QVBoxLayout *FLayout = nullptr;
    QWidget *FButtons = nullptr;
    QPushButton *FOk = nullptr;
    QPushButton *FCancel = nullptr;
    int FModalResult = QDialog::Rejected;
};
