// The query transformer: its properties and their notifications, the output columns it follows, and
// filters and sort entries re-attached to them by key after the query changed.
#include "ModelFixture.h"
#include "builder/model/vqQueryTransformations.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

// A filter on one output column, as the outer query would write it.
class TColumnCondition : public TvqFilterCondition
{
public:
    // The text is stored apart from the key, so changing what a condition says never alters which
    // column it is matched to.
    TColumnCondition(const QString &Key, const QString &Text) : FText(Text) { FReference.Key = Key; }
    void GetConditionText(QString &Text) override { Text = FText; }
    // The pointer leads into this object and is valid only while the condition lives. Through it
    // the transformer reads Key and fills in Column, which the tests read back.
    TvqColumnReference *ColumnReference() override { return &FReference; }
    TvqColumnReference FReference;
    QString FText;
};

// Builder belongs to the base fixture, so it outlives Transformer, a member of this class, unless
// a test resets it first.
class QueryTransformer : public ModelFixture
{
protected:
    // The transformer is not attached to Builder here. Each test that needs the link calls
    // SetQueryBuilder itself, so it decides whether that notification counts.
    QueryTransformer()
    {
        Transformer.OnSQLUpdated = [this](TvqQueryTransformer *) { ++Updates; };
        // Table t is known, so its columns count as columns of a database object.
        TvqMetadataContainer *Container = Builder->MetadataContainer();
        Container->SetWorkOffline(true);
        auto Object = std::make_unique<TvqMetadataTable>(Container, Builder->Context());
        Object->SetName(Builder->Context()->MakeIdentifier(QStringLiteral("t")).get());
        for (const char *Field : {"a", "b"})
            Object->Fields()->AddFieldByNameStr(QString::fromLatin1(Field));
        // The move hands the table over to the container, so its name and fields have to be filled
        // in before this call.
        Container->AddObject(std::move(Object));
    }
    // Gives the columns in output order with the hidden ones marked, so one list comparison checks
    // order, names and visibility together.
    QStringList Names() const
    {
        QStringList List;
        for (int I = 0; I < Transformer.OutputColumns()->Count(); ++I) {
            TvqOutputColumn *C = Transformer.OutputColumns()->Items(I);
            List << C->Name() + (C->Visible() ? QString() : QStringLiteral(" (hidden)"));
        }
        return List;
    }
    TvqQueryTransformer Transformer;
    int Updates = 0;
};

TEST_F(QueryTransformer, PagingPropertiesReportEachRealChangeOnce)
{
    // An empty offset and no wrapping are what a new transformer already has, so neither call
    // counts as a change.
    Transformer.SetResultOffset(QString());
    Transformer.SetAlwaysWrapInSubQuery(false);
    EXPECT_EQ(Updates, 0);
    Transformer.SetResultOffset(QStringLiteral("20"));
    EXPECT_EQ(Updates, 1);
    // Skip sets the offset and Take the count, and each returns the transformer for chaining. Both
    // values are new, so the counter goes from 1 to 3.
    EXPECT_EQ(Transformer.Skip(QStringLiteral("10"))->Take(QStringLiteral("5")), &Transformer);
    EXPECT_EQ(Updates, 3);
    EXPECT_EQ(Transformer.ResultOffset().toStdString(), "10");
    EXPECT_EQ(Transformer.ResultCount().toStdString(), "5");
    // Two properties change inside the pair, the wrapping and the count from 5 back to empty, but
    // they are reported together at EndUpdate: 3 becomes 4.
    Transformer.BeginUpdate();
    Transformer.SetAlwaysWrapInSubQuery(true);
    Transformer.Take(QString());
    Transformer.EndUpdate();
    EXPECT_EQ(Updates, 4);
}

