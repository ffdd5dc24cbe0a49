// The control among other widgets: where the focus goes when a child is pressed, drags of other widgets
// handed to the control's drag events, the grid pane's default height, scaling and the writing
// direction a language brings.
#include "ControlFixture.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBDragController.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "sqlcore/common/vqLanguageManager.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Adds a plain window to the shared fixture, with a line editor above the control, so that the
// focus can sit outside the control and a drag can pass over a foreign widget. Tests that need
// these neighbours call ShowInWindow first; the others work on the control without it, or build
// controls of their own. The control is only lent to the window: the fixture's smart pointer goes
// on owning it, and the destructor here takes it back before the window dies.
class InteractionTest : public ControlFixture
{
protected:
    // The control under an editor in one window; the window gives the control back at the end.
    void ShowInWindow(const QString &SQL)
    {
        Widget->SetSQL(SQL);
        auto *Layout = new QVBoxLayout(&Window);
        Editor = new QLineEdit(&Window);
        Layout->addWidget(Editor);
        // Adding the control to the layout makes Window its parent, and a Qt parent deletes its
        // children; the destructor has to undo this.
        Layout->addWidget(Widget.get());
        Window.resize(800, 560);
        Window.show();
        // QApplication::focusWidget reports a widget of the active window only, so without this
        // the focus checks would see null.
        QApplication::setActiveWindow(&Window);
        Flush();
    }
    // Runs before Window and the fixture's own members are destroyed. If the control were still a
    // child here, Window would delete it and the fixture's pointer would then delete it a second
    // time.
    ~InteractionTest() override
    {
        if (Widget)
            Widget->setParent(nullptr);
    }
    // Searches all descendants of the design pane and returns the first work area, or null if
    // there is none.
    TvqQueryBuilderWorkArea *Area() const
    {
        return Widget->DesignPane()->findChild<TvqQueryBuilderWorkArea *>();
    }

    QWidget Window;
    // A child of Window, which deletes it; null until ShowInWindow has run.
    QLineEdit *Editor = nullptr;
};

// Presses on the splitter handle, so that any change of focus comes from the control's handling of
// the press. With the focus in the editor, each of the three buttons must bring it to the control
// itself; with the focus in the grid it must not move.
TEST_F(InteractionTest, PressingAChildBringsTheFocusOnlyWhenItWasOutside)
{
    ShowInWindow(QStringLiteral("Select t.a From t"));
    auto *Splitter = Widget->findChild<QSplitter *>(QStringLiteral("HorizontalSplitter"));
    ASSERT_NE(Splitter, nullptr);
    // The splitter's handle never takes the focus itself.
    QWidget *Handle = Splitter->handle(1);
    // Index 1 is the handle between the first two panes; QSplitter keeps its handle 0 hidden.
    ASSERT_NE(Handle, nullptr);
    ASSERT_EQ(Handle->focusPolicy(), Qt::NoFocus);
    struct Case
    {
        const char *Name;
        // Functions rather than pointers, so that the active grid is looked up when the case runs
        // and not when the table is built.
        std::function<QWidget *()> FocusFirst;
        Qt::MouseButton Button;
        std::function<QWidget *()> Expected;
    };
    TvqQueryBuilderWidget *W = Widget.get();
    const Case Cases[] = {
        {"from outside, left", [&] { return Editor; }, Qt::LeftButton, [&] { return W; }},
        {"from outside, right", [&] { return Editor; }, Qt::RightButton, [&] { return W; }},
        {"from outside, middle", [&] { return Editor; }, Qt::MiddleButton, [&] { return W; }},
        // Already inside: the grid keeps it.
        {"from the grid", [&] { return W->ActiveGrid(); }, Qt::LeftButton, [&] { return W->ActiveGrid(); }},
    };
    for (const Case &C : Cases) {
        C.FocusFirst()->setFocus();
        // Confirms the starting point: if setFocus had failed, the result after the press would
        // say nothing about the control.
        ASSERT_EQ(QApplication::focusWidget(), C.FocusFirst()) << C.Name;
        QTest::mousePress(Handle, C.Button, Qt::NoModifier, Handle->rect().center());
        // Released where it was pressed, so the handle gets a click and the panes keep their
        // sizes.
        QTest::mouseRelease(Handle, C.Button, Qt::NoModifier, Handle->rect().center());
        EXPECT_EQ(QApplication::focusWidget(), C.Expected()) << C.Name;
        // Holds in both situations, with the focus on the control itself and with it on the grid
        // inside.
        EXPECT_TRUE(Widget->ContainsActiveControl()) << C.Name;
    }
    // A disabled control takes nothing.
    Editor->setFocus();
    // The focus is moved out first: Qt takes it away from a widget that gets disabled, which would
    // hide whether the click had any effect.
    Widget->setEnabled(false);
    QTest::mouseClick(Handle, Qt::LeftButton, Qt::NoModifier, Handle->rect().center());
    EXPECT_EQ(QApplication::focusWidget(), Editor);
}

