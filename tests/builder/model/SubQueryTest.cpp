// Subqueries in the model: CTEs (built by hand, as the universal dialect reads no WITH clause), derived
// tables and expression subqueries, with their tabs and output fields.
#include "ModelFixture.h"
#include "builder/model/vqBuilderRoutines.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QSet>

namespace {

// A fields list's names, comma-separated.
std::string Names(const TvqMetadataFieldsList *Fields)
{
    return FieldNames(Fields).join(u',').toStdString();
}

// The FROM objects of every query that read another CTE than the one of their name, or none though a CTE
// has it, or one though none has: "name>cte" ("name>-" for none).
std::string MisreadCTEs(TvqQueryBuilder *Builder)
{
    const TvqSubQueriesList &All = Builder->SubQueries();
    QSet<QString> CTENames;
    for (int Q = 0; Q < All.GetCount(); ++Q)
        if (TSQLWithClauseItem *Item = All.GetItem(Q)->CTEItem())
            CTENames.insert(Item->Name->Text());
    QStringList Wrong;
    for (int Q = 0; Q < All.GetCount(); ++Q)
        for (TvqUnionSubQuery *Union : All.GetItem(Q)->UnionSubQueries()) {
            QList<TvqDatasource *> Boxes;
            Union->DatasourceGroup()->CollectDatasources(Boxes);
            for (TvqDatasource *Box : Boxes) {
                auto *Object = dynamic_cast<TSQLFromObject *>(Box->FromSource());
                if (!Object || !Object->ObjectName)
                    continue;
                const QString Name = Object->ObjectName->GetItem(0)->Text();
                const QString Read = Object->CTE && Object->CTE->Name ? Object->CTE->Name->Text() : QString();
                if (CTENames.contains(Name) ? Read != Name : !Read.isEmpty())
                    Wrong << Name + u'>' + (Read.isEmpty() ? QStringLiteral("-") : Read);
            }
        }
    return Wrong.join(u' ').toStdString();
}

// WITH of n CTEs, c0 to cn-1: First is c0's statement, Next that of each other (%1 its number, %2 the one
// before it, %3 half of it), Main the main query's (%1 the last CTE's number, %2 every CTE named).
QString WithList(int Count, const char *First, const char *Next, const char *Main)
{
    QStringList Items{QStringLiteral("c0 AS (") + QLatin1String(First) + u')'};
    QStringList Named{QStringLiteral("c0")};
    for (int I = 1; I < Count; ++I) {
        Items << QStringLiteral("c%1 AS (").arg(I) +
                     QString::fromLatin1(Next)
                         .replace(QStringLiteral("%1"), QString::number(I))
                         .replace(QStringLiteral("%2"), QString::number(I - 1))
                         .replace(QStringLiteral("%3"), QString::number(I / 2)) +
                     u')';
        Named << QStringLiteral("c%1").arg(I);
    }
    return QStringLiteral("WITH ") + Items.join(QStringLiteral(", ")) + u' ' +
           QString::fromLatin1(Main)
               .replace(QStringLiteral("%1"), QString::number(Count - 1))
               .replace(QStringLiteral("%2"), Named.join(QStringLiteral(", ")));
}

class SubQueries : public ModelFixture
{
protected:
    // WITH c AS (SELECT 1 AS k) SELECT k FROM c, bound and loaded as SetSQL would.
    void LoadWithCTE(const QStringList &Columns = {})
    {
        TvqBaseSQLContext *Ctx = Builder->Context();
        std::unique_ptr<TSQLSelectStatement> Main =
            Ctx->ParseSelectStatement(QStringLiteral("SELECT k FROM c"));
        auto Item = std::make_unique<TSQLWithClauseItem>(Ctx);
        Item->Name.reset(Ctx->MakeIdentifier(QStringLiteral("c")));
        Item->Statement.reset(Ctx->ParseSelectStatement(QStringLiteral("SELECT 1 AS k")));
        if (!Columns.isEmpty()) {
            Item->ColumnList.reset(std::make_unique<TastNodeWithList>(Ctx));
            for (const QString &Column : Columns)
                Item->ColumnList->AddIdentifier(Column);
        }
        Main->With.reset(std::make_unique<TSQLWithClause>(Ctx));
        Main->With->Add(std::move(Item));
        TastCTEList CTEs;
        TastSourceList Sources;
        Main->PrepareAndFixup(CTEs, Sources, nullptr);
        Builder->BeginUpdate();
        Builder->ResetQuery();
        Builder->RootQuery()->LoadFromStatement(std::move(Main));
        Builder->EndUpdate();
    }
};

TEST_F(SubQueries, CTELoadsAsASubqueryWithItsTabAndFields)
{
    LoadWithCTE();
    TvqQuery *Root = Builder->RootQuery();
    ASSERT_EQ(Root->ChildSubQueries().GetCount(), 1);
    TvqSubQuery *CTE = Root->ChildSubQueries().GetItem(0);
    EXPECT_TRUE(CTE->IsCTE());
    EXPECT_EQ(CTE->GetCTEIndex(), 0);
    EXPECT_EQ(CTE->GetTabCaption().toStdString(), "CTE: c");
    EXPECT_EQ(Root->GetTabCaption().toStdString(), "Main");
    ASSERT_EQ(CTE->OutputFields()->GetCount(), 1);
    EXPECT_EQ(CTE->OutputFields()->GetField(0)->NameStr().toStdString(), "k");
    ASSERT_TRUE(CTE->CTEItem()->ResultFields());
    ASSERT_EQ(CTE->CTEItem()->ResultFields()->GetCount(), 1);
    EXPECT_EQ(CTE->CTEItem()->ResultFields()->GetField(0)->NameStr().toStdString(), "k");
    ASSERT_EQ(Datasources().size(), 1);
    auto *Object = dynamic_cast<TSQLFromObject *>(Datasources().first()->FromSource());
    ASSERT_TRUE(Object);
    EXPECT_EQ(Object->CTE, CTE->CTEItem());
    EXPECT_EQ(Builder->GetSQL().toStdString(), "With c As (Select 1 As k) Select c.k From c");
}

// Column aliases of the WITH item name the CTE's fields.
TEST_F(SubQueries, CTEColumnAliasesNameItsFields)
{
    LoadWithCTE({QStringLiteral("z")});
    TvqSubQuery *CTE = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    TvqMetadataFieldsList *Fields = CTE->CTEItem()->ResultFields();
    ASSERT_TRUE(Fields);
    ASSERT_EQ(Fields->GetCount(), 1);
    EXPECT_EQ(Fields->GetField(0)->NameStr().toStdString(), "z");
    EXPECT_EQ(CTE->OutputFields()->GetField(0)->NameStr().toStdString(), "k");
}

TEST_F(SubQueries, RenamingACTERewritesItsReferences)
{
    LoadWithCTE();
    TvqSubQuery *CTE = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    TvqBaseSQLContext *Ctx = Builder->Context();
    // Its own name in another letter case is free; a table's name in the same block is not.
    EXPECT_TRUE(CTE->IsCTENameUnique(*Ctx->MakeIdentifier(QStringLiteral("C"))));
    EXPECT_TRUE(CTE->IsCTENameUnique(*Ctx->MakeIdentifier(QStringLiteral("c2"))));
    Builder->RootQuery()->ActiveUnionSubQuery()->AddObject(QStringLiteral("T9"));
    EXPECT_FALSE(CTE->IsCTENameUnique(*Ctx->MakeIdentifier(QStringLiteral("t9"))));
    Builder->RootQuery()->ActiveUnionSubQuery()->DatasourceGroup()->GetItem(1)->Delete();
    int Updates = 0;
    Builder->OnSQLUpdated = [&](TvqQueryBuilder *) { ++Updates; };
    CTE->RenameCTE(*Ctx->MakeIdentifier(QStringLiteral("c2")));
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(Builder->GetSQL().toStdString(), "With c2 As (Select 1 As k) Select c2.k From c2");
    EXPECT_EQ(CTE->GetTabCaption().toStdString(), "CTE: c2");
    Builder->OnSQLUpdated = nullptr;
}

TEST_F(SubQueries, DeletingACTEAsksAndTakesItsReadersAlong)
{
    LoadWithCTE();
    TvqSubQuery *CTE = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    bool Answer = false;
    QString Asked;
    Builder->OnConfirm = [&](TvqQueryBuilder *, const QString &Question) {
        Asked = Question;
        return Answer;
    };
    EXPECT_FALSE(CTE->DeleteCTE());
    EXPECT_EQ(Asked.toStdString(), "Are you sure you want to delete this common table expression?");
    EXPECT_EQ(Builder->GetSQL().toStdString(), "With c As (Select 1 As k) Select c.k From c");
    Answer = true;
    EXPECT_TRUE(CTE->DeleteCTE());
    EXPECT_EQ(Builder->RootQuery()->ChildSubQueries().GetCount(), 0);
    EXPECT_TRUE(Datasources().isEmpty());
    EXPECT_FALSE(Builder->GetSQL().contains(QStringLiteral("With"))) << Builder->GetSQL().toStdString();
    Builder->OnConfirm = nullptr;
}

TEST_F(SubQueries, AddedCTEBecomesASubquery)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    std::unique_ptr<TSQLSelectStatement> Body =
        Builder->Context()->ParseSelectStatement(QStringLiteral("SELECT 2 AS m"));
    Builder->RootQuery()->AddCTE(Body.get(), Builder->Context()->MakeIdentifier(QStringLiteral("q")).get());
    EXPECT_EQ(Builder->GetSQL().toStdString(), "With q As (Select 2 As m) Select a From t");
    ASSERT_EQ(Builder->RootQuery()->ChildSubQueries().GetCount(), 1);
    EXPECT_TRUE(Builder->RootQuery()->ChildSubQueries().GetItem(0)->IsCTE());
    // A new text drops the old WITH clause with everything else.
    Builder->SetSQL(QStringLiteral("SELECT b FROM u"));
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select b From u");
    EXPECT_EQ(Builder->RootQuery()->ChildSubQueries().GetCount(), 0);
}

