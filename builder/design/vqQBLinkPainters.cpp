/*
 * Draws a link's line in one of three styles and keeps the table of factories from which a painter
 * is made by name. Each Paint lays the polyline first, two pixels wide when focused, then sets
 * brush and pen and puts the marks on top. Simple and the msAccess mark style mark the line's
 * ends, the others its middle segment. Paint reads Points[0] to Points[3] unchecked, so callers
 * must pass four points. A changed colour or mark style asks the design host to repaint its lines.
 */
#include "builder/design/vqQBLinkPainters.h"

#include "builder/design/vqQBDesignHost.h"

TvqQueryBuilderLinkPainter::TvqQueryBuilderLinkPainter(TvqDesignHost *Builder) : FBuilder(Builder) {}

// Field is one of the painter's own colour members, passed by reference so that each setter shares
// this test. An equal value returns early and costs no repaint; the default painter has no builder
// to tell.
void TvqQueryBuilderLinkPainter::SetColor(TColor &Field, TColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    if (FBuilder)
        FBuilder->RepaintLinks();
}

void TvqQueryBuilderLinkPainter::DrawPolyline(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points,
                                              TColor Color, int Width, int Offset)
{
    Canvas->SetPen(Color, Width);
    QVector<QPoint> Shifted = Points;
    for (QPoint &P : Shifted)
        P.ry() += Offset;
    Canvas->Polyline(Shifted);
}

void TvqQueryBuilderLinkPainter::DrawLeftBar(TvqLinkCanvas *Canvas, QPoint M, int D, int S)
{
    Canvas->Polygon({QPoint(M.x(), M.y() - S), QPoint(M.x() - D * S, M.y() - S),
                     QPoint(M.x() - D * S, M.y() + S), QPoint(M.x(), M.y() + S)});
}

void TvqQueryBuilderLinkPainter::DrawRightBar(TvqLinkCanvas *Canvas, QPoint M, int D, int S)
{
    Canvas->Polygon({QPoint(M.x(), M.y() - S), QPoint(M.x() + D * S, M.y() - S),
                     QPoint(M.x() + D * S, M.y() + S), QPoint(M.x(), M.y() + S)});
}

void TvqQueryBuilderLinkPainter::DrawDiamond(TvqLinkCanvas *Canvas, QPoint M, int S)
{
    Canvas->Polygon({QPoint(M.x(), M.y() - S), QPoint(M.x() + S, M.y()), QPoint(M.x(), M.y() + S),
                     QPoint(M.x() - S, M.y())});
}

void TvqQueryBuilderLinkPainter::DrawCentreMarks(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points,
                                                 QPoint From, QPoint To, const TvqLinkMarks &Link)
{
    // With stub ends (100, 40) and (160, 80), M is (130, 60). The left bar then covers x 123 to
    // 130 and the right bar 130 to 137, both y 53 to 67, so the two flags together make a full
    // square.
    const QPoint M((Points[1].x() + Points[2].x()) / 2, (Points[1].y() + Points[2].y()) / 2);
    // D turns the bars round when the line runs leftwards, so that the left bar stays on the side
    // of the left box.
    const int D = To.x() < From.x() ? -1 : 1;
    const int S = 7;
    if (Link.SelectAllFromLeft)
        DrawLeftBar(Canvas, M, D, S);
    if (Link.SelectAllFromRight)
        DrawRightBar(Canvas, M, D, S);
    // Comes after the bars, which would otherwise cover half of it each.
    DrawDiamond(Canvas, M, S);
}

namespace {

// The Simple style's end mark: a triangle pointing at a box that keeps all its rows, else a circle.
void SimpleEndMark(TvqLinkCanvas *Canvas, QPoint Edge, bool ExitsRight, bool SelectAll)
{
    const int X = Edge.x();
    const int Y = Edge.y();
    // D points away from the box, so the mark lies on the stub. An edge at (50, 20) exiting right
    // gives a triangle with its tip at (50, 20) and its base at x 58.
    const int D = ExitsRight ? 1 : -1;
    if (SelectAll)
        Canvas->Polygon({QPoint(X, Y), QPoint(X + 8 * D, Y - 4), QPoint(X + 8 * D, Y + 4)});
    else
        Canvas->Ellipse(X, Y - 4, X + 8 * D, Y + 4);
}

// Smaller than the Simple mark: the triangle is 4 deep and 8 high, the circle 4 across.
void AccessEndMark(TvqLinkCanvas *Canvas, QPoint Edge, bool ExitsRight, bool Triangle)
{
    const int X = Edge.x();
    const int Y = Edge.y();
    const int D = ExitsRight ? 1 : -1;
    if (Triangle)
        Canvas->Polygon({QPoint(X, Y), QPoint(X + 4 * D, Y - 4), QPoint(X + 4 * D, Y + 4)});
    else
        Canvas->Ellipse(X, Y - 2, X + 4 * D, Y + 2);
}

} // namespace

void TvqQueryBuilderLinkPainterSimple::Paint(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points,
                                             bool Focused, bool LeftExitsRight, bool RightExitsRight,
                                             const TvqLinkMarks &Link)
{
    DrawPolyline(Canvas, Points, FLinkColor, Focused ? 2 : 1, 0);
    Canvas->SetBrush(FLinkShapesColor);
    Canvas->SetPen(FLinkColor, 1);
    SimpleEndMark(Canvas, Points[0], LeftExitsRight, Link.SelectAllFromLeft);
    SimpleEndMark(Canvas, Points[3], RightExitsRight, Link.SelectAllFromRight);
}

