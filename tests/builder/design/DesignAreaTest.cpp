// Boxes and lines on the design pane: placement, line geometry following the boxes, hit testing,
// snapping, height and collapse.
#include "DesignFixture.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBLinkControl.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/dialogs/vqAddObjectForm.h"
#include "builder/dialogs/vqDialogHooks.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "fixtures/menu_script.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using DesignArea = DesignFixture;

TEST_F(DesignArea, ForeignKeyJoinShowsTwoBoxesAndOneLine)
{
    SetSQL(QStringLiteral("SELECT c.cname, o.placed FROM customers c INNER JOIN orders o ON o.cid = c.cid"));
    ASSERT_EQ(Datasources().size(), 2);
    TvqQueryBuilderDataSourceControl *C = Box(0);
    TvqQueryBuilderDataSourceControl *O = Box(1);
    ASSERT_TRUE(C && O);
    EXPECT_TRUE(C->isVisible());
    EXPECT_EQ(C->GetCaption(), QStringLiteral("c (customers)"));
    // Free places: the first box at the layout margins, the second one interval to its right.
    EXPECT_EQ(C->ContentGeometry().topLeft(), QPoint(20, 10));
    EXPECT_EQ(O->ContentGeometry().topLeft(), QPoint(20 + C->width() + 60, 10));
    EXPECT_EQ(Datasources()[1]->Left(), O->ContentGeometry().left());
    // The star row plus three fields, rows of the font height plus 5.
    EXPECT_EQ(C->FieldsList()->Count(), 4);
    EXPECT_EQ(C->ClientHeight(), 4 * C->FieldsList()->ItemHeight() + C->CollapseButton()->height());

    ASSERT_EQ(Area()->Lines().size(), 1);
    TvqQueryBuilderLinkControl *L = Line(0);
    // customers.cid (left end) to orders.cid: the line leaves the left box right and enters the right
    // box from the left, at the middle of each field's row.
    EXPECT_EQ(L->Link()->LeftDatasource(), Datasources()[0]);
    EXPECT_TRUE(L->LeftExitsRight());
    EXPECT_FALSE(L->RightExitsRight());
    const QRect Bounds = L->Bounds();
    EXPECT_EQ(Bounds.left() + L->Points()[0].x(), C->ContentGeometry().right() + 1);
    EXPECT_EQ(Bounds.left() + L->Points()[3].x(), O->ContentGeometry().left());
    EXPECT_EQ(L->Points()[1].x() - L->Points()[0].x(), 16);
    auto RowMiddle = [](TvqQueryBuilderDataSourceControl *Box, int Row) {
        const QRect R = Box->FieldsList()->ItemRect(Row);
        return Box->ContentGeometry().top() + Box->FieldsList()->y() + R.top() + R.height() / 2;
    };
    EXPECT_EQ(Bounds.top() + L->Points()[0].y(), RowMiddle(C, 1));
    EXPECT_EQ(Bounds.top() + L->Points()[3].y(), RowMiddle(O, 2));

    // Moving the right box moves the line's end with it.
    const QPoint Before = Bounds.topLeft() + L->Points()[3];
    O->SetContentGeometry(O->ContentGeometry().translated(100, 40));
    const QPoint After = L->Bounds().topLeft() + L->Points()[3];
    EXPECT_EQ(After - Before, QPoint(100, 40));
    EXPECT_EQ(Datasources()[1]->Top(), 50);
}