TEST_F(QueryTransformer, OutputColumnsFollowTheBuilderAndHiddenOnesStayHiddenByName)
{
    Builder->SetSQL(QStringLiteral("SELECT t.a, 1 AS x, t.b FROM t"));
    // Attaching to a builder that already holds a query reads its columns at once and reports a
    // single update.
    Transformer.SetQueryBuilder(Builder.get());
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(Names(), (QStringList{"a", "x", "b"}));
    // Hiding x and then b reports one update each, so the counter goes from 1 to 3.
    Transformer.OutputColumns()->Items(1)->SetVisible(false);
    Transformer.OutputColumns()->Items(2)->SetVisible(false);
    EXPECT_EQ(Updates, 3);
    // The hidden state is carried over by name, not by position: index 1 was the hidden x and is
    // now a, which stays visible, while b stays hidden at index 0. The whole refresh is one
    // update.
    Builder->SetSQL(QStringLiteral("SELECT t.b, t.a, 1 AS x FROM t"));
    EXPECT_EQ(Updates, 4);
    EXPECT_EQ(Names(), (QStringList{"b (hidden)", "a", "x (hidden)"}));
    // The third column keeps its place and its expression but is now named y. No hidden column had
    // that name, so it starts visible.
    Builder->SetSQL(QStringLiteral("SELECT t.b, t.a, 1 AS y FROM t"));
    EXPECT_EQ(Names(), (QStringList{"b (hidden)", "a", "y"}));
    // An UPDATE has no select list to follow, so the columns are emptied and no statement is kept.
    Builder->SetSQL(QStringLiteral("UPDATE t SET a = 1"));
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_EQ(Transformer.Statement(), nullptr);
}

// The keys filters and sort entries store: a single SELECT block names columns through their source,
// a union (wrapped in a subquery) by their output names.
TEST_F(QueryTransformer, ColumnKeysDependOnWhetherTheQueryIsWrapped)
{
    struct TCase
    {
        // Both key lists hold one entry for each output column, in select list order.
        const char *Sql;
        QStringList FilterKeys;
        QStringList SortKeys;
    };
    // In the single block, t.b AS x is filtered as t.x, its source with the output name, but
    // sorted as plain x. The unnamed 3 is its own key, in parentheses for a filter. In the union
    // filter and sort keys are the same, and the unnamed column has an empty one.
    const TCase Cases[] = {
        {"SELECT t.a, t.b AS x, 1 + 2 AS y, 3 FROM t",
         {"t.a", "t.x", "(1 + 2)", "(3)"},
         {"t.a", "x", "y", "3"}},
        {"SELECT t.a, t.b AS x, 1 + 2 AS y, 3 FROM t UNION SELECT c, e, f, g FROM u",
         {"a", "x", "y", ""},
         {"a", "x", "y", ""}},
    };
    Transformer.SetQueryBuilder(Builder.get());
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Sql);
        Builder->SetSQL(QString::fromUtf8(C.Sql));
        QStringList Filters, Sorts;
        for (int I = 0; I < Transformer.OutputColumns()->Count(); ++I) {
            Filters << Transformer.OutputColumns()->Items(I)->FilterKey();
            Sorts << Transformer.OutputColumns()->Items(I)->SortKey();
        }
        // Joining keeps an empty key visible as a trailing separator: the union gives "a|x|y|".
        EXPECT_EQ(Filters.join(u'|').toStdString(), C.FilterKeys.join(u'|').toStdString());
        EXPECT_EQ(Sorts.join(u'|').toStdString(), C.SortKeys.join(u'|').toStdString());
    }
}

