// The builder on the SQL-89 dialect, which has no JOIN syntax: links are read from WHERE conditions over a
// comma FROM list and written back there, links drawn through the API become WHERE conditions, the
// "!" comparisons work in criteria cells, and EXCEPT and INTERSECT stand between union members.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqSQL89SyntaxProvider.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

namespace {

// Loads statements or draws links, then compares the text the builder writes with an expected one.
// Several tests feed that text back through SetSQL and compare again, so reading and writing have
// to agree with each other. The constructor replaces the fixture's provider with the Sql89 member
// and turns on reading joins from WHERE, which the link tests depend on. Links, datasources and
// rows are fetched again after a new text is set instead of being kept across it.
class Sql89Links : public ModelFixture
{
protected:
    Sql89Links()
    {
        Builder->SetSyntaxProvider(&Sql89);
        Builder->SetLoadJoinsFromWhereClause(true);
    }
    // Builder was given the address of Sql89, a member destroyed before the base fixture, so the
    // builder has to be destroyed first, while its provider still exists.
    ~Sql89Links() override { Builder.reset(); }
    TvqSQL89SyntaxProvider Sql89;
};

TEST_F(Sql89Links, WhereConditionsBecomeLinks)
{
    for (const TableEntry &Entry : ReadTable(QStringLiteral("sql89_links.txt"))) {
        SCOPED_TRACE("sql89_links.txt:" + std::to_string(Entry.Line) + " " + Entry.Sql.toStdString());
        Builder->SetSQL(Entry.Sql);
        // The cell holds two numbers, the links in total and the valid ones: "2 1" expects two
        // links of which one is valid. A missing number reads as 0.
        const QStringList Counts = Entry.Value(QStringLiteral("links")).split(u' ');
        const QList<TvqLink *> All = AllLinks();
        int Valid = 0;
        for (TvqLink *Link : All) {
            // Valid() adds 1 or 0. An invalid link still counts in the total and must still be of
            // the WHERE kind.
            Valid += Link->Valid();
            EXPECT_EQ(Link->Kind(), TvqLink::WhereLink);
        }
        EXPECT_EQ(All.size(), Counts.value(0).toInt());
        EXPECT_EQ(Valid, Counts.value(1).toInt());
        EXPECT_EQ(Sql(), Entry.Expect.toStdString());
        // What is written is SQL-89 and reads back the same.
        Builder->SetSQL(Builder->GetSQL());
        EXPECT_EQ(AllLinks().size(), All.size());
        EXPECT_EQ(Sql(), Entry.Expect.toStdString());
    }
}

TEST_F(Sql89Links, DrawnLinksAreWhereConditions)
{
    // The checks are the same for both settings, since the default for new links must not bring a
    // JOIN into this dialect.
    for (bool WhereByDefault : {false, true}) {
        SCOPED_TRACE(WhereByDefault ? "WHERE by default" : "JOIN by default");
        Builder->LinkOptions()->SetCreateWhereJoinsByDefault(WhereByDefault);
        Builder->SetSQL(QStringLiteral("SELECT 1 FROM a, b, c"));
        // Drawn from c back to a, against the order of the FROM list; the second link runs forward
        // from b to c. Both directions must give valid text.
        TvqLink *Link =
            Block()->CreateLink(Datasources()[2], QStringLiteral("x"), Datasources()[0], QStringLiteral("x"));
        ASSERT_TRUE(Link);
        EXPECT_TRUE(Link->Valid());
        EXPECT_EQ(Link->Kind(), TvqLink::WhereLink);
        Block()->CreateLink(Datasources()[1], QStringLiteral("k"), Datasources()[2], QStringLiteral("k"));
        const std::string Text = Sql();
        // The search is case-sensitive and relies on the writer's own keyword spelling, as in
        // "Select" and "From".
        EXPECT_EQ(Text.find("Join"), std::string::npos) << Text;
        Builder->SetSQL(Builder->GetSQL());
        EXPECT_EQ(AllLinks().size(), 2);
        // Compared with the text written before the reload, not with a literal, so this checks
        // that the text is stable and not its exact form.
        EXPECT_EQ(Sql(), Text);
    }
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b"));
    Block()->CreateLink(Datasources()[0], QStringLiteral("num"), Datasources()[1], QStringLiteral("a_num"));
    EXPECT_EQ(Sql(), "Select * From a, b Where a.num = b.a_num");
    // SQL-89 has no outer join: keeping all rows of a side writes nothing it cannot read.
    AllLinks()[0]->SetSelectAllFromLeft(true);
    EXPECT_EQ(Sql(), "Select * From a, b Where a.num = b.a_num");
}

TEST_F(Sql89Links, DialogsOfLinksAndDatasourcesButNotOfUnionMembers)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b WHERE a.x = b.x UNION SELECT 1"));
    ASSERT_EQ(AllLinks().size(), 1);
    EXPECT_EQ(Sql89.GetPropertiesFormClass(AllLinks()[0]).toStdString(), "TvqLinkPropsForm");
    EXPECT_EQ(Sql89.GetPropertiesFormClass(Datasources()[0]).toStdString(), "TvqDatasourcePropsForm");
    // The statement has two union members, and the provider must return an empty form name for
    // both.
    for (TvqUnionSubQuery *Member : Builder->RootQuery()->UnionSubQueries())
        EXPECT_TRUE(Sql89.GetPropertiesFormClass(Member).isEmpty());
}

