// The design's menus as a user reaches them: a right click on the empty pane, a union button, a
// bracket, a subquery tab or a box caption pops up the builder's menu; an item is chosen with the mouse
// (submenus opened from the keyboard), and its questions are answered in their dialogs. One table of
// cases (data/menus.txt); the tab filter has a table of its own (data/tabfilter.txt).
#include "DesignFixture.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/dialogs/vqAddObjectForm.h"
#include "builder/dialogs/vqDialogHooks.h"
#include "builder/model/vqBaseSQLBuilder.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "fixtures/menu_script.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

// GoogleTest finds this through the type of its argument, so it must stay in the namespace of
// DesignEntry and not move into the unnamed one below. Failure output then names the table line
// instead of dumping the entry's bytes.
void PrintTo(const DesignEntry &Entry, std::ostream *Out)
{
    *Out << "entry at line " << Entry.Line;
}

namespace {

using lumora::test::CloseMenus;
using lumora::test::MenuScript;

// Tells a field that is missing from one that is present but empty, which Value cannot do.
bool Has(const DesignEntry &E, const char *Field)
{
    for (const auto &F : E.Fields)
        if (F.first == QLatin1String(Field))
            return true;
    return false;
}

// Trims each part, so "a > b" split at ">" gives "a" and "b". Empty text gives an empty list, so
// an entry without clicks simply skips its loop.
QStringList Split(const QString &Text, const QString &Separator)
{
    QStringList Parts;
    for (const QString &Part : Text.split(Separator, Qt::SkipEmptyParts))
        Parts << Part.trimmed();
    return Parts;
}

// Runs one table entry through real mouse and keyboard input. Click finds a widget by its name in
// the table, AnswerDialogs prepares the replies to dialogs, and Tabs gives the state of the page
// control to compare.
class MenuCases : public DesignFixture, public ::testing::WithParamInterface<DesignEntry>
{
protected:
    // Replaces the fixture's capturing handler, so LastMenu stays null here and MenuTexts and
    // TriggerMenuItem are of no use in these cases.
    MenuCases()
    {
        // The real menus, as the host shows them.
        Builder->PopupHandler = [this](TvqPopupMenu *Menu, QPoint At) { Host->ShowPopupMenu(Menu, At); };
    }
    // RunModal is shared beyond this object and its lambda captures this, so it must be cleared
    // before the next test runs.
    ~MenuCases() override { TvqDialogHooks::RunModal = nullptr; }

    void UseDialect(const QString &Name)
    {
        Dialect = CreateSyntaxProviderByName(Name);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // dialect it had before.
        ASSERT_TRUE(Dialect) << Name.toStdString();
        Builder->SetSyntaxProvider(Dialect.get());
    }

    TvqSubQuery *ActiveQuery() const
    {
        return Builder->ActiveSubQuery() ? Builder->ActiveSubQuery() : Builder->RootQuery();
    }
    TvqUnionNavBar *Bar() const
    {
        return static_cast<TvqQueryTabSheet *>(dynamic_cast<TvqQueryTabSheet *>(ActiveQuery()->GetTabSheet()))
            ->GetUnionNavBar();
    }
    // The N-th visible control of a kind on the active tab's union bar.
    template <class T> T *BarControl(int N, std::function<bool(T *)> Fits = nullptr) const
    {
        // N counts down last in the condition, so only visible controls of the right type that
        // pass Fits are counted. With N = 1 the first match is passed over and the second
        // returned. Null means that there are too few.
        for (QWidget *W : Bar()->DisplayList())
            if (auto *C = qobject_cast<T *>(W); C && W->isVisibleTo(Bar()) && (!Fits || Fits(C)) && N-- == 0)
                return C;
        return nullptr;
    }

