/*
 * Routes, paints and edits the line that stands for one link between two datasource boxes.
 * UpdatePosition turns the two field rows into a bounding rectangle in the pane's content
 * coordinates and four points relative to its corner; hit testing, repainting and drawing all rely
 * on that pair, so it must run again whenever a box or row moves. User actions go through the link
 * itself, and the ones that change or remove it do nothing when the builder's options deny link
 * manipulations.
 */
#include "builder/design/vqQBLinkControl.h"

#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>

// FPoints holds edge, stub, stub, edge from the left end to the right. The points mean nothing
// until UpdatePosition has found both boxes.
TvqQueryBuilderLinkControl::TvqQueryBuilderLinkControl(TvqLink *Link, TvqDesignHost *Host,
                                                       TvqQueryBuilderWorkArea *Area)
    : FLink(Link), FHost(Host), FArea(Area), FPoints(4)
{
    if (FArea)
        FArea->AddLine(this);
}

TvqQueryBuilderLinkControl::~TvqQueryBuilderLinkControl()
{
    DetachFromParent();
}

void TvqQueryBuilderLinkControl::DetachFromParent()
{
    if (!FArea)
        return;
    // Must come before FArea is cleared, since Invalidate reaches the pane through it. A second
    // call, such as the destructor's after an explicit detach, returns at the top.
    Invalidate();
    FArea->RemoveLine(this);
    FArea = nullptr;
}

void TvqQueryBuilderLinkControl::SetVisible(bool Visible)
{
    FVisible = Visible;
    Invalidate();
}

void TvqQueryBuilderLinkControl::Invalidate() const
{
    if (FArea)
        FArea->InvalidateContent(FBounds);
}

void TvqQueryBuilderLinkControl::ApplyOptions(TvqQueryBuilderControlOwner *Owner)
{
    Q_UNUSED(Owner);
    UpdatePosition();
    Invalidate();
}

namespace {

// Gives null while the datasource or its box is going away, or before controls exist.
// UpdatePosition then keeps the previous route.
TvqQueryBuilderDataSourceControl *LiveBox(TvqDatasource *D)
{
    if (!D || D->IsDestroying() || !D->ControlsCreated())
        return nullptr;
    auto *Box = dynamic_cast<TvqQueryBuilderDataSourceControl *>(D->GetControl(0));
    return Box && !Box->Destroying() ? Box : nullptr;
}

// The end rectangle of a link in the pane's content coordinates: the field row's top and bottom, the
// box's outer left and right edges (right exclusive).
struct TEnd
{
    int Left, Top, Right, Bottom;
};

TEnd EndRect(TvqQueryBuilderDataSourceControl *Box, const TSQLObjectColumn *Field)
{
    const QRect Outer = Box->ContentGeometry();
    const QRect Row = Box->GetFieldRect(Field);
    // Row is relative to the box's client area: a box at 100 with a client origin of 20 and a row
    // at 30, 16 high, gives top 150 and bottom 166.
    const int ClientTop = Outer.top() + Box->ClientOrigin().y();
    return TEnd{Outer.left(), ClientTop + Row.top(), Outer.left() + Outer.width(),
                ClientTop + Row.top() + Row.height()};
}

} // namespace

