/*
 * Shows the union of one subquery as a row of operators, brackets and SELECT buttons, and lets the
 * user regroup it by dragging them. Realign derives the row anew from the model, reuses or makes
 * the widgets of each nested group, and places the bar in the corner the settings name. A drag
 * runs through the host's drag controller; DragOverFrom accepts or refuses a source, and DropFrom
 * turns the drop into model calls inside RearrangeOperands. An operator belongs to the operand
 * after it, so drops on a SELECT button may also have to hand operator texts on.
 */
#include "builder/design/vqQBUnionNavBar.h"

#include "builder/design/vqQBCanvas.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBTabs.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionGroup.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

QFont BarFont()
{
    QFont F(QStringLiteral("Arial"));
    F.setBold(true);
    F.setPointSize(13);
    return F;
}

// Walks up from W itself. The result is null for a widget that has been detached from its bar, so
// callers test it.
TvqUnionNavBar *BarOf(QWidget *W)
{
    for (; W; W = W->parentWidget())
        if (auto *Bar = qobject_cast<TvqUnionNavBar *>(W))
            return Bar;
    return nullptr;
}

// The operands of a drop keep their bar still; a group left empty goes afterwards.
template <class F> void RearrangeOperands(QWidget *Target, TvqSubQuery *Query, F &&Move)
{
    // Looked up before the move, since the move may detach or remove Target.
    TvqUnionNavBar *Bar = BarOf(Target);
    if (Bar)
        Bar->SetRealignEnabled(false);
    try {
        if (Query)
            vqInUpdate(Query, Move);
        else
            Move();
    } catch (...) {
        // Without this a failed move would leave Realign returning early from then on, and the bar
        // would no longer follow the model.
        if (Bar)
            Bar->SetRealignEnabled(true);
        throw;
    }
    if (Query) {
        // The empty groups are collected first and deleted afterwards, so that the walk does not
        // step through item lists that a deletion is changing.
        QList<TvqUnionGroup *> Empty;
        QList<TvqQueryBase *> Stack{Query};
        while (!Stack.isEmpty()) {
            auto *G = dynamic_cast<TvqUnionGroup *>(Stack.takeLast());
            if (!G)
                continue;
            // The subquery is itself the outermost group and stays even when it has no items.
            if (G != Query && G->GetCount() == 0)
                Empty.append(G);
            for (int I = 0; I < G->GetCount(); ++I)
                Stack.append(G->GetItem(I));
        }
        for (TvqUnionGroup *G : Empty)
            G->Delete();
    }
    // Realign calls made during the move returned early, so one layout here stands for them all
    // and sees the final structure.
    if (Bar) {
        Bar->SetRealignEnabled(true);
        Bar->Realign();
    }
}

bool IsFirst(TvqQueryBase *Q)
{
    return Q->UnionGroup() && Q->UnionGroup()->IndexOf(Q) == 0;
}