TEST_F(SubQueries, DerivedTableFieldsFollowItsSelectList)
{
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a, b AS c FROM t) x"));
    ASSERT_EQ(Builder->RootQuery()->ChildSubQueries().GetCount(), 1);
    TvqSubQuery *Derived = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    EXPECT_TRUE(Derived->IsDerivedTable());
    EXPECT_EQ(Derived->GetTabCaption().toStdString(), "x");
    auto *Box = dynamic_cast<TvqDatasourceQuery *>(Datasources().first());
    ASSERT_TRUE(Box);
    EXPECT_EQ(Box->SubQuery(), Derived);
    TvqMetadataFieldsList *Fields = Box->FromSource()->Fields();
    ASSERT_EQ(Fields->GetCount(), 2);
    EXPECT_EQ(Fields->GetField(1)->NameStr().toStdString(), "c");
}

// The fields a derived table lists come from its select list and sources alone; its other clauses,
// left out while they are found, are all there after.
TEST_F(SubQueries, ADerivedTableWithEveryClauseListsItsFieldsAndKeepsItsClauses)
{
    UseDialect(QStringLiteral("pgsql"));
    Builder->SetSQL(
        QStringLiteral("SELECT x.a, x.n FROM (SELECT a, count(*) AS n, sum(b) OVER w AS s FROM t WHERE b > 1 "
                       "GROUP BY a HAVING count(*) > 2 WINDOW w AS (ORDER BY a) ORDER BY n) x"));
    EXPECT_EQ(
        Builder->GetSQL().toStdString(),
        "Select x.a, x.n From (Select a, count(*) As n, Sum(b) Over w As s From t Where b > 1 Group By a "
        "Having count(*) > 2 Window w As (Order By a) Order By n) x");
    TvqSubQuery *Derived = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    ASSERT_TRUE(Derived && Derived->IsDerivedTable());
    EXPECT_EQ(Names(Derived->OutputFields()), "a,n,s");
    // An edit of the derived table's select list finds its fields again.
    TvqSelectList *List = Derived->GetFirstUnionSubQuery()->SelectList();
    TvqSelectItem *Row = List->GetItem(List->GetCount() - 1);
    ASSERT_FALSE(Row->Expression());
    Row->SetExpressionText(QStringLiteral("c"));
    Row->SetOutput(true);
    EXPECT_EQ(Names(Derived->OutputFields()), "a,n,s,c");
    EXPECT_EQ(
        Builder->GetSQL().toStdString(),
        "Select x.a, x.n From (Select a, count(*) As n, Sum(b) Over w As s, c From t Where b > 1 Group By "
        "a Having count(*) > 2 Window w As (Order By a) Order By n) x");
}