void TvqQueryBuilderLinkControl::UpdatePosition()
{
    // Repaints the old place of the line; the call at the end repaints the new one. Dropping
    // either would leave a stale or missing line.
    Invalidate();
    TvqQueryBuilderDataSourceControl *LeftBox = LiveBox(FLink->LeftDatasource());
    TvqQueryBuilderDataSourceControl *RightBox = LiveBox(FLink->RightDatasource());
    if (!LeftBox || !RightBox)
        return;
    const TEnd L = EndRect(LeftBox, FLink->LeftField());
    const TEnd R = EndRect(RightBox, FLink->RightField());
    int X = 0;
    int W = 0;
    // The boxes stand apart, so the line spans the gap: a left box ending at 100 and a right box
    // starting at 200 give X 100 and W 100, with the ends facing each other.
    if (R.Left > L.Right) {
        X = L.Right;
        W = R.Left - L.Right;
        FLeftExitsRight = true;
        FRightExitsRight = false;
    } else if (L.Left > R.Right) {
        X = R.Right;
        W = L.Left - R.Right;
        FLeftExitsRight = false;
        FRightExitsRight = true;
    } else if (std::abs(L.Left - R.Left) <= std::abs(L.Right - R.Right)) {
        // The boxes overlap in x, so both ends leave on the side whose edges lie closer, with 16
        // more for the stubs. Left edges 100 and 110 with right edges 200 and 260 choose the left
        // side: X is 84 and W is 26.
        X = qMin(L.Left, R.Left) - 16;
        W = qMax(L.Left, R.Left) - X;
        FLeftExitsRight = false;
        FRightExitsRight = false;
    } else {
        X = qMin(L.Right, R.Right);
        W = qMax(L.Right, R.Right) + 16 - X;
        FLeftExitsRight = true;
        FRightExitsRight = true;
    }
    // In a narrow gap the 16 long stubs pass each other, so the span grows to hold both. A gap
    // from 100 to 106 becomes X 90 and W 26, reaching from the right end's stub at 90 to the left
    // end's at 116.
    if (W < 16) {
        X = X + W - 16;
        W = 32 - W;
    }
    const int Top = qMin(L.Top, R.Top);
    const int H = qMax(L.Bottom, R.Bottom) - Top;
    // Leaves 4 spare on the left, right and bottom and 20 on top.
    FBounds = QRect(X - 4, Top - 20, W + 8, H + 24);
    // Sets an end at the middle height of its field row, and its stub 16 further out on the side
    // where it leaves the box. Both are stored relative to FBounds, which must be set by now.
    auto EdgeAndStub = [&](const TEnd &E, bool ExitsRight, QPoint &Edge, QPoint &Stub) {
        const int Y = (E.Top + E.Bottom) / 2 - FBounds.top();
        const int EdgeX = (ExitsRight ? E.Right : E.Left) - FBounds.left();
        Edge = QPoint(EdgeX, Y);
        Stub = QPoint(ExitsRight ? EdgeX + 16 : EdgeX - 16, Y);
    };
    EdgeAndStub(L, FLeftExitsRight, FPoints[0], FPoints[1]);
    EdgeAndStub(R, FRightExitsRight, FPoints[3], FPoints[2]);
    Invalidate();
}

// Returns the index of the first segment within Distance of P, or -1. Vertical and horizontal
// segments are tested directly, and there the tolerance applies across the segment, not beyond its
// ends.
int TvqQueryBuilderLinkControl::HitSegment(const QVector<QPoint> &Points, QPoint P, int Distance)
{
    for (int I = 0; I + 1 < Points.size(); ++I) {
        const QPoint A = Points[I];
        const QPoint B = Points[I + 1];
        if (A.x() == B.x()) {
            if (P.y() >= qMin(A.y(), B.y()) && P.y() <= qMax(A.y(), B.y()) &&
                std::abs(P.x() - A.x()) <= Distance)
                return I;
            continue;
        }
        if (A.y() == B.y()) {
            if (P.x() >= qMin(A.x(), B.x()) && P.x() <= qMax(A.x(), B.x()) &&
                std::abs(P.y() - A.y()) <= Distance)
                return I;
            continue;
        }
        // A slanted segment: sampled along its longer axis, the nearer half kept at each step.
        const bool AlongX = std::abs(B.x() - A.x()) >= std::abs(B.y() - A.y());
        // Distance from P to the segment's point at coordinate V, as the sum of the x and y
        // differences. On (0, 0) to (10, 5), V = 4 gives T = 0.6 and Other = 2, so P = (4, 4) is 2
        // away. The divisor is not zero, as equal x or y was handled above.
        auto At = [&](int V) {
            const double T =
                AlongX ? double(V - B.x()) / (A.x() - B.x()) : double(V - B.y()) / (A.y() - B.y());
            const int Other =
                int(std::nearbyint(AlongX ? B.y() + T * (A.y() - B.y()) : B.x() + T * (A.x() - B.x())));
            return AlongX ? std::abs(V - P.x()) + std::abs(Other - P.y())
                          : std::abs(V - P.y()) + std::abs(Other - P.x());
        };
        int Low = AlongX ? qMin(A.x(), B.x()) : qMin(A.y(), B.y());
        int High = AlongX ? qMax(A.x(), B.x()) : qMax(A.y(), B.y());
        int LastNext = Distance + 1;
        while (true) {
            const int Mid = (Low + High) / 2;
            const int Here = At(Mid);
            if (Here <= Distance)
                return I;
            // Comparing neighbors tells which way the distance falls, and so which half to keep;
            // on a tie the lower half stays.
            LastNext = At(Mid + 1);
            if (High - Low <= 0)
                break;
            if (LastNext < Here)
                Low = qMin(Mid + 1, High);
            else
                High = Mid;
        }
        if (LastNext <= Distance)
            return I;
    }
    return -1;
}