int PositionIn(TvqUnionGroup *Group, TvqQueryBase *Q)
{
    return Group ? Group->IndexOf(Q) : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Bar

TvqUnionNavBar::TvqUnionNavBar(TvqQueryTabSheet *Tab, TvqDesignHost *Host)
    : TvqPanel(Tab), FTab(Tab), FHost(Host)
{
    setAutoFillBackground(true);
    resize(40, 24);
    FAddButton = new QToolButton(this);
    FAddButton->setObjectName(QStringLiteral("AddUnionButton"));
    FAddButton->setAutoRaise(true);
    FAddButton->setFixedSize(16, 16);
    FAddButton->setIcon(QIcon(vqBuilderBitmap(QStringLiteral("VQQBUNION_ADD"))));
    connect(FAddButton, &QToolButton::clicked, this, &TvqUnionNavBar::AddUnionSubQuery);
}

// A nested group is listed twice, before and after its contents, so its entries mark its two
// brackets. For A, (B, C), D with the group G the list is A, G, B, C, G, D: indexOf(G) is 1, the
// left bracket, and lastIndexOf(G) is 4, the right one. The drop handlers compare these positions
// to tell from which side an operand comes.
void TvqUnionNavBar::CollectOperands(TvqUnionGroup *Group, QList<TvqQueryBase *> &List)
{
    for (int I = 0; I < Group->GetCount(); ++I) {
        TvqQueryBase *Q = Group->GetItem(I);
        if (auto *Nested = dynamic_cast<TvqUnionGroup *>(Q)) {
            List.append(Nested);
            CollectOperands(Nested, List);
        }
        List.append(Q);
    }
}

QList<TvqQueryBase *> TvqUnionNavBar::OperandList()
{
    QList<TvqQueryBase *> List;
    CollectOperands(FTab->SubQuery(), List);
    return List;
}

// Kind 0 is the left bracket, 1 the right bracket and any other value the operator. A widget is
// made at the first request and kept under its group and kind. The slot is a QPointer, so it reads
// null once the widget is deleted and the next request makes a new one.
QWidget *TvqUnionNavBar::GroupWidget(TvqUnionGroup *Group, int Kind)
{
    QPointer<QWidget> &Slot = FGroupWidgets[qMakePair(Group, Kind)];
    if (!Slot) {
        if (Kind == 0)
            Slot = new TvqLeftBracket(Group, FHost, this);
        else if (Kind == 1)
            Slot = new TvqRightBracket(Group, FHost, this);
        else
            Slot = new TvqUnionOperator(Group, FHost, this);
        Slot->show();
    }
    return Slot;
}

// Appends the widgets in the order they stand in the bar. A, (B, C) gives operator and button of
// A, operator of the group, left bracket, operator and button of B, operator and button of C,
// right bracket. Widgets that are hidden are listed too; the layout skips them.
void TvqUnionNavBar::CollectDisplay(TvqUnionGroup *Group, QList<QWidget *> &List)
{
    for (int I = 0; I < Group->GetCount(); ++I) {
        TvqQueryBase *Q = Group->GetItem(I);
        if (auto *U = dynamic_cast<TvqUnionSubQuery *>(Q)) {
            if (auto *Operator = dynamic_cast<QWidget *>(U->GetUnionOperatorControl()))
                List.append(Operator);
            if (auto *Button = dynamic_cast<QWidget *>(U->GetUnionButton()))
                List.append(Button);
        } else if (auto *Nested = dynamic_cast<TvqUnionGroup *>(Q)) {
            auto *Operator = static_cast<TvqUnionOperator *>(GroupWidget(Nested, 2));
            // The first operand of a group has nothing before it to be joined to, so its operator
            // is hidden but still kept in the list, which keeps Realign from deleting it.
            Operator->setVisible(I > 0);
            // A group with no union expression passes an empty text, which SetOperatorText shows
            // as "union".
            Operator->SetOperatorText(Nested->UnionExpression() ? Nested->GetUnionOperatorText() : QString());
            List.append(Operator);
            List.append(GroupWidget(Nested, 0));
            CollectDisplay(Nested, List);
            List.append(GroupWidget(Nested, 1));
        }
    }
}

QList<QWidget *> TvqUnionNavBar::DisplayList()
{
    QList<QWidget *> List;
    // The operator controls are brought up to date before they are collected, so that the list
    // holds the current ones.
    for (TvqQueryBase *Q : OperandList())
        if (dynamic_cast<TvqUnionSubQuery *>(Q))
            Q->UpdateUnionOperatorControl();
    CollectDisplay(FTab->SubQuery(), List);
    return List;
}

// Starts from 3 pixels of slack. With one visible 21 pixel SELECT button and the 16 pixel add
// button the result is 3 + 21 + 17 = 41.
int TvqUnionNavBar::RequiredWidth()
{
    int Width = 3;
    // isVisibleTo tells whether a widget would show if the bar did, so the width also comes out
    // right while the bar itself is hidden.
    for (QWidget *W : DisplayList())
        if (W->isVisibleTo(this))
            Width += W->width();
    if (FAddButton->isVisibleTo(this))
        Width += FAddButton->width() + 1;
    return Width;
}

// Does nothing while a drop is being carried out or while the tab or its query is being destroyed,
// when the model can't be walked. Otherwise it can be called at any time and as often as needed,
// since it takes everything from the model and the settings.
void TvqUnionNavBar::Realign()
{
    TvqSubQuery *Query = FTab->SubQuery();
    if (!FRealignEnabled || FTab->Destroying() || !Query || Query->IsDestroying())
        return;
    TvqBaseSyntaxProvider *Provider = Query->Context() ? Query->Context()->SyntaxProvider() : nullptr;
    // A nested subquery and the main query are governed by separate abilities of the SQL dialect.
    // Without a syntax provider no union can be added.
    FAddButton->setEnabled(Provider && (Query->IsSubQuery() ? Provider->SupportsUnionsInSubQueries()
                                                            : Provider->SupportsUnions()));
    const QList<QWidget *> List = DisplayList();
    // Brackets and operators of groups that are gone go with them, once the event that removed the group
    // (perhaps one of their own) has been handled.
    for (auto It = FGroupWidgets.begin(); It != FGroupWidgets.end();) {
        if (!It.value() || !List.contains(It.value())) {
            if (QWidget *Gone = It.value()) {
                Gone->hide();
                Gone->deleteLater();
            }
            // erase returns the following entry, so only the other branch advances the iterator.
            It = FGroupWidgets.erase(It);
        } else {
            ++It;
        }
    }
    const QRect Client = ClientRect();
    int X = Client.left();
    for (QWidget *W : List) {
        if (!W->isVisibleTo(this))
            continue;
        // Brackets take the full height of the bar, SELECT buttons stand at its top, and operators
        // are centred one pixel low.
        if (qobject_cast<TvqBracket *>(W))
            W->setGeometry(X, Client.top(), W->width(), Client.height());
        else if (qobject_cast<TvqUnionButton *>(W))
            W->move(X, Client.top());
        else
            W->move(X, (Client.height() - W->height()) / 2 + 1);
        X += W->width();
    }
    if (FAddButton->isVisibleTo(this))
        FAddButton->move(X + 1, (Client.height() - FAddButton->height()) / 2 + 1);
    // Measured after the loop that removes stale widgets and after the visibility of the operators
    // is set, as both decide the width. The height is the one given in the constructor unless
    // something else resized the bar.
    const int W = RequiredWidth();
    const int H = height();
    // The whole tab serves as reference when there is no active SELECT or it has no sheet.
    // Otherwise the design area of that sheet is used, mapped to the coordinates of the tab, in
    // which the bar is placed.
    QRect Ref = FTab->rect();
    if (TvqUnionSubQuery *Active = Query->ActiveUnionSubQuery())
        if (auto *Panel = dynamic_cast<TvqUnionSubQueryTabSheet *>(Active->GetTabSheet()))
            Ref = QRect(vqMapWidgetPoint(Panel, FTab, Panel->GetDesignAreaRect().topLeft()),
                        Panel->GetDesignAreaRect().size());
    QPoint At;
    switch (FHost->Settings().UnionNavBarPos) {
    case unbTopRight:
        // QRect::right() is the last column inside the rectangle, hence the + 1. In a reference
        // 800 wide from 0, a bar 41 wide starts at 799 + 1 - 41 = 759 and ends at 799. The bottom
        // positions are worked out the same way.
        At = QPoint(Ref.right() + 1 - W, Ref.top());
        break;
    case unbTopLeft:
        At = Ref.topLeft();
        break;
    case unbBottomRight:
        At = QPoint(Ref.right() + 1 - W, Ref.bottom() + 1 - H);
        break;
    case unbBottomLeft:
        At = QPoint(Ref.left(), Ref.bottom() + 1 - H);
        break;
    }
    setGeometry(QRect(At, QSize(W, H)));
    // The bar overlaps the design area and has to stay above its sibling widgets.
    raise();
}

void TvqUnionNavBar::AddUnionSubQuery()
{
    TvqSubQuery *Query = FTab->SubQuery();
    TvqUnionSubQuery *Active = Query->ActiveUnionSubQuery();
    // The new SELECT joins the group of the active one, so it lands inside the same brackets; with
    // no active SELECT it goes to the outermost group.
    TvqUnionGroup *Group = Active && Active->UnionGroup() ? Active->UnionGroup() : Query;
    TvqUnionSubQuery *New = nullptr;
    vqInUpdate(Group, [&] { New = Group->AddUnionSubQuery(); });
    // Activated only after the update bracket has closed, when the new SELECT is fully part of the
    // query.
    if (New)
        Query->SetActiveUnionSubQuery(New);
}

// ---------------------------------------------------------------------------------------------------
// Union button

TvqUnionButton::TvqUnionButton(TvqUnionSubQuery *UnionSubQuery, TvqDesignHost *Host, QWidget *Parent)
    : QToolButton(Parent), FUnionSubQuery(UnionSubQuery), FHost(Host)
{
    setObjectName(QStringLiteral("UnionButton"));
    setFont(BarFont());
    setText(vqLocalizedMessage("vqQBUnionButtonCaption"));
    setFixedSize(21, 21);
    setCheckable(true);
    // Qt unchecks the other auto-exclusive buttons of the same parent, so the bar needs no code to
    // clear the previously active one.
    setAutoExclusive(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (!FDestroying && FUnionSubQuery->SubQuery())
            FUnionSubQuery->SubQuery()->SetActiveUnionSubQuery(FUnionSubQuery);
    });
}