TEST_F(SubQueries, ExpressionSubqueriesAndTheirTabs)
{
    Builder->SetSQL(QStringLiteral("SELECT (SELECT max(b) FROM u) AS m FROM t WHERE a IN (SELECT a FROM v)"));
    const TvqSubQueriesList &Children =
        Builder->RootQuery()->GetFirstUnionSubQuery()->SubQuery()->ChildSubQueries();
    ASSERT_EQ(Children.GetCount(), 2);
    EXPECT_TRUE(Children.GetItem(0)->SelectItem());
    EXPECT_EQ(Children.GetItem(1)->GetTabCaption().toStdString(), "Select a From v");
    EXPECT_EQ(Builder->SubQueries().GetCount(), 3);
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_EQ(Builder->SubQueries().GetCount(), 1);
}

// Subqueries nested in one another, each level with subqueries used as values beside the one it reads
// from: every sub-select is one model subquery, every derived table lists the fields its select list
// gives, and a change at the innermost level reaches the fields and the text of the levels around it.
TEST_F(SubQueries, NestedSubqueriesGiveTheirFieldsAndFollowEdits)
{
    const QString Inner = QStringLiteral("SELECT a, (SELECT max(b) FROM u WHERE u.a = t.a) AS m FROM t "
                                         "WHERE EXISTS (SELECT 1 FROM v WHERE v.a = t.a)");
    const QString Middle = QStringLiteral("SELECT d1.a, d1.m FROM (%1) d1 WHERE EXISTS (SELECT 1 FROM w "
                                          "WHERE w.a IN (SELECT a FROM t))")
                               .arg(Inner);
    Builder->SetSQL(QStringLiteral("SELECT d2.* FROM (%1) d2 WHERE d2.a > 0").arg(Middle));
    EXPECT_EQ(
        Builder->GetSQL().toStdString(),
        "Select d2.* From (Select d1.a, d1.m From (Select a, (Select Max(b) From u Where u.a = t.a) As m "
        "From t Where Exists(Select 1 From v Where v.a = t.a)) d1 Where Exists(Select 1 From w Where w.a "
        "In (Select a From t))) d2 Where d2.a > 0");
    // The root, two derived tables, the scalar subquery and the two EXISTS, and the IN.
    EXPECT_EQ(Builder->SubQueries().GetCount(), 7);
    auto BoxFields = [](TvqDatasource *Box) { return Names(Box ? Box->FromSource()->Fields() : nullptr); };
    TvqSubQuery *D2 = Builder->RootQuery()->GetFirstUnionSubQuery()->SubQuery()->ChildSubQueries().GetItem(0);
    ASSERT_TRUE(D2->IsDerivedTable());
    TvqSubQuery *D1 = nullptr;
    for (int I = 0; I < D2->ChildSubQueries().GetCount(); ++I)
        if (D2->ChildSubQueries().GetItem(I)->IsDerivedTable())
            D1 = D2->ChildSubQueries().GetItem(I);
    ASSERT_TRUE(D1);
    EXPECT_EQ(BoxFields(Datasources().first()), "a,m");
    EXPECT_EQ(BoxFields(Datasources(D2).first()), "a,m");
    for (int I = 0; I < D1->ChildSubQueries().GetCount(); ++I)
        EXPECT_EQ(D1->ChildSubQueries().GetItem(I)->OutputFields()->GetCount(), 1);

    TvqSelectList *List = D1->GetFirstUnionSubQuery()->SelectList();
    TvqSelectItem *Row = List->GetItem(List->GetCount() - 1);
    ASSERT_FALSE(Row->Expression());
    Row->SetExpressionText(QStringLiteral("c"));
    Row->SetOutput(true);
    EXPECT_EQ(BoxFields(Datasources(D2).first()), "a,m,c");
    EXPECT_EQ(BoxFields(Datasources().first()), "a,m");
    EXPECT_EQ(
        Builder->GetSQL().toStdString(),
        "Select d2.* From (Select d1.a, d1.m From (Select a, (Select Max(b) From u Where u.a = t.a) As m, "
        "c From t Where Exists(Select 1 From v Where v.a = t.a)) d1 Where Exists(Select 1 From w Where "
        "w.a In (Select a From t))) d2 Where d2.a > 0");
}

