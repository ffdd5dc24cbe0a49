/*
 * Edits a datasource's alias and, where the datasource refers to a common table expression, that
 * expression's name. LoadFromObject fills the two boxes and remembers their texts; ValidateInput
 * compares against these to check only what the user changed, and ApplyToObject writes the result
 * to the model. Both later steps rely on the pointers set while loading and leave the model alone
 * if the object was no datasource.
 */
#include "builder/dialogs/vqDatasourcePropsForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqFormat.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Puts Name into the localized message and throws, so the checks that call it go no further.
[[noreturn]] void Refuse(TvqQBLocalizerForm *Localizer, const char *Key, const QString &Name)
{
    throw Exception(vqFormat(Localizer->Translate(QString::fromLatin1(Key), vqMessageDefault(Key)), {Name}));
}

} // namespace

TvqDatasourcePropsForm::TvqDatasourcePropsForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Datasource Properties"));
    auto *Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("pDatasource"));
    auto *Layout = new QGridLayout(Panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *ObjectLabel = new QLabel(QStringLiteral("Object"), Panel);
    ObjectLabel->setObjectName(QStringLiteral("lObject"));
    FObj = new QLineEdit(Panel);
    FObj->setObjectName(QStringLiteral("eObj"));
    FObj->setReadOnly(true);
    auto *AliasLabel = new QLabel(QStringLiteral("Alias"), Panel);
    AliasLabel->setObjectName(QStringLiteral("lAlias"));
    FAlias = new QLineEdit(Panel);
    FAlias->setObjectName(QStringLiteral("eAlias"));
    Layout->addWidget(ObjectLabel, 0, 0);
    Layout->addWidget(FObj, 0, 1);
    Layout->addWidget(AliasLabel, 1, 0);
    Layout->addWidget(FAlias, 1, 1);
    AddPanel(Panel);
    setMinimumWidth(320);
    FAlias->setFocus();
    Localizer()->AddProperty(QStringLiteral("pDatasource.lObject.Caption"));
    Localizer()->AddProperty(QStringLiteral("pDatasource.lAlias.Caption"));
}

void TvqDatasourcePropsForm::LoadFromObject()
{
    FDatasource = dynamic_cast<TvqDatasource *>(ModelObject());
    // Casting a null pointer gives null again, so FObjectDatasource is set only when FDatasource
    // is.
    FObjectDatasource = dynamic_cast<TvqDatasourceObject *>(FDatasource);
    if (!FDatasource)
        return;
    TSQLFromSource *Source = FDatasource->FromSource();
    FObj->setText(Source ? Source->GetSourceSQL(SQLContext()->DefaultSQLBuilder()) : QString());
    FAlias->setText(FDatasource->GetAlias());
    // Only a CTE's name can be edited here: it is renamed with every reference to it.
    const bool NamesCTE = FObjectDatasource && FObjectDatasource->CTESubQuery();
    FObj->setReadOnly(!NamesCTE);
    FObj->setBackgroundRole(NamesCTE ? QPalette::Base : QPalette::Button);
    FObj->setAutoFillBackground(!NamesCTE);
    // Read back from the boxes rather than from the model, so an untouched box later compares
    // equal to its loaded text.
    FLoadedObject = FObj->text();
    FLoadedAlias = FAlias->text();
    FAlias->setFocus();
    adjustSize();
}

void TvqDatasourcePropsForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    if (ModalResult() != QDialog::Accepted || !FDatasource)
        return;
    TvqUnionSubQuery *Union = FDatasource->UnionSubQuery();
    const QString Alias = FAlias->text();
    // An unchanged alias is not checked again. FDatasource is passed along so that the box does
    // not clash with itself.
    if (Union && !Alias.isEmpty() && Alias != FLoadedAlias) {
        // The name the SQL will use is the identifier's, quotes taken off; the box itself may keep its
        // name in another letter case.
        std::unique_ptr<TastTokenIdentifier> Name = SQLContext()->MakeIdentifier(Alias);
        const QString Text = Name ? Name->Text() : Alias;
        if (!Union->IsAliasUnique(Text, FDatasource))
            Refuse(Localizer(), "vqQBDuplicatedAlias", Alias);
    }
    // Derived tables are left out because ApplyToObject gives them a generated name when the alias
    // is emptied.
    if (Union && Alias.isEmpty() && !FLoadedAlias.isEmpty() &&
        !dynamic_cast<TvqDatasourceQuery *>(FDatasource)) {
        // Without its alias the box goes by its object's name, which another box may already use (a
        // table joined to itself).
        const QString Own = TvqUnionSubQuery::GetSourceReferenceName(FDatasource->FromSource(), false);
        if (!Own.isEmpty() && !Union->IsAliasUnique(Own, FDatasource))
            Refuse(Localizer(), "vqQBDuplicatedAlias", Own);
    }
    TvqSubQuery *CTE = FObjectDatasource ? FObjectDatasource->CTESubQuery() : nullptr;
    // An untouched name skips these checks. A blank one gets its own message, while text that
    // yields no identifier is refused together with names already taken.
    if (CTE && FObj->text() != FLoadedObject) {
        if (FObj->text().trimmed().isEmpty())
            throw Exception(Localizer()->Translate(QStringLiteral("vqQBCteRenameNewNameCannotBeEmpty"),
                                                   vqMessageDefault("vqQBCteRenameNewNameCannotBeEmpty")));
        std::unique_ptr<TastTokenIdentifier> Name = SQLContext()->MakeIdentifier(FObj->text());
        if (!Name || !CTE->IsCTENameUnique(*Name))
            Refuse(Localizer(), "vqQBDuplicatedName", FObj->text());
    }
}

void TvqDatasourcePropsForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    if (!FDatasource)
        return;
    // Alias and CTE name change inside one update bracket, so the two edits are grouped as a
    // single update of the datasource.
    vqInUpdate(FDatasource, [&] {
        const QString Alias = FAlias->text();
        if (Alias != FDatasource->GetAlias()) {
            // Clearing the alias of a derived table does not leave it nameless: the builder
            // supplies a name. Without a builder, or for other datasources, the empty alias is set
            // as it is.
            if (Alias.isEmpty() && dynamic_cast<TvqDatasourceQuery *>(FDatasource) && FDatasource->Builder())
                FDatasource->SetAlias(FDatasource->Builder()->GenerateQueryNameText());
            else
                FDatasource->SetAlias(Alias);
        }
        TvqSubQuery *CTE = FObjectDatasource ? FObjectDatasource->CTESubQuery() : nullptr;
        // Renaming goes through the CTE's own subquery, not this datasource. Text that yields no
        // identifier leaves the name unchanged.
        if (CTE && FObj->text() != FLoadedObject)
            if (std::unique_ptr<TastTokenIdentifier> Name = SQLContext()->MakeIdentifier(FObj->text()))
                CTE->RenameCTE(*Name);
    });
}