// Without a parent the button is no longer deleted along with the bar, so whoever holds it has to
// free it.
void TvqUnionButton::DetachFromParent()
{
    hide();
    setParent(nullptr);
}

// The click is raised on the press, so the SELECT becomes active before a drag can start. Neither
// the press nor the release reaches the base class for the left button, which would raise a second
// click.
void TvqUnionButton::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton) {
        setChecked(true);
        click();
        FMouseDown = Event->position().toPoint();
        return;
    }
    QToolButton::mousePressEvent(Event);
}

void TvqUnionButton::mouseMoveEvent(QMouseEvent *Event)
{
    if (FDragging) {
        FHost->DragController()->MouseMove(Event->globalPosition().toPoint());
        return;
    }
    // An x of -10 marks that no press is being tracked; a real press lies inside the button and
    // can't have it.
    if (!(Event->buttons() & Qt::LeftButton) || FMouseDown.x() == -10)
        return;
    const QPoint D = Event->position().toPoint() - FMouseDown;
    // Both tests mean a distance of 5 pixels or more: a move by (4, 4) is still a click, (5, 0) or
    // (0, -5) starts the drag. The moves after that go to the drag controller.
    if (std::abs(D.x()) > 4 || std::abs(D.y()) >= 5) {
        FHost->DragController()->BeginDrag(this);
        FDragging = true;
    }
}