// A WITH inside a CTE, three deep (Oracle reads one): each CTE gives the fields of the one inside it, and
// a column added at the innermost reaches every level and the box that reads the outermost.
TEST_F(SubQueries, NestedCTEsGiveTheirFieldsAndFollowEdits)
{
    UseDialect(QStringLiteral("oracle"));
    Builder->SetSQL(QStringLiteral("WITH c2 AS (WITH c1 AS (WITH c0 AS (SELECT a, b FROM t) SELECT c0.* FROM "
                                   "c0) SELECT c1.* FROM c1) SELECT c2.* FROM c2"));
    const std::string Text = "With c2 As (With c1 As (With c0 As (Select a, b From t) Select c0.* From c0) "
                             "Select c1.* From c1) Select c2.* From c2";
    EXPECT_EQ(Builder->GetSQL().toStdString(), Text);
    QList<TvqSubQuery *> Levels;
    for (TvqSubQuery *Q = Builder->RootQuery(); Q && Q->ChildSubQueries().GetCount() == 1;) {
        Q = Q->ChildSubQueries().GetItem(0);
        ASSERT_TRUE(Q->IsCTE());
        Levels.prepend(Q);
    }
    ASSERT_EQ(Levels.size(), 3);
    for (TvqSubQuery *Level : Levels)
        EXPECT_EQ(Names(Level->OutputFields()), "a,b");
    EXPECT_EQ(Names(Datasources().first()->FromSource()->Fields()), "a,b");

    TvqSelectList *List = Levels.first()->GetFirstUnionSubQuery()->SelectList();
    TvqSelectItem *Row = List->GetItem(List->GetCount() - 1);
    ASSERT_FALSE(Row->Expression());
    Row->SetExpressionText(QStringLiteral("c"));
    Row->SetOutput(true);
    for (TvqSubQuery *Level : Levels)
        EXPECT_EQ(Names(Level->OutputFields()), "a,b,c");
    EXPECT_EQ(Names(Datasources().first()->FromSource()->Fields()), "a,b,c");
    EXPECT_EQ(Builder->GetSQL().toStdString(),
              "With c2 As (With c1 As (With c0 As (Select a, b, c From t) Select c0.* From c0) Select c1.* "
              "From c1) Select c2.* From c2");
}

