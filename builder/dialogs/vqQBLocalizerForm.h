// TvqQBLocalizerForm: translates the captions of one form (a dialog of the builder) by component path.
#pragma once

#include "sqlcore/common/vqLocalizer.h"

#include <QStringList>

class QObject;
class QWidget;

// A path names a control through the Qt object names of the controls that hold it, then a property:
// "pButtons.bOk.Caption", "Caption" for the form's own caption, "gb.cbKind.Items" for a list. The
// property names are those of the language texts: Caption (window title, button, label, group box or
// tab text), Hint (tool tip), Text (edit text) and Items (combo or list items, written Items.Item0 ...
// in a language text); any other name is read as the Qt property of that name with a lower-case first
// letter. The section of the language text is the form's class name.
//
// The form calls Loaded once its controls exist: the values found then are the built-in texts every
// language starts from, so languages can be switched both ways.
class TvqQBLocalizerForm : public TvqQBLocalizerBase
{
public:
    // Form: the owner form; it outlives the localizer. Manager null: the global manager.
    explicit TvqQBLocalizerForm(QWidget *Form, TvqQBLanguageManager *Manager = nullptr);

    QWidget *OwnerForm() const { return FForm; }
    QString GetSectionName() const override;
    bool IsFormBound() const override { return true; }

    const QStringList &Properties() const { return FProperties; }
    void SetProperties(const QStringList &Paths) { FProperties = Paths; }
    void AddProperty(const QString &Path) { FProperties.append(Path); }
    void Assign(const TvqQBLocalizerForm &Source) { FProperties = Source.FProperties; }

protected:
    void StoreDefaults() override;
    void DoLocalize() override;

private:
    QWidget *FForm;
    QStringList FProperties;
};

// The object a component path leads to from Form (the part before the last "."), or null; the
// property name (the last part) goes to Property. Exposed for the dialogs' tests.
QObject *vqResolveComponentPath(QWidget *Form, const QString &Path, QString *Property);