void TvqUnionButton::mouseReleaseEvent(QMouseEvent *Event)
{
    FMouseDown = QPoint(-10, 0);
    if (FDragging) {
        // Cleared before the controller is told, so that whatever it does on the release finds the
        // button no longer dragging.
        FDragging = false;
        FHost->DragController()->MouseRelease(Event->globalPosition().toPoint());
    }
}

// Qt would by default treat the second press as a normal one. Taking it here avoids another click,
// and as the press point stays unset, moving the mouse after a double click starts no drag.
void TvqUnionButton::mouseDoubleClickEvent(QMouseEvent *Event)
{
    Q_UNUSED(Event);
    FUnionSubQuery->ShowProperties();
}

void TvqUnionButton::contextMenuEvent(QContextMenuEvent *Event)
{
    Event->accept();
    if (!FDestroying && FUnionSubQuery->GetPopupMenu(this))
        FHost->PopupOver(this, Event->globalPos());
}

// Any SELECT button is accepted, even this one, whose drop does nothing. A bracket of this
// SELECT's own group can come here to shrink the group; a bracket of a sibling group can come only
// from the side it faces. In A, (B, C), D the left bracket may go to A (0 < 1) but not to D (2 < 1
// fails), and the right bracket only to D.
bool TvqUnionButton::DragOverFrom(QWidget *Source, QPoint Pos)
{
    Q_UNUSED(Pos);
    if (qobject_cast<TvqUnionButton *>(Source))
        return true;
    auto *Bracket = qobject_cast<TvqBracket *>(Source);
    if (!Bracket)
        return false;
    TvqUnionGroup *G = Bracket->Group();
    TvqUnionGroup *Mine = FUnionSubQuery->UnionGroup();
    if (G == Mine)
        return true;
    if (G->UnionGroup() != Mine)
        return false;
    const int T = PositionIn(Mine, FUnionSubQuery);
    const int Gi = PositionIn(Mine, G);
    return Bracket->IsLeft() ? T < Gi : T > Gi;
}

