// The design area inside the builder control: its panes hold the page control and both trees, the
// control's column grid follows the active SELECT, and the control's field events are raised.
#include "DesignFixture.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqQueryBuilderWidget.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QApplication>
#include <QStackedWidget>

namespace {

// Handling one event may post others, such as a layout or a delayed update, so a single pass could
// leave work behind. Three rounds let such chains run out before a test looks at the result.
void FlushEvents()
{
    for (int I = 0; I < 3; ++I) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// Follows one query through the whole control: the box in the design area, a field ticked there,
// the resulting SQL, and the current position passed between the structure tree and the grid in
// both directions.
TEST(InsideTheControl, PanesGridAndFieldEvents)
{
    // Declared before the widget and so destroyed after it, since the widget is given only a plain
    // pointer to the provider.
    std::unique_ptr<TvqBaseSyntaxProvider> Provider = CreateSyntaxProviderByName(QStringLiteral("universal"));
    auto Widget = std::make_unique<TvqQueryBuilderWidget>();
    Widget->SetSyntaxProvider(Provider.get());
    TvqMetadataContainer *C = Widget->MetadataContainer();
    auto *Customers = AddObject<TvqMetadataTable>(C, QStringLiteral("customers"));
    for (const char *Name : {"cid", "cname"})
        Customers->Fields()->AddFieldByName(
            MakeName(Widget->Builder()->Context(), QString::fromUtf8(Name)).get(), ftInteger, 0, true, false,
            QString(), QString(), QString());
    TvqDesignHost *Host = Widget->DesignHost();
    ASSERT_TRUE(Host);
    EXPECT_EQ(Widget->DesignPane(), Host->PageControl());
    // Set before the SQL, so that the box made for customers starts out with this width.
    Widget->SetDefaultTableWidth(200);
    Widget->resize(900, 600);
    Widget->show();
    Widget->SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    FlushEvents();

    TvqUnionSubQuery *Block = Widget->Builder()->RootQuery()->ActiveUnionSubQuery();
    QList<TvqDatasource *> Sources;
    Block->DatasourceGroup()->CollectDatasources(Sources);
    ASSERT_EQ(Sources.size(), 1);
    auto *Box = dynamic_cast<TvqQueryBuilderDataSourceControl *>(Sources[0]->GetControl(0));
    ASSERT_TRUE(Box);
    EXPECT_TRUE(Box->isVisible());
    // The default width is that of the content; the frame adds its width once on the left and once
    // on the right.
    EXPECT_EQ(Box->width(), 200 + 2 * TvqQueryBuilderDataSourceControl::FrameWidth);
    // The control's own grid shows the active SELECT; the panel's column pane stays hidden.
    EXPECT_EQ(Widget->ColumnsPane()->currentWidget(), Widget->ActiveGrid());
    auto *Panel = dynamic_cast<TvqUnionSubQueryTabSheet *>(Block->GetTabSheet());
    EXPECT_FALSE(Panel->GetColumnsPane()->isVisible());
    EXPECT_TRUE(Host->MetadataTree()->isVisible());

    int Adding = 0;
    // The handler counts the call and leaves the bool as it came, so the field is added.
    Widget->OnDatasourceFieldAdding = [&](TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqDatasource *,
                                          TvqMetadataField *, bool &) { ++Adding; };
    // Row 2 is "cname", as the SQL below shows; "cid" is already in the query, and toggling it
    // would take it out.
    Box->FieldsList()->ToggleRow(2);
    FlushEvents();
    // Exactly one call: toggling a row must not raise the event a second time when the box is
    // brought in line with the query.
    EXPECT_EQ(Adding, 1);
    EXPECT_EQ(Widget->SQL(), QStringLiteral("Select c.cid, c.cname From customers c"));

    // A field node of the structure tree puts the grid on its row, second column.
    TvqTreeViewQueryStructure *Tree = Host->StructureTree();
    Tree->Rebuild();
    Tree->setCurrentItem(FindNode(Tree, QStringLiteral("c.cname")));
    ASSERT_TRUE(Widget->ActiveGrid());
    // GetRowIndex counts the query's columns from 0, so the second one, c.cname, is 1. Row() and
    // SetCurrentCell, used below, number the same row 2.
    EXPECT_EQ(Widget->ActiveGrid()->GetRowIndex(), 1);
    EXPECT_EQ(Widget->ActiveGrid()->GetColIndex(), 1);
    // And back: a row made current in the grid selects its field node; a row without one (the
    // trailing empty row) the FIELDS node.
    TvqQueryBuilderSelectListControl *Grid = Widget->ActiveGrid();
    // The grid stands on c.cname at this point, so row 1 comes first and row 2 last; in this order
    // each entry really changes the current row.
    const struct
    {
        int Row;
        const char *Node;
    } Rows[] = {{1, "c.cid"}, {3, "FIELDS"}, {2, "c.cname"}};
    for (const auto &R : Rows) {
        // The tree has to follow within this call, as no events are flushed before its current
        // node is read.
        Grid->SetCurrentCell(Grid->ColumnIndex(slcAlias), R.Row);
        ASSERT_TRUE(Tree->currentItem()) << R.Row;
        EXPECT_EQ(Tree->currentItem()->text(0).toStdString(), R.Node) << R.Row;
    }
    // Selecting a node also moves the grid, as seen above; the grid still on row 2 shows that the
    // answer from the tree did not push it elsewhere.
    EXPECT_EQ(Grid->Row(), 2);
}

// The control's appearance properties reach the design pane: the background picture, the corner of
// the union bar and the link painter.
TEST(InsideTheControl, AppearancePropertiesReachTheDesignPane)
{
    std::unique_ptr<TvqBaseSyntaxProvider> Provider = CreateSyntaxProviderByName(QStringLiteral("universal"));
    auto Widget = std::make_unique<TvqQueryBuilderWidget>();
    Widget->SetSyntaxProvider(Provider.get());
    // White differs from the red picture, so a single pixel tells whether the picture covers it.
    Widget->SetBkColor(Qt::white);
    Widget->resize(900, 600);
    Widget->show();
    Widget->SetSQL(QStringLiteral("SELECT 1")); // no box over the background
    FlushEvents();
    TvqUnionSubQuery *Block = Widget->Builder()->RootQuery()->ActiveUnionSubQuery();
    auto *Panel = dynamic_cast<TvqUnionSubQueryTabSheet *>(Block->GetTabSheet());
    ASSERT_TRUE(Panel);
    TvqQueryBuilderWorkArea *Area = Panel->GetDesignArea();

    // Ten pixels square, which sets the cases below: placed at the top left it covers (3,3) but
    // not (15,15). Tiled, it covers both, and (37,52) falls on pixel (7,2) of a copy.
    QPixmap Picture(10, 10);
    Picture.fill(Qt::red);
    Widget->SetBkImage(Picture);
    struct Case
    {
        TvqBkImagePos Pos;
        QPoint At;
        QColor Expected;
    };
    const Case Cases[] = {{bkipTopLeft, {3, 3}, Qt::red},
                          {bkipTopLeft, {15, 15}, Qt::white},
                          {bkipTile, {15, 15}, Qt::red},
                          {bkipTile, {37, 52}, Qt::red}};
    for (const Case &C : Cases) {
        Widget->SetBkImagePos(C.Pos);
        // grab() paints the viewport anew, so the changed position shows without flushing events,
        // and the points count from the viewport's own corner.
        const QImage Shot = Area->viewport()->grab().toImage();
        EXPECT_EQ(Shot.pixelColor(C.At), C.Expected) << C.Pos << " " << C.At.x() << "," << C.At.y();
    }

    auto *Tab = dynamic_cast<TvqQueryTabSheet *>(Widget->Builder()->RootQuery()->GetTabSheet());
    ASSERT_TRUE(Tab);
    QWidget *Bar = Tab->GetUnionNavBar();
    const QRect Design = Panel->GetDesignAreaRect();
    const struct
    {
        TvqUnionNavBarPos Pos;
        bool Left;
        bool Top;
    } Corners[] = {{unbTopLeft, true, true},
                   {unbBottomLeft, true, false},
                   {unbBottomRight, false, false},
                   {unbTopRight, false, true}};
    for (const auto &C : Corners) {
        Widget->SetUnionNavBarPos(C.Pos);
        FlushEvents();
        // The design area's rectangle is in the panel's coordinates and the bar's position in
        // those of its parent, so the corner is converted first. mapTo needs that parent to be an
        // ancestor of the panel.
        const QRect R(Panel->mapTo(Bar->parentWidget(), Design.topLeft()), Design.size());
        // QRect::right() is the last column inside, left + width - 1, hence the + 1. With columns
        // 0 to 299 and a bar 41 wide, x is 299 + 1 - 41 = 259, and the bar ends exactly at column
        // 299.
        EXPECT_EQ(Bar->x(), C.Left ? R.left() : R.right() + 1 - Bar->width()) << C.Pos;
        // The same holds for bottom(), the last row inside the rectangle.
        EXPECT_EQ(Bar->y(), C.Top ? R.top() : R.bottom() + 1 - Bar->height()) << C.Pos;
    }

    EXPECT_EQ(Widget->LinkPainterClassName(), QStringLiteral("TvqQueryBuilderLinkPainterAccess"));
    Widget->SetLinkPainterClassName(QStringLiteral("TvqQueryBuilderLinkPainterSimple"));
    EXPECT_EQ(Widget->LinkPainterClassName(), QStringLiteral("TvqQueryBuilderLinkPainterSimple"));
    Widget->SetLinkPainterClassName(QStringLiteral("NoSuchPainter"));
    // The property reports the painter in use and not the name that was set: an unknown name ends
    // up as the Access painter, even though the simple one was in place before.
    EXPECT_EQ(Widget->LinkPainterClassName(), QStringLiteral("TvqQueryBuilderLinkPainterAccess"));
}

} // namespace
