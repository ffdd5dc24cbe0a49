// Name binding on statements parsed in the universal dialect: every column's source and field, CTE
// fields, ORDER BY aliases and parameter descriptions.
#include "dialects/generic/vqSQL2003SyntaxProvider.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "metadata_fixture.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class NameBinding : public ::testing::Test
{
protected:
    TvqBaseSQLContext Context;
    TvqUniversalSyntaxProvider Provider;
    TvqMetadataContainer Container{nullptr, &Context};

    void SetUp() override
    {
        Context.SetSyntaxProvider(&Provider);
        Context.SetMetadataContainer(&Container);
        Container.SetWorkOffline(true);
        Table(QStringLiteral("a"), {QStringLiteral("cid"), QStringLiteral("nm")});
        Table(QStringLiteral("b"), {QStringLiteral("cid"), QStringLiteral("a_id")});
        Table(QStringLiteral("c"), {QStringLiteral("cid")});
        Table(QStringLiteral("dd"), {QStringLiteral("k")});
        Table(QStringLiteral("tab"), {QStringLiteral("cid")});
        Table(QStringLiteral("dbo.t"), {QStringLiteral("cid")});
        Table(QStringLiteral("t"), {QStringLiteral("price"), QStringLiteral("nm")});
        Table(QStringLiteral("t3"), {QStringLiteral("cid"), QStringLiteral("nm"), QStringLiteral("x")});
        Table(QStringLiteral("o1"), {QStringLiteral("oid")})->SetAltName(QStringLiteral("Orders"));
        Table(QStringLiteral("Orders"), {QStringLiteral("other")});
        Table(QStringLiteral("p"), {QStringLiteral("pid")})
            ->Fields()
            ->GetField(0)
            ->SetAltName(QStringLiteral("PartNo"));
        // The tables Padded puts after the sources: an unqualified column walks past a table with fields.
        for (int i = 0; i < 20; ++i)
            Table(QStringLiteral("g%1").arg(i), {QStringLiteral("k")});
    }
    void TearDown() override { Context.SetMetadataContainer(nullptr); }

    TvqMetadataTable *Table(const QString &Dotted, const QStringList &Fields)
    {
        auto table = std::make_unique<TvqMetadataTable>(&Container, &Context);
        TvqMetadataTable *raw = table.get();
        SetObjectName(raw, Dotted);
        for (const QString &field : Fields)
            raw->Fields()->AddFieldByNameStr(field);
        Container.AddObject(std::move(table));
        return raw;
    }

    std::unique_ptr<TSQLSelectStatement> Bind(const QString &SQL)
    {
        auto statement = Context.ParseSelectStatement(SQL);
        statement->Fixup(nullptr);
        return statement;
    }

    // A WITH of one CTE: Name [(Columns)] As (Statement).
    std::unique_ptr<TSQLWithClause> WithOne(const QString &Name, const QStringList &Columns,
                                            std::unique_ptr<TSQLSelectStatement> Statement)
    {
        auto item = std::make_unique<TSQLWithClauseItem>(&Context);
        item->Name.reset(TastTokenIdentifier::CreateWithName(&Context, Name, false));
        if (!Columns.isEmpty()) {
            auto list = std::make_unique<TastNodeWithList>(&Context);
            for (const QString &column : Columns)
                list->Add(TastTokenIdentifier::CreateWithName(&Context, column, false));
            item->ColumnList.reset(std::move(list));
        }
        item->Statement.reset(std::move(Statement));
        auto with = std::make_unique<TSQLWithClause>(&Context);
        with->Add(std::move(item));
        return with;
    }

    // MainSQL with one CTE in front: Name [(Columns)] As (CteSQL).
    std::unique_ptr<TSQLSelectStatement> BindWith(const QString &Name, const QStringList &Columns,
                                                  const QString &CteSQL, const QString &MainSQL)
    {
        auto statement = Context.ParseSelectStatement(MainSQL);
        statement->With.reset(WithOne(Name, Columns, Context.ParseSelectStatement(CteSQL)));
        statement->Fixup(nullptr);
        return statement;
    }

    // The parser keeps a single block's ORDER BY on the statement; move it into the block.
    std::unique_ptr<TSQLSelectStatement> BindWithBlockOrderBy(const QString &SQL)
    {
        auto statement = Context.ParseSelectStatement(SQL);
        TSQLSubQuerySelectExpression *block = statement->GetFirstSelectExpression();
        block->OrderBy.reset(std::unique_ptr<TSQLOrderByClause>(
            static_cast<TSQLOrderByClause *>(statement->OrderBy.ReleaseNode().release())));
        statement->Fixup(nullptr);
        return statement;
    }

    static QStringList DescribeAll(TastNodeBase *Root)
    {
        QStringList result;
        for (TSQLObjectColumn *column : All<TSQLObjectColumn>(Root))
            result << Describe(column);
        return result;
    }

    template <class T> static std::vector<T *> All(TastNodeBase *Root)
    {
        TastNodeList nodes;
        Root->GetAllChildren(nodes);
        std::vector<T *> result;
        for (TastNodeBase *node : nodes)
            if (auto *typed = dynamic_cast<T *>(node))
                result.push_back(typed);
        return result;
    }

    // "source.field": the alias or object name of the bound source ("-" when unbound) and the metadata
    // field's name ("?" without one).
    static QString Describe(const TSQLObjectColumn *Column)
    {
        const TSQLFromSource *source = Column->Source();
        QString text = QStringLiteral("-");
        if (source) {
            if (const TastTokenIdentifier *alias = source->AliasName())
                text = alias->Text();
            else if (const auto *object = dynamic_cast<const TSQLFromObject *>(source))
                text = NameText(object->ObjectName.get());
        }
        const TvqMetadataField *field = Column->MetadataField();
        return text + QLatin1Char('.') + (field ? NameText(field->Name()) : QStringLiteral("?"));
    }

    QStringList Columns(const QString &SQL)
    {
        auto statement = Bind(SQL);
        QStringList result;
        for (TSQLObjectColumn *column : All<TSQLObjectColumn>(statement.get()))
            result << Describe(column);
        return result;
    }

    // SQL with 20 tables before the sources of every FROM and 20 after them (a FROM ends at WHERE, a
    // closing bracket or the end), and a column of each of the first before every select list: their
    // columns walk so far that the index of the sources is made, and the tables after the sources hide
    // them from the walk of the last few, so that the index decides which of them a column names.
    // Texts given have no GROUP BY, ORDER BY or derived table in a FROM: the tables after its sources
    // would go after the clause's list, or into the derived table.
    static QString Padded(const QString &SQL)
    {
        QStringList before;
        QStringList after;
        QStringList columns;
        for (int i = 0; i < 20; ++i) {
            before << QStringLiteral("f%1").arg(i);
            after << QStringLiteral("g%1").arg(i);
            columns << QStringLiteral("f%1.k").arg(i);
        }
        const QString from = QStringLiteral(" from ");
        QString padded = SQL;
        for (qsizetype at = padded.lastIndexOf(from); at > 0; at = padded.lastIndexOf(from, at - 1)) {
            qsizetype end = padded.size();
            for (const QString &next : {QStringLiteral(" where "), QStringLiteral(")")})
                if (const qsizetype found = padded.indexOf(next, at); found >= 0)
                    end = std::min(end, found);
            padded.insert(end, QStringLiteral(", ") + after.join(QStringLiteral(", ")));
            padded.insert(at + from.size(), before.join(QStringLiteral(", ")) + QStringLiteral(", "));
        }
        return padded.replace(QStringLiteral("select "), QStringLiteral("select ") +
                                                             columns.join(QStringLiteral(", ")) +
                                                             QStringLiteral(", "));
    }

    // Columns of Padded(SQL) without those of the added tables.
    QStringList PaddedColumns(const QString &SQL)
    {
        static const QRegularExpression added(QStringLiteral("^[fg][0-9]+\\."));
        QStringList result = Columns(Padded(SQL));
        result.removeIf([](const QString &Column) { return added.match(Column).hasMatch(); });
        return result;
    }
};