void TvqUnionButton::DropFrom(QWidget *Source, QPoint Pos)
{
    Q_UNUSED(Pos);
    TvqUnionSubQuery *T = FUnionSubQuery;
    TvqUnionNavBar *Bar = BarOf(this);
    if (auto *Button = qobject_cast<TvqUnionButton *>(Source)) {
        TvqUnionSubQuery *S = Button->UnionSubQuery();
        if (S == T || !Bar)
            return;
        // The order is read before anything moves, as it decides on which side of the target the
        // dragged SELECT goes. In A, B, C, dropping C on A gives C, A, B, and dropping A on C
        // gives B, C, A.
        const QList<TvqQueryBase *> List = Bar->OperandList();
        const int A = int(List.indexOf(T));
        const int B = int(List.indexOf(S));
        RearrangeOperands(this, T->SubQuery(), [&] {
            if (A < B) {
                // The target stops being first and now needs an operator, so it takes that of the
                // SELECT moving ahead of it: B dropped on A in "A union B" gives "B union A".
                if (IsFirst(T))
                    T->SetUnionOperatorText(S->GetUnionOperatorText());
                T->InsertBefore(S);
            } else {
                // When the first operand leaves its place, the second becomes first and its
                // operator no longer shows. The moving SELECT takes that operator, so it is not
                // lost.
                if (IsFirst(S) && S->UnionGroup()->GetCount() > 1)
                    S->SetUnionOperatorText(S->UnionGroup()->GetItem(1)->GetUnionOperatorText());
                T->InsertAfter(S);
            }
        });
        return;
    }
    auto *Bracket = qobject_cast<TvqBracket *>(Source);
    if (!Bracket)
        return;
    TvqUnionGroup *G = Bracket->Group();
    RearrangeOperands(this, T->SubQuery(), [&] {
        if (Bracket->IsLeft()) {
            // The operator before the left bracket belongs to the group, and the first item's own
            // is hidden. Once the bracket moves, the first item may no longer be first in the
            // group, so it gets the group's operator beforehand.
            if (G->GetCount() > 0)
                G->GetItem(0)->SetUnionOperatorText(G->GetUnionOperatorText());
            // The group shrinks past T, and the item after T becomes its first, so that item's
            // operator becomes the group's. With the left bracket dropped on B, "A union (B except
            // C)" becomes "A union B except (C)". If T is the last item the group keeps its
            // operator.
            if (G == T->UnionGroup()) {
                const int Next = G->IndexOf(T) + 1;
                if (Next < G->GetCount())
                    G->SetUnionOperatorText(G->GetItem(Next)->GetUnionOperatorText());
                G->ShrinkLeftTo(T);
            } else {
                // T becomes the first item, so its operator has to stand before the bracket. It is
                // read before the expansion changes the structure: "A union (B except C)" with the
                // bracket dropped on A gives "(A union B except C)".
                const QString Text = T->GetUnionOperatorText();
                G->ExpandLeftTo(T);
                G->SetUnionOperatorText(Text);
            }
        } else if (G == T->UnionGroup()) {
            // Moving a right bracket leaves the operators alone, as each operand keeps the one in
            // front of it.
            G->ShrinkRightTo(T);
        } else {
            G->ExpandRightTo(T);
        }
    });
}

// ---------------------------------------------------------------------------------------------------
// Brackets

TvqBracket::TvqBracket(TvqUnionGroup *Group, bool Left, TvqDesignHost *Host, QWidget *Parent)
    : TvqLabel(Parent), FGroup(Group), FLeft(Left), FHost(Host)
{
    setObjectName(Left ? QStringLiteral("LeftBracket") : QStringLiteral("RightBracket"));
    setFont(BarFont());
    setAlignment(Qt::AlignCenter);
    setText(Left ? QStringLiteral("(") : QStringLiteral(")"));
    resize(10, 24);
}

// The left press is not passed on to the label. Handling it here keeps the following moves and the
// release coming to this bracket.
void TvqBracket::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        FDragging = false;
}