TEST_F(DesignArea, ALineOfNoColumnsRunsAlongTheJoinOfItsBracket)
{
    // "1 = 1" joins the bracket to the boxes before it: its line joins the boxes the valid join of the
    // bracket joins, a to c, not the box just before the bracket to its first box.
    SetSQL(QStringLiteral("SELECT 1 FROM customers a INNER JOIN customers b ON b.cid = a.cid INNER JOIN "
                          "(orders c INNER JOIN items i ON i.oid = c.oid) ON c.cid = a.cid AND 1 = 1"));
    ASSERT_EQ(Datasources().size(), 4);
    TvqQueryBuilderLinkControl *Of = nullptr;
    for (TvqQueryBuilderLinkControl *L : Area()->Lines())
        if (!L->Link()->Valid())
            Of = L;
    ASSERT_TRUE(Of);
    // Each end point of the line lies on the left or right edge of its box, within the box's height.
    auto OnEdge = [](TvqQueryBuilderDataSourceControl *Box, QPoint P) {
        const QRect G = Box->ContentGeometry();
        return (P.x() == G.left() || P.x() == G.left() + G.width()) && P.y() >= G.top() &&
               P.y() <= G.bottom();
    };
    const QPoint Left = Of->Bounds().topLeft() + Of->Points()[0];
    const QPoint Right = Of->Bounds().topLeft() + Of->Points()[3];
    EXPECT_TRUE(OnEdge(Box(0), Left)) << Left.x() << "," << Left.y();
    EXPECT_TRUE(OnEdge(Box(2), Right)) << Right.x() << "," << Right.y();
    EXPECT_FALSE(OnEdge(Box(1), Left));
}

TEST_F(DesignArea, HitTestingTheLine)
{
    SetSQL(QStringLiteral("SELECT c.cname FROM customers c INNER JOIN orders o ON o.cid = c.cid"));
    TvqQueryBuilderLinkControl *L = Line(0);
    ASSERT_TRUE(L);
    // Beside the left stub: 6 pixels away still hit, 7 fall through to what lies beneath.
    const QPoint Stub = L->Bounds().topLeft() + L->Points()[0] + QPoint(8, 0);
    EXPECT_EQ(Area()->LineAt(Stub), L);
    EXPECT_EQ(Area()->LineAt(Stub + QPoint(0, 6)), L);
    EXPECT_EQ(Area()->LineAt(Stub + QPoint(0, -7)), nullptr);
    // Segments one at a time: vertical, horizontal, slanted.
    const QVector<QPoint> Points{{0, 0}, {0, 20}, {30, 20}, {60, 50}};
    const struct
    {
        QPoint P;
        int Segment;
    } Cases[] = {{{6, 10}, 0},  {{7, 10}, -1}, {{0, 21}, 1},   {{15, 26}, 1}, {{15, 27}, -1},
                 {{45, 35}, 2}, {{48, 35}, 2}, {{52, 35}, -1}, {{60, 56}, 2}, {{60, 57}, -1}};
    for (const auto &C : Cases)
        EXPECT_EQ(TvqQueryBuilderLinkControl::HitSegment(Points, C.P, 6), C.Segment)
            << C.P.x() << "," << C.P.y();
}

TEST_F(DesignArea, BoxesSnapToTheGridAndStayInside)
{
    SetSQL(QStringLiteral("SELECT 1 FROM customers c, orders o"));
    TvqQueryBuilderDataSourceControl *C = Box(0);
    // A far box makes room to scroll.
    Box(1)->SetContentGeometry(QRect(3000, 10, Box(1)->width(), Box(1)->height()));
    Area()->horizontalScrollBar()->setValue(3);
    ASSERT_EQ(Area()->ScrollPos().x(), 3);
    // Dragged to x = 10 in the pane: content 13, snapped to 12, shown at 9.
    C->SetContentGeometry(QRect(Area()->ViewportToContent(QPoint(10, 30)), C->size()));
    EXPECT_EQ(C->pos().x(), 9);
    EXPECT_EQ(C->ContentGeometry().topLeft(), QPoint(12, 30));
    // A resize from the left keeps the right edge where it is dragged.
    EXPECT_EQ(C->SnapBounds(QRect(13, 31, C->width() + 7, C->height())),
              QRect(12, 30, C->width() + 8, C->height()));
    Host->Settings().SnapToGrid = false;
    EXPECT_EQ(C->SnapBounds(QRect(13, 31, C->width(), C->height())).topLeft(), QPoint(13, 31));
    EXPECT_EQ(C->SnapBounds(QRect(-20, -5, C->width(), C->height())).topLeft(), QPoint(0, 0));
}

