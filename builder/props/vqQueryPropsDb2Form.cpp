/*
 * Edits the select mode and the FETCH FIRST limit of one DB2 SELECT block. LoadFromObject fills
 * the controls and stores the block, its union item and whether the clause had no count; the other
 * two methods depend on that state. ValidateInput reports bad input by throwing and changes
 * nothing, and ApplyToObject then writes the limit first and the mode second.
 */
#include "builder/props/vqQueryPropsDb2Form.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/props/vqQueryPropsParts.h"
#include "dialects/generic/GenericProviderSupport.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

TvqQueryPropsDb2Form::TvqQueryPropsDb2Form(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    auto *SelectPanel = new QWidget(this);
    SelectPanel->setObjectName(QStringLiteral("pSelectType"));
    auto *SelectLayout = new QVBoxLayout(SelectPanel);
    SelectLayout->setContentsMargins(4, 4, 4, 4);
    auto *Group = new QGroupBox(QStringLiteral("SELECT"), SelectPanel);
    Group->setObjectName(QStringLiteral("gbSelectType"));
    SelectLayout->addWidget(Group);
    auto *GroupLayout = new QVBoxLayout(Group);
    // The order of the calls is the order on screen. The buttons share the group box as parent,
    // which makes them exclude one another.
    auto MakeButton = [&](const char *Name, const char *Caption) {
        auto *Button = new QRadioButton(QString::fromLatin1(Caption), Group);
        Button->setObjectName(QString::fromLatin1(Name));
        GroupLayout->addWidget(Button);
        return Button;
    };
    FNone = MakeButton("rbNone", "Default");
    FDistinct = MakeButton("rbDistinct", "DISTINCT");
    FAll = MakeButton("rbAll", "ALL");
    FNone->setChecked(true);
    AddPanel(SelectPanel);

    auto *TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("pTop"));
    auto *TopLayout = new QVBoxLayout(TopPanel);
    TopLayout->setContentsMargins(4, 4, 4, 4);
    auto *TopGroup = new QGroupBox(TopPanel);
    TopGroup->setObjectName(QStringLiteral("GroupBox1"));
    TopLayout->addWidget(TopGroup);
    auto *RowLayout = new QHBoxLayout(TopGroup);
    FFirst = new QCheckBox(QStringLiteral("FETCH FIRST"), TopGroup);
    FFirst->setObjectName(QStringLiteral("cbFirst"));
    FFirstEdit = new QLineEdit(QStringLiteral("0"), TopGroup);
    FFirstEdit->setObjectName(QStringLiteral("eFirst"));
    FFirstEdit->setFixedWidth(53);
    RowLayout->addWidget(FFirst);
    RowLayout->addWidget(FFirstEdit);
    RowLayout->addStretch();
    AddPanel(TopPanel);
    // clicked comes only from the user and not from setChecked, so code that changes the box must
    // call cbFirstClick itself, as the constructor and LoadFromObject do.
    connect(FFirst, &QCheckBox::clicked, this, &TvqQueryPropsDb2Form::cbFirstClick);
    cbFirstClick();

    Localizer()->AddProperty(QStringLiteral("pSelectType.gbSelectType.rbNone.Caption"));
}

void TvqQueryPropsDb2Form::cbFirstClick()
{
    FFirstEdit->setEnabled(FFirst->isChecked());
}

void TvqQueryPropsDb2Form::LoadFromObject()
{
    FUnion = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = FUnion ? FUnion->GetSelectExpression() : nullptr;
    TSQLSubQuerySelectMode *Mode = FSelect ? FSelect->SelectMode.get() : nullptr;
    // The last branch takes a missing mode as well as one of any other class, and both show as
    // Default.
    if (dynamic_cast<TSQLSubQuerySelectModeAll *>(Mode))
        FAll->setChecked(true);
    else if (dynamic_cast<TSQLSubQuerySelectModeDistinct *>(Mode))
        FDistinct->setChecked(true);
    else
        FNone->setChecked(true);
    TSQLFetchFirstClause *Fetch = FSelect ? FSelect->FetchFirst.get() : nullptr;
    FFirst->setChecked(Fetch != nullptr);
    // Remembered because the edit shows 1 for a clause without a count, and the text alone can't
    // tell that from a written 1.
    FLoadedWithoutCount = Fetch && !Fetch->Count;
    // With no clause the edit keeps its earlier text, 0 on a first load.
    if (Fetch && SQLContext())
        FFirstEdit->setText(Fetch->Count ? Fetch->Count->GetSQL(SQLContext()->DefaultSQLBuilder())
                                         : QStringLiteral("1"));
    cbFirstClick();
    adjustSize();
}

void TvqQueryPropsDb2Form::ValidateInput()
{
    if (FFirst->isChecked()) {
        const QString Text = FFirstEdit->text().trimmed();
        try {
            // Called only for the exception it raises; the number is dropped. The upper bound
            // passed is the largest signed 64-bit value, 9223372036854775807.
            RowLimitNumber(Text, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
        } catch (const Exception &) {
            // Whatever the reason for the refusal, the user sees the same message with the trimmed
            // text in it.
            throw NotAnInteger(Text);
        }
        // The union check below concerns only the removal of the clause, so a checked box is done
        // here.
        return;
    }
    // True only when the group holds this one block and is itself a TvqSubQuery. A single block in
    // a nested group doesn't count as alone.
    const bool OnlyBlock = FUnion && FUnion->UnionGroup() && FUnion->UnionGroup()->GetCount() == 1 &&
                           dynamic_cast<TvqSubQuery *>(FUnion->UnionGroup());
    // The model still holds the old clause here, so FetchFirst being set while the box is
    // unchecked means the user is removing it. For a block with ORDER BY a FETCH FIRST 5 ROWS ONLY
    // in a union of two, the count is 2, OnlyBlock is false and the removal is refused.
    if (FSelect && FSelect->FetchFirst && FSelect->OrderBy && !OnlyBlock)
        throw Exception(
            Localizer()->Translate(QStringLiteral("vqQBOrderByBeforeFetchFirst"),
                                   QStringLiteral("The ORDER BY of a SELECT block in a union stands "
                                                  "only before FETCH FIRST: remove the ORDER BY first")));
}

void TvqQueryPropsDb2Form::ApplyToObject()
{
    if (!FSelect)
        return;
    if (FFirst->isChecked()) {
        const QString Text = FFirstEdit->text().trimmed();
        // All three conditions are needed. A loaded clause without a count stays so while the edit
        // reads 1; changing it to 2 gives it a count, and a clause loaded with a written 1 takes
        // the ordinary path.
        const bool KeepAsWritten = FLoadedWithoutCount && FSelect->FetchFirst && Text == u"1";
        if (!KeepAsWritten) {
            // Parsing comes before any write, so a failure here leaves both the clause and the
            // mode as they were.
            std::unique_ptr<TSQLExpressionItem> Count = SQLContext()->ParseExpression(Text);
            if (!Count)
                throw NotAnInteger(Text);
            // An existing clause node is kept and only its count replaced; a new one is made just
            // when the block had none.
            if (!FSelect->FetchFirst)
                FSelect->FetchFirst.reset(std::make_unique<TSQLFetchFirstClause>(SQLContext()));
            FSelect->FetchFirst->Count.reset(std::move(Count));
        }
    } else {
        FSelect->FetchFirst.reset();
    }
    // Default is stored as no mode node at all, which LoadFromObject reads back as Default.
    if (FDistinct->isChecked())
        FSelect->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(SQLContext()));
    else if (FAll->isChecked())
        FSelect->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(SQLContext()));
    else
        FSelect->SelectMode.reset();
}