void TvqBracket::mouseMoveEvent(QMouseEvent *Event)
{
    if (!(Event->buttons() & Qt::LeftButton))
        return;
    // A bracket has no click action, so the drag starts with the first move, with no minimum
    // distance as for the SELECT buttons.
    if (!FDragging) {
        FHost->DragController()->BeginDrag(this);
        FDragging = true;
    }
    FHost->DragController()->MouseMove(Event->globalPosition().toPoint());
}

void TvqBracket::mouseReleaseEvent(QMouseEvent *Event)
{
    if (!FDragging)
        return;
    FDragging = false;
    FHost->DragController()->MouseRelease(Event->globalPosition().toPoint());
}

void TvqBracket::contextMenuEvent(QContextMenuEvent *Event)
{
    Event->accept();
    if (FLeft ? FGroup->BuildLeftBracketPopupMenu(this) : FGroup->BuildRightBracketPopupMenu(this))
        FHost->Builder()->PopupAt(Event->globalPos());
}

// Brackets of the same side must belong to sibling groups, and the dragged one must be moving
// outwards: in (A), (B) the left bracket of the second group may go to the left bracket of the
// first, not the other way round. Brackets of opposite sides fit only when the dragged one belongs
// to the group directly around this one, which then shrinks past it.
bool TvqBracket::DragOverFrom(QWidget *Source, QPoint Pos)
{
    Q_UNUSED(Pos);
    if (Source == this || qobject_cast<TvqUnionButton *>(Source))
        return true;
    auto *Other = qobject_cast<TvqBracket *>(Source);
    if (!Other)
        return false;
    TvqUnionGroup *G = Other->Group();
    TvqUnionGroup *Parent = FGroup->UnionGroup();
    if (Other->IsLeft() == FLeft) {
        if (!Parent || G->UnionGroup() != Parent)
            return false;
        const int T = PositionIn(Parent, FGroup);
        const int Gi = PositionIn(Parent, G);
        return FLeft ? T < Gi : Gi < T;
    }
    return G == Parent;
}

void TvqBracket::DropFrom(QWidget *Source, QPoint Pos)
{
    Q_UNUSED(Pos);
    if (Source == this)
        return;
    TvqUnionGroup *T = FGroup;
    TvqUnionNavBar *Bar = BarOf(this);
    if (auto *Button = qobject_cast<TvqUnionButton *>(Source)) {
        TvqUnionSubQuery *S = Button->UnionSubQuery();
        const QList<TvqQueryBase *> List = Bar ? Bar->OperandList() : QList<TvqQueryBase *>();
        // The two list entries of the group stand for its brackets, so each bracket compares with
        // its own.
        const int BracketPos = FLeft ? int(List.indexOf(T)) : int(List.lastIndexOf(T));
        const int SPos = int(List.indexOf(S));
        RearrangeOperands(this, T->SubQuery(), [&] {
            // The SELECT crosses the bracket it is dropped on. In A, (B, C), D the brackets are at
            // 1 and 4: A (0) on the left bracket enters as first item, B (2) on it goes out before
            // the group, D (5) on the right bracket enters, and C (3) on it goes out after the
            // group.
            if (FLeft) {
                if (BracketPos < SPos) {
                    T->InsertBefore(S);
                } else {
                    S->SetUnionGroup(T);
                    // Joining the group does not by itself put the SELECT first, so it is then
                    // moved to the front, next to the bracket.
                    T->MoveItem(T->IndexOf(S), 0);
                }
            } else if (SPos > BracketPos) {
                S->SetUnionGroup(T);
            } else {
                T->InsertAfter(S);
            }
        });
        return;
    }
    auto *Other = qobject_cast<TvqBracket *>(Source);
    if (!Other)
        return;
    TvqUnionGroup *G = Other->Group();
    // Decided before the move, which can change the groups' parents. A bracket of the surrounding
    // group shrinks that group; a bracket of a sibling group expands it to take this group in.
    const bool Parent = G == T->UnionGroup();
    RearrangeOperands(this, T->SubQuery(), [&] {
        if (Other->IsLeft())
            Parent ? G->ShrinkLeftTo(T) : G->ExpandLeftTo(T);
        else
            Parent ? G->ShrinkRightTo(T) : G->ExpandRightTo(T);
    });
}