TEST_F(DesignArea, HeightFollowsThePaneAndMaxTableHeight)
{
    SetSQL(QStringLiteral("SELECT 1 FROM customers"));
    TvqQueryBuilderDataSourceControl *C = Box(0);
    const int Rows = C->FieldsList()->GetItemsHeight() + C->CollapseButton()->height();
    const int Chrome = C->height() - C->ClientHeight();
    const struct
    {
        int PaneHeight;
        int MaxTable;
        int Expected;
    } Cases[] = {{300, 0, qMin(280, Chrome + Rows)}, {70, 0, 60}, {300, 50, 50}};
    for (const auto &Case : Cases) {
        Area()->resize(Area()->width(), Case.PaneHeight);
        Host->Settings().MaxTableHeight = Case.MaxTable;
        C->AdjustHeight();
        EXPECT_EQ(C->height(), Case.Expected) << Case.PaneHeight << " " << Case.MaxTable;
    }
}

TEST_F(DesignArea, CollapsedBoxHasItsMinimumHeight)
{
    SetSQL(QStringLiteral("SELECT 1 FROM customers"));
    TvqQueryBuilderDataSourceControl *C = Box(0);
    const int Expanded = C->height();
    C->CollapseButton()->click();
    EXPECT_TRUE(C->Collapsed());
    EXPECT_EQ(C->height(), C->MinHeight());
    EXPECT_EQ(C->MinHeight(), C->height() - C->ClientHeight() + C->CollapseButton()->height());
    EXPECT_FALSE(C->FieldsList()->isVisible());
    C->CollapseButton()->click();
    EXPECT_EQ(C->height(), Expanded);
}

TEST_F(DesignArea, FieldNotListedAttachesToTheCaption)
{
    SetSQL(QStringLiteral("SELECT 1 FROM customers c INNER JOIN orders o ON o.gone = c.cid"));
    ASSERT_TRUE(Line(0));
    TvqQueryBuilderDataSourceControl *O = Box(1);
    TvqLink *Link = Line(0)->Link();
    const QRect R =
        O->GetFieldRect(Link->LeftDatasource() == O->Datasource() ? Link->LeftField() : Link->RightField());
    EXPECT_EQ(R, QRect(0, -TvqQueryBuilderDataSourceControl::CaptionHeight, O->width() - 4,
                       TvqQueryBuilderDataSourceControl::CaptionHeight));
}

TEST_F(DesignArea, DoubleClickOnALineOpensItsDialogAndFreesALinkLeftWithoutCondition)
{
    struct Case
    {
        const char *Name;
        TvqLinkManipulations Manipulations;
        bool ClearCondition;
        int Dialogs;
        bool JoinKept;
    };
    const Case Cases[] = {
        {"condition kept", lmAllow, false, 1, true},
        {"condition removed", lmAllow, true, 1, false},
        {"links denied", lmDeny, true, 0, true},
    };
    for (const Case &C : Cases) {
        SetSQL(QStringLiteral("SELECT c.cname FROM customers c INNER JOIN orders o ON o.cid = c.cid"));
        Builder->LinkOptions()->SetLinkManipulations(C.Manipulations);
        TvqQueryBuilderLinkControl *L = Line(0);
        ASSERT_TRUE(L) << C.Name;
        QStringList Opened;
        Builder->PropertiesDialogRunner = [&](const QString &FormClass, TvqQueryBuilderControlOwner *Node,
                                              QPoint) {
            Opened << FormClass;
            if (auto *Link = dynamic_cast<TvqLink *>(Node); Link && C.ClearCondition)
                Link->SetJoinCondition(nullptr);
            return true;
        };
        const QPoint OnStub =
            Area()->ContentToViewport(L->Bounds().topLeft() + L->Points()[0] + QPoint(8, 0));
        QTest::mouseDClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, OnStub);
        Flush();
        EXPECT_EQ(Opened.size(), C.Dialogs) << C.Name;
        if (C.Dialogs) {
            EXPECT_EQ(Opened.first(), QStringLiteral("TvqLinkPropsForm")) << C.Name;
        }
        EXPECT_EQ(Area()->Lines().size(), C.JoinKept ? 1 : 0) << C.Name;
        EXPECT_EQ(Sql().find(" On o.cid = c.cid") != std::string::npos, C.JoinKept)
            << C.Name << ": " << Sql();
        Builder->PropertiesDialogRunner = nullptr;
        Builder->LinkOptions()->SetLinkManipulations(lmAllow);
    }
}