bool TvqQueryBuilderLinkControl::HitTest(QPoint ContentPoint) const
{
    // The bounds reject most points cheaply. The point is then made relative to them, because
    // FPoints is.
    return Visible() && FBounds.contains(ContentPoint) &&
           HitSegment(FPoints, ContentPoint - FBounds.topLeft(), 6) >= 0;
}

TvqLinkMarks TvqQueryBuilderLinkControl::Marks() const
{
    TvqLinkMarks Marks;
    Marks.SelectAllFromLeft = FLink->SelectAllFromLeft();
    Marks.SelectAllFromRight = FLink->SelectAllFromRight();
    // A key field on one end makes that end "one" and the other "many".
    auto IsKey = [](const TSQLObjectColumn *Column) {
        return Column && Column->MetadataField() && Column->MetadataField()->PrimaryKey();
    };
    const bool LeftKey = IsKey(FLink->LeftField());
    const bool RightKey = IsKey(FLink->RightField());
    // Here 1 stands for "one" and 2 for "many": a key only on the left gives 1 and 2, keys on both
    // ends give 1 and 1. With no key at all the marks keep their defaults.
    if (LeftKey != RightKey) {
        Marks.LeftCardinality = LeftKey ? 1 : 2;
        Marks.RightCardinality = RightKey ? 1 : 2;
    } else if (LeftKey) {
        Marks.LeftCardinality = Marks.RightCardinality = 1;
    }
    return Marks;
}

void TvqQueryBuilderLinkControl::Paint(QPainter *Painter, QPoint Origin, bool Focused) const
{
    if (!Visible())
        return;
    TvqQueryBuilderLinkPainter *LinkPainter =
        FHost && FHost->LinkPainter() ? FHost->LinkPainter() : TvqQueryBuilderLinkPainters::DefaultPainter();
    Painter->save();
    // Moves the painter to the bounds' corner as seen from Origin: bounds at (300, 200) with
    // Origin (100, 50) shift by (200, 150), and the relative points then fit as they are.
    Painter->translate(FBounds.topLeft() - Origin);
    TvqPainterCanvas Canvas(Painter);
    LinkPainter->Paint(&Canvas, FPoints, Focused, FLeftExitsRight, FRightExitsRight, Marks());
    Painter->restore();
}

namespace {

bool Denied(TvqLink *Link)
{
    // A link without a builder has no options to consult and counts as not denied.
    TvqQueryBuilder *B = Link->Builder();
    return B && B->LinkOptions()->LinkManipulations() == lmDeny;
}

// Asks OnLinkDeleting and frees the link when it agrees. The line goes with it.
void DeleteLink(TvqDesignHost *Host, TvqLink *Link)
{
    bool Allow = true;
    if (Host && Host->OnLinkDeleting)
        Host->OnLinkDeleting(Host, Link->Group() ? Link->Group()->UnionSubQuery() : nullptr, Link, Allow);
    if (Allow)
        Link->Delete();
}

} // namespace

void TvqQueryBuilderLinkControl::KeyDelete()
{
    if (Denied(FLink))
        return;
    DeleteLink(FHost, FLink);
}