    // Presses and releases Button on a widget named as in the table ("pane", "button 1", "tab 2", ...).
    void Click(const QString &Target, Qt::MouseButton Button)
    {
        // The last word is the number and the words before it the kind: "left bracket 1" gives
        // "left bracket" and 1, "tab 2" gives "tab" and 2. "pane" has no number, so N becomes 0
        // and goes unused.
        const QStringList Parts = Target.split(u' ');
        const int N = Parts.last().toInt();
        const QString Kind = Parts.size() > 2 ? Parts[0] + u' ' + Parts[1] : Parts[0];
        QWidget *W = nullptr;
        QPoint At;
        if (Kind == QLatin1String("pane")) {
            // The lower left corner of the visible pane: no box, line or bar is there.
            W = Area()->viewport();
            At = QPoint(4, W->height() - 4);
        } else if (Kind == QLatin1String("button")) {
            W = BarControl<TvqUnionButton>(N);
        } else if (Kind == QLatin1String("left bracket") || Kind == QLatin1String("right bracket")) {
            const bool Left = Kind.startsWith(QLatin1String("left"));
            // Left and right brackets are numbered separately, so "right bracket 0" is the first
            // right one whatever stands before it.
            W = BarControl<TvqBracket>(N, [Left](TvqBracket *B) { return B->IsLeft() == Left; });
        } else if (Kind == QLatin1String("tab")) {
            W = Host->PageControl()->tabBar();
            // Tabs are not widgets of their own, so the click goes to the tab bar at the middle of
            // the tab's rectangle.
            At = Host->PageControl()->tabBar()->tabRect(N).center();
        } else if (Kind == QLatin1String("box")) {
            W = Box(N);
            At = QPoint(20, 8);
        }
        // Catches an unknown kind as well as a number past the last widget.
        ASSERT_TRUE(W) << "no " << Target.toStdString();
        // A point left at (0, 0) means that the branch chose none, as for buttons and brackets, so
        // the middle of the widget is used.
        if (At.isNull())
            At = W->rect().center();
        if (Button == Qt::RightButton)
            lumora::test::RightClick(W, At);
        else
            QTest::mouseClick(W, Button, {}, At);
        Flush();
    }

    // The dialogs a chosen item opens, answered as the entry says.
    void AnswerDialogs(const DesignEntry &E)
    {
        // Takes the place of running the dialog modally: it shows the dialog, sends the input and
        // returns the result. The entry is captured by value, so the hook does not depend on the
        // caller's reference.
        TvqDialogHooks::RunModal = [this, E](QDialog *Dialog) {
            Dialog->show();
            if (auto *Question = qobject_cast<QMessageBox *>(Dialog)) {
                Asked << Question->text();
                // Anything but "Yes", including a missing answer, presses Cancel.
                const bool Yes = E.Value(QStringLiteral("answer")) == QLatin1String("Yes");
                QTest::mouseClick(Question->button(Yes ? QMessageBox::Yes : QMessageBox::Cancel),
                                  Qt::LeftButton);
            } else if (auto *Input = qobject_cast<QInputDialog *>(Dialog)) {
                Asked << Input->labelText();
                auto *Edit = Input->findChild<QLineEdit *>();
                // Clears the proposed text first, so that the typed name replaces it instead of
                // being added to it.
                Edit->selectAll();
                QTest::keyClick(Edit, Qt::Key_Delete);
                QTest::keyClicks(Edit, E.Value(QStringLiteral("input")));
                QTest::keyClick(Edit, Qt::Key_Return);
            } else if (auto *Form = qobject_cast<TvqAddObjectForm *>(Dialog)) {
                QTreeWidget *Tables = Form->List(TvqAddObjectForm::okTables);
                // Selects each listed table by its exact caption, so that one press of the add
                // button takes them together. A name that is not in the list is passed over.
                for (const QString &Name : Split(E.Value(QStringLiteral("add")), QStringLiteral(",")))
                    for (int I = 0; I < Tables->topLevelItemCount(); ++I)
                        if (Tables->topLevelItem(I)->text(0) == Name)
                            Tables->topLevelItem(I)->setSelected(true);
                QTest::mouseClick(Form->AddButton(), Qt::LeftButton);
                QTest::mouseClick(Form->CloseButton(), Qt::LeftButton);
            }
            // A dialog that is still open after the input is rejected, so none is left on screen
            // for the next step.
            if (Dialog->isVisible())
                Dialog->reject();
            return Dialog->result();
        };
    }

    // Tab captions in order, the current one marked "*".
    QStringList Tabs() const
    {
        // With two tabs A and B and the first one current, the result is "*A", "B".
        QStringList Texts;
        TvqQueryBuilderPageControl *Pages = Host->PageControl();
        for (int I = 0; I < Pages->count(); ++I)
            Texts << (I == Pages->currentIndex() ? u'*' + Pages->tabText(I) : Pages->tabText(I));
        return Texts;
    }

