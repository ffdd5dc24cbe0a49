// The registry of properties dialogs: a syntax provider names a node's dialog by a class key
// (TvqBaseSyntaxProvider::GetPropertiesFormClass, "TvqLinkPropsForm"), and the registry makes the form
// registered under that key. The built-in forms are registered by one explicit call, in the one list in
// vqRegisterPropertiesForms.cpp; a dialect's dialog adds its line there.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TvqQBPropertiesForm;
class TvqQueryBuilder;
class TvqQueryBuilderControlOwner;

using TvqPropertiesFormFactory = std::function<std::unique_ptr<TvqQBPropertiesForm>(QWidget *Parent)>;

// Registers Factory under ClassKey; a second registration of a key replaces the first.
void RegisterPropertiesForm(const QString &ClassKey, TvqPropertiesFormFactory Factory);
template <class TForm> void RegisterPropertiesForm(const QString &ClassKey)
{
    RegisterPropertiesForm(ClassKey, [](QWidget *Parent) { return std::make_unique<TForm>(Parent); });
}
// The form registered under ClassKey, or null for an unknown key.
std::unique_ptr<TvqQBPropertiesForm> CreatePropertiesForm(const QString &ClassKey, QWidget *Parent);
bool IsPropertiesFormRegistered(const QString &ClassKey);

// Registers the builder's and the dialects' dialogs; later calls do nothing.
void RegisterBuiltinPropertiesForms();

// Runs the dialog registered under FormClass for Node: created over Parent, moved to Position (centred
// over Parent for (-1, -1)), Execute with the node and its context, freed afterwards. True: the user
// confirmed. An unknown key answers False without a dialog.
bool RunPropertiesForm(const QString &FormClass, TvqQueryBuilderControlOwner *Node, QPoint Position,
                       QWidget *Parent);
// Lets Builder's nodes open their dialogs over Parent: the properties dialogs
// (TvqQueryBuilderControlOwner::ShowPropertiesDialog; the built-in forms are registered first) and the
// procedure-parameter dialog for a procedure added as a datasource. The builder control calls it once.
void vqInstallBuilderDialogs(TvqQueryBuilder *Builder, QWidget *Parent);