TEST_F(DesignArea, TheMouseComingInFocusesAnExpandedBox)
{
    SetSQL(QStringLiteral("SELECT 1 FROM customers c, orders o"));
    QApplication::setActiveWindow(Window.get());
    Box(1)->SetCollapsed(true);
    struct Case
    {
        int Box;
        bool Focused;
    };
    const Case Cases[] = {{0, true}, {1, false}}; // a collapsed box has no list to focus
    for (const Case &C : Cases) {
        Area()->setFocus();
        QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), Box(C.Box)->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(Box(C.Box), &Enter);
        EXPECT_EQ(Window->focusWidget() == Box(C.Box)->FieldsList(), C.Focused) << C.Box;
        EXPECT_EQ(Window->focusWidget() == Area(), !C.Focused) << C.Box;
    }
}

TEST_F(DesignArea, AStyleChangeKeepsABoxAtItsMinimumHeight)
{
    Builder->FieldsListOptions()->SetShowCollapseExpandButton(false);
    SetSQL(QStringLiteral("SELECT 1 FROM customers c, orders o"));
    for (QEvent::Type Type : {QEvent::StyleChange, QEvent::ThemeChange}) {
        QFont Large = Box(0)->FieldsList()->font();
        Large.setPixelSize(24);
        for (int I : {0, 1}) {
            Box(I)->FieldsList()->setFont(Large);
            Box(I)->UpdateMinHeight();
            Box(I)->SetCollapsed(I == 0);
        }
        const int OldMinimum = Box(0)->MinHeight();
        ASSERT_EQ(Box(0)->height(), OldMinimum);
        const int Other = Box(1)->height();
        ASSERT_GT(Other, OldMinimum);
        // The new metrics give smaller rows; the box at its minimum follows, the other keeps its height.
        QFont Small = Large;
        Small.setPixelSize(9);
        for (int I : {0, 1}) {
            Box(I)->FieldsList()->setFont(Small);
            QEvent Change(Type);
            QApplication::sendEvent(Box(I), &Change);
        }
        EXPECT_LT(Box(0)->MinHeight(), OldMinimum) << Type;
        EXPECT_EQ(Box(0)->height(), Box(0)->MinHeight()) << Type;
        EXPECT_EQ(Box(1)->height(), Other) << Type;
        Box(0)->SetCollapsed(false);
    }
}