// CTEs whose statements are unions, one with its first member in brackets: a column added to a member's
// select list changes the fields of the CTE only when that member is the first, and then reaches every CTE
// reading it, directly and through the first member of a union, and the box reading the last; every member
// stays in the text, in its place.
TEST_F(SubQueries, UnionCTEFieldsFollowTheirFirstMember)
{
    UseDialect(QStringLiteral("mssql"));
    const QString Text = QStringLiteral(
        "WITH c0 AS (SELECT a, b FROM t), c1 AS (SELECT c0.* FROM c0 UNION SELECT a, b FROM w UNION ALL "
        "SELECT a, b FROM w2), c2 AS ((SELECT c1.* FROM c1 UNION SELECT x, y FROM u) EXCEPT SELECT p, q "
        "FROM v) SELECT c2.* FROM c2");
    struct TCase
    {
        const char *Source;    // the FROM item of the member that gets the column
        const char *Fields[3]; // the fields of c0, c1 and c2 after it (the box reading c2 has c2's)
        const char *Sql;
    };
    const TCase Cases[] = {
        {"t",
         {"a,b,c", "a,b,c", "a,b,c"},
         "With c0 As (Select a, b, c From t), c1 As (Select c0.* From c0 Union Select a, b From w Union All "
         "Select a, b From w2), c2 As "
         "((Select c1.* From c1 Union Select x, y From u) Except Select p, q From v) Select c2.* From c2"},
        {"w",
         {"a,b", "a,b", "a,b"},
         "With c0 As (Select a, b From t), c1 As (Select c0.* From c0 Union Select a, b, c From w Union All "
         "Select a, b From w2), c2 As "
         "((Select c1.* From c1 Union Select x, y From u) Except Select p, q From v) Select c2.* From c2"},
        {"w2",
         {"a,b", "a,b", "a,b"},
         "With c0 As (Select a, b From t), c1 As (Select c0.* From c0 Union Select a, b From w Union All "
         "Select a, b, c From w2), c2 As "
         "((Select c1.* From c1 Union Select x, y From u) Except Select p, q From v) Select c2.* From c2"},
        {"u",
         {"a,b", "a,b", "a,b"},
         "With c0 As (Select a, b From t), c1 As (Select c0.* From c0 Union Select a, b From w Union All "
         "Select a, b From w2), c2 As "
         "((Select c1.* From c1 Union Select x, y, c From u) Except Select p, q From v) Select c2.* From c2"},
        {"v",
         {"a,b", "a,b", "a,b"},
         "With c0 As (Select a, b From t), c1 As (Select c0.* From c0 Union Select a, b From w Union All "
         "Select a, b From w2), c2 As "
         "((Select c1.* From c1 Union Select x, y From u) Except Select p, q, c From v) Select c2.* From c2"},
    };
    for (const TCase &Case : Cases) {
        Builder->SetSQL(Text);
        const TvqSubQueriesList &CTEs = Builder->RootQuery()->ChildSubQueries();
        ASSERT_EQ(CTEs.GetCount(), 3) << Case.Source;
        TvqUnionSubQuery *Member = nullptr;
        for (int C = 0; C < CTEs.GetCount(); ++C) {
            ASSERT_TRUE(CTEs.GetItem(C)->IsCTE()) << Case.Source;
            EXPECT_EQ(Names(CTEs.GetItem(C)->OutputFields()), "a,b") << Case.Source << " c" << C;
            for (TvqUnionSubQuery *Union : CTEs.GetItem(C)->UnionSubQueries()) {
                QList<TvqDatasource *> Boxes;
                Union->DatasourceGroup()->CollectDatasources(Boxes);
                if (Boxes.size() == 1 && Boxes[0]->GetNameInQuery() == QLatin1String(Case.Source))
                    Member = Union;
            }
        }
        ASSERT_NE(Member, nullptr) << Case.Source;
        TvqSelectList *List = Member->SelectList();
        TvqSelectItem *Row = List->GetItem(List->GetCount() - 1);
        ASSERT_FALSE(Row->Expression()) << Case.Source;
        Row->SetExpressionText(QStringLiteral("c"));
        Row->SetOutput(true);
        for (int C = 0; C < CTEs.GetCount(); ++C)
            EXPECT_EQ(Names(CTEs.GetItem(C)->OutputFields()), Case.Fields[C]) << Case.Source << " c" << C;
        EXPECT_EQ(Names(Datasources().first()->FromSource()->Fields()), Case.Fields[2]) << Case.Source;
        EXPECT_EQ(Builder->GetSQL().toStdString(), Case.Sql) << Case.Source;
    }
}