    std::unique_ptr<TvqBaseSyntaxProvider> Dialect;
    QStringList Asked;
};

// Sets up the entry's dialect and SQL, makes any preparing left clicks, then opens the menu and
// follows the path in "choose". Fields that the entry leaves out either skip their check or stand
// for "no change", as noted below.
TEST_P(MenuCases, RightClickAndChoose)
{
    const DesignEntry &E = GetParam();
    UseDialect(Has(E, "dialect") ? E.Value(QStringLiteral("dialect")) : QStringLiteral("sql2003"));
    Builder->AddObjectFormOptions()->SetEnabled(E.Value(QStringLiteral("add object")) !=
                                                QLatin1String("off"));
    SetSQL(E.Value(QStringLiteral("sql")));
    // Taken from the builder after parsing, so that it is in generated form and can be compared
    // with the later result when the entry has no "expect".
    const std::string Before = Sql();
    for (const QString &Target : Split(E.Value(QStringLiteral("click")), QStringLiteral(",")))
        Click(Target, Qt::LeftButton);
    AnswerDialogs(E);

    const QStringList Path = Split(E.Value(QStringLiteral("choose")), QStringLiteral(">"));
    // The script must exist before the right click, because it acts on the menu which that click
    // opens.
    MenuScript Script(Path);
    Click(E.Value(QStringLiteral("widget")), Qt::RightButton);
    CloseMenus();

    // "(none)" states that the click must open no menu. An entry without a "menu" field still
    // needs a menu to open, but its items are not compared.
    if (E.Value(QStringLiteral("menu")) == QLatin1String("(none)")) {
        EXPECT_FALSE(Script.Opened());
    } else {
        EXPECT_TRUE(Script.Opened());
        EXPECT_EQ(Script.Failure().toStdString(), "");
        if (Has(E, "menu")) {
            EXPECT_EQ(Script.Items().join(QStringLiteral(" | ")).toStdString(),
                      E.Value(QStringLiteral("menu")).toStdString());
        }
    }
    EXPECT_EQ(Sql(), Has(E, "expect") ? E.Value(QStringLiteral("expect")).toStdString() : Before);
    if (Has(E, "tabs")) {
        EXPECT_EQ(Tabs().join(QStringLiteral(" | ")).toStdString(),
                  E.Value(QStringLiteral("tabs")).toStdString());
    }
    if (Has(E, "asked")) {
        EXPECT_EQ(Asked.join(QStringLiteral(" | ")).toStdString(),
                  E.Value(QStringLiteral("asked")).toStdString());
    }
    // Checked even when the entry has no "message" field: the expected text is then empty, so an
    // unexpected message fails the case.
    EXPECT_EQ(Messages.join(QStringLiteral(" | ")).toStdString(),
              E.Value(QStringLiteral("message")).toStdString());
}

// The tabs under FilterTabsByActiveQueryPart: set before the SQL or after it, then followed through
// the clicks that change the active part.
class TabFilterCases : public MenuCases
{
};

// Sets the filter before or after the SQL, as the entry says, and expects the tabs to depend on
// the active part and not on that order.
TEST_P(TabFilterCases, TabsFollowTheActivePart)
{
    const DesignEntry &E = GetParam();
    UseDialect(QStringLiteral("sql2003"));
    // The position in this list is cast to TvqQueryPart, so the order must match the values of
    // that enum. An unknown name gives -1 and stops the test below.
    const QStringList Parts{"vqqpQuery", "vqqpSubQuery", "vqqpUnionSubQuery"};
    const int Part = int(Parts.indexOf(E.Value(QStringLiteral("filter"))));
    ASSERT_GE(Part, 0);
    const bool Before = E.Value(QStringLiteral("set")) == QLatin1String("before");
    if (Before)
        Builder->SetFilterTabsByActiveQueryPart(TvqQueryPart(Part));
    SetSQL(E.Value(QStringLiteral("sql")));
    if (!Before)
        Builder->SetFilterTabsByActiveQueryPart(TvqQueryPart(Part));
    // Setting the filter after the SQL may leave posted work behind, which must be done before the
    // clicks look for tabs.
    Flush();
    for (const QString &Target : Split(E.Value(QStringLiteral("click")), QStringLiteral(",")))
        Click(Target, Qt::LeftButton);
    EXPECT_EQ(Tabs().join(QStringLiteral(" | ")).toStdString(),
              E.Value(QStringLiteral("tabs")).toStdString());
}

std::string CaseName(const ::testing::TestParamInfo<DesignEntry> &Info)
{
    return "line" + std::to_string(Info.param.Line);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuCases, ::testing::ValuesIn(ReadDesignTable(QStringLiteral("menus.txt"))),
                         CaseName);

// TabFilterCases inherits from MenuCases but is a suite of its own, so the entries of menus.txt do
// not run through it.
INSTANTIATE_TEST_SUITE_P(Table, TabFilterCases,
                         ::testing::ValuesIn(ReadDesignTable(QStringLiteral("tabfilter.txt"))), CaseName);

} // namespace
