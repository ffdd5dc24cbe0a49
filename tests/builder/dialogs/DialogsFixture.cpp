/*
 * Runs a query builder and its dialogs without a person at the screen. Errors are collected in a
 * list, and each modal run is replaced by a script that can press buttons by name. Both go through
 * static hooks shared by the whole process, so they are set for one test and cleared when it ends.
 */
#include "DialogsFixture.h"

#include "builder/dialogs/vqDialogHooks.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QTest>

DialogsFixture::DialogsFixture() : Builder(std::make_unique<TvqQueryBuilder>())
{
    UseDialect(QStringLiteral("universal"));
    TvqDialogHooks::ShowError = [this](QWidget *, const QString &Text) { Messages << Text; };
}

DialogsFixture::~DialogsFixture()
{
    // The hooks go first because the error hook captures this fixture.
    TvqDialogHooks::RunModal = nullptr;
    TvqDialogHooks::ShowError = nullptr;
    Builder.reset();
    QCoreApplication::sendPostedEvents();
}

void DialogsFixture::UseDialect(const QString &Name)
{
    std::unique_ptr<TvqBaseSyntaxProvider> Next = CreateSyntaxProviderByName(Name);
    ASSERT_TRUE(Next) << Name.toStdString();
    // The builder moves to the new provider before the assignment below frees the old one; the
    // other order would leave it pointing at a destroyed object.
    Builder->SetSyntaxProvider(Next.get());
    Provider = std::move(Next);
}

TvqUnionSubQuery *DialogsFixture::FirstUnion() const
{
    return Builder->RootQuery()->GetFirstUnionSubQuery();
}

QList<TvqDatasource *> DialogsFixture::Datasources() const
{
    QList<TvqDatasource *> List;
    for (TvqUnionSubQuery *Union : Builder->RootQuery()->UnionSubQueries())
        Union->DatasourceGroup()->CollectDatasources(List);
    return List;
}

QList<TvqLink *> DialogsFixture::Links() const
{
    QList<TvqLink *> List;
    for (TvqUnionSubQuery *Union : Builder->RootQuery()->UnionSubQueries())
        Union->DatasourceGroup()->CollectLinks(List);
    return List;
}

QString DialogsFixture::Sql()
{
    return Builder->GetSQL().simplified();
}

void DialogsFixture::OnModal(std::function<void(QDialog *)> Script)
{
    TvqDialogHooks::RunModal = [Script](QDialog *Dialog) {
        Dialog->show();
        Script(Dialog);
        // A script that pressed OK has already hidden the dialog, so its accepted result survives.
        if (Dialog->isVisible())
            Dialog->reject();
        return Dialog->result();
    };
}

void ClickButton(QWidget *Dialog, const char *Name)
{
    auto *Button = Dialog->findChild<QAbstractButton *>(QString::fromLatin1(Name));
    ASSERT_TRUE(Button) << Name;
    QTest::mouseClick(Button, Qt::LeftButton);
}