// Drives the drag controller directly with a label that is not part of the builder, in four
// rounds: no handler set, an accepted drag that leaves and comes back, a refused drop and a
// cancelled drag. The log is compared as a whole, so the order of the events counts as much as
// their number.
TEST_F(InteractionTest, OtherDragsOverTheDesignPaneGoToTheControlsEvents)
{
    ShowInWindow(QStringLiteral("Select t.a From t"));
    TvqQueryBuilderWorkArea *Pane = Area();
    ASSERT_NE(Pane, nullptr);
    TvqDragController *Drag = Widget->DesignHost()->DragController();
    QLabel Source(QStringLiteral("from elsewhere"));
    const QPoint At(40, 30);

    // Without OnDragOver nothing is accepted and nothing dropped.
    Drag->BeginDrag(&Source);
    EXPECT_FALSE(Drag->DragOver(Pane->viewport(), At));
    EXPECT_FALSE(Drag->Drop(Pane->viewport(), At));

    QStringList Log;
    TvqUnionSubQuery *Active = Widget->Builder()->ActiveSubQuery()->ActiveUnionSubQuery();
    // Captured by reference, so a later drag can be refused without installing the handler again.
    bool Refuse = false;
    Widget->OnDragOver = [&](TvqUnionSubQuery *Sender, QObject *From, QPoint Pos, TvqDragState State,
                             bool &Accept) {
        // Accept arrives as true, so refusing takes an explicit write by the handler.
        EXPECT_TRUE(Accept);
        EXPECT_EQ(Sender, Active);
        EXPECT_EQ(From, &Source);
        // Indexed by the value of State, so the order must stay that of the enumeration: 0 enter,
        // 1 leave, 2 move.
        const char *Names[] = {"enter", "leave", "move"};
        Log << QStringLiteral("%1 %2,%3").arg(QLatin1String(Names[State])).arg(Pos.x()).arg(Pos.y());
        Accept = !Refuse;
    };
    Widget->OnDragDrop = [&](TvqUnionSubQuery *Sender, QObject *From, QPoint Pos) {
        EXPECT_EQ(Sender, Active);
        EXPECT_EQ(From, &Source);
        Log << QStringLiteral("drop %1,%2").arg(Pos.x()).arg(Pos.y());
    };
    Drag->BeginDrag(&Source);
    EXPECT_TRUE(Drag->DragOver(Pane->viewport(), At));
    EXPECT_TRUE(Drag->DragOver(Pane->viewport(), At + QPoint(5, 0)));
    // Out over a widget that takes no drops, back in, then dropped.
    EXPECT_FALSE(Drag->DragOver(Editor, QPoint(1, 1)));
    EXPECT_TRUE(Drag->DragOver(Pane->viewport(), At));
    EXPECT_TRUE(Drag->Drop(Pane->viewport(), At));
    // Positions are the viewport points passed in, while a leave reports 0,0. The "move 40,30"
    // just before the drop comes from Drop itself, which asks OnDragOver once more at the drop
    // point before it calls OnDragDrop.
    EXPECT_EQ(Log, (QStringList{"enter 40,30", "move 45,30", "leave 0,0", "enter 40,30", "move 40,30",
                                "drop 40,30"}));
    // A refusal keeps the drop from happening; a cancelled drag leaves.
    Log.clear();
    Refuse = true;
    Drag->BeginDrag(&Source);
    EXPECT_FALSE(Drag->Drop(Pane->viewport(), At));
    // Accepted again, so that the cancelled drag has really entered the pane and has something to
    // leave.
    Refuse = false;
    Drag->BeginDrag(&Source);
    EXPECT_TRUE(Drag->DragOver(Pane->viewport(), At));
    Drag->Cancel();
    // The first pair belongs to the refused drop: called with no DragOver before it, Drop still
    // produces an enter, and no drop line follows. The second pair is the accepted DragOver and
    // the Cancel.
    EXPECT_EQ(Log, (QStringList{"enter 40,30", "leave 0,0", "enter 40,30", "leave 0,0"}));
}

