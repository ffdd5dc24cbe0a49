/*
 * Keeps a map from class keys to form factories and runs the dialog a node asks for. Installing
 * the dialogs registers the built-in forms and hands the builder two callbacks, so the model can
 * open dialogs without knowing any widget class. A request then goes from the callback through
 * RunPropertiesForm to the factory found under the key.
 */
#include "builder/vqPropertiesForms.h"

#include "builder/dialogs/vqProcedureParams.h"
#include "builder/dialogs/vqQBPropertiesForm.h"
#include "builder/model/vqQueryBuilder.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<QString, TvqPropertiesFormFactory> &Factories()
{
    // Built on first use, so a registration made during static initialization already finds a live
    // map.
    static QHash<QString, TvqPropertiesFormFactory> Map;
    return Map;
}

} // namespace

void RegisterPropertiesForm(const QString &ClassKey, TvqPropertiesFormFactory Factory)
{
    Factories().insert(ClassKey, std::move(Factory));
}

std::unique_ptr<TvqQBPropertiesForm> CreatePropertiesForm(const QString &ClassKey, QWidget *Parent)
{
    const auto It = Factories().constFind(ClassKey);
    return It == Factories().constEnd() ? nullptr : (*It)(Parent);
}

bool IsPropertiesFormRegistered(const QString &ClassKey)
{
    return Factories().contains(ClassKey);
}

bool RunPropertiesForm(const QString &FormClass, TvqQueryBuilderControlOwner *Node, QPoint Position,
                       QWidget *Parent)
{
    std::unique_ptr<TvqQBPropertiesForm> Form = CreatePropertiesForm(FormClass, Parent);
    if (!Form)
        return false;
    // A dialog with a parent opens centred over it; only an explicit place moves it.
    if (Position != QPoint(-1, -1))
        Form->move(Position);
    return Form->Execute(Node, Node->Context());
}

void vqInstallBuilderDialogs(TvqQueryBuilder *Builder, QWidget *Parent)
{
    RegisterBuiltinPropertiesForms();
    // The callbacks may outlive Parent. The guarded pointer turns null when the widget is
    // destroyed, and a later dialog simply opens without a parent.
    QPointer<QWidget> Guard(Parent);
    Builder->PropertiesDialogRunner = [Guard](const QString &FormClass, TvqQueryBuilderControlOwner *Node,
                                              QPoint Position) {
        return RunPropertiesForm(FormClass, Node, Position, Guard.data());
    };
    Builder->ProcedureParametersRunner = [Guard](const QString &ProcedureName, TvqMetadataObject *,
                                                 QString &CallText) {
        return vqAskProcedureParameters(Guard.data(), ProcedureName, CallText);
    };
}