TEST_F(Sql89Links, TextWithJoinsIsRefusedAndTheQueryKept)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b WHERE a.x = b.x"));
    EXPECT_THROW(Builder->SetSQL(QStringLiteral("SELECT * FROM a JOIN b ON a.x = b.x")), EvqSQLError);
    // Read after the exception: the comma query loaded first must still be in the model, link
    // included.
    EXPECT_EQ(Sql(), "Select * From a, b Where a.x = b.x");
}

TEST_F(Sql89Links, BangComparisonsInCriteriaCells)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    TvqSelectItem *Row = Block()->SelectList()->GetItem(0);
    // A cell holds only the operator and the value; the row's expression is put in front on
    // writing, so "!= 5" becomes "a != 5". Cells with different indexes are alternatives, joined
    // by Or.
    Row->SetCriterionText(0, QStringLiteral("!= 5"));
    Row->SetCriterionText(1, QStringLiteral("!< 'x'"));
    Row->SetCriterionText(2, QStringLiteral("!> 7"));
    EXPECT_EQ(Sql(), "Select a From t Where a != 5 Or a !< 'x' Or a !> 7");
    Builder->SetSQL(Builder->GetSQL());
    EXPECT_EQ(Sql(), "Select a From t Where a != 5 Or a !< 'x' Or a !> 7");
    // Reading the text back must split the Or condition into cells again and strip the column,
    // giving "!= 5" and not "a != 5".
    EXPECT_EQ(Block()->SelectList()->GetItem(0)->GetCriterionText(0).toStdString(), "!= 5");
}

TEST_F(Sql89Links, ExceptAndIntersectBetweenUnionMembers)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t EXCEPT SELECT b FROM u"));
    EXPECT_EQ(Sql(), "Select a From t EXCEPT Select b From u");
    // The operator between two members is set on the later one, so the second member is the one to
    // change.
    TvqUnionSubQuery *Second = Builder->RootQuery()->UnionSubQueries()[1];
    Second->SetUnionOperatorText(QStringLiteral("Intersect"));
    // The operator appears with the capitals it was given: "EXCEPT" as typed in the statement
    // above, "Intersect" as set here.
    EXPECT_EQ(Sql(), "Select a From t Intersect Select b From u");
    Second->SetUnionOperatorText(QStringLiteral("Except All"));
    EXPECT_EQ(Sql(), "Select a From t Except All Select b From u");
    // Reloading checks that the two-word operator is read as one and keeps its All.
    Builder->SetSQL(Builder->GetSQL());
    EXPECT_EQ(Sql(), "Select a From t Except All Select b From u");
}

} // namespace
