/*
 * Builds and reads the controls that the query-properties forms have in common. The create
 * functions lay out named widgets under Qt parents, which own them, and hand plain pointers back
 * through small structs. The forms pass these structs to the load and apply functions, which
 * translate between the checked button and the mode node of a SELECT block. The row-count
 * functions check typed text and raise the form's own exception on bad input, so callers get no
 * error result to test.
 */
#include "builder/props/vqQueryPropsParts.h"

#include "builder/dialogs/vqQBPropertiesForm.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <limits>

// Name and Caption are read as Latin-1, so text outside that set would come out garbled.
QCheckBox *vqNewCheckBox(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Box = new QCheckBox(QString::fromLatin1(Caption), Parent);
    Box->setObjectName(QString::fromLatin1(Name));
    return Box;
}

QRadioButton *vqNewRadioButton(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Button = new QRadioButton(QString::fromLatin1(Caption), Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    return Button;
}

QLineEdit *vqNewLineEdit(QWidget *Parent, const char *Name, const QString &Text)
{
    auto *Edit = new QLineEdit(Text, Parent);
    Edit->setObjectName(QString::fromLatin1(Name));
    return Edit;
}

TvqOptionChoice vqNewOptionChoice(QWidget *Parent, QBoxLayout *Layout, const char *const Names[3],
                                  const char *const Captions[3])
{
    // Qt makes radio buttons with the same parent exclude each other, so a second choice on the
    // same Parent would join this one unless its buttons get a group of their own.
    TvqOptionChoice Choice{vqNewCheckBox(Parent, Names[0], Captions[0]),
                           vqNewRadioButton(Parent, Names[1], Captions[1]),
                           vqNewRadioButton(Parent, Names[2], Captions[2])};
    Choice.First->setChecked(true);
    Layout->addWidget(Choice.Box);
    Layout->addWidget(Choice.First);
    Layout->addWidget(Choice.Second);
    return Choice;
}

QWidget *vqCreateSelectTypePanel(QWidget *Parent, const QString &Caption, TvqSelectTypeButtons &Buttons)
{
    auto *Panel = new QWidget(Parent);
    // The forms reach these controls by object name, as in
    // pSelectType.gbSelectType.rbNone.Caption, and the Oracle form looks up gbSelectType to add a
    // button, so a rename here must be carried over there.
    Panel->setObjectName(QStringLiteral("pSelectType"));
    auto *PanelLayout = new QVBoxLayout(Panel);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    auto *Group = new QGroupBox(Caption, Panel);
    Group->setObjectName(QStringLiteral("gbSelectType"));
    PanelLayout->addWidget(Group);
    auto *GroupLayout = new QVBoxLayout(Group);
    auto MakeButton = [&](const char *Name, const char *Text) {
        QRadioButton *Button = vqNewRadioButton(Group, Name, Text);
        GroupLayout->addWidget(Button);
        return Button;
    };
    Buttons.None = MakeButton("rbNone", "Default");
    Buttons.Distinct = MakeButton("rbDistinct", "DISTINCT");
    Buttons.All = MakeButton("rbAll", "ALL");
    Buttons.None->setChecked(true);
    return Panel;
}

void vqLoadSelectMode(const TSQLSubQuerySelectExpression *Select, const TvqSelectTypeButtons &Buttons)
{
    // A null Select counts as having no mode: both casts below give null and rbNone is checked.
    TSQLSubQuerySelectMode *Mode = Select ? Select->SelectMode.get() : nullptr;
    if (dynamic_cast<TSQLSubQuerySelectModeAll *>(Mode))
        Buttons.All->setChecked(true);
    else if (dynamic_cast<TSQLSubQuerySelectModeDistinct *>(Mode))
        Buttons.Distinct->setChecked(true);
    else
        Buttons.None->setChecked(true);
}

void vqApplySelectMode(TSQLSubQuerySelectExpression *Select, TastContextBase *Context,
                       const TvqSelectTypeButtons &Buttons)
{
    if (!Select)
        return;
    // The node is replaced even when the mode stays the same, so no pointer to the old one may be
    // kept across this call.
    if (Buttons.Distinct->isChecked())
        Select->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(Context));
    else if (Buttons.All->isChecked())
        Select->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(Context));
    else
        Select->SelectMode.reset();
}

QWidget *vqCreateLimitPanel(QWidget *Parent, TvqLimitControls &Controls)
{
    static const char *const Names[] = {"cbLimit", "LIMIT", "eLimit", "cbOffset", "OFFSET", "eOffset"};
    return vqCreateLimitPanel(Parent, "GroupBox4", Names, Controls);
}

QWidget *vqCreateLimitPanel(QWidget *Parent, const char *GroupName, const char *const Names[6],
                            TvqLimitControls &Controls)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(QStringLiteral("pTop"));
    auto *PanelLayout = new QVBoxLayout(Panel);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    auto *Group = new QGroupBox(Panel);
    Group->setObjectName(QString::fromLatin1(GroupName));
    PanelLayout->addWidget(Group);
    auto *Row = new QHBoxLayout(Group);
    // Check and Edit are references to pointers, so each call fills the fields of Controls
    // directly.
    auto MakePair = [&](const char *const Pair[3], QCheckBox *&Check, QLineEdit *&Edit) {
        Check = vqNewCheckBox(Group, Pair[0], Pair[1]);
        Edit = vqNewLineEdit(Group, Pair[2], QStringLiteral("0"));
        Row->addWidget(Check);
        Row->addWidget(Edit, 1);
    };
    // Names is two runs of three: entries 0 to 2 describe the count, and Names + 3 starts at the
    // offset's box name.
    MakePair(Names, Controls.Limit, Controls.LimitEdit);
    MakePair(Names + 3, Controls.Offset, Controls.OffsetEdit);
    return Panel;
}

std::uint64_t vqRowCountValue(const TvqQBPropertiesForm &Form, const QString &Text, std::uint64_t Maximum)
{
    bool Ok = false;
    const qulonglong Value = Text.trimmed().toULongLong(&Ok);
    // Ok is false for empty, non-numeric or overflowing text, and a leading sign is refused
    // separately. With Maximum 2147483647, " 12 " gives 12, while 3000000000 converts but is too
    // large and raises.
    if (!Ok || Value > Maximum || Text.trimmed().startsWith(u'-') || Text.trimmed().startsWith(u'+'))
        throw Form.NotAnInteger(Text);
    return Value;
}

void vqCheckRowLimitEdit(const TvqQBPropertiesForm &Form, const QLineEdit *Edit)
{
    const QString Text = Edit->text().trimmed();
    // Text that is just a number, signed or not, is settled by its range and not tried as an
    // expression, where -5 might pass. So 10 is accepted, -5 and 9223372036854775808 raise, and
    // 5+5 goes to the parser.
    static const QRegularExpression Number(QStringLiteral("^[+-]?[0-9]+$"));
    if (Number.match(Text).hasMatch())
        vqRowCountValue(Form, Text, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    else if (!Form.SQLContext()->ParseExpression(Text))
        throw Form.BadExpression(Edit->text());
}
