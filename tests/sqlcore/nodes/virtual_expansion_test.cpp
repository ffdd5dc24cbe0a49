// Virtual calculated fields and virtual objects written as their definitions, and definitions that
// refer back to themselves.
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "nodes_fixture.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

class VirtualExpansionTest : public ::testing::Test
{
protected:
    TvqBaseSQLContext Context;
    TvqUniversalSyntaxProvider Provider;
    TvqMetadataContainer Container{nullptr, &Context};

    // The fixture's metadata is one real table, t, with fields that cover a sound definition
    // (total), a direct loop (again) and a loop over two fields (a and b). Of the virtual objects,
    // w stands for t and v names itself.
    void SetUp() override
    {
        Context.SetSyntaxProvider(&Provider);
        Context.SetMetadataContainer(&Container);
        Container.SetWorkOffline(true);
        TvqMetadataObject *T = Object("t", {"price", "qty"});
        Calculated(T, "total", "price * qty");
        Calculated(T, "again", "again + 1");
        // This names b before b exists. Setting an expression does not need its names to be there,
        // so the loop between a and b only shows once a query expands one of them.
        Calculated(T, "a", "b + 1");
        Calculated(T, "b", "a * 2");
        Object("w", {})->SetExpression("t");
        Object("v", {})->SetExpression("v");
    }
    // The container is declared after the context and so is destroyed first; detaching it here
    // keeps the context from holding a dead pointer.
    void TearDown() override { Context.SetMetadataContainer(nullptr); }

    // The container takes ownership, so the returned pointer is only borrowed and is valid as long
    // as the object stays there.
    TvqMetadataObject *Object(const QString &Name, const QStringList &Fields)
    {
        auto Table = std::make_unique<TvqMetadataTable>(&Container, &Context);
        auto Id = TastTokenIdentifier::CreateWithName(&Context, Name, false);
        Table->SetName(Id.get());
        for (const QString &Field : Fields)
            Table->Fields()->AddFieldByNameStr(Field);
        TvqMetadataObject *Raw = Table.get();
        Container.AddObject(std::move(Table));
        return Raw;
    }
    // ASSERT_TRUE needs a function that returns void. When it fails it leaves this helper only,
    // and SetUp carries on with the next field.
    void Calculated(TvqMetadataObject *Table, const QString &Name, const QString &Expression)
    {
        TvqMetadataField *Field = Table->Fields()->AddFieldByNameStr(Name);
        Field->SetExpression(Expression);
        ASSERT_TRUE(Field->IsVirtualCalculatedField()) << Expression.toStdString();
    }
    // Parsing alone yields names; Fixup then ties them to the container's objects and fields,
    // which expansion depends on.
    std::unique_ptr<TSQLSelectStatement> Bind(const QString &SQL)
    {
        auto Statement = Context.ParseSelectStatement(SQL);
        Statement->Fixup(nullptr);
        return Statement;
    }
    QString Expanded(const QString &SQL) { return Bind(SQL)->GetSQL(Context.ExpandedSQLBuilder()); }
};

TEST_F(VirtualExpansionTest, CalculatedFieldsAreWrittenAsTheirExpressionsUnderTheirNames)
{
    // The names inside the expression are qualified with the source as this query calls it:
    // t.price here, x.price under the alias x. The added "As total" keeps the result column's
    // name.
    EXPECT_EQ(Expanded("select total from t"), "Select t.price * t.qty As total From t");
    EXPECT_EQ(Expanded("select x.total, x.qty from t x"), "Select x.price * x.qty As total, x.qty From t x");
    // Not expanded, a bound column is written through its source.
    EXPECT_EQ(Bind("select total from t")->GetSQL(Context.DefaultSQLBuilder()), "Select t.total From t");
}

TEST_F(VirtualExpansionTest, VirtualObjectsAreWrittenAsTheirDefinitionUnderTheirName)
{
    // The definition takes the object's place and the old name becomes its alias, so references to
    // w in the query would still fit.
    EXPECT_EQ(Expanded("select * from w"), "Select * From t w");
    EXPECT_EQ(Bind("select * from w")->GetSQL(Context.DefaultSQLBuilder()), "Select * From w");
}

TEST_F(VirtualExpansionTest, ACalculatedFieldThatRefersToItselfStopsWithAnError)
{
    struct Case
    {
        const char *SQL;
        const char *Message;
        const char *ByName;
    };
    // The second loop takes a detour: a is b + 1, b is a * 2, and that leads back to a. The
    // message names a, the field the query asked for, not b.
    const Case Cases[] = {
        {"select again from t", "The definition of the virtual field \"again\" refers to itself.",
         "Select t.again From t"},
        {"select a from t", "The definition of the virtual field \"a\" refers to itself.",
         "Select t.a From t"},
    };
    for (const Case &K : Cases) {
        auto Statement = Bind(K.SQL);
        try {
            Statement->GetSQL(Context.ExpandedSQLBuilder());
            // Reached only if GetSQL returns; without it a missing error would let the test pass.
            ADD_FAILURE() << K.SQL;
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), K.Message);
        }
        // Written by name the field is harmless, and the failed expansion left nothing behind.
        EXPECT_EQ(Statement->GetSQL(Context.DefaultSQLBuilder()), K.ByName);
        EXPECT_EQ(Expanded("select total from t"), "Select t.price * t.qty As total From t");
    }
}

TEST_F(VirtualExpansionTest, AVirtualObjectThatNamesItselfStopsWithAnError)
{
    // Unlike a field's loop, this one is found while the statement is being bound, so no SQL has
    // to be written to get the error.
    try {
        Bind("select * from v");
        ADD_FAILURE() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "The definition of the virtual object \"v\" refers to itself.");
    }
    EXPECT_EQ(Expanded("select * from w"), "Select * From t w");
}

} // namespace
