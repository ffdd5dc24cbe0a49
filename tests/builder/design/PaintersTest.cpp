// Each link painter's drawing, recorded through the canvas and compared with the golden lists of
// data/painters.txt; and the registry of painter classes.
#include "DesignFixture.h"
#include "builder/design/vqQBCanvas.h"
#include "builder/design/vqQBLinkPainters.h"

namespace {

// Points are written as "x,y" pairs separated by spaces, so "3,4 10,4" gives (3,4) and (10,4).
// Extra spaces between pairs are skipped, and empty text gives an empty list.
QVector<QPoint> ParsePoints(const QString &Text)
{
    QVector<QPoint> Points;
    for (const QString &Pair : Text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList XY = Pair.split(u',');
        // value() yields an empty string for a missing part and toInt() yields 0 for text that is
        // no number, so "7" is read as (7,0) instead of stopping the test.
        Points.append(QPoint(XY.value(0).toInt(), XY.value(1).toInt()));
    }
    return Points;
}

// Reads two integers separated by spaces, "1 0" giving {1, 0}. A missing number counts as 0, so an
// entry whose text is empty gives {0, 0}.
std::pair<int, int> ParsePair(const QString &Text)
{
    const QStringList Parts = Text.split(u' ', Qt::SkipEmptyParts);
    return {Parts.value(0).toInt(), Parts.value(1).toInt()};
}

TEST(Painters, RecordedDrawingMatchesTheGoldenLists)
{
    const QList<DesignEntry> Entries = ReadDesignTable(QStringLiteral("painters.txt"));
    // With no entries the loop would run zero times and the test would pass without having drawn
    // anything.
    ASSERT_FALSE(Entries.isEmpty());
    for (const DesignEntry &E : Entries) {
        std::unique_ptr<TvqQueryBuilderLinkPainter> Painter =
            TvqQueryBuilderLinkPainters::Instance().CreatePainter(E.Value(QStringLiteral("painter")),
                                                                  nullptr);
        // The cast is unchecked, so an entry with this style has to name a class that creates the
        // Access painter.
        if (E.Value(QStringLiteral("style")) == QLatin1String("EnterpriseManager"))
            static_cast<TvqQueryBuilderLinkPainterAccess *>(Painter.get())->SetMarkStyle(msEnterpriseManager);
        const auto Exits = ParsePair(E.Value(QStringLiteral("exits")));
        const auto SelectAll = ParsePair(E.Value(QStringLiteral("selectall")));
        const auto Cardinality = ParsePair(E.Value(QStringLiteral("cardinality")));
        TvqLinkMarks Marks;
        Marks.SelectAllFromLeft = SelectAll.first;
        Marks.SelectAllFromRight = SelectAll.second;
        Marks.LeftCardinality = Cardinality.first;
        Marks.RightCardinality = Cardinality.second;
        TvqRecordingCanvas Canvas;
        Painter->Paint(&Canvas, ParsePoints(E.Value(QStringLiteral("points"))),
                       E.Value(QStringLiteral("focused")) == QLatin1String("1"), Exits.first, Exits.second,
                       Marks);
        // The recorded calls are compared as one text, so their order counts as well as their
        // content.
        EXPECT_EQ(Canvas.Lines.join(u'\n').toStdString(), E.Value(QStringLiteral("draw")).toStdString())
            << "entry at line " << E.Line;
    }
}

TEST(Painters, RegistryByClassName)
{
    TvqQueryBuilderLinkPainters &Registry = TvqQueryBuilderLinkPainters::Instance();
    // Only the first three names are compared, in the registry's order; painters that follow them
    // do not affect the test.
    EXPECT_EQ(Registry.ClassNames().mid(0, 3),
              (QStringList{"TvqQueryBuilderLinkPainterSimple", "TvqQueryBuilderLinkPainterMSSQL",
                           "TvqQueryBuilderLinkPainterAccess"}));
    const struct
    {
        const char *ClassName;
        const char *Name;
    } Cases[] = {{"TvqQueryBuilderLinkPainterSimple", "Simple"},
                 {"TvqQueryBuilderLinkPainterMSSQL", "MS SQL Style"},
                 {"TvqQueryBuilderLinkPainterAccess", "Access Style"},
                 // Names compare exactly; anything unknown draws in the Access style.
                 {"tvqquerybuilderlinkpaintersimple", "Access Style"},
                 {"", "Access Style"}};
    for (const auto &C : Cases)
        EXPECT_EQ(Registry.CreatePainter(QString::fromUtf8(C.ClassName), nullptr)->GetName().toStdString(),
                  C.Name)
            << C.ClassName;
    EXPECT_EQ(TvqQueryBuilderLinkPainters::DefaultPainter()->GetName(), QStringLiteral("Access Style"));
}

} // namespace