void TvqQueryBuilderLinkPainterMSSQL::Paint(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points,
                                            bool Focused, bool LeftExitsRight, bool RightExitsRight,
                                            const TvqLinkMarks &Link)
{
    Q_UNUSED(LeftExitsRight);
    Q_UNUSED(RightExitsRight);
    DrawPolyline(Canvas, Points, FLinkColor, Focused ? 2 : 1, 0);
    // An unfocused mark takes the painter's mark colour.
    Canvas->SetBrush(Focused ? FLinkColorFocused : MarkColor());
    Canvas->SetPen(FLinkBorderColor, 1);
    // The direction comes from the box edges here, while the Access painter passes the stub ends.
    // They can differ: edges at x 100 and 110 run right, but their stubs at 115 and 95 run left.
    DrawCentreMarks(Canvas, Points, Points[0], Points[3], Link);
}

void TvqQueryBuilderLinkPainterAccess::SetMarkStyle(TvqMarkStyle Value)
{
    if (FMarkStyle == Value)
        return;
    FMarkStyle = Value;
    if (FBuilder)
        FBuilder->RepaintLinks();
}

void TvqQueryBuilderLinkPainterAccess::Paint(TvqLinkCanvas *Canvas, const QVector<QPoint> &Points,
                                             bool Focused, bool LeftExitsRight, bool RightExitsRight,
                                             const TvqLinkMarks &Link)
{
    DrawPolyline(Canvas, Points, FLinkColor, Focused ? 2 : 1, 0);
    // A cardinality of 0 draws nothing and any value other than 0 and 1 counts as many. The stub
    // is drawn over again at width 2.
    auto Cardinality = [&](int Value, QPoint Edge, QPoint Stub) {
        if (Value == 0)
            return;
        Canvas->SetPen(FLinkColor, 2);
        Canvas->Polyline({Edge, Stub});
        const QString Name =
            Value == 1 ? QStringLiteral("VQQBLINKCARDINALITYONE") : QStringLiteral("VQQBLINKCARDINALITYMANY");
        const QSize Size = Canvas->BitmapSize(Name);
        // Centres the bitmap over the stub, 4 pixels above it: for a stub from (100, 50) to (120,
        // 50) and a 10 by 12 bitmap, the corner is (105, 34).
        Canvas->DrawBitmap(Name, (Edge.x() + Stub.x()) / 2 - Size.width() / 2, Edge.y() - Size.height() - 4);
    };
    Cardinality(Link.LeftCardinality, Points[0], Points[1]);
    Cardinality(Link.RightCardinality, Points[3], Points[2]);
    if (FMarkStyle == msAccess) {
        Canvas->SetBrush(FLinkColor);
        Canvas->SetPen(FLinkColor, 1);
        // The triangle stands at the end opposite the side that keeps all its rows, the reverse of
        // the Simple style. An end with a cardinality and no outer join gets no circle, as its
        // thick stub already marks it.
        if (Link.SelectAllFromRight || Link.LeftCardinality == 0)
            AccessEndMark(Canvas, Points[0], LeftExitsRight, Link.SelectAllFromRight);
        if (Link.SelectAllFromLeft || Link.RightCardinality == 0)
            AccessEndMark(Canvas, Points[3], RightExitsRight, Link.SelectAllFromLeft);
        return;
    }
    Canvas->SetBrush(Focused ? MarkColorFocused() : MarkColor());
    Canvas->SetPen(FLinkColor, 1);
    DrawCentreMarks(Canvas, Points, Points[1], Points[2], Link);
}

TvqQueryBuilderLinkPainters::TvqQueryBuilderLinkPainters()
{
    // Registered in the constructor, these three precede any class added later, so a later entry
    // under the same name is listed but never created.
    Register(QStringLiteral("TvqQueryBuilderLinkPainterSimple"),
             [](TvqDesignHost *B) { return std::make_unique<TvqQueryBuilderLinkPainterSimple>(B); });
    Register(QStringLiteral("TvqQueryBuilderLinkPainterMSSQL"),
             [](TvqDesignHost *B) { return std::make_unique<TvqQueryBuilderLinkPainterMSSQL>(B); });
    Register(QStringLiteral("TvqQueryBuilderLinkPainterAccess"),
             [](TvqDesignHost *B) { return std::make_unique<TvqQueryBuilderLinkPainterAccess>(B); });
}

TvqQueryBuilderLinkPainters &TvqQueryBuilderLinkPainters::Instance()
{
    static TvqQueryBuilderLinkPainters Registry;
    return Registry;
}

void TvqQueryBuilderLinkPainters::Register(const QString &ClassName, TFactory Factory)
{
    FClasses.emplace_back(ClassName, std::move(Factory));
}

QStringList TvqQueryBuilderLinkPainters::ClassNames() const
{
    QStringList Names;
    for (const auto &Entry : FClasses)
        Names << Entry.first;
    return Names;
}

std::unique_ptr<TvqQueryBuilderLinkPainter>
TvqQueryBuilderLinkPainters::CreatePainter(const QString &Name, TvqDesignHost *Builder) const
{
    for (const auto &Entry : FClasses)
        if (Entry.first == Name)
            return Entry.second(Builder);
    return std::make_unique<TvqQueryBuilderLinkPainterAccess>(Builder);
}

TvqQueryBuilderLinkPainter *TvqQueryBuilderLinkPainters::DefaultPainter()
{
    // One painter shared by all callers, which must not delete it; a colour set on it applies to
    // every line it draws.
    static TvqQueryBuilderLinkPainterAccess Painter(nullptr);
    return &Painter;
}