// Each case builds its own control, so no pane height carries over from the one before, and sets
// the preferred height before the control is first shown.
TEST_F(InteractionTest, TheGridPaneStartsAtThreeEighthsOfTheControl)
{
    struct Case
    {
        int Height;
        int DefColumnsPaneHeight;
        int Expected;
    };
    // With a preference of 0 the fraction applies: 400 * 3 / 8 = 150 and 480 * 3 / 8 = 180. A
    // preference of 100 replaces it, so a height of 400 gives 100 and not 150.
    const Case Cases[] = {{400, 0, 150}, {480, 0, 180}, {400, 100, 100}};
    for (const Case &C : Cases) {
        TvqQueryBuilderWidget Control;
        Control.SetSyntaxProvider(Provider.get());
        Control.SetSQL(QStringLiteral("Select t.a From t"));
        Control.resize(500, C.Height);
        Control.SetDefColumnsPaneHeight(C.DefColumnsPaneHeight);
        Control.show();
        Flush();
        EXPECT_EQ(Control.ColumnsPane()->height(), C.Expected) << C.Height << " " << C.DefColumnsPaneHeight;
        // The provider is only borrowed from the fixture, so it is taken off before this control
        // goes out of scope.
        Control.SetSyntaxProvider(nullptr);
    }
}

// Scales by 3/2 after giving the fonts and one column known sizes, then checks that the options
// and the live grid both follow.
TEST_F(InteractionTest, ScalingResizesTheFontsAndTheColumnWidths)
{
    QFont Grid = Widget->GridFont();
    Grid.setPointSize(10);
    Widget->SetGridFont(Grid);
    QFont Table = Widget->TableFont();
    // One font is sized in points and the other in pixels. A QFont holds only one of the two sizes
    // at a time, so this reaches both ways of scaling.
    Table.setPixelSize(11);
    Widget->SetTableFont(Table);
    Widget->SetSQL(QStringLiteral("Select t.a From t"));
    Widget->resize(800, 500);
    Widget->show();
    Flush();
    TvqQueryBuilderSelectListControl *G = Widget->ActiveGrid();
    ASSERT_NE(G, nullptr);
    const int Expression = G->ColumnIndex(slcExpression);
    G->SetGridColumnWidth(Expression, 120); // the user's width scales too
    Widget->ChangeScale(3, 2);
    Flush();
    TvqSelectListOptions *Options = Widget->Builder()->SelectListOptions();
    EXPECT_EQ(Widget->GridFont().pointSize(), 15);
    EXPECT_EQ(Widget->TableFont().pixelSize(), 17); // 16.5 rounds away from zero
    // Divided back by 3/2, the widths 60, 150 and 120 stand for 40, 100 and 80; 83 stands for 55,
    // whose 82.5 is rounded up.
    EXPECT_EQ(Options->SelectColumnWidth(), 60);
    EXPECT_EQ(Options->ExpressionColumnWidth(), 150);
    EXPECT_EQ(Options->SortOrderColumnWidth(), 83);
    EXPECT_EQ(Options->ConditionsColumnWidth(), 120);
    // 120 * 3 / 2 = 180, although the option for the same column now says 150: the user's width is
    // scaled on its own and not replaced by the option.
    EXPECT_EQ(G->GridColumnWidth(Expression), 180);
    EXPECT_EQ(G->GridColumnWidth(G->ColumnIndex(slcAlias)), 90);
    // Equal numbers are a factor of one, so the widths must stay as they are.
    Widget->ChangeScale(5, 5);
    EXPECT_EQ(Options->ExpressionColumnWidth(), 150);
}

