// The design area with three joined tables as pixels: the lines are really painted beneath the boxes.
// With LUMORA_DESIGN_SCREENSHOT set to a file name the picture is also saved there as PNG.
#include "DesignFixture.h"
#include "builder/design/vqQBCanvas.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBLinkControl.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"

#include <QImage>
#include <QPixmap>

namespace {

using Screenshot = DesignFixture;

TEST_F(Screenshot, ThreeJoinedTablesArePainted)
{
    SetSQL(QStringLiteral("SELECT c.cname, o.placed, i.price FROM customers c "
                          "INNER JOIN orders o ON o.cid = c.cid LEFT OUTER JOIN items i ON i.oid = o.oid"));
    ASSERT_EQ(Area()->Lines().size(), 2);
    Box(2)->SetContentGeometry(Box(2)->ContentGeometry().translated(-100, 140));
    Flush();
    const QImage Image = Window->grab().toImage();
    ASSERT_FALSE(Image.isNull());
    const QString File = qEnvironmentVariable("LUMORA_DESIGN_SCREENSHOT");
    if (!File.isEmpty())
        Image.save(File, "PNG");
    // A point on each line's left stub has the link colour; an empty corner the pane's background.
    const QPoint PaneOrigin = Area()->viewport()->mapTo(Window.get(), QPoint(0, 0)) - Area()->ScrollPos();
    for (TvqQueryBuilderLinkControl *Line : Area()->Lines()) {
        const QPoint OnStub =
            PaneOrigin + Line->Bounds().topLeft() + (Line->Points()[0] + Line->Points()[1]) / 2;
        EXPECT_EQ(Image.pixel(OnStub), QColor(Qt::black).rgb()) << OnStub.x() << "," << OnStub.y();
    }
    const QPoint Empty =
        PaneOrigin + QPoint(Area()->viewport()->width() - 5, Area()->viewport()->height() - 5);
    EXPECT_EQ(Image.pixel(Empty), Area()->palette().color(QPalette::Dark).rgb());
}

} // namespace