// Every level of a nesting binds its names in the scope of the blocks around it: a level takes the scope
// kept for the block around it and adds its own boxes instead of walking every level up to the top, so
// loading n levels looks at the FROM items in steps linear in n (a walk per level was n squared).
TEST_F(SubQueries, NestedLevelsBindInLinearSteps)
{
    struct TCase
    {
        const char *Name;
        QString (*Text)(int Levels);
    };
    const TCase Cases[] = {
        {"derived tables",
         [](int Levels) {
             QString Text = QStringLiteral("SELECT a FROM t");
             for (int I = 0; I < Levels; ++I)
                 Text = QStringLiteral("SELECT a FROM (%1) d%2").arg(Text).arg(I);
             return Text;
         }},
        {"EXISTS",
         [](int Levels) {
             QString Text = QStringLiteral("SELECT 1 FROM t WHERE a = 1");
             for (int I = 0; I < Levels; ++I)
                 Text = QStringLiteral("SELECT 1 FROM t WHERE EXISTS (%1)").arg(Text);
             return Text;
         }},
        {"IN",
         [](int Levels) {
             QString Text = QStringLiteral("SELECT a FROM t");
             for (int I = 0; I < Levels; ++I)
                 Text = QStringLiteral("SELECT a FROM t WHERE a IN (%1)").arg(Text);
             return Text;
         }},
    };
    for (const TCase &Case : Cases) {
        const auto Steps = [&](int Levels) {
            const std::uint64_t Before = vqLookupSteps::Count();
            Builder->SetSQL(Case.Text(Levels));
            const std::uint64_t After = vqLookupSteps::Count();
            EXPECT_EQ(Builder->SubQueries().GetCount(), Levels + 1) << Case.Name;
            Builder->SetSQL(QStringLiteral("SELECT 1"));
            return After - Before;
        };
        const std::uint64_t Small = Steps(20);
        const std::uint64_t Large = Steps(80);
        EXPECT_GT(Small, 0u) << Case.Name;
        EXPECT_LE(Large, 5 * Small) << Case.Name << ": " << Small << " -> " << Large;
    }
}

