// Pieces the query-properties dialogs share: the SELECT type group, the LIMIT/OFFSET row, and the
// reading of a row-count number.
#pragma once

#include <QString>
#include <cstdint>

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;
class TastContextBase;
class TvqQBPropertiesForm;
class TSQLSubQuerySelectExpression;

// Controls with their object names (the localizer's paths) and captions.
QCheckBox *vqNewCheckBox(QWidget *Parent, const char *Name, const char *Caption);
QRadioButton *vqNewRadioButton(QWidget *Parent, const char *Name, const char *Caption);
QLineEdit *vqNewLineEdit(QWidget *Parent, const char *Name, const QString &Text = QString());

// A check box followed by a choice of two radio buttons, added to Layout; the first one is chosen.
struct TvqOptionChoice
{
    QCheckBox *Box = nullptr;
    QRadioButton *First = nullptr;
    QRadioButton *Second = nullptr;
};
TvqOptionChoice vqNewOptionChoice(QWidget *Parent, QBoxLayout *Layout, const char *const Names[3],
                                  const char *const Captions[3]);

struct TvqSelectTypeButtons
{
    QRadioButton *None = nullptr;
    QRadioButton *Distinct = nullptr;
    QRadioButton *All = nullptr;
};

// The panel pSelectType holding group box gbSelectType (caption Caption) with rbNone "Default",
// rbDistinct "DISTINCT" and rbAll "ALL"; rbNone checked.
QWidget *vqCreateSelectTypePanel(QWidget *Parent, const QString &Caption, TvqSelectTypeButtons &Buttons);
// No mode or a mode other than DISTINCT and ALL checks rbNone.
void vqLoadSelectMode(const TSQLSubQuerySelectExpression *Select, const TvqSelectTypeButtons &Buttons);
// rbDistinct and rbAll put a new mode node in place of the current one; rbNone leaves none.
void vqApplySelectMode(TSQLSubQuerySelectExpression *Select, TastContextBase *Context,
                       const TvqSelectTypeButtons &Buttons);

struct TvqLimitControls
{
    QCheckBox *Limit = nullptr;
    QLineEdit *LimitEdit = nullptr;
    QCheckBox *Offset = nullptr;
    QLineEdit *OffsetEdit = nullptr;
};

// The panel pTop holding group box GroupBox4 with cbLimit "LIMIT", eLimit, cbOffset "OFFSET" and
// eOffset, the edits reading "0". The form wires the enabling rules of its dialect.
QWidget *vqCreateLimitPanel(QWidget *Parent, TvqLimitControls &Controls);
// The same with the group box named GroupName and the controls named and captioned by Names: count box
// name, caption, edit name, then the same for the offset.
QWidget *vqCreateLimitPanel(QWidget *Parent, const char *GroupName, const char *const Names[6],
                            TvqLimitControls &Controls);

// The row count or offset typed in an edit of Form: a whole number from 0 up to Maximum (what the node
// holds). Anything else raises Form's NotAnInteger: a negative count would wrap round, a larger one be
// cut.
std::uint64_t vqRowCountValue(const TvqQBPropertiesForm &Form, const QString &Text,
                              std::uint64_t Maximum = UINT64_MAX);

// A row count typed in Edit of Form: a whole number from 0 up to the server's 64-bit range, or else an
// expression of Form's dialect. Anything else raises with the message the user sees: an empty or broken
// value would write broken SQL or drop the clause the user kept.
void vqCheckRowLimitEdit(const TvqQBPropertiesForm &Form, const QLineEdit *Edit);
