// Boxes: captions, aliases, object kinds, checked fields and the grid rows of fields; the add and
// delete events, a refused removal that leaves everything as it was, and what goes with a removed box.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <functional>

namespace {

class Datasource : public ModelFixture
{
protected:
    Datasource()
    {
        TvqMetadataContainer *C = Builder->MetadataContainer();
        auto *Orders = AddObject<TvqMetadataTable>(C, QStringLiteral("dbo.orders"));
        for (const char *Name : {"num", "total", "customer"})
            AddField(Orders, Name);
        auto *Late = AddObject<TvqMetadataView>(C, QStringLiteral("dbo.late"));
        AddField(Late, "num");
    }
    void AddField(TvqMetadataObject *Object, const char *Name)
    {
        Object->Fields()->AddFieldByName(MakeName(Builder->Context(), QString::fromUtf8(Name)).get(),
                                         ftInteger, 0, true, false, QString(), QString(), QString());
    }
    TvqSelectList *List() const { return Block()->SelectList(); }
    static std::string Caption(TvqDatasource *D) { return D->Caption().toStdString(); }
};

TEST_F(Datasource, Captions)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders o, dbo.orders, x.y.z, w, (SELECT 1 a) q"));
    const QList<TvqDatasource *> D = Datasources();
    ASSERT_EQ(D.size(), 5);
    EXPECT_EQ(Caption(D[0]), "o (dbo.orders)");
    EXPECT_EQ(Caption(D[1]), "orders (dbo)");
    // An object the metadata does not know: its own name, then what qualifies it.
    EXPECT_EQ(Caption(D[2]), "z (x.y)");
    EXPECT_EQ(Caption(D[3]), "w");
    EXPECT_EQ(Caption(D[4]), "q");

    Builder->OnCustomizeDatasourceCaption = [](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *,
                                               QString &Text) { Text += QStringLiteral("!"); };
    D[3]->UpdateCaption();
    EXPECT_EQ(Caption(D[3]), "w!");
}

TEST_F(Datasource, CheckedFieldsCountInCaption)
{
    Builder->SetTableChecksCountInCaption(true);
    Builder->SetSQL(QStringLiteral("SELECT num, total FROM dbo.orders"));
    TvqDatasource *Orders = Datasources()[0];
    ASSERT_EQ(Orders->CheckedFields().size(), 2);
    EXPECT_EQ(Caption(Orders), "(2)orders (dbo)");
    Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders"));
    // A lone * loads no row: nothing is checked.
    EXPECT_EQ(Caption(Datasources()[0]), "orders (dbo)");
    Builder->SetSQL(QStringLiteral("SELECT o.*, num FROM dbo.orders o"));
    EXPECT_EQ(Caption(Datasources()[0]), "(*1)o (dbo.orders)");
    Builder->SetSQL(QStringLiteral("SELECT o.* FROM dbo.orders o"));
    EXPECT_EQ(Caption(Datasources()[0]), "(*)o (dbo.orders)");
    // The * entry is not offered where the field list hides it.
    Builder->FieldsListOptions()->SetHideAsteriskItem(true);
    Datasources()[0]->UpdateCheckedFields();
    EXPECT_EQ(Caption(Datasources()[0]), "o (dbo.orders)");
}

TEST_F(Datasource, SetAliasRewritesEveryReference)
{
    Builder->SetSQL(QStringLiteral("SELECT o.num FROM dbo.orders o WHERE o.total > 5"));
    TvqDatasource *Orders = Datasources()[0];
    Orders->SetAlias(QStringLiteral("x"));
    EXPECT_EQ(Sql(), "Select x.num From dbo.orders x Where x.total > 5");
    Orders->SetAlias(QString());
    EXPECT_EQ(Sql(), "Select dbo.orders.num From dbo.orders Where dbo.orders.total > 5");
    EXPECT_EQ(Orders->GetAlias().toStdString(), "");
}

TEST_F(Datasource, ObjectKinds)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders, dbo.late, (SELECT 1 a) q, misc"));
    const QList<TvqDatasource *> D = Datasources();
    ASSERT_EQ(D.size(), 4);
    EXPECT_EQ(D[0]->ObjectKind(), TvqDatasource::okTable);
    EXPECT_EQ(D[1]->ObjectKind(), TvqDatasource::okView);
    EXPECT_EQ(D[2]->ObjectKind(), TvqDatasource::okDerivedTable);
    EXPECT_EQ(D[3]->ObjectKind(), TvqDatasource::okOther);
}

TEST_F(Datasource, FieldRowsFromTheBox)
{
    Builder->SetSQL(QStringLiteral("SELECT total FROM dbo.orders"));
    TvqDatasource *Orders = Datasources()[0];
    Orders->CheckAllFields();
    EXPECT_EQ(Sql(), "Select dbo.orders.total, dbo.orders.num, dbo.orders.customer From dbo.orders");
    EXPECT_EQ(Orders->CheckedFields().size(), 3);
    ASSERT_TRUE(List()->FindField(Orders, QStringLiteral("NUM")));
    EXPECT_EQ(List()->FindField(Orders, QStringLiteral("NUM"))->GetMetadataField()->NameStr().toStdString(),
              "num");
    // A row that still filters stays, hidden; the others go.
    List()->FindField(Orders, QStringLiteral("total"))->SetCriterionText(0, QStringLiteral("> 5"));
    Orders->UncheckAllFields();
    EXPECT_EQ(Sql(), "Select * From dbo.orders Where dbo.orders.total > 5");
    EXPECT_EQ(List()->GetCount(), 2);
    EXPECT_TRUE(Orders->CheckedFields().isEmpty());
    // The t.* row.
    List()->AddField(Orders, QString())->SetOutput(true);
    EXPECT_EQ(Sql(), "Select dbo.orders.* From dbo.orders Where dbo.orders.total > 5");
    EXPECT_EQ(Orders->CheckedFields().value(0), nullptr);
}

