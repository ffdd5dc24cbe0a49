// The union navigation bar floating over a subquery's design pane: a button per SELECT, an operator glyph
// between operands, brackets around nested union groups and a button that adds a SELECT. Buttons and
// brackets are dragged onto each other to rearrange the operands.
#pragma once

#include "builder/design/vqQBControls.h"
#include "builder/design/vqQBDragController.h"
#include "builder/model/vqControlInterfaces.h"

#include <QHash>
#include <QToolButton>

class TvqDesignHost;
class TvqQueryBase;
class TvqQueryTabSheet;
class TvqUnionGroup;
class TvqUnionSubQuery;

class TvqUnionNavBar : public TvqPanel
{
    Q_OBJECT
public:
    TvqUnionNavBar(TvqQueryTabSheet *Tab, TvqDesignHost *Host);
    QToolButton *AddButton() const { return FAddButton; }
    // The bar's controls in display order (operators, buttons, brackets), hidden ones included.
    QList<QWidget *> DisplayList();
    int RequiredWidth();
    // Lays the controls out and moves the bar to its corner of the active SELECT's design pane.
    void Realign();
    void SetRealignEnabled(bool Value) { FRealignEnabled = Value; }
    // The depth-first list of operands, a nested group before and again after its own operands.
    QList<TvqQueryBase *> OperandList();

private:
    void AddUnionSubQuery();
    void CollectDisplay(TvqUnionGroup *Group, QList<QWidget *> &List);
    void CollectOperands(TvqUnionGroup *Group, QList<TvqQueryBase *> &List);
    QWidget *GroupWidget(TvqUnionGroup *Group, int Kind);

    TvqQueryTabSheet *FTab;
    TvqDesignHost *FHost;
    QToolButton *FAddButton;
    bool FRealignEnabled = true;
    // The brackets (kind 0 left, 1 right) and operator (kind 2) of each nested group, made by the bar.
    QHash<QPair<TvqUnionGroup *, int>, QPointer<QWidget>> FGroupWidgets;
};

class TvqUnionButton : public QToolButton,
                       public TvqNodeControl,
                       public IvqUnionButtonControl,
                       public IvqDropTarget
{
    Q_OBJECT
public:
    TvqUnionButton(TvqUnionSubQuery *UnionSubQuery, TvqDesignHost *Host, QWidget *Parent);
    TvqUnionSubQuery *UnionSubQuery() const { return FUnionSubQuery; }

    void SetVisible(bool Visible) override { setVisible(Visible); }
    void MarkDestroying() override { FDestroying = true; }
    void DetachFromParent() override;
    void ApplyOptions(TvqQueryBuilderControlOwner *Owner) override { Q_UNUSED(Owner); }
    void SetDown(bool Value) override { setChecked(Value); }

    bool DragOverFrom(QWidget *Source, QPoint Pos) override;
    void DropFrom(QWidget *Source, QPoint Pos) override;

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    // The SELECT's menu: moves, new and copied SELECTs, brackets, removal.
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    TvqUnionSubQuery *FUnionSubQuery;
    TvqDesignHost *FHost;
    QPoint FMouseDown{-10, 0};
    bool FDragging = false;
    bool FDestroying = false;
};

// "(" or ")" of a nested union group. The bar makes it; the group's menus name it as their control.
class TvqBracket : public TvqLabel, public TvqNodeControl, public IvqDropTarget
{
    Q_OBJECT
public:
    TvqBracket(TvqUnionGroup *Group, bool Left, TvqDesignHost *Host, QWidget *Parent);
    TvqUnionGroup *Group() const { return FGroup; }
    bool IsLeft() const { return FLeft; }
    bool DragOverFrom(QWidget *Source, QPoint Pos) override;
    void DropFrom(QWidget *Source, QPoint Pos) override;
    void SetVisible(bool Visible) override { setVisible(Visible); }

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    // The bracket's moves and Remove Brackets.
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    TvqUnionGroup *FGroup;
    bool FLeft;
    TvqDesignHost *FHost;
    bool FDragging = false;
};

class TvqLeftBracket : public TvqBracket
{
    Q_OBJECT
public:
    TvqLeftBracket(TvqUnionGroup *Group, TvqDesignHost *Host, QWidget *Parent)
        : TvqBracket(Group, true, Host, Parent)
    {
    }
};

class TvqRightBracket : public TvqBracket
{
    Q_OBJECT
public:
    TvqRightBracket(TvqUnionGroup *Group, TvqDesignHost *Host, QWidget *Parent)
        : TvqBracket(Group, false, Host, Parent)
    {
    }
};

// The set operator before an operand: its first letter ("u", "e", "i"), followed by "a" for ALL.
class TvqUnionOperator : public QWidget, public TvqNodeControl, public IvqUnionOperatorControl
{
    Q_OBJECT
public:
    TvqUnionOperator(TvqQueryBase *Operand, TvqDesignHost *Host, QWidget *Parent);
    TvqQueryBase *Operand() const { return FOperand; }
    QString Caption() const { return FCaption; }
    QString Hint() const { return toolTip(); }

    void SetVisible(bool Visible) override { setVisible(Visible); }
    void MarkDestroying() override { FDestroying = true; }
    void DetachFromParent() override;
    void ApplyOptions(TvqQueryBuilderControlOwner *Owner) override { Q_UNUSED(Owner); }
    void SetOperatorText(const QString &Text) override;
    void SetAll(bool Value) override;
    // The menu of the dialect's set operators.
    void ShowMenu(QPoint ScreenPoint);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    void UpdateCaption();

    TvqQueryBase *FOperand;
    TvqDesignHost *FHost;
    QString FOperator = QStringLiteral("union");
    bool FAll = false;
    QString FCaption;
    bool FDestroying = false;
};