// Long WITH lists, their CTEs read by the main query or by one another: every name read looked for the
// CTE of its name through the whole list, and every CTE's subquery collected the list anew, n squared
// steps for n CTEs. The steps are counted at n and 4n CTEs, and every name must read its own CTE.
TEST_F(SubQueries, LongWithListsLoadInLinearSteps)
{
    UseDialect(QStringLiteral("pgsql"));
    QString Columns40 = QStringLiteral("a0");
    for (int I = 1; I < 40; ++I)
        Columns40 += QStringLiteral(", a%1").arg(I);
    const QByteArray Star = QStringLiteral("SELECT %1 FROM t").arg(Columns40).toLatin1();
    struct TCase
    {
        const char *Name;
        const char *First;
        const char *Next;
        const char *Main;
        int LastFields;
    };
    const TCase Cases[] = {
        {"each read by the main query", "SELECT a FROM t", "SELECT a FROM t%1", "SELECT c0.a FROM %2", 1},
        {"each reading the first", "SELECT a, b FROM t", "SELECT a, b FROM c0", "SELECT a, b FROM c%1", 2},
        {"each joining the one before to the first", "SELECT a, b FROM t",
         "SELECT x.a, y.b FROM c%2 x JOIN c0 y ON y.a = x.a", "SELECT a, b FROM c%1", 2},
        {"unions of earlier ones", "SELECT a FROM t",
         "SELECT a FROM c%2 UNION SELECT a FROM c0 UNION SELECT a FROM c%3", "SELECT a FROM c%1", 1},
        {"stars over the one before", Star.constData(), "SELECT * FROM c%2", "SELECT * FROM c%1", 40},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto Steps = [&](int Count) {
            const std::uint64_t Before = vqLookupSteps::Count();
            Builder->SetSQL(WithList(Count, Case.First, Case.Next, Case.Main));
            const std::uint64_t After = vqLookupSteps::Count();
            const TvqSubQueriesList &Children = Builder->RootQuery()->ChildSubQueries();
            EXPECT_EQ(Children.GetCount(), Count);
            EXPECT_EQ(Children.GetItem(Count - 1)->OutputFields()->GetCount(), Case.LastFields);
            EXPECT_EQ(MisreadCTEs(Builder.get()), "");
            Builder->SetSQL(QStringLiteral("SELECT 1"));
            return After - Before;
        };
        ExpectLinearSteps(Steps, 40);
    }
}