TEST_F(Datasource, AddEvents)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders"));
    int After = 0;
    Builder->OnBeforeAddDatasource = [](TvqQueryBuilder *B, TvqUnionSubQuery *, TSQLFromSource *Source,
                                        bool &Allow, QPoint &Point) {
        Allow = Source->GetSQL(B->Context()->PlainSQLBuilder()) != QStringLiteral("refused");
        Point = QPoint(40, 50);
    };
    Builder->OnAfterAddDatasource = [&](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *) { ++After; };
    EXPECT_EQ(Block()->AddObject(QStringLiteral("refused")), nullptr);
    EXPECT_EQ(After, 0);
    TvqDatasource *Added = Block()->AddObject(QStringLiteral("items"));
    ASSERT_TRUE(Added);
    EXPECT_EQ(After, 1);
    EXPECT_EQ(Added->Left(), 40);
    EXPECT_EQ(Added->Top(), 50);
    EXPECT_EQ(Sql(), "Select * From dbo.orders, items");
}

TEST_F(Datasource, RefusedRemovalKeepsEverything)
{
    const QString Text =
        QStringLiteral("SELECT o.num, i.qty, i.qty * 2 AS twice FROM dbo.orders o INNER JOIN items i ON "
                       "o.num = i.num WHERE o.total > 5 AND i.qty = 2");
    Builder->SetSQL(Text);
    const std::string Before = Sql();
    int Asked = 0;
    bool Allow = false;
    Builder->OnBeforeDeleteDatasource = [&](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *, bool &A) {
        ++Asked;
        A = Allow;
    };
    EXPECT_FALSE(Datasources()[1]->RequestDelete());
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Sql(), Before);
    EXPECT_EQ(Datasources().size(), 2);

    // Allowed: exactly its link, its rows and its criteria go.
    Allow = true;
    EXPECT_TRUE(Datasources()[1]->RequestDelete());
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(Sql(), "Select o.num From dbo.orders o Where o.total > 5");
    QList<TvqLink *> Links;
    Block()->DatasourceGroup()->CollectLinks(Links);
    EXPECT_TRUE(Links.isEmpty());
}

TEST_F(Datasource, RemovingTheFirstBoxLeavesAValidFrom)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM a INNER JOIN b ON a.x = b.x INNER JOIN c ON c.y = b.y"));
    Datasources()[0]->Delete();
    EXPECT_EQ(Sql(), "Select * From b Inner Join c On c.y = b.y");
    Builder->SetSQL(QStringLiteral("SELECT * FROM a INNER JOIN b ON a.x = b.x INNER JOIN c ON c.y = a.y"));
    Datasources()[0]->Delete();
    EXPECT_EQ(Sql(), "Select * From b Cross Join c");
}

TEST_F(Datasource, DeletingACteAsksForEveryReaderFirst)
{
    UseDialect(QStringLiteral("sql2003"));
    Builder->SetSQL(QStringLiteral("WITH c AS (SELECT 1 AS a) SELECT c.a, d.a FROM c, c AS d, dbo.orders"));
    const std::string Before = Sql();
    QList<TvqDatasource *> Asked;
    Builder->OnBeforeDeleteDatasource = [&](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *D,
                                            bool &A) {
        Asked.append(D);
        // The second reader refuses: nothing may have gone by then.
        A = Asked.size() != 2;
    };
    TvqSubQuery *Cte = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    ASSERT_TRUE(Cte);
    EXPECT_FALSE(Cte->DeleteCTE());
    EXPECT_EQ(Asked.size(), 2);
    EXPECT_EQ(Sql(), Before);
    EXPECT_EQ(Datasources().size(), 3);

    // Asked again (the earlier yes does not count), allowed: the readers go with the CTE, once asked.
    Asked.clear();
    Builder->OnBeforeDeleteDatasource = [&](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *D,
                                            bool &A) {
        Asked.append(D);
        A = true;
    };
    EXPECT_TRUE(Builder->RootQuery()->ChildSubQueries().GetItem(0)->DeleteCTE());
    EXPECT_EQ(Asked.size(), 2);
    EXPECT_EQ(Sql(), "Select * From dbo.orders");
}

TEST_F(Datasource, LinkEventsForRelations)
{
    TvqMetadataContainer *C = Builder->MetadataContainer();
    auto *Items = AddObject<TvqMetadataTable>(C, QStringLiteral("dbo.items"));
    AddField(Items, "order_num");
    AddField(Items, "customer");
    TvqMetadataRelation *R = Items->Relations()->AddRelation();
    R->SetIsForeignKey(true);
    R->KeyFields()->Add(MakeName(Builder->Context(), QStringLiteral("order_num")).get());
    R->SetChildSchema(MakeIdent(Builder->Context(), QStringLiteral("dbo")).get());
    R->SetChildName(MakeIdent(Builder->Context(), QStringLiteral("orders")).get());
    R->ChildFields()->Add(MakeName(Builder->Context(), QStringLiteral("num")).get());
    Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders"));
    TvqDatasource *Added = Block()->AddObject(QStringLiteral("dbo.items"));
    QStringList Seen;
    int Created = 0;
    Builder->OnLinkCreating = [&](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *,
                                  TvqMetadataField *FA, TvqDatasource *, TvqMetadataField *FB,
                                  TvqMetadataRelation *Rel, bool &Allow) {
        Seen << (FA ? FA->NameStr() : QStringLiteral("?")) + u'=' +
                    (FB ? FB->NameStr() : QStringLiteral("?")) + (Rel ? QStringLiteral(" fk") : QString());
        // Links by equal names are refused.
        Allow = Rel != nullptr;
    };
    Builder->OnLinkCreated = [&](TvqQueryBuilder *, TvqLink *) { ++Created; };
    Block()->CreateLinksFromRelations(Added);
    Block()->CreateLinksByFieldNames(Added);
    EXPECT_EQ(Seen.join(u',').toStdString(), "order_num=num fk,customer=customer");
    EXPECT_EQ(Created, 1);
    EXPECT_EQ(Sql(), "Select * From dbo.orders Inner Join dbo.items On dbo.items.order_num = dbo.orders.num");

    // The relation is held by the referencing object (fk): its end is the many side.
    QList<TvqLink *> Links;
    Block()->DatasourceGroup()->CollectLinks(Links);
    ASSERT_EQ(Links.size(), 1);
    EXPECT_EQ(Links[0]->FindRelation(), R);
    EXPECT_EQ(Links[0]->LeftDatasource(), Datasources()[0]);
    EXPECT_EQ(Links[0]->LeftCardinality(), 1);
    EXPECT_EQ(Links[0]->RightCardinality(), 2);
    Links[0]->SwapEnds();
    EXPECT_EQ(Links[0]->LeftCardinality(), 2);
    // A link on other columns matches no relation.
    Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders o JOIN dbo.items i ON i.customer = o.customer"));
    Links.clear();
    Block()->DatasourceGroup()->CollectLinks(Links);
    ASSERT_EQ(Links.size(), 1);
    EXPECT_EQ(Links[0]->FindRelation(), nullptr);
    EXPECT_EQ(Links[0]->LeftCardinality(), 0);
    // Read from SQL with aliases, the same columns find the relation again.
    Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders o JOIN dbo.items i ON o.num = i.order_num"));
    Links.clear();
    Block()->DatasourceGroup()->CollectLinks(Links);
    EXPECT_EQ(Links[0]->FindRelation(), R);
    EXPECT_EQ(Links[0]->RightCardinality(), 2);
}

} // namespace