// Selects languages on the manager and never calls the control itself: the control has to follow
// the selection on its own.
TEST_F(InteractionTest, ALanguageBringsItsWritingDirection)
{
    TvqQBLanguageManager *Manager = GetQBLanguageManager();
    struct Case
    {
        const char *Language;
        Qt::LayoutDirection Expected;
    };
    const Case Cases[] = {
        {"[General Settings]\nCharSet=HEBREW_CHARSET\n", Qt::RightToLeft},
        {"[General Settings]\nCharSet=RUSSIAN_CHARSET\n", Qt::LeftToRight},
        {nullptr, Qt::LeftToRight}, // no language: the application's
    };
    for (const Case &C : Cases) {
        if (C.Language)
            Manager->Select(Manager->AddFromString(QStringLiteral("Test"), QString::fromUtf8(C.Language)));
        else
            Manager->Select(-1);
        EXPECT_EQ(Widget->layoutDirection(), C.Expected) << (C.Language ? C.Language : "none");
    }
    // Leaving a language follows a right-to-left application.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // A language without a CharSet entry still means left to right, even in a right-to-left
    // application. Only with no language selected does the control take the application's
    // direction.
    Manager->Select(Manager->AddFromString(QStringLiteral("Test"), QStringLiteral("[General Settings]\n")));
    EXPECT_EQ(Widget->layoutDirection(), Qt::LeftToRight);
    Manager->Select(-1);
    EXPECT_EQ(Widget->layoutDirection(), Qt::RightToLeft);
    // The direction belongs to the whole application, so it is put back for the tests that run
    // later.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace

namespace {

// The tree panes follow their options; a splitter the user drags writes the width back quietly.
TEST_F(InteractionTest, TreePanesFollowTheirOptions)
{
    Widget->SetSQL(QStringLiteral("Select t.a From t"));
    Widget->resize(900, 400);
    Widget->show();
    Flush();
    auto *Splitter = Widget->findChild<QSplitter *>(QStringLiteral("HorizontalSplitter"));
    ASSERT_NE(Splitter, nullptr);
    QWidget *Structure = Splitter->widget(0);
    // The structure tree comes first in the splitter and the metadata tree last, whatever number
    // of panes lies between them.
    QWidget *Metadata = Splitter->widget(Splitter->count() - 1);
    TvqTreeOptions *Options = Widget->Builder()->TreeOptions();
    TvqMetadataTreeOptions *MetadataOptions = Widget->Builder()->TreeOptionsMetadata();
    EXPECT_EQ(Structure->width(), 150);
    EXPECT_EQ(Metadata->width(), 150);
    struct Case
    {
        bool Visible;
        int Width;
        int Shown; // -1: hidden
    };
    // A width of 0 leaves the pane visible but without any extent, which differs from hiding it.
    // The 400 asked for last comes out as 300, a third of the control's 900. The hidden case is
    // followed by a shown one, so the pane also has to come back.
    const Case Cases[] = {
        {true, 120, 120}, {true, 0, 0}, {false, 200, -1}, {true, 200, 200}, {true, 400, 300}};
    for (const Case &C : Cases) {
        // Groups both changes into one update, so visibility and width take effect together.
        Options->BeginUpdate();
        Options->SetTreeVisible(C.Visible);
        Options->SetTreeWidth(C.Width);
        Options->EndUpdate();
        Flush();
        EXPECT_EQ(Structure->isVisible(), C.Shown >= 0) << C.Visible << " " << C.Width;
        if (C.Shown >= 0) {
            EXPECT_EQ(Structure->width(), C.Shown) << C.Width;
        }
    }
    // Green reads the same whichever end of the number holds red, so the check does not depend on
    // the byte order of TColor.
    MetadataOptions->SetTreeColor(TColor(0x00FF00));
    QFont Font = Widget->TreeFont();
    Font.setPointSize(17);
    Widget->SetTreeFont(Font);
    EXPECT_EQ(Metadata->palette().color(QPalette::Base), QColor(0, 255, 0));
    // The colour was set on the metadata tree's options, but the font was set on the control, so
    // it has to reach both trees.
    EXPECT_EQ(Metadata->font().pointSize(), 17);
    EXPECT_EQ(Structure->font().pointSize(), 17);

    // Dragging the metadata splitter: the width goes back without a change report, but not while
    // the options are being changed.
    int Reports = 0;
    struct Counter
    {
        int *Count;
        void Changed(TObject *) { ++*Count; }
    } Count{&Reports};
    // Added after the colour change above, so only reports from the drags below are counted.
    MetadataOptions->ChangeEvent()->AddMethod<&Counter::Changed>(&Count);
    // The handle to the left of the last pane carries that pane's index.
    QSplitterHandle *Handle = Splitter->handle(Splitter->count() - 1);
    // Drags the handle sideways by By pixels. The metadata pane lies to its right, so a negative
    // value widens that pane.
    auto Drag = [&](int By) {
        const QPoint From = Handle->rect().center();
        QTest::mousePress(Handle, Qt::LeftButton, Qt::NoModifier, From);
        QTest::mouseMove(Handle, From + QPoint(By, 0));
        QTest::mouseRelease(Handle, Qt::LeftButton, Qt::NoModifier, From + QPoint(By, 0));
        Flush();
    };
    Drag(-30);
    const int Dragged = Metadata->width();
    // 150 at the start plus the 30 dragged to the left.
    EXPECT_NEAR(Dragged, 180, 1); // the handle's own middle
    EXPECT_EQ(MetadataOptions->TreeWidth(), Dragged);
    // While this block is open the options count as being changed: the second drag still widens
    // the pane, but TreeWidth keeps the value from the first.
    MetadataOptions->BeginUpdate();
    Drag(-20);
    EXPECT_GT(Metadata->width(), Dragged);
    EXPECT_EQ(MetadataOptions->TreeWidth(), Dragged);
    MetadataOptions->EndUpdate();
    // Checked after EndUpdate, so neither the drags nor the closing of the block may have raised a
    // report.
    EXPECT_EQ(Reports, 0);
    // Count is a local, so the event must let go of it before it goes out of scope.
    MetadataOptions->ChangeEvent()->RemoveMethod<&Counter::Changed>(&Count);
}

// The border style frames both tree panes; the view options decide whether panes follow a dragged
// splitter at once.
TEST_F(InteractionTest, BorderStyleFramesTheTreesAndSplittersFollowTheViewOptions)
{
    Widget->SetSQL(QStringLiteral("Select t.a From t"));
    Widget->show();
    Flush();
    auto *Splitter = Widget->findChild<QSplitter *>(QStringLiteral("HorizontalSplitter"));
    ASSERT_NE(Splitter, nullptr);
    auto *Structure = qobject_cast<QFrame *>(Splitter->widget(0));
    auto *Metadata = qobject_cast<QFrame *>(Splitter->widget(Splitter->count() - 1));
    ASSERT_TRUE(Structure && Metadata);
    // Set once before the loop. It is checked with qbbsUltraFlat, whose plain box QFrame draws in
    // the WindowText colour.
    Widget->SetBorderColor(QColor(0x12, 0x34, 0x56));
    struct Case
    {
        TvqBorderStyle Style;
        int Shape;
        int Shadow;
    };
    const Case Cases[] = {{qbbsFlat, QFrame::Panel, QFrame::Sunken},
                          {qbbsUltraFlat, QFrame::Box, QFrame::Plain},
                          {qbbsNone, QFrame::NoFrame, QFrame::Plain},
                          {qbbs3D, QFrame::StyledPanel, QFrame::Sunken}};
    for (const Case &C : Cases) {
        Widget->SetBorderStyle(C.Style);
        for (QFrame *Pane : {Structure, Metadata}) {
            EXPECT_EQ(Pane->frameShape(), C.Shape) << C.Style;
            // Without a frame there is no shadow to see, so the table's value for it is not
            // compared.
            if (C.Shape != QFrame::NoFrame) {
                EXPECT_EQ(Pane->frameShadow(), C.Shadow) << C.Style;
            }
        }
        if (C.Style == qbbsUltraFlat) {
            EXPECT_EQ(Metadata->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
        }
    }
    EXPECT_TRUE(Splitter->opaqueResize());
    // With opaque resizing off, QSplitter leaves the panes alone until the handle is released. The
    // option is changed on a control already shown and must reach its splitter at once.
    Widget->Builder()->OptionsView()->SetSplitterResizeUpdate(false);
    EXPECT_FALSE(Splitter->opaqueResize());
}

} // namespace