// A derived table's box lists the fields its subquery puts out now: when they are made anew, the rows
// follow them (a row must never point at a field that is gone).
TEST_F(DesignArea, DerivedTableBoxFollowsItsSubquerysFields)
{
    SetSQL(QStringLiteral("SELECT x.a FROM (SELECT c.cid AS a, c.cname AS b FROM customers c) x"));
    TvqQueryBuilderDataSourceControl *X = nullptr;
    for (int I = 0; I < Datasources().size(); ++I)
        if (Datasources()[I]->GetCaption().startsWith(QLatin1Char('x')))
            X = Box(I);
    ASSERT_TRUE(X);
    const TvqMetadataFieldsList *Fields = X->Datasource()->GetFields();
    ASSERT_TRUE(Fields);
    QStringList Rows;
    for (int I = 0; I < X->FieldsList()->Count(); ++I) {
        const TvqMetadataField *Field = X->FieldsList()->Field(I);
        if (!Field)
            continue; // the "*" row
        bool Current = false;
        for (int F = 0; F < Fields->GetCount(); ++F)
            Current = Current || Fields->GetField(F) == Field;
        EXPECT_TRUE(Current) << "row " << I << " holds a field the datasource no longer has";
        if (Current)
            Rows << Field->NameStrNotQuoted();
    }
    EXPECT_EQ(Rows, (QStringList{"a", "b"}));
}

} // namespace

namespace {

// Boxes the user adds from the pane's menu (a right click on its empty lower left corner, on a dialect
// with derived tables and CTEs), the add-object dialog answered with the mouse, tabs clicked.
class AddedBoxes : public DesignFixture
{
protected:
    AddedBoxes() : Dialect(CreateSyntaxProviderByName(QStringLiteral("sql2003")))
    {
        Builder->SetSyntaxProvider(Dialect.get());
        Builder->PopupHandler = [this](TvqPopupMenu *Menu, QPoint At) { Host->ShowPopupMenu(Menu, At); };
    }
    ~AddedBoxes() override
    {
        TvqDialogHooks::RunModal = nullptr;
        Builder->SetSyntaxProvider(Provider.get());
    }

    // One step: "tab N" clicks a subquery tab; "Add Object: a, b" chooses the tables in the dialog and
    // adds them with one click; anything else is a menu path ("A > B").
    void Do(const QString &Step)
    {
        if (Step.startsWith(QLatin1String("tab "))) {
            QTabBar *Tabs = Host->PageControl()->tabBar();
            QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(Step.mid(4).toInt()).center());
            Flush();
            return;
        }
        QStringList Tables;
        QString Path = Step;
        if (Step.startsWith(QLatin1String("Add Object:"))) {
            for (const QString &Name : Step.mid(11).split(u','))
                Tables << Name.trimmed();
            Path = QStringLiteral("Add Object");
        }
        TvqDialogHooks::RunModal = [Tables](QDialog *Dialog) {
            auto *Form = qobject_cast<TvqAddObjectForm *>(Dialog);
            if (!Form)
                return int(QDialog::Rejected);
            Form->show();
            QTreeWidget *List = Form->List(TvqAddObjectForm::okTables);
            for (int I = 0; I < List->topLevelItemCount(); ++I)
                List->topLevelItem(I)->setSelected(Tables.contains(List->topLevelItem(I)->text(0)));
            QTest::mouseClick(Form->AddButton(), Qt::LeftButton);
            QTest::mouseClick(Form->CloseButton(), Qt::LeftButton);
            return Form->result();
        };
        QStringList Items;
        for (const QString &Item : Path.split(u'>'))
            Items << Item.trimmed();
        lumora::test::MenuScript Script(Items);
        QWidget *Pane = Area()->viewport();
        lumora::test::RightClick(Pane, QPoint(4, Pane->height() - 4));
        lumora::test::CloseMenus();
        Flush();
        EXPECT_TRUE(Script.Opened()) << Step.toStdString();
        EXPECT_EQ(Script.Failure().toStdString(), "") << Step.toStdString();
    }

    // The boxes of a SELECT block as "name x,y wxh", box and model told apart when they differ.
    static QStringList Places(TvqUnionSubQuery *Union)
    {
        QList<TvqDatasource *> List;
        Union->DatasourceGroup()->CollectDatasources(List);
        QStringList Texts;
        for (TvqDatasource *D : List) {
            auto *B = dynamic_cast<TvqQueryBuilderDataSourceControl *>(D->GetControl(0));
            const QRect Model(D->Left(), D->Top(), D->Width(), D->Height());
            const QRect Shown = B ? B->ContentGeometry() : QRect();
            auto Text = [](const QRect &R) {
                return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
            };
            Texts << D->GetNameInQuery() + u' ' + Text(Shown) +
                         (Shown == Model ? QString() : u'/' + Text(Model));
        }
        return Texts;
    }