namespace {

TEST_F(Datasource, DerivedTableLosingAColumnTakesItsRowsAndCriteria)
{
    Builder->SetSQL(QStringLiteral("SELECT q.a, q.b, q.c FROM (SELECT a, b, c FROM t) q WHERE q.a = q.b"));
    auto *Derived = dynamic_cast<TvqDatasourceQuery *>(Datasources()[0]);
    ASSERT_TRUE(Derived && Derived->SubQuery());
    TvqSelectList *Inner = Derived->SubQuery()->ActiveUnionSubQuery()->SelectList();
    // b leaves the subquery's output: the outer row of b goes, the criterion naming b is emptied.
    Inner->GetItem(1)->SetOutput(false);
    FlushPosted();
    EXPECT_EQ(Sql(), "Select q.a, q.c From (Select a, c From t) q");
    // A column that stays keeps its rows.
    Inner->GetItem(2)->SetAliasText(QStringLiteral("c"));
    EXPECT_EQ(Sql(), "Select q.a, q.c From (Select a, c As c From t) q");
}

TEST_F(Datasource, RowsFollowAReplacedBox)
{
    Builder->SetSQL(QStringLiteral("SELECT o.num FROM dbo.orders o, dbo.late l WHERE o.total > 5"));
    List()->ReplaceDatasource(Datasources()[0], Datasources()[1]);
    EXPECT_EQ(Sql(), "Select l.num From dbo.orders o, dbo.late l Where l.total > 5");
}

TEST_F(Datasource, FieldAliasesFromAlternateNames)
{
    TvqMetadataObject *Orders = Builder->MetadataContainer()->FindObject(
        Builder->Context()->MakeQualifiedName(QStringLiteral("dbo.orders")).get());
    ASSERT_TRUE(Orders);
    Orders->Fields()->GetField(1)->SetAltName(QStringLiteral("Amount"));
    Builder->SelectListOptions()->SetCreateColumnAliasesFromAltNames(true);
    Builder->SetSQL(QStringLiteral("SELECT num FROM dbo.orders"));
    List()->AddField(Datasources()[0], QStringLiteral("total"))->SetOutput(true);
    EXPECT_EQ(Sql(), "Select dbo.orders.num, dbo.orders.total As Amount From dbo.orders");
}

} // namespace

namespace {

TEST_F(Datasource, CteReadersFollowTheCteFields)
{
    UseDialect(QStringLiteral("sql2003"));
    Builder->SetSQL(QStringLiteral("WITH c AS (SELECT a, b FROM t) SELECT c.a, c.b FROM c WHERE c.a > c.b"));
    TvqSubQuery *Cte = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    Cte->ActiveUnionSubQuery()->SelectList()->GetItem(1)->SetOutput(false);
    FlushPosted();
    EXPECT_EQ(Sql(), "With c As (Select a From t) Select c.a From c");
    EXPECT_EQ(Datasources()[0]->GetFields()->GetCount(), 1);
}

// A CTE reader holding its fields already is left alone when the CTE hands them over again; any property a
// copy would change makes it take them.
TEST_F(Datasource, ACteReaderHoldsItsFieldsUntilAnyPropertyDiffers)
{
    UseDialect(QStringLiteral("sql2003"));
    Builder->SetSQL(QStringLiteral("WITH c AS (SELECT a, b FROM t) SELECT c.a FROM c"));
    TvqDatasource *Reader = Datasources()[0];
    TvqMetadataFieldsList Same(nullptr, Builder->Context());
    Same.Assign(Reader->GetFields());
    ASSERT_EQ(Same.GetCount(), 2);
    EXPECT_TRUE(Reader->HoldsSourceFields(&Same));
    const std::vector<std::pair<const char *, std::function<void(TvqMetadataFieldsList &)>>> Changes = {
        {"name", [](TvqMetadataFieldsList &F) { F.GetField(1)->SetNameStr(QStringLiteral("x")); }},
        {"quoted name", [](TvqMetadataFieldsList &F) { F.GetField(1)->SetNameStr(QStringLiteral("\"b\"")); }},
        {"type", [](TvqMetadataFieldsList &F) { F.GetField(0)->SetFieldType(ftInteger); }},
        {"type name",
         [](TvqMetadataFieldsList &F) { F.GetField(0)->SetFieldTypeName(QStringLiteral("int")); }},
        {"size", [](TvqMetadataFieldsList &F) { F.GetField(0)->SetSize(7); }},
        {"precision", [](TvqMetadataFieldsList &F) { F.GetField(0)->SetPrecision(7); }},
        {"scale", [](TvqMetadataFieldsList &F) { F.GetField(0)->SetScale(2); }},
        {"key", [](TvqMetadataFieldsList &F) { F.GetField(0)->SetPrimaryKey(true); }},
        {"nullable",
         [](TvqMetadataFieldsList &F) { F.GetField(0)->SetNullable(!F.GetField(0)->Nullable()); }},
        {"read-only",
         [](TvqMetadataFieldsList &F) { F.GetField(0)->SetReadOnly(!F.GetField(0)->ReadOnly()); }},
        {"description",
         [](TvqMetadataFieldsList &F) { F.GetField(0)->SetShortDescription(QStringLiteral("d")); }},
        {"long description",
         [](TvqMetadataFieldsList &F) { F.GetField(0)->SetLongDescription(QStringLiteral("d")); }},
        {"alternate name", [](TvqMetadataFieldsList &F) { F.GetField(0)->SetAltName(QStringLiteral("A")); }},
        {"expression",
         [](TvqMetadataFieldsList &F) { F.GetField(0)->SetExpression(QStringLiteral("1 + 1")); }},
        {"one more", [](TvqMetadataFieldsList &F) { F.AddField(); }},
    };
    for (const auto &[Name, Change] : Changes) {
        TvqMetadataFieldsList Other(nullptr, Builder->Context());
        Other.Assign(&Same);
        Change(Other);
        EXPECT_FALSE(Reader->HoldsSourceFields(&Other)) << Name;
        Reader->SetSourceFields(&Other);
        // A parsed expression is never compared: such fields are always taken again.
        EXPECT_EQ(Reader->HoldsSourceFields(&Other), !Other.GetField(0)->ExpressionAST()) << Name;
        Reader->SetSourceFields(&Same);
        EXPECT_TRUE(Reader->HoldsSourceFields(&Same)) << Name;
    }
}

} // namespace

