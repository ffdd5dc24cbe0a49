// Subquery tabs and the union navigation bar for a query with a CTE, a derived table and a bracketed
// union.
#include "DesignFixture.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QTabBar>

namespace {

class Tabs : public DesignFixture
{
protected:
    Tabs()
    {
        Provider2003 = CreateSyntaxProviderByName(QStringLiteral("sql2003"));
        Builder->SetSyntaxProvider(Provider2003.get());
    }
    QStringList TabTexts() const
    {
        QStringList Texts;
        for (int I = 0; I < Host->PageControl()->count(); ++I)
            Texts << Host->PageControl()->tabText(I);
        return Texts;
    }
    TvqUnionNavBar *Bar(TvqSubQuery *Query) const
    {
        return static_cast<TvqQueryTabSheet *>(dynamic_cast<TvqQueryTabSheet *>(Query->GetTabSheet()))
            ->GetUnionNavBar();
    }
    // The bar's visible controls in display order: Q (button), operator captions, ( and ).
    QStringList BarTexts(TvqSubQuery *Query) const
    {
        QStringList Texts;
        for (QWidget *W : Bar(Query)->DisplayList()) {
            if (!W->isVisibleTo(Bar(Query)))
                continue;
            if (auto *Operator = qobject_cast<TvqUnionOperator *>(W))
                Texts << Operator->Caption();
            else if (auto *Button = qobject_cast<TvqUnionButton *>(W))
                Texts << Button->text() + (Button->isChecked() ? QStringLiteral("*") : QString());
            else if (auto *Bracket = qobject_cast<TvqBracket *>(W))
                Texts << Bracket->text();
        }
        return Texts;
    }
    std::unique_ptr<TvqBaseSyntaxProvider> Provider2003;
};

TEST_F(Tabs, CteDerivedTableAndBracketedUnion)
{
    SetSQL(QStringLiteral("WITH t AS (SELECT cid FROM customers) "
                          "SELECT t.cid FROM t, (SELECT oid FROM orders) x "
                          "UNION (SELECT iid FROM items UNION ALL SELECT oid FROM orders)"));
    EXPECT_EQ(TabTexts(), (QStringList{"Main", "CTE: t", "x"}));
    TvqQuery *Root = Builder->RootQuery();
    EXPECT_EQ(BarTexts(Root), (QStringList{"Q*", "u", "(", "Q", "ua", "Q", ")"}));
    // 3 + three buttons, two operators, two brackets + the add button and its gap.
    EXPECT_EQ(Bar(Root)->RequiredWidth(), 3 + 3 * 21 + 2 * 16 + 2 * 10 + 17);
    EXPECT_EQ(Bar(Root)->AddButton()->isEnabled(), true);
    // A subquery with one SELECT: one button and the add button.
    TvqSubQuery *Cte = Builder->SubQueries().GetItem(1);
    EXPECT_EQ(BarTexts(Cte), QStringList{"Q*"});
    EXPECT_EQ(Bar(Cte)->RequiredWidth(), 3 + 21 + 17);
    EXPECT_EQ(Bar(Cte)->width(), 3 + 21 + 17);

    // The operator's caption and hint.
    TvqUnionOperator *Operator = nullptr;
    for (QWidget *W : Bar(Root)->DisplayList())
        if (auto *O = qobject_cast<TvqUnionOperator *>(W); O && O->Caption() == QLatin1String("ua"))
            Operator = O;
    ASSERT_TRUE(Operator);
    EXPECT_EQ(Operator->Hint(), QStringLiteral("union all"));
    Operator->SetOperatorText(QString());
    EXPECT_EQ(Operator->Hint(), QStringLiteral("union all"));
    Operator->SetAll(false);
    EXPECT_EQ(Operator->Caption(), QStringLiteral("u"));
    // Its menu offers the operators as SQL keywords; choosing one keeps the dialect's text.
    QStringList Offered;
    const auto Shown = Builder->PopupHandler;
    Builder->PopupHandler = [&Offered](TvqPopupMenu *Menu, QPoint) {
        for (int I = 0; I < Menu->Items()->Count(); ++I)
            Offered << Menu->Items()->Item(I)->Caption;
    };
    Operator->ShowMenu(QPoint(0, 0));
    Builder->PopupHandler = Shown;
    EXPECT_EQ(Offered, (QStringList{"UNION", "UNION ALL", "EXCEPT", "INTERSECT"}));

    // Choosing a tab makes its subquery active; the structure follows.
    Host->PageControl()->setCurrentIndex(2);
    Flush();
    EXPECT_EQ(Builder->ActiveSubQuery(), Builder->SubQueries().GetItem(2));
}

TEST_F(Tabs, UnionButtonsSwitchTheSelectAndTheBarStaysInItsCorner)
{
    SetSQL(QStringLiteral("SELECT cid FROM customers UNION SELECT oid FROM orders"));
    TvqQuery *Root = Builder->RootQuery();
    QList<TvqUnionButton *> Buttons;
    for (QWidget *W : Bar(Root)->DisplayList())
        if (auto *B = qobject_cast<TvqUnionButton *>(W))
            Buttons << B;
    ASSERT_EQ(Buttons.size(), 2);
    Buttons[1]->click();
    Flush();
    EXPECT_EQ(Root->ActiveUnionSubQuery(), Root->UnionSubQueries().value(1));
    EXPECT_EQ(BarTexts(Root), (QStringList{"Q", "u", "Q*"}));
    auto *Panel = dynamic_cast<TvqUnionSubQueryTabSheet *>(Root->ActiveUnionSubQuery()->GetTabSheet());
    ASSERT_TRUE(Panel && Panel->isVisible());
    EXPECT_FALSE(dynamic_cast<TvqUnionSubQueryTabSheet *>(Root->UnionSubQueries().value(0)->GetTabSheet())
                     ->isVisible());
    // Top right of the design pane, clear of a scroll bar that may come.
    const QRect Area = Panel->GetDesignAreaRect();
    EXPECT_EQ(Bar(Root)->geometry().topRight(), Panel->mapTo(Bar(Root)->parentWidget(), Area.topRight()));
    Host->Settings().UnionNavBarPos = unbBottomLeft;
    Bar(Root)->Realign();
    EXPECT_EQ(Bar(Root)->geometry().bottomLeft(), Panel->mapTo(Bar(Root)->parentWidget(), Area.bottomLeft()));
}

TEST_F(Tabs, DroppingAUnionButtonReordersTheOperands)
{
    SetSQL(QStringLiteral("SELECT cid FROM customers UNION ALL SELECT oid FROM orders"));
    TvqQuery *Root = Builder->RootQuery();
    auto Button = [&](int I) {
        return dynamic_cast<TvqUnionButton *>(Root->UnionSubQueries().value(I)->GetUnionButton());
    };
    TvqUnionButton *First = Button(0);
    TvqUnionButton *Second = Button(1);
    // Onto itself: nothing changes.
    const std::string Before = Sql();
    Host->DragController()->BeginDrag(First);
    Host->DragController()->Drop(First, QPoint(5, 5));
    Flush();
    EXPECT_EQ(Sql(), Before);
    // The first after the second: the second becomes first, the moved one keeps a visible operator.
    Host->DragController()->BeginDrag(First);
    EXPECT_TRUE(Host->DragController()->Drop(Second, QPoint(5, 5)));
    Flush();
    EXPECT_EQ(Sql(), "Select orders.oid From orders Union All Select customers.cid From customers");
    EXPECT_EQ(BarTexts(Root).mid(1, 1), QStringList{"ua"});
}

TEST_F(Tabs, AddButtonAddsASelect)
{
    SetSQL(QStringLiteral("SELECT cid FROM customers"));
    TvqQuery *Root = Builder->RootQuery();
    Bar(Root)->AddButton()->click();
    Flush();
    EXPECT_EQ(Root->UnionSubQueries().size(), 2);
    EXPECT_EQ(Root->ActiveUnionSubQuery(), Root->UnionSubQueries().value(1));
    EXPECT_EQ(BarTexts(Root), (QStringList{"Q", "u", "Q*"}));
}

} // namespace