TEST_F(NameBinding, ColumnsBindToTheirSources)
{
    struct Case
    {
        QString SQL;
        QStringList Expected;
    } cases[] = {
        // The last FROM item wins; there is no ambiguity error.
        {QStringLiteral("select cid from a, b"), {QStringLiteral("b.cid")}},
        // The last source's fields are unknown: the column cannot be told apart from one of its own.
        {QStringLiteral("select cid from a, unknown_b"), {QStringLiteral("-.?")}},
        {QStringLiteral("select x.cid from tab x"), {QStringLiteral("x.cid")}},
        {QStringLiteral("select tab.cid from tab x"), {QStringLiteral("x.cid")}},
        {QStringLiteral("select dbo.t.cid from dbo.t"), {QStringLiteral("dbo.t.cid")}},
        // An ON condition sees its own source and those before it, never later ones.
        {QStringLiteral("select a.cid from a inner join b on a.cid = c.cid inner join c on b.cid = c.cid"),
         {QStringLiteral("a.cid"), QStringLiteral("a.cid"), QStringLiteral("-.?"), QStringLiteral("b.cid"),
          QStringLiteral("c.cid")}},
        // A one-part name that is an alternate name binds to that object, not to the namesake.
        {QStringLiteral("select oid from Orders"), {QStringLiteral("Orders.oid")}},
        // A derived table sees the sources before it.
        {QStringLiteral("select q.k from a, (select k from dd where k = cid) q"),
         {QStringLiteral("q.k"), QStringLiteral("dd.k"), QStringLiteral("dd.k"), QStringLiteral("a.cid")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Columns(c.SQL), c.Expected) << c.SQL.toStdString();
}

TEST_F(NameBinding, QualifierIsAbsorbedAndNameFollowsMetadata)
{
    auto statement = Bind(QStringLiteral("select X.CID, dbo.t.cid from tab x, dbo.t"));
    auto columns = All<TSQLObjectColumn>(statement.get());
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(NameText(columns[0]), QStringLiteral("cid"));
    EXPECT_EQ(NameText(columns[1]), QStringLiteral("cid"));
    EXPECT_EQ(statement->GetSQL(Context.DefaultSQLBuilder()),
              QStringLiteral("Select x.cid, dbo.t.cid From tab x, dbo.t"));
}

TEST_F(NameBinding, CorrelatedSubqueryReachesOuterSources)
{
    auto outer = Bind(QStringLiteral("select nm from a"));
    auto inner = Context.ParseSelectStatement(QStringLiteral("select k from dd where k = cid"));
    TvqSourceList outerSources;
    for (TSQLFromObject *source : All<TSQLFromObject>(outer.get()))
        outerSources.append(source);
    TvqPrepareAndFixupVisitor visitor(nullptr);
    visitor.Run(inner.get(), {}, outerSources);
    EXPECT_EQ(DescribeAll(inner.get()),
              (QStringList{QStringLiteral("dd.k"), QStringLiteral("dd.k"), QStringLiteral("a.cid")}));
    // Binding again without the outer scope leaves the outer column unbound.
    visitor.Run(inner.get(), {}, {});
    EXPECT_EQ(DescribeAll(inner.get()).last(), QStringLiteral("-.cid"));
}

TEST_F(NameBinding, AlternateNameSourceIsTheAliasedObject)
{
    auto statement = Bind(QStringLiteral("select oid from Orders"));
    auto sources = All<TSQLFromObject>(statement.get());
    ASSERT_EQ(sources.size(), 1u);
    ASSERT_NE(sources[0]->GetMetadataObject(), nullptr);
    EXPECT_EQ(NameText(sources[0]->GetMetadataObject()->FullName()), QStringLiteral("o1"));
}

TEST_F(NameBinding, RecursiveCTE)
{
    auto statement =
        BindWith(QStringLiteral("r"), {}, QStringLiteral("select 1 as n union all select n + 1 from r"),
                 QStringLiteral("select n from r"));
    auto items = All<TSQLWithClauseItem>(statement.get());
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->ResultFields()->Count(), 1);
    EXPECT_EQ(NameText(items[0]->ResultFields()->GetField(0)->Name()), QStringLiteral("n"));
    EXPECT_EQ(DescribeAll(statement.get()), (QStringList{QStringLiteral("r.n"), QStringLiteral("r.n")}));
    for (TSQLFromObject *source : All<TSQLFromObject>(statement.get()))
        EXPECT_EQ(source->CTE, items[0]);
}

// A CTE whose statement has a WITH of its own, nested 12 deep, a union member at every level: each
// level's columns bind to the CTE below it or to its own table, and every CTE gives its field.
TEST_F(NameBinding, CTEsNestedInCTEs)
{
    const int Depth = 12;
    auto inner = Context.ParseSelectStatement(QStringLiteral("select cid from a union select cid from c"));
    QStringList expected{QStringLiteral("a.cid"), QStringLiteral("c.cid")};
    for (int level = 1; level <= Depth; ++level) {
        auto statement = Context.ParseSelectStatement(
            QStringLiteral("select cid from c%1 union select cid from tab").arg(level - 1));
        statement->With.reset(WithOne(QStringLiteral("c%1").arg(level - 1), {}, std::move(inner)));
        inner = std::move(statement);
        expected << QStringLiteral("c%1.cid").arg(level - 1) << QStringLiteral("tab.cid");
    }
    auto statement = Context.ParseSelectStatement(QStringLiteral("select cid from c%1").arg(Depth));
    statement->With.reset(WithOne(QStringLiteral("c%1").arg(Depth), {}, std::move(inner)));
    statement->Fixup(nullptr);
    expected << QStringLiteral("c%1.cid").arg(Depth);
    QStringList bound = DescribeAll(statement.get());
    bound.sort();
    expected.sort();
    EXPECT_EQ(bound, expected);
    auto items = All<TSQLWithClauseItem>(statement.get());
    ASSERT_EQ(items.size(), static_cast<size_t>(Depth + 1));
    for (TSQLWithClauseItem *item : items) {
        ASSERT_EQ(item->ResultFields()->Count(), 1);
        EXPECT_EQ(NameText(item->ResultFields()->GetField(0)->Name()), QStringLiteral("cid"));
    }
}

// A caller binding a part of a statement hands the CTEs in view to the tree's entry point.
TEST_F(NameBinding, VisibleCTEsHandedToTheTree)
{
    auto statement = BindWith(QStringLiteral("r"), {}, QStringLiteral("select cid as n from a"),
                              QStringLiteral("select n from r"));
    TSQLWithClauseItem *item = All<TSQLWithClauseItem>(statement.get()).at(0);
    auto part = Context.ParseSelectStatement(QStringLiteral("select n from r"));
    TastCTEList ctes{item};
    TastSourceList outer;
    part->PrepareAndFixup(ctes, outer, nullptr);
    EXPECT_EQ(DescribeAll(part.get()), (QStringList{QStringLiteral("r.n")}));
    for (TSQLFromObject *source : All<TSQLFromObject>(part.get()))
        EXPECT_EQ(source->CTE, item);
    // Without the CTE in view the name is looked up in the metadata, where there is no "r"; the column
    // keeps its copy of the field it had, as after any rebinding that loses a source.
    TastCTEList none;
    part->PrepareAndFixup(none, outer, nullptr);
    EXPECT_EQ(DescribeAll(part.get()), (QStringList{QStringLiteral("-.n")}));
    for (TSQLFromObject *source : All<TSQLFromObject>(part.get()))
        EXPECT_EQ(source->CTE, nullptr);
}

TEST_F(NameBinding, CTEColumnLists)
{
    auto statement = BindWith(QStringLiteral("q"), {QStringLiteral("a"), QStringLiteral("b")},
                              QStringLiteral("select cid, nm, x from t3"), QStringLiteral("select a from q"));
    auto item = All<TSQLWithClauseItem>(statement.get()).at(0);
    ASSERT_TRUE(item->ColumnList);
    QStringList entries;
    for (int i = 0; i < item->ColumnList->GetCount(); ++i)
        entries << static_cast<TastToken *>(item->ColumnList->GetItem(i))->Text();
    // The list stays as written (the server judges a list shorter or longer than the columns); it names
    // the columns it covers, the others keep their own names.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(NameText(item->ResultFields()->GetField(0)->Name()), QStringLiteral("a"));
    EXPECT_EQ(NameText(item->ResultFields()->GetField(2)->Name()), QStringLiteral("x"));
    EXPECT_EQ(DescribeAll(statement.get()).last(), QStringLiteral("q.a"));

    auto unknown = BindWith(QStringLiteral("q"), {QStringLiteral("a")},
                            QStringLiteral("select * from nowhere"), QStringLiteral("select a from q"));
    ASSERT_TRUE(All<TSQLWithClauseItem>(unknown.get()).at(0)->ColumnList);
    EXPECT_EQ(All<TSQLWithClauseItem>(unknown.get()).at(0)->ColumnList->GetCount(), 1);

    auto longer = BindWith(QStringLiteral("q"), {QStringLiteral("a"), QStringLiteral("b")},
                           QStringLiteral("select x from t3"), QStringLiteral("select b from q"));
    auto *longerItem = All<TSQLWithClauseItem>(longer.get()).at(0);
    EXPECT_EQ(longerItem->ColumnList->GetCount(), 2);
    EXPECT_EQ(NameText(longerItem->ResultFields()->GetField(1)->Name()), QStringLiteral("b"));
}

TEST_F(NameBinding, OrderByAliasStaysUnbound)
{
    EXPECT_EQ(
        DescribeAll(BindWithBlockOrderBy(QStringLiteral("select price + 1 as p from t order by p")).get()),
        (QStringList{QStringLiteral("t.price"), QStringLiteral("-.?")}));
    EXPECT_EQ(DescribeAll(
                  BindWithBlockOrderBy(QStringLiteral("select price + 1 as p from t order by price")).get()),
              (QStringList{QStringLiteral("t.price"), QStringLiteral("t.price")}));
}

TEST_F(NameBinding, ResultFields)
{
    auto statement = Bind(QStringLiteral("select a.*, b.cid as bid, 1 as one, 2 from a, b"));
    TSQLSubQuerySelectExpression *block = statement->GetFirstSelectExpression();
    QStringList names;
    for (int i = 0; i < block->ResultFields()->Count(); ++i)
        names << NameText(block->ResultFields()->GetField(i)->Name());
    EXPECT_EQ(names, (QStringList{QStringLiteral("cid"), QStringLiteral("nm"), QStringLiteral("bid"),
                                  QStringLiteral("one"), QString()}));
}

TEST_F(NameBinding, Parameters)
{
    struct Case
    {
        QString SQL;
        QStringList Operators;
        bool SharedNumber;
    } cases[] = {
        {QStringLiteral("select * from t where :x > price"), {QStringLiteral("<")}, false},
        {QStringLiteral("select * from t where price >= :x"), {QStringLiteral(">=")}, false},
        {QStringLiteral("select * from t where price between :lo and :hi"),
         {QStringLiteral(">="), QStringLiteral("<=")},
         true},
        {QStringLiteral("select * from t where price not between :lo and :hi"),
         {QStringLiteral("<"), QStringLiteral(">")},
         true},
        {QStringLiteral("select * from t where price not in (:a, :b)"),
         {QStringLiteral("Not In"), QStringLiteral("Not In")},
         false},
        {QStringLiteral("select * from t where nm not like :p"), {QStringLiteral("Not Like")}, false},
    };
    for (const Case &c : cases) {
        auto statement = Bind(c.SQL);
        auto parameters = All<TSQLExpressionParameter>(statement.get());
        QStringList operators;
        for (TSQLExpressionParameter *p : parameters)
            operators << p->CompareOperator;
        EXPECT_EQ(operators, c.Operators) << c.SQL.toStdString();
        if (parameters.size() == 2) {
            EXPECT_EQ(parameters[0]->Number == parameters[1]->Number, c.SharedNumber) << c.SQL.toStdString();
            EXPECT_GT(parameters[0]->Number, 0);
        }
        for (TSQLExpressionParameter *p : parameters) {
            EXPECT_FALSE(p->FieldName.isEmpty());
            EXPECT_EQ(p->SourceName, QStringLiteral("t"));
            EXPECT_NE(p->MetadataObject, nullptr);
        }
    }
}

// Qualified columns among many sources: each source's names are compared as keys written once, and an
// object name is matched in full only when its leftmost part is the column's or the default database's.
TEST_F(NameBinding, QualifiedColumnsThroughDefaultsAmongSources)
{
    Container.SetDefaultDatabaseName(MakeName(&Context, QStringLiteral("db1")).get());
    Container.DefaultSchemas()->AddItem()->Assign(MakeIdent(&Context, QStringLiteral("dbo")).get());
    Table(QStringLiteral("db1.dbo.w"), {QStringLiteral("cid")});
    struct Case
    {
        QString SQL;
        QStringList Expected;
    } cases[] = {
        {QStringLiteral("select dbo.w.cid, W.CID from db1.dbo.w, a, c"),
         {QStringLiteral("db1.dbo.w.cid"), QStringLiteral("db1.dbo.w.cid")}},
        {QStringLiteral("select db1.dbo.w.cid, A.cid from a, db1.dbo.w x, c"),
         {QStringLiteral("x.cid"), QStringLiteral("a.cid")}},
        {QStringLiteral("select X.cid, y.cid from c, tab x, a"),
         {QStringLiteral("x.cid"), QStringLiteral("-.?")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Columns(c.SQL), c.Expected) << c.SQL.toStdString();
        EXPECT_EQ(PaddedColumns(c.SQL), c.Expected) << Padded(c.SQL).toStdString();
    }
}

// Which source a column names, among few sources and among many (PaddedColumns): the last in scope that it
// names by alias, alternate name, object name or a field of its own, sources without an alias first.
TEST_F(NameBinding, ColumnsFindTheLastSourceTheyName)
{
    struct Case
    {
        QString SQL;
        QStringList Expected;
    } cases[] = {
        // The same alias twice: the last; a is not asked for nm.
        {QStringLiteral("select x.nm, x.a_id from a x, b x"),
         {QStringLiteral("x.?"), QStringLiteral("x.a_id")}},
        // The same alias in a nested scope hides the outer one; another alias reaches out.
        {QStringLiteral("select x.nm from a x where exists (select x.nm, z.nm from b x, c z)"),
         {QStringLiteral("x.nm"), QStringLiteral("x.?"), QStringLiteral("z.?")}},
        {QStringLiteral("select 1 from a x where exists (select x.nm from b y)"), {QStringLiteral("x.nm")}},
        // An object name: its own part, schema and name, the last of two namesakes.
        {QStringLiteral("select t.cid from t, dbo.t"), {QStringLiteral("dbo.t.cid")}},
        {QStringLiteral("select t.price from dbo.t, t"), {QStringLiteral("t.price")}},
        {QStringLiteral("select dbo.t.cid from dbo.t, t"), {QStringLiteral("dbo.t.cid")}},
        // A source without an alias before a later one the column names by object name behind an alias.
        {QStringLiteral("select tab.cid from tab, tab x"), {QStringLiteral("tab.cid")}},
        {QStringLiteral("select tab.cid from tab x, c"), {QStringLiteral("x.cid")}},
        {QStringLiteral("select dbo.t.cid from dbo.t x, c"), {QStringLiteral("x.cid")}},
        // By the alternate name of the metadata object, with and without an alias.
        {QStringLiteral("select Orders.oid from o1"), {QStringLiteral("o1.oid")}},
        {QStringLiteral("select orders.oid from o1 z, c"), {QStringLiteral("z.oid")}},
        // Names of nothing in scope stay unbound; an alias takes a longer name as its own qualifier.
        {QStringLiteral("select q.cid, dbo.q.cid, x.y.cid from a, tab x"),
         {QStringLiteral("-.?"), QStringLiteral("-.?"), QStringLiteral("x.?")}},
        // Without a qualifier: the last source with such a field, unless a later one's fields are unknown.
        {QStringLiteral("select nm, cid from a, c"), {QStringLiteral("a.nm"), QStringLiteral("c.cid")}},
        {QStringLiteral("select nm from a, unknown_b"), {QStringLiteral("-.?")}},
        {QStringLiteral("select nm, cid from a, t3, c"), {QStringLiteral("t3.nm"), QStringLiteral("c.cid")}},
        {QStringLiteral("select cid, nm from a, unknown_b, c"),
         {QStringLiteral("c.cid"), QStringLiteral("-.?")}},
        // By a field's alternate name; a later source with a field of that name first.
        {QStringLiteral("select partno, PID from p, c"), {QStringLiteral("p.pid"), QStringLiteral("p.pid")}},
        {QStringLiteral("select pid from p, t3 pid"), {QStringLiteral("p.pid")}},
        // An ON condition sees its own source and those before it.
        {QStringLiteral("select 1 from a x inner join b y on x.cid = z.cid inner join c z on y.cid = z.cid"),
         {QStringLiteral("x.cid"), QStringLiteral("-.?"), QStringLiteral("y.cid"), QStringLiteral("z.cid")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Columns(c.SQL), c.Expected) << c.SQL.toStdString();
        EXPECT_EQ(PaddedColumns(c.SQL), c.Expected) << Padded(c.SQL).toStdString();
    }
}

// Which CTE a FROM name reads (SQL:2003 with the case rule of PostgreSQL: a name not quoted is folded to
// lower case, a quoted one is read as written), among few CTEs and among many (more before those of
// every WITH, so that the names are found through the index of the CTEs in scope): the last of its key that
// it sees, a nested WITH's own before those around it, in a WITH those before the CTE it stands in (all of
// them from a recursive CTE's later members). A statement bound among CTEs handed over with their index
// (PrepareAndFixupAmong) reads what it reads among them as a plain list.
TEST_F(NameBinding, FromNamesFindTheCTEsTheyRead)
{
    struct TLowerCaseSQL2003 : TvqSQL2003SyntaxProvider
    {
        TvqIdentCaseSensitivity GetIdentCaseSens() const override { return icsSensitiveLowerCase; }
    } sql2003;
    Context.SetSyntaxProvider(&sql2003);
    // Each FROM name but dd, with the first field of the CTE it reads after "=" ("-" for none).
    const auto reads = [&](TastNodeBase *Root) {
        QStringList result;
        for (TSQLFromObject *source : All<TSQLFromObject>(Root)) {
            const QString name = NameText(source->ObjectName.get());
            const TvqMetadataFieldsList *fields = source->CTE ? source->CTE->ResultFields() : nullptr;
            if (name != QLatin1String("dd"))
                result << name + u'=' +
                              (fields && fields->Count() > 0 ? NameText(fields->GetField(0)->Name())
                                                             : QStringLiteral("-"));
        }
        return result.join(u' ').toStdString();
    };
    const auto padded = [](QString SQL) {
        QStringList pads;
        for (int i = 0; i < TvqCTENames::KFewCTEs; ++i)
            pads << QStringLiteral("p%1 as (select k from dd)").arg(i);
        return SQL.replace(QStringLiteral("with "),
                           QStringLiteral("with ") + pads.join(QStringLiteral(", ")) + QStringLiteral(", "));
    };
    struct Case
    {
        QString SQL;
        std::string Expected;
    } cases[] = {
        {QStringLiteral("with x as (select cid from a), x as (select nm from t) select 1 from x"),
         "a=- t=- x=nm"},
        {QStringLiteral("with y as (select cid from x), x as (select nm from t) select 1 from y"),
         "x=- t=- y=cid"},
        {QStringLiteral("with x as (select cid from a), y as (select nm from t, x) select 1 from y, x"),
         "a=- t=- x=cid y=nm x=cid"},
        {QStringLiteral("with r as (select cid from a union all select cid from r) select 1 from r"),
         "a=- r=cid r=cid"},
        {QStringLiteral("with X as (select cid from a) select 1 from x"), "a=- x=cid"},
        {QStringLiteral("with \"X\" as (select cid from a) select 1 from x"), "a=- x=-"},
        {QStringLiteral("with \"x\" as (select cid from a) select 1 from X"), "a=- X=cid"},
        {QStringLiteral("with x as (select cid from a) select 1 from \"X\""), "a=- X=-"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(reads(Bind(c.SQL).get()), c.Expected) << c.SQL.toStdString();
        EXPECT_EQ(reads(Bind(padded(c.SQL)).get()), c.Expected) << padded(c.SQL).toStdString();
    }

    // A WITH of a CTE's own (made by hand: SQL:2003 reads none there) comes before the CTEs around it.
    for (const bool many : {false, true}) {
        const QString outer =
            QStringLiteral("with x as (select cid from a), y as (select k from dd) select 1 from x, y");
        auto statement = Context.ParseSelectStatement(many ? padded(outer) : outer);
        auto inner = Context.ParseSelectStatement(QStringLiteral("select nm from x"));
        inner->With.reset(WithOne(QStringLiteral("x"), {},
                                  Context.ParseSelectStatement(QStringLiteral("select nm from t"))));
        All<TSQLWithClauseItem>(statement.get()).back()->Statement.reset(std::move(inner));
        statement->Fixup(nullptr);
        EXPECT_EQ(reads(statement.get()), "a=- t=- x=nm x=cid y=nm") << many;
    }

    auto kept = Bind(padded(QStringLiteral("with x as (select cid from a), x as (select nm from t), \"Y\" as "
                                           "(select k from dd) select 1 from dd")));
    TastCTEList list;
    for (TSQLWithClauseItem *item : All<TSQLWithClauseItem>(kept.get()))
        list << item;
    const TvqCTENames names(Context, list);
    const Case parts[] = {
        {QStringLiteral("select 1 from x"), "x=nm"},
        {QStringLiteral("select 1 from y, \"Y\""), "y=- Y=k"},
        {QStringLiteral("with x as (select cid from c) select 1 from x"), "c=- x=cid"},
    };
    for (const Case &c : parts) {
        auto part = Context.ParseSelectStatement(c.SQL);
        TastSourceList outer;
        part->PrepareAndFixup(list, outer, nullptr);
        EXPECT_EQ(reads(part.get()), c.Expected) << c.SQL.toStdString();
        PrepareAndFixupAmong(part.get(), names, outer);
        EXPECT_EQ(reads(part.get()), c.Expected) << c.SQL.toStdString() << " among the indexed CTEs";
    }
    Context.SetSyntaxProvider(&Provider);
}

// Columns naming each of n sources each walked the sources in scope from the last to their own: n
// squared steps. The sources asked are counted at n and 4n sources: linear is about 4 times, 16 before.
// Every column and name.* must still bind to the source it names.
TEST_F(NameBinding, ColumnsNamingEachOfManySourcesBindInLinearSteps)
{
    struct Case
    {
        const char *First;  // the first source
        const char *Next;   // every source after it (%1 its number)
        const char *Column; // of every source in the select list, or null
        const char *Where;  // of every source after the first (%2 the one before), joined by AND, or null
        // What the columns (source.field) and names.* (source.*) of the select list, of each source after
        // the first and of each condition bind to, as they stand.
        QStringList ColumnBound, NextBound, WhereBound;
    } cases[] = {
        {"t0", ", t%1", "t%1.k", nullptr, {QStringLiteral("t%1.?")}, {}, {}},
        {"t0", ", t%1", nullptr, "t%1.k = t%2.k", {}, {}, {QStringLiteral("t%1.?"), QStringLiteral("t%2.?")}},
        {"t0 x0", ", t%1 x%1", "x%1.k", nullptr, {QStringLiteral("x%1.?")}, {}, {}},
        {"dbo.t0", ", dbo.t%1", "dbo.t%1.k", nullptr, {QStringLiteral("dbo.t%1.?")}, {}, {}},
        {"t0",
         " inner join t%1 on t%1.k = t0.k",
         "t%1.k",
         nullptr,
         {QStringLiteral("t%1.?")},
         {QStringLiteral("t%1.?"), QStringLiteral("t0.?")},
         {}},
        {"t0", ", t%1", "t%1.*", nullptr, {QStringLiteral("t%1.*")}, {}, {}},
        {"t0 x0", ", t%1 x%1", "x%1.*", nullptr, {QStringLiteral("x%1.*")}, {}, {}},
        // Unqualified, each the field of one table.
        {"u0", ", u%1", "c%1", nullptr, {QStringLiteral("u%1.c%1")}, {}, {}},
    };
    for (int i = 0; i < 160; ++i)
        Table(QStringLiteral("u%1").arg(i), {QStringLiteral("k"), QStringLiteral("c%1").arg(i)});
    const auto Text = [](const Case &c, int Sources) {
        QStringList columns;
        QString from = QString::fromLatin1(c.First);
        QStringList conditions;
        for (int i = 0; i < Sources; ++i) {
            if (c.Column)
                columns << QString::fromLatin1(c.Column).arg(i);
            if (i > 0)
                from += QString::fromLatin1(c.Next).arg(i);
            if (i > 0 && c.Where)
                conditions << QString::fromLatin1(c.Where).arg(i).arg(i - 1);
        }
        QString text = QStringLiteral("select ") +
                       (c.Column ? columns.join(QStringLiteral(", ")) : QStringLiteral("1")) +
                       QStringLiteral(" from ") + from;
        if (c.Where)
            text += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        return text;
    };
    const auto Expected = [](const Case &c, int Sources) {
        QStringList bound;
        const auto add = [&](const QStringList &Patterns, int From) {
            for (int i = From; i < Sources; ++i)
                for (const QString &pattern : Patterns)
                    bound << QString(pattern)
                                 .replace(QStringLiteral("%1"), QString::number(i))
                                 .replace(QStringLiteral("%2"), QString::number(i - 1));
        };
        add(c.ColumnBound, 0);
        add(c.NextBound, 1);
        add(c.WhereBound, 1);
        return bound;
    };
    // What the columns and names.* bind to, in the order they stand in the tree.
    const auto Bound = [](TastNodeBase *Root) {
        TastNodeList nodes;
        Root->GetAllChildren(nodes);
        QStringList result;
        for (TastNodeBase *node : nodes)
            if (auto *column = dynamic_cast<TSQLObjectColumn *>(node))
                result << Describe(column);
            else if (auto *all = dynamic_cast<TSQLSelectItemAllTableColumns *>(node)) {
                const auto *source = dynamic_cast<const TSQLFromObject *>(all->ObjectName->Source());
                const TastTokenIdentifier *alias = source ? source->AliasName() : nullptr;
                result << (!source ? QStringLiteral("-")
                           : alias ? alias->Text()
                                   : NameText(source->ObjectName.get())) +
                              QStringLiteral(".*");
            }
        return result;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Text(c, 2).toStdString());
        std::uint64_t steps[2] = {};
        const int sizes[2] = {40, 160};
        for (int k = 0; k < 2; ++k) {
            const std::uint64_t before = vqLookupSteps::Count();
            auto statement = Bind(Text(c, sizes[k]));
            steps[k] = vqLookupSteps::Count() - before;
            EXPECT_EQ(Bound(statement.get()).join(QLatin1Char(' ')).toStdString(),
                      Expected(c, sizes[k]).join(QLatin1Char(' ')).toStdString())
                << sizes[k] << " sources";
        }
        EXPECT_GT(steps[0], 0u);
        EXPECT_LE(steps[1], 5 * steps[0]) << steps[0] << " -> " << steps[1];
    }
}

// Which source "name.*" stands for, among few sources and among many (Padded): the last named by its
// alias, alternate name or own name where it has none, else the last of that own name.
TEST_F(NameBinding, AllColumnsOfANameFindTheLastSourceTheyName)
{
    // The object name of the source "name.*" stands for, and its alias after a space; "-" when none.
    const auto sources = [&](const QString &SQL) {
        auto statement = Bind(SQL);
        QStringList result;
        for (TSQLSelectItemAllTableColumns *item : All<TSQLSelectItemAllTableColumns>(statement.get())) {
            const auto *source = dynamic_cast<const TSQLFromObject *>(item->ObjectName->Source());
            const TastTokenIdentifier *alias = source ? source->AliasName() : nullptr;
            result << (!source ? QStringLiteral("-")
                       : alias ? NameText(source->ObjectName.get()) + QLatin1Char(' ') + alias->Text()
                               : NameText(source->ObjectName.get()));
        }
        return result;
    };
    struct Case
    {
        QString SQL;
        QStringList Expected;
    } cases[] = {
        {QStringLiteral("select x.* from a x, c x"), {QStringLiteral("c x")}},
        {QStringLiteral("select tab.* from tab, tab x"), {QStringLiteral("tab")}},
        {QStringLiteral("select tab.* from tab x, c"), {QStringLiteral("tab x")}},
        {QStringLiteral("select dbo.t.*, t.* from t, dbo.t"), {QStringLiteral("dbo.t"), QStringLiteral("t")}},
        {QStringLiteral("select Orders.* from o1"), {QStringLiteral("o1")}},
        {QStringLiteral("select q.*, dbo.a.* from a, c"), {QStringLiteral("-"), QStringLiteral("-")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sources(c.SQL), c.Expected) << c.SQL.toStdString();
        EXPECT_EQ(sources(Padded(c.SQL)), c.Expected) << Padded(c.SQL).toStdString();
    }
}

TEST_F(NameBinding, MatchObjectNameWithDefaults)
{
    Container.SetDefaultDatabaseName(MakeName(&Context, QStringLiteral("db1")).get());
    Container.DefaultSchemas()->AddItem()->Assign(MakeIdent(&Context, QStringLiteral("dbo")).get());
    auto object = MakeName(&Context, QStringLiteral("db1.dbo.t"));
    struct Case
    {
        QString Reference;
        int Expected;
    } cases[] = {
        {QStringLiteral("db1.dbo.t.cid"), 3}, {QStringLiteral("dbo.t.cid"), 2}, {QStringLiteral("t.cid"), 1},
        {QStringLiteral("x.cid"), -1},        {QStringLiteral("cid"), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchObjectName(&Context, MakeName(&Context, c.Reference).get(), object.get()), c.Expected)
            << c.Reference.toStdString();
}

} // namespace