namespace {

TEST_F(Datasource, RemovingADerivedTableTakesItsSubquery)
{
    Builder->SetSQL(QStringLiteral("SELECT q.a, t.b FROM (SELECT a FROM s WHERE a IN (SELECT x FROM u)) q, t "
                                   "WHERE q.a = t.b"));
    ASSERT_EQ(Builder->RootQuery()->ChildSubQueries().GetCount(), 1);
    Builder->SetActiveSubQuery(Builder->RootQuery()->ChildSubQueries().GetItem(0));
    Datasources()[0]->Delete();
    EXPECT_EQ(Sql(), "Select t.b From t");
    EXPECT_EQ(Builder->RootQuery()->ChildSubQueries().GetCount(), 0);
    EXPECT_EQ(Builder->ActiveSubQuery(), Builder->RootQuery());
}

} // namespace

namespace {

QString FieldOrder(TvqDatasource *D)
{
    QStringList Names;
    for (int I = 0; I < D->GetFields()->GetCount(); ++I)
        Names << D->GetFields()->GetField(I)->NameStr();
    return Names.join(u',');
}

TEST_F(Datasource, FieldOrderFollowsTheFieldListOptions)
{
    TvqMetadataObject *Orders = Builder->MetadataContainer()->FindObject(
        Builder->Context()->MakeQualifiedName(QStringLiteral("dbo.orders")).get());
    ASSERT_TRUE(Orders);
    Orders->Fields()->GetField(2)->SetPrimaryKey(true);
    Orders->Fields()->GetField(0)->SetShortDescription(QStringLiteral("b"));
    Orders->Fields()->GetField(1)->SetShortDescription(QStringLiteral("a"));
    Orders->Fields()->GetField(2)->SetShortDescription(QStringLiteral("a"));
    struct Case
    {
        TvqFieldsListSortType Sort;
        bool KeysFirst;
        const char *Expect;
    };
    const Case Cases[] = {
        {flsNone, false, "num,total,customer"},
        {flsNone, true, "customer,num,total"},
        {flsName, false, "customer,num,total"},
        // Equal descriptions fall back to the names.
        {flsDescription, false, "customer,total,num"},
        // Back to metadata order after a sort.
        {flsNone, false, "num,total,customer"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Expect);
        Builder->FieldsListOptions()->SetSortType(C.Sort);
        Builder->FieldsListOptions()->SetKeyFieldsFirst(C.KeysFirst);
        Builder->ClearQuery();
        Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders"));
        EXPECT_EQ(FieldOrder(Datasources()[0]).toStdString(), C.Expect);
    }
    // A box that already exists follows a change of the options, its checked fields in the new order.
    Builder->SetSQL(QStringLiteral("SELECT total, customer FROM dbo.orders o, dbo.late"));
    Builder->FieldsListOptions()->SetSortType(flsName);
    for (TvqDatasource *D : Datasources())
        ASSERT_TRUE(D->GetFields());
    EXPECT_EQ(FieldOrder(Datasources()[0]).toStdString(), "customer,num,total");
    const QList<TvqMetadataField *> &Checked = Datasources()[0]->CheckedFields();
    ASSERT_EQ(Checked.size(), 2);
    EXPECT_EQ(Checked[0]->NameStr().toStdString(), "customer");
    EXPECT_EQ(Checked[1]->NameStr().toStdString(), "total");
    Builder->FieldsListOptions()->SetKeyFieldsFirst(true);
    Builder->FieldsListOptions()->SetSortType(flsNone);
    EXPECT_EQ(FieldOrder(Datasources()[0]).toStdString(), "customer,num,total");
    Builder->FieldsListOptions()->SetKeyFieldsFirst(false);
    EXPECT_EQ(FieldOrder(Datasources()[0]).toStdString(), "num,total,customer");
    EXPECT_EQ(Sql(), "Select o.total, o.customer From dbo.orders o, dbo.late");
    Builder->OnCustomizeDatasourceFieldsList =
        [](TvqQueryBuilder *, TvqDatasource *, TvqMetadataFieldsList *F) { F->Move(F->GetCount() - 1, 0); };
    Builder->ClearQuery();
    Builder->SetSQL(QStringLiteral("SELECT * FROM dbo.orders"));
    EXPECT_EQ(FieldOrder(Datasources()[0]).toStdString(), "customer,num,total");
}

} // namespace