void TvqQueryBuilderLinkControl::DoubleClick()
{
    if (Denied(FLink))
        return;
    TvqLink *Link = FLink;
    Link->ShowProperties();
    // A link left without a join condition after its properties were shown is deleted directly,
    // without asking OnLinkDeleting.
    if (!Link->IsDestroying() && !Link->GetJoinCondition())
        Link->Delete();
}

void TvqQueryBuilderLinkControl::ShowPopup(QPoint ScreenPoint)
{
    if (Denied(FLink) || !FHost)
        return;
    // Locals for the menu actions to capture by value, so that "Remove" works without this line,
    // which goes away together with the link.
    TvqLink *Link = FLink;
    TvqDesignHost *Host = FHost;
    TvqQueryBuilder *B = Host->Builder();
    B->ClearPopupMenu();
    // "Remove" asks OnLinkDeleting as the Delete key does.
    B->AddPopupMenuItem(nullptr, vqLocalizedMessage("vqQBRemove"),
                        [Host, Link](TvqMenuItem *) { DeleteLink(Host, Link); });
    B->AddPopupMenuItem(nullptr, QStringLiteral("-"), nullptr);
    TvqBaseSyntaxProvider *Provider = Link->Context() ? Link->Context()->SyntaxProvider() : nullptr;
    // The "select all rows" items appear for a join link, or for another kind when the syntax can
    // write an outer join with the plus or asterisk notation.
    if (Link->Kind() == TvqLink::JoinLink ||
        (Provider && (Provider->SupportsPlusOuterJoin() || Provider->SupportsAsteriskOuterJoin()))) {
        auto Caption = [](TvqDatasource *D) {
            return vqLocalizedFormat("vqQBSelectAllRowsFrom", {D ? D->Caption() : QString()});
        };
        B->AddPopupMenuItem(
            nullptr, Caption(Link->LeftDatasource()), [this](TvqMenuItem *) { SwitchSelectAll(true); }, false,
            Link->SelectAllFromLeft());
        B->AddPopupMenuItem(
            nullptr, Caption(Link->RightDatasource()), [this](TvqMenuItem *) { SwitchSelectAll(false); },
            false, Link->SelectAllFromRight());
        B->AddPopupMenuItem(nullptr, QStringLiteral("-"), nullptr);
    }
    B->AddPopupMenuItem(
        nullptr, vqLocalizedMessage("vqQBEdit"), [Link](TvqMenuItem *) { Link->ShowProperties(); }, true);
    // Called once the menu is complete and before it opens, so a handler sees all the items.
    B->DoValidatePopupMenu(Link, this);
    B->PopupAt(ScreenPoint);
}

// Toggles the outer side: a side that is set is simply cleared, and setting one may clear the
// other.
void TvqQueryBuilderLinkControl::SwitchSelectAll(bool Left)
{
    TvqLink *Link = FLink;
    vqInUpdate(Link, [&] {
        const bool Set = Left ? Link->SelectAllFromLeft() : Link->SelectAllFromRight();
        if (Set) {
            Left ? Link->SetSelectAllFromLeft(false) : Link->SetSelectAllFromRight(false);
            return;
        }
        TvqBaseSyntaxProvider *Provider = Link->Context() ? Link->Context()->SyntaxProvider() : nullptr;
        // Both sides may be set together only on a join whose syntax has right and full outer
        // joins. With left set, turning right on then gives both; otherwise left is cleared first
        // and only right remains.
        const bool BothWays = Link->Kind() == TvqLink::JoinLink && Provider &&
                              Provider->SupportsRightOuterJoin() && Provider->SupportsFullOuterJoin();
        if (!BothWays)
            Left ? Link->SetSelectAllFromRight(false) : Link->SetSelectAllFromLeft(false);
        Left ? Link->SetSelectAllFromLeft(true) : Link->SetSelectAllFromRight(true);
    });
    // Told after the bracket has closed, when both flags have their final values.
    if (Link->ChangeParent())
        Link->ChangeParent()->Changed();
    Invalidate();
}
