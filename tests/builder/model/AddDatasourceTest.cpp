// Adding boxes to a SELECT block: generated aliases, the FROM text they give, refused input, and the
// free place a new box takes on the design pane.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

class AddDatasource : public ModelFixture
{
protected:
    TvqDatasource *Box(int Left, int Top, int Width, int Height)
    {
        TvqDatasource *D = Block()->AddObject(QStringLiteral("t"));
        D->SetLeft(Left);
        D->SetTop(Top);
        D->SetWidth(Width);
        D->SetHeight(Height);
        return D;
    }
};

TEST_F(AddDatasource, SameTableGetsNumberedAliases)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    // Names compare without letter case, so T collides with t.
    TvqDatasource *Second = Block()->AddObject(QStringLiteral("T"));
    TvqDatasource *Third = Block()->AddObject(QStringLiteral("s.T"));
    ASSERT_TRUE(Second && Third);
    EXPECT_EQ(Second->GetNameInQuery().toStdString(), "T1");
    EXPECT_EQ(Third->GetNameInQuery().toStdString(), "T2");
    EXPECT_EQ(Sql(), "Select a From t, T T1, s.T T2");
    // The text reads back as the same three boxes.
    Builder->SetSQL(Builder->GetSQL());
    EXPECT_EQ(Datasources().size(), 3);
    EXPECT_EQ(Sql(), "Select a From t, T T1, s.T T2");
}

TEST_F(AddDatasource, GivenAliasAndEmptyQuery)
{
    TvqDatasource *First = Block()->AddObject(QStringLiteral("orders"), QStringLiteral("o"));
    ASSERT_TRUE(First);
    EXPECT_EQ(First->GetNameInQuery().toStdString(), "o");
    // An alias that is taken gets a number too.
    TvqDatasource *Second = Block()->AddObject(QStringLiteral("items"), QStringLiteral("O"));
    EXPECT_EQ(Second->GetNameInQuery().toStdString(), "O1");
    EXPECT_EQ(Block()->MakeUniqueAlias(QStringLiteral("o")).toStdString(), "o2");
    EXPECT_TRUE(Block()->IsAliasUnique(QStringLiteral("items")));
}

TEST_F(AddDatasource, SourceWithoutNameIsObject)
{
    Builder->SetSQL(QStringLiteral("SELECT 1 FROM t"));
    TvqDatasource *D = Block()->AddDatasource(std::make_unique<TSQLFromObject>(Builder->Context()));
    ASSERT_TRUE(D);
    EXPECT_EQ(D->GetNameInQuery().toStdString(), "Object");
    EXPECT_EQ(Block()->MakeUniqueAlias(QStringLiteral("Object")).toStdString(), "Object1");
}

TEST_F(AddDatasource, BadNameIsRefusedAndChangesNothing)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_ANY_THROW(Block()->AddObject(QStringLiteral("a..b(")));
    EXPECT_ANY_THROW(Block()->AddObject(QString()));
    EXPECT_EQ(Datasources().size(), 1);
    EXPECT_EQ(Sql(), "Select a From t");
}

TEST_F(AddDatasource, FreeBoxPosition)
{
    TvqDatasource *New = Block()->AddObject(QStringLiteral("n"));
    New->SetWidth(100);
    New->SetHeight(50);
    // Alone: the margins.
    EXPECT_EQ(Block()->FindFreeBoxPosition(New), QPoint(20, 10));

    // One box at that place: right of it, at its right edge plus the interval.
    TvqDatasource *A = Box(20, 10, 100, 50);
    EXPECT_EQ(Block()->FindFreeBoxPosition(New), QPoint(180, 10));

    // The row is full up to the width of 800: the next box goes below.
    TvqDatasource *B = Box(180, 10, 560, 50);
    EXPECT_EQ(Block()->FindFreeBoxPosition(New), QPoint(20, 80));

    // The options' spacing is used.
    Builder->DesignPaneOptions()->SetLayoutVertInterval(5);
    EXPECT_EQ(Block()->FindFreeBoxPosition(New), QPoint(20, 65));
    Builder->DesignPaneOptions()->SetLayoutVertInterval(20);

    // A box wider than the pane fits nowhere and gets the margins.
    New->SetWidth(2000);
    EXPECT_EQ(Block()->FindFreeBoxPosition(New), QPoint(20, 10));

    // Without the first box its place is free again.
    A->Delete();
    New->SetWidth(100);
    EXPECT_EQ(Block()->FindFreeBoxPosition(New), QPoint(20, 10));
    EXPECT_EQ(B->Left(), 180);
}

} // namespace

namespace {

TEST_F(AddDatasource, DerivedTablesUnderGeneratedNames)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM t"));
    TvqDatasource *First = Block()->AddDerivedTable();
    TvqDatasource *Second = Block()->AddDerivedTable();
    ASSERT_TRUE(First && Second);
    EXPECT_TRUE(First->RefersToSubQuery());
    EXPECT_EQ(First->ObjectKind(), TvqDatasource::okDerivedTable);
    EXPECT_EQ(Sql(), "Select * From t, (Select *) Query1, (Select *) Query2");
    // The new subquery is edited like any other: a box in it shows in the outer text.
    auto *Derived = static_cast<TvqDatasourceQuery *>(First);
    ASSERT_TRUE(Derived->SubQuery());
    Derived->SubQuery()->ActiveUnionSubQuery()->AddObject(QStringLiteral("s"));
    EXPECT_EQ(Sql(), "Select * From t, (Select * From s) Query1, (Select *) Query2");
}

TEST_F(AddDatasource, FromObjectTextsAndProcedures)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM t"));
    ASSERT_TRUE(Block()->AddFromObjectExpression(QStringLiteral("s.u"), QPoint(5, 6), QStringLiteral("x")));
    EXPECT_EQ(Sql(), "Select * From t, s.u x");
    // A text that is no FROM object is refused and changes nothing.
    EXPECT_ANY_THROW(Block()->AddFromObjectExpression(QStringLiteral("s u v w"), QPoint(), QString()));
    EXPECT_ANY_THROW(Block()->AddObjectByName(QString(), QString()));
    EXPECT_EQ(Sql(), "Select * From t, s.u x");

    // A procedure: the handler gives the call, or refuses; without one and without a dialog, nothing.
    QString Asked;
    Builder->OnQueryProcedureParameters = [&](TvqQueryBuilder *, const QString &Name, TvqMetadataObject *,
                                              QString &Call, bool &Abort) {
        Asked = Name;
        Abort = Name == QStringLiteral("refused");
        Call = Name + QStringLiteral("(1, 'a')");
    };
    // A call whose fields no server describes still loads.
    Builder->SetSQL(QStringLiteral("SELECT * FROM t, p(1)"));
    ASSERT_TRUE(Block()->AddObjectByName(QStringLiteral("p"), QStringLiteral("p_")));
    EXPECT_EQ(Asked.toStdString(), "p");
    EXPECT_EQ(Block()->AddObjectByName(QStringLiteral("refused"), QString()), nullptr);
    Builder->OnQueryProcedureParameters = nullptr;
    EXPECT_EQ(Block()->AddObjectByName(QStringLiteral("q"), QString()), nullptr);
    EXPECT_EQ(Sql(), "Select * From t, p(1), p(1, 'a') p_");
}

} // namespace
