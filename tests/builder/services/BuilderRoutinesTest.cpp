// The empty-query test and the list set operations.
#include "ModelFixture.h"
#include "builder/model/vqBuilderRoutines.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/nodes/sqlSelect.h"

#include <functional>

namespace {

class BuilderRoutines : public ModelFixture
{
};

TEST_F(BuilderRoutines, TheEmptyQueryIsOneSelectOfStarOrNothingWithoutSources)
{
    // No statement at all counts as empty too.
    EXPECT_TRUE(IsEmptySelectStatement(nullptr));
    // Only an empty text and a lone star are empty. Each further row adds or changes one thing
    // that ends this: a source, a named column, a second item, a condition or a second SELECT.
    const std::pair<const char *, bool> Cases[] = {
        {"", true},
        {"SELECT *", true},
        {"SELECT * FROM t", false},
        {"SELECT a", false},
        {"SELECT *, a", false},
        {"SELECT * WHERE 1 = 1", false},
        {"SELECT * UNION SELECT *", false},
    };
    for (const auto &[Sql, Empty] : Cases) {
        SCOPED_TRACE(Sql);
        std::unique_ptr<TSQLSelectStatement> Statement = Builder->ParseSQL(QString::fromUtf8(Sql));
        // A failed parse has to stop the test here: null counts as empty, so the rows that expect
        // true would otherwise pass for the wrong reason.
        ASSERT_TRUE(Statement);
        EXPECT_EQ(IsEmptySelectStatement(Statement.get()), Empty);
    }
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_FALSE(IsEmptySelectStatement(Builder->GetQueryStatement()));
    Builder->ClearQuery();
    EXPECT_TRUE(IsEmptySelectStatement(Builder->GetQueryStatement()));
}

// A text that selects nothing is not the empty design: it is written as read (PostgreSQL runs a bare
// SELECT; the others are the server's to refuse) until the user gives the design something, and an
// empty design again writes no text.
TEST_F(BuilderRoutines, ATextOfNothingIsWrittenAsReadUntilTheDesignHoldsSomething)
{
    // The steps share one builder and run in order, each starting from the state the one before it
    // left, so moving a row changes what the later ones test.
    struct Step
    {
        const char *Action;
        std::function<void()> Do;
        const char *SQL;
    };
    // Another query is set between saving and loading, so the text expected afterwards can only
    // come from the saved layout and not from what the builder held before.
    const auto ReadBackLayout = [&] {
        const QString Saved = Builder->SaveLayoutToXML();
        Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
        Builder->LoadLayoutFromXML(Saved);
        EXPECT_TRUE(Builder->LayoutXMLError().isEmpty()) << Builder->LayoutXMLError().toStdString();
    };
    // "Select *" and "" are told apart by history. After "SELECT *" is set the star is written,
    // but once a table has been added and deleted again the same bare design writes nothing.
    const Step Steps[] = {
        {"SELECT * set", [&] { Builder->SetSQL(QStringLiteral("SELECT *")); }, "Select *"},
        {"a table added", [&] { Block()->AddObject(QStringLiteral("t")); }, "Select * From t"},
        {"the table deleted", [&] { Datasources()[0]->Delete(); }, ""},
        {"SELECT * set again", [&] { Builder->SetSQL(QStringLiteral("SELECT *")); }, "Select *"},
        {"the query cleared", [&] { Builder->ClearQuery(); }, ""},
        {"SELECT FROM set", [&] { Builder->SetSQL(QStringLiteral("SELECT FROM")); }, "Select From"},
        {"its layout saved and read back", ReadBackLayout, "Select From"},
        {"an empty design's layout read back",
         [&] {
             Builder->ClearQuery();
             ReadBackLayout();
         },
         ""},
        {"an empty text set", [&] { Builder->SetSQL(QString()); }, ""},
    };
    // The component is attached once, before the first step, and must follow every change. Its
    // text is formatted over lines, so whitespace is simplified before both outputs are compared
    // with the same string.
    TvqSQLBuilderPlainText Component;
    Component.SetQueryBuilder(Builder.get());
    for (const Step &S : Steps) {
        SCOPED_TRACE(S.Action);
        S.Do();
        EXPECT_EQ(Sql(), S.SQL);
        EXPECT_EQ(Component.GetSQL().simplified().toStdString(), S.SQL);
    }
}

TEST(AssignList, SetOperationsKeepOrderAndAddNothingTwice)
{
    using L = QList<int>;
    // 3 and 4 are in both lists, 1, 2 and 5 only in Dest, 6 only in Source, so each operation
    // gives a different result.
    const L Dest{1, 2, 3, 4, 5};
    const L Source{3, 4, 6};
    // laXor yields the values only in Dest, then those only in Source: 1, 2, 5, 6. laSrcUnique
    // keeps what only Dest has, and laDestUnique what only Source has.
    const std::pair<TListAssignOp, L> Cases[] = {
        {laCopy, {3, 4, 6}},   {laAnd, {3, 4}},          {laOr, {1, 2, 3, 4, 5, 6}},
        {laXor, {1, 2, 5, 6}}, {laSrcUnique, {1, 2, 5}}, {laDestUnique, {6}},
    };
    for (const auto &[Op, Expected] : Cases) {
        SCOPED_TRACE(int(Op));
        // AssignList changes its first argument, so each operation starts from a new copy.
        L D = Dest;
        AssignList(D, Source, Op);
        EXPECT_EQ(D, Expected);
        // With ListB the first list stands in for Dest.
        L Other{9};
        AssignList(Other, Dest, Op, &Source);
        EXPECT_EQ(Other, Expected);
    }
}

} // namespace