TEST_F(QueryTransformer, FiltersAndSortEntriesFollowTheirColumnsOrGo)
{
    Builder->SetSQL(QStringLiteral("SELECT t.a, t.b FROM t UNION SELECT c, e FROM u"));
    Transformer.SetQueryBuilder(Builder.get());
    // The same root junction is used through all the queries below; a new query changes its
    // contents but leaves the pointer valid.
    TvqFilterConditionJunction *Root = Transformer.FilterRoot();
    Root->Add(std::make_unique<TColumnCondition>(QStringLiteral("a"), QStringLiteral("a = 1")));
    // Add takes ownership and returns the item as its base type, hence the cast. Type 1 joins with
    // "and", while the root joins with "or".
    auto *Nested =
        static_cast<TvqFilterConditionJunction *>(Root->Add(std::make_unique<TvqFilterConditionJunction>(1)));
    Nested->Add(std::make_unique<TColumnCondition>(QStringLiteral("b"), QStringLiteral("b > 2")));
    auto Sort = std::make_unique<TvqColumnReference>();
    Sort->Key = QStringLiteral("b");
    Transformer.SortedColumns()->Add(std::move(Sort));
    // Drops the updates counted during the setup, so the next check sees those of the new query
    // alone.
    Updates = 0;
    // The columns swap places. The entries are matched by key, so the sort entry for b must now
    // point to index 0, and the nested condition is found as well.
    Builder->SetSQL(QStringLiteral("SELECT t.b, t.a FROM t UNION SELECT e, c FROM u"));
    EXPECT_EQ(Updates, 1);
    QString Text;
    Root->GetConditionText(Text);
    // The inner parentheses come from the nested junction around its only item, the outer ones
    // from the root around the junction's text.
    EXPECT_EQ(Text.toStdString(), "(a = 1) or ((b > 2))");
    EXPECT_EQ(Transformer.SortedColumns()->Items(0)->Column, Transformer.OutputColumns()->Items(0));
    // Column b goes: its condition, the junction left empty and its sort entry go with it.
    Builder->SetSQL(QStringLiteral("SELECT t.a FROM t UNION SELECT c FROM u"));
    Root->GetConditionText(Text);
    EXPECT_EQ(Text.toStdString(), "(a = 1)");
    EXPECT_EQ(Transformer.SortedColumns()->Count(), 0);
    // Condition a survived as the root's first item, which makes the cast valid, and it now refers
    // to the column of the new query.
    EXPECT_EQ(static_cast<TColumnCondition *>(Root->Items(0))->FReference.Column,
              Transformer.OutputColumns()->Items(0));
    // With no output columns left, no key can match, so the last condition goes too.
    Builder->SetSQL(QStringLiteral("UPDATE t SET a = 1"));
    EXPECT_EQ(Root->Count(), 0);
}

TEST_F(QueryTransformer, JunctionText)
{
    struct TCase
    {
        std::uint8_t Type;
        bool Negated;
        QStringList Items;
        const char *Expected;
    };
    // Type 7 has a single item, so its case shows no joining word. Negation puts the joined text
    // in one more pair of parentheses, but an empty junction gives no text at all, even when
    // negated.
    const TCase Cases[] = {
        {1, false, {"a = 1", "b = 2"}, "(a = 1) and (b = 2)"},
        {1, true, {"a = 1", "b = 2"}, "not ((a = 1) and (b = 2))"},
        {0, false, {"a = 1", "b = 2"}, "(a = 1) or (b = 2)"},
        {7, false, {"a = 1"}, "(a = 1)"},
        {1, true, {}, ""},
    };
    for (const TCase &C : Cases) {
        TvqFilterConditionJunction Junction(C.Type);
        Junction.SetNegated(C.Negated);
        for (const QString &Item : C.Items)
            Junction.Add(std::make_unique<TColumnCondition>(QString(), Item));
        // The old content must be replaced, not extended. The empty junction proves it too, since
        // its expected text is empty.
        QString Text = QStringLiteral("stale");
        Junction.GetConditionText(Text);
        EXPECT_EQ(Text.toStdString(), C.Expected);
    }
}

TEST_F(QueryTransformer, FollowsItsSQLBuilderAndForgetsWhatIsDestroyed)
{
    auto Component = std::make_unique<TvqSQLBuilderPlainText>();
    Transformer.SetSqlBuilder(Component.get());
    Transformer.SetQueryBuilder(Builder.get());
    // Both attachments above may report updates; only the option change below is to be counted.
    Updates = 0;
    // The transformer is not touched directly: the component reports its change, and the
    // transformer passes it on to its own listener.
    Component->SetKeywordFormat(akfUpperCase);
    EXPECT_EQ(Updates, 1);
    // The transformer does not own the component and has to clear its pointer when the component
    // is destroyed, or the next call would use a dead object.
    Component.reset();
    EXPECT_EQ(Transformer.SqlBuilder(), nullptr);
    // Losing the builder also empties the output columns, which were taken from its query.
    Builder.reset();
    EXPECT_EQ(Transformer.QueryBuilder(), nullptr);
    EXPECT_EQ(Transformer.OutputColumns()->Count(), 0);
}

} // namespace