    std::unique_ptr<TvqBaseSyntaxProvider> Dialect;
};

// Objects added from the pane's menu, one or many at a time, each take a free place as a dropped one
// does: no box lies over another.
TEST_F(AddedBoxes, EveryAddedObjectGetsAFreePlace)
{
    const struct
    {
        const char *Sql;
        QStringList Steps;
    } Cases[] = {
        {"SELECT cid FROM customers", {"Add Object: orders, items, customers"}},
        {"SELECT cid FROM customers", {"Add Object: orders", "Add Object: items", "Add Object: customers"}},
        {"WITH c AS (SELECT cid FROM customers) SELECT cid FROM customers",
         {"Add Common Table Expression > c",
          "Add Common Table Expression > Add New Common Table Expression"}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Steps.join(QStringLiteral(" | ")).toStdString());
        SetSQL(QString::fromUtf8(C.Sql));
        for (const QString &Step : C.Steps)
            Do(Step);
        const QStringList Shown = Places(Block());
        ASSERT_EQ(Shown.size(), C.Steps.join(u',').count(u',') + 2) << Shown.join(u'\n').toStdString();
        const QList<TvqDatasource *> List = Datasources();
        for (int I = 0; I < List.size(); ++I) {
            EXPECT_FALSE(Shown[I].contains(u'/')) << "box and model differ: " << Shown[I].toStdString();
            for (int J = 0; J < I; ++J)
                EXPECT_FALSE(Box(I)->ContentGeometry().intersects(Box(J)->ContentGeometry()))
                    << Shown[I].toStdString() << " lies over " << Shown[J].toStdString();
        }
    }
}

// A new derived table, a reference to a new CTE and the copy of a SELECT holding one start with no
// fields; once the user gives their query a table, each box shows all its rows, as a box read from SQL
// does, and its datasource keeps that height.
TEST_F(AddedBoxes, ANewBoxGrowsToItsFieldsWhenTheyBecomeKnown)
{
    const struct
    {
        const char *What;
        QStringList Steps;
    } Cases[] = {
        {"derived table", {"Add Derived Table", "tab 1", "Add Object: orders", "tab 0"}},
        {"new CTE",
         {"Add Common Table Expression > Add New Common Table Expression", "tab 1", "Add Object: orders",
          "tab 0"}},
        {"copied SELECT",
         {"Add Common Table Expression > Add New Common Table Expression", "Union > Copy Union Sub-Query",
          "tab 1", "Add Object: orders", "tab 0"}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        SetSQL(QStringLiteral("SELECT cid FROM customers"));
        for (const QString &Step : C.Steps)
            Do(Step);
        ASSERT_EQ(Builder->ActiveSubQuery(), Builder->RootQuery());
        for (TvqUnionSubQuery *Union : Builder->RootQuery()->UnionSubQueries()) {
            QList<TvqDatasource *> List;
            Union->DatasourceGroup()->CollectDatasources(List);
            ASSERT_EQ(List.size(), 2);
            auto *New = dynamic_cast<TvqQueryBuilderDataSourceControl *>(List[1]->GetControl(0));
            ASSERT_TRUE(New);
            // The star row and the three fields of orders, with the collapse button under them.
            EXPECT_EQ(New->FieldsList()->Count(), 4);
            EXPECT_EQ(New->ClientHeight(),
                      New->FieldsList()->GetItemsHeight() + New->CollapseButton()->height())
                << Places(Union).join(u' ').toStdString();
            EXPECT_FALSE(Places(Union).join(u' ').contains(u'/')) << Places(Union).join(u' ').toStdString();
        }
    }
}

} // namespace