namespace {

TEST_F(Tabs, BracketsDraggedOntoButtons)
{
    SetSQL(QStringLiteral(
        "SELECT cid FROM customers UNION (SELECT oid FROM orders UNION SELECT iid FROM items)"));
    TvqQuery *Root = Builder->RootQuery();
    auto Find = [&](const char *Name) {
        for (QWidget *W : Bar(Root)->DisplayList())
            if (W->objectName() == QLatin1String(Name))
                return W;
        return static_cast<QWidget *>(nullptr);
    };
    auto *First = dynamic_cast<TvqUnionButton *>(Root->UnionSubQueries().value(0)->GetUnionButton());
    QWidget *Left = Find("LeftBracket");
    ASSERT_TRUE(First && Left);
    // The left bracket moves left over the first SELECT: it joins the group.
    Host->DragController()->BeginDrag(Left);
    ASSERT_TRUE(Host->DragController()->Drop(First, QPoint(3, 3)));
    Flush();
    EXPECT_EQ(BarTexts(Root), (QStringList{"(", "Q*", "u", "Q", "u", "Q", ")"}));
    const QString Text = Builder->GetSQL();
    EXPECT_TRUE(Text.startsWith(u'(') && Text.endsWith(u')')) << Text.toStdString();
    // The right bracket is taken by a button of its own group.
    auto *Last = dynamic_cast<TvqUnionButton *>(Root->UnionSubQueries().value(2)->GetUnionButton());
    Host->DragController()->BeginDrag(Find("RightBracket"));
    EXPECT_TRUE(Host->DragController()->DragOver(Last, QPoint(3, 3)));
    Host->DragController()->Cancel();
}

} // namespace

namespace {

// Outside a builder control each SELECT panel shows its own column pane: DefColumnsPaneHeight high, or
// 3/8 of the page control's height when that is 0.
TEST_F(Tabs, ColumnsPaneStartsAtItsDefaultHeight)
{
    for (int Default : {0, 120}) {
        Host->Settings().DefColumnsPaneHeight = Default;
        SetSQL(Default ? QStringLiteral("SELECT 1 FROM orders") : QStringLiteral("SELECT 1 FROM customers"));
        auto *Panel = dynamic_cast<TvqUnionSubQueryTabSheet *>(Block()->GetTabSheet());
        ASSERT_TRUE(Panel);
        const int Expected = Default ? Default : Host->PageControl()->height() * 3 / 8;
        EXPECT_EQ(Panel->GetColumnsPane()->height(), Expected) << Default;
    }
}

} // namespace
