// A headless builder on a chosen dialect, and a user stand-in that drives modal dialogs and records the
// messages they show.
#pragma once

#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QDialog;
class QWidget;
class TvqBaseSyntaxProvider;
class TvqDatasource;
class TvqLink;
class TvqUnionSubQuery;

class DialogsFixture : public ::testing::Test
{
protected:
    DialogsFixture();
    ~DialogsFixture() override;

    // Switches the builder to the dialect registered under Name (the builder's SQL is cleared).
    void UseDialect(const QString &Name);
    TvqUnionSubQuery *FirstUnion() const;
    QList<TvqDatasource *> Datasources() const;
    QList<TvqLink *> Links() const;
    // The builder's SQL on one line (line breaks and runs of spaces become one space).
    QString Sql();

    // Every modal run shows the dialog and plays Script on it; a dialog still open afterwards is
    // cancelled, as a user who gives up would.
    void OnModal(std::function<void(QDialog *)> Script);
    // Messages the dialogs showed, in order.
    QStringList Messages;

    // Sets Sql, opens a TForm on the first SELECT block, lets Change edit it, then closes it with OK as
    // the user would: validation (refusals go to Messages), and the apply when it passed.
    template <class TForm> void EditInForm(const char *Sql, const std::function<void(TForm &)> &Change)
    {
        Builder->SetSQL(QString::fromUtf8(Sql));
        Messages.clear();
        TForm Form;
        Form.SetEditedObject(FirstUnion(), Builder->Context());
        Form.LoadFromObject();
        Change(Form);
        Form.done(QDialog::Accepted);
        if (Messages.isEmpty()) {
            Form.ApplyToObject();
            FirstUnion()->Changed();
        }
    }

    std::unique_ptr<TvqBaseSyntaxProvider> Provider;
    std::unique_ptr<TvqQueryBuilder> Builder;
};

// Clicks the child button named Name of Dialog.
void ClickButton(QWidget *Dialog, const char *Name);
