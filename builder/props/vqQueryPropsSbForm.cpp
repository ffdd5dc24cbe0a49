/*
 * Moves the select mode and the row limit of one SELECT block between the parsed query and the
 * dialog's widgets. Loading looks up the block's select expression and its Sybase extender and
 * keeps plain pointers to both; applying writes through them later, so the block must still exist
 * then. The class of the extender's TopPart picks the radio button: a FIRST clause, a TOP clause,
 * or All records for anything else. Validation parses the TOP text only as a test, and applying
 * parses it again into the tree.
 */
#include "builder/props/vqQueryPropsSbForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/sybase/SybaseNodes.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TvqQueryPropsSbForm::TvqQueryPropsSbForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    AddPanel(vqCreateSelectTypePanel(this, QStringLiteral("SELECT"), FSelectType));

    auto *TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("pTop"));
    auto *PanelLayout = new QVBoxLayout(TopPanel);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    auto *Group = new QGroupBox(QStringLiteral("FETCH"), TopPanel);
    Group->setObjectName(QStringLiteral("GroupBox1"));
    PanelLayout->addWidget(Group);
    auto *Grid = new QGridLayout(Group);
    FAllRecords = vqNewRadioButton(Group, "rbAllRecords", "All records");
    FFirst = vqNewRadioButton(Group, "rbFirst", "FIRST Record");
    FTop = vqNewRadioButton(Group, "rbTop", "TOP");
    FTopEdit = vqNewLineEdit(Group, "eTop", QStringLiteral("0"));
    FStartingAt = vqNewCheckBox(Group, "cbStartingAt", "START AT");
    FStartingAtEdit = vqNewLineEdit(Group, "eStartingAt", QStringLiteral("0"));
    Grid->addWidget(FAllRecords, 0, 0);
    Grid->addWidget(FFirst, 1, 0);
    Grid->addWidget(FTop, 2, 0);
    Grid->addWidget(FTopEdit, 2, 1);
    Grid->addWidget(FStartingAt, 2, 2);
    Grid->addWidget(FStartingAtEdit, 2, 3);
    FAllRecords->setChecked(true);
    AddPanel(TopPanel);

    // A change of choice fires toggled twice, once for the button going off and once for the one
    // going on. The slot works from the current state alone, so the extra call does no harm.
    for (QRadioButton *Button : {FAllRecords, FFirst, FTop})
        connect(Button, &QRadioButton::toggled, this, &TvqQueryPropsSbForm::rbTopClick);
    connect(FStartingAt, &QCheckBox::toggled, this, &TvqQueryPropsSbForm::rbTopClick);
    // All records was checked before the signals were connected, so the first enabled states are
    // set by hand.
    rbTopClick();
    // The keys are paths of the object names given above, so renaming pTop, GroupBox1 or a button
    // means changing its key too.
    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
    Localizer()->AddProperty(QStringLiteral("pTop.GroupBox1.rbAllRecords.Caption"));
    Localizer()->AddProperty(QStringLiteral("pTop.GroupBox1.rbFirst.Caption"));
}

void TvqQueryPropsSbForm::rbTopClick()
{
    FTopEdit->setEnabled(FTop->isChecked());
    FStartingAt->setEnabled(FTop->isChecked());
    FStartingAtEdit->setEnabled(FTop->isChecked() && FStartingAt->isChecked());
}

void TvqQueryPropsSbForm::LoadFromObject()
{
    TvqQBPropertiesForm::LoadFromObject();
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    // Null when the block has no Sybase extender: the form then shows All records, and applying
    // leaves the row limit alone.
    FExtender =
        FSelect ? dynamic_cast<TSybaseSubQuerySelectExpressionExtender *>(FSelect->Extender()) : nullptr;
    vqLoadSelectMode(FSelect, FSelectType);
    TSQLSubQueryTopPart *Part = FExtender ? FExtender->TopPart.get() : nullptr;
    auto *Top = dynamic_cast<TSQLSubQueryTopRows *>(Part);
    if (dynamic_cast<TSQLSubQueryFirstSkipClause *>(Part))
        FFirst->setChecked(true);
    else if (Top)
        FTop->setChecked(true);
    else
        FAllRecords->setChecked(true);
    if (Top) {
        TSQLBuilder *Builder = SQLContext()->DefaultSQLBuilder();
        FTopEdit->setText(Top->Count ? Top->Count->GetSQL(Builder) : QString());
        FStartingAt->setChecked(Top->Start);
        if (Top->Start)
            FStartingAtEdit->setText(Top->Start->GetSQL(Builder));
    }
    // toggled fires only on a change, so a load that leaves the buttons as they were still needs
    // this call.
    rbTopClick();
    adjustSize();
}

void TvqQueryPropsSbForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    // A dialog that was not accepted is left unchecked, so bad text cannot get in the way of
    // cancelling.
    if (ModalResult() != QDialog::Accepted || !FTop->isChecked())
        return;
    // A TOP that is no expression would be written as "Top" alone, and a negative count the server
    // refuses.
    const QString TopText = FTopEdit->text().trimmed();
    // Matches a bare signed number such as "-5" or "+ 3", which gets the row count check first;
    // "5" or "@n + 1" goes straight to the parser.
    static const QRegularExpression Signed(QStringLiteral("^[+-]\\s*\\d+$"));
    if (Signed.match(TopText).hasMatch())
        vqRowCountValue(*this, TopText);
    if (!SQLContext()->ParseExpression(TopText))
        throw BadExpression(FTopEdit->text());
    if (FStartingAt->isChecked())
        vqRowCountValue(*this, FStartingAtEdit->text());
}

void TvqQueryPropsSbForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    TvqBaseSQLContext *Context = SQLContext();
    vqApplySelectMode(FSelect, Context, FSelectType);
    if (!FExtender)
        return;
    if (FAllRecords->isChecked()) {
        FExtender->TopPart.reset();
    } else if (FFirst->isChecked()) {
        if (!dynamic_cast<TSQLSubQueryFirstSkipClause *>(FExtender->TopPart.get()))
            FExtender->TopPart.reset(std::make_unique<TSQLSubQueryFirstSkipClause>(Context));
    } else {
        auto *Top = dynamic_cast<TSQLSubQueryTopRows *>(FExtender->TopPart.get());
        // A block that had FIRST or no limit gets a new TOP node, which replaces the old part; an
        // existing TOP node is kept and only its parts change.
        if (!Top)
            Top = static_cast<TSQLSubQueryTopRows *>(
                FExtender->TopPart.reset(std::make_unique<TSQLSubQueryTopRows>(Context)));
        Top->Count.reset(Context->ParseExpression(FTopEdit->text()));
        // Cleared before the box is looked at, so unchecking START AT turns TOP 10 START AT 5 into
        // TOP 10.
        Top->Start.reset();
        if (FStartingAt->isChecked())
            Top->Start.reset(Context->ParseExpression(FStartingAtEdit->text()));
    }
}