// ---------------------------------------------------------------------------------------------------
// Operator

TvqUnionOperator::TvqUnionOperator(TvqQueryBase *Operand, TvqDesignHost *Host, QWidget *Parent)
    : QWidget(Parent), FOperand(Operand), FHost(Host)
{
    setObjectName(QStringLiteral("UnionOperator"));
    setFont(BarFont());
    setFixedSize(16, 16);
    UpdateCaption();
}

void TvqUnionOperator::DetachFromParent()
{
    hide();
    setParent(nullptr);
}

// The caption is the first letter of the operator, followed by "a" for ALL: "union" shows as "u",
// and with ALL as "ua". The full words are in the tool tip.
void TvqUnionOperator::UpdateCaption()
{
    const QString Word = FOperator.toLower();
    FCaption = Word.left(1) + (FAll ? QStringLiteral("a") : QString());
    setToolTip(FAll ? Word + QStringLiteral(" all") : Word);
    update();
}

// A blank text counts as "union". "Union All" is split into the word "Union" and the ALL flag, so
// UpdateCaption can show both.
void TvqUnionOperator::SetOperatorText(const QString &Text)
{
    QString Word = Text.trimmed().isEmpty() ? QStringLiteral("union") : Text.trimmed();
    bool All = FAll;
    // A text of the form "Union All" carries its ALL flag.
    if (Word.endsWith(QStringLiteral(" all"), Qt::CaseInsensitive)) {
        Word.chop(4);
        All = true;
    }
    // Realign itself sets the text of group operators through CollectDisplay. Stopping here when
    // nothing changed keeps each layout from queueing another one without end.
    if (Word == FOperator && All == FAll)
        return;
    FOperator = Word;
    FAll = All;
    UpdateCaption();
    // The bar lays itself out again once the current change is through.
    if (TvqUnionNavBar *Bar = BarOf(this); Bar && !FDestroying)
        QMetaObject::invokeMethod(
            Bar, [Bar] { Bar->Realign(); }, Qt::QueuedConnection);
}

void TvqUnionOperator::SetAll(bool Value)
{
    if (FAll == Value)
        return;
    FAll = Value;
    UpdateCaption();
}

void TvqUnionOperator::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    if (FDestroying)
        return;
    QPainter P(this);
    P.fillRect(rect(), palette().color(QPalette::Button));
    P.setPen(palette().color(QPalette::ButtonText));
    // Qt draws a one pixel outline one pixel beyond the width and height given, so the rectangle
    // is made smaller to keep the right and bottom edges inside the widget.
    P.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont F = font();
    // A pixel size replaces the large font of the bar, so that two letters fit into the 16 pixel
    // square.
    F.setPixelSize(10);
    P.setFont(F);
    P.drawText(rect(), Qt::AlignCenter, FCaption);
}

void TvqUnionOperator::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && Event->modifiers() == Qt::NoModifier)
        ShowMenu(Event->globalPosition().toPoint());
}

// Fills the builder's popup menu with the operators of the SQL dialect, flagging the current one
// without regard to case. Nothing is shown without a syntax provider.
void TvqUnionOperator::ShowMenu(QPoint ScreenPoint)
{
    TvqBaseSyntaxProvider *Provider = FOperand->Context() ? FOperand->Context()->SyntaxProvider() : nullptr;
    if (!Provider)
        return;
    QStringList Operators;
    Provider->GetUnionOperators(Operators);
    // The menu actions hold the operand and not this widget, since a layout may have replaced the
    // operator by the time an item is chosen.
    TvqQueryBase *Operand = FOperand;
    const QString Current = Operand->GetUnionOperatorText();
    TvqQueryBuilder *B = FHost->Builder();
    B->ClearPopupMenu();
    // The operators are SQL keywords and show as such ("UNION ALL"), not as words of a language.
    for (const QString &Text : Operators)
        B->AddPopupMenuItem(
            nullptr, Text.toUpper(), [Operand, Text](TvqMenuItem *) { Operand->SetUnionOperatorText(Text); },
            false, Text.compare(Current, Qt::CaseInsensitive) == 0);
    B->DoValidatePopupMenu(Operand, this);
    B->PopupAt(ScreenPoint);
}