namespace {

// A change of dialect binds every box again (an object the metadata has learnt of since is found), and
// only such a change does: formatting asks no box for its metadata.
TEST_F(Datasource, ADialectChangeRebindsEveryBoxAndNothingElseDoes)
{
    int Relisted = 0;
    Builder->OnCustomizeDatasourceFieldsList = [&](TvqQueryBuilder *, TvqDatasource *,
                                                   TvqMetadataFieldsList *) { ++Relisted; };
    Builder->SetSQL(QStringLiteral("SELECT o.num, x.a FROM dbo.orders o, dbo.extra x, (SELECT 1 a) q"));
    ASSERT_EQ(Datasources().size(), 3);
    TvqDatasource *Extra = Datasources()[1];
    EXPECT_FALSE(Extra->GetMetadataObject());
    EXPECT_EQ(Extra->ObjectKind(), TvqDatasource::okOther);
    auto *Table = AddObject<TvqMetadataTable>(Builder->MetadataContainer(), QStringLiteral("dbo.extra"));
    for (const char *Name : {"a", "b"})
        AddField(Table, Name);

    Relisted = 0;
    Builder->Context()->ExpandedSQLBuilder()->SetKeywordFormat(akfUpperCase);
    EXPECT_EQ(Sql(), "SELECT o.num, x.a FROM dbo.orders o, dbo.extra x, (SELECT 1 AS a) q");
    EXPECT_EQ(Relisted, 0);
    EXPECT_FALSE(Extra->GetMetadataObject());

    UseDialect(QStringLiteral("sql2003"));
    EXPECT_EQ(Relisted, 3);
    ASSERT_EQ(Datasources()[1], Extra);
    EXPECT_EQ(Extra->GetMetadataObject(), Table);
    EXPECT_EQ(FieldOrder(Extra).toStdString(), "a,b");
    EXPECT_EQ(Extra->ObjectKind(), TvqDatasource::okTable);
    ASSERT_EQ(Extra->CheckedFields().size(), 1);
    EXPECT_EQ(Extra->CheckedFields()[0]->NameStr().toStdString(), "a");
    EXPECT_EQ(FieldOrder(Datasources()[0]).toStdString(), "num,total,customer");
    EXPECT_EQ(FieldOrder(Datasources()[2]).toStdString(), "a");
    EXPECT_EQ(Sql(), "SELECT o.num, x.a FROM dbo.orders o, dbo.extra x, (SELECT 1 a) q");
}

TEST_F(Datasource, VisibleDatasources)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM a INNER JOIN (b INNER JOIN c ON b.x = c.x) ON a.x = b.x, "
                                   "w, (SELECT * FROM e, f) q"));
    auto Names = [](const QList<TvqDatasource *> &List) {
        QStringList Out;
        for (TvqDatasource *D : List)
            Out << D->GetNameInQuery();
        return Out.join(u' ').toStdString();
    };
    QList<TvqDatasource *> Main = Datasources();
    ASSERT_EQ(Main.size(), 5);
    struct Case
    {
        int Box;
        const char *Expect;
    };
    for (const Case &C :
         {Case{0, "a"}, Case{1, "b a"}, Case{2, "c b a"}, Case{3, "w c b a"}, Case{4, "q w c b a"}}) {
        QList<TvqDatasource *> List;
        Main[C.Box]->CollectVisibleDatasources(List);
        EXPECT_EQ(Names(List), C.Expect) << C.Box;
    }
    // Inside the derived table: its own boxes before it, then the enclosing query's, never q itself.
    auto *Q = dynamic_cast<TvqDatasourceQuery *>(Main[4]);
    ASSERT_TRUE(Q && Q->SubQuery());
    QList<TvqDatasource *> Inner = Datasources(Q->SubQuery());
    ASSERT_EQ(Inner.size(), 2);
    QList<TvqDatasource *> List;
    Inner[1]->CollectVisibleDatasources(List);
    EXPECT_EQ(Names(List), "f e w c b a");
}

// A box relists its fields each time the subquery it reads delivers new output fields: the select list's
// rows are looked at through an index the delivery keeps, and the sources around the subquery, among
// which it binds, are collected once for the block, not walked for every box.
TEST_F(Datasource, DerivedTablesRelistInLinearSteps)
{
    const auto Text = [](int Tables) {
        QStringList Columns, Sources;
        for (int I = 0; I < Tables; ++I) {
            Columns << QStringLiteral("c%1").arg(I);
            Sources << QStringLiteral("(SELECT 1 AS c%1) q%1").arg(I);
        }
        return QStringLiteral("SELECT ") + Columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
               Sources.join(QStringLiteral(", "));
    };
    const auto Steps = [&](int Tables) {
        const std::uint64_t Before = vqLookupSteps::Count();
        Builder->SetSQL(Text(Tables));
        const std::uint64_t After = vqLookupSteps::Count();
        // Every box shows its one column checked, as a walk of the rows finds it.
        const QList<TvqDatasource *> D = Datasources();
        EXPECT_EQ(D.size(), Tables);
        for (TvqDatasource *Box : D)
            EXPECT_EQ(Box->CheckedFields().size(), 1) << Box->GetNameInQuery().toStdString();
        Builder->SetSQL(QStringLiteral("SELECT 1"));
        return After - Before;
    };
    const std::uint64_t Small = Steps(40);
    const std::uint64_t Large = Steps(160);
    EXPECT_GT(Small, 0u);
    EXPECT_LE(Large, 5 * Small) << Small << " -> " << Large;
}