// A name read among many CTEs finds the CTE of its key by the dialect's rule: quoted as written, else
// folded to the dialect's case (PostgreSQL lower, Oracle upper; MS SQL without regard to case). So many
// CTEs stand before the one named that the names are looked up through the index of their names.
TEST_F(SubQueries, NamesAmongManyCTEsReadByTheDialectsCaseRules)
{
    struct TCase
    {
        const char *Dialect;
        const char *Name;
        const char *Read;
        bool Reads;
    };
    const TCase Cases[] = {
        {"pgsql", "C", "c", true},      {"pgsql", "\"C\"", "c", false},
        {"pgsql", "\"c\"", "C", true},  {"pgsql", "\"C\"", "\"C\"", true},
        {"oracle", "c", "C", true},     {"oracle", "\"c\"", "c", false},
        {"oracle", "\"C\"", "c", true}, {"oracle", "\"c\"", "\"c\"", true},
        {"mssql", "c", "C", true},      {"mssql", "[C]", "c", true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(std::string(Case.Dialect) + " " + Case.Name + " read as " + Case.Read);
        UseDialect(QString::fromLatin1(Case.Dialect));
        QStringList Items;
        const int Before = int(TvqCTENames::KFewCTEs);
        for (int I = 0; I < Before; ++I)
            Items << QStringLiteral("p%1 AS (SELECT 1 AS k FROM t)").arg(I);
        Items << QStringLiteral("%1 AS (SELECT 2 AS m FROM t)").arg(QLatin1String(Case.Name))
              << QStringLiteral("q AS (SELECT m FROM %1)").arg(QLatin1String(Case.Read));
        Builder->SetSQL(QStringLiteral("WITH %1 SELECT m FROM %2, q")
                            .arg(Items.join(QStringLiteral(", ")), QLatin1String(Case.Read)));
        const TvqSubQueriesList &Children = Builder->RootQuery()->ChildSubQueries();
        ASSERT_EQ(Children.GetCount(), Before + 2);
        TSQLWithClauseItem *Named = Children.GetItem(Before)->CTEItem();
        QList<TvqDatasource *> Readers = Datasources(Children.GetItem(Before + 1));
        Readers << Datasources().first();
        for (TvqDatasource *Reader : Readers) {
            auto *Object = dynamic_cast<TSQLFromObject *>(Reader->FromSource());
            ASSERT_TRUE(Object);
            EXPECT_EQ(Object->CTE == Named, Case.Reads);
        }
    }
}

// A CTE renamed in a long list: the CTEs that read it read it by its new name, and give its fields.
TEST_F(SubQueries, RenamingACTEOfALongListKeepsItsReaders)
{
    UseDialect(QStringLiteral("pgsql"));
    const int Count = int(TvqCTENames::KFewCTEs) + 4;
    Builder->SetSQL(WithList(Count, "SELECT 1 AS k", "SELECT * FROM c0", "SELECT * FROM c%1"));
    TvqSubQuery *First = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    First->RenameCTE(*Builder->Context()->MakeIdentifier(QStringLiteral("z")));
    FlushPosted();
    EXPECT_EQ(MisreadCTEs(Builder.get()), "");
    const TvqSubQueriesList &Children = Builder->RootQuery()->ChildSubQueries();
    for (int I = 1; I < Children.GetCount(); ++I)
        EXPECT_EQ(Names(Children.GetItem(I)->OutputFields()), "k") << I;
    EXPECT_NE(Sql().find(QStringLiteral("c%1 As (Select * From z)").arg(Count - 1).toStdString()),
              std::string::npos)
        << Sql();
}

// The scope kept for a block follows what changes around it: a box added to or deleted from the main
// query and a CTE added to it are seen by the next binding two levels inside.
TEST_F(SubQueries, KeptScopeFollowsChangesAroundAnInnerLevel)
{
    Builder->SetSQL(
        QStringLiteral("SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE EXISTS (SELECT 1 FROM v))"));
    TvqUnionSubQuery *Inner = nullptr;
    TvqSubQuery *Middle = nullptr;
    for (int I = 0; I < Builder->SubQueries().GetCount(); ++I) {
        TvqSubQuery *Q = Builder->SubQueries().GetItem(I);
        const QList<TvqDatasource *> D = Datasources(Q);
        if (D.size() == 1 && D[0]->GetNameInQuery() == QStringLiteral("v"))
            Inner = Q->GetFirstUnionSubQuery();
        if (D.size() == 1 && D[0]->GetNameInQuery() == QStringLiteral("u"))
            Middle = Q;
    }
    ASSERT_NE(Inner, nullptr);
    ASSERT_NE(Middle, nullptr);
    TvqSelectList *List = Inner->SelectList();
    TvqSelectItem *Row = List->AddExpression(QStringLiteral("u.b"));
    EXPECT_EQ(Row->Source(), Datasources(Middle)[0]->FromSource());

    TvqDatasource *Added = Block()->AddObject(QStringLiteral("dbo.orders"));
    ASSERT_NE(Added, nullptr);
    Row = List->AddExpression(QStringLiteral("orders.num"));
    EXPECT_EQ(Row->Source(), Added->FromSource());
    Added->Delete();
    Row = List->AddExpression(QStringLiteral("orders.num"));
    EXPECT_EQ(Row->Source(), nullptr);

    std::unique_ptr<TSQLSelectStatement> Body =
        Builder->Context()->ParseSelectStatement(QStringLiteral("SELECT 2 AS m"));
    Builder->RootQuery()->AddCTE(Body.get(), Builder->Context()->MakeIdentifier(QStringLiteral("q")).get());
    auto *Reader = dynamic_cast<TvqDatasourceObject *>(Inner->AddObject(QStringLiteral("q")));
    ASSERT_NE(Reader, nullptr);
    EXPECT_NE(Reader->CTESubQuery(), nullptr);
}

} // namespace