// A box over a derived table of n columns takes the subquery's fields: each name it had is looked for
// among those of its folded spelling, not among all n (n squared steps before). Among many columns, one
// that leaves the output takes its row along, and one that only changes case keeps its row.
TEST_F(Datasource, ADerivedTableOfManyColumnsRelistsInLinearSteps)
{
    const auto Text = [](const QString &Outer, int Columns) {
        QStringList Inner;
        for (int I = 0; I < Columns; ++I)
            Inner << QStringLiteral("a%1").arg(I);
        return QStringLiteral("SELECT %1 FROM (SELECT %2 FROM t) q")
            .arg(Outer, Inner.join(QStringLiteral(", ")));
    };
    const auto Steps = [&](int Columns) {
        const std::uint64_t Before = vqLookupSteps::Count();
        Builder->SetSQL(Text(QStringLiteral("*"), Columns));
        const std::uint64_t After = vqLookupSteps::Count();
        EXPECT_EQ(Datasources().first()->FromSource()->Fields()->GetCount(), Columns);
        return After - Before;
    };
    ExpectLinearSteps(Steps, 200);

    Builder->SetSQL(Text(QStringLiteral("q.a4, q.a5, q.a7"), 20));
    auto *Derived = dynamic_cast<TvqDatasourceQuery *>(Datasources().first());
    ASSERT_TRUE(Derived && Derived->SubQuery());
    TvqSelectList *Inner = Derived->SubQuery()->ActiveUnionSubQuery()->SelectList();
    Inner->GetItem(5)->SetOutput(false);
    Inner->GetItem(7)->SetAliasText(QStringLiteral("A7"));
    FlushPosted();
    EXPECT_EQ(Sql(),
              "Select q.a4, q.a7 From (Select a0, a1, a2, a3, a4, a6, a7 As A7, a8, a9, a10, a11, a12, a13, "
              "a14, a15, a16, a17, a18, a19 From t) q");
}

// A box over a derived table of n columns, each named in the select list and every fourth filtered and
// sorted, checks the fields its rows output: each field meets the rows of its name alone, where it looked
// at every row of the box (n squared steps before). Among fewer columns, a name in another case, a field
// whose only row is not output, the box's * and names beyond ASCII (which may equal an ASCII name in
// another case) are checked as the rows say.
TEST_F(Datasource, ABoxOfManyNamedColumnsChecksItsFieldsInLinearSteps)
{
    const auto Text = [](int Columns) {
        QStringList Outer, Inner, Where, Order;
        for (int I = 0; I < Columns; ++I) {
            Outer << QStringLiteral("q.a%1").arg(I);
            Inner << QStringLiteral("a%1").arg(I);
            if (I % 4 == 0) {
                Where << QStringLiteral("q.a%1 > 0").arg(I);
                Order << QStringLiteral("q.a%1").arg(I);
            }
        }
        return QStringLiteral("SELECT %1 FROM (SELECT %2 FROM t) q WHERE %3 ORDER BY %4")
            .arg(Outer.join(QStringLiteral(", ")), Inner.join(QStringLiteral(", ")),
                 Where.join(QStringLiteral(" AND ")), Order.join(QStringLiteral(", ")));
    };
    const auto Steps = [&](int Columns) {
        const std::uint64_t Before = vqLookupSteps::Count();
        Builder->SetSQL(Text(Columns));
        const std::uint64_t After = vqLookupSteps::Count();
        EXPECT_EQ(Datasources().first()->CheckedFields().size(), Columns);
        return After - Before;
    };
    ExpectLinearSteps(Steps, 100);

    const auto Checked = [&] {
        QStringList Names;
        for (TvqMetadataField *Field : Datasources().first()->CheckedFields())
            Names << (Field ? Field->Name()->GetItem(0)->Text() : QStringLiteral("*"));
        return Names.join(QLatin1Char(' '));
    };
    const auto Numbered = [](const char *Format, int From, int To) {
        QStringList Items;
        for (int I = From; I < To; ++I)
            Items << QString::fromLatin1(Format).arg(I);
        return Items;
    };
    const QString Kelvin = QStringLiteral("\u212a1");
    const struct
    {
        const char *Dialect;
        QStringList Inner;
        QStringList Outer;
        const char *Rest;
        QString Expect;
    } Cases[] = {
        {"universal", Numbered("a%1", 0, 20), QStringList{"q.A0"} + Numbered("q.a%1", 1, 18),
         "ORDER BY q.a18", Numbered("a%1", 0, 18).join(QLatin1Char(' '))},
        {"universal", Numbered("a%1", 0, 20), QStringList{"q.*"} + Numbered("q.a%1", 2, 20), "WHERE q.a0 > 1",
         QStringLiteral("* ") + Numbered("a%1", 2, 20).join(QLatin1Char(' '))},
        {"universal", Numbered("a%1", 0, 19) << QStringLiteral("\u00e91"),
         Numbered("q.a%1", 0, 19) << QStringLiteral("q.\u00c91"), "",
         Numbered("a%1", 0, 19).join(QLatin1Char(' ')) + QStringLiteral(" \u00e91")},
        {"universal", Numbered("a%1", 0, 19) << QStringLiteral("\u00e91"), Numbered("q.a%1", 0, 19), "",
         Numbered("a%1", 0, 19).join(QLatin1Char(' '))},
        // Names fold to lower case here: a Kelvin sign is a k, whichever side it is on.
        {"pgsql", Numbered("a%1", 0, 19) << QStringLiteral("k1"),
         Numbered("q.a%1", 0, 19) << QStringLiteral("q.") + Kelvin, "",
         Numbered("a%1", 0, 19).join(QLatin1Char(' ')) + QStringLiteral(" k1")},
        {"pgsql", Numbered("a%1", 0, 19) << Kelvin, Numbered("q.a%1", 0, 19) << QStringLiteral("q.k1"), "",
         Numbered("a%1", 0, 19).join(QLatin1Char(' ')) + QLatin1Char(' ') + Kelvin},
    };
    for (const auto &Case : Cases) {
        UseDialect(QLatin1String(Case.Dialect));
        const QString Sql = QStringLiteral("SELECT %1 FROM (SELECT %2 FROM t) q %3")
                                .arg(Case.Outer.join(QStringLiteral(", ")),
                                     Case.Inner.join(QStringLiteral(", ")), QLatin1String(Case.Rest));
        Builder->SetSQL(Sql);
        EXPECT_EQ(Checked(), Case.Expect) << Sql.toStdString();
    }
}

// Every box and group listens for a change of dialect, and those of a nesting leave the event in the
// order they came: each leaves by the slot it was given, found there at once, not by a search from the
// front past the holes of all that left before it; the holes go with the last, so the boxes of the next
// statement are given slots that no compaction moves.
TEST_F(Datasource, BoxesAndNestedGroupsLeaveInLinearSteps)
{
    struct TCase
    {
        const char *Name;
        QString (*Text)(int Size);
    };
    const TCase Cases[] = {
        {"nested groups",
         [](int Size) {
             return QStringLiteral("SELECT * FROM ") + QString(Size, u'(') + QStringLiteral("t") +
                    QString(Size, u')');
         }},
        {"boxes of nested joins",
         [](int Size) {
             QString Joins = QStringLiteral("t%1").arg(Size - 1);
             for (int I = Size - 2; I >= 0; --I)
                 Joins = QStringLiteral("t%1 INNER JOIN (%2) ON t%1.k = t%3.k")
                             .arg(QString::number(I), Joins, QString::number(I + 1));
             return QStringLiteral("SELECT * FROM ") + Joins;
         }},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto Steps = [&](int Size) {
            const std::uint64_t Before = vqLookupSteps::Count();
            Builder->SetSQL(C.Text(Size));
            EXPECT_FALSE(Datasources().isEmpty());
            Builder->SetSQL(QStringLiteral("SELECT 1"));
            return vqLookupSteps::Count() - Before;
        };
        const std::uint64_t Small = Steps(40);
        const std::uint64_t Large = Steps(160);
        EXPECT_GT(Small, 0u);
        EXPECT_LE(Large, 5 * Small) << Small << " -> " << Large;
    }
}

// The fields a box shows checked, * for the entry of all of them.
std::string Checked(TvqDatasource *D)
{
    QStringList Names;
    for (TvqMetadataField *Field : D->CheckedFields())
        Names << (Field ? Field->NameStr() : QStringLiteral("*"));
    return Names.join(u',').toStdString();
}

// Rows that change while a delivery goes on: a box relisting after the change sees the rows as they are
// now, whatever index the delivery kept before it.
TEST_F(Datasource, BoxesRelistingInOneDeliverySeeRowsChangedDuringIt)
{
    using TStep = std::function<void(TvqSelectList *, TvqDatasource * Last)>;
    struct TCase
    {
        const char *Name;
        TStep Prepare; // before the delivery
        TStep Change;  // during it, after the delivery made its index
        bool InListRelisting = false;
    };
    const auto RowOf = [](TvqSelectList *L, const char *Text) {
        for (int I = 0; I < L->GetCount(); ++I)
            if (L->GetItem(I)->GetExpressionText() == QString::fromLatin1(Text))
                return L->GetItem(I);
        return static_cast<TvqSelectItem *>(nullptr);
    };
    const auto AddRow = [](TvqSelectList *L, const char *Text, bool Output) {
        L->AddExpression(QString::fromLatin1(Text))->SetOutput(Output);
    };
    const TStep None = [](TvqSelectList *, TvqDatasource *) {};
    const TCase Cases[] = {
        {"a row shows another box", None,
         [](TvqSelectList *L, TvqDatasource *) { L->GetItem(0)->SetExpressionText(QStringLiteral("q9.b")); }},
        {"a row is added", None,
         [](TvqSelectList *L, TvqDatasource *Last) {
             L->AddField(Last, QStringLiteral("b"))->SetOutput(true);
         }},
        {"a row is deleted", None,
         [&](TvqSelectList *L, TvqDatasource *) { L->DeleteRow(L->IndexOf(RowOf(L, "q9.a"))); }},
        {"rows move", [&](TvqSelectList *L, TvqDatasource *) { AddRow(L, "q9.a", false); },
         [&](TvqSelectList *L, TvqDatasource *) {
             L->Move(L->GetCount() - 2, L->IndexOf(RowOf(L, "q9.a")));
         }},
        {"a row's aggregate goes",
         [&](TvqSelectList *L, TvqDatasource *) {
             AddRow(L, "q9.b", true);
             RowOf(L, "q9.b")->SetAggregateByText(QStringLiteral("Count"));
         },
         [&](TvqSelectList *L, TvqDatasource *) { RowOf(L, "q9.b")->SetAggregateByText(QString()); }},
    };
    // Each change also comes while the list relists every box, after the index it made for that.
    std::vector<TCase> All(std::begin(Cases), std::end(Cases));
    for (const TCase &Case : Cases) {
        All.push_back(Case);
        All.back().InListRelisting = true;
    }
    for (const TCase &Case : All) {
        SCOPED_TRACE(std::string(Case.Name) + (Case.InListRelisting ? " (list relisting)" : ""));
        QStringList Columns, Sources;
        for (int I = 0; I < 10; ++I) {
            Columns << QStringLiteral("q%1.a").arg(I);
            Sources << QStringLiteral("(SELECT 1 AS a, 2 AS b) q%1").arg(I);
        }
        Builder->SetSQL(QStringLiteral("SELECT ") + Columns.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + Sources.join(QStringLiteral(", ")));
        const QList<TvqDatasource *> D = Datasources();
        ASSERT_EQ(D.size(), 10);
        Case.Prepare(List(), D[9]);
        struct TState
        {
            const TCase *Case;
            TvqSelectList *List;
            TvqDatasource *Before, *Last;
            int Calls = 0;
            std::string Seen;
        } S{&Case, List(), D[8], D[9], 0, {}};
        const auto Listener = [](void *Data, TObject *) {
            auto *St = static_cast<TState *>(Data);
            if (St->Calls++ > 0)
                return;
            // Two boxes asked in turn: the second makes the delivery's index.
            St->Before->UpdateCheckedFields();
            St->Last->UpdateCheckedFields();
            St->Case->Change(St->List, St->Last);
            St->Before->UpdateCheckedFields();
            St->Last->UpdateCheckedFields();
            St->Seen = Checked(St->Last);
        };
        const std::string Start = Checked(D[9]);
        if (Case.InListRelisting) {
            // The list relists every box in turn: the change comes while the second box shows its caption,
            // what the last box shows is read when it shows its own.
            int Stage = 1;
            Builder->OnCustomizeDatasourceCaption = [&](TvqQueryBuilder *, TvqUnionSubQuery *,
                                                        TvqDatasource *Box, QString &) {
                if (Stage == 1 && Box == D[1]) {
                    Stage = 2;
                    Case.Change(List(), D[9]);
                } else if (Stage == 2 && Box == D[9]) {
                    Stage = 3;
                    S.Seen = Checked(D[9]);
                    ++S.Calls;
                }
            };
            List()->GetItem(0)->SetAliasText(QStringLiteral("x"));
            Builder->OnCustomizeDatasourceCaption = nullptr;
        } else {
            List()->ChangeNotification()->Add(TvqNotificationEvent::Proc(Listener, &S));
            List()->GetItem(0)->SetAliasText(QStringLiteral("x"));
            List()->ChangeNotification()->Remove(TvqNotificationEvent::Proc(Listener, &S));
        }
        ASSERT_GT(S.Calls, 0);
        // What a walk of the rows finds once no delivery goes on.
        D[9]->UpdateCheckedFields();
        EXPECT_EQ(S.Seen, Checked(D[9]));
        EXPECT_NE(S.Seen, Start);
    }
}

// A block of many boxes keeps its name scope's sources: a box added or deleted is seen by the next
// binding at once.
TEST_F(Datasource, KeptScopeSourcesFollowBoxesAddedAndDeleted)
{
    QStringList Sources;
    for (int I = 0; I < 9; ++I)
        Sources << QStringLiteral("(SELECT 1 AS c%1) q%1").arg(I);
    Builder->SetSQL(QStringLiteral("SELECT q0.c0 FROM ") + Sources.join(QStringLiteral(", ")));
    QList<TvqDatasource *> D = Datasources();
    ASSERT_EQ(D.size(), 9);
    TvqSelectItem *Row = List()->AddExpression(QStringLiteral("q1.c1"));
    EXPECT_EQ(Row->GetDatasource(), D[1]);
    TvqDatasource *Added = Block()->AddObject(QStringLiteral("dbo.orders"));
    ASSERT_NE(Added, nullptr);
    Row = List()->AddExpression(QStringLiteral("orders.num"));
    EXPECT_EQ(Row->GetDatasource(), Added);
    D[3]->Delete();
    Row = List()->AddExpression(QStringLiteral("q3.c3"));
    EXPECT_EQ(Row->GetDatasource(), nullptr);
    Row = List()->AddExpression(QStringLiteral("q4.c4"));
    EXPECT_EQ(Row->GetDatasource(), Datasources()[3]);
}

// Rows rebound to another box while a delivery holds an index of them: the box relisting after it sees
// them.
TEST_F(Datasource, RowsReboundToAnotherBoxDuringADeliveryAreSeen)
{
    QStringList Columns, Sources;
    for (int I = 0; I < 10; ++I) {
        Columns << QStringLiteral("q%1.a").arg(I);
        Sources << QStringLiteral("(SELECT 1 AS a, 2 AS b) q%1").arg(I);
    }
    Builder->SetSQL(QStringLiteral("SELECT ") + Columns.join(QStringLiteral(", ")) +
                    QStringLiteral(", q8.b FROM ") + Sources.join(QStringLiteral(", ")));
    const QList<TvqDatasource *> D = Datasources();
    ASSERT_EQ(D.size(), 10);
    struct TState
    {
        TvqSelectList *List;
        TvqDatasource *Before, *Old, *Last;
        int Calls = 0;
        std::string Seen;
    } S{List(), D[7], D[8], D[9], 0, {}};
    const auto Listener = [](void *Data, TObject *) {
        auto *St = static_cast<TState *>(Data);
        if (St->Calls++ > 0)
            return;
        St->Before->UpdateCheckedFields();
        St->Last->UpdateCheckedFields();
        St->List->ReplaceDatasource(St->Old, St->Last);
        St->Before->UpdateCheckedFields();
        St->Last->UpdateCheckedFields();
        St->Seen = Checked(St->Last);
    };
    const std::string Start = Checked(D[9]);
    List()->ChangeNotification()->Add(TvqNotificationEvent::Proc(Listener, &S));
    List()->GetItem(0)->SetAliasText(QStringLiteral("x"));
    List()->ChangeNotification()->Remove(TvqNotificationEvent::Proc(Listener, &S));
    ASSERT_GT(S.Calls, 0);
    D[9]->UpdateCheckedFields();
    EXPECT_EQ(S.Seen, Checked(D[9])) << Start;
    EXPECT_NE(S.Seen, Start);
}

// A subquery of many boxes declares an alias its block declares too: its own box is the one a name binds to.
TEST_F(Datasource, KeptScopeSourcesOfAnInnerLevelComeFirst)
{
    QStringList Outer, Inner;
    for (int I = 0; I < 9; ++I) {
        Outer << QStringLiteral("(SELECT 1 AS c%1) q%1").arg(I);
        Inner << (I == 0 ? QStringLiteral("(SELECT 2 AS c0) q0")
                         : QStringLiteral("(SELECT 2 AS d%1) r%1").arg(I));
    }
    Builder->SetSQL(QStringLiteral("SELECT q0.c0 FROM ") + Outer.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE EXISTS (SELECT 1 FROM ") + Inner.join(QStringLiteral(", ")) +
                    QStringLiteral(")"));
    TvqSubQuery *Exists = nullptr;
    for (int I = 0; I < Builder->RootQuery()->ChildSubQueries().GetCount(); ++I) {
        TvqSubQuery *Q = Builder->RootQuery()->ChildSubQueries().GetItem(I);
        if (Q->GetFirstUnionSubQuery() && Q->GetFirstUnionSubQuery()->DatasourceGroup()->GetCount() == 9 &&
            Datasources(Q).size() == 9 && Datasources(Q)[1]->GetNameInQuery() == QStringLiteral("r1"))
            Exists = Q;
    }
    ASSERT_NE(Exists, nullptr);
    TvqSelectList *InnerList = Exists->GetFirstUnionSubQuery()->SelectList();
    TvqSelectItem *Row = InnerList->AddExpression(QStringLiteral("q0.c0"));
    EXPECT_EQ(Row->GetDatasource(), Datasources(Exists)[0]);
    Row = InnerList->AddExpression(QStringLiteral("q5.c5"));
    EXPECT_EQ(Row->Source(), Datasources()[5]->FromSource());
}

} // namespace
